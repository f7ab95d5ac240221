// The forms as the engine's views: the start form's source option, the
// selection form filled from the handler's request and its answer, the
// completion in the generic dialog.
#include <QTimer>
#include <functional>

#include "engine/views.h"
#include "forms/fmodu.h"
#include "forms/m000f.h"
#include "forms/m002f.h"
#include "suite/avigen/clips.h"
#include "tests/forms/forms_fixture.h"

namespace qxd::test {
namespace {

// Drives the forms through the engine's view calls, which return only once their form has closed.
// A test therefore queues its action with OnShown first and then makes the call; the action runs
// while the call waits, and it has to close the form.
class FormViewsTest : public FormsTest {
 protected:
  // Setting blnUnlock makes the start form's unload leave the lock alone. The loop runs over a
  // copy because each Unload takes its form off the list that LoadedForms returns.
  void TearDown() override {
    if (M000F* form = LoadedM000F()) form->blnUnlock = true;
    for (Form* f : std::vector<Form*>(LoadedForms())) f->Unload();
    ReleaseM000F();
    FormsTest::TearDown();
  }

  // Runs act on the first visible form of type F once it shows.
  template <typename F>
  void OnShown(std::function<void(F&)> act) {
    QTimer::singleShot(0, &pollOwner, [this, act] { Poll<F>(act); });
  }
  template <typename F>
  void Poll(std::function<void(F&)> act) {
    // Returns right after the action, since that may unload the form and change the list being
    // walked.
    for (Form* f : LoadedForms())
      if (auto* form = dynamic_cast<F*>(f); form && form->isVisible()) return act(*form);
    QTimer::singleShot(1, &pollOwner, [this, act] { Poll<F>(act); });
  }

  static constexpr std::size_t At(MaintenanceKind kind) { return static_cast<std::size_t>(kind); }

  // Context object of the poll timers: Qt drops those still pending when it is destroyed with the
  // fixture, so none fires into a finished test.
  QObject pollOwner;
};

TEST_F(FormViewsTest, TheStartFormGivesTheSelectedSourceOption) {
  EXPECT_FALSE(StartForm().Loaded());
  EXPECT_EQ(StartForm().SourceChoice(), 0);  // loads the form, the first option selected
  ASSERT_TRUE(StartForm().Loaded());
  LoadedM000F()->Lab2 = 2;
  EXPECT_EQ(StartForm().ServerChoice(), 2);
  LoadedM000F()->Option0(3).SetValue(true);
  EXPECT_EQ(StartForm().SourceChoice(), 3);
  // Qt does not let the checked button of an auto-exclusive set be unchecked, so exclusiveness
  // goes off first. With no option selected the choice is -1.
  for (OptionButton* o : LoadedM000F()->Option0.Elements()) {
    o->setAutoExclusive(false);
    o->SetValue(false);
  }
  EXPECT_EQ(StartForm().SourceChoice(), -1);

  StartForm().UnloadKeepingLock();
  EXPECT_FALSE(StartForm().Loaded());
  // A loaded form would give its own Lab2, so 0 also shows that this question, unlike
  // SourceChoice, does not load the form.
  EXPECT_EQ(StartForm().ServerChoice(), 0);
}

TEST_F(FormViewsTest, TheSelectionFormShowsTheRequestAndGivesTheChoiceBack) {
  WriteFile(appDir + "/Wait.avi", avi::WriteAvi(avi::WaitClip()));
  for (const bool preparing : {false, true}) {
    SCOPED_TRACE(preparing ? "preparing view" : "selection view");
    KindChoiceRequest request;
    request.found = {MaintenanceKind::DifferentialUpdate, MaintenanceKind::SystemUpdate};
    request.ticked = {MaintenanceKind::DifferentialUpdate};
    request.folders.fill("/cd/");
    // The two kinds found stand at indexes 2 and 3, so boxes 2 and 3 are enabled, only box 2 is
    // ticked, and only folder 3 differs from "/cd/".
    request.folders[At(MaintenanceKind::SystemUpdate)] = "/cd/qx/update/";
    request.preparingView = preparing;
    std::vector<bool> enabled, ticked;
    std::vector<std::string> folders;
    std::string caption;
    bool playing = false, boxesVisible = false;
    OnShown<M002F>([&](M002F& f) {
      for (int i = 0; i <= 5; ++i) {
        enabled.push_back(f.Check0(i).Enabled());
        ticked.push_back(f.Check0(i).Value() == 1);
        folders.push_back(f.prpDir(i));
      }
      caption = f.Caption();
      playing = f.Animation1->isVisible();
      boxesVisible = f.Check0(2).isVisible();
      // The answer travels in these fields and must be set before Unload: Cancel comes back as
      // word, gintCD as cds and gstrBak as backupFolder.
      f.Cancel = 12;
      f.gintCD = 2;
      f.gstrBak = "/bak";
      f.Unload();
    });
    const KindChoice choice = Selection().ChooseKinds(request);
    EXPECT_EQ(choice.word, 12);
    EXPECT_EQ(choice.cds, 2);
    EXPECT_EQ(choice.backupFolder, "/bak");
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, true, false, false}));
    EXPECT_EQ(ticked, (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(folders, (std::vector<std::string>{"/cd/", "/cd/", "/cd/", "/cd/qx/update/", "/cd/", "/cd/"}));
    EXPECT_EQ(caption, preparing ? "ﾒﾝﾃﾅﾝｽの準備" : "ﾒﾝﾃﾅﾝｽ(処理の選択)");
    EXPECT_EQ(playing, preparing);
    EXPECT_EQ(boxesVisible, !preparing);
    EXPECT_TRUE(LoadedForms().empty());
  }
}

TEST_F(FormViewsTest, ClosedSelectionIsACancel) {
  KindChoiceRequest request;
  request.found = {MaintenanceKind::StandardRevision};
  request.ticked = request.found;
  WriteFile(appDir + "/Wait.avi", avi::WriteAvi(avi::WaitClip()));
  // Closes the window without setting an answer, which must read as -1.
  OnShown<M002F>([](M002F& f) { f.close(); });
  EXPECT_EQ(Selection().ChooseKinds(request).word, -1);
}

TEST_F(FormViewsTest, TheCompletionIsTheGenericDialog) {
  std::vector<std::string> lines, buttons;
  std::string caption;
  OnShown<FModu>([&](FModu& d) {
    caption = d.Caption();
    for (Label* l : d.lbl.Elements())
      if (l->isVisible()) lines.push_back(l->Caption());
    for (CommandButton* b : d.cmd.Elements())
      if (b->isVisible()) buttons.push_back(b->Caption());
    d.cmd_Click(1);
  });
  // Each "\r" starts a new label or button. The blank before the second line is kept, while the
  // minus before the second button's text is not shown. The result is the index given to
  // cmd_Click.
  EXPECT_EQ(Completion().ShowCompletion("完了しました。\r 開始日時", "終了\r-Tallyraを起動", "メンテナンスの完了"), 1);
  EXPECT_EQ(caption, "メンテナンスの完了");
  EXPECT_EQ(lines, (std::vector<std::string>{"完了しました。", " 開始日時"}));
  EXPECT_EQ(buttons, (std::vector<std::string>{"終了", "Tallyraを起動"}));

  OnShown<FModu>([](FModu& d) { d.close(); });
  EXPECT_EQ(Completion().ShowCompletion("完了しました。", "OK", "メンテナンス完了"), -1);
}

}  // namespace
}  // namespace qxd::test
