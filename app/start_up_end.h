// The ends of start-up: the support prompt, and the end of the process that
// leaves the "Maintenance" lock free unless a started program carries the
// maintenance on.
#pragma once

#include <string>

namespace qxd {

// Ends the process (trace log and databases closed first), releasing
// "Maintenance" when this run carries it and leaving the flag of a scheduled
// run as found when its run had not begun.
[[noreturn]] void EndStartUp(int code);

// Releases "Maintenance" when this run carries it; afterwards it carries nothing.
void ReleaseCarriedMaintenance();

// Beep, then Yes/No "<message> サポートに連絡してください。" titled "確認": Yes ends
// the process, No goes on; any other answer is reported and start-up goes on.
void SupportPrompt(const std::string& message);

// Beep, then a box with the critical icon titled "確認" (the text of an end of start-up).
void ShowStopBox(const std::string& text);

// The exit status of the process: 0 when it ended after its work or with
// nothing to do, 1 when it stopped without doing it.
namespace exit_code {
constexpr int kDone = 0;
constexpr int kStopped = 1;
}  // namespace exit_code

}  // namespace qxd
