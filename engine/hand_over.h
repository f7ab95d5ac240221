// The pieces the completion step shares between handing the maintenance to a
// program of the suite and finishing it: the program start, the start form's
// unload, the lock, and the failure message.
#pragma once

#include <string>

namespace qxd {

// The kind name of an outcome code in the failure message ("" for codes without one).
std::string KindName(short mode);

// "<kind>の起動に失敗しました。" after the timing file is dropped (not in the
// VQ-maintenance editions).
void StartFailureMessage(short mode);

// Starts a program that may start this tool again at once: the instance lock is
// freed first and taken back when the start failed. handsOn: the program
// carries the maintenance on and inherits the hand-over lock. The shell's
// answer (below 32 is a failure).
long StartProgram(const std::string& file, const std::string& parameters, int showState, bool handsOn = false);

// Unloads the start form when it is loaded. handedOn: the "Maintenance" lock
// goes on with a started program; otherwise it is released (also when no form
// is loaded, as in a continuation run).
void UnloadStartForm(bool handedOn);

// Releases the "Maintenance" lock of this tool.
void ReleaseMaintenance();

}  // namespace qxd
