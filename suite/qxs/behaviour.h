// How the stand-in behaves, set by tests through its environment:
//
//   QXS_LOG=<file>       append one line per start: the command text
//   QXS_FAIL=1           end at once with status 1, without a window
//   QXS_NO_WINDOW=1      run without a window until killed
//                        (both flags: 1, or 0 or empty for off)
//   QXS_DELAY_MS=<n>     wait n ms before the window appears
//   QXS_AUTOCLOSE_MS=<n> close normally n ms after the window appeared
//   QXS_DIE_MS=<n>       die n ms after the window appeared, as a killed
//                        program does (SIGKILL, nothing written)
//   QXS_END_VALUE=<text> write text as "Mainte.End" instead of the kind digit
//                        (set but empty: write an empty value)
#pragma once

#include <optional>
#include <string>

namespace qxd::qxs {

struct Behaviour {
  std::string logFile;
  bool fail = false;
  bool noWindow = false;
  long delayMs = 0;
  std::optional<long> autoCloseMs;
  std::optional<long> dieMs;
  std::optional<std::string> endValue;
};

// From the process environment. A variable set to a value it does not take
// ends the program with a message and status 2, as a wrong argument does.
Behaviour BehaviourFromEnvironment();

// Appends the command text as one line to file; false when it cannot.
bool AppendStartLine(const std::string& file, const std::string& commandText);

}  // namespace qxd::qxs
