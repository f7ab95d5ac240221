// The processing selection form: design, check-box rules, the buttons with the
// message step, the OK action walking through the detail settings, the
// activation with the automatic OK, and the views.
#include <QImage>
#include <QTest>

#include "forms/m000f.h"
#include "forms/widgets/vb_events.h"
#include "platform/error.h"
#include "suite/avigen/clips.h"
#include "tests/forms/m002f_fixture.h"

namespace qxd::test {
namespace {

// Drives M002F mostly by calling its event handlers, while fakes for the shell, windows, processes
// and dialogs record what it does. Make builds and loads a form for a word of kinds, and a second
// Make destroys the form before it. A start notes the running kind in mintsho and switches Timer1
// on; OK starts nothing more while that watch runs, so tests that go on switch it off by hand.
// Finished kinds collect as bits in mintShoDone, and once no ticked kind is pending, OK unloads
// the form and leaves the selection in Cancel.
TEST_F(M002FTest, DesignAndLoad) {
  M002F f;
  f.Load();
  EXPECT_EQ(f.Caption(), "ﾒﾝﾃﾅﾝｽ(処理の選択)");
  EXPECT_EQ(f.Cancel, -1);
  EXPECT_DOUBLE_EQ(f.ScaleWidth(), 6885);
  EXPECT_DOUBLE_EQ(f.ScaleHeight(), 4185);
  // At 15 twips a pixel, 5210 gives 347.3, cut to 347, and 4185 gives exactly 279.
  EXPECT_EQ(f.VSE(10).Widget().geometry(), QRect(0, 0, 347, 279));  // 5210 x 4185 twips
  EXPECT_EQ(f.VSEBtn(0).Widget().parentWidget(), &f.VSEP->Widget());
  EXPECT_EQ(f.VSEBtn(0).Widget().geometry(), QRect(8, 8, 97, 25));
  EXPECT_EQ(f.VSEBtn(1).Caption(), "ｷｬﾝｾﾙ");
  // Detail button 10 + i belongs to check box i. There is no 14, because the add-in box 4 has no
  // detail button.
  const std::pair<int, double> rows[] = {{10, 1380}, {11, 2025}, {12, 2655}, {13, 705}, {15, 3240}};
  for (auto [index, top] : rows) {
    EXPECT_EQ(f.VSEBtn(index).Caption(), "詳細設定");
    EXPECT_DOUBLE_EQ(f.VSEBtn(index).Top(), top);
    EXPECT_DOUBLE_EQ(f.VSEBtn(index).Left(), 3360);
  }
  const char* captions[] = {"標準改訂", "単価改訂", "差分更新", "システム更新", "アドイン更新", "地区ﾃﾞｰﾀ更新"};
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(f.Check0(i).Caption(), captions[i]);
  EXPECT_FALSE(f.Check0(4).Visible());
  EXPECT_FALSE(f.Check0(4).Enabled());
  EXPECT_DOUBLE_EQ(f.Check0(2).Top(), 2640);
  // The CD count starts greyed: the check-box handler ran for box 0.
  EXPECT_EQ(f.Label(0).ForeColor(), vbcolor::kGrayText);
  EXPECT_EQ(f.Label(1).ForeColor(), vbcolor::kGrayText);
  EXPECT_FALSE(f.ImNumber(0).Enabled());
  EXPECT_FALSE(f.VSEBtn(10).Enabled());
  EXPECT_FALSE(f.VQ_Label->Visible());
  EXPECT_FALSE(f.Label(2).Visible());
  EXPECT_FALSE(f.Animation1->Visible());
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_EQ(f.Timer1->interval(), 500);
  EXPECT_EQ(f.Timer2->interval(), 1000);

  // Set before the second form is made, since the label's visibility is settled by the time Load
  // returns; the first form was loaded under the default edition.
  qxd::Run().EditionNo = 15;
  M002F zeph;
  zeph.Load();
  EXPECT_TRUE(zeph.VQ_Label->Visible());
  EXPECT_EQ(zeph.VQ_Label->Caption(), "OKボタンを押すとメンテナンスを開始します。");
}

TEST_F(M002FTest, FoldersByIndex) {
  M002F f;
  f.SetPrpDir(5, "/media/cd/");
  EXPECT_EQ(f.prpDir(5), "/media/cd/");
  // One below and one above the valid range 0 to 5. The getter is caught by hand so that the error
  // number can be checked too.
  for (int bad : {-1, 6}) {
    try {
      f.prpDir(bad);
      ADD_FAILURE() << bad;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), err::kSubscript);
    }
    EXPECT_THROW(f.SetPrpDir(bad, "x"), RuntimeError);
  }
}

TEST_F(M002FTest, CheckBoxRules) {
  // Bit i of the word stands for box i: 1, 2 and 32 are boxes 0, 1 and 5, whose detail buttons are
  // 10, 11 and 15.
  M002F& f = Make(1 | 2 | 32);
  EXPECT_EQ(f.Label(0).ForeColor(), vbcolor::kButtonText);
  EXPECT_TRUE(f.ImNumber(0).Enabled());
  EXPECT_TRUE(f.VSEBtn(10).Enabled());
  EXPECT_TRUE(f.VSEBtn(11).Enabled());
  EXPECT_TRUE(f.VSEBtn(15).Enabled());

  // The add-in box clears every other box, and their buttons go grey.
  f.Check0(4).SetValue(1);
  for (int i : {0, 1, 2, 3, 5}) EXPECT_EQ(f.Check0(i).Value(), 0) << i;
  for (int b : {10, 11, 15}) EXPECT_FALSE(f.VSEBtn(b).Enabled()) << b;
  EXPECT_EQ(f.Label(0).ForeColor(), vbcolor::kGrayText);
  EXPECT_FALSE(f.ImNumber(0).Enabled());

  // Any other box clears the add-in box.
  f.Check0(1).SetValue(1);
  EXPECT_EQ(f.Check0(4).Value(), 0);
  EXPECT_TRUE(f.VSEBtn(11).Enabled());
  // Clearing the add-in box does not bring back the ticks it removed: only the box ticked now gets
  // its button, and box 0 stays empty with button 10 grey.
  EXPECT_FALSE(f.VSEBtn(10).Enabled());

  // A click of the user on a box.
  f.Show();
  QTest::mouseClick(&f.Check0(0).Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 12));
  EXPECT_EQ(f.Check0(0).Value(), 1);
  EXPECT_TRUE(f.VSEBtn(10).Enabled());

  // There are boxes 0 to 5 only. An index outside them ends in a message instead of an error.
  f.Check0_Click(7);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"予期しない select 文です。[qxdm002] 2 (check0_click) index = 7"});
}

TEST_F(M002FTest, OkWithNothingToRunShowsItsMessage) {
  M002F& f = Make(0);
  Ok();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const RecordedBox& box = dialogs.boxes[0];
  EXPECT_EQ(box.box.text, "処理を選択してください。[2:M002F_Mup]");
  EXPECT_EQ(box.box.title, "確認");
  EXPECT_EQ(box.box.icon, MsgIcon::Exclamation);
  EXPECT_EQ(box.box.buttons, MsgButtons::OK);
  EXPECT_TRUE(box.beeped);
  EXPECT_EQ(dialogs.pointers.back(), 0);

  f.Check0(0).SetValue(1);
  // Make put the CD count at 1, so it has to go back to 0 to reach message 3, which applies once
  // standard revision is ticked.
  f.ImNumber(0).SetValue(0);
  Ok();
  EXPECT_EQ(dialogs.boxes.back().box.text, "標準改訂のCDの枚数を入力してください。[3:M002F_Mup]");
  EXPECT_TRUE(shell.opens.empty());
  EXPECT_TRUE(f.Loaded());
  EXPECT_EQ(f.Cancel, -1);
}

TEST_F(M002FTest, OkStartsThePendingDetailSettingsInOrder) {
  OpenTraceLog();
  M002F& f = Make(1 | 4 | 8 | 32);
  Ok();
  EXPECT_EQ(Starts(), std::vector<std::string>{"c1 /data/0/"});
  EXPECT_EQ(shell.opens[0].file, QxsPath());
  EXPECT_EQ(shell.opens[0].showState, 1);
  // A start from OK stores a negative number built from the digit of the parameter, -(digit + 1):
  // c1 gives -2, c0 gives -1 and c6 gives -7. A start from a detail button stores the button's
  // positive index, so the sign tells the two apart.
  EXPECT_EQ(f.mintsho, -2);
  EXPECT_TRUE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_EQ(f.mintCnt, 1);  // its tick ran at once
  EXPECT_EQ(dialogs.pointers.back(), 11);
  EXPECT_EQ(Setting("mainte", "Modw"), "0");

  // With standard revision done, the differential update is next, then the region data
  // (each once the start watch of the one before has ended).
  f.mintShoDone = 1;
  f.SetTimerEnabled(*f.Timer1, false);
  Ok();
  EXPECT_EQ(Starts().back(), "c0 /data/2/");
  EXPECT_EQ(f.mintsho, -1);
  // Bits 1 and 4 are done and 8 and 32 are left. Kind 8 has no detail settings to run, so the next
  // start is for 32, box 5.
  f.mintShoDone = 1 | 4;
  f.SetTimerEnabled(*f.Timer1, false);
  Ok();
  EXPECT_EQ(Starts().back(), "c6 /data/5/");
  EXPECT_EQ(f.mintsho, -7);

  const std::vector<std::string> trace = TraceLines();
  const std::vector<std::string> first(trace.begin(), trace.begin() + 6);
  EXPECT_EQ(first, (std::vector<std::string>{
                       ",[M002F]VSEBtn_MouseUp(0)",
                       ",[M002F]gMeinte=0　レジストリクリア：Modw = 0",
                       ",[M002F_VSEBtn_MouseUp_Shosai]Screen.MousePointer=11",
                       ",[M002F BtnMouseUp]　QXS起動：" + QxsPath() + " ﾊﾟﾗﾒｰﾀ:c1 /data/0/",
                       ",[M0002F]Timer1処理 ｽﾀｰﾄ",
                       ",[M0002F]Timer1処理 mintCnt=1",
                   }));
  EXPECT_EQ(RunLogLines()[0], "[M002F BtnMouseUp]　S起動：c1 /data/0/");
}

TEST_F(M002FTest, AcceptedOkHandsBackTheSelection) {
  M002F& f = Make(1 | 32);
  f.ImNumber(0).SetValue(3);
  f.mintShoDone = 1 | 32;
  Ok();
  // Unloading does not destroy the object, which the fixture still owns, so the results can be
  // read from it afterwards.
  EXPECT_FALSE(f.Loaded());
  // The ticked kinds come back as the same word they were given in: 1 + 32 = 33.
  EXPECT_EQ(f.Cancel, 33);
  EXPECT_EQ(f.gintCD, 3);
  EXPECT_TRUE(shell.opens.empty());
  EXPECT_EQ(dialogs.pointers.back(), 0);
  EXPECT_EQ(Setting("Down.M002", "Form.WindowState"), "0");  // the geometry was saved

  // Kinds without detail settings need none.
  M002F& g = Make(8);
  Ok();
  EXPECT_EQ(g.Cancel, 8);
}

TEST_F(M002FTest, FailedStartFromOkIsRetriedOnceAfterEndingTheProgram) {
  M002F& f = Make(2);
  // A program is put in the process list so that the retry has something to end; the one
  // termination counted below is this entry.
  processes.Add("qxs.exe");
  shell.Answer(2);
  // Two queued answers make both tries fail. The message carries the code of the second try, 31,
  // while the first code, 2, appears only in the run log.
  shell.Answer(31);
  Ok();
  EXPECT_EQ(Starts(), (std::vector<std::string>{"c2 /data/1/", "c2 /data/1/"}));
  EXPECT_EQ(processes.terminated.size(), 1u);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text,
            "No.31：\r詳細設定の起動に失敗しました。\r少し間をあけてから、再度実行してください。[1:M002F_Mup]");
  // Back to 0, meaning no kind is under way. With the watch off as well, the next press of OK may
  // start again.
  EXPECT_EQ(f.mintsho, 0);
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_EQ(RunLogLines(), (std::vector<std::string>{
                               "[M002F BtnMouseUp]　S起動：c2 /data/1/",
                               "[M0002F]詳細設定起動失敗(2)→QXS強制終了[c2]",
                               "[M002F BtnMouseUp]　2回目 S起動：c2 /data/1/",
                           }));

  // A second try that works goes on as a first one would.
  shell.Answer(5);
  // The retry is granted anew for each press: one queued failure, then a start that works, which
  // makes 2 + 2 = 4 starts and no second message.
  Ok();
  EXPECT_EQ(Starts().size(), 4u);
  EXPECT_EQ(f.mintsho, -3);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(M002FTest, DetailButtonStartsItsKindWithoutTickOrRetry) {
  OpenTraceLog();
  M002F& f = Make(1 | 2 | 4 | 32);
  f.VSEBtn_MouseUp(15, 1, 0, 5, 5);
  EXPECT_EQ(Starts(), std::vector<std::string>{"s6 /data/5/"});
  // The button's own index, positive, where OK would have stored -7 for the same kind. The
  // parameter differs as well: s6 here, c6 from OK.
  EXPECT_EQ(f.mintsho, 15);
  EXPECT_TRUE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_EQ(f.mintCnt, 0);  // no tick yet
  EXPECT_EQ(Setting("mainte", "Modw"), "0");
  const std::vector<std::string> trace = TraceLines();
  EXPECT_EQ(trace, (std::vector<std::string>{
                       ",[M002F]VSEBtn_MouseUp(15)",
                       ",[M002F]詳細設定ボタン　レジストリクリア：Modw = 0",
                       ",[M002F BtnMouseUp]　QXS起動：" + QxsPath() + "　ﾊﾟﾗﾒｰﾀ:s6 /data/5/",
                   }));

  for (auto [index, parameter] : {std::pair{10, "s1 /data/0/"}, {11, "s2 /data/1/"}, {12, "s0 /data/2/"}}) {
    // The watch of the start before is still on and would block this one, so it is ended by hand.
    f.SetTimerEnabled(*f.Timer1, false);
    f.VSEBtn_KeyDown(index, vbkey::kReturn, 0);
    EXPECT_EQ(Starts().back(), parameter);
    EXPECT_EQ(f.mintsho, index);
  }

  // Only one failure is queued. A retry would have used up a further start, so the total of 1 + 3
  // + 1 = 5 shows that a detail button tries once.
  shell.Answer(0);
  f.SetTimerEnabled(*f.Timer1, false);
  f.VSEBtn_KeyUp(11, vbkey::kSpace, 0);
  EXPECT_EQ(Starts().size(), 5u);  // not retried
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text,
            "No.0：\r詳細設定の起動に失敗しました。\r少し間をあけてから、再度実行してください。[1:M002F_Mup]");
}

TEST_F(M002FTest, AnOpenDetailWindowIsNamedAndBroughtBack) {
  M002F& f = Make(1 | 2);
  f.VSEBtn_MouseUp(10, 1, 0, 5, 5);
  // Added hidden: a window that is not visible still counts as open, and the form has to bring it
  // back.
  const WindowHandle w = AddDetailWindow(false);

  f.VSEBtn_MouseUp(10, 1, 0, 5, 5);
  EXPECT_EQ(dialogs.Texts().back(), "標準改訂の詳細設定は既に開いています。[11:M002F_Mup]");
  // The message depends on the kind. Button 10 again names its own kind as already open (11),
  // while another button, or OK, asks for the open one to be closed first (10).
  f.VSEBtn_MouseUp(11, 1, 0, 5, 5);
  EXPECT_EQ(dialogs.Texts().back(), "標準改訂の詳細設定が開いています。閉じてから再度実行してください。[10:M002F_Mup]");
  Ok();
  EXPECT_EQ(dialogs.Texts().back(), "標準改訂の詳細設定が開いています。閉じてから再度実行してください。[10:M002F_Mup]");
  // Each of the three refusals brings the window back once, and none of them starts a program, so
  // the only start is the first.
  EXPECT_EQ(windows.showCalls, (std::vector<WindowHandle>{w, w, w}));
  EXPECT_EQ(Starts().size(), 1u);
}

// Another installation's detail settings (a window of that title that no
// program of this form shows) neither stops OK nor counts as this run's.
TEST_F(M002FTest, AWindowOfAProgramThisFormDidNotStartIsNotItsOwn) {
  M002F& f = Make(1);
  // Ownership goes by process id, not by title: 4242 is no program this form started, so the
  // window must not hold back OK.
  windows.Add(kDetailSettingsTitle, true, 4242);
  windows.Add(kDetailSettingsTitle);  // one that does not say its process
  Ok();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.Texts().front();
  EXPECT_EQ(Starts(), std::vector<std::string>{"c1 /data/0/"});
  f.Timer1_Timer();
  EXPECT_TRUE(M002F::TimerEnabled(*f.Timer1));
  // OK ran the first tick itself and this call was the second. A count of 2 with Timer1 still on
  // means that neither foreign window was taken for the expected one.
  EXPECT_EQ(f.mintCnt, 2);
  // A window that a program the started one started shows is its window.
  processes.Add("qxs-helper", "", 7777, shell.LastStartedPid());
  // Process 7777 has the started program as its parent, so the search has to follow children and
  // not only compare the started id.
  const WindowHandle own = windows.Add(kDetailSettingsTitle, true, 7777);
  f.Timer1_Timer();
  EXPECT_TRUE(M002F::TimerEnabled(*f.Timer2));
  EXPECT_EQ(RunLogLines().back(), "[M0002F]Timer1処理 S状態:起動成功 " + std::to_string(own));
  // It closes while the other installation's stays open: the end is seen.
  windows.Remove(own);
  SaveSetting("QX", "Mainte", "Mainte.End", "1");
  f.Timer2_Timer();
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer2));
  EXPECT_EQ(f.mintShoDone, 1);
  EXPECT_FALSE(f.Loaded());
}

TEST_F(M002FTest, ReleaseOutsideAndOtherKeysDoNothing) {
  M002F& f = Make(1);
  // The button is 97 by 25 pixels, which is 1455 by 375 twips. The releases at x = 1456 and y =
  // 376 lie one twip outside, and the third is inside but with mouse button 2.
  f.VSEBtn_MouseUp(0, 1, 0, 1456, 5);
  f.VSEBtn_MouseUp(0, 1, 0, 5, 376);
  f.VSEBtn_MouseUp(0, 2, 0, 5, 5);
  f.VSEBtn_KeyDown(0, vbkey::kReturn, vbshift::kControl);
  f.VSEBtn_KeyDown(0, vbkey::kSpace, 0);
  f.VSEBtn_KeyUp(0, vbkey::kReturn, 0);
  EXPECT_TRUE(shell.opens.empty());
  EXPECT_TRUE(dialogs.boxes.empty());
  // No button has index 14, so the handler reports the unexpected index even for a plain left
  // release inside the bounds.
  f.VSEBtn_MouseUp(14, 1, 0, 0, 0);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"予期しない select 文です。[qxdm002] 4 (vsebtn_mouseup) index = 14"});
}

TEST_F(M002FTest, CancelAndCloseLeaveMinusOne) {
  OpenTraceLog();
  M002F& f = Make(1);
  f.Show();
  QTest::mouseClick(&f.VSEBtn(1).Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.Cancel, -1);
  EXPECT_EQ(TraceLines().back(), ",[M002F]VSEBtn_MouseUp(1)");

  M002F& g = Make(1);
  g.Show();
  // Closing by the window itself has to leave the same -1 as the cancel button, since the caller
  // tells a cancel from a selection by that value.
  g.close();
  EXPECT_FALSE(g.Loaded());
  EXPECT_EQ(g.Cancel, -1);
}

TEST_F(M002FTest, BackupFolderButton) {
  M002F& f = Make(8);
  f.gstrBak = dir.Str();
  dialogs.ChooseNext("/backup/sys");
  // Button 13 opens the folder choice in place of a detail-settings program. The present folder is
  // offered as the starting point and is replaced by the one chosen.
  f.VSEBtn_MouseUp(13, 0, 0, 0, 0);
  EXPECT_EQ(f.gstrBak, "/backup/sys");
  EXPECT_EQ(dialogs.folderPrompts, std::vector<std::string>{"ｼｽﾃﾑ更新中にとるﾊﾞｯｸｱｯﾌﾟの保存先ﾌｫﾙﾀﾞを指定してください。"});
  EXPECT_EQ(dialogs.folderStarts, std::vector<std::string>{dir.Str()});
  EXPECT_TRUE(shell.opens.empty());
}

TEST_F(M002FTest, SettingsOfTheOkAction) {
  struct Case {
    int edition;
    int word;
    std::string tiku;
  };
  for (const Case& c : {Case{3, 1 | 32, "1"}, Case{15, 1 | 32, "1"}, Case{9, 1, "0"}, Case{0, 1 | 32, "0"}}) {
    SCOPED_TRACE(c.edition);
    qxd::Run().EditionNo = c.edition;
    // A value OK would not write itself, so that both a 1 and a 0 below prove that the setting was
    // written. The word 1 | 32 gives 1 in editions 3 and 15 but 0 in edition 0.
    SaveSetting("QX", "VQMainte", "Tiku", "x");
    Make(c.word);
    Ok();
    EXPECT_EQ(Setting("VQMainte", "Tiku"), c.tiku);
  }

  // A replayed OK leaves the detection word alone.
  SaveSetting("QX", "mainte", "Modw", "12");
  M002F& f = Make(1);
  // The mark of an OK replayed after a kind has finished. The running maintenance may already have
  // stored its detection word, and clearing it here would lose it; without the mark, the press
  // below resets it to 0.
  f.gMeinte = true;
  Ok();
  EXPECT_EQ(Setting("mainte", "Modw"), "12");
  f.gMeinte = false;
  f.SetTimerEnabled(*f.Timer1, false);
  f.mintShoDone = 0;
  Ok();
  EXPECT_EQ(Setting("mainte", "Modw"), "0");
}

TEST_F(M002FTest, ActivationWithAnAutomaticModePressesOk) {
  for (const char* text : {"-2 /data", "-4 /data", "-5 \"/data\""}) {
    SCOPED_TRACE(text);
    shell.opens.clear();
    SetProcessCommandText(text);
    M002F& f = Make(4);
    f.Show();
    QCoreApplication::processEvents();
    // The automatic OK hangs on the activation, so without an active window the checks below would
    // say nothing.
    ASSERT_TRUE(f.isActiveWindow());
    // The form is locked while it runs by itself, so the user cannot interfere with the automatic
    // OK.
    EXPECT_FALSE(f.Enabled());
    EXPECT_EQ(Starts(), std::vector<std::string>{"c0 /data/2/"});
    f.Unload();
  }
}

TEST_F(M002FTest, TheCompanionWordIsTakenOutWhereItStands) {
  OpenTraceLog();
  qxd::Run().EditionNo = 15;
  // The word stands last here and first in the next test. Both times the text that remains is "-2
  // /data", from which the automatic mode is read.
  SetProcessCommandText("-2 /data StartMenuHide");
  M002F& f = Make(2);
  f.Show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Starts().size(), 1u) << "the automatic OK did not run";
  ASSERT_FALSE(TraceLines().empty());
  EXPECT_EQ(TraceLines()[0], ",[M002F Activate]txt=-2 /data");
  f.Unload();
}

TEST_F(M002FTest, ActivationComesOnlyFromAnotherFormOfTheTool) {
  OpenTraceLog();
  qxd::Run().EditionNo = 18;
  SetProcessCommandText("StartMenuHide -2 /data");
  // A count left over from earlier restarts; the activation has to set it back to 0.
  gintRetry = 4;
  M002F& f = Make(2);
  f.Show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Starts().size(), 1u);
  EXPECT_EQ(gintRetry, 0);
  const std::vector<std::string> trace = TraceLines();
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[0], ",[M002F Activate]txt=-2 /data");
  EXPECT_EQ(trace[1], ",[M0002F]Form_Activate：-2");

  // Back from another window that is not a form of the tool (a message box,
  // the detail-settings program): no new activation.
  f.SetTimerEnabled(*f.Timer1, false);
  // With no detail window open and the watch off, nothing would hold back a second automatic OK,
  // so an unchanged start count proves that no activation took place.
  windows.windows.clear();
  QWidget other;
  other.show();
  other.activateWindow();
  QCoreApplication::processEvents();
  f.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.isActiveWindow());
  EXPECT_EQ(Starts().size(), 1u);

  // From the start form it is one.
  M000F start;
  start.Load();
  start.Show();
  QCoreApplication::processEvents();
  f.activateWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(Starts().size(), 2u);
  start.blnUnlock = true;
  start.Unload();
}

TEST_F(M002FTest, ActivationWithoutAnAutomaticModeDoesNothing) {
  for (const char* text : {"", "0", "Maintenance", "-1", "-3 s1"}) {
    SetProcessCommandText(text);
    M002F& f = Make(4);
    f.Show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.Enabled()) << text;
    f.Unload();
  }
  // The record of starts is not cleared between the texts, so this one check covers them all.
  EXPECT_TRUE(shell.opens.empty());
}

TEST_F(M002FTest, PreparingViewAndTheReturnToTheSelection) {
  WriteFile(appDir + "/WAIT.AVI", avi::WriteAvi(avi::WaitClip()));
  qxd::Run().EditionNo = 15;
  M002F& f = Make(1 | 32);
  // Needs the clip written above: without the file this call throws, as the end of this test
  // shows.
  f.ShowPreparingView();
  EXPECT_EQ(f.Caption(), "ﾒﾝﾃﾅﾝｽの準備");
  for (int i = 0; i <= 5; ++i) EXPECT_FALSE(f.Check0(i).Visible()) << i;
  for (int b : {10, 11, 12, 13, 15}) EXPECT_FALSE(f.VSEBtn(b).Visible()) << b;
  EXPECT_FALSE(f.Label(0).Visible());
  EXPECT_FALSE(f.ImNumber(0).Visible());
  EXPECT_FALSE(f.VQ_Label->Visible());
  EXPECT_TRUE(f.Label(2).Visible());
  EXPECT_TRUE(f.Label(3).Visible());
  EXPECT_EQ(f.VSE(10).BackColor(), vbcolor::kHighlightText);
  EXPECT_EQ(f.VSEP->BackColor(), vbcolor::kHighlightText);
  EXPECT_TRUE(f.Animation1->Visible());
  EXPECT_TRUE(f.Animation1->IsPlaying());

  // A start that fails in a companion edition brings the selection back.
  f.SetEnabled(false);
  // Two failures are needed, because OK tries a second time before it gives up and restores the
  // selection view.
  shell.Answer(2);
  shell.Answer(2);
  Ok();
  EXPECT_TRUE(f.Enabled());
  EXPECT_FALSE(f.Animation1->Visible());
  EXPECT_FALSE(f.Animation1->IsPlaying());
  EXPECT_FALSE(f.Animation1->AutoPlay());
  for (int i : {0, 1, 2, 3, 5}) EXPECT_TRUE(f.Check0(i).Visible()) << i;
  // The return shows only what the selection view had: the add-in box was hidden from the start
  // and must not appear now.
  EXPECT_FALSE(f.Check0(4).Visible());
  for (int b : {10, 11, 12, 13, 15}) EXPECT_TRUE(f.VSEBtn(b).Visible()) << b;
  EXPECT_TRUE(f.VQ_Label->Visible());
  EXPECT_FALSE(f.Label(2).Visible());
  EXPECT_EQ(f.VSE(10).BackColor(), vbcolor::kButtonFace);

  M002F& g = Make(1);
  // Opens the clip but neither shows nor plays it, unlike ShowPreparingView.
  g.ReadyStoppedAnimation();
  EXPECT_FALSE(g.Animation1->Visible());
  EXPECT_TRUE(g.Animation1->IsOpen());
  EXPECT_FALSE(g.Animation1->IsPlaying());

  std::filesystem::remove(appDir + "/WAIT.AVI");
  M002F& h = Make(1);
  EXPECT_THROW(h.ShowPreparingView(), RuntimeError);
}

TEST_F(M002FTest, ADisabledFormTakesNoInputAndKeepsItsLook) {
  WriteFile(appDir + "/WAIT.AVI", avi::WriteAvi(avi::WaitClip()));
  qxd::Run().EditionNo = 15;
  M002F& f = Make(8);
  f.ShowPreparingView();
  f.Animation1->Stop();  // a still picture to compare
  f.Show();
  QCoreApplication::processEvents();
  QWidget& ok = f.VSEBtn(0).Widget();
  QWidget& cancel = f.VSEBtn(1).Widget();
  // The pictures are taken before the form is locked, so they can be compared pixel by pixel with
  // its locked look.
  const QImage label = f.Label(2).Widget().grab().toImage();
  const QImage wait = f.Label(3).Widget().grab().toImage();
  const QImage button = ok.grab().toImage();

  f.SetEnabled(false);
  EXPECT_FALSE(f.Enabled());
  EXPECT_TRUE(f.Label(2).Widget().grab().toImage() == label) << "greyed";
  EXPECT_TRUE(f.Label(3).Widget().grab().toImage() == wait) << "greyed";
  EXPECT_TRUE(ok.grab().toImage() == button) << "greyed";
  // Locking the form does not disable its controls, which would draw them grey; they still report
  // themselves enabled while their input is held back.
  EXPECT_TRUE(f.VSEBtn(0).Enabled());

  QTest::mouseClick(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseClick(&cancel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::keyClick(&cancel, Qt::Key_Return);
  QTest::keyClick(&ok, Qt::Key_Space);
  EXPECT_TRUE(f.Loaded());
  EXPECT_EQ(f.Cancel, -1);
  EXPECT_TRUE(dialogs.boxes.empty());

  f.SetEnabled(true);
  EXPECT_TRUE(f.Enabled());
  // The same click that was ignored before now works. Kind 8 has no detail settings, so one press
  // accepts the selection at once.
  QTest::mouseClick(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.Cancel, 8);
}

TEST_F(M002FTest, AFailedAutomaticOkLeavesTheFormUsable) {
  SetProcessCommandText("-4 /data");
  M002F& f = Make(1);
  shell.Answer(2);
  shell.Answer(2);
  f.Show();
  QCoreApplication::processEvents();
  // One automatic OK and its single retry. The failure must not set off the automatic OK again.
  EXPECT_EQ(Starts().size(), 2u);
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  // The automatic OK had locked the form. After the failure it has to be unlocked, or the user
  // could neither try again nor cancel.
  EXPECT_TRUE(f.Enabled());
  EXPECT_TRUE(f.Check0(0).Visible());
}

TEST_F(M002FTest, MinimumSize) {
  M002F& f = Make(1);
  f.Show();
  // Both sizes are below the minimum, so the form has to grow back to it; the event loop runs
  // before the sizes are read.
  f.SetHeight(3000);
  f.SetWidth(5000);
  QCoreApplication::processEvents();
  EXPECT_GE(f.Height(), 4700 - 15);  // whole pixels
  EXPECT_GE(f.Width(), 7000 - 15);
  // The panels fill the client area, the right one keeps its width.
  EXPECT_DOUBLE_EQ(f.VSEP->Width(), 1675);
  // The left edge of the right panel follows the form's width, so the two panels together always
  // end at the client area's border, within one twip.
  EXPECT_NEAR(f.VSEP->Left() + f.VSEP->Width(), f.ScaleWidth(), 1);
  EXPECT_NEAR(f.VSE(10).Height(), f.ScaleHeight(), 1);
}

}  // namespace
}  // namespace qxd::test
