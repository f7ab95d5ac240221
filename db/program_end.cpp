#include "db/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "db/session.h"
#include "log/trace_log.h"

namespace qxd {

namespace {
class RealExit : public ProgramExit {
 public:
  [[noreturn]] void Exit(int code) override {
    std::fflush(nullptr);
    std::exit(code);
  }
};
}  // namespace

ProgramExit& SystemProgramExit() {
  static RealExit real;
  return real;
}

Port<ProgramExit>& ProgramExitPort() {
  static Port<ProgramExit> port(SystemProgramExit());
  return port;
}

void EndProgram(int code) {
  TraceLogClose();
  ResetDbSession();
  ProgramExitPort().Get().Exit(code);
  // An ending put in place that returns after all must not let the caller run on.
  std::abort();
}

}  // namespace qxd
