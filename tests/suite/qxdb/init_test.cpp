// "qxdb init": a new installation as the tool finds and opens it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "db/session.h"
#include "jet/jet.h"
#include "log/run_state.h"
#include "settings/config_files.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "suite/qxdb/cli.h"
#include "suite/qxdb/installation.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

// The mask drops the file type but keeps setgid and sticky, so a folder can give 03770. A path
// that cannot be examined gives 0, as st starts out zeroed.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class InitTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Session, secrets, system database and run state belong to the process; left over, they could
  // let one test's installation serve the next.
  void Reset() {
    ResetDbSession();
    TheSecrets() = Secrets();
    jet::DBEngine().SetSystemDB("");
    ResetRunState();
  }
  // Both streams are emptied first, so after a call out and err hold the text of that run alone.
  int Init(std::vector<std::string> args) {
    args.insert(args.begin(), "init");
    out.str("");
    err.str("");
    return admin::RunQxdb(args, out, err);
  }

  TempDir dir;
  FakeClock clock;
  ScriptedDialogs dialogs;
  std::ostringstream out, err;
};

TEST_F(InitTest, MakesAnInstallationTheToolStartsOn) {
  const std::string app = dir / "suite/sys";
  ASSERT_EQ(Init({app, "--edition", "6", "--customer", "123", "--registry", "ABC", "--ftp-public", "ftp.example.org"}),
            0)
      << err.str();
  EXPECT_NE(out.str().find(app), std::string::npos);

  // QX.ini: every key in CP932, all of them known to the tool.
  const ConfigValues config = ReadConfigFiles(app);
  EXPECT_TRUE(dialogs.Texts().empty()) << "QX.ini holds only keys the tool knows";
  EXPECT_TRUE(config.rejected.empty());
  EXPECT_EQ(config.EditionNo, 6);
  EXPECT_EQ(config.CustomerNo, 123);
  EXPECT_EQ(config.RegistryPrefix, "ABC");
  EXPECT_EQ(config.InHouseMode, false);
  EXPECT_EQ(config.FtpServerPublic, "ftp.example.org");
  EXPECT_NE(ReadFile(app + "/QX.ini").find("\r\n"), std::string::npos);

  // The modes of an installation shared by its group.
  EXPECT_EQ(ModeOf(app), 03770u);
  EXPECT_EQ(ModeOf(dir / "suite"), 03770u);
  // Group members may read the configuration and the secrets but write only to the two databases.
  EXPECT_EQ(ModeOf(app + "/QX.ini"), 0640u);
  EXPECT_EQ(ModeOf(app + "/QXsecret.ini"), 0640u);
  EXPECT_EQ(ModeOf(app + "/QXSYS.MDW"), 0660u);
  EXPECT_EQ(ModeOf(app + "/QXSYS.MDB"), 0660u);

  // The tool's session opens it: workgroup user, system database, both lock rows.
  qxd::Run().AppDir = app;
  qxd::Run().EditionNo = 6;
  std::string error;
  ASSERT_TRUE(LoadSecrets(app, error)) << error;
  EXPECT_TRUE(std::regex_match(TheSecrets().WorkgroupPassword, std::regex("[A-Z0-9]{20}")));
  EXPECT_EQ(TheSecrets().DbPassword.size(), 10u);
  std::string msg;
  ASSERT_EQ(StartDatabaseSession(msg), 0) << msg;
  // The sort order fixes which row comes first, so the rows can be compared by position.
  const jet::Snapshot locks = Db().Databases[1].Select("SELECT A000 FROM Lock ORDER BY A000", {});
  ASSERT_EQ(locks.rows.size(), 2u);
  EXPECT_EQ(locks.rows[0][0].ToText(), "Download");
  EXPECT_EQ(locks.rows[1][0].ToText(), "Maintenance");
}

TEST_F(InitTest, FreshPasswordsEachTimeOrAnothersAndPrivateOnAsk) {
  ASSERT_EQ(Init({dir / "a", "--edition", "0", "--customer", "1"}), 0) << err.str();
  ASSERT_EQ(Init({dir / "b", "--edition", "0", "--customer", "1", "--private"}), 0) << err.str();
  EXPECT_EQ(ModeOf(dir / "b/QXsecret.ini"), 0600u);
  // Whole files are compared: two runs generate different passwords, while --secrets-from below
  // must give the same bytes as folder a.
  EXPECT_NE(ReadFile(dir / "a/QXsecret.ini"), ReadFile(dir / "b/QXsecret.ini"));
  ASSERT_EQ(Init({dir / "c", "--edition", "0", "--customer", "1", "--secrets-from", dir / "a"}), 0) << err.str();
  EXPECT_EQ(ReadFile(dir / "c/QXsecret.ini"), ReadFile(dir / "a/QXsecret.ini"));
}

TEST_F(InitTest, NeverWritesOverAnInstallation) {
  ASSERT_EQ(Init({dir / "a", "--edition", "0", "--customer", "1"}), 0) << err.str();
  const std::string secrets = ReadFile(dir / "a/QXsecret.ini");
  // Status 1 marks a refusal; wrong arguments give 2.
  EXPECT_EQ(Init({dir / "a", "--edition", "0", "--customer", "1"}), 1);
  EXPECT_NE(err.str().find(dir / "a/"), std::string::npos) << err.str();
  EXPECT_EQ(ReadFile(dir / "a/QXsecret.ini"), secrets);

  // Any one of its files is enough: the administrator's own QX.ini stays too.
  WriteFile(dir / "b/QX.ini", "x=1\r\n");
  EXPECT_EQ(Init({dir / "b", "--edition", "0", "--customer", "1"}), 1);
  // The refusal must come before the secrets are written, or they would be left beside a QX.ini
  // they do not belong to.
  EXPECT_FALSE(fs::exists(dir / "b/QXsecret.ini"));
  EXPECT_EQ(ReadFile(dir / "b/QX.ini"), "x=1\r\n");
}

TEST_F(InitTest, AFailedStepTakesTheFilesWrittenBeforeItAway) {
  admin::InstallationSpec spec;
  spec.appDir = dir / "a";
  spec.secrets = admin::MakeInstallationSecrets();
  spec.locks = {"Maintenance", "Maintenance"};  // a second row of one lock cannot be added
  EXPECT_ANY_THROW(admin::WriteInstallation(spec));
  // The streamed path is worked out only when the check fails, that is, when there is an entry; an
  // empty folder has none to dereference.
  EXPECT_TRUE(fs::is_empty(dir / "a")) << "left: " << fs::directory_iterator(dir / "a")->path();
  spec.locks = {"Maintenance", "Download"};
  // The same spec with two different locks now succeeds in the same folder, so the failed attempt
  // left nothing that blocks a new one.
  EXPECT_NO_THROW(admin::WriteInstallation(spec));
}

TEST_F(InitTest, WrongArgumentsWriteNothing) {
  // Each case breaks one rule: no edition, edition 20, a customer number of seven digits, a letter
  // in that number, a slash or a tab in the prefix, an unknown option, a second folder.
  const std::vector<std::vector<std::string>> cases = {
      {dir / "x", "--customer", "1"},
      {dir / "x", "--edition", "20", "--customer", "1"},
      {dir / "x", "--edition", "0", "--customer", "1000000"},
      {dir / "x", "--edition", "0", "--customer", "12a"},
      {dir / "x", "--edition", "0", "--customer", "1", "--registry", "a/b"},
      {dir / "x", "--edition", "0", "--customer", "1", "--registry", "a\tb"},
      {dir / "x", "--edition", "0", "--customer", "1", "--colour", "red"},
      {dir / "x", dir / "y", "--edition", "0", "--customer", "1"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(Init(args), 2);
    EXPECT_NE(err.str().find("qxdb --help"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(dir / "x"));
  }
}

}  // namespace
}  // namespace qxd::test
