// A scheduled maintenance on a machine without a display, as a timer or cron
// starts it: the run makes a display of its own for every program of the
// maintenance across the restarts, ends when the maintenance ends, leaves no
// Xvfb behind and tells the result on stderr; the next scheduled start runs.
// Any other start without a display says why and ends with status 1.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/text.h"
#include "tests/app/whole_run/whole_run_fixture.h"

namespace qxd::test {
namespace {

using WholeRun = WholeRunTest;

// Processes whose command line names the private display folders under folder.
int PrivateDisplaysUnder(const std::string& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string cmdline = ReadFile((entry.path() / "cmdline").string());
    if (cmdline.find(folder + "/qxd-display.") != std::string::npos) ++n;
  }
  return n;
}

TEST_F(WholeRun, AScheduledRunWithoutADisplayCompletesEveryKindUnderADisplayOfItsOwn) {
  MakeInstallation();
  SetMachineValues();
  const std::string runtime = dir / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.c_str());
  ScopedEnv noDisplay("DISPLAY", nullptr);
  ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);

  // What the explanation says the run will find.
  const int explained = WaitExit(StartProgram(QXD_BIN_DIR "/qxstatus", {"--explain", cdDir, appDir}), 60);
  EXPECT_EQ(explained, 0);
  const std::string explanation = ReadFile(dir / "programs-output.log");
  const std::size_t word = explanation.find("detection word: ");
  ASSERT_NE(word, std::string::npos) << explanation;
  const std::string detected = explanation.substr(word + 16, explanation.find('\n', word) - word - 16);

  EXPECT_EQ(WaitExit(StartQxd({"-5", cdDir}), 300), 0) << RunLog();
  ASSERT_TRUE(WaitAllEnded());
  EXPECT_NE(RunLog().find("[M000Han]判定：" + detected + "\r\n"), std::string::npos) << detected << RunLog();
  EXPECT_EQ(detected, "47");
  const std::string cd = cdDir + "/";
  EXPECT_EQ(ReadFile(appDir + "/qxs_applied.log"), "1\t" + cd + "\n2\t" + cd + "\n0\t" + cd + "\n6\t" + cd + "\n");
  EXPECT_EQ(StartLog("qxu"), std::vector<std::string>{"r " + appDir});
  EXPECT_TRUE(StartLog("qxmain").empty());
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "0;");
  EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "0");
  EXPECT_EQ(LockState(), "free");
  const std::string log = RunLog();
  // The completion dialog nobody could answer went to the run log.
  EXPECT_NE(log.find("ｽｹｼﾞｭｰﾙﾓｰﾄﾞ(表示なし):Tallyraのメンテナンスは正常に完了しました。"), std::string::npos) << log;
  const std::string output = ReadFile(dir / "programs-output.log");
  EXPECT_NE(output.find("qxd: scheduled maintenance of " + cdDir + ": result 0 (maintenance done)"), std::string::npos)
      << output;
  EXPECT_EQ(PrivateDisplaysUnder(runtime), 0);
  EXPECT_TRUE(std::filesystem::is_empty(runtime));

  // The next scheduled start is not refused by the finished one (the CD's
  // system update counts as new again, so it runs that once more).
  EXPECT_EQ(WaitExit(StartQxd({"-5", cdDir}), 300), 0) << RunLog();
  ASSERT_TRUE(WaitAllEnded());
  const std::string next = Setting("mainte", "mainte.schedule").substr(0, 2);
  EXPECT_TRUE(next == "0;" || next == "4;") << next;
  EXPECT_TRUE(std::filesystem::is_empty(runtime));

  // Every other start without a display says why instead of aborting.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-2", cdDir}, {"-1"}}) {
    EXPECT_EQ(WaitExit(StartQxd(args), 60), 1);
  }
  EXPECT_NE(ReadFile(dir / "programs-output.log").find("qxd: no display"), std::string::npos);
  EXPECT_EQ(LockState(), "free");
}

// Stopped in the middle of its detail settings (a service stop, a kill), the
// run takes its display with it.
TEST_F(WholeRun, AStoppedScheduledRunLeavesNoPrivateDisplay) {
  MakeInstallation(0, sample::kDifferential);
  SetMachineValues();
  const std::string runtime = dir / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.c_str());
  ScopedEnv noDisplay("DISPLAY", nullptr);
  ScopedEnv slowDetailSettings("QXS_AUTOCLOSE_MS", "60000");
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    const pid_t pid = StartQxd({"-5", cdDir});
    for (int i = 0; i < 400 && StartLog("qxs").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(StartLog("qxs").empty()) << RunLog();
    EXPECT_EQ(PrivateDisplaysUnder(runtime), 1);
    kill(pid, signal);
    const int status = WaitExit(pid, 30);
    for (int i = 0; i < 100 && PrivateDisplaysUnder(runtime) > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(PrivateDisplaysUnder(runtime), 0);
    if (signal == SIGTERM) {
      EXPECT_EQ(status, 128 + SIGTERM);
      EXPECT_TRUE(std::filesystem::is_empty(runtime));
    }
    KillAll();
    ReleaseLock("Maintenance", "Maintenance");
    for (const auto& e : std::filesystem::directory_iterator(runtime)) std::filesystem::remove_all(e.path());
    std::filesystem::remove(dir / "start-qxs.log");
  }
}

}  // namespace
}  // namespace qxd::test
