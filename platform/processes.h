// The processes port: the running processes of the machine, the wait for one
// to end and its termination.
//
// The real one reads /proc. A process's image name is the lower-cased last
// component of its executable; a script started through its interpreter is
// named after the script, as the kernel names it. Processes that have ended
// and wait to be collected (zombies) are not running.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/port.h"

namespace qxd {

struct ProcessInfo {
  long pid = 0;
  std::string name;  // image name, lower case ("qxs.exe")
  std::string path;  // full path of the executable (or script); "" when unknown
  long ppid = 0;     // the parent's id (0 when unknown)
};

class Processes {
 public:
  virtual ~Processes() = default;
  // The running processes in ascending order of their ids; false when the
  // process table cannot be read.
  virtual bool List(std::vector<ProcessInfo>& out) = 0;
  // Whether pid is a running process.
  virtual bool Running(long pid) = 0;
  // Waits until pid has ended or timeoutMs has passed on the clock port
  // (a negative time-out waits without limit). Returns at once for a process
  // that is not running. True when the process has ended.
  virtual bool Wait(long pid, long timeoutMs) = 0;
  // Kills pid (SIGKILL) and waits briefly until it has gone. False when the
  // signal could not be sent.
  virtual bool Terminate(long pid) = 0;
};

// The processes of /proc.
Processes& ProcProcesses();
// Processes read from another proc folder (a test points it at a folder that
// cannot be read).
std::unique_ptr<Processes> MakeProcProcesses(const std::string& procRoot);

Port<Processes>& ProcessesPort();
inline Processes& TheProcesses() { return ProcessesPort().Get(); }

// What /proc tells of a process.
struct ProcFacts {
  std::string exe;                // target of exe ("" when unreadable)
  std::string comm;               // the kernel's short name (at most 15 bytes)
  std::vector<std::string> args;  // cmdline
};

// The image name and path the real port gives a process: the name under
// which it was started, which the kernel keeps (cut to 15 bytes) as comm,
// taken in full from the executable or, for a script, from the argument that
// names the script. A script's path is that argument as given.
void NameProcess(const ProcFacts& facts, ProcessInfo& info);

}  // namespace qxd
