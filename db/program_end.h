// The explicit end of the process: the trace log is closed, every database of
// the session is closed (so no lock file stays behind), then the process ends
// with its exit code. Tests put their own ending in place, one that throws
// ProgramEnded, so the code after an end is never reached in a test either.
#pragma once

#include "platform/port.h"

namespace qxd {

// What a test's ending throws.
struct ProgramEnded {
  int code = 0;
};

class ProgramExit {
 public:
  virtual ~ProgramExit() = default;
  // Must not return; EndProgram aborts the process when one does after all
  // (so they are not declared noreturn: the abort after the call must stay).
  virtual void Exit(int code) = 0;
  // The end after a signal asked for it: as if the signal had ended the
  // process (its default action), so the parent and the service manager see
  // the signal. Here: exit code 128 + signo.
  virtual void ExitBySignal(int signo);
};

// The real ending: std::exit(code) after flushing the standard streams.
ProgramExit& SystemProgramExit();
Port<ProgramExit>& ProgramExitPort();

// A test's ending: throws ProgramEnded{code}.
class ThrowingProgramExit : public ProgramExit {
 public:
  [[noreturn]] void Exit(int code) override { throw ProgramEnded{code}; }
};

// Closes the trace log and the databases, then ends through the port.
[[noreturn]] void EndProgram(int code = 0);
// The same, then ends as the signal signo would have.
[[noreturn]] void EndProgramOnSignal(int signo);

}  // namespace qxd
