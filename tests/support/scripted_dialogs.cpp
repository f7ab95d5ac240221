/*
 * Takes the place of the dialogs port and answers boxes and folder browsers from two separate
 * queues, recording what was asked. A beep is held back until the next box takes it, so the record
 * tells which box it announced.
 */
#include "tests/support/scripted_dialogs.h"

namespace qxd::test {

ScriptedDialogs::ScriptedDialogs() : override_(DialogsPort(), *this) {}
ScriptedDialogs::~ScriptedDialogs() = default;

int ScriptedDialogs::MessageBox(const MessageBoxSpec& box) {
  int code = 0;
  if (!answers_.empty()) {
    // The scripted code is given back as it is, whether or not the box has such a button.
    code = answers_.front();
    answers_.pop_front();
  } else {
    switch (box.buttons) {
      case MsgButtons::OK:
      case MsgButtons::OKCancel: code = answer::kOK; break;
      case MsgButtons::YesNo:
      case MsgButtons::YesNoCancel: code = answer::kYes; break;
      case MsgButtons::RetryCancel: code = answer::kRetry; break;
      case MsgButtons::AbortRetryIgnore: code = answer::kAbort; break;
    }
  }
  // The flag goes into the record and is then cleared, so one beep marks one box.
  boxes.push_back({box, pendingBeep_, code});
  pendingBeep_ = false;
  return code;
}

void ScriptedDialogs::Beep() {
  ++beeps;
  pendingBeep_ = true;
}

std::string ScriptedDialogs::ChooseFolder(const std::string& prompt, const std::string& start) {
  folderPrompts.push_back(prompt);
  folderStarts.push_back(start);
  // An empty queue counts as a cancel, so a browser without a script does not hold up the test.
  if (folders_.empty()) return {};
  std::string f = folders_.front();
  folders_.pop_front();
  return f;
}

void ScriptedDialogs::SetMousePointer(int pointer) { pointers.push_back(pointer); }

std::vector<std::string> ScriptedDialogs::Texts() const {
  std::vector<std::string> out;
  for (const auto& b : boxes) out.push_back(b.box.text);
  return out;
}

}  // namespace qxd::test
