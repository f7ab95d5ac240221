// Message boxes outside the forms: the warning box, the reports of an
// unexpected case or error code, and the error convention with its box.
#pragma once

#include <string>
#include <vector>

namespace qxd {

// Beep, then a warning box titled "確認" with OK.
void MsgWarn(const std::string& text);

// "予期しない select 文です。[module] no (proc) expr = " & value, as a warning box.
void ReportUnexpectedSelect(const std::string& module, int no, const std::string& proc, const std::string& expr,
                            const std::string& value);
// "予期しない erc です。[module] no (proc) expr = " & value, as a warning box.
void ReportUnexpectedErc(const std::string& module, int no, const std::string& proc, const std::string& expr,
                         const std::string& value);

// Beep, then the error-convention box: critical icon, OK and Help, title "確認[QXD]".
void ShowErrorBox(const std::string& text);

// The error convention of procedures that report failures to their caller:
// erc (0 while all is well), whether the procedure shows the error itself, and
// a message prefix to which the error description is appended.
struct ErrorTriple {
  long erc = 0;
  bool showMsg = false;
  std::string msg;

  ErrorTriple() = default;
  ErrorTriple(bool show, std::string prefix = {}) : showMsg(show), msg(std::move(prefix)) {}

  // A failure: erc becomes number if it is still 0 and the description is
  // appended to msg; with showMsg the box shows msg.
  void Fail(long number, const std::string& description);
  // The same, but erc becomes number whatever it was.
  void FailAlways(long number, const std::string& description);
  bool Ok() const { return erc == 0; }
};

// One control of a control array: its index and whether its value is set.
struct ArrayControl {
  int index = 0;
  bool value = false;
};

// Index of the first control, in collection order, whose value is set; -1 when none is.
int SelectedIndex(const std::vector<ArrayControl>& controls);

}  // namespace qxd
