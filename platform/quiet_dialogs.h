// Dialogs nobody answers: for the suite's other programs and the admin tools,
// which read the suite's configuration without a user to press a button. A box
// gets OK, the folder browser is cancelled.
#pragma once

#include <string>

#include "platform/dialogs.h"

namespace qxd {

class QuietDialogs : public Dialogs {
 public:
  int MessageBox(const MessageBoxSpec&) override { return answer::kOK; }
  void Beep() override {}
  std::string ChooseFolder(const std::string&, const std::string&) override { return ""; }
  void SetMousePointer(int) override {}
};

}  // namespace qxd
