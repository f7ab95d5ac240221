// The real Qt message boxes, opened offscreen and answered by pressing their
// buttons and keys from a timer while the box runs its own event loop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "platform/dialogs.h"

namespace qxd {
namespace {

// Compares the whole caption with its mnemonic, as in "はい(&Y)"; null when no button has it.
QAbstractButton* ButtonCalled(QMessageBox& box, const QString& caption) {
  for (QAbstractButton* b : box.buttons())
    if (b->text() == caption) return b;
  return nullptr;
}

// Sorted, because the order of buttons() is not what is tested; expected captions must be sorted
// the same way before comparing.
QStringList Captions(QMessageBox& box) {
  QStringList out;
  for (QAbstractButton* b : box.buttons()) out << b->text();
  out.sort();
  return out;
}

// Runs step on the box once it is open. A box that does not open, or is still
// open five seconds later, is a failure; it is answered with its first button
// so the test ends.
void WhenOpen(std::function<void(QMessageBox&)> step) {
  // Call WhenOpen before MessageBox, which blocks: the timer then fires from the box's own event
  // loop. The timer has no parent and deletes itself on either way out.
  auto* poll = new QTimer;
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(poll, &QTimer::timeout, [poll, started, step] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (started->elapsed() > 5000) {
      poll->deleteLater();
      ADD_FAILURE() << "no box opened";
      if (box && !box->buttons().isEmpty()) box->buttons().front()->click();
      return;
    }
    // The box may not exist yet or not be shown yet; the next tick looks again.
    if (!box || !box->isVisible()) return;
    // deleteLater takes effect only back in the event loop, so the timer is stopped first.
    // Otherwise a step that processes events could be started a second time.
    poll->stop();
    poll->deleteLater();
    // The box is the context object, so this guard vanishes with it and a box answered in time
    // reports nothing.
    QTimer::singleShot(5000, box, [box] {
      ADD_FAILURE() << "the box is still open";
      box->buttons().front()->click();
    });
    step(*box);
  });
  poll->start(5);
}

// Later steps on the same box, from its event loop.
void Later(QMessageBox& box, std::function<void(QMessageBox&)> step) {
  // The delay lets the event loop handle what the earlier step set off, such as a close. Tied to
  // the box, the call is dropped if the box is destroyed first, which keeps the reference valid.
  QTimer::singleShot(50, &box, [&box, step] { step(box); });
}

MessageBoxSpec Spec(MsgButtons buttons, MsgIcon icon = MsgIcon::Exclamation, bool help = false) {
  return {"本文", "確認", icon, buttons, help};
}

TEST(QtDialogs, ButtonsGiveTheirAnswerCodes) {
  struct Case {
    MsgButtons buttons;
    QStringList captions;
    QString press;
    int answer;
  } cases[] = {
      {MsgButtons::OK, {"OK"}, "OK", answer::kOK},
      {MsgButtons::OKCancel, {"OK", "キャンセル"}, "キャンセル", answer::kCancel},
      {MsgButtons::YesNo, {"いいえ(&N)", "はい(&Y)"}, "はい(&Y)", answer::kYes},
      {MsgButtons::YesNo, {"いいえ(&N)", "はい(&Y)"}, "いいえ(&N)", answer::kNo},
      {MsgButtons::YesNoCancel, {"いいえ(&N)", "はい(&Y)", "キャンセル"}, "いいえ(&N)", answer::kNo},
      {MsgButtons::RetryCancel, {"キャンセル", "再試行(&R)"}, "再試行(&R)", answer::kRetry},
      {MsgButtons::AbortRetryIgnore, {"中止(&A)", "再試行(&R)", "無視(&I)"}, "中止(&A)", answer::kAbort},
      {MsgButtons::AbortRetryIgnore, {"中止(&A)", "再試行(&R)", "無視(&I)"}, "無視(&I)", answer::kIgnore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press.toStdString());
    QStringList captions = c.captions;
    captions.sort();
    // The step runs inside the MessageBox call below, so capturing locals by reference holds.
    WhenOpen([&](QMessageBox& box) {
      EXPECT_EQ(Captions(box), captions);
      QAbstractButton* b = ButtonCalled(box, c.press);
      // ASSERT_TRUE leaves only this lambda. The box then stays open until the five-second guard
      // presses its first button.
      ASSERT_TRUE(b);
      b->click();
    });
    EXPECT_EQ(QtDialogs().MessageBox(Spec(c.buttons)), c.answer);
  }
}

TEST(QtDialogs, IconsTitlesAndPlainText) {
  struct Case {
    MsgIcon icon;
    QMessageBox::Icon shown;
  } cases[] = {{MsgIcon::Critical, QMessageBox::Critical},
               {MsgIcon::Exclamation, QMessageBox::Warning},
               {MsgIcon::Question, QMessageBox::Question},
               {MsgIcon::Information, QMessageBox::Information},
               {MsgIcon::None, QMessageBox::NoIcon}};
  for (const auto& c : cases) {
    WhenOpen([&](QMessageBox& box) {
      EXPECT_EQ(box.icon(), c.shown);
      EXPECT_EQ(box.windowTitle(), "確認[QXD]");
      box.buttons().front()->click();
    });
    QtDialogs().MessageBox({"x", "確認[QXD]", c.icon, MsgButtons::OK, false});
  }
  // No title gives the tool's name; "<b>" in a text is no markup.
  WhenOpen([](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), "QXD");
    // Qt's internal object name for the text label of a message box.
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The lone carriage return reaches the label unchanged.
    EXPECT_EQ(label->text(), "値 = <b>x</b>\r次の行");
    box.buttons().front()->click();
  });
  QtDialogs().MessageBox({"値 = <b>x</b>\r次の行", "", MsgIcon::None, MsgButtons::OK, false});
}

TEST(QtDialogs, HelpNeitherClosesNorAnswers) {
  // Counts finished signals, so a box that closed and came back would show up even though it is
  // visible again.
  int closings = 0;
  WhenOpen([&](QMessageBox& box) {
    QObject::connect(&box, &QDialog::finished, [&] { ++closings; });
    EXPECT_EQ(Captions(box), (QStringList{"OK", "ヘルプ"}));
    ButtonCalled(box, "ヘルプ")->click();
    // Checked later and not right after the click, so that a close caused by the help button would
    // have happened by then.
    Later(box, [&](QMessageBox& b) {
      EXPECT_TRUE(b.isVisible());
      EXPECT_EQ(closings, 0);
      ButtonCalled(b, "OK")->click();
    });
  });
  EXPECT_EQ(QtDialogs().MessageBox({"エラー", "確認[QXD]", MsgIcon::Critical, MsgButtons::OK, true}), answer::kOK);
  // The single closing comes from OK.
  EXPECT_EQ(closings, 1);
}

TEST(QtDialogs, ReturnTakesTheFirstButtonAndEscapeOnlyCancels) {
  struct Case {
    MsgButtons buttons;
    int key;
    int answer;
  } cases[] = {
      {MsgButtons::YesNo, Qt::Key_Return, answer::kYes},
      {MsgButtons::OKCancel, Qt::Key_Return, answer::kOK},
      {MsgButtons::OK, Qt::Key_Escape, answer::kOK},
      {MsgButtons::OKCancel, Qt::Key_Escape, answer::kCancel},
      {MsgButtons::YesNoCancel, Qt::Key_Escape, answer::kCancel},
      {MsgButtons::RetryCancel, Qt::Key_Escape, answer::kCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // The key goes to the box itself, not to a button, so the default and escape buttons set on
    // the box decide the answer.
    WhenOpen([&](QMessageBox& box) { QTest::keyClick(&box, static_cast<Qt::Key>(c.key)); });
    EXPECT_EQ(QtDialogs().MessageBox(Spec(c.buttons)), c.answer);
  }
  // Without a cancelling button neither Escape nor closing the window answers.
  struct Open {
    MsgButtons buttons;
    QString press;
    int answer;
  } open[] = {{MsgButtons::YesNo, "はい(&Y)", answer::kYes}, {MsgButtons::AbortRetryIgnore, "再試行(&R)", answer::kRetry}};
  // Both ways out are tried at once. The box must still be visible 50 ms later, and the button
  // pressed then must supply the answer, which shows that nothing was settled before. For YesNo
  // that is "はい(&Y)" giving kYes.
  for (const auto& c : open) {
    WhenOpen([&](QMessageBox& box) {
      QTest::keyClick(&box, Qt::Key_Escape);
      box.close();
      Later(box, [&](QMessageBox& b) {
        EXPECT_TRUE(b.isVisible());
        ButtonCalled(b, c.press)->click();
      });
    });
    EXPECT_EQ(QtDialogs().MessageBox(Spec(c.buttons)), c.answer);
  }
}

}  // namespace
}  // namespace qxd
