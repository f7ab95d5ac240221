// The hand-over lock: held as long as a program that inherited it lives,
// never inherited by a program it was not passed to, and taken over by the
// tool that a carrying program starts again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/spawn.h"
#include "sys/hand_over_lock.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

class HandOverLockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    HandOverForget();
    for (long pid : started) kill(static_cast<pid_t>(pid), SIGKILL);
  }
  // A program that lives until killed, started as the tool starts programs.
  long StartSleeper(int passed) {
    PassDescriptor pass(passed);
    const long pid = SpawnDetached("/bin/sleep", {"sleep", "60"});
    started.push_back(pid);
    return pid;
  }
  static void KillAndWait(long pid) {
    kill(static_cast<pid_t>(pid), SIGKILL);
    for (int i = 0; i < 500 && std::filesystem::exists("/proc/" + std::to_string(pid)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  TempDir dir;
  std::vector<long> started;
};

TEST_F(HandOverLockTest, AStartedProgramCarriesItUntilItEnds) {
  EXPECT_EQ(HandOverProbe(dir.Str()), HandOverState::Free);
  const int fd = HandOverBegin(dir.Str());
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(HandOverCarried());
  EXPECT_EQ(HandOverProbe(dir.Str()), HandOverState::Free);  // this process is the carrier
  const long carrier = StartSleeper(fd);
  ASSERT_GT(carrier, 0);
  HandOverForget();  // the tool ends after the hand-over
  EXPECT_EQ(HandOverProbe(dir.Str()), HandOverState::InProgress);
  KillAndWait(carrier);
  EXPECT_EQ(HandOverProbe(dir.Str()), HandOverState::Free);
}

TEST_F(HandOverLockTest, AProgramItIsNotPassedToDoesNotHoldIt) {
  ASSERT_GE(HandOverBegin(dir.Str()), 0);
  ASSERT_GT(StartSleeper(-1), 0);
  HandOverForget();
  EXPECT_EQ(HandOverProbe(dir.Str()), HandOverState::Free);
}

TEST_F(HandOverLockTest, TheToolStartedAgainTakesTheInheritedLockOver) {
  const int fd = HandOverBegin(dir.Str());
  ASSERT_GE(fd, 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    // As after an exec: the descriptor under another number, nothing else known of it.
    const int inherited = dup(fd);
    HandOverForget();
    const bool found = HandOverDescriptorIn(dir.Str()) == inherited;
    const char answer = found && HandOverAdopt(dir.Str()) && HandOverCarried() ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  EXPECT_EQ(answer, 'y');
  HandOverForget();
  EXPECT_EQ(HandOverProbe(dir.Str()), HandOverState::InProgress);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(HandOverProbe(dir.Str()), HandOverState::Free);
  // Nothing inherited: nothing to take over.
  EXPECT_EQ(HandOverDescriptorIn(dir.Str()), -1);
  EXPECT_FALSE(HandOverAdopt(dir.Str()));
}

TEST_F(HandOverLockTest, AFolderWithoutItsFileTellsNothing) {
  EXPECT_EQ(HandOverProbe(dir / "missing"), HandOverState::Unknown);
  EXPECT_EQ(HandOverBegin(dir / "missing"), -1);
  EXPECT_FALSE(HandOverCarried());
}

}  // namespace
}  // namespace qxd::test
