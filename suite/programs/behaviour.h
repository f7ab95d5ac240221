// How a stand-in behaves, set by tests through its environment. Every variable
// carries the program's prefix P ("QXMAIN", "QXU", ...):
//
//   P_LOG=<file>     append one line per start: the command text
//   P_FAIL=1         end at once with status 1, having done nothing
//   P_DELAY_MS=<n>   wait n ms before doing its work
//   P_STAY_MS=<n>    stay running n ms after its work (negative: until killed)
//   P_EXIT=<n>       end with status n instead of the program's own
//
// Flags take 1, or 0 or empty for off; a value a variable does not take ends
// the program with a message and status 2, as a wrong argument does.
#pragma once

#include <optional>
#include <string>

namespace qxd::suite {

struct Behaviour {
  std::string logFile;
  bool fail = false;
  long delayMs = 0;
  long stayMs = 0;
  std::optional<int> exitCode;
};

// From the process environment, for the variables of prefix (may end the
// program, see above).
Behaviour BehaviourFromEnvironment(const std::string& prefix);

// Appends the command text as one line to file (one write, so the lines of
// copies started at the same time never mix); false when it cannot.
bool AppendLine(const std::string& file, const std::string& line);

// Sleeps ms milliseconds; a negative time sleeps until the process is killed.
void Stay(long ms);

}  // namespace qxd::suite
