// Scheduled runs whose detail-settings program does not behave as the
// supervision expects: it confirms at once (its window gone before the start
// watch looks), it dies without its report, or another installation's
// detail-settings window stands open on the display.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include "tests/app/whole_run/whole_run_fixture.h"

namespace qxd::test {
namespace {

using WholeRunSupervision = WholeRunTest;

TEST_F(WholeRunSupervision, ADetailSettingsConfirmedAtOnceCompletes) {
  MakeInstallation(0, sample::kDifferential);
  SetMachineValues();
  ScopedEnv quick("QXS_AUTOCLOSE_MS", "0");
  StartQxd({"-5", cdDir});
  const unsigned long done = WaitWindow("メンテナンスの完了", 240);
  ASSERT_NE(done, 0u) << RunLog();
  Key(done, "Return");
  ASSERT_TRUE(WaitAllEnded());
  EXPECT_EQ(StartLog("qxs"), (std::vector<std::string>{"c0 " + cdDir + "/", "r0 " + cdDir + "/"}));
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "0;");
  EXPECT_EQ(RunLog().find("詳細設定の起動に失敗しました"), std::string::npos) << RunLog();
}

TEST_F(WholeRunSupervision, ADetailSettingsThatDiesEndsTheScheduledRunWithItsCode) {
  MakeInstallation(0, sample::kDifferential);
  SetMachineValues();
  ScopedEnv dies("QXS_DIE_MS", "1000");
  const pid_t qxd = StartQxd({"-5", cdDir});
  EXPECT_EQ(WaitExit(qxd, 120), 1) << RunLog();
  ASSERT_TRUE(WaitAllEnded());
  EXPECT_EQ(StartLog("qxs"), std::vector<std::string>(3, "c0 " + cdDir + "/"));
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "5;");
  EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "0");
  EXPECT_EQ(LockState(), "free");
  EXPECT_NE(RunLog().find("[M0002F]詳細設定が完了しないためﾒﾝﾃﾅﾝｽを中止"), std::string::npos) << RunLog();
}

TEST_F(WholeRunSupervision, AnotherInstallationsDetailSettingsWindowIsNotThisRunsOwn) {
  MakeInstallation(0, sample::kDifferential);
  SetMachineValues();
  // Another installation's detail-settings program, its window left open.
  TempDir other;
  std::filesystem::copy_file(appDir + "/QXS.EXE", other / "QXS.EXE");
  pid_t foreign = 0;
  {
    ScopedEnv stays("QXS_AUTOCLOSE_MS", "");
    ScopedEnv unlogged("QXS_LOG", "");
    foreign = StartProgram(other / "QXS.EXE", {"s1 " + other.Str()});
  }
  bool open = false;
  for (int i = 0; i < 500 && !open; ++i) {
    open = !ProcessesUnder(other.Str()).empty();
    if (!open) usleep(20000);
  }
  ASSERT_TRUE(open);
  usleep(1500000);  // its window is up
  StartQxd({"-5", cdDir});
  const unsigned long done = WaitWindow("メンテナンスの完了", 240);
  EXPECT_NE(done, 0u) << RunLog();
  if (done) Key(done, "Return");
  EXPECT_TRUE(WaitAllEnded());
  kill(foreign, SIGKILL);
  waitpid(foreign, nullptr, 0);
  EXPECT_EQ(StartLog("qxs"), (std::vector<std::string>{"c0 " + cdDir + "/", "r0 " + cdDir + "/"}));
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "0;");
  EXPECT_EQ(RunLog().find("予期しない select 文です。"), std::string::npos) << RunLog();
}

}  // namespace
}  // namespace qxd::test
