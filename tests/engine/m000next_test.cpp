// The completion step: the hand-over of each outcome to the suite's programs,
// the completion of each edition group, and every ending with the lock.
#include "engine/m000next.h"

#include "engine/mainte_info.h"
#include "engine/migration_tool.h"
#include "engine/text_field.h"
#include "log/mainte_time_log.h"
#include "log/text_file.h"
#include "platform/text.h"
#include "tests/engine/driver_fixture.h"

namespace qxd::test {
namespace {

std::string Fill(std::string text, const std::string& app, const std::string& data) {
  text = ReplaceAll(text, "{app}", app);
  return ReplaceAll(text, "{data}", data);
}

class M000NextTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // The final slash is part of the value: file names are appended to it directly, as in
    // "{data}qxu.exe".
    data = dir / "data/";
    std::filesystem::create_directories(data);
  }
  // Tells whether the recorded start time is still there. The tests create the file with
  // MainteTimeLog(0) or write it themselves, and whether it survives depends on the ending and the
  // edition.
  bool TimingFileExists() const { return std::filesystem::exists(dir / "state/MainteTime.log"); }
  std::string data;
};

// Fields count from 1, and field 0 or one past the end is empty. Adjacent separators are not
// merged: in "a::c" field 2 is empty and field 3 is "c". A text without the separator is its own
// field 1, and ";;" is matched as a whole.
TEST(TextFieldTest, FieldsOfASeparatedText) {
  struct Case {
    std::string text, sep;
    int n;
    std::string field;
  } cases[] = {
      {"種類:ABC", ":", 2, "ABC"}, {"種類:ABC", ":", 3, ""},  {"ABC", ":", 1, "ABC"},   {"種類:ABC", ":", 1, "種類"},
      {"a:b:c", ":", 2, "b"},      {"a::c", ":", 2, ""},       {"a::c", ":", 3, "c"},    {"", ":", 1, ""},
      {"", ":", 2, ""},            {"a;;b;;c", ";;", 3, "c"},  {"a:b", ":", 0, ""},      {"a:b:", ":", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextField(c.text, c.sep, c.n), c.field) << c.text << " " << c.n;
}

// A plain prefix test would wrongly accept "/opt/Program Files2". The comparison also ignores case
// and a final slash on the folder, takes backslashes as separators, counts the folder as lying
// within itself, and finds nothing within an empty folder name.
TEST(MigrationToolTest, ProgramFilesFolderIsComparedByWholeComponents) {
  struct Case {
    std::string path, folder;
    bool within;
  } cases[] = {
      {"/opt/Program Files/Tallyra/sys", "/opt/Program Files", true},
      {"/opt/Program Files2/Tallyra/sys", "/opt/Program Files", false},
      {"/opt/program files/Tallyra/sys", "/opt/Program Files/", true},
      {"/opt/Program Files", "/opt/Program Files", true},
      {"/opt", "/opt/Program Files", false},
      {"/srv/opt/Program Files/sys", "/opt/Program Files", false},
      {"C:\\Program Files\\Tallyra\\sys", "C:\\Program Files", true},
      {"/opt/Tallyra/sys", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathWithinFolder(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

// Each outcome that names a program: what is started, how, and whether the lock goes on with it.
TEST_F(M000NextTest, HandOverStartsTheProgramOfEachOutcome) {
  // Modes 0, 1, 2 and 6 start minimized and store their parameters in Auto.Mode; modes 3, 4 and 5
  // start in a normal window and store nothing. QxS.exe receives ren, mode and data folder, so
  // mode 1 with "r" gives "r1 {data}", while the programs started from the data folder receive the
  // application folder and no mode digit. Mode 5 alone gives up the maintenance lock.
  struct Case {
    short mode;
    std::string ren, file, parameters;
    int show;
    bool lockHandedOn;
    std::string autoMode;  // "<none>": not written
  } cases[] = {
      {1, "r", "{app}/QxS.exe", "r1 {data}", show_state::kMinimized, true, "r1 {data}"},
      {2, "", "{app}/QxS.exe", "2 {data}", show_state::kMinimized, true, "2 {data}"},
      {0, "r", "{app}/QxS.exe", "r0 {data}", show_state::kMinimized, true, "r0 {data}"},
      {6, "", "{app}/QxS.exe", "6 {data}", show_state::kMinimized, true, "6 {data}"},
      {3, "", "{app}/QxS.exe", "3 {data}", show_state::kNormal, true, "<none>"},
      {4, "", "{data}qxu.exe", "{app}", show_state::kNormal, true, "<none>"},
      {4, "r", "{data}qxu.exe", "r {app}", show_state::kNormal, true, "<none>"},
      {5, "", "{data}qxAddin.exe", "{app}", show_state::kNormal, false, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " ren " << c.ren);
    DeleteSetting("QX", "Mainte");
    // Most cases leave this lock held and the next one takes it again, so taking it must also
    // succeed when it is already held.
    ASSERT_TRUE(TakeMaintenance());
    ASSERT_TRUE(InstanceLockTake(appDir));
    StartForm();
    bool instanceFreeAtStart = false;
    shell.onOpen = [&](const RecordedOpen&) { instanceFreeAtStart = !InstanceLockHeld(); };
    shell.opens.clear();

    M000Next(c.mode, c.ren, data);

    ASSERT_EQ(shell.opens.size(), 1u);
    EXPECT_EQ(shell.opens[0].file, Fill(c.file, appDir, data));
    EXPECT_EQ(shell.opens[0].parameters, Fill(c.parameters, appDir, data));
    EXPECT_EQ(shell.opens[0].showState, c.show);
    EXPECT_TRUE(instanceFreeAtStart);
    EXPECT_FALSE(InstanceLockHeld());
    EXPECT_FALSE(StartFormLoaded());
    EXPECT_EQ(MaintenanceHeld(), c.lockHandedOn);
    EXPECT_EQ(Setting("Mainte", "Auto.Mode"), Fill(c.autoMode, appDir, data));
    EXPECT_EQ(Setting("Mainte", "Auto"), c.autoMode == "<none>" ? "<none>" : "1");
    EXPECT_TRUE(dialogs.boxes.empty());
  }
  // The log is not cleared between the cases, so its front line belongs to the first of them.
  EXPECT_EQ(RunLogLines().front(), "[M000Next]ｽﾀｰﾄ：mode=1 Ren=r Pth=" + data);
}

// A continuation run has no start form: none is loaded for the hand-over.
TEST_F(M000NextTest, ContinuationHandsOverWithoutAStartForm) {
  M000Next(1, "r", data);
  ASSERT_EQ(shell.opens.size(), 1u);
  EXPECT_EQ(shell.opens[0].parameters, "r1 " + data);
  EXPECT_FALSE(StartFormLoaded());
  EXPECT_TRUE(MaintenanceHeld());
}

// A start that fails says so, frees the lock and takes the instance lock back.
TEST_F(M000NextTest, FailedStartReleasesTheLock) {
  // Each mode has its own message. The form column varies whether a start form is open, and the
  // expected end state is the same either way: no form, no maintenance lock, instance lock held.
  struct Case {
    short mode;
    bool form;
    std::string message;
  } cases[] = {
      {1, true, "標準改訂の起動に失敗しました。"},  {0, false, "差分更新の起動に失敗しました。"},
      {2, true, "単価改訂の起動に失敗しました。"},  {6, false, "地区ﾃﾞｰﾀ更新の起動に失敗しました。"},
      {3, true, "その他の起動に失敗しました。"},    {4, false, "ｼｽﾃﾑ更新の起動に失敗しました。"},
      {5, true, "Addin更新の起動に失敗しました。"}, {5, false, "Addin更新の起動に失敗しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " form " << c.form);
    ASSERT_TRUE(TakeMaintenance());
    // Creates the timing file, so that its absence at the end shows that the failed start removed
    // it.
    MainteTimeLog(0);
    if (c.form) StartForm();
    dialogs.boxes.clear();
    shell.Answer(shell_result::kFileNotFound);

    M000Next(c.mode, "", data);

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].box.text, c.message);
    EXPECT_EQ(dialogs.boxes[0].box.title, "確認[QXD]");
    EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Critical);
    EXPECT_TRUE(dialogs.boxes[0].box.help);
    EXPECT_TRUE(dialogs.boxes[0].beeped);
    EXPECT_FALSE(MaintenanceHeld());
    // The hand-over frees this lock before the start, so finding it held here means it was taken
    // again after the failure.
    EXPECT_TRUE(InstanceLockHeld());
    EXPECT_FALSE(StartFormLoaded());
    EXPECT_FALSE(TimingFileExists());
  }
}

TEST_F(M000NextTest, NothingToDoLeavesEverythingAsItIs) {
  for (int edition : {0, 3}) {
    SCOPED_TRACE(edition);
    // The qualification is needed: testing::Test has a private member Run, and an unqualified call
    // inside a test body would find that one first.
    qxd::Run().EditionNo = edition;
    // NoMainteData must be set by this very call and not be left over from the edition before.
    ResetEngineState();
    MainteTimeLog(0);
    StartForm();
    M000Next(-1, "", "");
    EXPECT_TRUE(shell.opens.empty());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(Engine().NoMainteData);
    EXPECT_TRUE(StartFormLoaded());
    EXPECT_TRUE(MaintenanceHeld());
    // Only the VQ-maintenance editions keep the start time.
    EXPECT_EQ(TimingFileExists(), edition == 3);
  }
}

TEST_F(M000NextTest, UnknownOutcomeStartsNothing) {
  // With the start form loaded, its unload releases the lock later.
  StartForm();
  M000Next(8, "", data);
  EXPECT_TRUE(shell.opens.empty());
  // A mode outside the known set has no program name, so the message consists of its fixed ending
  // alone.
  ASSERT_EQ(dialogs.Texts(), std::vector<std::string>{"の起動に失敗しました。"});
  EXPECT_TRUE(MaintenanceHeld());
  CloseForms();

  // Without one nothing would: it goes now.
  M000Next(-3, "", data);
  EXPECT_FALSE(MaintenanceHeld());
}

// The completion of the editions outside the VQ-maintenance group.
TEST_F(M000NextTest, CompletionOfOtherEditions) {
  // Button 1 restarts the suite, while button 0 or closing the dialog just ends. With
  // mainte.system at "1" the dialog is skipped and the restart follows at once, even when the
  // schedule flag is also "1", as in the last case. The schedule flag alone leaves the end button
  // only. Edition 0 restarts Qx.exe; editions 6, 10 and 19 restart UW.Tallyra.exe.
  struct Case {
    int edition;
    std::string taskSchedule, system;
    int press;  // dialog button, -1 closes it, -2 no dialog expected
    std::vector<std::string> buttons;
    std::string program;  // "" nothing started
    std::string parameters;
  } cases[] = {
      {0, "", "", 1, {"終了", "Tallyraを起動"}, "{app}/Qx.exe", "Mainte"},
      {0, "", "", 0, {"終了", "Tallyraを起動"}, "", ""},
      {0, "0", "", -1, {"終了", "Tallyraを起動"}, "", ""},
      {6, "", "", 1, {"終了", "Tallyraを起動"}, "{app}/UW.Tallyra.exe", "Mainte"},
      {10, "", "1", -2, {}, "{app}/UW.Tallyra.exe", "Mainte"},
      {0, "1", "", 0, {"終了"}, "", ""},
      {19, "1", "1", -2, {}, "{app}/UW.Tallyra.exe", "Mainte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "edition " << c.edition << " schedule " << c.taskSchedule << " system "
                                    << c.system << " press " << c.press);
    // Resetting clears the folders too, so they are set again below. It also keeps ScheduledRun
    // from a scheduled case out of the next one.
    ResetRunState();
    qxd::Run().AppDir = appDir;
    qxd::Run().LogDir = dir / "log";
    qxd::Run().StateDir = dir / "state";
    qxd::Run().EditionNo = c.edition;
    ASSERT_TRUE(TakeMaintenance());
    DeleteSetting("QX", "mainte");
    if (!c.taskSchedule.empty()) SaveSetting("QX", "mainte", "mainte.Taskschedule", c.taskSchedule);
    if (!c.system.empty()) SaveSetting("QX", "mainte", "mainte.system", c.system);
    // A fixed start time makes the dialog text predictable. It is stored as 08:00:00 and shown as
    // 8:00:00, without the leading zero.
    WriteFile(dir / "state/MainteTime.log", "2026/12/18 08:00:00\r\n");
    StartForm();
    shell.opens.clear();
    seen = {};
    // Has to be arranged before the run, because the dialog opens and closes within M000Next.
    if (c.press != -2) PressOnDialog(c.press);

    EXPECT_EQ(Ends([&] { M000Next(7, "", data); }), 0);

    EXPECT_EQ(seen.shown, c.press != -2);
    if (seen.shown) {
      EXPECT_EQ(seen.caption, "メンテナンスの完了");
      EXPECT_EQ(seen.buttons.size(), c.buttons.size());
      for (std::size_t i = 0; i < seen.buttons.size() && i < c.buttons.size(); ++i)
        EXPECT_NE(seen.buttons[i].find(c.buttons[i]), std::string::npos) << seen.buttons[i];
      ASSERT_EQ(seen.lines.size(), 3u);
      EXPECT_EQ(seen.lines[0], "Tallyraのメンテナンスは正常に完了しました。");
      EXPECT_EQ(seen.lines[1], " 開始日時 2026/12/18 8:00:00");
      EXPECT_EQ(seen.lines[2], " 終了日時 2026/12/18 9:05:03");
      // Nobody presses the button of a scheduled run: the lock is free before it shows.
      EXPECT_EQ(seen.lockHeld, c.taskSchedule != "1");
    }
    if (c.program.empty()) {
      EXPECT_TRUE(shell.opens.empty());
    } else {
      ASSERT_EQ(shell.opens.size(), 1u);
      EXPECT_EQ(shell.opens[0].file, Fill(c.program, appDir, data));
      EXPECT_EQ(shell.opens[0].parameters, c.parameters);
      EXPECT_EQ(shell.opens[0].showState, show_state::kNormal);
    }
    // The result is recorded whether or not the run was scheduled.
    EXPECT_EQ(Setting("mainte", "mainte.schedule"), "0;2026/12/18 9:05:03");
    // The flag works once: "1" is reset to "0", "0" stays, and a missing value is not created.
    EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"),
              c.taskSchedule.empty() ? "<none>" : c.taskSchedule == "1" ? "0" : c.taskSchedule);
    EXPECT_EQ(qxd::Run().ScheduledRun, c.taskSchedule == "1");
    EXPECT_FALSE(MaintenanceHeld());
    EXPECT_FALSE(TimingFileExists());
    // A restart unloads the start form; the close ends the process with it loaded.
    if (!c.program.empty()) {
      EXPECT_FALSE(StartFormLoaded());
    }
    EXPECT_TRUE(dialogs.boxes.empty());
    // Cases that end without a restart leave the form loaded, and the next case opens its own.
    CloseForms();
  }
}

TEST_F(M000NextTest, RestartThatFailsIsReported) {
  for (short mode : {7, -2}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(TakeMaintenance());
    // This setting takes mode 7 straight to the restart without its dialog; mode -2 restarts
    // without asking in this edition.
    SaveSetting("QX", "mainte", "mainte.system", "1");
    dialogs.boxes.clear();
    shell.Answer(shell_result::kFileNotFound);
    // A failed restart does not change the exit code: the process still ends with 0, and the lock
    // is free.
    EXPECT_EQ(Ends([&] { M000Next(mode, "", data); }), 0);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{mode == 7 ? "の起動に失敗しました。" : "Tallyraの起動に失敗しました。"});
    EXPECT_FALSE(MaintenanceHeld());
  }
}

TEST_F(M000NextTest, VqEditionsAskBeforeTheRestart) {
  // The answer decides only about the restart. Yes and No alike end the process with 0, release
  // the lock and unload the start form.
  struct Case {
    int edition;
    int answer;
    bool restart;
  } cases[] = {{3, answer::kYes, true}, {9, answer::kNo, false}, {3, answer::kNo, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edition << " " << c.answer);
    qxd::Run().EditionNo = c.edition;
    ASSERT_TRUE(TakeMaintenance());
    MainteTimeLog(0);
    dialogs.boxes.clear();
    shell.opens.clear();
    dialogs.Answer(c.answer);
    StartForm();

    EXPECT_EQ(Ends([&] { M000Next(-2, "", data); }), 0);

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].box.text, "メンテナンスを終了しました。Tallyraを起動します。");
    EXPECT_EQ(dialogs.boxes[0].box.title, "確認");
    EXPECT_EQ(dialogs.boxes[0].box.buttons, MsgButtons::YesNo);
    EXPECT_TRUE(dialogs.boxes[0].beeped);
    ASSERT_EQ(shell.opens.size(), c.restart ? 1u : 0u);
    if (c.restart) {
      EXPECT_EQ(shell.opens[0].file + " " + shell.opens[0].parameters, appDir + "/Qx.exe Mainte");
    }
    EXPECT_FALSE(MaintenanceHeld());
    EXPECT_FALSE(StartFormLoaded());
    // The VQ-maintenance editions keep their timing file.
    EXPECT_TRUE(TimingFileExists());
    // No schedule result is recorded here.
    EXPECT_EQ(Setting("mainte", "mainte.schedule"), "<none>");
  }
}

// Scripted answers that also note whether "Maintenance" was held while each box was up.
class LockWatchingDialogs : public ScriptedDialogs {
 public:
  int MessageBox(const MessageBoxSpec& box) override {
    // Noted before the call is passed on, so the entry describes the moment the box appears. Each
    // box adds one entry, which lets the tests count the boxes as well.
    lockHeld.push_back(ProcessLockHeldBy("Maintenance", ""));
    return ScriptedDialogs::MessageBox(box);
  }
  std::vector<bool> lockHeld;
};

// A scheduled maintenance that went on through the suite's programs completes
// in a continuation run: the flag left by the scheduled start says so, and
// nobody is there to answer.
TEST_F(M000NextTest, ScheduledCompletionOfVqEditionsDoesNotWaitWithTheLock) {
  // The flag decides about the lock: "1" frees it before anything is shown, while "0" or no value
  // keeps it held until the answer. ZEPH decides what is shown: "1" brings the completion dialog
  // and any other value the Yes/No question. So edition 18 with both at "1" shows the dialog with
  // the lock already free.
  struct Case {
    int edition;
    std::string zeph;          // VQMainte "ZEPH"
    std::string taskSchedule;  // "" not set
    bool lockHeldAtQuestion;   // the Yes/No question; the dialog when zeph is "1"
  } cases[] = {
      {3, "", "1", false}, {9, "", "1", false}, {15, "0", "1", false},
      {18, "1", "1", false}, {3, "", "", true}, {15, "1", "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edition << " zeph " << c.zeph << " schedule " << c.taskSchedule);
    qxd::Run().EditionNo = c.edition;
    // The run state is not reset in this loop, and a completion that finds the flag at "1" sets
    // ScheduledRun, so it must be cleared by hand.
    qxd::Run().ScheduledRun = false;
    ASSERT_TRUE(TakeMaintenance());
    DeleteSetting("QX", "mainte");
    DeleteSetting("QX", "VQMainte");
    if (!c.taskSchedule.empty()) SaveSetting("QX", "mainte", "mainte.Taskschedule", c.taskSchedule);
    if (!c.zeph.empty()) SaveSetting("QX", "VQMainte", "ZEPH", c.zeph);
    // Created anew for each case, so lockHeld starts empty and must hold exactly one entry
    // afterwards.
    LockWatchingDialogs watching;
    watching.Answer(answer::kNo);
    seen = {};
    if (c.zeph == "1") PressOnDialog(0);

    EXPECT_EQ(Ends([&] { M000Next(7, "", data); }), 0);

    if (c.zeph == "1") {
      ASSERT_TRUE(seen.shown);
      EXPECT_EQ(seen.lockHeld, c.lockHeldAtQuestion);
    } else {
      ASSERT_EQ(watching.lockHeld.size(), 1u);
      EXPECT_EQ(watching.lockHeld[0], c.lockHeldAtQuestion);
    }
    EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), c.taskSchedule.empty() ? "<none>" : "0");
    EXPECT_FALSE(MaintenanceHeld());
  }
}

class ZephCompletionTest : public M000NextTest {
 protected:
  void SetUp() override {
    M000NextTest::SetUp();
    // These values are set after the base SetUp, so they stand whatever it assigns. Settings are
    // still saved and read under "QX", although the registry prefix is "VQ".
    qxd::Run().EditionNo = 15;
    qxd::Run().RegistryPrefix = "VQ";
    qxd::Run().SettingsAppName = "QX";
  }
  // Reads the result in the application folder, not the input of the same name in the data folder,
  // and converts it from code page 932 for comparison.
  std::string InfoFile() { return FromCp932(ReadFile(appDir + "/MainteInfo.txt")); }
};

TEST_F(ZephCompletionTest, CompanionStartShowsTheKindAndRestartsHidden) {
  SaveSetting("QX", "VQMainte", "ZEPH", "1");
  // Only the first line of this file is carried over. The state line is replaced by the completed
  // state, and a date line is added.
  WriteFile(data + "MainteInfo.txt", ToCp932("種類:標準改訂 2026年度\r\n状態:未完了\r\n"));
  for (const char* counter : {"MainteCnt1.txt", "MainteCnt2.txt", "MainteCnt0.txt", "MainteCnt6.txt"})
    WriteFile(appDir + "/" + counter, "3");
  // Old content shows that the file is replaced and not appended to.
  WriteFile(appDir + "/MainteInfo.txt", "old");
  StartForm();
  PressOnDialog(0);

  EXPECT_EQ(Ends([&] { M000Next(7, "", data); }), 0);

  EXPECT_EQ(seen.caption, "メンテナンス完了");
  EXPECT_EQ(seen.buttons, std::vector<std::string>{"OK"});
  ASSERT_GE(seen.lines.size(), 4u);
  EXPECT_EQ(seen.lines[0], " メンテナンスが完了しました。");
  // The dialog shows the text after the colon, behind a full-width space, while the file keeps the
  // whole line with its label.
  EXPECT_EQ(seen.lines[2], "　標準改訂 2026年度");
  // The hour is padded here, 09:05:03, unlike the 9:05:03 in the completion dialog of the other
  // editions.
  EXPECT_EQ(seen.lines[3], " 　[完了]　2026/12/18 09:05:03");
  ASSERT_EQ(shell.opens.size(), 1u);
  EXPECT_EQ(shell.opens[0].file, appDir + "/Qx.exe");
  EXPECT_EQ(shell.opens[0].parameters, "StartMenuHide Mainte");
  EXPECT_EQ(InfoFile(), "種類:標準改訂 2026年度\r\n状態:完了\r\n日付:2026/12/18 09:05:03\r\n");
  EXPECT_FALSE(std::filesystem::exists(appDir + "/MainteInfo.txt.tmp"));
  for (const char* counter : {"MainteCnt1.txt", "MainteCnt2.txt", "MainteCnt0.txt", "MainteCnt6.txt"})
    EXPECT_FALSE(std::filesystem::exists(appDir + "/" + counter)) << counter;
  EXPECT_FALSE(MaintenanceHeld());
  EXPECT_EQ(Setting("mainte", "mainte.schedule"), "<none>");
}

// Neither the ZEPH setting nor a MainteInfo.txt in the data folder exists here. The status file is
// written all the same, with the default kind, and answering No to the restart does not prevent
// it.
TEST_F(ZephCompletionTest, WithoutTheCompanionStartItAsksAndWritesTheDefaultKind) {
  dialogs.Answer(answer::kNo);
  EXPECT_EQ(Ends([&] { M000Next(-2, "", data); }), 0);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"メンテナンスを終了しました。Tallyraを起動します。"});
  EXPECT_TRUE(shell.opens.empty());
  EXPECT_EQ(InfoFile(), "種類:ゼフィルⅡ メンテナンス\r\n状態:完了\r\n日付:2026/12/18 09:05:03\r\n");
  EXPECT_FALSE(MaintenanceHeld());
}

// The first line comes from outside: controls go, and its length is bounded.
TEST_F(ZephCompletionTest, FirstLineOfTheDataFolderIsCleanedAndBounded) {
  SaveSetting("QX", "VQMainte", "ZEPH", "1");
  const std::string longKind(300, 'x');
  // Escape, tab and delete are dropped, leaving "[2J:AB" and the x run. Cut to 200 characters,
  // that is these 6 and 194 x. The dialog shows what follows the colon: 200 less the 4 of "[2J:"
  // gives 196, which is "AB" and the same 194 x.
  WriteFile(data + "MainteInfo.txt", "\x1b[2J:A\tB\x7f" + longKind + "\r\nrest");
  PressOnDialog(0);
  EXPECT_EQ(Ends([&] { M000Next(7, "", data); }), 0);
  const std::string first = InfoFile().substr(0, InfoFile().find("\r\n"));
  EXPECT_EQ(first, Left("[2J:AB" + longKind, 200));
  // With too few lines the comparison gets an empty text and fails, where a direct index would
  // read past the end.
  EXPECT_EQ(seen.lines.size() > 2 ? seen.lines[2] : "", "　" + Left("AB" + longKind, 196));
}

TEST_F(ZephCompletionTest, MigrationToolMovesInstallationsInTheProgramFilesFolder) {
  // The tool starts only when three things hold: the installation lies within the program-files
  // folder, its own folder is named "sys", and the tool exists. Each false case breaks one of
  // them.
  struct Case {
    std::string programs;  // the program-files folder
    std::string appDir;    // "" the fixture's
    bool tool;
    bool started;
  } cases[] = {
      {"{root}", "", true, true},
      {"{root}", "", false, false},
      {"{root}/sy", "", true, false},           // a path that only begins like the folder
      {"{root}/elsewhere", "", true, false},
      {"{root}", "{root}/suite/tool", true, false},  // not a "sys" folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.programs << " " << c.appDir << " " << c.tool);
    const std::string programs = Fill(ReplaceAll(c.programs, "{root}", dir.Str()), appDir, data);
    // The last argument must be 1, or the value set by the case before would stay in force.
    setenv("QXD_PROGRAMS_DIR", programs.c_str(), 1);
    const std::string tool = programs + "/QXInsLocationlChange/QXInsLocationlChange.exe";
    // Tools written for earlier cases have to go: the second case uses the same folder as the
    // first and must find none.
    std::filesystem::remove_all(dir / "QXInsLocationlChange");
    std::filesystem::remove_all(dir / "sy");
    std::filesystem::remove_all(dir / "elsewhere");
    if (c.tool) WriteFile(tool, "#!/bin/sh\n");
    qxd::Run().AppDir = c.appDir.empty() ? appDir : ReplaceAll(c.appDir, "{root}", dir.Str());
    // The completion writes its status file into this folder, and the last case names one that
    // does not exist yet.
    std::filesystem::create_directories(qxd::Run().AppDir);
    ASSERT_TRUE(TakeMaintenance());
    shell.opens.clear();
    dialogs.Answer(answer::kNo);

    EXPECT_EQ(Ends([&] { M000Next(7, "", data); }), 0);

    if (c.started) {
      ASSERT_EQ(shell.opens.size(), 1u);
      EXPECT_EQ(shell.opens[0].file, tool);
      EXPECT_EQ(shell.opens[0].parameters, "\"" + dir.Str() + ";C:\\ZEPHVQ");
      EXPECT_EQ(shell.opens[0].showState, show_state::kNormal);
      // Starting the tool takes the place of the completion question, so nothing is asked and the
      // suite is not restarted.
      EXPECT_EQ(dialogs.boxes.size(), 0u);
    } else {
      EXPECT_TRUE(shell.opens.empty());
      EXPECT_EQ(dialogs.boxes.size(), 1u);  // the completion question
      // The boxes are counted per case, so the one just checked must not remain for the next.
      dialogs.boxes.clear();
    }
    EXPECT_FALSE(MaintenanceHeld());
  }
}

TEST_F(ZephCompletionTest, TraceLinesOfTheCompletion) {
  WriteFile(appDir + "/Test.txt", "");
  ASSERT_TRUE(TraceLogOpen());
  const std::string trace = TraceLogPath();
  // Of the four counters only this one exists, and so only one deletion line is expected in the
  // trace.
  WriteFile(appDir + "/MainteCnt2.txt", "1");
  SaveSetting("QX", "VQMainte", "ZEPH", "0");
  dialogs.Answer(answer::kNo);
  EXPECT_EQ(Ends([&] { M000Next(7, "", data); }), 0);

  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(ReadFile(trace))) {
    const std::string text = FromCp932(line);
    // Drops the part before the first comma, leaving the message text with its comma. The search
    // runs on the converted text, so offset and text match.
    lines.push_back(text.substr(text.find(',')));
  }
  const std::string tool = dir / "programs/QXInsLocationlChange/QXInsLocationlChange.exe";
  // The order is part of the check: leftovers are deleted first, then the data folder is searched
  // for the status file, the normal end is recorded, and only then are the ZEPH setting and the
  // migration tool looked at. As the tool does not exist, the run falls back to the question,
  // which leaves no trace line.
  const std::vector<std::string> expected = {
      ",[M000Next]ｽﾀｰﾄ：mode=7 Ren= Pth=" + data,
      ",[M000Next]　" + appDir + "/MainteCnt2.txt 削除",
      ",[M000Next]　ﾒﾝﾃﾅﾝｽ状態ﾌｧｲﾙ：" + data + "MainteInfo.txt",
      ",[M000Next]　ﾒﾝﾃﾅﾝｽ状態存在なし：" + data + "MainteInfo.txt",
      ",[M000Sbn]ﾒﾝﾃﾅﾝｽ情報に正常終了 記録",
      ",[M000Next]ゼフィルⅡ(ﾚｼﾞｽﾄﾘ[ZEPH])=0",
      ",[M000Next]ゼフィルⅡ(移行ツール実行)=" + tool,
      ",[M000Next]ゼフィルⅡ(移行ツール実行)=存在しない",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace qxd::test
