#include "db/program_end.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "db/session.h"
#include "log/trace_log.h"
#include "platform/session_bus_ahead.h"

namespace qxd {

void ProgramExit::ExitBySignal(int signo) {
  Exit(128 + signo);
  std::abort();
}

namespace {
class RealExit : public ProgramExit {
 public:
  [[noreturn]] void Exit(int code) override {
    std::fflush(nullptr);
    WaitForSessionBusAhead();
    std::exit(code);
  }
  [[noreturn]] void ExitBySignal(int signo) override {
    std::fflush(nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(signo, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signo);
    _exit(128 + signo);  // a signal whose default is not to end the process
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

void EndProgramOnSignal(int signo) {
  TraceLogClose();
  ResetDbSession();
  ProgramExitPort().Get().ExitBySignal(signo);
  std::abort();
}

}  // namespace qxd
