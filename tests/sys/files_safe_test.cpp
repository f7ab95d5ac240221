// Replacing a file in a sticky, group-writable folder, as another member of
// the group does it: the other user's file is rewritten in place, a link of
// theirs is never written through. Needs root to act as two users.
#include "sys/files_safe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOwner = 1;    // the member who made the file
constexpr uid_t kWriter = 65534;  // the member whose run replaces it

// Runs WriteFileReplacing as kWriter in a child process; its outcome.
bool WriteAsOtherUser(const std::string& folder, const std::string& name, const std::string& bytes) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(kWriter) != 0 || setuid(kWriter) != 0) _exit(2);
    _exit(WriteFileReplacing(folder, name, bytes) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FilesSafe, AnotherUsersFileInAStickyFolderIsRewrittenInPlaceButNeverThroughALink) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms(0755));
  const std::string folder = dir / "sys";
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 01777);
  WriteFile(folder + "/MainteInfo.txt", "old");
  ::chown((folder + "/MainteInfo.txt").c_str(), kOwner, kOwner);
  ::chmod((folder + "/MainteInfo.txt").c_str(), 0666);
  WriteFile(dir / "victim", "keep");
  ::chmod((dir / "victim").c_str(), 0666);
  fs::create_symlink(dir / "victim", folder + "/Us1.csv");
  ::lchown((folder + "/Us1.csv").c_str(), kOwner, kOwner);
  fs::create_hard_link(dir / "victim", folder + "/Us2.csv");

  EXPECT_TRUE(WriteAsOtherUser(folder, "MainteInfo.txt", "new"));
  EXPECT_EQ(ReadFile(folder + "/MainteInfo.txt"), "new");
  struct stat st {};
  ASSERT_EQ(::lstat((folder + "/MainteInfo.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOwner);

  // Neither a link nor a second name of a file elsewhere is written through.
  EXPECT_FALSE(WriteAsOtherUser(folder, "Us1.csv", "report"));
  EXPECT_FALSE(WriteAsOtherUser(folder, "Us2.csv", "report"));
  EXPECT_EQ(ReadFile(dir / "victim"), "keep");
  // No write left its temporary file.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 3u);
}

}  // namespace
}  // namespace qxd::test
