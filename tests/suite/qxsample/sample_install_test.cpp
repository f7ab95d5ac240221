// The sample installation, opened the way the tool opens it.
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "db/installed_list.h"
#include "platform/text.h"
#include "settings/config_files.h"
#include "suite/qxdb/builders.h"
#include "tests/suite/qxsample/sample_fixture.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

// Writes sample installations and opens them through the tool's own session, so that settings,
// secrets, system database, standard database and installed list are shown to fit together. The
// installed list is made last, from an installation and a data folder that both exist, and is then
// compared with one the tool creates itself. Other tests cover fresh and copied passwords, copied
// program files and refused options. ModeOf gives them the permission bits without the file type.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST_F(SampleTest, InstallationOpensThroughTheToolsSession) {
  sample::InstallSpec spec;
  spec.customerNo = 123;
  spec.edition = 6;
  spec.registryPrefix = "ABC";
  spec.level = 22;
  spec.years = {2008, 2007};
  const auto install = Install(spec);

  EXPECT_EQ(install.sysDir, (dir.Path() / "suite/sys").string());
  // The file is CP932 with CRLF line ends, so it is compared as bytes before its values are read
  // back.
  EXPECT_EQ(ReadFile(install.sysDir + "/QX.ini"), ToCp932("エディション=6\r\n顧客番号=123\r\nレジストリ=ABC\r\n"));
  ConfigValues config;
  ReadConfigText(ReadFile(install.sysDir + "/QX.ini"), false, config);
  EXPECT_EQ(config.EditionNo, 6);
  EXPECT_EQ(config.CustomerNo, 123);
  EXPECT_EQ(config.RegistryPrefix, "ABC");
  EXPECT_TRUE(dialogs.Texts().empty()) << "QX.ini holds only keys the tool knows";
  EXPECT_EQ(ModeOf(install.sysDir + "/QXsecret.ini"), 0600u);

  StartSession(install, spec.edition);
  // Slot 1 is already filled once the session has started. Its row T114 holds the path of the
  // standard database, which must match the one the builder reports.
  jet::Recordset& s000 = RecordsetAt(1);
  s000.Seek("=", {"T114"});
  ASSERT_FALSE(s000.NoMatch());
  EXPECT_EQ(s000.Field("A011").ToText(), install.standardDatabase);
  EXPECT_EQ(install.standardDatabase, (dir.Path() / "suite/DATA/標準.mdb").string());
  jet::Recordset& locks = OpenTableInSlot(0, 1, "Lock", "Key00");
  std::vector<std::string> names;
  for (; !locks.Eof(); locks.MoveNext()) names.push_back(locks.Field("A000").ToText());
  EXPECT_EQ(names, (std::vector<std::string>{"Download", "Maintenance"}));

  // The standard database opens with the password of letter A, as the tool opens it.
  jet::Database standard = Db().Workspace.OpenDatabase(install.standardDatabase, true, true, ConnectText(Dpwd("A")));
  jet::Recordset data = standard.OpenRecordset("data");
  data.SetIndex("Key00");
  data.Seek("=", {"基本_標準"});
  ASSERT_FALSE(data.NoMatch());
  // The level given in the spec, 22, is stored in this row of the data table.
  EXPECT_EQ(data.Field("I000").ToLong(), 22);
  data.Close();
  std::vector<std::string> years;
  // Leaving out "data" and the engine's own MSys tables leaves one table per year, whose
  // description starts with that year. They come in the order of spec.years, not sorted.
  for (auto& td : standard.TableDefs())
    if (td.Name() != "data" && Left(td.Name(), 4) != "MSys")
      years.push_back(Left(td.GetProperties().Item("Description").value.ToText(), 4));
  EXPECT_EQ(years, (std::vector<std::string>{"2008", "2007"}));
}

TEST_F(SampleTest, PasswordsAreFreshForEachInstallationOrTakenFromAnother) {
  const auto first = Install();
  const auto& s = first.secrets;
  EXPECT_TRUE(std::regex_match(s.WorkgroupPassword, std::regex("[A-Z]{2}[0-9]{4}")));
  // The password of letter S has five capitals before its digits, where the letters in the loop
  // below have six.
  EXPECT_TRUE(std::regex_match(s.DbPassword.at('S'), std::regex("[A-Z]{5}[0-9]{4}")));
  for (char c : std::string("ABCDEFHLW"))
    EXPECT_TRUE(std::regex_match(s.DbPassword.at(c), std::regex("[A-Z]{6}[0-9]{4}"))) << c;
  EXPECT_TRUE(std::regex_match(s.VqMaintenancePassword, std::regex("[A-Z]{8}[0-9]{4}")));

  sample::InstallSpec other;
  other.dir = dir / "other";
  const auto second = Install(other);
  // Both installations used default options, so a difference can only come from passwords drawn
  // anew.
  EXPECT_NE(second.secrets.DbPassword.at('W'), s.DbPassword.at('W'));

  sample::InstallSpec same;
  same.dir = dir / "same";
  same.secretsFrom = first.sysDir;
  const auto third = Install(same);
  // The secrets file is taken over byte for byte, and the session started below shows that the new
  // databases really were locked with those passwords.
  EXPECT_EQ(ReadFile(third.sysDir + "/QXsecret.ini"), ReadFile(first.sysDir + "/QXsecret.ini"));
  EXPECT_EQ(ModeOf(third.sysDir + "/QXsecret.ini"), 0600u);
  StartSession(third, 0);

  // A secrets file others may read is refused, as the tool refuses it.
  chmod((first.sysDir + "/QXsecret.ini").c_str(), 0644);
  EXPECT_THROW(sample::ReadSecrets(first.sysDir), std::runtime_error);
}

TEST_F(SampleTest, StandardDatabaseTakesALettersPasswordWhenAsked) {
  sample::InstallSpec spec;
  spec.standardLetter = "A";
  const auto install = Install(spec);
  StartSession(install, 0);
  // An empty password must fail first; otherwise the opening with letter A below would prove
  // nothing.
  EXPECT_THROW(Db().Workspace.OpenDatabase(install.standardDatabase, true, true, ConnectText("")), RuntimeError);
  Db().Workspace.OpenDatabase(install.standardDatabase, true, true, ConnectText(Dpwd("A"))).Close();

  // A new folder makes sure the letter is what gets refused, and not the installation that already
  // exists in the first one.
  spec.dir = dir / "other";
  spec.standardLetter = "Q";
  EXPECT_THROW(Install(spec), std::invalid_argument);
}

// Editions with the list password of letter W and with the VQ-maintenance password.
class InstalledListTest : public SampleTest, public ::testing::WithParamInterface<int> {};

TEST_P(InstalledListTest, MadeFromTheCdsListWithTheChosenKindsAndDates) {
  const int edition = GetParam();
  const bool vq = IsVqMaintenanceEdition(edition);
  sample::InstallSpec spec;
  spec.edition = edition;
  spec.customerNo = 42;
  const auto install = Install(spec);
  sample::CdSpec cd = sample::CdFor(spec, install);
  cd.dir = dir / "cd";
  // A generic list is named with customer number 0, while the installed list carries the real one:
  // 000000.mdb on the CD becomes 000042.mdb. VQ editions put "zeph" before both.
  cd.genericList = true;
  cd.addFolders = 2;
  const auto shipped = sample::WriteSampleCd(cd);
  EXPECT_EQ(fs::path(shipped.listPath).filename(), vq ? "zeph000000.mdb" : "000000.mdb");

  sample::InstalledListSpec list{dir / "suite", dir / "cd", sample::kStandard | sample::kDifferential,
                                 sample::InstalledDates::Older};
  const std::string path = sample::WriteInstalledList(list);
  EXPECT_EQ(fs::path(path).filename(), vq ? "zeph000042.mdb" : "000042.mdb");

  StartSession(install, edition);
  // This is the password the edition does not use. Under a VQ edition, Dpwd("W") yields the VQ
  // maintenance password, so the plain W password must be turned away, and the other way round.
  const std::string other = vq ? install.secrets.DbPassword.at('W') : install.secrets.VqMaintenancePassword;
  EXPECT_THROW(Db().Workspace.OpenDatabase(path, false, true, ConnectText(other)), RuntimeError);
  jet::Database db = Db().Workspace.OpenDatabase(path, false, false, ConnectText(Dpwd("W")));
  jet::Recordset data = db.OpenRecordset("data");
  EXPECT_EQ(data.Field("A000").ToText(), "download");
  EXPECT_EQ(data.Field("I000").ToLong(), 23);
  data.Close();

  std::vector<std::string> rows;
  jet::Recordset t000 = db.OpenRecordset("T000");
  t000.SetIndex("Key00");
  for (; !t000.Eof(); t000.MoveNext()) {
    rows.push_back(t000.Field("M014").ToText() + t000.Field("M013").ToText());
    // Older puts the installed date 365 days before the date in the CD's list.
    EXPECT_EQ(t000.Field("D000").ToDate(), sample::SampleDate() - 365);
  }
  // The CD's list has seven rows; the chosen kinds keep four of them: the standard archive, the
  // two 追加 files and the differential. Unit price, system and region are left out.
  EXPECT_EQ(rows, (std::vector<std::string>{"qx\\標準\\qx標準.lzh", "追加\\00\\基礎単価00.mdb",
                                            "追加\\01\\基礎単価01.mdb", "差分\\0412.lzh"}));
  t000.Close();
  // Members of Users get no rights on the table, so the file is protected by permissions as well
  // as by its password.
  EXPECT_EQ(db.GetContainer("Tables").GetDocument("T000").AllPermissions("Users"), jet::dbSecNoAccess);
  db.Close();

  // The same structure as the tool's own creation from that list gives.
  ResetDbSession();
  StartSession(install, edition);
  const std::string made = dir / "made.mdb";
  InstalledListCreate(shipped.listPath, made);
  const std::string password = Dpwd("W");
  // Both files are described in the same session and with the same password. Row counts are cut
  // out of the text because the structure and rights are compared, not the content.
  auto describe = [&](const std::string& file) {
    jet::Database d = Db().Workspace.OpenDatabase(file, false, true, ConnectText(password));
    std::ostringstream text, rights;
    admin::DescribeDatabase(d, text);
    admin::DescribeRights(d, rights);
    std::string shown = std::regex_replace(text.str(), std::regex("  rows [0-9]+"), "");
    return shown + rights.str();
  };
  EXPECT_EQ(describe(path), describe(made));
}

INSTANTIATE_TEST_SUITE_P(Editions, InstalledListTest, ::testing::Values(0, 3, 15));

TEST_F(SampleTest, InstalledDatesFollowTheOption) {
  const auto install = Install();
  // The default data folder must exist before the loop, because WriteInstalledList takes its rows
  // from the list there.
  Cd({}, install);
  for (auto [when, expected] : {std::pair{sample::InstalledDates::Same, sample::SampleDate()},
                                std::pair{sample::InstalledDates::Future, MakeDate({2099, 12, 31})}}) {
    const std::string path = sample::WriteInstalledList({dir / "suite", dir / "cd", sample::kAllKinds, when});
    // No tool session is started here, so the test makes its own workspace. It is declared outside
    // the block because it must outlive the EngineWorkgroup object, which is needed just while the
    // workspace is created.
    jet::Workspace ws;
    {
      sample::EngineWorkgroup engine(install.sysDir + "/QXSYS.MDW");
      ws = jet::DBEngine().CreateWorkspace("t", kWorkgroupUser, install.secrets.WorkgroupPassword);
    }
    jet::Database db = ws.OpenDatabase(path, false, true, ConnectText(install.secrets.DbPassword.at('W')));
    jet::Recordset t000 = db.OpenRecordset("T000");
    EXPECT_EQ(t000.RecordCount(), 5);  // standard, unit price, differential, system, region
    for (; !t000.Eof(); t000.MoveNext()) EXPECT_EQ(t000.Field("D000").ToDate(), expected);
  }
}

TEST_F(SampleTest, ProgramFilesAreCopiedWhenTheyExist) {
  WriteFile(dir / "bin/qxd", "#!/bin/sh\n");
  chmod((dir / "bin/qxd").c_str(), 0755);
  WriteFile(dir / "bin/QXS.EXE", "stand-in");
  sample::InstallSpec spec;
  spec.binDir = dir / "bin";
  // unlha32.so is not in the bin folder; a missing program is reported in notFound and does not
  // stop the installation.
  spec.binFiles = {"qxd", "QXS.EXE", "unlha32.so"};
  const auto install = Install(spec);
  EXPECT_EQ(install.copied, (std::vector<std::string>{"qxd", "QXS.EXE"}));
  EXPECT_EQ(install.notFound, (std::vector<std::string>{"unlha32.so"}));
  EXPECT_EQ(ReadFile(install.sysDir + "/QXS.EXE"), "stand-in");
  // The copy must keep the owner's execute bit set on the source above.
  EXPECT_EQ(ModeOf(install.sysDir + "/qxd") & 0100, 0100u);

  spec.dir = dir / "again";
  spec.binFiles = {"../bin/qxd"};
  EXPECT_THROW(Install(spec), std::invalid_argument);
  // The bad program name is removed so that the next refusal comes from the database path alone.
  spec.binFiles = {};
  spec.standardDatabase = "../outside.mdb";
  EXPECT_THROW(Install(spec), std::invalid_argument);
  EXPECT_FALSE(fs::exists(dir / "outside.mdb"));
}

}  // namespace
}  // namespace qxd::test
