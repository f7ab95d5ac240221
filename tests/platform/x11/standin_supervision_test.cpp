// The detail-settings stand-in under a real display, started through the real
// shell, watched through the real windows port and ended through ProcessKill,
// as the selection form does it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/processes.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/windows.h"
#include "settings/user_settings.h"
#include "sys/process.h"
#include "tests/support/process_helpers.h"
#include "tests/support/temp_dir.h"
#include "tests/platform/x11/x_display.h"

namespace qxd::test {
namespace {

const std::string kTitle = "ﾒﾝﾃﾅﾝｽ(詳細設定)";

// Every test has its own folder, settings hive, start log and copy of the program. The environment
// members are set while the fixture is built, so a program started by Open inherits them.
class StandinSupervision : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    // The process id keeps simultaneous runs apart. QX.ini gives the prefix "Sup<pid>", and the
    // settings name is that prefix with "QX" added, which is where End looks.
    app = "Sup" + std::to_string(getpid()) + "QX";
    std::filesystem::create_directories(dir / "suite/sys");
    std::filesystem::copy_file(QXS_STANDIN, exe);
    WriteFile(dir / "suite/sys/QX.ini", ToCp932("レジストリ=Sup" + std::to_string(getpid()) + "\r\n"));
  }
  void TearDown() override {
    // Whatever a failed test left running.
    std::vector<ProcessInfo> list;
    ProcProcesses().List(list);
    // The full path is compared, so only this test's own copy is ended and not one belonging to
    // another run.
    for (const ProcessInfo& p : list)
      if (p.path == exe) ProcProcesses().Terminate(p.pid);
  }

  // Started as the selection form starts it: "\QxS.exe" in the program folder.
  void Open(const std::string& parameters) {
    // As with ShellExecute, results above 32 mean success. The name is written QxS.exe while the
    // copy is QXS.EXE, so the start also depends on a search without regard to case.
    ASSERT_GT(ShellOpen(dir.Str() + "/suite/sys" + "\\QxS.exe", parameters, show_state::kNormal), 32);
  }
  // Returns 0 after a recorded failure when no window comes. The test goes on, so callers that
  // need the handle assert on it.
  WindowHandle AwaitWindow() {
    WindowHandle w = 0;
    EXPECT_TRUE(WaitReal([&] { return (w = FindWindowByTitle(kTitle)) != 0; })) << "no window";
    return w;
  }
  bool WindowGone() {
    return WaitReal([&] { return FindWindowByTitle(kTitle) == 0; });
  }
  bool ProgramEnded() {
    return WaitReal([&] { return !ProcessRunning(exe); });
  }
  void Key(WindowHandle w, const char* key) {
    const std::string cmd = "xdotool key --window " + std::to_string(w) + " " + key + " 2>/dev/null";
    // -1 only says that no child process could be made. Whether the key did its work shows in the
    // waits that follow.
    EXPECT_NE(std::system(cmd.c_str()), -1);
  }
  std::string End() { return GetSetting(app, "Mainte", "Mainte.End", "<none>"); }

  // Must stay the first member: those below build their paths from it, and members are initialised
  // in the order of declaration.
  TempDir dir;
  std::string exe = dir / "suite/sys/QXS.EXE";
  std::string log = dir / "starts.log";
  // Holds Japanese characters and a blank, so the log comparison also shows that the parameters
  // arrive whole.
  std::string folder = dir / "データ/CD 1";
  ScopedEnv hive{"QXD_USER_HIVE", (dir / "hive.db").c_str()};
  ScopedEnv logEnv{"QXS_LOG", log.c_str()};
  ScopedEnv qpa{"QT_QPA_PLATFORM", "xcb"};  // the stand-in's window on the display
  std::string app;
};

TEST_F(StandinSupervision, EachKindOpensAndClosesInTurn) {
  std::string expectedLog, previous = "<none>";
  for (const char* kind : {"1", "2", "0", "6"}) {
    const std::string parameters = std::string("s") + kind + " " + folder;
    Open(parameters);
    expectedLog += parameters + "\n";
    const WindowHandle w = AwaitWindow();
    ASSERT_NE(w, 0) << kind;
    // Folder and file are spelled in another case than on disk, so the path must be compared
    // without regard to case.
    EXPECT_TRUE(ProcessRunning(dir / "SUITE/sys/qxs.exe"));
    // In the second round this is still "1", the report of the first, although the window for "2"
    // is already open.
    EXPECT_EQ(End(), previous);  // nothing new before the close
    Key(w, "Return");  // OK
    EXPECT_TRUE(WindowGone()) << kind;
    EXPECT_TRUE(ProgramEnded()) << kind;
    EXPECT_EQ(End(), kind) << kind;
    previous = kind;
  }
  EXPECT_EQ(ReadFile(log), expectedLog);
}

TEST_F(StandinSupervision, CancelAndKillLeaveNoReport) {
  Open("c1 " + folder);
  Key(AwaitWindow(), "Escape");
  EXPECT_TRUE(WindowGone());
  EXPECT_TRUE(ProgramEnded());

  Open("c2 " + folder);
  AwaitWindow();
  EXPECT_TRUE(ProcessKill("qxs.exe"));
  EXPECT_TRUE(WindowGone());
  EXPECT_FALSE(ProcessRunning(exe));
  EXPECT_EQ(End(), "<none>");
}

TEST_F(StandinSupervision, DelayedWindowAppearsLater) {
  // Set before Open, because a process gets its environment when it starts.
  ScopedEnv delay("QXS_DELAY_MS", "1500");
  Open("c6 " + folder);
  // The log entry proves that the program has started; otherwise the missing window below could
  // just mean a slow start.
  ASSERT_TRUE(WaitReal([&] { return ReadFile(log) != ""; }));
  // A condition that never holds makes this a plain pause, here 300 against the delay of 1500.
  WaitReal([] { return false; }, 300);
  EXPECT_EQ(FindWindowByTitle(kTitle), 0);
  EXPECT_TRUE(ProcessRunning(exe));
  const WindowHandle w = AwaitWindow();
  ASSERT_NE(w, 0);
  Key(w, "Return");
  EXPECT_TRUE(ProgramEnded());
  EXPECT_EQ(End(), "6");
}

TEST_F(StandinSupervision, NeverShowingAWindowItIsKilled) {
  ScopedEnv noWindow("QXS_NO_WINDOW", "1");
  Open("c0 " + folder);
  ASSERT_TRUE(WaitReal([&] { return ReadFile(log) != ""; }));
  WaitReal([] { return false; }, 1000);
  EXPECT_EQ(FindWindowByTitle(kTitle), 0);
  EXPECT_TRUE(ProcessRunning(exe));
  EXPECT_TRUE(ProcessKill("qxs.exe"));
  // Checked without a wait, so ProcessKill must not return before the process is gone. A second
  // kill then finds nothing and returns false.
  EXPECT_FALSE(ProcessRunning(exe));
  EXPECT_FALSE(ProcessKill("qxs.exe"));
  EXPECT_EQ(End(), "<none>");
}

TEST_F(StandinSupervision, FailingProgramEndsWithoutWindow) {
  ScopedEnv fail("QXS_FAIL", "1");
  Open("c1 " + folder);  // the shell's start itself succeeds
  EXPECT_TRUE(ProgramEnded());
  EXPECT_EQ(ReadFile(log), "c1 " + folder + "\n");
  EXPECT_EQ(FindWindowByTitle(kTitle), 0);
  EXPECT_EQ(End(), "<none>");
}

TEST_F(StandinSupervision, ClosesItselfAndReportsTheSetValue) {
  ScopedEnv autoClose("QXS_AUTOCLOSE_MS", "300");
  // Kind 2 would report "2" by itself; a different value shows that the report comes from this
  // variable.
  ScopedEnv value("QXS_END_VALUE", "5");
  Open("s2 " + folder);
  EXPECT_NE(AwaitWindow(), 0);
  EXPECT_TRUE(WindowGone());
  EXPECT_TRUE(ProgramEnded());
  EXPECT_EQ(End(), "5");
}

TEST_F(StandinSupervision, MinimisedWindowIsShownAgain) {
  XDisplay x;
  Open("s1 " + folder);
  const WindowHandle w = AwaitWindow();
  ASSERT_NE(w, 0);
  const auto id = static_cast<xcb_window_t>(w);
  // The search also finds unmapped windows, so a handle does not mean the window is up. Unmapping
  // too early could be undone by the program's own mapping.
  ASSERT_TRUE(WaitReal([&] { return x.MapState(id) == XCB_MAP_STATE_VIEWABLE; }));
  x.Unmap(id);
  ASSERT_TRUE(WaitReal([&] { return x.MapState(id) == XCB_MAP_STATE_UNMAPPED; }));
  EXPECT_EQ(FindWindowByTitle(kTitle), w);  // still there while hidden
  EXPECT_TRUE(ShowWindowNormal(w));
  EXPECT_TRUE(WaitReal([&] { return x.MapState(id) == XCB_MAP_STATE_VIEWABLE; }));
  EXPECT_TRUE(ProcessKill("qxs.exe"));
}

}  // namespace
}  // namespace qxd::test
