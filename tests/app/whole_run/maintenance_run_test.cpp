// Whole maintenances as a user and the scheduler start them: every kind of a
// CD across the restarts the suite's programs make, to the completion dialog
// and the main program; the relaunch after a failed detail-settings start; the
// archive library installed from the CD; a companion edition started hidden.
// After each: the stand-ins' start logs, the settings, the lock and the logs.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/text.h"
#include "tests/app/whole_run/whole_run_fixture.h"

namespace qxd::test {
namespace {

// Client coordinates (pixels) of the OK buttons of the start and selection forms.
constexpr int kStartOkX = 472, kStartOkY = 20;
constexpr int kSelectionOkX = 404, kSelectionOkY = 20;

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

using WholeRun = WholeRunTest;

TEST_F(WholeRun, EveryKindAcrossRestartsToTheCompletionAndTheMainProgram) {
  MakeInstallation();
  Script({"folder " + cdDir});
  StartQxd({});
  const unsigned long start = WaitWindow("ﾒﾝﾃﾅﾝｽ");
  ASSERT_NE(start, 0u) << RunLog();
  EXPECT_EQ(LockState(), "held by \"Maintenance\"");
  Click(start, kStartOkX, kStartOkY);
  const unsigned long selection = WaitWindow("ﾒﾝﾃﾅﾝｽ(処理の選択)");
  ASSERT_NE(selection, 0u) << RunLog() << DialogLog();
  Click(selection, kSelectionOkX, kSelectionOkY);

  const unsigned long done = WaitWindow("メンテナンスの完了", 240);
  ASSERT_NE(done, 0u) << RunLog() << DialogLog();
  // The run is recorded as done before the dialog.
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "0;");
  Key(done, "Return");  // the default button starts the main program
  ASSERT_TRUE(WaitAllEnded());

  const std::string cd = cdDir + "/";
  const std::vector<std::string> qxs{"c1 " + cd, "c2 " + cd, "c0 " + cd, "c6 " + cd,
                                     "r1 " + cd, "r2 " + cd, "r0 " + cd, "r6 " + cd};
  EXPECT_EQ(StartLog("qxs"), qxs);
  EXPECT_EQ(StartLog("qxu"), std::vector<std::string>{"r " + appDir});
  EXPECT_EQ(StartLog("qxmain"), std::vector<std::string>{"Mainte"});
  EXPECT_EQ(ReadFile(appDir + "/qxs_applied.log"), "1\t" + cd + "\n2\t" + cd + "\n0\t" + cd + "\n6\t" + cd + "\n");
  EXPECT_TRUE(std::filesystem::exists(suiteDir + "/000123.mdb"));  // the installed list the kinds went into
  EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku"), "<none>");
  EXPECT_EQ(LockState(), "free");
  EXPECT_FALSE(std::filesystem::exists(dir / "appdata/Norvale/メンテナンス/QX/MainteTime.log"));
  const std::string log = RunLog();
  EXPECT_EQ(Count(log, "[QXD起動]-1"), 5) << log;
  EXPECT_NE(log.find("ｽﾀｰﾄ：mode=-2"), std::string::npos) << log;
  EXPECT_EQ(DialogLog().find("\tbox\t"), std::string::npos) << DialogLog();
}

TEST_F(WholeRun, TheSchedulerRunsOneKindAndLeavesCodeZero) {
  MakeInstallation(0, sample::kDifferential);
  SetMachineValues();
  // Nobody answers a scheduled run: its completion ends the last process without a dialog.
  // (The first process is waited for first: right after the fork it is not yet the installation's.)
  EXPECT_EQ(WaitExit(StartQxd({"-5", cdDir}), 240), 0) << RunLog();
  ASSERT_TRUE(WaitAllEnded(240)) << RunLog();

  EXPECT_EQ(StartLog("qxs"), (std::vector<std::string>{"c0 " + cdDir + "/", "r0 " + cdDir + "/"}));
  EXPECT_TRUE(StartLog("qxmain").empty());
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "0;");
  EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "0");
  const std::string log = RunLog();
  EXPECT_NE(log.find("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]M000F 非表示のまま進む"), std::string::npos) << log;
  EXPECT_NE(log.find("[Main]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ(表示なし):Tallyraのメンテナンスは正常に完了しました。"), std::string::npos) << log;
  EXPECT_EQ(LockState(), "free");
  // On a display the first run tells its own end: it handed the maintenance on.
  const std::string output = ReadFile(dir / "programs-output.log");
  EXPECT_NE(output.find("qxd: scheduled maintenance of " + cdDir + ": handed on to the program"), std::string::npos)
      << output;
  // The start form stayed hidden for the whole run.
  EXPECT_EQ(DialogLog().find("\tbox\t"), std::string::npos) << DialogLog();
}

// Scheduled starts that stop before any maintenance: the code they leave (or
// none), their run log line, and the lock as they leave it.
TEST_F(WholeRun, ScheduledStartsThatDoNothing) {
  MakeInstallation(0, sample::kDifferential);
  const std::string empty = dir / "empty cd";
  std::filesystem::create_directories(empty);
  struct Case {
    const char* what;
    std::string download, run, previous;
    std::string folder;
    const char* code;  // "" for none written
    const char* line;
    const char* lock;
    const char* holder = "";  // of the lock "Maintenance" before the start
  };
  const Case cases[] = {
      {"not allowed on the machine", "1", "1", "", cdDir, "", "[Main]ﾀｽｸｽｹｼﾞｭｰﾗ設定がされてない 終了(", "free"},
      {"values missing", "", "", "", cdDir, "", "[Main]ﾀｽｸｽｹｼﾞｭｰﾗ設定がされてない 終了(", "free"},
      {"previous run failed", "2", "1", "-1;2009/04/01 03:00:05", cdDir, "",
       "[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]前回のスケジュールメンテナンスで異常終了の為 終了(", "free"},
      {"folder missing", "0", "1", "", dir / "no such cd", "", "[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾒﾝﾃﾅﾝｽﾃﾞｰﾀのﾌｫﾙﾀﾞがない(",
       "free"},
      {"nothing to maintain", "0", "1", "", empty, "4", "", "free"},
      {"download running", "0", "1", "", cdDir, "2", "[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾃﾞｰﾀﾀﾞｳﾝﾛｰﾄﾞ中 終了(",
       "held by \"Download\"", "Download"},
      {"lock held by another program", "0", "1", "", cdDir, "2",
       "[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾒﾝﾃﾅﾝｽ情報をｾｯﾄできない 終了(", "held by \"QXS\"", "QXS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetMachineValues(c.download, c.run);
    SaveUserSetting("mainte", "mainte.schedule", c.previous);
    if (*c.holder) TakeLock("Maintenance", c.holder);
    const size_t logBefore = RunLog().size();
    const int status = WaitExit(StartQxd({"-5", c.folder}));
    EXPECT_TRUE(WaitAllEnded());
    const std::string log = RunLog().substr(logBefore);
    if (*c.line) {
      EXPECT_NE(log.find(c.line), std::string::npos) << log;
    }
    const std::string result = Setting("mainte", "mainte.schedule");
    if (*c.code) {
      EXPECT_EQ(result.substr(0, result.find(';') + 1), std::string(c.code) + ";") << result;
    } else {
      EXPECT_EQ(result, c.previous);
    }
    EXPECT_NE(status, -1);
    EXPECT_EQ(LockState(), c.lock);
    EXPECT_TRUE(StartLog("qxs").empty());
    if (*c.holder) ReleaseLock("Maintenance", c.holder);
  }

  // The main program running: code 1, the lock untouched.
  SetMachineValues();
  SaveUserSetting("mainte", "mainte.schedule", "");
  {
    ScopedEnv stay("QXMAIN_STAY_MS", "-1");
    StartProgram(appDir + "/Qx.exe", {});
  }
  for (int i = 0; i < 500 && StartLog("qxmain").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  WaitExit(StartQxd({"-5", cdDir}));
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "1;");
  EXPECT_NE(RunLog().find("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾀﾘｰﾗ起動中 終了("), std::string::npos);
  EXPECT_EQ(LockState(), "free");
  KillAll();

  // Another copy running (a start form shown): code 3, that copy undisturbed.
  StartQxd({});
  ASSERT_NE(WaitWindow("ﾒﾝﾃﾅﾝｽ"), 0u);
  WaitExit(StartQxd({"-5", cdDir}));
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "3;");
  EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "0");
  EXPECT_EQ(LockState(), "held by \"Maintenance\"");
  EXPECT_EQ(ProcessesUnder(dir.Str()).size(), 1u);
  KillAll();
}

TEST_F(WholeRun, TheDownloadHoldingTheLockStopsANormalStartAndOpensTheMainProgram) {
  MakeInstallation(0, sample::kDifferential);
  TakeLock("Maintenance", "Download");
  EXPECT_EQ(WaitExit(StartQxd({})), 1);
  ASSERT_TRUE(WaitAllEnded());
  EXPECT_NE(DialogLog().find("データをダウンロード中はメンテナンスを実行できません。"), std::string::npos) << DialogLog();
  EXPECT_EQ(StartLog("qxmain"), std::vector<std::string>{"Mainte"});
  EXPECT_EQ(LockState(), "held by \"Download\"");
}

TEST_F(WholeRun, ARelaunchAfterAFailedStartWaitsAndCarriesTheMaintenanceOn) {
  MakeInstallation(0, sample::kDifferential);
  // As a failed automatic run leaves it: the differential update pending, the lock handed on.
  SaveUserSetting("Mainte.Shosai", "Renzoku", "4");
  SaveUserSetting("Mainte.Shosai", "Renzoku.Dir", cdDir + "/");
  TakeLock("Maintenance", "Maintenance");
  StartQxd({"-3", "r0", cdDir + "/"});
  const unsigned long done = WaitWindow("メンテナンスの完了", 240);
  ASSERT_NE(done, 0u) << RunLog();
  Key(done, "Return");
  ASSERT_TRUE(WaitAllEnded());
  EXPECT_EQ(StartLog("qxs"), std::vector<std::string>{"r0 " + cdDir + "/"});
  EXPECT_EQ(StartLog("qxmain"), std::vector<std::string>{"Mainte"});
  EXPECT_EQ(ReadFile(appDir + "/qxs_applied.log"), "0\t" + cdDir + "/\n");
  EXPECT_EQ(LockState(), "free");
  EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku.Retry"), "<none>");
}

TEST_F(WholeRun, TheMissingArchiveLibraryIsInstalledOnceFromTheCd) {
  MakeInstallation(0, sample::kStandard, /*withPlugin=*/false);
  SetMachineValues();
  EXPECT_EQ(WaitExit(StartQxd({"-5", cdDir}), 240), 0) << RunLog();
  ASSERT_TRUE(WaitAllEnded(240)) << RunLog() << DialogLog();
  EXPECT_EQ(StartLog("unlha").size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(appDir + "/unlha32.so"));
  EXPECT_EQ(StartLog("qxs"), (std::vector<std::string>{"c1 " + cdDir + "/", "r1 " + cdDir + "/"}));
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "0;");
}

TEST_F(WholeRun, ACompanionEditionStartedHiddenCompletesAndRestartsTheMainProgramHidden) {
  MakeInstallation(15, sample::kDifferential);
  // The counters of an earlier maintenance, and the data's own information file
  // with a first line too long and carrying a control character.
  WriteFile(appDir + "/MainteCnt0.txt", "1\r\n");
  WriteFile(cdDir + "/MainteInfo.txt", ToCp932("種類:" + std::string(300, 'X') + "\a") + "\r\n");
  StartQxd({"StartMenuHide", "-2", cdDir});
  const unsigned long done = WaitWindow("メンテナンス完了", 240);
  ASSERT_NE(done, 0u) << RunLog() << DialogLog();
  Key(done, "Return");
  ASSERT_TRUE(WaitAllEnded());
  // The differential update went through the detail settings and the automatic mode.
  const std::vector<std::string> qxs = StartLog("qxs");
  for (const std::string& start : {"c0 " + cdDir + "/", "r0 " + cdDir + "/"})
    EXPECT_NE(std::find(qxs.begin(), qxs.end(), start), qxs.end()) << start;
  EXPECT_EQ(StartLog("qxmain"), std::vector<std::string>{"StartMenuHide Mainte"});
  EXPECT_EQ(Setting("VQMainte", "ZEPH"), "1");
  const std::string info = FromCp932(ReadFile(appDir + "/MainteInfo.txt"));
  const size_t firstEnd = info.find("\r\n");
  ASSERT_NE(firstEnd, std::string::npos) << info;
  EXPECT_EQ(info.substr(0, firstEnd), "種類:" + std::string(197, 'X'));
  EXPECT_NE(info.find("\r\n状態:完了\r\n日付:"), std::string::npos) << info;
  EXPECT_FALSE(std::filesystem::exists(appDir + "/MainteCnt0.txt"));
  EXPECT_NE(RunLog().find("ZEPH_VQKido=True"), std::string::npos) << RunLog();
  EXPECT_EQ(LockState(), "free");
}

}  // namespace
}  // namespace qxd::test
