/*
 * Checks the message boxes and the error record built on them. ScriptedDialogs stands in for the
 * screen and collects each box, so a test can count them and read text, title, icon and beep.
 */
#include "log/messages.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_dialogs.h"

namespace qxd {
namespace {

TEST(Messages, WarningAndReports) {
  test::ScriptedDialogs dialogs;
  MsgWarn("注意");
  ReportUnexpectedSelect("qxdmodu", 9, "registry", "mode", "3");
  ReportUnexpectedErc("qxdmodu", 1, "forml", "erc", "13");
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  for (const auto& b : dialogs.boxes) {
    EXPECT_TRUE(b.beeped);
    EXPECT_EQ(b.box.title, "確認");
    EXPECT_EQ(b.box.icon, MsgIcon::Exclamation);
    EXPECT_EQ(b.box.buttons, MsgButtons::OK);
  }
  EXPECT_EQ(dialogs.boxes[1].box.text, "予期しない select 文です。[qxdmodu] 9 (registry) mode = 3");
  EXPECT_EQ(dialogs.boxes[2].box.text, "予期しない erc です。[qxdmodu] 1 (forml) erc = 13");
}

TEST(Messages, ErrorConventionKeepsTheFirstError) {
  test::ScriptedDialogs dialogs;
  ErrorTriple quiet(false, "読めません。");
  quiet.Fail(53, "ファイルが見つかりません。");
  // The second error must change neither erc nor msg: the first one is kept.
  quiet.Fail(70, "書き込みできません。");
  EXPECT_EQ(quiet.erc, 53);
  EXPECT_EQ(quiet.msg, "読めません。ファイルが見つかりません。");
  EXPECT_TRUE(dialogs.boxes.empty());

  // The first argument decides whether a failure shows a box. The text is the prefix and the
  // detail joined, "x" and "d" giving "xd".
  ErrorTriple loud(true, "x");
  loud.Fail(53, "d");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "xd");
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認[QXD]");
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Critical);
  EXPECT_TRUE(dialogs.boxes[0].box.help);
  EXPECT_TRUE(dialogs.boxes[0].beeped);

  ErrorTriple always;
  always.erc = 5;
  // Unlike Fail, this replaces an error already held: 5 becomes 3024.
  always.FailAlways(3024, "e");
  EXPECT_EQ(always.erc, 3024);
}

TEST(Messages, SelectedIndex) {
  EXPECT_EQ(SelectedIndex({{0, false}, {1, false}}), -1);
  // The result is the number stored in the first selected pair, not its position: 4, though that
  // pair stands at position 1.
  EXPECT_EQ(SelectedIndex({{2, false}, {4, true}, {5, true}}), 4);
  EXPECT_EQ(SelectedIndex({}), -1);
}

}  // namespace
}  // namespace qxd
