// Start-up on a temporary installation: the normal start, the continuation,
// the automatic start, the relaunch of the detail-settings program and the
// ends of each, with what they leave in the lock table, the settings and the logs.
#include <filesystem>

#include "app/start_up_end.h"
#include "forms/widgets/vb_events.h"
#include "log/run_state.h"
#include "tests/app/app_fixture.h"

namespace qxd::test {
namespace {

using StartUpTest = AppTest;

// Two tests compare against this whole text, the refused normal start and the refused automatic
// start. The \r between its sentences is part of the match.
const char* const kDownloadText =
    "データをダウンロード中はメンテナンスを実行できません。\rダウンロードが完了してから再度実行してください。";

// An empty command text and the word "Maintenance" both end as command number 0. A normal start
// takes the maintenance lock, shows the form and leaves the engine uncalled until the user presses
// OK.
TEST_F(StartUpTest, NormalStartTakesTheLockAndShowsTheStartForm) {
  for (const char* text : {"", "Maintenance"}) {
    SCOPED_TRACE(text);
    Set("Mainte.Shosai", "Renzoku", "6");
    EXPECT_EQ(RunMain(text), std::nullopt);
    ASSERT_NE(LoadedM000F(), nullptr);
    EXPECT_TRUE(LoadedM000F()->Visible());
    EXPECT_EQ(qxd::Run().CommandNo, 0);
    EXPECT_EQ(Holder(), "Maintenance");
    EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku"), "<none>");
    EXPECT_TRUE(std::filesystem::exists(TimingFile()));
    EXPECT_TRUE(RunLogHas(std::string("[QXD起動]") + text));
    EXPECT_TRUE(calls.empty());
    // The start form's OK runs the engine's driver (its folder browser is cancelled here).
    const std::size_t prompts = dialogs.folderPrompts.size();
    LoadedM000F()->VSEBtn_MouseUp(0, vbmouse::kLeft, 0, 10, 10);
    EXPECT_TRUE(RunLogHas("[M000Main]Pth="));
    // Compared with the count taken before the click, so that only a prompt raised by this OK
    // satisfies it.
    EXPECT_EQ(dialogs.folderPrompts.size(), prompts + 1);
    EXPECT_EQ(dialogs.pointers.back(), 0);
    EXPECT_TRUE(dialogs.boxes.empty());
    NextCase();
  }
}

// Both INI files name a registry value, AB and CD, and QXsys.ini wins. CD goes in front of the
// settings name (CDQX) but behind the folder name (QXCD), so installations with different values
// share neither settings nor logs.
TEST_F(StartUpTest, StartUpStateComesFromTheInstallation) {
  WriteFile(appDir + "/QX.ini", ToCp932("レジストリ=AB\r\nエディション=6\r\n顧客番号=123\r\n社内=1\r\n"));
  WriteFile(appDir + "/QXsys.ini", ToCp932("レジストリ=CD\r\n"));
  RunMain("");
  EXPECT_EQ(qxd::Run().AppDir, appDir);
  EXPECT_EQ(qxd::Run().SettingsAppName, "CDQX");
  EXPECT_EQ(qxd::Run().EditionNo, 6);
  EXPECT_EQ(qxd::Run().CustomerNo, 123);
  EXPECT_TRUE(qxd::Run().InHouseMode);
  EXPECT_EQ(qxd::Run().SystemName, "Tallyra");
  EXPECT_EQ(qxd::Run().LogDir, root + "/appdata/Norvale/メンテナンス/QXCD/QXD");
  EXPECT_EQ(qxd::Run().StateDir, root + "/appdata/Norvale/メンテナンス/QXCD");
  EXPECT_TRUE(std::filesystem::is_directory(qxd::Run().LogDir));
  // The tests' day is 18 December 2026, a Friday, which is 6 when Sunday counts as 1. The same
  // digit names the weekday's log, QXD6.log.
  EXPECT_EQ(qxd::Run().WeekdayNo, "6");
  EXPECT_EQ(qxd::Run().RunLogPerWeekday, 1);
  EXPECT_EQ(std::string(getenv("QXD_APPDIR")), appDir);
  EXPECT_EQ(qxd::Run().SystemDbPath, appDir + "/QXSYS.MDB");
}

// The planted log carries the date 20261211, seven days before the tests' 20261218, so it has the
// same weekday digit and the same file name. The start has to notice the old date on the first
// line, replace the content, and still have its own start line in the new log.
TEST_F(StartUpTest, TheFirstRunOfAWeekdayKeepsItsLinesInTheRenewedLog) {
  WriteFile(LogDir() + "/QXD6.log", "20261211\r\n9:00:00,last week\r\n");
  RunMain("");
  EXPECT_EQ(RunLogLines().front(), "20261218");
  EXPECT_TRUE(RunLogHas("[QXD起動]"));
  EXPECT_FALSE(RunLogHas("last week"));
}

TEST_F(StartUpTest, TheTraceLogFollowsTheStartWhenTestTxtLiesBesideTheTool) {
  // An empty file is enough: its presence beside the tool turns the trace on, not its content.
  WriteFile(appDir + "/Test.txt", "");
  RunMain("-7");
  const std::string trace = FromCp932(ReadFile(TraceLogPath()));
  EXPECT_NE(trace.find(",[Main]　コマンド：-7\r\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(",[Main]Screen.MousePointer=0\r\n"), std::string::npos) << trace;
}

// A number without a run mode, with or without a folder behind it, loads no form and takes no
// lock, and the mouse pointer is put back to 0. RunMain still returns no exit code; the process
// then ends because no form is loaded.
TEST_F(StartUpTest, AnotherNumberOnlyRunsTheEndStep) {
  EXPECT_EQ(RunMain("-7 /data"), std::nullopt);
  EXPECT_EQ(LoadedM000F(), nullptr);
  EXPECT_EQ(Holder(), "");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(dialogs.pointers.back(), 0);
}

// The holder's name decides the refusal. For "Download" the box says so and a program is opened,
// Qx.exe for edition 0 and UW.Tallyra.exe for 6 and 19; for another holder such as "QXS" there is
// only the general message. In each case the start ends with kStopped.
TEST_F(StartUpTest, NormalStartRefusedWhenTheLockIsHeld) {
  struct Case {
    const char* holder;
    int edition;
    const char* text;
    const char* program;  // opened with "Mainte", "" for none
  } cases[] = {
      {"Download", 0, kDownloadText, "Qx.exe"},
      {"Download", 6, kDownloadText, "UW.Tallyra.exe"},
      {"Download", 19, kDownloadText, "UW.Tallyra.exe"},
      {"QXS", 0, "メンテナンス中の情報をセットできませんでした。", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.holder) + " " + std::to_string(c.edition));
    WriteFile(appDir + "/QX.ini", ToCp932("エディション=" + std::to_string(c.edition) + "\r\n"));
    TakeLockAs(appDir, "Maintenance", c.holder);
    // Planted so that its removal can be seen: a refused start deletes the timing file even though
    // it did not write it.
    WriteFile(TimingFile(), "2026/12/18 08:00:00\r\n");
    EXPECT_EQ(RunMain(""), exit_code::kStopped);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].box.text, c.text);
    EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Exclamation);
    EXPECT_EQ(dialogs.boxes[0].box.title, "確認");
    EXPECT_TRUE(dialogs.boxes[0].beeped);
    // An empty program name has the terminating zero as its first character, which makes this
    // false.
    if (*c.program) {
      ASSERT_EQ(shell.opens.size(), 1u);
      EXPECT_EQ(shell.opens[0].file, appDir + "/" + c.program);
      EXPECT_EQ(shell.opens[0].parameters, "Mainte");
      EXPECT_EQ(shell.opens[0].showState, show_state::kNormal);
    } else {
      EXPECT_TRUE(shell.opens.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(TimingFile()));
    EXPECT_EQ(Holder(), c.holder);  // another's lock is never released
    NextCase();
  }
}

// Editions 9 and 3 differ from the others in both directions: a normal start does not create the
// timing file, and a refused start does not delete one that is already there.
TEST_F(StartUpTest, VqEditionsLeaveTheTimingFileAlone) {
  WriteFile(appDir + "/QX.ini", ToCp932("エディション=9\r\n"));
  RunMain("");
  EXPECT_FALSE(std::filesystem::exists(TimingFile()));
  NextCase();
  WriteFile(appDir + "/QX.ini", ToCp932("エディション=3\r\n"));
  TakeLockAs(appDir, "Maintenance", "Download");
  WriteFile(TimingFile(), "2026/12/18 08:00:00\r\n");
  RunMain("");
  EXPECT_TRUE(std::filesystem::exists(TimingFile()));
}

TEST_F(StartUpTest, AnotherCopyStopsEveryModeButTheRelaunch) {
  OtherCopy other(appDir);
  ASSERT_TRUE(other.Held());
  EXPECT_EQ(RunMain(""), exit_code::kStopped);
  ASSERT_EQ(dialogs.Texts(), std::vector<std::string>{"既に起動されています。"});
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Critical);
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認");
  EXPECT_TRUE(dialogs.boxes[0].beeped);
  // The refused copy must leave nothing in the lock table, or the copy already running would find
  // the maintenance blocked by a start that has ended.
  EXPECT_EQ(Holder(), "");
  NextCase();
  OtherCopy stillThere(appDir);
  TakeLockAs(appDir, "Maintenance", "Maintenance");
  // The relaunch gets past the instance check while the other copy holds the lock, and it opens
  // the detail-settings program without a box.
  EXPECT_EQ(RunMain("-3 r1 /data"), std::nullopt);
  ASSERT_EQ(shell.opens.size(), 1u);
  EXPECT_EQ(shell.opens[0].file, appDir + "/QxS.exe");
}

// Continuation: the pending kinds choose the next call of the completion step.
TEST_F(StartUpTest, ContinuationGoesOnWithTheFirstPendingKind) {
  // The pending value is a sum of kinds, and the lowest one present picks the mode: 1 gives mode
  // 1, 2 gives mode 2, 4 gives mode 0 and 32 gives mode 6. So 6 (2+4) runs mode 2, 36 (4+32) runs
  // mode 0, and 63 runs mode 1. With nothing pending the mode is -2 and ren is empty.
  struct Case {
    const char* pending;
    int calls;
    short mode;
    const char* ren;
  } cases[] = {
      {"1", 1, 1, "r"}, {"6", 1, 2, "r"},  {"4", 1, 0, "r"},  {"36", 1, 0, "r"},
      {"32", 1, 6, "r"}, {"63", 1, 1, "r"}, {"0", 1, -2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    TakeLockAs(appDir, "Maintenance", "Maintenance");
    Set("Mainte.Shosai", "Renzoku", c.pending);
    Set("Mainte.Shosai", "Renzoku.Dir", "/data/cd/");
    EXPECT_EQ(RunMain("-1"), std::nullopt);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "M000Next");
    EXPECT_EQ(calls[0].mode, c.mode);
    EXPECT_EQ(calls[0].ren, c.ren);
    EXPECT_EQ(calls[0].path, "/data/cd/");
    // The completion step keeps, hands on or releases the lock.
    EXPECT_EQ(Holder(), "Maintenance");
    // Only a value of 0 is removed by the start itself. A pending kind is still in the setting
    // when the completion step is called.
    EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku"), std::string(c.pending) == "0" ? "<none>" : c.pending);
    EXPECT_TRUE(std::filesystem::exists(TimingFile()));
    NextCase();
  }
}

// The kinds 8, 16 and 64, and 24 as 8+16, have no mode to continue with. The completion step is
// not called, so nothing later would free the lock and the start has to release it itself, without
// reporting a stop.
TEST_F(StartUpTest, ContinuationWithOnlyKindsNoRestartCarriesReleasesTheLock) {
  for (const char* pending : {"8", "16", "24", "64"}) {
    SCOPED_TRACE(pending);
    TakeLockAs(appDir, "Maintenance", "Maintenance");
    Set("Mainte.Shosai", "Renzoku", pending);
    EXPECT_EQ(RunMain("-1"), std::nullopt);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Holder(), "");
    NextCase();
  }
}

TEST_F(StartUpTest, AutomaticStartRunsTheEngineOnTheFolder) {
  const std::string data = dir / "data cd";  // outside the installations
  std::filesystem::create_directories(data);
  struct Case {
    std::string text;
    std::string folder;
  } cases[] = {
      {"-2 " + data, data},
      {"-4 " + data, data},
      {"-2 " + data + "/missing", ""},
      {"-2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Set("Mainte.Shosai", "Renzoku", "6");
    EXPECT_EQ(RunMain(c.text), std::nullopt);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "M000Main");
    // A missing folder, or no folder at all, does not stop the automatic start: the engine is
    // called with an empty path instead.
    EXPECT_EQ(calls[0].path, c.folder);
    ASSERT_NE(LoadedM000F(), nullptr);
    EXPECT_TRUE(LoadedM000F()->Visible());
    EXPECT_EQ(Holder(), "Maintenance");
    EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku"), "<none>");
    NextCase();
  }
}

// Unlike the normal start, a refusal here opens no program, not even for "Download", and the
// general message ends with a \r.
TEST_F(StartUpTest, AutomaticStartRefusedWhenTheLockIsHeld) {
  const std::pair<const char*, const char*> cases[] = {
      {"Download", kDownloadText},
      {"Other", "メンテナンス中の情報をセットできませんでした。\r"},
  };
  for (const auto& [holder, text] : cases) {
    SCOPED_TRACE(holder);
    TakeLockAs(appDir, "Maintenance", holder);
    EXPECT_EQ(RunMain("-2 /data"), exit_code::kStopped);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{text});
    EXPECT_TRUE(shell.opens.empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Holder(), holder);
    NextCase();
  }
}

TEST_F(StartUpTest, NothingToDoEndsAndReleasesTheLock) {
  // The hook runs when the engine is called and sets the flag the start looks at once the engine
  // returns. With nothing to maintain, the start ends with kDone instead of leaving the form open,
  // and gives the lock back.
  onMain = [](const std::string&) { Engine().NoMainteData = true; };
  const std::string data = dir / "data";
  std::filesystem::create_directories(data);
  EXPECT_EQ(RunMain("-2 " + data), exit_code::kDone);
  EXPECT_EQ(Holder(), "");
}

// For edition 15 the leading StartMenuHide is cut off and the rest is read as an ordinary command,
// here -2 with its folder. The form is loaded but stays hidden; a loaded form is enough to keep
// the process going.
TEST_F(StartUpTest, CompanionStartRunsTheAutomaticStartHidden) {
  const std::string data = dir / "data";
  std::filesystem::create_directories(data);
  WriteFile(appDir + "/QX.ini", ToCp932("エディション=15\r\n"));
  EXPECT_EQ(RunMain("StartMenuHide -2 " + data), std::nullopt);
  EXPECT_TRUE(qxd::Run().ZEPH_VQKido);
  EXPECT_EQ(qxd::Run().CommandText, "-2 " + data);
  EXPECT_EQ(qxd::Run().CommandNo, -2);
  // The process's own command text keeps the prefix; only the run state's copy loses it.
  EXPECT_EQ(ProcessCommandText(), "StartMenuHide -2 " + data);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].path, data);
  ASSERT_NE(LoadedM000F(), nullptr);
  EXPECT_FALSE(LoadedM000F()->Visible());
  EXPECT_EQ(Setting("VQMainte", "ZEPH"), "1");
  EXPECT_TRUE(RunLogHas("[ZEPH Main]ZEPH_VQKido=True　txt=-2 " + data));
  NextCase();
  // Any other edition takes the text for a normal start.
  EXPECT_EQ(RunMain("StartMenuHide -2 " + data), std::nullopt);
  EXPECT_FALSE(qxd::Run().ZEPH_VQKido);
  EXPECT_TRUE(calls.empty());
  ASSERT_NE(LoadedM000F(), nullptr);
  EXPECT_TRUE(LoadedM000F()->Visible());
  EXPECT_EQ(Setting("VQMainte", "ZEPH"), "<none>");
}

// The wait is the stored retry count plus one, in seconds: 0 gives 1000 ms, 2 gives 3000 ms and 18
// gives 19000 ms. The raised count is stored back, so the next relaunch waits longer.
TEST_F(StartUpTest, RelaunchWaitsLongerEachTimeAndStartsTheDetailSettingsAgain) {
  struct Case {
    const char* text;
    const char* before;
    long waitMs;
  } cases[] = {
      {"-3 r1 /data/cd/", "0", 1000},
      {"-3 r1 /data/cd/", "2", 3000},
      {"-3 2 /data/cd/", "18", 19000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " after " + c.before);
    TakeLockAs(appDir, "Maintenance", "Maintenance");
    Set("Mainte.Shosai", "Renzoku.Retry", c.before);
    EXPECT_EQ(RunMain(c.text), std::nullopt);
    EXPECT_EQ(qxd::Run().CommandNo, -3);
    EXPECT_EQ(SleptMs(), c.waitMs);
    // 18 becomes 19, the last count before the relaunch asks at 20.
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku.Retry"), std::to_string(std::stol(c.before) + 1));
    ASSERT_EQ(shell.opens.size(), 1u);
    EXPECT_EQ(shell.opens[0].file, appDir + "/QxS.exe");
    // Dropping the three characters of "-3 " leaves the arguments handed on, such as "r1
    // /data/cd/".
    EXPECT_EQ(shell.opens[0].parameters, std::string(c.text).substr(3));
    EXPECT_EQ(shell.opens[0].showState, show_state::kNormal);
    // The detail-settings program carries the maintenance on, and may start the tool at once.
    EXPECT_EQ(LoadedM000F(), nullptr);
    EXPECT_EQ(Holder(), "Maintenance");
    EXPECT_FALSE(InstanceLockHeld());
    NextCase();
  }
}

TEST_F(StartUpTest, RelaunchAsksEveryTwentiethTime) {
  struct Case {
    const char* text;
    const char* kind;
  } cases[] = {
      {"-3 r1 /data/", "標準改訂"}, {"-3 r2 /data/", "単価改訂"}, {"-3 r0 /data/", "差分更新"},
      {"-3 r6 /data/", "地区改訂"}, {"-3 2 /data/", "単価改訂"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TakeLockAs(appDir, "Maintenance", "Maintenance");
    // 39 becomes 40, a multiple of 20, so the prompt appears and the wait is 40000 ms. On Retry
    // the program is opened once, as in an unprompted relaunch.
    Set("Mainte.Shosai", "Renzoku.Retry", "39");
    dialogs.Answer(answer::kRetry);
    EXPECT_EQ(RunMain(c.text), std::nullopt);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].box.text, std::string(c.kind) + "の起動に失敗しました。");
    EXPECT_EQ(dialogs.boxes[0].box.buttons, MsgButtons::RetryCancel);
    EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Exclamation);
    EXPECT_EQ(dialogs.boxes[0].box.title, kDefaultBoxTitle);
    EXPECT_TRUE(dialogs.boxes[0].beeped);
    EXPECT_EQ(shell.opens.size(), 1u);
    EXPECT_EQ(SleptMs(), 40000);
    NextCase();
  }
}

// Every end of a relaunch that cannot go on ends the maintenance: its lock is released.
TEST_F(StartUpTest, RelaunchFailuresEndTheMaintenance) {
  struct Case {
    const char* name;
    const char* text;
    const char* before;
    bool cancel;
    long shellAnswer;
    std::string message;
  } cases[] = {
      {"cancelled", "-3 r1 /data/", "19", true, 0,
       "ﾒﾝﾃﾅﾝｽを中止しました。\r\n標準改訂の直前までの処理は正常に終了しています。"},
      {"not started", "-3 r1 /data/", "0", false, shell_result::kFileNotFound,
       "標準改訂の起動に失敗しました。\r\nこれ以降のﾒﾝﾃﾅﾝｽを中止します。"},
      {"not started, unit price", "-3 2 /data/", "0", false, shell_result::kAccessDenied,
       "単価改訂の起動に失敗しました。\r\nこれ以降のﾒﾝﾃﾅﾝｽを中止します。"},
      {"not started, region", "-3 r6 /data/", "0", false, shell_result::kFileNotFound,
       "の起動に失敗しました。\r\nこれ以降のﾒﾝﾃﾅﾝｽを中止します。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeLockAs(appDir, "Maintenance", "Maintenance");
    // Only the cancelled case starts from 19, which becomes 20 and brings the prompt that Cancel
    // answers. The others start from 0, see no prompt, and fail when the program is opened.
    Set("Mainte.Shosai", "Renzoku.Retry", c.before);
    if (c.cancel) dialogs.Answer(answer::kCancel);
    // Zero means that no failure is scripted for the shell.
    if (c.shellAnswer) shell.Answer(c.shellAnswer);
    EXPECT_EQ(RunMain(c.text), exit_code::kStopped);
    ASSERT_FALSE(dialogs.boxes.empty());
    // The last box is the one checked, because the cancelled case has already shown its
    // Retry/Cancel prompt.
    EXPECT_EQ(dialogs.boxes.back().box.text, c.message);
    EXPECT_EQ(dialogs.boxes.back().box.icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs.boxes.back().box.title, "確認[QXD]");
    // No started program carries the maintenance on after these ends, so the lock must not stay as
    // it does after a successful relaunch.
    EXPECT_EQ(Holder(), "");
    NextCase();
  }
}

TEST_F(StartUpTest, SettingsFailuresOfTheContinuationEndIt) {
  TakeLockAs(appDir, "Maintenance", "Maintenance");
  // A damaged user hive: every read and write of the settings fails.
  WriteFile(userHive, std::string(4096, 'x'));
  // No lets the start go on to the reading of the continuation, whose failure is tested here; Yes
  // would end it at this prompt.
  dialogs.Answer(answer::kNo);  // the support prompt of the log setting
  EXPECT_EQ(RunMain("-1"), exit_code::kStopped);
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(dialogs.boxes.back().box.text,
            "ﾚｼﾞｽﾄﾘからの連続実行情報の取得に失敗しました。\r\nﾒﾝﾃﾅﾝｽを途中で終了します。");
  // The lock is kept in the system database, not in the settings hive, so it can still be released
  // with the hive damaged.
  EXPECT_EQ(Holder(), "");
}

// Yes ends the start at the prompt with no lock left behind, while No goes on to a normal start on
// the same small screen.
TEST_F(StartUpTest, SupportPromptEndsOnYesAndGoesOnOnNo) {
  screen.SetSize(640, 480);
  dialogs.Answer(answer::kYes);
  EXPECT_EQ(RunMain(""), exit_code::kStopped);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "この画面サイズでは起動できません。 サポートに連絡してください。");
  EXPECT_EQ(dialogs.boxes[0].box.buttons, MsgButtons::YesNo);
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::None);
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認");
  EXPECT_EQ(Holder(), "");
  NextCase();
  screen.SetSize(640, 480);
  dialogs.Answer(answer::kNo);
  EXPECT_EQ(RunMain(""), std::nullopt);
  EXPECT_NE(LoadedM000F(), nullptr);
}

// Answering No to a missing file only gets past the prompt: the open that needs the file then
// fails with a second box and the start ends. Yes ends it after the first box. Neither way loads
// the form.
TEST_F(StartUpTest, MissingSystemFilesArePromptedAndTheStartEnds) {
  std::filesystem::remove(appDir + "/QXSYS.MDB");
  dialogs.Answer(answer::kNo);
  EXPECT_EQ(RunMain(""), exit_code::kStopped);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "システム(QXSYS.MDB) ファイルありません。 サポートに連絡してください。");
  // With a start position of 0, rfind can match only at the beginning, so this checks the prefix
  // and leaves the error detail after the \r open.
  EXPECT_EQ(dialogs.boxes[1].box.text.rfind(appDir + "/QXSYS.MDBを開けませんでした。\r", 0), 0u)
      << dialogs.boxes[1].box.text;
  EXPECT_EQ(LoadedM000F(), nullptr);
  NextCase();
  std::filesystem::remove(appDir + "/QXSYS.MDW");
  dialogs.Answer(answer::kYes);
  EXPECT_EQ(RunMain(""), exit_code::kStopped);
  EXPECT_EQ(dialogs.Texts(),
            std::vector<std::string>{"システム(QXSYS.MDW) ファイルありません。 サポートに連絡してください。"});
  NextCase();
  // Going on without the workgroup file, the workspace cannot be made: the start ends.
  std::filesystem::remove(appDir + "/QXSYS.MDW");
  dialogs.Answer(answer::kNo);
  EXPECT_EQ(RunMain(""), exit_code::kStopped);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].box.text.rfind("システム(QXSYS.MDW)を開けませんでした。\r", 0), 0u)
      << dialogs.boxes[1].box.text;
  EXPECT_EQ(LoadedM000F(), nullptr);
}

TEST_F(StartUpTest, RefusedSecretsStopTheStartWithoutShowingThem) {
  // Mode 0644 lets other users read the secrets file, and the start refuses it for that reason.
  chmod((appDir + "/QXsecret.ini").c_str(), 0644);
  EXPECT_EQ(RunMain(""), exit_code::kStopped);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_NE(dialogs.boxes[0].box.text.find("QXsecret.ini"), std::string::npos);
  // The box may name the file but must not quote its lines; a quoted WorkgroupPassword= line would
  // contain this text.
  EXPECT_EQ(dialogs.boxes[0].box.text.find("Password="), std::string::npos);
}

}  // namespace
}  // namespace qxd::test
