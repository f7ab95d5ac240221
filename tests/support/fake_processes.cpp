/*
 * Answers process queries from a vector that the test edits. Wait and Terminate look at that same
 * vector through Running, so an entry removed by a hook or by the test counts as ended in every
 * later call.
 */
#include "tests/support/fake_processes.h"

#include <algorithm>

#include "platform/clock.h"

namespace qxd::test {

FakeProcesses::FakeProcesses() : override_(ProcessesPort(), *this) {}
FakeProcesses::~FakeProcesses() = default;

bool FakeProcesses::List(std::vector<ProcessInfo>& out) {
  out.clear();
  if (listFails) return false;
  out = processes;
  return true;
}

bool FakeProcesses::Running(long pid) {
  return std::any_of(processes.begin(), processes.end(), [&](const ProcessInfo& p) { return p.pid == pid; });
}

bool FakeProcesses::Wait(long pid, long timeoutMs) {
  waits.emplace_back(pid, timeoutMs);
  // The hook runs before the check, so a process it removes has ended without costing any clock
  // time.
  if (onWait) onWait(*this, pid);
  if (!Running(pid)) return true;
  if (timeoutMs < 0) return true;
  TheClock().Sleep(timeoutMs);
  // Checked again because the sleep can run a fake clock's hook, which may have removed the
  // process meanwhile.
  return !Running(pid);
}

bool FakeProcesses::Terminate(long pid) {
  terminated.push_back(pid);
  if (!Running(pid)) return false;
  Remove(pid);
  return true;
}

long FakeProcesses::Add(const std::string& name, const std::string& path, long pid, long ppid) {
  if (pid <= 0) pid = next_++;
  processes.push_back({pid, name, path, ppid});
  std::sort(processes.begin(), processes.end(), [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  return pid;
}

void FakeProcesses::Remove(long pid) {
  processes.erase(
      std::remove_if(processes.begin(), processes.end(), [&](const ProcessInfo& p) { return p.pid == pid; }),
      processes.end());
}

}  // namespace qxd::test
