// The lock that lets one copy of the tool run per installation: first taker
// wins, the holder's programs do not inherit it, and it dies with its holder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "sys/instance_lock.h"
#include "tests/app/app_fixture.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  void TearDown() override { InstanceLockRelease(); }
  TempDir dir;
};

TEST_F(InstanceLockTest, FirstTakerWinsUntilItReleases) {
  ASSERT_TRUE(InstanceLockTake(dir.Str()));
  EXPECT_TRUE(InstanceLockHeld());
  EXPECT_TRUE(InstanceLockTake(dir.Str()));  // the holder asking again keeps it
  EXPECT_FALSE(OtherCopy(dir.Str()).Held());
  InstanceLockRelease();
  EXPECT_FALSE(InstanceLockHeld());
  {
    OtherCopy other(dir.Str());
    ASSERT_TRUE(other.Held());
    EXPECT_FALSE(InstanceLockTake(dir.Str()));
    EXPECT_FALSE(InstanceLockHeld());
  }
  EXPECT_TRUE(InstanceLockTake(dir.Str()));
}

TEST_F(InstanceLockTest, AFileLeftBehindIsNoObstacle) {
  WriteFile(dir / "qxd.instance", "12345\n");
  EXPECT_TRUE(InstanceLockTake(dir.Str()));
}

TEST_F(InstanceLockTest, AnInstallationThatCannotHoldTheFileRefuses) {
  EXPECT_FALSE(InstanceLockTake(dir / "missing/folder"));
  EXPECT_FALSE(InstanceLockHeld());
}

TEST_F(InstanceLockTest, StartedProgramsDoNotInheritIt) {
  ASSERT_TRUE(InstanceLockTake(dir.Str()));
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  // Once the child runs sleep, its descriptors are those it kept through exec.
  bool execed = false;
  for (int i = 0; i < 500 && !execed; ++i) {
    std::error_code ec;
    execed = std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", ec).filename() == "sleep";
    if (!execed) usleep(10000);
  }
  ASSERT_TRUE(execed);
  bool inherited = false;
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd", ec)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(fd.path(), linkError).filename() == "qxd.instance") inherited = true;
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(inherited);
}

TEST_F(InstanceLockTest, TheSystemFreesItWhenTheHolderIsKilled) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    const char answer = InstanceLockTake(dir.Str()) ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  ASSERT_EQ(answer, 'y');
  EXPECT_FALSE(InstanceLockTake(dir.Str()));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(InstanceLockTake(dir.Str()));
}

// The members of the installation's group share the file: the first one to
// start makes it, the others may only read it.
TEST_F(InstanceLockTest, AFileTheUserMayOnlyReadStillCarriesTheLock) {
  ASSERT_EQ(chmod(dir.Str().c_str(), 0755), 0);
  WriteFile(dir / "qxd.instance", "");
  ASSERT_EQ(chmod((dir / "qxd.instance").c_str(), 0444), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    // Root may write any file: the check runs as an ordinary user then.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
    char answer = 's';  // the folder cannot be reached by that user: nothing to show
    if (access(dir.Str().c_str(), X_OK) == 0) answer = InstanceLockTake(dir.Str()) ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    _exit(0);
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  waitpid(child, nullptr, 0);
  if (answer == 's') GTEST_SKIP() << "the temporary folder is closed to other users";
  EXPECT_EQ(answer, 'y');
}

TEST_F(InstanceLockTest, ItsFileGivesTheGroupReadWhateverTheUmask) {
  const mode_t before = umask(077);
  const bool taken = InstanceLockTake(dir.Str());
  umask(before);
  ASSERT_TRUE(taken);
  struct stat st {};
  ASSERT_EQ(stat((dir / "qxd.instance").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST_F(InstanceLockTest, ALinkOfItsNameIsNeitherFollowedNorChanged) {
  // A link another user put there must not make the tool create or change a file elsewhere.
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "qxd.instance").c_str()), 0);
  EXPECT_FALSE(InstanceLockTake(dir.Str()));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  WriteFile(dir / "private", "secret");
  ASSERT_EQ(chmod((dir / "private").c_str(), 0600), 0);
  std::filesystem::remove(dir / "qxd.instance");
  ASSERT_EQ(symlink((dir / "private").c_str(), (dir / "qxd.instance").c_str()), 0);
  EXPECT_FALSE(InstanceLockTake(dir.Str()));
  struct stat st {};
  ASSERT_EQ(stat((dir / "private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(InstanceLockTest, AFifoOfItsNameDoesNotHoldTheStartUp) {
  ASSERT_EQ(mkfifo((dir / "qxd.instance").c_str(), 0660), 0);
  InstanceLockTake(dir.Str());  // returns at once, whatever it answers
  InstanceLockRelease();
}

}  // namespace
}  // namespace qxd::test
