// Dialogs for a run nobody watches (a scheduled maintenance): no box waits.
// Each box is written to a log through the given sink and sent as a desktop
// notification, and takes the answer that starts nothing more (No, Cancel,
// Abort, else OK). The folder browser is cancelled.
#pragma once

#include <functional>
#include <string>

#include "platform/dialogs.h"

namespace qxd {

class UnattendedDialogs : public Dialogs {
 public:
  explicit UnattendedDialogs(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
  int MessageBox(const MessageBoxSpec& box) override;
  void Beep() override {}
  std::string ChooseFolder(const std::string& prompt, const std::string& start) override;
  void SetMousePointer(int) override {}
  bool Unattended() const override { return true; }

  // The answer an unattended box takes.
  static int AnswerOf(MsgButtons buttons);

 private:
  std::function<void(const std::string&)> log_;
};

}  // namespace qxd
