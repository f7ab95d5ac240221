// The automatic mode ("r" or no letter before the kind digit): the program
// applies the kind's maintenance data from the folder (apply_kind.h), records
// the kind and folder in "qxs_applied.log" of its own folder, clears the
// kind's bit in "Renzoku" and starts the tool again with -1. Kind "3" (the
// other processing) applies nothing and starts the tool with -1.
//
// Told to fail (QXS_AUTO_FAIL=1), or when the data cannot be applied, it
// starts the tool with "-3" and its own command text instead, so the tool
// starts this program again. QXS_DELAY_MS waits before the work.
#pragma once

#include <string>

#include "suite/qxs/behaviour.h"
#include "suite/qxs/request.h"

namespace qxd::qxs {

// Exit statuses of the automatic mode besides 0 (done) and 2 (a kind it does
// not know).
inline constexpr int kSettingsNotWritten = 3;
inline constexpr int kToolNotStarted = 4;

// The file in the program's folder with one line per kind applied: the kind
// digit, a tab and the folder.
inline constexpr const char* kAppliedLogName = "qxs_applied.log";

int RunAutomatic(const Request& request, const Behaviour& behaviour, const std::string& commandText);

}  // namespace qxd::qxs
