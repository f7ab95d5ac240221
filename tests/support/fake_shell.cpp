/*
 * Answers opens and starts from two separate queues, which share one counter of process ids and
 * the last id started.
 */
#include "tests/support/fake_shell.h"

#include "platform/error.h"

namespace qxd::test {

FakeShell::FakeShell() : override_(ShellPort(), *this) {}
FakeShell::~FakeShell() = default;

long FakeShell::Open(const std::string& file, const std::string& parameters, int showState) {
  long result = shell_result::kSuccess;
  if (!answers_.empty()) {
    result = answers_.front();
    answers_.pop_front();
  }
  long pid = 0;
  // A result of 32 or below is a failure, as with ShellExecute: it uses up no id and keeps the
  // last one.
  if (result > 32) lastPid_ = pid = nextPid_++;
  opens.push_back({file, parameters, showState, false, result, pid});
  if (onOpen) onOpen(opens.back());
  return result;
}

long FakeShell::Start(const std::string& file, const std::string& parameters, int showState) {
  // The counter moves even when a scripted id replaces its value: after a scripted 7 as the first
  // start, the next unscripted one gives 1002.
  long pid = nextPid_++;
  if (!pids_.empty()) {
    pid = pids_.front();
    pids_.pop_front();
  }
  opens.push_back({file, parameters, showState, true, pid, pid > 0 ? pid : 0});
  if (onOpen) onOpen(opens.back());
  // Thrown after the record and the hook, so a failed start still shows in opens.
  if (pid <= 0) throw RuntimeError(pid == 0 ? 53 : -pid);
  lastPid_ = pid;
  return pid;
}

}  // namespace qxd::test
