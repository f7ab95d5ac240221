#include "app/scheduled_run_display.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "log/schedule_result.h"
#include "platform/error.h"
#include "platform/quiet_dialogs.h"
#include "settings/config_files.h"
#include "settings/user_settings.h"

namespace qxd {
namespace {

constexpr const char* kMissing = "\x01";  // no program writes it: the value is not there

volatile sig_atomic_t stopSignal = 0;
void OnStop(int signal) { stopSignal = signal; }

// A 16-bit length (big-endian) and the bytes, as an authority file holds them.
void PutField(std::string& out, const std::string& field) {
  out += static_cast<char>((field.size() >> 8) & 0xff);
  out += static_cast<char>(field.size() & 0xff);
  out += field;
}

// One entry for any address (FamilyWild) of display number (empty: any, for the server).
std::string AuthorityEntry(const std::string& number, const std::string& cookie) {
  std::string out("\xff\xff", 2);
  PutField(out, "");
  PutField(out, number);
  PutField(out, "MIT-MAGIC-COOKIE-1");
  PutField(out, cookie);
  return out;
}

bool WritePrivate(const std::string& path, const std::string& bytes) {
  const std::string tmp = path + ".new";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok && ::rename(tmp.c_str(), path.c_str()) == 0;
}

bool RandomBytes(std::string& out, std::size_t n) {
  std::ifstream in("/dev/urandom", std::ios::binary);
  out.resize(n);
  return static_cast<bool>(in.read(out.data(), static_cast<std::streamsize>(n)));
}

// The schedule result as the installation's settings hold it (kMissing when unreadable or absent).
std::string ScheduleValue(const std::string& appDir) {
  try {
    QuietDialogs quiet;
    PortOverride<Dialogs> guard(DialogsPort(), quiet);
    const std::string app = ReadConfigFiles(appDir).RegistryPrefix + "QX";
    return GetSetting(app, "mainte", "mainte.schedule", kMissing);
  } catch (const RuntimeError&) {
    return kMissing;
  }
}

// Whether a process of the maintenance still runs: a live descendant of this
// process (the programs of the maintenance that leave their parent come to
// it) or a live process with the mark in its environment, except the ones
// named. A descendant counts also while its environment cannot be read (in
// the middle of an exec).
bool MaintenanceProcessRuns(const std::string& entry, const std::vector<pid_t>& except) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  struct Facts {
    long pid, ppid;
  };
  std::vector<Facts> live;
  while (dirent* d = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(d->d_name, &end, 10);
    if (pid <= 0 || *end) continue;
    std::ifstream stat(std::string("/proc/") + d->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 >= line.size() || line[close + 2] == 'Z') continue;
    live.push_back({pid, std::strtol(line.c_str() + close + 4, nullptr, 10)});
  }
  ::closedir(proc);
  const long self = ::getpid();
  auto parentOf = [&](long pid) {
    for (const Facts& f : live)
      if (f.pid == pid) return f.ppid;
    return 0L;
  };
  for (const Facts& f : live) {
    bool skip = f.pid == self;
    for (pid_t e : except) skip = skip || e == f.pid;
    if (skip) continue;
    long up = f.ppid;
    for (int depth = 0; up > 1 && up != self && depth < 64; ++depth) up = parentOf(up);
    if (up == self) return true;
    std::ifstream env("/proc/" + std::to_string(f.pid) + "/environ", std::ios::binary);
    for (std::string var; std::getline(env, var, '\0');)
      if (var == entry) return true;
  }
  return false;
}

void Reap() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

class PrivateDisplay {
 public:
  ~PrivateDisplay() { Stop(); }

  // Starts Xvfb; false (with the reason in error) when it cannot.
  bool Start(std::string& error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string pattern = std::string(runtime && *runtime ? runtime : "/tmp") + "/qxd-display.XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      error = "cannot make a private folder: " + std::string(std::strerror(errno));
      return false;
    }
    dir_ = pattern;
    authority_ = dir_ + "/Xauthority";
    if (!RandomBytes(cookie_, 16) || !WritePrivate(authority_, AuthorityEntry("", cookie_))) {
      error = "cannot write " + authority_;
      return false;
    }
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
      error = std::strerror(errno);
      return false;
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Xvfb must not outlive the process that owns it, whatever ends that one.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);
      ::dup2(pipe[1], 3);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("QXD_XVFB", "1", 1);
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-auth", authority_.c_str(), "-screen", "0",
               "1280x1024x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipe[1]);
    if (pid_ < 0) {
      ::close(pipe[0]);
      error = std::strerror(errno);
      return false;
    }
    // Xvfb writes the display number once it takes clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{pipe[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char c;
      const ssize_t n = ::read(pipe[0], &c, 1);
      if (n <= 0 || c == '\n') break;
      if (c >= '0' && c <= '9') number += c;
    }
    ::close(pipe[0]);
    if (number.empty()) {
      error = "Xvfb did not start (is the package xvfb installed?)";
      return false;
    }
    display_ = ":" + number;
    if (!WritePrivate(authority_, AuthorityEntry(number, cookie_))) {
      error = "cannot write " + authority_;
      return false;
    }
    return true;
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
      dir_.clear();
    }
  }

  pid_t Pid() const { return pid_; }
  const std::string& Display() const { return display_; }
  const std::string& Authority() const { return authority_; }
  const std::string& Folder() const { return dir_; }

 private:
  std::string dir_, authority_, cookie_, display_;
  pid_t pid_ = -1;
};

}  // namespace

bool WrittenSince(const std::string& value, std::time_t since) {
  const std::size_t semi = value.find(';');
  if (semi == std::string::npos) return false;
  std::tm t{};
  if (std::sscanf(value.c_str() + semi + 1, "%d/%d/%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                  &t.tm_min, &t.tm_sec) != 6)
    return false;
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  t.tm_isdst = -1;
  return std::mktime(&t) >= since;
}

std::string ScheduledOutcomeLine(const std::string& folder, const std::string& before, const std::string& after,
                                 std::time_t started, int childStatus, int& status, bool wholeMaintenance) {
  const std::string head = "qxd: scheduled maintenance of " + folder + ": ";
  // The same value again is this run's too when its time is not before the start.
  if (after != kMissing && (after != before || WrittenSince(after, started))) {
    const std::string code = after.substr(0, after.find(';'));
    const std::string meaning = ScheduleResultMeaning(code);
    status = code == "0" || code == "4" ? 0 : 1;
    return head + "result " + code + " (" + (meaning.empty() ? "a code no program writes" : meaning) + ")";
  }
  if (childStatus != 0) {
    status = childStatus;
    return head + "not done, no result recorded (exit status " + std::to_string(childStatus) +
           "; the run log tells why)";
  }
  if (!wholeMaintenance) {
    status = 0;
    return head + "handed on to the program that carries the maintenance on; its result follows in \"mainte.schedule\"";
  }
  status = 1;
  return head + "the maintenance ended without completing, no result recorded (the run log tells why)";
}

int RunScheduledUnderPrivateDisplay(int argc, char** argv, const std::string& appDir, const std::string& folder) {
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &stop, nullptr);
  // Programs of the maintenance that leave their parent come to this process, which collects them.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  PrivateDisplay display;
  std::string error;
  if (!display.Start(error)) {
    std::fprintf(stderr, "qxd: no display, and no private display for the scheduled run: %s\n", error.c_str());
    return 1;
  }
  const std::string before = ScheduleValue(appDir);
  const std::time_t started = std::time(nullptr);
  ::setenv("DISPLAY", display.Display().c_str(), 1);
  ::setenv("XAUTHORITY", display.Authority().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv(kPrivateDisplayMark, display.Folder().c_str(), 1);
  const std::string mark = std::string(kPrivateDisplayMark) + "=" + display.Folder();

  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execv("/proc/self/exe", args.data());
    ::_exit(127);
  }
  int childStatus = 1;
  if (child > 0) {
    // Any child is collected meanwhile: programs the run started come to this process when they end.
    for (;;) {
      int raw = 0;
      const pid_t ended = ::waitpid(-1, &raw, 0);
      if (ended == child) {
        childStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
        break;
      }
      if (ended < 0 && (errno != EINTR || stopSignal)) break;
    }
  }
  // The maintenance goes on in the programs the run started, and in the runs they start.
  // Gone means gone twice, a moment apart: a hand-over passes through short steps.
  for (int absent = 0; !stopSignal && absent < 2;) {
    Reap();
    absent = MaintenanceProcessRuns(mark, {display.Pid()}) ? 0 : absent + 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  Reap();
  display.Stop();
  if (stopSignal) {
    std::fprintf(stderr, "qxd: scheduled maintenance of %s: stopped by signal %d\n", folder.c_str(),
                 static_cast<int>(stopSignal));
    return 128 + stopSignal;
  }
  int status = 1;
  const std::string line = ScheduledOutcomeLine(folder, before, ScheduleValue(appDir), started, childStatus, status, true);
  std::fprintf(stderr, "%s\n", line.c_str());
  return status;
}

}  // namespace qxd
