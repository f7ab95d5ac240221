/*
 * Enters the files of one kind into the maintenance history, going by the list database in a data
 * folder; it copies no files itself. ApplyKind sets up the run state and configuration, finds the
 * list and the installed database, loads the secrets and opens both databases. KindOwnsFolder then
 * picks the rows to hand to MainteHistoryPut. The run state and database session are shared by the
 * whole process, so runs must not overlap.
 */
#include "suite/qxs/apply_kind.h"

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "db/mainte_history.h"
#include "db/session.h"
#include "log/exists.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/quiet_dialogs.h"
#include "platform/text.h"
#include "settings/config_files.h"
#include "settings/secrets_file.h"
#include "sys/files.h"

namespace qxd::qxs {
namespace {

std::string SixDigits(long n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06ld", n);
  return buf;
}

// The first of names that exists in folder, or "".
std::string FirstExisting(const std::string& folder, const std::vector<std::string>& names) {
  // The order of names is the order of preference: ApplyKind puts the customer's own list before
  // the general one.
  for (const std::string& name : names) {
    const std::string path = ResolvePath(PathIn(folder, name));
    if (FileExists(path)) return path;
  }
  return "";
}

// Declared outside the try block in ApplyKind, so the session is reset on success and after a
// caught error alike, while the dialogs are still quiet.
struct SessionGuard {
  ~SessionGuard() { ResetDbSession(); }
};

}  // namespace

// The folder is lower-cased first, so prefixes here must be written in lower case. An unknown kind
// owns nothing and yields 0 rows.
bool KindOwnsFolder(char kind, const std::string& folder) {
  const std::string f = LCase(folder);
  auto starts = [&](const char* prefix) { return f.rfind(prefix, 0) == 0; };
  switch (kind) {
    case '1':
      return f == "qx\\標準\\" || starts("追加\\");
    case '2':
      return starts("基礎単価\\");
    case '0':
      return starts("差分\\");
    case '6':
      return starts("地区\\");
    default:
      return false;
  }
}

ApplyResult ApplyKind(const std::string& appDir, char kind, const std::string& dataFolder) {
  QuietDialogs quiet;
  PortOverride<Dialogs> guard(DialogsPort(), quiet);
  ResetRunState();
  Run().AppDir = appDir;
  ApplyConfig(ReadConfigFiles(appDir));
  const bool vq = IsVqMaintenanceEdition(Run().EditionNo);
  const std::string customer = SixDigits(Run().CustomerNo);

  ApplyResult result;
  const std::string data = SlashPath(dataFolder);
  const std::string listPath = FirstExisting(data, {customer + ".mdb", vq ? "zeph000000.mdb" : "000000.mdb"});
  // The tool lives in a sub-folder of three letters of the suite folder.
  const std::string suiteFolder = appDir.size() > 4 ? appDir.substr(0, appDir.size() - 4) : "";
  // There is no general name to fall back on here: customer 42 needs "000042.mdb", or
  // "zeph000042.mdb" in the other edition.
  const std::string installedPath = FirstExisting(suiteFolder, {(vq ? "zeph" : "") + customer + ".mdb"});
  if (listPath.empty()) {
    result.message = "no list database in " + data;
    return result;
  }
  if (installedPath.empty()) {
    result.message = "no installed list in " + suiteFolder;
    return result;
  }

  std::string error;
  if (!LoadSecrets(appDir, error)) {
    result.ok = false;
    result.message = error;
    return result;
  }
  SessionGuard session;
  try {
    if (const long erc = StartWorkspace(error)) throw RuntimeError(erc, error);
    const std::string connect = ConnectText(Dpwd("W"));
    LdbWait(listPath);
    // The list is opened read-only and the installed database for writing; the third argument
    // makes the difference.
    Db().Databases[91] = Db().Workspace.OpenDatabase(listPath, false, true, connect);
    LdbWait(installedPath);
    Db().Databases[92] = Db().Workspace.OpenDatabase(installedPath, false, false, connect);

    // The set drops repeated rows, including those that differ only in case, so each file is put
    // once and counted once.
    std::set<std::pair<std::string, std::string>> files;
    for (const auto& row : Db().Databases[91].Select("SELECT M014, M013 FROM T000").rows) {
      const std::string folder = LCase(row[0].ToText()), file = LCase(row[1].ToText());
      if (KindOwnsFolder(kind, folder) && !file.empty()) files.emplace(folder, file);
    }
    MainteListStartTime() = TheClock().Now();
    for (const auto& [folder, file] : files) MainteHistoryPut(folder, file);
    result.rows = static_cast<long>(files.size());
  } catch (const RuntimeError& e) {
    result.ok = false;
    result.message = std::to_string(e.Number()) + " " + e.Description();
  }
  return result;
}

}  // namespace qxd::qxs
