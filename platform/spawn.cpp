#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qxd {
namespace {

std::atomic<int> gPassed{-1};

// What the helper processes report through the pipe.
struct Report {
  char kind;  // 'P' grandchild's id, 'E' exec failed, 'F' fork or setsid failed
  long value;
};

void Send(int fd, char kind, long value) {
  const Report r{kind, value};
  ssize_t n;
  do {
    n = write(fd, &r, sizeof r);
  } while (n < 0 && errno == EINTR);
}

// Marks every descriptor from 3 on close-on-exec. Only async-signal-safe calls.
void CloseInherited(long maxFd) {
#ifdef CLOSE_RANGE_CLOEXEC
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  for (long fd = 3; fd < maxFd; ++fd) {
    const int flags = fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0) fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
  }
}

// The started program itself. Only async-signal-safe calls from here on.
[[noreturn]] void BecomeProgram(const char* path, char* const* argv, int reportFd, long maxFd, int passed) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (null > 2) close(null);
  }
  CloseInherited(maxFd);
  if (passed > 2) fcntl(passed, F_SETFD, 0);
  execv(path, argv);
  Send(reportFd, 'E', errno);
  _exit(127);
}

}  // namespace

long SpawnDetached(const std::string& path, const std::vector<std::string>& args) {
  // Everything the helper processes need is made before the fork.
  std::vector<std::string> copies = args.empty() ? std::vector<std::string>{path} : args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  rlimit lim{};
  const long maxFd = getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < 65536
                         ? static_cast<long>(lim.rlim_cur)
                         : 65536;

  const int passed = gPassed.load();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -errno;

  const pid_t middle = fork();
  if (middle < 0) {
    const int e = errno;
    close(fds[0]);
    close(fds[1]);
    return -e;
  }
  if (middle == 0) {
    // The middle process starts the program in a session of its own and ends,
    // so the program is nobody's child here and is never left a zombie of ours.
    close(fds[0]);
    if (setsid() < 0) {
      Send(fds[1], 'F', errno);
      _exit(1);
    }
    const pid_t program = _Fork();
    if (program < 0) {
      Send(fds[1], 'F', errno);
      _exit(1);
    }
    if (program == 0) BecomeProgram(path.c_str(), argv.data(), fds[1], maxFd, passed);
    Send(fds[1], 'P', program);
    _exit(0);
  }

  close(fds[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  long pid = 0, failure = 0;
  Report r{};
  for (;;) {
    const ssize_t n = read(fds[0], &r, sizeof r);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof r)) break;
    if (r.kind == 'P')
      pid = r.value;
    else
      failure = r.value;
  }
  close(fds[0]);
  if (failure) return -failure;
  if (pid <= 0) return -ECHILD;
  return pid;
}

PassDescriptor::PassDescriptor(int fd) : before_(gPassed.exchange(fd)) {}
PassDescriptor::~PassDescriptor() { gPassed.store(before_); }

}  // namespace qxd
