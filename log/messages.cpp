/*
 * Puts warnings and errors on screen through the shared dialogs, a beep before each box, and keeps
 * a running error number and text for multi-step work.
 */
#include "log/messages.h"

#include "platform/dialogs.h"

namespace qxd {

void MsgWarn(const std::string& text) {
  TheDialogs().Beep();
  TheDialogs().MessageBox({text, "確認", MsgIcon::Exclamation, MsgButtons::OK, false});
}

void ReportUnexpectedSelect(const std::string& module, int no, const std::string& proc, const std::string& expr,
                            const std::string& value) {
  MsgWarn("予期しない select 文です。[" + module + "] " + std::to_string(no) + " (" + proc + ") " + expr + " = " +
          value);
}

void ReportUnexpectedErc(const std::string& module, int no, const std::string& proc, const std::string& expr,
                         const std::string& value) {
  MsgWarn("予期しない erc です。[" + module + "] " + std::to_string(no) + " (" + proc + ") " + expr + " = " + value);
}

void ShowErrorBox(const std::string& text) {
  TheDialogs().Beep();
  TheDialogs().MessageBox({text, "確認[QXD]", MsgIcon::Critical, MsgButtons::OK, true});
}

void ErrorTriple::Fail(long number, const std::string& description) {
  // The first failure wins: after Fail(5, "a"), Fail(7, "b") leaves 5 and "a" and, with showMsg
  // set, shows "a" again.
  if (erc == 0) {
    erc = number;
    msg += description;
  }
  if (showMsg) ShowErrorBox(msg);
}

void ErrorTriple::FailAlways(long number, const std::string& description) {
  // Replaces the number but appends to the text: 5 with "a" becomes 7 with "ab".
  erc = number;
  msg += description;
  if (showMsg) ShowErrorBox(msg);
}

// Returns the control's own index, not its position in the vector; the first one set wins, and -1
// means none is.
int SelectedIndex(const std::vector<ArrayControl>& controls) {
  for (const auto& c : controls)
    if (c.value) return c.index;
  return -1;
}

}  // namespace qxd
