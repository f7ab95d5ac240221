// Dialogs that record every box and answer from a script instead of a user.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace qxd::test {

struct RecordedBox {
  MessageBoxSpec box;
  bool beeped = false;  // a beep came right before the box
  int answered = 0;
};

class ScriptedDialogs : public Dialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  int MessageBox(const MessageBoxSpec& box) override;
  void Beep() override;
  std::string ChooseFolder(const std::string& prompt, const std::string& start) override;
  void SetMousePointer(int pointer) override;

  // Answers for the next boxes, in order; a box without a scripted answer gets
  // its first button (OK, Yes, Retry or Abort).
  void Answer(int code) { answers_.push_back(code); }
  // Folders for the next folder browsers; "" is a cancel.
  void ChooseNext(std::string folder) { folders_.push_back(std::move(folder)); }

  std::vector<RecordedBox> boxes;
  std::vector<std::string> folderPrompts;
  std::vector<std::string> folderStarts;  // the start folder of each browser
  std::vector<int> pointers;
  int beeps = 0;

  // Texts of all boxes, in order.
  std::vector<std::string> Texts() const;

 private:
  std::deque<int> answers_;
  std::deque<std::string> folders_;
  bool pendingBeep_ = false;
  PortOverride<Dialogs> override_;
};

}  // namespace qxd::test
