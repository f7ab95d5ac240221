/*
 * Checks how processes are named, listed, waited for and ended through the /proc table.
 * NameProcess gets hand-made facts, while the other tests use real children and detached sleepers.
 * Two kinds of waiting must be kept apart: WaitReal lets real time pass until a process has
 * reached some state, whereas Wait sleeps on the clock port, which a FakeClock takes over so that
 * time-outs cost no real time.
 */
#include "platform/processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/shell.h"
#include "tests/support/process_helpers.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

// The result points into list and is good only until the list is filled again; null when the pid
// is absent.
const ProcessInfo* FindPid(const std::vector<ProcessInfo>& list, long pid) {
  for (const ProcessInfo& p : list)
    if (p.pid == pid) return &p;
  return nullptr;
}

TEST(NameProcess, NamedAsStarted) {
  struct Case {
    // Executable link, kernel name and arguments, in this order. The kernel keeps 15 characters of
    // a name, so "LongScriptName." can only match the beginning of the script's file name. The
    // expected name is in lower case, the expected path keeps its spelling.
    ProcFacts facts;
    std::string name, path;
  } cases[] = {
      // A program.
      {{"/opt/t/sys/QXS.EXE", "QXS.EXE", {"/opt/t/sys/QXS.EXE", "s1 /x"}}, "qxs.exe", "/opt/t/sys/QXS.EXE"},
      // A name longer than the kernel keeps.
      {{"/x/VeryLongProgramName.Exe", "VeryLongProgram", {"/x/VeryLongProgramName.Exe"}},
       "verylongprogramname.exe", "/x/VeryLongProgramName.Exe"},
      // Its file replaced while it runs.
      {{"/x/QXS.EXE (deleted)", "QXS.EXE", {"/x/QXS.EXE"}}, "qxs.exe", "/x/QXS.EXE"},
      // A script through its interpreter, also with a long name.
      {{"/usr/bin/dash", "QXU.exe", {"/bin/sh", "/opt/t/sys/QXU.exe", "-1"}}, "qxu.exe", "/opt/t/sys/QXU.exe"},
      {{"/usr/bin/dash", "LongScriptName.", {"/bin/sh", "/s/LongScriptName.EXE"}}, "longscriptname.exe",
       "/s/LongScriptName.EXE"},
      // Called through a link: the name it was called by, the file it runs.
      {{"/usr/bin/python3.11", "python3", {"python3", "-c", "x"}}, "python3", "/usr/bin/python3.11"},
      // A process that renamed itself keeps its program's name.
      {{"/usr/lib/app/app", "Web Content", {"/usr/lib/app/app", "-child"}}, "app", "/usr/lib/app/app"},
      // Executable unreadable.
      {{"", "kworker/0:1", {}}, "kworker/0:1", ""},
      {{"", "Tool.exe", {"/x/Tool.exe"}}, "tool.exe", "/x/Tool.exe"},
      {{"", "tool.exe", {"tool.exe"}}, "tool.exe", ""},
  };
  for (const Case& c : cases) {
    ProcessInfo info;
    NameProcess(c.facts, info);
    EXPECT_EQ(info.name, c.name) << c.facts.comm;
    EXPECT_EQ(info.path, c.path) << c.facts.comm;
  }
}

TEST(ProcProcesses, ListsRunningProgramsAndScriptsInOrder) {
  TempDir dir;
  // The pid in the file names keeps them apart from those of another run at the same time.
  const std::string tag = std::to_string(getpid());
  const std::string sleeper = dir / ("Slp" + tag + ".EXE");
  const std::string script = dir / ("Scr" + tag + ".EXE");
  CopySleep(sleeper);
  WriteProgram(script, "#!/bin/sh\n/bin/sleep 5\n");
  const long a = SystemShell().Start(sleeper, "30", show_state::kNormal);
  // Started in lower case although the file is Scr….EXE; the path checked further down must be the
  // spelling on disk.
  const long b = SystemShell().Start(dir / ("scr" + tag + ".exe"), "", show_state::kNormal);

  std::vector<ProcessInfo> list;
  auto named = [&](long pid, const std::string& name) {
    const ProcessInfo* p = FindPid(list, pid);
    return p && p->name == name;
  };
  // Polled with a fresh list each time, because a new process carries its program's name only
  // after exec.
  ASSERT_TRUE(WaitReal([&] {
    ProcProcesses().List(list);
    return named(a, "slp" + tag + ".exe") && named(b, "scr" + tag + ".exe");
  }));
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                             [](const ProcessInfo& x, const ProcessInfo& y) { return x.pid < y.pid; }));
  EXPECT_EQ(FindPid(list, a)->path, sleeper);
  EXPECT_EQ(FindPid(list, b)->path, script);
  const ProcessInfo* self = FindPid(list, getpid());
  ASSERT_NE(self, nullptr);
  // Holds only while the test binary is called platform_tests.
  EXPECT_EQ(self->name, "platform_tests");
  EXPECT_EQ(self->path, std::filesystem::read_symlink("/proc/self/exe").string());

  // Killed: gone from the list although nobody has collected them yet.
  EXPECT_TRUE(ProcProcesses().Terminate(a));
  EXPECT_TRUE(ProcProcesses().Terminate(b));
  ProcProcesses().List(list);
  EXPECT_EQ(FindPid(list, a), nullptr);
  EXPECT_EQ(FindPid(list, b), nullptr);
  EXPECT_FALSE(ProcProcesses().Running(a));
}

TEST(ProcProcesses, AZombieHasEnded) {
  const pid_t child = fork();
  // _exit ends the child without running the exit handlers and buffers it inherited from the test.
  if (child == 0) _exit(0);
  // Nobody collects the child before the waitpid at the end, so it stays a zombie during the
  // checks.
  ASSERT_TRUE(WaitReal([&] { return ProcState(child) == 'Z'; }));
  FakeClock clock;
  EXPECT_FALSE(ProcProcesses().Running(child));
  // No time limit: if a zombie counted as running, this would never return. Zero sleeps show that
  // the state is looked at before the first sleep.
  EXPECT_TRUE(ProcProcesses().Wait(child, -1));
  EXPECT_EQ(clock.Sleeps(), 0);
  std::vector<ProcessInfo> list;
  ASSERT_TRUE(ProcProcesses().List(list));
  EXPECT_EQ(FindPid(list, child), nullptr);
  waitpid(child, nullptr, 0);
}

TEST(ProcProcesses, WaitsOnTheClockPort) {
  TempDir dir;
  CopySleep(dir / "sleeper");
  const long pid = SystemShell().Start(dir / "sleeper", "30", show_state::kNormal);
  FakeClock clock;
  // A time-out passes on the clock, the process stays.
  EXPECT_FALSE(ProcProcesses().Wait(pid, 5000));
  // The sleeps must add up to the limit exactly, neither stopping short nor overshooting.
  EXPECT_EQ(clock.SleptMs(), 5000);
  EXPECT_TRUE(ProcProcesses().Running(pid));
  // Without limit: until it ends (here after the third sleep).
  const int before = clock.Sleeps();
  // The fake clock calls this after each sleep, so the process ends at a known point. Wait must
  // notice on its next look, without a fourth sleep.
  clock.afterSleep = [&](FakeClock& c) {
    if (c.Sleeps() == before + 3) ProcProcesses().Terminate(pid);
  };
  EXPECT_TRUE(ProcProcesses().Wait(pid, -1));
  EXPECT_EQ(clock.Sleeps(), before + 3);
  EXPECT_FALSE(ProcProcesses().Running(pid));
}

TEST(ProcProcesses, NoProcessNoSignal) {
  EXPECT_FALSE(ProcProcesses().Terminate(0));   // would be this process group
  EXPECT_FALSE(ProcProcesses().Terminate(-1));  // would be every process
  EXPECT_FALSE(ProcProcesses().Running(0));
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // Collected first, so that the pid no longer belongs to a process, not even a zombie.
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(ProcProcesses().Terminate(child));
  EXPECT_FALSE(ProcProcesses().Running(child));
}

TEST(ProcProcesses, UnreadableTableIsAFailure) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  // One root does not exist, the other is a file where a folder is needed.
  for (const std::string& root : {dir / "missing", dir / "file"}) {
    // The list starts with a stale entry: a failed List must also empty it, so that a caller
    // cannot take old processes for current ones.
    std::vector<ProcessInfo> list{{1, "x", ""}};
    EXPECT_FALSE(MakeProcProcesses(root)->List(list)) << root;
    EXPECT_TRUE(list.empty());
  }
}

}  // namespace
}  // namespace qxd::test
