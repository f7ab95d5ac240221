// Message boxes of the maintenance engine. A scheduled run has nobody at the
// screen: there a box would wait for ever, so its text goes to the run log.
#pragma once

#include "platform/dialogs.h"

namespace qxd {

// Beeps first when beep is set. In a scheduled run: one run log line, answer OK.
int EngineBox(const MessageBoxSpec& box, bool beep = true);
// The error-convention box (critical, OK and Help, "確認[QXD]"), or its run log line.
void EngineErrorBox(const std::string& text);

}  // namespace qxd
