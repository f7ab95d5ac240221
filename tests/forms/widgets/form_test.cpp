// The form base: load and unload with the collection of loaded forms, the
// window closed by the user, geometry in twips, window state, tab order and
// the modal emulation.
#include "forms/widgets/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "forms/widgets/command_button.h"
#include "forms/widgets/label.h"
#include "forms/widgets/text_box.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "tests/support/fake_screen.h"

namespace qxd {
namespace {

class TestForm : public Form {
 public:
  TestForm() : Form("TestForm") { SetClientSize(4500, 3000); }
  int loads = 0, unloads = 0, resizes = 0;
  bool refuseUnload = false;

 protected:
  void FormLoad() override { ++loads; }
  void FormUnload(bool& cancel) override {
    ++unloads;
    cancel = refuseUnload;
  }
  void FormResize() override { ++resizes; }
};

TEST(Form, LoadShowUnloadAndTheCollection) {
  TestForm form;
  EXPECT_FALSE(IsLoaded(&form));
  form.Load();
  form.Load();
  EXPECT_EQ(form.loads, 1);
  EXPECT_TRUE(IsLoaded(&form));
  EXPECT_FALSE(form.Visible());
  form.Show();
  EXPECT_TRUE(form.Visible());
  form.Unload();
  EXPECT_EQ(form.unloads, 1);
  EXPECT_FALSE(IsLoaded(&form));
  EXPECT_FALSE(form.Visible());
  form.Unload();  // not loaded: nothing
  EXPECT_EQ(form.unloads, 1);
}

TEST(Form, ClosingTheWindowUnloadsUnlessRefused) {
  TestForm form;
  form.Show();
  form.refuseUnload = true;
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(IsLoaded(&form));
  form.refuseUnload = false;
  form.close();
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(IsLoaded(&form));
  EXPECT_EQ(form.unloads, 2);
}

TEST(Form, GeometryInTwipsIsTheOuterWindow) {
  test::FakeScreen screen(1024, 768);
  TestForm form;
  form.SetBorderStyle(Form::BorderStyle::Sizable);
  form.SetTop(1500);
  form.SetLeft(3000);
  form.SetHeight(6000);
  form.SetWidth(6990);
  EXPECT_EQ(form.Top(), 1500);
  EXPECT_EQ(form.Left(), 3000);
  EXPECT_EQ(form.Height(), 6000);
  EXPECT_EQ(form.Width(), 6990);
  // The client area is what is left inside a 4-pixel frame and a 19-pixel caption.
  EXPECT_EQ(form.geometry(), QRect(200 + 4, 100 + 23, 466 - 8, 400 - 27));
  EXPECT_EQ(form.ScaleHeight(), 6000 - 27 * 15);

  // Twips are placed at whole pixels.
  form.SetHeight(6007);
  EXPECT_EQ(form.Height(), 6000);

  // No larger than the screen with its frame.
  form.SetWidth(1e9);
  EXPECT_EQ(form.Width(), (1024 + 8) * 15);
}

TEST(Form, WindowStates) {
  TestForm form;
  EXPECT_EQ(form.WindowState(), 0);
  form.SetWindowState(2);
  EXPECT_EQ(form.WindowState(), 2);
  form.SetWindowState(1);
  EXPECT_EQ(form.WindowState(), 1);
  form.SetWindowState(0);
  EXPECT_EQ(form.WindowState(), 0);
  try {
    form.SetWindowState(3);
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 380);
  }
}

TEST(Form, TabOrderAndFirstFocus) {
  TestForm form;
  TextBox a(&form), b(&form);
  Label label(&form);
  CommandButton ok(&form);
  a.SetName("txt", 0);
  b.SetName("txt", 1);
  ok.SetName("cmd", 0);
  EXPECT_EQ(form.TabIndex(a), 0);
  EXPECT_EQ(form.TabIndex(ok), 3);
  form.SetTabIndex(b, 0);
  form.SetTabIndex(ok, 0);
  EXPECT_EQ(form.TabIndex(ok), 0);
  EXPECT_EQ(form.TabIndex(b), 1);
  EXPECT_EQ(form.TabIndex(a), 2);
  form.Show();
  EXPECT_EQ(form.focusWidget(), &ok);
  form.activateWindow();
  QTest::keyClick(&ok, Qt::Key_Tab);
  EXPECT_EQ(form.focusWidget(), &b);
  QTest::keyClick(&b, Qt::Key_Tab);
  EXPECT_EQ(form.focusWidget(), &a);
}

TEST(Form, FirstFocusSkipsHiddenAndDisabledControls) {
  TestForm form;
  CommandButton hidden(&form), disabled(&form), shown(&form);
  hidden.SetVisible(false);
  disabled.SetEnabled(false);
  form.Show();
  EXPECT_EQ(form.focusWidget(), &shown);
}

TEST(Form, EmulateModalReturnsWhenUnloadedOrHidden) {
  for (bool unload : {true, false}) {
    TestForm form;
    bool wasShown = false;
    QTimer::singleShot(10, &form, [&] {
      wasShown = form.Visible();
      if (unload)
        form.Unload();
      else
        form.Hide();
    });
    form.EmulateModal();
    EXPECT_TRUE(wasShown);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(IsLoaded(&form), !unload);
  }
}

TEST(Form, EmulateModalKeepsWaitingThroughAnApplicationQuit) {
  // An exit of the application's event loop ends every event loop of the
  // thread (and makes new ones return at once); the wait goes on until the form ends.
  TestForm form;
  int ticks = 0, ticksAtReturn = -1;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 1) QCoreApplication::exit(0);
    if (ticks == 3) form.Unload();
  });
  QTimer::singleShot(0, [&] {
    timer.start(5);
    form.EmulateModal();
    ticksAtReturn = ticks;
    timer.stop();
  });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });  // a safety net only
  QCoreApplication::exec();                                     // leaves when the exit is finally handled
  EXPECT_EQ(ticksAtReturn, 3);
}

TEST(Form, EmulateModalReturnsWhenTheFormIsDestroyed) {
  auto* form = new TestForm;
  QTimer::singleShot(5, [form] { delete form; });
  form->EmulateModal();
  SUCCEED();
}

TEST(Form, EmulateModalReturnsAtOnceForAFormThatWillNotShow) {
  class Refuser : public TestForm {
   protected:
    void FormLoad() override { Unload(); }
  } form;
  form.EmulateModal();
  EXPECT_FALSE(form.Visible());
}

}  // namespace
}  // namespace qxd

namespace qxd {
namespace {

// The owner of the next real box, read while it is open (and then answered).
QWidget* OwnerOfNextBox() {
  QWidget* owner = reinterpret_cast<QWidget*>(1);
  QTimer::singleShot(0, [&owner] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    owner = box->parentWidget();
    // Owned for the window system too: the box stays in front of its owner.
    const QWindow* transient = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
    EXPECT_EQ(transient, owner ? owner->windowHandle() : nullptr);
    QTest::keyClick(box, Qt::Key_Return);
  });
  QtDialogs().MessageBox({"本文", "確認", MsgIcon::Exclamation, MsgButtons::OK, false});
  return owner;
}

TEST(Form, ABoxWhoseOwnerGoesAwayEndsWithoutAnAnswer) {
  auto* owner = new TestForm;
  owner->Show();
  owner->activateWindow();
  QCoreApplication::processEvents();
  QTimer::singleShot(50, [owner] { delete owner; });
  EXPECT_EQ(QtDialogs().MessageBox({"本文", "確認", MsgIcon::Exclamation, MsgButtons::OKCancel, false}),
            answer::kCancel);
}

TEST(Form, BoxesAreOwnedByTheActiveFormElseTheNewestShown) {
  TestForm start, other;
  start.Show();
  other.Show();
  start.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_TRUE(start.isActiveWindow());
  EXPECT_EQ(OwnerOfNextBox(), &start);

  other.activateWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(OwnerOfNextBox(), &other);

  // No form active (the detail-settings program in front, say): the newest shown.
  QWidget stranger;
  stranger.show();
  stranger.activateWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(OwnerOfNextBox(), &other);
  other.Unload();
  EXPECT_EQ(OwnerOfNextBox(), &start);
  start.Unload();
  EXPECT_NE(OwnerOfNextBox(), &start);  // a hidden form owns nothing
}

}  // namespace
}  // namespace qxd
