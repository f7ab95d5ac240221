/*
 * Answers each message box at once, without waiting: the text goes to the log on one line and to
 * the notifier with its line breaks, then an answer is picked from the box or its buttons.
 */
#include "platform/unattended_dialogs.h"

#include "platform/notifications.h"
#include "platform/text.h"

namespace qxd {
namespace {

// One event is one log line: the box's line breaks become blanks.
std::string OneLine(const std::string& text) { return ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", " "), "\r", " "), "\n", " "); }

}  // namespace

int UnattendedDialogs::AnswerOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::OK: return answer::kOK;
    case MsgButtons::OKCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel: return answer::kCancel;
    case MsgButtons::AbortRetryIgnore: return answer::kAbort;
    case MsgButtons::YesNo: return answer::kNo;
  }
  // Reached only for a value outside the cases above.
  return answer::kOK;
}

int UnattendedDialogs::MessageBox(const MessageBoxSpec& box) {
  const std::string title = box.title.empty() ? kDefaultBoxTitle : box.title;
  if (log_) log_(OneLine(box.text));
  TheNotifier().Notify(title, box.text);
  // A nonzero answer set in the box goes before the one derived from its buttons.
  return box.unattendedAnswer ? box.unattendedAnswer : AnswerOf(box.buttons);
}

std::string UnattendedDialogs::ChooseFolder(const std::string& prompt, const std::string&) {
  if (log_) log_("ﾌｫﾙﾀﾞ選択(表示なし):" + OneLine(prompt));
  return "";
}

}  // namespace qxd
