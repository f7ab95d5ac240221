// bench_ftp: the FTP session against the curl command-line tool on the same
// local server (pyftpdlib on 127.0.0.1), in the same run.
//
// Whole run: what a download does for N new files of K kB (login, the
// listing, the size of each file, each fetch into a temporary file renamed
// when complete), waiting in the Qt event loop as the transfer window does,
// against curl fetching the same files in one process. Best of three rounds
// each; ratio = the session's time / curl's. One large file is fetched the
// same way for the throughput. Then the processor time the session's wait
// uses while the server stays silent.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "forms/event_loop_wait.h"
#include "net/ftp_session.h"
#include "tests/net/ftp_server.h"

namespace {

namespace fs = std::filesystem;
using qxd::FtpSession;
using qxd::FtpStatus;

// The same account goes to the server, to the session and into curl's netrc file.
constexpr const char* kUser = "benchuser";
constexpr const char* kPassword = "bench-only-0000";
// The goals are printed beside the results for the reader. Missing one does not change the exit
// status, which tells only whether the transfers went as planned.
constexpr double kWholeRunGoal = 1.05;
constexpr double kIdleCpuGoalMs = 1.0;

// The transfer window's way of waiting, without the window.
class LoopHost : public qxd::FtpHost {
 public:
  // Serves the pending Qt events without blocking; waiting for sockets is left to Wait below.
  void Pump() override { QCoreApplication::processEvents(); }
  bool CancelRequested() override { return false; }
  void Wait(const std::vector<qxd::WaitSocket>& sockets, long timeoutMs) override { wait_.Wait(sockets, timeoutMs); }

 private:
  qxd::EventLoopWait wait_;
};

// Goes to standard output when help was asked for and to standard error after a bad argument.
void Usage(std::ostream& out) {
  out << "usage: bench_ftp [--small-files N] [--small-kb K] [--large-mb M] [--idle-seconds S]\n"
         "  The whole run of a download of N files of K kB (default 100 of 100) and one\n"
         "  file of M MB (default 200; 0 leaves it out) with the FTP session and with the\n"
         "  curl tool from a local server, then the processor time of S seconds (default\n"
         "  10; 0 leaves it out) of the session waiting on a silent server.\n";
}

// Fills one block of 1,048,576 bytes with xorshift noise and repeats it until the size is reached.
// A file of 200,000,000 bytes takes 190 full blocks and a last piece of 770,560. The seed makes
// the small files differ from one another.
void WriteBytes(const fs::path& path, std::size_t size, unsigned seed) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> block(1 << 20);
  // Xorshift stays at zero once its state is zero, so the seed is mixed into a nonzero start
  // value.
  std::uint32_t x = 2463534242u ^ seed;
  for (auto& b : block) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  for (std::size_t done = 0; done < size;) {
    const std::size_t n = std::min(block.size(), size - done);
    out.write(block.data(), static_cast<std::streamsize>(n));
    done += n;
  }
}

// Returns the elapsed time whether or not the run succeeded; success comes back through ok. The
// steady clock is not moved by changes to the system time.
double Seconds(const std::function<bool()>& run, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// User and system time of this process with its threads, in milliseconds. Child processes such as
// curl are not part of RUSAGE_SELF.
double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Runs curl as a child and waits for it, so its start-up counts in the measured time. Being killed
// by a signal counts as a failure, as does a nonzero exit code.
bool RunCurl(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer. The other pointers refer into
    // args, which outlives the call.
    argv.push_back(nullptr);
    execvp("curl", argv.data());
    // Reached only when curl could not be started. _exit skips the exit handlers and stream
    // buffers copied from the parent, which would otherwise run or be written twice.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads the number after an option and moves i onto it, so the caller's loop does not take it for
// an option. A missing value, trailing text as in 12x, or a negative number gives false.
bool ReadCount(int argc, char** argv, int& i, long& value) {
  char* end = nullptr;
  if (i + 1 >= argc) return false;
  value = std::strtol(argv[++i], &end, 10);
  return *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  long smallFiles = 100, smallKb = 100, largeMb = 200, idleSeconds = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(std::cout);
      return 0;
    }
    // Picks the variable the option sets; an unknown option gives null, which the next test
    // catches before the pointer is used.
    long* target = a == "--small-files"    ? &smallFiles
                   : a == "--small-kb"     ? &smallKb
                   : a == "--large-mb"     ? &largeMb
                   : a == "--idle-seconds" ? &idleSeconds
                                           : nullptr;
    // Zero is refused for the small files and their size but allowed for the large file and the
    // idle time, where it leaves that part out.
    if (!target || !ReadCount(argc, argv, i, *target) || smallFiles < 1 || smallKb < 1) {
      Usage(std::cerr);
      return 2;
    }
  }
  // Has to exist before LoopHost pumps or waits, because both use the Qt event loop.
  QCoreApplication app(argc, argv);

  // A writable array, since mkdtemp replaces the six X characters in place.
  char tmpl[] = "/tmp/bench_ftp_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const fs::path root = dir / "root";
  // The two spellings are separate folders: the session lists QxSaBun, and takes sizes and
  // contents from QxSabun.
  fs::create_directories(root / "QxSabun");
  fs::create_directories(root / "QxSaBun");
  std::vector<std::string> small;
  for (long i = 0; i < smallFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%04ld.lzh", i + 1);
    small.push_back(name);
    // A kB is 1000 bytes here, so the default file has 100,000.
    WriteBytes(root / "QxSabun" / name, static_cast<std::size_t>(smallKb) * 1000, static_cast<unsigned>(i));
    // The listing needs just the names, so these stay empty.
    std::ofstream(root / "QxSaBun" / name) << "";
  }
  const std::string large = "sys9999.lzh";
  if (largeMb > 0) WriteBytes(root / "QxSabun" / large, static_cast<std::size_t>(largeMb) * 1000 * 1000, 999);

  qxd::test::FtpTestServer server(root.string(), kUser, kPassword);
  if (!server.Running()) {
    std::cerr << "bench_ftp: the local FTP server did not start\n";
    return 1;
  }
  // The second slash makes the path absolute for curl, matching the /QxSabun/ that the session
  // asks for.
  const std::string base = "ftp://" + server.Address() + "//QxSabun/";
  const fs::path netrc = dir / "netrc";
  {
    // The inner block closes the stream, so the account is on disk before curl reads it. Passing
    // it by file keeps the password off the command line.
    std::ofstream out(netrc);
    out << "machine 127.0.0.1 login " << kUser << " password " << kPassword << "\n";
  }
  fs::permissions(netrc, fs::perms::owner_read | fs::perms::owner_write);

  const fs::path out = dir / "out";
  // Run before each timed transfer, so neither side meets files left by the one before.
  auto fresh = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
  };

  LoopHost host;
  // The download's requests: login, listing, then a size and a fetch a file.
  auto session = [&](const std::vector<std::string>& names, bool list, long& logins) {
    // A new session for each call puts the login into the measured time, as curl's own login is.
    FtpSession s({server.Address(), true, kUser, kPassword}, host);
    // Returns false after printing, so that a failing step can report and leave in one statement.
    auto failed = [&](const std::string& what) {
      std::cerr << "bench_ftp: " << what << ": " << s.ErrorText() << "\n";
      return false;
    };
    std::string listing;
    if (s.Open() != FtpStatus::Ok) return failed("login");
    if (list && s.List("/QxSaBun/", listing) != FtpStatus::Ok) return failed("listing");
    for (const auto& name : names) {
      // Size fills this in, and Get receives it along with the name.
      std::int64_t bytes = -1;
      if (s.Size("/QxSabun/", name, bytes) != FtpStatus::Ok) return failed("size of " + name);
      if (s.Get("/QxSabun/", name, (out / name).string(), bytes) != FtpStatus::Ok) return failed("fetch of " + name);
    }
    s.Close();
    logins = s.Logins();
    return true;
  };
  // One process fetches the whole list: an -o with its target stands before each address, and curl
  // can keep its connection from file to file.
  auto curl = [&](const std::vector<std::string>& names) {
    std::vector<std::string> args = {"curl", "--silent", "--show-error", "--fail", "--netrc-file", netrc.string()};
    for (const auto& name : names) {
      args.push_back("-o");
      args.push_back((out / name).string());
      args.push_back(base + name);
    }
    return RunCurl(args);
  };

  // The list flag adds the folder listing to the session's part; bytes serves the throughput
  // figures.
  struct Workload {
    std::string what;
    std::vector<std::string> names;
    bool list;
    double bytes;
  };
  std::vector<Workload> workloads = {{std::to_string(smallFiles) + " x " + std::to_string(smallKb) + " kB", small,
                                      true, static_cast<double>(smallFiles) * static_cast<double>(smallKb) * 1000}};
  if (largeMb > 0) {
    workloads.push_back({"1 x " + std::to_string(largeMb) + " MB", {large}, false, static_cast<double>(largeMb) * 1e6});
  }
  int status = 0;
  for (std::size_t w = 0; w < workloads.size(); ++w) {
    const Workload& load = workloads[w];
    // Larger than any real time, so the first round always replaces it.
    double ours = 1e9, byCurl = 1e9;
    long logins = 0;
    for (int round = 0; round < 3; ++round) {
      bool ok = false;
      fresh();
      ours = std::min(ours, Seconds([&] { return session(load.names, load.list, logins); }, ok));
      // A failed transfer marks the whole run as failed, but the remaining rounds and workloads
      // still go on.
      if (!ok) status = 1;
      fresh();
      byCurl = std::min(byCurl, Seconds([&] { return curl(load.names); }, ok));
      if (!ok) status = 1;
    }
    // Below 1 the session was faster; 2.1 s against curl's 2.0 s gives 1.05, which just meets the
    // goal.
    const double ratio = ours / byCurl;
    // The small files are always the first workload; a second one exists only when a large file
    // was asked for.
    if (w == 0) {
      std::printf("whole download of %s (login, listing, sizes, fetches), best of 3: session %.3f s, curl %.3f s, "
                  "%ld login(s), ratio %.2f (goal <= %.2f)\n",
                  load.what.c_str(), ours, byCurl, logins, ratio, kWholeRunGoal);
    } else {
      std::printf("fetch of %s, best of 3: session %.3f s (%.1f MB/s), curl %.3f s (%.1f MB/s), ratio %.2f\n",
                  load.what.c_str(), ours, load.bytes / ours / 1e6, byCurl, load.bytes / byCurl / 1e6, ratio);
    }
    // Shows a finished result before the next long measurement starts.
    std::fflush(stdout);
  }

  if (idleSeconds > 0) {
    // Accepted by the system and never answered: the session waits for the greeting.
    server.Pause();
    // The first limit is the idle time in milliseconds, 10 seconds giving 10000. The next two are
    // set 60 above the idle seconds, so that they do not end the wait first.
    FtpSession s({server.Address(), true, kUser, kPassword}, host,
                 qxd::FtpTimeouts{idleSeconds * 1000, idleSeconds + 60, idleSeconds + 60, 100});
    // Taken right around Open, so that setting up the session and pausing the server stay out of
    // the figure.
    const double cpuBefore = CpuMs();
    const auto start = std::chrono::steady_clock::now();
    const FtpStatus idle = s.Open();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuMs() - cpuBefore;
    server.Resume();
    // A silent server must end in Failed; any other answer means the wait was not the one meant to
    // be measured.
    if (idle != FtpStatus::Failed) status = 1;
    std::printf("session waiting %.1f s on a silent server: processor time %.2f ms (goal <= %.2f ms)\n", waited, cpu,
                kIdleCpuGoalMs);
  }
  fs::remove_all(dir);
  if (status != 0) std::cerr << "bench_ftp: a transfer did not go as planned\n";
  return status;
}
