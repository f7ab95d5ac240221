// The maintenance start form: its design, the load by edition, the in-house
// server switch, the buttons with their key and mouse rules, and the unload.
#include <QCoreApplication>
#include <QTest>
#include <memory>

#include "db/locks.h"
#include "db/session.h"
#include "forms/fonts.h"
#include "forms/m000f.h"
#include "forms/widgets/vb_events.h"
#include "jet/jet.h"
#include "log/mainte_time_log.h"
#include "settings/secrets.h"
#include "suite/qxdb/builders.h"
#include "tests/support/made_up_secrets.h"
#include "tests/forms/forms_fixture.h"

namespace qxd::test {
namespace {

// Tests the start form by calling its event handlers directly and by sending real Qt input, then
// reading the form's fields and what the fake shell and dialogs recorded. Make supplies the form
// and HoldMaintenance the lock that its unload gives back.
class M000FTest : public FormsTest {
 protected:
  // The session, the secrets and the engine's system database belong to the process, not to the
  // fixture, so they are reset here or the next test would inherit them. The forms go first, while
  // that state still stands.
  void TearDown() override {
    form.reset();
    ReleaseM000F();
    ResetDbSession();
    TheSecrets() = Secrets();
    jet::DBEngine().SetSystemDB("");
    FormsTest::TearDown();
  }
  // Each call replaces the form held by the fixture, so a reference from an earlier call is dead
  // afterwards. Run state that the load reads, such as the edition, has to be set before the call.
  M000F& Make() {
    form = std::make_unique<M000F>();
    form->Load();
    return *form;
  }
  std::string CompanionTool() const { return appDir + "/ZEPH_ONLINE/ZEPH_ONLINE.exe"; }
  std::string TimingFile() const { return dir / "state/MainteTime.log"; }

  // The system database with "Maintenance" held by this run, as start-up leaves it.
  void HoldMaintenance() {
    // The databases are built only while none is open, so a test can call this again after an
    // unload just to retake the lock.
    if (!Db().Databases[1].IsOpen()) {
      WriteAndLoadMadeUpSecrets(appDir);
      const Secrets& s = TheSecrets();
      // The workgroup file comes first: the workspace logs in with the user and password stored in
      // it, and the system database is then created through that workspace.
      admin::CreateWorkgroupFile(appDir + "/QXSYS.MDW", MadeUpPassword(6, 4),
                                 {{"QXﾕｰｻﾞｰ", s.WorkgroupPassword, {"Admins"}, false}});
      jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
      jet::Workspace ws = jet::DBEngine().CreateWorkspace("fixture", "QXﾕｰｻﾞｰ", s.WorkgroupPassword);
      admin::CreateSystemDatabase(ws, appDir + "/QXSYS.MDB", s.DbPassword.at('S'), {"Maintenance"}).Close();
      jet::DBEngine().SetSystemDB("");
      std::string msg;
      ASSERT_EQ(StartDatabaseSession(msg), 0) << msg;
    }
    ASSERT_TRUE(ProcessLock("Maintenance"));
  }
  static bool MaintenanceHeld() { return ProcessLockHeldBy("Maintenance", ""); }

  std::unique_ptr<M000F> form;
};

TEST_F(M000FTest, DesignPositionsInTwipsAndPixels) {
  // 1440 twips per inch at 120 dots make 12 twips per pixel. The form's 7890 x 2490 twips give
  // 657.5 x 207.5, rounded up to 658 x 208. The left panel takes 6240 / 12 = 520 pixels, which
  // leaves 138 for the right one.
  screen.SetTwipsPerPixel(12);  // 120 dots per inch
  M000F& f = Make();
  EXPECT_EQ(f.Caption(), "ﾒﾝﾃﾅﾝｽ");
  EXPECT_EQ(f.geometry().size(), QSize(658, 208));  // 7890 x 2490 twips
  EXPECT_EQ(f.VSE(10).Widget().geometry(), QRect(0, 0, 520, 208));  // 6240 x 2490 twips
  EXPECT_EQ(f.VSEP->Widget().geometry(), QRect(520, 0, 138, 208));
  EXPECT_EQ(f.VSEBtn(0).Widget().geometry(), QRect(10, 10, 121, 31));
  EXPECT_EQ(f.VSEBtn(1).Widget().geometry(), QRect(10, 50, 121, 31));
  EXPECT_EQ(f.Label->Caption(), "処理するﾃﾞｰﾀ：");
  EXPECT_EQ(f.Label->Widget().parentWidget(), &f.VSE(10).Widget());
  EXPECT_EQ(f.Option0(3).Caption(), "なし (その他の処理を実行する）");
  EXPECT_EQ(f.Option0(1).Caption(), "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを自動ﾀﾞｳﾝﾛｰﾄﾞする");
  EXPECT_EQ(f.Option0(2).Caption(), "手動でﾀﾞｳﾝﾛｰﾄﾞしてきた単価改訂ﾃﾞｰﾀ");
  EXPECT_DOUBLE_EQ(f.Option0(1).Width(), 6150);
  EXPECT_DOUBLE_EQ(f.Option0(2).Left(), 780);
  // Nothing shows or enables the download options.
  for (int i : {1, 2}) {
    EXPECT_FALSE(f.Option0(i).Visible()) << i;
    EXPECT_FALSE(f.Option0(i).Enabled()) << i;
  }
  EXPECT_FALSE(f.ImageList.empty());
  EXPECT_FALSE(f.windowIcon().isNull());
  EXPECT_EQ(f.Label->font().family(), InstalledFontFamily("ＭＳ ゴシック"));
}

// One row of the load test: the run state before the load, then the captions, visibility and
// selection expected after it.
struct EditionCase {
  int edition;
  bool companion;
  bool zephKido;
  std::string firstCaption;
  bool downloadShown;
  int selected;
  std::string exitCaption;
};

// Editions 15 and 18 show option 4 only in the rows where the companion tool is present; editions
// 3 and 6 do not show it even then. The exit caption follows the edition alone: edition 18 without
// the tool still has "キャンセル".
TEST_F(M000FTest, LoadByEdition) {
  const EditionCase cases[] = {
      {0, false, false, "送付されたCDまたはﾀﾞｳﾝﾛｰﾄﾞされたﾃﾞｰﾀ", false, 0, "終了"},
      {6, true, false, "送付されたCDまたはﾀﾞｳﾝﾛｰﾄﾞされたﾃﾞｰﾀ", false, 0, "終了"},
      {3, true, false, "送付されたCDまたはﾀﾞｳﾝﾛｰﾄﾞされたﾃﾞｰﾀ", false, 0, "終了"},
      {15, true, false, "CDﾒﾝﾃﾅﾝｽ", true, 4, "キャンセル"},
      {18, true, true, "CDﾒﾝﾃﾅﾝｽ", true, 0, "キャンセル"},
      {18, false, false, "送付されたCDまたはﾀﾞｳﾝﾛｰﾄﾞされたﾃﾞｰﾀ", false, 0, "キャンセル"},
  };
  for (const EditionCase& c : cases) {
    SCOPED_TRACE("edition " + std::to_string(c.edition) + (c.companion ? " with" : " without") +
                 " the companion tool" + (c.zephKido ? ", StartMenuHide" : ""));
    // Clears away the tool left by the row before. An empty file is enough to stand for it, as the
    // load looks only for its presence.
    std::filesystem::remove_all(appDir + "/ZEPH_ONLINE");
    if (c.companion) WriteFile(CompanionTool(), "");
    qxd::Run().EditionNo = c.edition;
    qxd::Run().ZEPH_VQKido = c.zephKido;
    M000F& f = Make();
    EXPECT_EQ(f.Option0(0).Caption(), c.firstCaption);
    EXPECT_EQ(f.Option0(4).Visible(), c.downloadShown);
    EXPECT_TRUE(f.Option0(0).Visible());
    EXPECT_TRUE(f.Option0(3).Visible());
    EXPECT_EQ(f.Option0(c.selected).Value(), true);
    // Options 0 and 4 compete for the selection, so the one not expected is checked to be off.
    EXPECT_EQ(f.Option0(c.selected == 0 ? 4 : 0).Value(), false);
    EXPECT_EQ(f.VSEBtn(1).Caption(), c.exitCaption);
    EXPECT_EQ(f.Lab2, 2);
  }
}

TEST_F(M000FTest, VersionCaption) {
  QCoreApplication::setApplicationVersion("3.12.7");
  M000F& f = Make();
  // Cleared at once so that no other test sees this version; the caption was already made during
  // the load.
  QCoreApplication::setApplicationVersion("");
  EXPECT_EQ(f.VSEP->Caption(), "Ver.\r 3.12.7");
}

TEST_F(M000FTest, InHouseColoursAndServerSwitch) {
  qxd::Run().InHouseMode = true;
  M000F& f = Make();
  EXPECT_EQ(f.Lab2, 1);
  // True only if both panels and all five options have the colour, so a partial repaint fails the
  // test.
  auto paintedIn = [&](VbColorValue color) {
    bool all = f.VSEP->BackColor() == color && f.VSE(10).BackColor() == color;
    for (int i = 0; i <= 4; ++i) all = all && f.Option0(i).BackColor() == color;
    return all;
  };
  EXPECT_TRUE(paintedIn(vbcolor::kPaleYellow));

  // Only a Control-left release counts, on either panel.
  f.VSE_MouseUp(10, vbmouse::kRight, vbshift::kControl, 100, 100);
  f.VSEP_MouseUp(vbmouse::kLeft, vbshift::kShift, 100, 100);
  // Control together with Shift does not count either: the shift state must be Control alone.
  f.VSEP_MouseUp(vbmouse::kLeft, vbshift::kControl | vbshift::kShift, 100, 100);
  EXPECT_EQ(f.Lab2, 1);
  EXPECT_TRUE(paintedIn(vbcolor::kPaleYellow));

  f.VSE_MouseUp(10, vbmouse::kLeft, vbshift::kControl, 100, 100);
  EXPECT_EQ(f.Lab2, 2);
  EXPECT_TRUE(paintedIn(vbcolor::kButtonFace));
  // Both panels switch the same Lab2, so this click on the other panel undoes the one before.
  f.VSEP_MouseUp(vbmouse::kLeft, vbshift::kControl, 100, 100);
  EXPECT_EQ(f.Lab2, 1);
  EXPECT_TRUE(paintedIn(vbcolor::kPaleYellow));

  // A real Control-click on the panel.
  f.Show();
  QTest::mouseClick(&f.VSEP->Widget(), Qt::LeftButton, Qt::ControlModifier, QPoint(50, 150));
  EXPECT_EQ(f.Lab2, 2);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(M000FTest, ServerSwitchOutsideInHouseModeOnlyRepaints) {
  M000F& f = Make();
  f.VSE_MouseUp(10, vbmouse::kLeft, vbshift::kControl, 0, 0);
  EXPECT_EQ(f.Lab2, 2);
  EXPECT_EQ(f.VSEP->BackColor(), vbcolor::kButtonFace);

  // Lab2 is neither 1 nor 2 here, so each handler reports the value in a message with its own
  // number, 1 or 3.
  f.Lab2 = 7;
  f.VSE_MouseUp(10, vbmouse::kLeft, vbshift::kControl, 0, 0);
  f.VSEP_MouseUp(vbmouse::kLeft, vbshift::kControl, 0, 0);
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{
                                 "予期しない select 文です。[qxdm000] 1 (vse_mouseup) lab2 = 7",
                                 "予期しない select 文です。[qxdm000] 3 (vsep_mouseup) lab2 = 7"}));
}

TEST_F(M000FTest, OkStartsTheRunDriverOnlyForAReleaseInside) {
  // Each run of the driver opens its folder browser (cancelled here) for the folder "".
  const std::vector<std::string>& runs = dialogs.folderPrompts;
  M000F& f = Make();
  f.Show();

  // The button is 1455 x 375 twips, so x = 1456 is just outside and y = -1 just above. The calls
  // after these show that a right click, a mouse press, a key with Shift or Control, Space going
  // down and Enter coming up start nothing either.
  f.VSEBtn_MouseUp(0, vbmouse::kLeft, 0, 1456, 10);  // right of the button
  f.VSEBtn_MouseUp(0, vbmouse::kLeft, 0, 10, -1);
  f.VSEBtn_MouseUp(0, vbmouse::kRight, 0, 10, 10);
  f.VSEBtn_MouseDown(0, vbmouse::kLeft, 0, 10, 10);
  f.VSEBtn_KeyDown(0, vbkey::kReturn, vbshift::kShift);
  f.VSEBtn_KeyUp(0, vbkey::kSpace, vbshift::kControl);
  f.VSEBtn_KeyDown(0, vbkey::kSpace, 0);
  f.VSEBtn_KeyUp(0, vbkey::kReturn, 0);
  EXPECT_TRUE(runs.empty());

  f.VSEBtn_MouseUp(0, 0, 0, 1455, 375);  // the edge still counts
  EXPECT_EQ(runs.size(), 1u);
  // Real input: a click, Enter and Space on the focused button.
  QWidget& ok = f.VSEBtn(0).Widget();
  QTest::mouseClick(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mousePress(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(200, 5));  // released outside
  QTest::keyClick(&ok, Qt::Key_Return);
  QTest::keyClick(&ok, Qt::Key_Space);
  // One run from the edge release above, then one each from the click, Enter and Space. The press
  // released at x = 200 adds none.
  EXPECT_EQ(runs.size(), 4u);
  EXPECT_TRUE(f.Loaded());
  EXPECT_TRUE(shell.opens.empty());

  f.VSEBtn_MouseUp(5, 0, 0, 0, 0);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"予期しない select 文です。[qxdm000] 2 (vsebtn_mouseup) index = 5"});
}

// One row of the exit test: the edition, the program and parameters it must start, and whether the
// timing file survives the exit.
struct ExitCase {
  int edition;
  std::string program;
  std::string parameters;
  bool timingKept;
};

TEST_F(M000FTest, ExitStartsTheMainProgramByEditionAndUnloads) {
  const ExitCase cases[] = {
      {0, "/Qx.exe", "Mainte", false},  {3, "/Qx.exe", "Mainte", false},
      {6, "/UW.Tallyra.exe", "Mainte", false}, {10, "/UW.Tallyra.exe", "Mainte", false},
      {19, "/UW.Tallyra.exe", "Mainte", false}, {15, "/Qx.exe", "StartMenuHide Mainte", true},
      {18, "/Qx.exe", "StartMenuHide Mainte", true},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE("edition " + std::to_string(c.edition));
    qxd::Run().EditionNo = c.edition;
    MainteTimeLog(0);
    shell.opens.clear();
    // Needed in every row, because the exit in the row before released the lock.
    HoldMaintenance();
    M000F& f = Make();
    f.Show();
    f.VSEBtn_KeyUp(1, vbkey::kSpace, 0);
    ASSERT_EQ(shell.opens.size(), 1u);
    EXPECT_EQ(shell.opens[0].file, appDir + c.program);
    EXPECT_EQ(shell.opens[0].parameters, c.parameters);
    EXPECT_EQ(shell.opens[0].showState, 1);
    EXPECT_EQ(std::filesystem::exists(TimingFile()), c.timingKept);
    EXPECT_FALSE(f.Loaded());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(MaintenanceHeld());
    // Editions 15 and 18 keep the file, so it is removed here to give the next row a clean start.
    std::filesystem::remove(TimingFile());
  }
}

TEST_F(M000FTest, UnloadSavesTheGeometryAndReleasesTheLockUnlessReleasedBefore) {
  HoldMaintenance();
  M000F& f = Make();
  f.Show();
  f.SetLeft(1500);
  f.SetTop(900);
  f.Unload();
  EXPECT_EQ(Setting("Down.M000", "Form.Left"), "1500");
  EXPECT_EQ(Setting("Down.M000", "Form.Top"), "900");
  EXPECT_EQ(Setting("Down.M000", "Form.WindowState"), "0");
  EXPECT_FALSE(MaintenanceHeld());

  // The next form comes back where this one was.
  M000F& again = Make();
  EXPECT_DOUBLE_EQ(again.Left(), 1500);
  EXPECT_DOUBLE_EQ(again.Top(), 900);
  // The first unload released the lock, so it is taken again. With blnUnlock set, the unload must
  // leave it held.
  HoldMaintenance();
  again.blnUnlock = true;
  again.Unload();
  EXPECT_TRUE(MaintenanceHeld());
}

TEST_F(M000FTest, TheStartFormOfTheProcessLoadsOnUse) {
  // LoadedM000F only looks and gives null while no form is loaded, whereas TheM000F loads one on
  // first use and then returns the same form until it is unloaded.
  EXPECT_EQ(LoadedM000F(), nullptr);
  M000F& f = TheM000F();
  EXPECT_TRUE(f.Loaded());
  EXPECT_FALSE(f.isVisible());  // loaded, not shown, as the scheduled run keeps it
  EXPECT_EQ(LoadedM000F(), &f);
  EXPECT_EQ(&TheM000F(), &f);
  f.blnUnlock = true;
  f.Unload();
  EXPECT_EQ(LoadedM000F(), nullptr);
  M000F& fresh = TheM000F();
  EXPECT_TRUE(fresh.Loaded());
  // The flag set on the unloaded form must not carry over, or the new form's unload would keep the
  // lock.
  EXPECT_FALSE(fresh.blnUnlock);
}

}  // namespace
}  // namespace qxd::test
