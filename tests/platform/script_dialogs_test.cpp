/*
 * Checks dialogs answered from a script file, which one environment variable names while another
 * names the log. Script lines are used up in order, and beeps, boxes and folder choices are each
 * logged on one line.
 */
#include "platform/script_dialogs.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

TEST(ScriptDialogs, AnswersFromTheScriptAndRecordsEveryBox) {
  TempDir dir;
  // Both line endings occur; "folder" without a path stands for a cancelled browser.
  WriteFile(dir / "script", "answer 7\r\nfolder /media/cd\nfolder\n");
  const std::string scriptPath = dir / "script", logPath = dir / "log";
  ScopedEnv script("QXD_DIALOG_SCRIPT", scriptPath.c_str());
  ScopedEnv log("QXD_DIALOG_LOG", logPath.c_str());
  auto d = ScriptDialogsFromEnvironment();
  ASSERT_TRUE(d);
  d->Beep();
  EXPECT_EQ(d->MessageBox({"a\rb", "確認", MsgIcon::Question, MsgButtons::YesNoCancel, false}), answer::kNo);
  // The next line is a folder, not an answer, so the box falls back to Yes and leaves that line
  // for ChooseFolder.
  EXPECT_EQ(d->MessageBox({"c", "確認", MsgIcon::Question, MsgButtons::YesNoCancel, false}), answer::kYes);
  EXPECT_EQ(d->ChooseFolder("p", "/"), "/media/cd");
  EXPECT_EQ(d->ChooseFolder("p", "/"), "");
  // The script is used up, which also counts as cancelled.
  EXPECT_EQ(d->ChooseFolder("p", "/"), "");
  EXPECT_EQ(ReadFile(dir / "log"),
            "beep\nbox\t確認\tquestion\ta\\rb\t7\nbox\t確認\tquestion\tc\t6\nfolder\tp\t/\t/media/cd\n"
            "folder\tp\t/\t\nfolder\tp\t/\t\n");
}

TEST(ScriptDialogs, NoneWithoutTheEnvironment) {
  ScopedEnv script("QXD_DIALOG_SCRIPT", nullptr);
  ScopedEnv log("QXD_DIALOG_LOG", nullptr);
  EXPECT_FALSE(ScriptDialogsFromEnvironment());
}

}  // namespace
}  // namespace qxd::test
