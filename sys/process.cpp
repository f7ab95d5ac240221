#include "sys/process.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"

namespace qxd {
namespace {

// The path with symbolic links followed, as /proc gives executables; the
// path itself when that fails.
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

}  // namespace

void ProcessWait(long pid, long timeoutMs) {
  if (pid <= 0) return;
  TheProcesses().Wait(pid, timeoutMs < 0 ? -1 : timeoutMs);
}

bool ProcessKill(const std::string& imageName) {
  std::vector<ProcessInfo> list;
  if (!TheProcesses().List(list)) return false;
  for (const ProcessInfo& p : list) {
    if (p.name != imageName) continue;
    // Whether the signal reached it is not asked: it was told to end.
    TheProcesses().Terminate(p.pid);
    return true;
  }
  return false;
}

bool ProcessInTree(long pid, long root) {
  if (pid <= 0 || root <= 0) return false;
  if (pid == root) return true;
  std::vector<ProcessInfo> list;
  if (!TheProcesses().List(list)) return false;
  long at = pid;
  // The chain ends at a process without a listed parent; a loop cannot be longer than the table.
  for (std::size_t step = 0; step <= list.size(); ++step) {
    long parent = 0;
    for (const ProcessInfo& p : list)
      if (p.pid == at) parent = p.ppid;
    if (parent <= 0) return false;
    if (parent == root) return true;
    at = parent;
  }
  return false;
}

bool ProcessTerminateIfRunning(long pid) {
  if (pid <= 0 || !TheProcesses().Running(pid)) return false;
  TheProcesses().Terminate(pid);
  return true;
}

bool ProcessRunning(const std::string& fullPath) {
  std::string resolved;
  switch (ResolvePath(fullPath, resolved)) {
    case Lookup::Failed:
      return true;
    case Lookup::Missing:
      // What does not exist is not running, unless a program that runs was
      // deleted from there; /proc still names it by its old path.
      break;
    case Lookup::Found:
      resolved = RealPath(resolved);
      break;
  }
  std::vector<ProcessInfo> list;
  if (!TheProcesses().List(list)) return true;
  const std::string want = LCase(resolved);
  for (const ProcessInfo& p : list) {
    if (p.path.empty()) continue;
    if (LCase(RealPath(p.path)) == want) return true;
  }
  return false;
}

}  // namespace qxd
