/*
 * Writes a sample installation and, from a data folder's list, the installed list that goes with
 * it. WriteSampleInstallation refuses an existing installation, settles the passwords, has the
 * workgroup and settings written, and then creates the databases as the workgroup's user. Fresh
 * passwords exist only after that, so a matching data folder is made next through CdFor, and
 * WriteInstalledList is then called on its own. Giving cdDir in the first call suits passwords
 * taken from secretsFrom, which the data folder can already carry.
 */
#include "suite/qxsample/sample_install.h"

#include <filesystem>
#include <stdexcept>

#include "db/installed_list.h"
#include "db/session.h"
#include "jet/jet.h"
#include "log/text_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings/config_files.h"
#include "settings/secrets_file.h"
#include "suite/qxdb/builders.h"
#include "suite/qxsample/sample_common.h"

namespace qxd::sample {

namespace fs = std::filesystem;

namespace {

// A path the options give relative to the suite folder stays inside it.
std::string Inside(const std::string& dir, const std::string& relative) {
  const fs::path rel(relative);
  // Backslashes are refused outright, and ".." is looked for as a whole component: "DATA/../x.mdb"
  // fails, "DATA/..x.mdb" passes.
  bool bad = relative.empty() || rel.is_absolute() || relative.find('\\') != std::string::npos;
  for (const auto& part : rel) bad = bad || part == "..";
  if (bad) throw std::invalid_argument("\"" + relative + "\" is no path inside the suite folder");
  return PathIn(dir, relative);
}

// The workspace of the installation's workgroup user.
jet::Workspace InstallationWorkspace(const Secrets& secrets) {
  return jet::DBEngine().CreateWorkspace("qxsample", kWorkgroupUser, secrets.WorkgroupPassword);
}

VbDate InstalledDate(VbDate listed, InstalledDates dates) {
  switch (dates) {
    case InstalledDates::Older:
      // A fixed 365 days, not a calendar year: 2009/04/01 becomes 2008/04/01, but 2009/01/01
      // becomes 2008/01/02.
      return listed - 365;
    case InstalledDates::Future:
      return MakeDate({2099, 12, 31});
    default:
      return listed;
  }
}

}  // namespace

// The password comes from the result, as the spec holds none. dir stays empty and must be set
// before WriteSampleCd accepts the spec.
CdSpec CdFor(const InstallSpec& spec, const InstallResult& install) {
  CdSpec cd;
  cd.edition = spec.edition;
  cd.customerNo = spec.customerNo;
  cd.listPassword = ListPassword(install.secrets, spec.edition);
  return cd;
}

std::string WriteInstalledList(const InstalledListSpec& spec) {
  const std::string sysDir = PathIn(spec.dir, "sys");
  ConfigValues config;
  if (const auto bytes = ReadFileBytes(PathIn(sysDir, "QX.ini"))) ReadConfigText(*bytes, false, config);
  // A missing QX.ini or absent values give edition 0 and customer 0.
  const int edition = config.EditionNo.value_or(0);
  const long customerNo = config.CustomerNo.value_or(0);
  const Secrets secrets = ReadSecrets(sysDir);
  const std::string password = ListPassword(secrets, edition);

  // The list the tool would take: the customer's own before the generic one.
  std::string listPath = ResolvePath(PathIn(spec.cdDir, ListDatabaseName(customerNo, edition, false)));
  if (!fs::exists(listPath)) listPath = ResolvePath(PathIn(spec.cdDir, ListDatabaseName(customerNo, edition, true)));
  if (!fs::exists(listPath)) throw std::runtime_error(spec.cdDir + " holds no list database for this installation");

  // Declared before the workspace and databases so that it is destroyed after them.
  EngineWorkgroup engine(PathIn(sysDir, kWorkgroupFileName));
  jet::Workspace ws = InstallationWorkspace(secrets);
  jet::Database list = ws.OpenDatabase(listPath, true, true, ConnectText(password));
  // Stays 0 when the list has no Data row or its I000 is null.
  jet::Value level = 0L;
  {
    jet::Recordset data = list.OpenRecordset("Data");
    data.SetIndex("Key00");
    if (!data.Eof() && !data.Field("I000").IsNull()) level = data.Field("I000");
    data.Close();
  }

  const std::string path = PathIn(spec.dir, InstalledListName(customerNo, edition));
  std::error_code ec;
  fs::remove(path, ec);
  jet::Database db = admin::CreateListDatabase(ws, path, password);
  admin::AddRow(db, "data", {{"A000", "download"}, {"A001", ""}, {"I000", level}, {"M000", ""}});
  db.BeginTrans();
  jet::Recordset from = list.OpenRecordset("T000");
  from.SetIndex("Key00");
  jet::Recordset to = db.OpenRecordset("T000");
  for (; !from.Eof(); from.MoveNext()) {
    // A bit test: with kinds 33, standard and region, the folder "差分\" gives 4 and is skipped. A
    // folder of no known kind gives 0 and is skipped whatever was chosen; with kinds 0 the new
    // list has no rows in T000.
    if (!(KindOfListFolder(from.Field("M014").ToText()) & spec.kinds)) continue;
    to.AddNew();
    for (const char* field : {"L000", "M014", "M013", "D001", "L001", "L002", "M000"})
      to.SetField(field, from.Field(field));
    // D000 is left out of the plain copy because it is the date InstalledDates shifts; D001 keeps
    // the data's own. L000 is copied as it stands, so skipped rows leave gaps in the numbering.
    to.SetField("D000", jet::Value::Date(InstalledDate(from.Field("D000").ToDate(), spec.dates)));
    to.Update();
  }
  to.Close();
  from.Close();
  db.CommitTrans();
  RestrictListRights(db);
  db.Close();
  list.Close();
  return path;
}

InstallResult WriteSampleInstallation(const InstallSpec& spec) {
  if (spec.dir.empty()) throw std::invalid_argument("no suite folder");
  // S000 keeps the standard database's path whatever folder the tool starts in.
  std::string dir = fs::absolute(spec.dir).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  InstallResult result;
  result.sysDir = PathIn(dir, "sys");
  result.standardDatabase = Inside(dir, spec.standardDatabase);
  // Nothing is written over an installation: its passwords would be lost.
  if (fs::exists(ResolvePath(result.standardDatabase)))
    throw std::runtime_error(result.standardDatabase + " exists already");
  // Both existence checks run before the first write, so a refusal leaves the folder as it was.
  if (const auto existing = admin::ExistingInstallationFiles(result.sysDir); !existing.empty())
    throw std::runtime_error(existing.front() + " exists already");

  result.secrets = spec.secretsFrom.empty() ? MakeSecrets() : ReadSecrets(spec.secretsFrom);
  const Secrets& s = result.secrets;
  std::string standardPassword;
  if (!spec.standardLetter.empty()) {
    // Only a single letter can match a key; longer text such as "AB" takes the same failing path
    // as an unknown letter.
    const auto it = spec.standardLetter.size() == 1 ? s.DbPassword.find(spec.standardLetter[0]) : s.DbPassword.end();
    if (it == s.DbPassword.end()) throw std::invalid_argument("no password of letter " + spec.standardLetter);
    standardPassword = it->second;
  }
  admin::InstallationSpec installation;
  installation.appDir = result.sysDir;
  installation.config.edition = spec.edition;
  installation.config.customerNo = spec.customerNo;
  installation.config.registryPrefix = spec.registryPrefix;
  installation.secrets = s;
  installation.secretsMode = 0600;  // the one user who runs the tests and the demo
  installation.configMode = 0644;
  // Must precede the block below, which logs on with the workgroup file and opens the system
  // database in sysDir.
  admin::WriteInstallation(installation);

  const std::string workgroup = PathIn(result.sysDir, kWorkgroupFileName);
  {
    // The block ends this engine setup, with its workspace and databases, before
    // WriteInstalledList makes its own.
    EngineWorkgroup engine(workgroup);
    jet::Workspace ws = InstallationWorkspace(s);

    // Years {2008, 2009} give T100 "2008年度 標準データ" and T101 "2009年度 標準データ".
    std::vector<std::pair<std::string, std::string>> tables;
    for (std::size_t i = 0; i < spec.years.size(); ++i)
      tables.emplace_back("T" + std::to_string(100 + i), std::to_string(spec.years[i]) + "年度 標準データ");
    fs::create_directories(fs::path(result.standardDatabase).parent_path());
    admin::CreateStandardDatabase(ws, result.standardDatabase, standardPassword, spec.level, tables).Close();

    jet::Database sys = ws.OpenDatabase(PathIn(result.sysDir, kSystemDatabaseFileName), false, false,
                                        ConnectText(s.DbPassword.at('S')));
    admin::AddRow(sys, "S000", {{"A000", "T114"}, {"A011", result.standardDatabase}});
    // The tables the user-information report counts, by database letter:
    // letter X is "QX<X>.MDB" of the suite folder, with X's password.
    admin::AddRow(sys, "S000", {{"A000", "T030"}, {"A011", "A"}});
    admin::AddRow(sys, "S000", {{"A000", "T254"}, {"A011", "C"}});
    sys.Close();
    // Unlike the lookup of 'S' above, which throws when the letter is absent, this one gives an
    // empty password.
    auto letterPassword = [&](char letter) {
      const auto it = s.DbPassword.find(letter);
      return it == s.DbPassword.end() ? std::string() : it->second;
    };
    admin::CreateStandardDatabase(ws, PathIn(dir, "QXA.MDB"), letterPassword('A'), spec.level, {{"T030", "集計対象"}})
        .Close();
    std::vector<std::pair<std::string, std::string>> counted;
    for (const char* table : {"T214", "T216", "T254", "T256", "T253", "T264", "T266", "T284", "T286", "T280"})
      counted.emplace_back(table, "集計対象");
    admin::CreateStandardDatabase(ws, PathIn(dir, "QXC.MDB"), letterPassword('C'), spec.level, counted).Close();
    // The detail-settings program's own database; the tool only looks for it.
    ws.CreateDatabase(PathIn(result.sysDir, "qxs.Mdb"), jet::dbLangJapanese).Close();
  }

  if (!spec.binFiles.empty() && spec.binDir.empty()) throw std::invalid_argument("program files need their folder");
  for (const auto& name : spec.binFiles) {
    const std::string from = PathIn(spec.binDir, name);
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
      throw std::invalid_argument("\"" + name + "\" is no file name");
    // A program that is not there is no failure: it is reported in notFound and the loop goes on.
    if (!fs::is_regular_file(from)) {
      result.notFound.push_back(name);
      continue;
    }
    CopyFileTo(from, PathIn(result.sysDir, name));
    result.copied.push_back(name);
  }

  // Comes last because WriteInstalledList reads QX.ini and the secrets back from dir/sys. It gets
  // the normalised absolute dir, not spec.dir.
  if (!spec.cdDir.empty())
    result.installedList = WriteInstalledList({dir, spec.cdDir, spec.installedKinds, spec.installedDates});
  return result;
}

}  // namespace qxd::sample
