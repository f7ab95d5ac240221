/*
 * Checks waiting for a process, killing one by name and asking whether a program runs, mostly on
 * real processes: copies of the sleep program under a name built from the test's process id.
 * StartOne records each process it starts, and TearDown ends them. The waiting tests measure time
 * with FakeClock, while StartOne waits in real time and so runs before the fake clock is made. The
 * last test puts FakeProcesses in place of the process table to make its listing fail.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/processes.h"
#include "platform/shell.h"
#include "sys/process.h"
#include "tests/support/process_helpers.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_processes.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

// Real processes of a name no other test uses.
class ProcessSupervision : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mixed case is needed by the tests that compare names. With a process id of up to seven
    // digits the name has at most 13 characters, so it fits the 15 that Linux keeps in comm and
    // StartOne can compare it whole.
    name = "Sv" + std::to_string(getpid()) + ".Exe";
    program = dir / ("Suite/" + name);
    std::filesystem::create_directories(dir / "Suite");
    CopySleep(program);
  }
  void TearDown() override {
    for (long pid : started) ProcProcesses().Terminate(pid);
  }
  long StartOne() {
    const long pid = SystemShell().Start(program, "30", show_state::kNormal);
    started.push_back(pid);
    // Until its exec a new process still carries the name of its parent. Without this wait a
    // search by name or path could come too early and miss it.
    EXPECT_TRUE(WaitReal([&] { return ReadFile("/proc/" + std::to_string(pid) + "/comm") == name + "\n"; }));
    return pid;
  }
  std::string Lower() const {
    std::string n = name;
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
  }

  TempDir dir;
  std::string name, program;
  std::vector<long> started;
};

TEST_F(ProcessSupervision, WaitReturnsAtOnceForAnEndedProcess) {
  FakeClock clock;
  // The child is reaped by waitpid, so not even a zombie is left under its id. The limit -1 means
  // no time limit, so a wait that did not notice the end would never return.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  ProcessWait(child, -1);
  ProcessWait(child, 5000);
  ProcessWait(0, -1);
  ProcessWait(-7, -1);
  EXPECT_EQ(clock.Sleeps(), 0);
}

TEST_F(ProcessSupervision, WaitTakesItsTimeOutOrTheProcessLife) {
  const long pid = StartOne();
  FakeClock clock;
  ProcessWait(pid, 30000);
  EXPECT_EQ(clock.SleptMs(), 30000);
  EXPECT_TRUE(ProcProcesses().Running(pid));

  // The hook ends the process once 200 ms of the second wait have been slept. The total must stop
  // at 30200, so the wait has to look again after that sleep and not sleep once more.
  clock.afterSleep = [&](FakeClock& c) {
    if (c.SleptMs() == 30000 + 200) ProcProcesses().Terminate(pid);
  };
  ProcessWait(pid, -1);
  EXPECT_EQ(clock.SleptMs(), 30000 + 200);
}

TEST_F(ProcessSupervision, KillEndsOnlyTheFirstOfTheName) {
  const long first = StartOne();
  const long second = StartOne();
  // "First" means the lowest process id. Ids can wrap around, so the process started first need
  // not have it.
  const long lower = std::min(first, second), higher = std::max(first, second);

  EXPECT_FALSE(ProcessKill(name));  // the argument is not lower-cased
  EXPECT_FALSE(ProcessKill(Lower() + " "));
  EXPECT_TRUE(ProcProcesses().Running(lower));

  EXPECT_TRUE(ProcessKill(Lower()));
  EXPECT_FALSE(ProcProcesses().Running(lower));
  EXPECT_TRUE(ProcProcesses().Running(higher));
  EXPECT_TRUE(ProcessKill(Lower()));
  EXPECT_FALSE(ProcProcesses().Running(higher));
  EXPECT_FALSE(ProcessKill(Lower()));
}

TEST_F(ProcessSupervision, RunningComparesTheFullPathWithoutRegardToCase) {
  // The copy in Other is never started, and Link leads to Suite. The same name in another folder
  // must not match, but the same file reached through a link must.
  std::filesystem::create_directories(dir / "Other");
  CopySleep(dir / ("Other/" + name));
  std::filesystem::create_symlink(dir / "Suite", dir / "Link");
  const long pid = StartOne();

  EXPECT_TRUE(ProcessRunning(program));
  EXPECT_TRUE(ProcessRunning(dir / ("suite/" + Lower())));
  EXPECT_TRUE(ProcessRunning(dir.Str() + "\\SUITE\\" + name));
  EXPECT_TRUE(ProcessRunning(dir / ("Link/" + name)));
  EXPECT_FALSE(ProcessRunning(dir / ("Other/" + name)));  // same name, another program
  EXPECT_FALSE(ProcessRunning(dir / "Suite/QX.EXE"));
  EXPECT_FALSE(ProcessRunning(dir / "Missing/QX.EXE"));

  ProcProcesses().Terminate(pid);
  EXPECT_FALSE(ProcessRunning(program));
}

// When the table cannot be read, each call takes the cautious answer: nothing is killed, and the
// program counts as running. The same path gives false once listing works, so the earlier true
// came from the failure alone.
TEST(ProcessSupervisionFailures, UnreadableProcessTable) {
  FakeProcesses table;
  table.Add("qxs.exe", "/opt/t/sys/QXS.EXE");
  table.listFails = true;
  EXPECT_FALSE(ProcessKill("qxs.exe"));
  EXPECT_TRUE(table.terminated.empty());
  EXPECT_TRUE(ProcessRunning("/opt/t/QX.EXE"));  // counts as running
  table.listFails = false;
  EXPECT_FALSE(ProcessRunning("/opt/t/QX.EXE"));
}

}  // namespace
}  // namespace qxd::test
