/*
 * Checks how LoadSecrets turns the secrets file of a folder into the process-wide TheSecrets().
 * The fixture tests set up a file in a fresh folder, load it and look at the result, the error
 * text and the stored values. A refused file must leave earlier secrets in place and give an error
 * that names the file but none of its values. SecretsFileRule, which judges owner and mode, is
 * also tested with plain numbers, because giving a real file to another owner needs root.
 */
#include "settings/secrets_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "settings/secrets.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

// Puts the special shapes into one text: a comment, CRLF line ends, a blank line, a value ending
// in a blank, a value containing = and a last line without a line end.
const char* kGood =
    "# installation passwords\r\n"
    "WorkgroupPassword=wg pass \r\n"
    "DbPasswordA=pa\r\n"
    "DbPasswordW=pw=x\r\n"
    "\r\n"
    "VqMaintenancePassword=vq\r\n"
    "FtpUser=ftpuser\r\n"
    "FtpPassword=s3cret";

class SecretsFile : public ::testing::Test {
 protected:
  // TheSecrets() outlives a test, so it is emptied before and after each one.
  void SetUp() override { TheSecrets() = {}; }
  void TearDown() override { TheSecrets() = {}; }
  std::string Write(const std::string& text, mode_t mode = 0600) {
    const std::string path = dir / kSecretsFileName;
    test::WriteFile(path, text);
    // chmod sets exactly this mode, whatever the umask did when the file was created.
    chmod(path.c_str(), mode);
    return path;
  }
  test::TempDir dir;
};

TEST_F(SecretsFile, ReadsEveryKey) {
  Write(kGood);
  std::string error = "old";
  ASSERT_TRUE(LoadSecrets(dir.Str(), error)) << error;
  EXPECT_EQ(error, "");
  const Secrets& s = TheSecrets();
  // Only the line end is cut off, so the blank after "wg pass" stays. Likewise only the first =
  // splits a line: DbPasswordW=pw=x gives pw=x.
  EXPECT_EQ(s.WorkgroupPassword, "wg pass ");
  EXPECT_EQ(s.DbPassword.at('A'), "pa");
  EXPECT_EQ(s.DbPassword.at('W'), "pw=x");
  EXPECT_EQ(s.DbPassword.count('B'), 0u);
  EXPECT_EQ(s.VqMaintenancePassword, "vq");
  EXPECT_EQ(s.FtpUser, "ftpuser");
  EXPECT_EQ(s.FtpPassword, "s3cret");
}

TEST_F(SecretsFile, RefusedFilesNameTheFileButNoValue) {
  struct Case {
    const char* name;
    std::string text;
    mode_t mode;
  };
  const std::vector<Case> cases = {
      {"readable by others", kGood, 0644},
      {"writable by group", kGood, 0660},
      {"executable by group", kGood, 0650},
      {"line without =", "FtpPassword=s3cret\nhunter2\n", 0600},
      {"unknown key", "FtpPassword=s3cret\nDbPasswordZ=s3cret\n", 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must survive the refused load. The two cases with bad text hold a good FtpPassword line
    // first, so storing line by line would show up here.
    TheSecrets().FtpPassword = "before";
    const std::string path = Write(c.text, c.mode);
    std::string error;
    EXPECT_FALSE(LoadSecrets(dir.Str(), error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    EXPECT_EQ(TheSecrets().FtpPassword, "before");
  }
}

TEST_F(SecretsFile, TheInstallationsGroupMayReadIt) {
  for (const mode_t mode : {0600, 0640, 0400}) {
    Write(kGood, mode);
    std::string error;
    EXPECT_TRUE(LoadSecrets(dir.Str(), error)) << std::oct << mode << ": " << error;
  }
}

TEST(SecretsFileRule, OwnerRootOrTheUserAndNoRightsBeyondGroupRead) {
  struct Case {
    uid_t owner;
    mode_t mode;
    bool kept;
  };
  const uid_t user = 1000;
  // The modes carry the regular-file bit 0100000, as st_mode does. 0660, 0604, 0641 and 0610 each
  // hold a right beyond group read, and owner 1001 is neither root nor user 1000.
  for (const Case c : {Case{user, 0100600, true}, Case{0, 0100640, true}, Case{user, 0100640, true},
                       Case{0, 0100400, true}, Case{1001, 0100600, false}, Case{0, 0100660, false},
                       Case{user, 0100604, false}, Case{0, 0100641, false}, Case{user, 0100610, false}}) {
    SCOPED_TRACE(testing::Message() << c.owner << " " << std::oct << c.mode);
    const std::string broken = SecretsFileRule(c.owner, c.mode, user);
    EXPECT_EQ(broken.empty(), c.kept) << broken;
  }
  EXPECT_NE(SecretsFileRule(1001, 0100600, user).find("root"), std::string::npos);
  EXPECT_NE(SecretsFileRule(user, 0100660, user).find("chmod 640"), std::string::npos);
}

TEST_F(SecretsFile, MissingFolderOrForeignOwnerRefused) {
  std::string error;
  EXPECT_FALSE(LoadSecrets(dir.Str(), error));
  EXPECT_NE(error.find(kSecretsFileName), std::string::npos);

  std::filesystem::create_directory(dir / kSecretsFileName);
  EXPECT_FALSE(LoadSecrets(dir.Str(), error));
  std::filesystem::remove(dir / kSecretsFileName);
  // Neither a FIFO nor a file far longer than any list of secrets is read.
  ASSERT_EQ(mkfifo((dir / kSecretsFileName).c_str(), 0600), 0);
  // A blocking open of a FIFO without a writer would hang, so coming back at all is part of the
  // check.
  EXPECT_FALSE(LoadSecrets(dir.Str(), error));
  std::filesystem::remove(dir / kSecretsFileName);
  // The padding is a well-formed comment line, which leaves the length as the only ground for
  // refusal.
  Write(std::string(kGood) + "\r\n# " + std::string(64 * 1024, 'x') + "\r\n");
  EXPECT_FALSE(LoadSecrets(dir.Str(), error));
  EXPECT_NE(error.find(kSecretsFileName), std::string::npos);
  std::filesystem::remove(dir / kSecretsFileName);

  const std::string path = Write(kGood);
  // Other users cannot give a file away. The checks above have already run when the rest is
  // skipped.
  if (geteuid() != 0) GTEST_SKIP() << "changing the owner needs root";
  ASSERT_EQ(chown(path.c_str(), 12345, 12345), 0);
  EXPECT_FALSE(LoadSecrets(dir.Str(), error));
  EXPECT_NE(error.find(path), std::string::npos);
}

}  // namespace
}  // namespace qxd
