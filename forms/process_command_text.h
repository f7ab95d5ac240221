// The command text of the process as the program was started, before start-up
// shortened it for a start by the companion product: the arguments joined by
// single blanks. The selection form reads it on activation.
#pragma once

#include <string>

namespace qxd {

// The text start-up set, or else the application's arguments joined by blanks.
std::string ProcessCommandText();
// Sets the text (start-up; tests).
void SetProcessCommandText(const std::string& text);
// Back to the application's arguments.
void ClearProcessCommandText();

}  // namespace qxd
