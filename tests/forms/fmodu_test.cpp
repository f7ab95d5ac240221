// FModu and its builder FModuShow.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <functional>

#include "forms/fmodu_show.h"
#include "forms/icons.h"
#include "log/run_state.h"
#include "settings/fonts.h"
#include "tests/support/fake_screen.h"
#include "tests/support/scripted_dialogs.h"

namespace qxd {
namespace {

// Builds the message dialog from requests and checks its layout, captions, tab order, icon and
// answers. Layout tests go through Build, which fills a dialog without showing it; tests of the
// answers go through Shown, which calls FModuShow and works the dialog from a timer. The builder
// takes the character width from the shared font settings and the icon from the run state, so both
// are reset before each test and must be changed before Build. Message boxes raised by the dialog
// are collected in dialogs.
class FModuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    ResetFontSettings();
  }
  void TearDown() override { ResetRunState(); }

  // Builds a dialog without showing it.
  std::unique_ptr<FModu> Build(const FModuRequest& r) {
    auto form = std::make_unique<FModu>();
    FModuBuild(*form, r);
    return form;
  }

  test::FakeScreen screen{1280, 1024};
  test::ScriptedDialogs dialogs;
};

// A click on the box or button part of a check box or option.
void ClickIndicator(QWidget& w) {
  // The point is given because the default click goes to the widget's centre, which can lie beyond
  // a short caption, where Qt's check boxes and options do not react.
  QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w.height() / 2));
}

// Runs FModuShow while act works the dialog once it is on the screen.
struct Shown {
  // FModuShow writes its answers back into these fields, so after Run they hold the results and no
  // longer the request.
  std::string message, buttons, texts, options, checks, checkMode = "0", title = "題";
  short buttonMode = 0, textMode = 0, optionMode = 0;
  long height = 400, rowGap = 120, columnGap = 120;
  short result = 0;

  // FModuShow returns only once the dialog is closed, so act must close it or press a button. The
  // first poll is queued before the call and repeats each millisecond until a visible FModu is
  // found; it is not queued again after that, so act runs once.
  void Run(std::function<void(FModu&)> act) {
    std::function<void()> poll = [&] {
      for (Form* f : LoadedForms())
        if (auto* d = dynamic_cast<FModu*>(f); d && d->isVisible()) {
          act(*d);
          return;
        }
      QTimer::singleShot(1, poll);
    };
    QTimer::singleShot(0, poll);
    result = FModuShow(message, buttons, buttonMode, texts, textMode, options, optionMode, checks, checkMode, title,
                       height, rowGap, columnGap);
  }
};

TEST_F(FModuTest, WidthsComeFromCp932Bytes) {
  auto form = Build({.message = "標準改訂", .buttons = "OK"});
  // A width is (bytes + 8) * character width + 2 * 120. The default size 11 gives 11 * 20 / 2 =
  // 110, so 8 bytes make 16 * 110 + 240 = 2000.
  EXPECT_EQ(form->lbl(0).Width(), 2000);  // four double-byte characters
  EXPECT_EQ(form->cmd(0).Width(), 1340);  // (2 + 8) * 110 + 2 * 120
  EXPECT_EQ(form->cmd(0).Height(), 400);
  EXPECT_EQ(form->lbl(0).Caption(), "標準改訂");

  // Half-width katakana count one byte; trailing blanks widen without showing.
  auto kana = Build({.message = "ﾒﾝﾃﾅﾝｽ  ", .buttons = "OK"});
  EXPECT_EQ(kana->lbl(0).Width(), (8 + 8) * 110 + 240);
  EXPECT_EQ(kana->lbl(0).Caption(), "ﾒﾝﾃﾅﾝｽ");

  // A larger or bold font changes the character width: Int(14 * 20 / 2) - 8 * 1 = 132.
  TheFontSettings().size = "14";
  TheFontSettings().bold = "1";
  auto bold = Build({.buttons = "OK"});
  EXPECT_EQ(bold->cmd(0).Width(), 10 * 132 + 240);
  EXPECT_TRUE(bold->cmd(0).font().bold());
}

// The CR separates lines, so "A\r" gives two labels. Each row takes 400 of height and 120 of gap:
// tops at 120, 640 and 1160.
TEST_F(FModuTest, AMessageEndingInCrHasAnEmptyLastLine) {
  auto form = Build({.message = "A\r", .buttons = "OK"});
  ASSERT_TRUE(form->lbl.Exists(1));
  EXPECT_EQ(form->lbl(1).Caption(), "");
  EXPECT_TRUE(form->lbl(1).Visible());
  EXPECT_EQ(form->lbl(0).Top(), 120);
  EXPECT_EQ(form->lbl(1).Top(), 640);
  EXPECT_EQ(form->cmd(0).Top(), 1160);  // two rows lower
  EXPECT_EQ(form->cmd(0).Left(), 120);
  // y after the buttons is 1680; the right edge 1580.
  EXPECT_EQ(form->Height(), 1680 + 510);
  // 1700 twips are no whole number of 15-twip pixels; 113 pixels give 1695.
  EXPECT_EQ(form->Width(), 1695);  // 1580 + 120 at whole pixels
  EXPECT_EQ(form->Caption(), "");
  EXPECT_FALSE(form->Visible());
}

TEST_F(FModuTest, AButtonRowIsCentredAndTheMarkedButtonComesFirst) {
  // Forty bytes of message: 5520 wide, right edge 5760. Buttons 1560 + 2000.
  auto form = Build({.message = "メンテナンスは正常に完了しました。お疲れ", .buttons = "終了\r-起動する"});
  ASSERT_EQ(form->lbl(0).Width(), 5520);
  // The button row ends at 3920, gap included, so d is 1840 and both buttons move right by 920, to
  // 1040 and 2720. The "-" mark is neither shown nor counted in the width.
  const double d = 5760 - (1800 + 120 + 2000);
  EXPECT_EQ(form->cmd(0).Left(), 120 + d / 2);
  EXPECT_EQ(form->cmd(1).Left(), 1800 + d / 2);
  EXPECT_EQ(form->cmd(1).Caption(), "起動する");
  EXPECT_EQ(form->TabIndex(form->cmd(1)), 0);
  form->Show();
  EXPECT_EQ(form->focusWidget(), &form->cmd(1));
}

// The units digit of a mode is the number of items per row. With "2" the third check box wraps to
// the second row and leaves a place free there, which the button takes.
TEST_F(FModuTest, RowsOfNAndTheNextKindOnTheSameRow) {
  auto form = Build({.buttons = "OK", .checks = "a\rb\rc", .checkMode = "2"});
  EXPECT_EQ(form->chk(0).Left(), 120);
  EXPECT_EQ(form->chk(1).Left(), 120 + 1230 + 120);
  EXPECT_EQ(form->chk(1).Top(), 120);
  EXPECT_EQ(form->chk(2).Left(), 120);
  EXPECT_EQ(form->chk(2).Top(), 640);
  // After a partly filled last row the buttons start on that row.
  EXPECT_EQ(form->cmd(0).Top(), 640);
  EXPECT_EQ(form->cmd(0).Left(), 120 + 1230 + 120);
}

// Here the last text row is full, so the buttons begin on a new row, unlike after a partly filled
// one. Mode 31 splits into kind 3 and one item per row; mode 1 has kind 0.
TEST_F(FModuTest, OneItemPerRow) {
  auto form = Build({.buttons = "一\r二", .buttonMode = 31, .texts = "x\r-y", .textMode = 1});
  EXPECT_EQ(form->txt(1).Top(), 640);
  EXPECT_EQ(form->txt(1).Text(), "y");
  EXPECT_EQ(form->cmd(0).Top(), 1160);
  EXPECT_EQ(form->cmd(1).Top(), 1680);
  EXPECT_EQ(form->cmd(1).Left(), 120);  // a column is not centred
  EXPECT_EQ(form->intCmdMode, 3);
  EXPECT_EQ(form->intTxtMode, 0);
  // A button comes before any text box; the marked text box next.
  EXPECT_EQ(form->TabIndex(form->cmd(0)), 0);
  EXPECT_EQ(form->TabIndex(form->txt(1)), 1);
}

// An item starting with "_" becomes the next free label, here lbl(1) after the message, and takes
// a row but no option index: P is still opt(0). The "-" selects Q.
TEST_F(FModuTest, HeadingsAndTheSelectedOption) {
  auto form = Build({.message = "メッセージ", .buttons = "OK", .options = "_heading\rP\r-Q", .optionMode = 1});
  ASSERT_TRUE(form->lbl.Exists(1));
  EXPECT_EQ(form->lbl(1).Caption(), "heading");
  EXPECT_EQ(form->lbl(1).Top(), 640);
  EXPECT_EQ(form->lbl(1).Width(), (7 + 8) * 110 + 240);
  EXPECT_EQ(form->opt.Count(), 2);
  EXPECT_EQ(form->opt(0).Caption(), "P");
  EXPECT_EQ(form->opt(0).Top(), 1160);
  EXPECT_FALSE(form->opt(0).Value());
  EXPECT_TRUE(form->opt(1).Value());
  EXPECT_EQ(form->opt(1).Caption(), "Q");
}

TEST_F(FModuTest, UnusedKindsStayHidden) {
  auto form = Build({.buttons = "OK"});
  // Element 0 of each array exists even when its kind was not requested, so code that uses it must
  // not take its existence for a request.
  EXPECT_FALSE(form->lbl(0).Visible());
  EXPECT_FALSE(form->txt(0).Visible());
  EXPECT_FALSE(form->opt(0).Visible());
  EXPECT_FALSE(form->chk(0).Visible());
  EXPECT_FALSE(form->Cmb(0).Visible());
  EXPECT_TRUE(form->cmd(0).Visible());
}

TEST_F(FModuTest, ThePressedButtonAndTheEntries) {
  Shown s;
  s.message = "入力";
  s.buttons = "OK\rやめる";
  s.texts = "abc\r";
  s.options = "P\rQ";
  s.checks = "-X\rY";
  s.Run([](FModu& d) {
    d.txt(1).SetText("二行目");
    d.opt(1).SetValue(true);
    QTest::mouseClick(&d.cmd(1), Qt::LeftButton);
  });
  // The result and buttonMode both carry the index of the pressed button. checkMode comes back as
  // one digit per check box: X on and Y off give "10".
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.buttonMode, 1);
  EXPECT_EQ(s.texts, "abc\r二行目");
  EXPECT_EQ(s.optionMode, 1);
  EXPECT_EQ(s.checkMode, "10");
  EXPECT_TRUE(LoadedForms().empty());
}

TEST_F(FModuTest, WithoutOtherKindsTheHiddenElementsAnswer) {
  Shown s;
  s.message = "完了";
  s.buttons = "OK";
  s.Run([](FModu& d) { QTest::keyClick(&d.cmd(0), Qt::Key_Return); });
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.checkMode, "0");  // the hidden check box
  EXPECT_EQ(s.texts, "");
  EXPECT_EQ(s.optionMode, -1);  // the hidden option is not selected
}

// Closing the window overwrites the request fields too. optionMode is then 0, which otherwise
// means the first option, so a caller has to look at the result before the entries.
TEST_F(FModuTest, ClosingTheWindowReturnsMinusOne) {
  Shown s;
  s.message = "完了";
  s.buttons = "終了\r-起動";
  s.texts = "keep";
  s.checks = "X";
  s.checkMode = "11";
  s.optionMode = 7;
  s.Run([](FModu& d) { d.close(); });
  EXPECT_EQ(s.result, -1);
  EXPECT_EQ(s.buttonMode, -1);
  EXPECT_EQ(s.texts, "");
  EXPECT_EQ(s.checkMode, "");
  EXPECT_EQ(s.optionMode, 0);
}

// Mode "10" has kind 1: checking one of the first two boxes clears and disables the other, and
// unchecking it enables the other again. This hangs on the click, not on the value set by the
// builder.
TEST_F(FModuTest, CheckModeOneMakesTheFirstTwoExcludeEachOther) {
  auto form = Build({.buttons = "OK", .checks = "-X\rY", .checkMode = "10"});
  EXPECT_EQ(form->intChkMode, 1);
  EXPECT_EQ(form->chk(0).Value(), 1);  // set during the build: no exclusion yet
  EXPECT_TRUE(form->chk(1).Enabled());
  form->Show();
  ClickIndicator(form->chk(1));
  EXPECT_EQ(form->chk(1).Value(), 1);
  EXPECT_EQ(form->chk(0).Value(), 0);
  EXPECT_FALSE(form->chk(0).Enabled());
  ClickIndicator(form->chk(1));
  EXPECT_EQ(form->chk(1).Value(), 0);
  EXPECT_TRUE(form->chk(0).Enabled());
  EXPECT_TRUE(dialogs.boxes.empty());

  // A single check box has no partner: nothing happens.
  auto single = Build({.buttons = "OK", .checks = "X", .checkMode = "10"});
  single->Show();
  ClickIndicator(single->chk(0));
  EXPECT_EQ(single->chk(0).Value(), 1);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Kind 1 knows check boxes 0 and 1, so index 2 is reported; kind 2 is unknown to both click
// handlers. Each click adds one box, in click order.
TEST_F(FModuTest, UnexpectedModesAndIndexesAreReported) {
  auto three = Build({.buttons = "OK", .checks = "X\rY\rZ", .checkMode = "10"});
  three->Show();
  ClickIndicator(three->chk(2));
  auto other = Build({.buttons = "OK", .options = "P\rQ", .optionMode = 20, .checks = "X", .checkMode = "20"});
  other->Show();
  ClickIndicator(other->chk(0));
  ClickIndicator(other->opt(1));
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{
                                 "予期しない select 文です。[fmodu] 1 (chk_click) index = 2",
                                 "予期しない select 文です。[fmodu] 2 (chk_click) intchkmode = 2",
                                 "予期しない select 文です。[fmodu] 4 (opt_click) intoptmode = 2",
                             }));
}

TEST_F(FModuTest, ATextBoxIsWhiteWhileItHasTheFocus) {
  auto form = Build({.buttons = "OK", .texts = "a\rb"});
  // A colour other than white is needed to tell that the old colour comes back when the focus
  // leaves.
  form->txt(0).SetBackColor(vbcolor::kPaleYellow);
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->txt(0).setFocus();
  EXPECT_EQ(form->txt(0).BackColor(), vbcolor::kWhite);
  EXPECT_EQ(form->txt(0).palette().color(QPalette::Base), QColor(255, 255, 255));
  form->txt(1).setFocus();
  EXPECT_EQ(form->txt(0).BackColor(), vbcolor::kPaleYellow);
  EXPECT_EQ(form->txt(1).BackColor(), vbcolor::kWhite);
}

TEST_F(FModuTest, TheEditionsIcon) {
  for (int edition : {0, 6, 19}) {
    // Run is qualified because inside a test body the plain name would find the Run member of
    // testing::Test.
    qxd::Run().EditionNo = edition;
    auto form = Build({.buttons = "OK"});
    // Copies of one QIcon share a cache key, so equal keys show that the very same icon was set.
    EXPECT_EQ(form->windowIcon().cacheKey(), IconResource(1000 + edition).cacheKey()) << edition;
  }
  qxd::Run().EditionNo = 5;  // keeps its own
  auto own = Build({.buttons = "OK"});
  EXPECT_EQ(own->windowIcon().cacheKey(), DialogIcon().cacheKey());
  EXPECT_FALSE(IconResourceExists(1005));
  EXPECT_TRUE(IconResourceExists(1000));
  EXPECT_TRUE(IconResourceExists(1019));
  qxd::Run().EditionNo = 20;
  try {
    Build({.buttons = "OK"});
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 326);
  }
}

TEST_F(FModuTest, LayoutOverflowPassesToTheCaller) {
  try {
    // The gap alone fits into 32 bits, but margin, button and second gap add up to 4,000,001,340,
    // above 2,147,483,647.
    Build({.buttons = "OK", .columnGap = 2000000000});
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 6);
  }
  EXPECT_TRUE(LoadedForms().empty());
}

// The completion messages of the maintenance, as the completion shows them.
TEST_F(FModuTest, CompletionMessagesFitTheirControls) {
  const std::vector<FModuRequest> requests = {
      {.message =
           "Tallyraのメンテナンスは正常に完了しました。\r 開始日時 2026/12/18 9:05:03\r 終了日時 2026/12/18 9:41:27",
       .buttons = "終了\r-Tallyraを起動",
       .title = "メンテナンスの完了"},
      {.message =
           "Tallyraのメンテナンスは正常に完了しました。\r 開始日時 2026/12/18 9:05:03\r 終了日時 2026/12/18 9:41:27",
       .buttons = "終了",
       .title = "メンテナンスの完了"},
      {.message = " メンテナンスが完了しました。\r\r　ゼフィルⅡ メンテナンス\r 　[完了]　2026/12/18 09:41:27\r",
       .buttons = "OK",
       .title = "メンテナンス完了"},
  };
  for (const FModuRequest& r : requests) {
    SCOPED_TRACE(r.title);
    auto form = Build(r);
    form->Show();
    for (Label* l : form->lbl.Elements()) {
      const QFontMetrics m(l->font());
      // The family is checked with the measurements because the widths are computed from bytes,
      // which suits a fixed-pitch font; another font could make the text wider than its label.
      EXPECT_EQ(l->font().family(), "IPAGothic");
      EXPECT_LE(m.horizontalAdvance(l->text()), l->width()) << l->Caption();
      EXPECT_LE(m.height(), l->height());
    }
    for (CommandButton* b : form->cmd.Elements()) {
      if (!b->Visible()) continue;
      EXPECT_LE(b->sizeHint().width(), b->width() + 2) << b->Caption();
      EXPECT_LE(b->geometry().right(), form->width());
      EXPECT_LE(b->geometry().bottom(), form->height());
    }
    EXPECT_EQ(form->Caption(), r.title);
  }
}

}  // namespace
}  // namespace qxd
