// What the detail-settings program is asked to do, from its command text: a
// mode letter ("s" from a detail button, "c" from the selection form's OK,
// "r" or none for the automatic mode), a kind digit, a blank and the data
// folder, as in "s1 /media/cdrom".
#pragma once

#include <string>

namespace qxd::qxs {

enum class Mode { Settings, Confirm, Automatic };

struct Request {
  bool valid = false;
  Mode mode = Mode::Settings;
  char letter = 0;  // 's', 'c', 'r' or 0
  char kind = 0;    // the kind digit: '1', '2', '0', '6', and '3' in the automatic mode
  std::string folder;
};

Request ParseRequest(const std::string& commandText);

// The kind's name as the window shows it ("" for a digit the suite does not use).
std::string KindName(char kind);

}  // namespace qxd::qxs
