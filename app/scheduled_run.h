// The start by the scheduler (command number -5): the machine's permission,
// the previous result, the main program, another copy, and the run itself
// with the form hidden. Each refusal leaves a run log line and, where it
// applies, a result code in "mainte.schedule".
#pragma once

#include <string>

namespace qxd {

// Result codes of "mainte.schedule" written by start-up.
namespace schedule_result {
constexpr int kMainProgramRunning = 1;
constexpr int kLockNotObtained = 2;
constexpr int kOtherCopyRunning = 3;
}  // namespace schedule_result

// A scheduled start that ends before its run began puts "mainte.Taskschedule"
// back as it found it: a maintenance in progress must not take this start's
// "1" (or "0") for its own. Nothing for any other start.
void LeaveTaskscheduleAsFound();

// "mainte.schedule" = code & ";" & now as "yyyy/mm/dd hh:mm:ss" (a store failure is logged).
void WriteScheduleResult(int code);

// The machine values must allow scheduled maintenance ("ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ" 0 or 2,
// "ﾒﾝﾃﾅﾝｽ実行" 1); then ScheduledRun is set. Otherwise the process ends,
// leaving "mainte.Taskschedule" as it found it. The flag becomes "1" once the
// run holds the maintenance lock.
void ScheduleConfigCheck();
// Ends the process when the last result is -1 or the suite's main program runs (code 1).
void SchedulePreviousResultCheck();
// Another copy runs: code 3 and the end.
[[noreturn]] void ScheduleOtherCopyEnd();
// The run: the lock, the folder, the hidden start form and the run driver.
// Returns for the end step of start-up, or ends the process.
void ScheduledRunMode();

// A scheduled run, or a continuation (-1, -3) of a scheduled maintenance
// ("mainte.Taskschedule" "1"), has nobody at the screen: from here its boxes
// and dialogs go to the run log and a desktop notification instead of waiting.
void EnterUnattendedIfScheduled();
// Puts the usual dialogs back (for a test that runs start-up again).
void LeaveUnattended();

// An unattended run that ends the maintenance without handing it on leaves
// "mainte.Taskschedule" at "0" (nothing for an interactive run).
void EndUnattendedMaintenance();
// A scheduled run whose engine stopped without doing its work: the flag back
// to "0", the lock released and exit status 1.
[[noreturn]] void EndScheduledRunStopped();

// The main program whose running stops a scheduled run.
std::string ScheduleMainProgramPath();

}  // namespace qxd
