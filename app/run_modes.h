// The run modes of start-up, chosen by the command number: the normal start,
// the continuation of a maintenance, the automatic start on a folder and the
// relaunch of the detail-settings program. (The scheduler's start is in
// scheduled_run.h.) Each returns for the end step of start-up or ends the process.
#pragma once

#include <functional>
#include <string>

namespace qxd {

void NormalStartMode();      // 0
void ContinuationMode();     // -1
void AutomaticStartMode();   // -2, -4
void RelaunchMode();         // -3

// The end of a continuation or relaunch that cannot go on, with the message of
// its code (-1 to -4; the kind names the detail-settings kind of the relaunch).
[[noreturn]] void ContinuationFailureExit(int code, const std::string& kindDigitText = "");

// Deletes the section "Mainte.Shosai"; a failure is ignored.
void DeleteShosaiQuietly();

// Runs a procedure of the engine: the lock this run carries is the engine's
// to keep, hand on or release once it returns (if it fails, the end of
// start-up releases it).
void RunEngine(const std::function<void()>& call);

// The suite's main program as the start modes open it ("UW.Tallyra.exe" or "Qx.exe" in AppDir).
std::string MainProgramPath();

}  // namespace qxd
