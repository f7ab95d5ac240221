#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"

namespace qxd {
namespace {

constexpr std::size_t kCommLength = 15;  // the kernel cuts comm to this
constexpr long kPollMs = 20;
constexpr int kKillWaitMs = 1000;

// Plain reads: a process can end while its files are read (the read then
// fails with ESRCH), which a stream would raise as an exception.
bool ReadWhole(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buf[4096];
  bool ok = true;
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

std::string ReadLink(const std::string& path) {
  char buf[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The name the process was started under can be the full form of comm.
bool NamedBy(const std::string& base, const std::string& comm) {
  if (comm.empty()) return false;
  return comm.size() >= kCommLength ? base.compare(0, comm.size(), comm) == 0 : base == comm;
}

// "pid (comm) S ppid ...": the comm (which may hold ")"), the state letter and the parent.
bool ParseStat(const std::string& stat, std::string& comm, char& state, long* ppid = nullptr) {
  const std::size_t open = stat.find('(');
  const std::size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= stat.size())
    return false;
  comm = stat.substr(open + 1, close - open - 1);
  state = stat[close + 2];
  if (ppid) *ppid = close + 4 < stat.size() ? std::strtol(stat.c_str() + close + 4, nullptr, 10) : 0;
  return true;
}

class ProcProcessesImpl : public Processes {
 public:
  explicit ProcProcessesImpl(std::string root) : root_(std::move(root)) {}

  bool List(std::vector<ProcessInfo>& out) override {
    out.clear();
    DIR* dir = opendir(root_.c_str());
    if (!dir) return false;
    std::vector<long> pids;
    while (dirent* e = readdir(dir)) {
      char* end = nullptr;
      const long pid = std::strtol(e->d_name, &end, 10);
      if (pid > 0 && end && *end == '\0') pids.push_back(pid);
    }
    closedir(dir);
    std::sort(pids.begin(), pids.end());
    for (long pid : pids) {
      ProcessInfo info;
      if (Describe(pid, info)) out.push_back(std::move(info));
    }
    return true;
  }

  bool Running(long pid) override {
    if (pid <= 0) return false;
    std::string stat, comm;
    char state = 0;
    if (ReadWhole(Folder(pid) + "/stat", stat) && ParseStat(stat, comm, state)) return Alive(state);
    if (kill(static_cast<pid_t>(pid), 0) == 0) return true;
    return errno == EPERM;
  }

  bool Wait(long pid, long timeoutMs) override {
    Clock& clock = TheClock();
    const long long start = clock.MonotonicMs();
    while (Running(pid)) {
      long long step = kPollMs;
      if (timeoutMs >= 0) {
        const long long left = timeoutMs - (clock.MonotonicMs() - start);
        if (left <= 0) return false;
        step = std::min(step, left);
      }
      clock.Sleep(step);
    }
    return true;
  }

  bool Terminate(long pid) override {
    if (pid <= 0) return false;
    // Through a descriptor of the process, so the signal cannot reach another
    // that took its id, and the wait for its end needs no polling.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0) return kill(static_cast<pid_t>(pid), SIGKILL) == 0;
    const bool sent = syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0;
    if (sent) {
      pollfd p{fd, POLLIN, 0};
      while (poll(&p, 1, kKillWaitMs) < 0 && errno == EINTR) {
      }
    }
    close(fd);
    return sent;
  }

 private:
  static bool Alive(char state) { return state != 'Z' && state != 'X' && state != 'x'; }

  std::string Folder(long pid) const { return root_ + "/" + std::to_string(pid); }

  bool Describe(long pid, ProcessInfo& info) {
    const std::string folder = Folder(pid);
    std::string stat;
    ProcFacts facts;
    char state = 0;
    if (!ReadWhole(folder + "/stat", stat) || !ParseStat(stat, facts.comm, state, &info.ppid) || !Alive(state))
      return false;
    facts.exe = ReadLink(folder + "/exe");
    std::string cmdline;
    if (ReadWhole(folder + "/cmdline", cmdline)) {
      std::size_t at = 0;
      while (at < cmdline.size()) {
        std::size_t end = cmdline.find('\0', at);
        if (end == std::string::npos) end = cmdline.size();
        facts.args.push_back(cmdline.substr(at, end - at));
        at = end + 1;
      }
    }
    info.pid = pid;
    NameProcess(facts, info);
    // A script named relative to the folder it was started in.
    if (!info.path.empty() && info.path.front() != '/') {
      const std::string cwd = ReadLink(folder + "/cwd");
      info.path = cwd.empty() ? "" : cwd + "/" + info.path;
    }
    return true;
  }

  std::string root_;
};

}  // namespace

void NameProcess(const ProcFacts& facts, ProcessInfo& info) {
  std::string exe = facts.exe;
  const std::string deleted = " (deleted)";
  if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
    exe.resize(exe.size() - deleted.size());
  const std::string exeBase = NameOf(exe);
  if (!exe.empty() && (facts.comm.empty() || NamedBy(exeBase, facts.comm))) {
    info.name = LCase(exeBase);
    info.path = exe;
    return;
  }
  // Started through an interpreter (or the executable is unreadable): the
  // argument that the kernel named the process after.
  for (std::size_t i = 0; i < facts.args.size(); ++i) {
    const std::string& arg = facts.args[i];
    if (arg.empty() || !NamedBy(NameOf(arg), facts.comm)) continue;
    info.name = LCase(NameOf(arg));
    // The first argument is the program as it was called (maybe a link, or
    // found on PATH); a later one is a script as the interpreter was given it.
    if (i > 0)
      info.path = arg;
    else
      info.path = !exe.empty() ? exe : (arg.find('/') != std::string::npos ? arg : "");
    return;
  }
  info.name = LCase(exe.empty() ? facts.comm : exeBase);
  info.path = exe;
}

Processes& ProcProcesses() {
  static ProcProcessesImpl processes("/proc");
  return processes;
}

std::unique_ptr<Processes> MakeProcProcesses(const std::string& procRoot) {
  return std::make_unique<ProcProcessesImpl>(procRoot);
}

Port<Processes>& ProcessesPort() {
  static Port<Processes> port(ProcProcesses());
  return port;
}

}  // namespace qxd
