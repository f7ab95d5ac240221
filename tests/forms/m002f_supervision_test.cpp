// The supervision of the detail-settings program, tick by tick: the start
// watch with its give-up or forced restarts, the end watch with the completion
// report and the replayed OK, and run-time errors inside the ticks.
#include <QTimer>
#include <algorithm>

#include "db/program_end.h"
#include "forms/process_command_text.h"
#include "platform/error.h"
#include "suite/avigen/clips.h"
#include "tests/forms/m002f_fixture.h"

namespace qxd::test {
namespace {

class SupervisionTest : public M002FTest {
 protected:
  // Timer1 ticks until the given tick count since the start (the start's own tick is the first).
  void TicksUntil(int tick) {
    for (int n = ticks; n < tick; ++n) form->Timer1_Timer();
    ticks = tick;
  }
  int ticks = 1;

  const std::string kPause =
      "ﾒﾝﾃﾅﾝｽの一時停止中です。下記の手順で再開してください。\r"
      "［ＯＫ］ボタンを押してから\r"
      "「メンテナンスの準備」画面の[ＯＫ]ボタンを押してください。\r"
      "※再開しないで同じ状態の場合は、繰り返しください。";
};

TEST_F(SupervisionTest, AWindowAfterTwentySecondsIsWatchedUntilItCloses) {
  OpenTraceLog();
  M002F& f = Make(1);
  Ok();
  TicksUntil(40);  // 19.5 seconds after the start
  EXPECT_EQ(f.mintCnt, 40);
  EXPECT_EQ(Setting("Mainte", "Mainte.Run"), "<none>");
  const WindowHandle w = AddDetailWindow();
  TicksUntil(41);
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_TRUE(M002F::TimerEnabled(*f.Timer2));
  EXPECT_EQ(f.mintCnt, 0);
  EXPECT_EQ(Setting("Mainte", "Mainte.Run"), "1");
  EXPECT_EQ(RunLogLines().back(), "[M0002F]Timer1処理 S状態:起動成功 " + std::to_string(w));

  // While the window is open nothing changes.
  f.Timer2_Timer();
  EXPECT_TRUE(M002F::TimerEnabled(*f.Timer2));
  EXPECT_EQ(Setting("Mainte", "Mainte.Run"), "1");

  SaveSetting("QX", "mainte", "Modw", "5");
  CloseDetailWindow("1");
  f.Timer2_Timer();
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer2));
  EXPECT_EQ(Setting("Mainte", "Mainte.Run"), "");
  EXPECT_EQ(f.mintShoDone, 1);
  EXPECT_EQ(clock.SleptMs(), 3000);
  // The replayed OK found nothing pending and accepted the selection.
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.Cancel, 1);
  EXPECT_EQ(f.gintCD, 1);
  EXPECT_FALSE(f.gMeinte);
  EXPECT_EQ(Setting("mainte", "Modw"), "5");
  EXPECT_EQ(Starts().size(), 1u);

  const std::vector<std::string> trace = TraceLines();
  const auto replay = std::find(trace.begin(), trace.end(), ",[M0002F]Timer2処理(True)");
  ASSERT_NE(replay, trace.end());
  EXPECT_EQ(std::vector<std::string>(replay - 2, trace.end()), (std::vector<std::string>{
                                                                  ",[M0002F]Timer2処理 ｽﾀｰﾄ",
                                                                  ",[M0002F]Timer2処理 ｽﾀｰﾄ",
                                                                  ",[M0002F]Timer2処理(True)",
                                                                  ",[M002F]VSEBtn_MouseUp(0)",
                                                                  ",[M002F]gMeinte=0　レジストリクリアなし",
                                                                  ",[M002F_VSEBtn_MouseUp]Screen.MousePointer=0",
                                                                  ",[M0002F]Timer2処理(False)",
                                                              }));
}

TEST_F(SupervisionTest, NoWindowInAnOrdinaryEditionGivesOneFailure) {
  M002F& f = Make(1 | 2);
  f.SetEnabled(false);  // as the automatic OK leaves it
  Ok();
  TicksUntil(61);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(f.mintCnt, 61);
  TicksUntil(62);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const RecordedBox& box = dialogs.boxes[0];
  EXPECT_EQ(box.box.text, "詳細設定の起動に失敗しました。\r少し間をあけてから、再度実行してください。:0(m002f_1)");
  EXPECT_EQ(box.box.title, "[QXD]");
  EXPECT_EQ(box.box.icon, MsgIcon::None);
  EXPECT_EQ(box.box.buttons, MsgButtons::OK);
  EXPECT_TRUE(box.beeped);
  EXPECT_EQ(dialogs.pointers.back(), 0);
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer2));
  EXPECT_EQ(f.mintCnt, 0);
  EXPECT_TRUE(processes.terminated.empty());
  EXPECT_EQ(Starts().size(), 1u);
  EXPECT_TRUE(f.Loaded());
  EXPECT_TRUE(f.Enabled());
}

// A scheduled run has no one to press OK again after the failure: the run
// ends with its result, the program that showed nothing ended.
TEST_F(SupervisionTest, NoWindowInAScheduledRunEndsIt) {
  SetProcessCommandText("-5 /data");
  qxd::Run().ScheduledRun = true;
  ThrowingProgramExit throwing;
  PortOverride<ProgramExit> exits(ProgramExitPort(), throwing);
  Make(1);
  Ok();
  std::optional<int> ended;
  try {
    TicksUntil(62);
  } catch (const ProgramEnded& e) {
    ended = e.code;
  }
  qxd::Run().ScheduledRun = false;
  EXPECT_EQ(ended, std::optional<int>(1));
  EXPECT_EQ(processes.terminated, std::vector<long>{shell.LastStartedPid()});
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "5;");
}

TEST_F(SupervisionTest, CompanionEditionsRestartTenTimesThenPause) {
  WriteFile(appDir + "/Wait.avi", avi::WriteAvi(avi::WaitClip()));
  qxd::Run().EditionNo = 18;
  shell.onOpen = [this](const RecordedOpen& o) { Started(o, false); };
  M002F& f = Make(1);
  f.ShowPreparingView();
  f.SetEnabled(false);
  Ok();
  TicksUntil(61);
  EXPECT_EQ(Starts().size(), 1u);
  TicksUntil(62);

  EXPECT_EQ(Starts(), std::vector<std::string>(11, "c1 /data/0/"));
  EXPECT_EQ(processes.terminated.size(), 10u);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, kPause);
  EXPECT_EQ(dialogs.boxes[0].box.title, "メンテナンスの継続[QXD]");
  EXPECT_TRUE(dialogs.boxes[0].beeped);
  EXPECT_EQ(dialogs.pointers.back(), 0);  // no hourglass left over the box and the form
  EXPECT_EQ(gintRetry, 0);
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_EQ(f.mintCnt, 0);
  // Back in the selection view.
  EXPECT_TRUE(f.Enabled());
  EXPECT_TRUE(f.Check0(0).Visible());
  EXPECT_FALSE(f.Animation1->Visible());

  std::vector<std::string> expected;
  for (int n = 1; n <= 10; ++n) {
    expected.push_back("[M002F BtnMouseUp]　S起動：c1 /data/0/");
    expected.push_back("[M0002F]Timer1処理 S再試行:" + std::to_string(n) + "回目");
    expected.push_back(std::string("[M0002F]Timer1処理 S") + (n == 1 ? "2" : "1") + "強制終了:True");
  }
  expected.push_back("[M002F BtnMouseUp]　S起動：c1 /data/0/");
  expected.push_back("[M0002F]Timer1処理 再試行しても×");
  EXPECT_EQ(RunLogLines(), expected);
}

TEST_F(SupervisionTest, AWindowAfterAForcedRestartIsAccepted) {
  qxd::Run().EditionNo = 15;
  shell.onOpen = [this](const RecordedOpen& o) { Started(o, shell.opens.size() == 2); };
  M002F& f = Make(32);
  Ok();
  TicksUntil(62);
  EXPECT_EQ(Starts(), std::vector<std::string>(2, "c6 /data/5/"));
  EXPECT_EQ(gintRetry, 0);
  EXPECT_TRUE(M002F::TimerEnabled(*f.Timer2));
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_TRUE(dialogs.boxes.empty());
  // The program that showed nothing was ended (and only that one).
  EXPECT_EQ(RunLogLines()[2], "[M0002F]Timer1処理 S2強制終了:True");
  EXPECT_EQ(processes.terminated, std::vector<long>{shell.opens[0].pid});
}

TEST_F(SupervisionTest, ThreeKindsInOneOkPress) {
  windowOnStart = true;
  M002F& f = Make(1 | 2 | 32);
  f.ImNumber(0).SetValue(2);
  Ok();
  for (const char* digit : {"1", "2", "6"}) {
    SCOPED_TRACE(digit);
    ASSERT_TRUE(M002F::TimerEnabled(*f.Timer2));
    EXPECT_EQ(Setting("Mainte", "Mainte.Run"), "1");
    f.Timer2_Timer();  // still open
    CloseDetailWindow(digit);
    f.Timer2_Timer();
  }
  EXPECT_EQ(Starts(), (std::vector<std::string>{"c1 /data/0/", "c2 /data/1/", "c6 /data/5/"}));
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.Cancel, 35);
  EXPECT_EQ(f.gintCD, 2);
  EXPECT_EQ(f.mintShoDone, 35);
  EXPECT_EQ(clock.SleptMs(), 9000);
  EXPECT_EQ(Setting("Mainte", "Mainte.Run"), "");
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(SupervisionTest, ACancelWhileTheEndWatchWaitsStopsTheReplay) {
  windowOnStart = true;
  M002F& f = Make(1 | 2);
  Ok();
  ASSERT_TRUE(M002F::TimerEnabled(*f.Timer2));
  CloseDetailWindow("1");
  // The user's Cancel is among the window messages the tick processes.
  QTimer::singleShot(0, &f, [&f] { f.VSEBtn_MouseUp(1, 1, 0, 5, 5); });
  f.Timer2_Timer();
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.Cancel, -1);
  EXPECT_EQ(Starts(), std::vector<std::string>{"c1 /data/0/"});  // no start for the unit-price revision
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer2));
  EXPECT_EQ(clock.SleptMs(), 0);
}

// A slow program: its window has not come when OK is pressed again, and the
// next kind's has not come when the user presses OK in the pause before it.
TEST_F(SupervisionTest, OkDoesNothingWhileADetailSettingsIsUnderWay) {
  M002F& f = Make(1 | 2);
  Ok();
  Ok();  // the second click of a double click
  f.VSEBtn_MouseUp(11, 1, 0, 5, 5);
  EXPECT_EQ(Starts(), std::vector<std::string>{"c1 /data/0/"});
  EXPECT_TRUE(dialogs.boxes.empty());

  AddDetailWindow();
  f.Timer1_Timer();
  ASSERT_TRUE(M002F::TimerEnabled(*f.Timer2));
  // With the window open, OK names it as before.
  Ok();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "標準改訂の詳細設定が開いています。閉じてから再度実行してください。[10:M002F_Mup]");

  // Closed, but the end watch has not taken its end yet: the program's
  // detection word stays and nothing starts.
  SaveSetting("QX", "mainte", "Modw", "5");
  CloseDetailWindow("1");
  Ok();
  EXPECT_EQ(Starts().size(), 1u);
  EXPECT_EQ(Setting("mainte", "Modw"), "5");

  // During the pause before the next kind.
  int pressed = 0;
  clock.afterSleep = [&](FakeClock&) {
    Ok();
    ++pressed;
  };
  f.Timer2_Timer();
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(Starts(), (std::vector<std::string>{"c1 /data/0/", "c2 /data/1/"}));
  EXPECT_EQ(f.mintsho, -3);
  EXPECT_EQ(dialogs.boxes.size(), 1u);

  // The start watch's give-up ends the wait: OK starts again.
  clock.afterSleep = nullptr;
  SupervisionTest::TicksUntil(63);
  ASSERT_FALSE(M002F::TimerEnabled(*f.Timer1));
  Ok();
  EXPECT_EQ(Starts().size(), 3u);
}

TEST_F(SupervisionTest, AnUnknownCompletionLeavesTheFormWaiting) {
  for (const char* end : {"9", "", "11"}) {
    SCOPED_TRACE(end);
    windowOnStart = true;
    M002F& f = Make(1);
    Ok();
    windows.RemoveTitled(kDetailSettingsTitle);
    SaveSetting("QX", "Mainte", "Mainte.End", end);
    ASSERT_EQ(dialogs.pointers.back(), 11);  // the hourglass of the start
    f.Timer2_Timer();
    EXPECT_EQ(f.mintShoDone, 0);
    EXPECT_TRUE(f.Loaded());
    EXPECT_EQ(dialogs.pointers.back(), 0);
    EXPECT_FALSE(M002F::TimerEnabled(*f.Timer2));
    EXPECT_EQ(clock.SleptMs(), 0);
    EXPECT_EQ(Setting("Mainte", "Mainte.Run"), "");
  }
}

TEST_F(SupervisionTest, AReportLeftFromBeforeDoesNotCount) {
  SaveSetting("QX", "Mainte", "Mainte.End", "1");  // an earlier maintenance
  windowOnStart = true;
  M002F& f = Make(1);
  Ok();
  EXPECT_EQ(Setting("Mainte", "Mainte.End"), "");
  CloseDetailWindow("");  // cancelled: the program reports nothing
  f.Timer2_Timer();
  EXPECT_EQ(f.mintShoDone, 0);
  EXPECT_TRUE(f.Loaded());
  EXPECT_EQ(clock.SleptMs(), 0);

  // The same from a detail button.
  SaveSetting("QX", "Mainte", "Mainte.End", "1");
  f.VSEBtn_MouseUp(10, 1, 0, 1, 1);
  EXPECT_EQ(Setting("Mainte", "Mainte.End"), "");
}

TEST_F(SupervisionTest, DetailButtonCompletionIsRecordedWithoutReplay) {
  M002F& f = Make(4);
  f.VSEBtn_MouseUp(12, 1, 0, 1, 1);
  AddDetailWindow();
  f.Timer1_Timer();
  CloseDetailWindow("0");
  f.Timer2_Timer();
  EXPECT_EQ(f.mintShoDone, 4);
  EXPECT_TRUE(f.Loaded());
  EXPECT_EQ(clock.SleptMs(), 0);
  EXPECT_EQ(Starts().size(), 1u);

  // OK then needs no further detail settings.
  Ok();
  EXPECT_EQ(f.Cancel, 4);
  EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(SupervisionTest, RunTimeErrorsInsideTheTicks) {
  const std::string description = ErrorDescription(53);
  windows.beforeLookup = [](FakeWindows&) { throw RuntimeError(53); };

  M002F& f = Make(1);
  M002F::SetTimerEnabled(*f.Timer1, true);
  f.mintCnt = 7;
  f.Timer1_Timer();
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_EQ(f.mintCnt, 0);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "53: " + description + "(m002f_1)");
  EXPECT_EQ(dialogs.boxes[0].box.title, "[QXD]");

  M002F::SetTimerEnabled(*f.Timer2, true);
  f.SetEnabled(false);  // as the automatic OK leaves it
  dialogs.SetMousePointer(11);
  f.Timer2_Timer();
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer2));
  EXPECT_TRUE(f.Enabled());
  EXPECT_EQ(dialogs.pointers.back(), 0);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].box.text, "53: " + description + "(m002f_2)");
  EXPECT_EQ(dialogs.boxes[1].box.title, "[QXD]");
  EXPECT_TRUE(dialogs.boxes[1].beeped);

  qxd::Run().EditionNo = 15;
  M002F& g = Make(1);
  M002F::SetTimerEnabled(*g.Timer1, true);
  g.Timer1_Timer();
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_EQ(dialogs.boxes[2].box.text, "53: " + description);
  EXPECT_EQ(dialogs.boxes[2].box.title, "メンテナンスの継続[QXD]");

  // The OK action reports its own errors as message code 0.
  g.SetPrpDir(0, "/x/");
  Ok();
  EXPECT_EQ(dialogs.Texts().back(), "53: " + description + "[0:M002F_Mup]");
}

// A quick confirmation: the window came and went between two ticks of the
// start watch, and the program ended with its report. That is a completion.
TEST_F(SupervisionTest, AProgramEndedWithItsReportBeforeItsWindowWasSeenCompleted) {
  M002F& f = Make(1);
  Ok();
  TicksUntil(2);
  SaveSetting("QX", "Mainte", "Mainte.End", "1");
  processes.Remove(shell.LastStartedPid());
  TicksUntil(3);
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.Texts().front();
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.Cancel, 1);
  EXPECT_EQ(f.mintShoDone, 1);
  EXPECT_TRUE(std::find(RunLogLines().begin(), RunLogLines().end(), "[M0002F]Timer1処理 S状態:ｳｨﾝﾄﾞｳ確認前に終了") !=
              RunLogLines().end());
}

// A program that ends without its report (killed, or it could not write it):
// a run no one steers starts it again twice, then gives the maintenance up;
// where the user pressed OK the form waits for the user.
TEST_F(SupervisionTest, AProgramEndingWithoutItsReportIsAFailedKind) {
  struct Case {
    const char* command;
    bool scheduled;
    int starts;       // of the kind in all
    bool givesUp;
  };
  const Case cases[] = {
      {"-5 /data", true, 3, true},
      {"-2 /data", false, 3, true},
      {"", false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SetProcessCommandText(c.command);
    qxd::Run().ScheduledRun = c.scheduled;
    SaveSetting("QX", "mainte", "mainte.Taskschedule", c.scheduled ? "1" : "0");
    dialogs.boxes.clear();
    shell.opens.clear();
    windowOnStart = true;
    M002F& f = Make(1);
    ThrowingProgramExit throwing;
    PortOverride<ProgramExit> exits(ProgramExitPort(), throwing);
    std::optional<int> ended;
    try {
      Ok();
      for (int round = 0; round < 5 && f.Loaded(); ++round) {
        // The window is seen, then the program dies without writing its report.
        f.Timer1_Timer();
        CloseDetailWindow("");
        processes.Remove(shell.LastStartedPid());
        f.Timer2_Timer();
      }
    } catch (const ProgramEnded& e) {
      ended = e.code;
    }
    EXPECT_EQ(Starts(), std::vector<std::string>(static_cast<std::size_t>(c.starts), "c1 /data/0/"));
    if (c.scheduled) {
      EXPECT_EQ(ended, std::optional<int>(1));
      EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "5;");
      EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "0");
      EXPECT_TRUE(dialogs.boxes.empty());
    } else if (c.givesUp) {
      EXPECT_EQ(ended, std::nullopt);
      EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"詳細設定が完了しませんでした。\rﾒﾝﾃﾅﾝｽを中止します。"});
      EXPECT_FALSE(f.Loaded());
      EXPECT_EQ(f.Cancel, -1);
    } else {
      EXPECT_TRUE(f.Loaded());
      EXPECT_TRUE(dialogs.boxes.empty());
    }
    EXPECT_TRUE(std::find(RunLogLines().begin(), RunLogLines().end(),
                          "[M0002F]詳細設定が完了を報告せずに終了 mintsho=-2") != RunLogLines().end());
    form.reset();
  }
  qxd::Run().ScheduledRun = false;
}

}  // namespace
}  // namespace qxd::test
