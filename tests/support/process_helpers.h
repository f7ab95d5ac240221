// Helpers of the tests of real processes: waits on real time (the point where a
// real process is watched), programs written into a test folder.
#pragma once

#include <functional>
#include <string>

#include "tests/support/scoped_env.h"

namespace qxd::test {

// Polls cond every 10 ms of real time; true once it holds, false after ms.
bool WaitReal(const std::function<bool()>& cond, int ms = 10000);

// Writes an executable file.
void WriteProgram(const std::string& path, const std::string& text);

// A copy of /bin/sleep at path (a real program whose name the test chooses).
void CopySleep(const std::string& path);

// The state letter of a process ('R', 'S', 'Z', ...), 0 when it has gone.
char ProcState(long pid);

}  // namespace qxd::test
