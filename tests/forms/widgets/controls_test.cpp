// The controls the forms are built from: twips geometry, the handler
// signatures of the elastic button and panel, check and option values,
// control arrays.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "forms/widgets/check_box.h"
#include "forms/widgets/command_button.h"
#include "forms/widgets/control_array.h"
#include "forms/widgets/elastic_button.h"
#include "forms/widgets/elastic_panel.h"
#include "forms/widgets/form.h"
#include "forms/widgets/label.h"
#include "forms/widgets/number_box.h"
#include "forms/widgets/option_button.h"
#include "tests/support/fake_screen.h"

namespace qxd {
namespace {

class TestForm : public Form {
 public:
  TestForm() : Form("TestForm") { SetClientSize(6000, 4000); }
};

TEST(Controls, TwipsBecomePixelsOfTheScreen) {
  test::FakeScreen screen;
  TestForm form;
  Label label(&form);
  label.Move(330, 255, 2745, 285);
  // At 15 twips per pixel: 330 / 15 = 22, 255 / 15 = 17, 2745 / 15 = 183 and 285 / 15 = 19.
  EXPECT_EQ(label.geometry(), QRect(22, 17, 183, 19));
  label.SetWidth(1340);  // kept exactly, drawn at the nearest pixels
  // 1340 / 15 is 89.33, drawn as 89 pixels. Working back from the pixels would give 1335, so the
  // twips must be stored on their own.
  EXPECT_EQ(label.Width(), 1340);
  EXPECT_EQ(label.geometry().width(), 89);

  screen.SetTwipsPerPixel(12);  // 120 dots per inch
  label.Move(330, 255, 2745, 285);
  // The edges are rounded, not the size: left 330 / 12 = 27.5 becomes 28, right 3075 / 12 = 256.25
  // becomes 256, which leaves a width of 228. Rounding 2745 / 12 = 228.75 by itself would give
  // 229.
  EXPECT_EQ(label.geometry(), QRect(28, 21, 228, 24));
}

TEST(Controls, ElasticButtonReportsButtonShiftAndTwips) {
  test::FakeScreen screen;
  TestForm form;
  ElasticButton button(&form);
  button.SetName("VSEBtn", 10);
  button.Move(120, 120, 1455, 375);
  form.Show();
  QSignalSpy up(&button, &ElasticButton::MouseUp), down(&button, &ElasticButton::MouseDown);

  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
  ASSERT_EQ(up.count(), 1);
  EXPECT_EQ(up[0][0].toInt(), 10);  // index
  EXPECT_EQ(up[0][1].toInt(), 1);   // left button
  EXPECT_EQ(up[0][2].toInt(), 0);
  // Positions come in twips within the button: 10 x 15 = 150 and 5 x 15 = 75.
  EXPECT_DOUBLE_EQ(up[0][3].toDouble(), 150);
  EXPECT_DOUBLE_EQ(up[0][4].toDouble(), 75);
  EXPECT_EQ(down.count(), 1);

  QTest::mouseClick(&button, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(3, 3));
  EXPECT_EQ(up[1][1].toInt(), 2);
  // The shift argument adds 1 for Shift and 2 for Ctrl, so both together give 3.
  EXPECT_EQ(up[1][2].toInt(), 3);

  // Pressed inside, released outside: the point lies outside the button.
  QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(200, 5));
  EXPECT_GT(up[2][3].toDouble(), button.Width());
}

TEST(Controls, ElasticButtonReportsKeysAndLeavesThemToTheForm) {
  TestForm form;
  ElasticButton button(&form);
  button.SetName("VSEBtn", 0);
  form.Show();
  QSignalSpy keyDown(&button, &ElasticButton::KeyDown), keyUp(&button, &ElasticButton::KeyUp);
  QSignalSpy clicked(&button, &QPushButton::clicked);
  QTest::keyClick(&button, Qt::Key_Return);
  QTest::keyClick(&button, Qt::Key_Space, Qt::ShiftModifier);
  QTest::keyClick(&button, Qt::Key_A);
  // The shift key itself comes as a key too, as on the platform the forms were made for.
  auto codes = [](const QSignalSpy& spy) {
    std::vector<std::pair<int, int>> out;
    for (const auto& args : spy) out.emplace_back(args[1].toInt(), args[2].toInt());
    return out;
  };
  using Codes = std::vector<std::pair<int, int>>;
  // With a modifier given, keyClick presses Shift, presses and releases Space, then releases
  // Shift. The state already counts Shift when its own press arrives (16, 1) and no longer when
  // its release does (16, 0).
  EXPECT_EQ(codes(keyDown), (Codes{{13, 0}, {16, 1}, {32, 1}, {65, 0}}));
  EXPECT_EQ(codes(keyUp), (Codes{{13, 0}, {32, 1}, {16, 0}, {65, 0}}));
  EXPECT_EQ(clicked.count(), 1);  // Space is the button's own; Enter is left to the form
}

TEST(Controls, PanelMouseUpWithControl) {
  TestForm form;
  ElasticPanel panel(&form);
  panel.SetName("VSE", 10);
  panel.Move(0, 0, 6240, 2490);
  panel.SetCaption("Ver.\r 1.2.3");
  form.Show();
  QSignalSpy up(&panel, &ElasticPanel::MouseUp);
  QTest::mouseClick(&panel, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 40));
  ASSERT_EQ(up.count(), 1);
  EXPECT_EQ(up[0][0].toInt(), 10);
  EXPECT_EQ(up[0][1].toInt(), 1);
  EXPECT_EQ(up[0][2].toInt(), 2);
}

TEST(Controls, CommandButtonClicksOnEnterAndSpace) {
  TestForm form;
  CommandButton button(&form);
  button.SetName("cmd", 1);
  form.Show();
  QSignalSpy click(&button, &CommandButton::Click);
  QTest::keyClick(&button, Qt::Key_Return);
  // Enter on the keypad carries KeypadModifier, which must not stop it from counting as a plain
  // Enter.
  QTest::keyClick(&button, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(&button, Qt::Key_Space);
  QTest::keyClick(&button, Qt::Key_Return, Qt::ShiftModifier);  // not a plain Enter
  ASSERT_EQ(click.count(), 3);
  EXPECT_EQ(click[0][0].toInt(), 1);
}

TEST(Controls, CheckAndOptionClickOnEveryChange) {
  TestForm form;
  CheckBox box(&form);
  box.SetName("Check0", 4);
  QSignalSpy boxClick(&box, &CheckBox::Click);
  box.SetValue(1);
  box.SetValue(1);  // no change, no click
  box.SetValue(0);
  // The box starts at 0, so 0 to 1 and 1 to 0 are the two changes, and setting the value from code
  // is enough to raise Click.
  EXPECT_EQ(boxClick.count(), 2);
  EXPECT_EQ(boxClick[0][0].toInt(), 4);

  OptionButton a(&form), b(&form);
  a.SetName("Option0", 0);
  b.SetName("Option0", 3);
  QSignalSpy aClick(&a, &OptionButton::Click), bClick(&b, &OptionButton::Click);
  a.SetValue(true);
  b.SetValue(true);
  EXPECT_FALSE(a.Value());
  // Choosing b cleared a, but being cleared raises no Click: the one signal of a is from its own
  // selection.
  EXPECT_EQ(aClick.count(), 1);
  EXPECT_EQ(bClick.count(), 1);
  // Qt ignores an attempt to uncheck the selected button of an exclusive group; here the selection
  // must really be cleared.
  b.SetValue(false);  // none selected now
  EXPECT_FALSE(a.Value());
  EXPECT_FALSE(b.Value());
  EXPECT_EQ(aClick.count(), 1);
}

TEST(Controls, CheckAndOptionPaintTheirBackColour) {
  TestForm form;
  CheckBox box(&form);
  OptionButton option(&form);
  // The casts give the list one element type, without which it could not be deduced.
  for (QWidget* w : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&option)}) {
    w->resize(200, 20);
  }
  box.SetBackColor(vbcolor::kPaleYellow);
  option.SetBackColor(vbcolor::kPaleYellow);
  for (QWidget* w : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&option)}) {
    // The control is painted straight into a picture, so the form need not be shown.
    const QImage image = w->grab().toImage();
    // Far right of the control, away from the indicator and the caption.
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() / 2), VbColor(vbcolor::kPaleYellow));
  }
}

TEST(Controls, ArrayLoadsCopiesOfItsFirstElement) {
  TestForm form;
  ControlArray<Label> lbl("lbl");
  Label& first = lbl.Add(0, &form);
  QFont font("IPAGothic");
  font.setPointSize(14);
  first.setFont(font);
  first.Move(120, 240, 1340, 400);
  first.SetCaption("見出し");
  first.SetBackColor(vbcolor::kPaleYellow);

  // Leaves 1 and 2 unused, so Count is 2 while UBound is 3.
  Label& copy = lbl.Load(3);
  EXPECT_EQ(copy.FullName(), "lbl(3)");
  EXPECT_EQ(copy.objectName(), "lbl(3)");
  EXPECT_EQ(copy.parentWidget(), &form);
  EXPECT_EQ(copy.Height(), 400);
  EXPECT_EQ(copy.Width(), 1340);
  EXPECT_EQ(copy.font().pointSize(), 14);
  EXPECT_EQ(copy.Caption(), "見出し");
  EXPECT_EQ(copy.BackColor(), vbcolor::kPaleYellow);
  EXPECT_FALSE(copy.Visible());
  EXPECT_TRUE(first.Visible());  // a control of a form not shown yet is still Visible
  EXPECT_EQ(lbl.Count(), 2);
  EXPECT_EQ(lbl.UBound(), 3);

  auto number = [](auto f) {
    try {
      f();
    } catch (const RuntimeError& e) {
      return e.Number();
    }
    // Stands for no error. The return type is deduced, so this has to be the same long type that
    // Number returns.
    return 0L;
  };
  // No element 1 was loaded, 3 is already there, and 0 came from Add rather than Load, so each
  // call fails with its own number.
  EXPECT_EQ(number([&] { lbl(1); }), 340);
  EXPECT_EQ(number([&] { lbl.Load(3); }), 360);
  EXPECT_EQ(number([&] { lbl.Unload(0); }), 362);
  lbl.Unload(3);
  EXPECT_FALSE(lbl.Exists(3));
}

TEST(Controls, NumberBoxKeepsWholeNumbers) {
  TestForm form;
  NumberBox box(&form);
  box.SetName("ImNumber", 0);
  box.SetValue(1);
  form.Show();
  box.setFocus();
  // With the 1 selected, typing replaces it; otherwise the digits would join it and the value
  // would not be 12.
  box.selectAll();
  QTest::keyClicks(&box, "12");
  EXPECT_EQ(box.Value(), 12);
  // Selected again, so a letter that was accepted would wipe out the 12.
  box.selectAll();
  QTest::keyClicks(&box, "x");
  EXPECT_EQ(box.Value(), 12);
}

}  // namespace
}  // namespace qxd
