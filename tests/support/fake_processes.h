// A process table that a test fills, in place of /proc while alive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace qxd::test {

class FakeProcesses : public Processes {
 public:
  FakeProcesses();
  ~FakeProcesses() override;

  bool List(std::vector<ProcessInfo>& out) override;
  bool Running(long pid) override;
  // Records the wait; a running process ends only when the hook (or the
  // test) removes it, otherwise the wait takes its whole time-out on the
  // clock port (a wait without limit returns at once, as if it had ended).
  bool Wait(long pid, long timeoutMs) override;
  // Removes the process from the table.
  bool Terminate(long pid) override;

  // Adds a running process; its id is given back (ascending from 5001 unless given).
  long Add(const std::string& name, const std::string& path = "", long pid = 0, long ppid = 0);
  void Remove(long pid);

  std::vector<ProcessInfo> processes;  // kept in ascending order of ids
  bool listFails = false;              // the table cannot be read
  std::vector<long> terminated;
  std::vector<std::pair<long, long>> waits;  // pid, time-out
  std::function<void(FakeProcesses&, long pid)> onWait;

 private:
  long next_ = 5001;
  PortOverride<Processes> override_;
};

}  // namespace qxd::test
