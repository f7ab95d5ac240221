// Waiting for a started program, ending a hung one, and asking whether a
// program is running.
#pragma once

#include <string>

namespace qxd {

// Waits until the process pid has ended, at most timeoutMs milliseconds (-1:
// without limit). Returns at once when there is no such process; the outcome
// is not reported.
void ProcessWait(long pid, long timeoutMs);

// Kills the first running process (in ascending order of process ids) whose
// lower-cased image name equals imageName exactly; the argument itself is not
// lower-cased, so "QXS.EXE" never matches. True when one was found and told
// to end; false when none was found or the process table could not be read.
bool ProcessKill(const std::string& imageName);

// Whether pid is root, or a process that root started (a child of a child
// ...), as the process table tells it now. False when the table cannot be read.
bool ProcessInTree(long pid, long root);

// Whether pid is running; killed (and waited for briefly) when it is. True when it was running.
bool ProcessTerminateIfRunning(long pid);

// Whether the program at fullPath (looked up without regard to case) is
// running. A process table that cannot be read, or a path that cannot be
// looked up, counts as running; false only when the program surely does not
// run.
bool ProcessRunning(const std::string& fullPath);

}  // namespace qxd
