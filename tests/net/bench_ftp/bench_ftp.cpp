// The FTP session fetching 100 files of 100 kB and one file of 200 MB from a
// local server (pyftpdlib on 127.0.0.1), against the curl command-line tool
// fetching the same files in one process on the same server in the same run.
// The session fetches each file into a temporary file that is renamed when
// complete ("fetch"), and once more with the size request the download makes
// before each fetch ("+size"); curl fetches only. Each workload runs three
// times; the best time counts. ratio = curl's time / the session's.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "net/ftp_session.h"
#include "tests/net/ftp_server.h"

namespace {

namespace fs = std::filesystem;
using qxd::FtpSession;
using qxd::FtpStatus;

constexpr const char* kUser = "benchuser";
constexpr const char* kPassword = "bench-only-0000";

class IdleHost : public qxd::FtpHost {
 public:
  void Pump() override {}
  bool CancelRequested() override { return false; }
};

void Usage(std::ostream& out) {
  out << "usage: bench_ftp [--small-files N] [--small-kb K] [--large-mb M]\n"
         "  Fetches N files of K kB (default 100 of 100) and one file of M MB (default 200)\n"
         "  with the FTP session and with the curl tool from a local server, and prints\n"
         "  the times, the speeds, the ratios and the session's logins.\n";
}

void WriteBytes(const fs::path& path, std::size_t size, unsigned seed) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> block(1 << 20);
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

double Seconds(const std::function<bool()>& run, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool RunCurl(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("curl", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  long smallFiles = 100, smallKb = 100, largeMb = 200;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(std::cout);
      return 0;
    }
    long* target = a == "--small-files" ? &smallFiles : a == "--small-kb" ? &smallKb : a == "--large-mb" ? &largeMb : nullptr;
    char* end = nullptr;
    if (!target || i + 1 >= argc || (*target = std::strtol(argv[i + 1], &end, 10), *end != '\0') || *target < 1) {
      Usage(std::cerr);
      return 2;
    }
    ++i;
  }

  char tmpl[] = "/tmp/bench_ftp_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const fs::path root = dir / "root";
  fs::create_directories(root / "QxSabun");
  std::vector<std::string> small;
  for (long i = 0; i < smallFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%04ld.lzh", i + 1);
    small.push_back(name);
    WriteBytes(root / "QxSabun" / name, static_cast<std::size_t>(smallKb) * 1000, static_cast<unsigned>(i));
  }
  const std::string large = "sys9999.lzh";
  WriteBytes(root / "QxSabun" / large, static_cast<std::size_t>(largeMb) * 1000 * 1000, 999);

  qxd::test::FtpTestServer server(root.string(), kUser, kPassword);
  if (!server.Running()) {
    std::cerr << "bench_ftp: the local FTP server did not start\n";
    return 1;
  }
  const std::string base = "ftp://" + server.Address() + "//QxSabun/";
  const fs::path netrc = dir / "netrc";
  {
    std::ofstream out(netrc);
    out << "machine 127.0.0.1 login " << kUser << " password " << kPassword << "\n";
  }
  fs::permissions(netrc, fs::perms::owner_read | fs::perms::owner_write);

  const fs::path out = dir / "out";
  auto fresh = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
  };

  IdleHost host;
  auto session = [&](const std::vector<std::string>& names, bool withSize, long& logins) {
    FtpSession s({server.Address(), true, kUser, kPassword}, host);
    for (const auto& name : names) {
      std::int64_t bytes = -1;
      if (withSize && s.Size("/QxSabun/", name, bytes) != FtpStatus::Ok) return false;
      if (s.Get("/QxSabun/", name, (out / name).string(), bytes) != FtpStatus::Ok) return false;
    }
    logins = s.Logins();
    return true;
  };
  auto curl = [&](const std::vector<std::string>& names) {
    std::vector<std::string> args = {"curl", "--silent", "--show-error", "--fail", "--netrc-file", netrc.string()};
    for (const auto& name : names) {
      args.push_back("-o");
      args.push_back((out / name).string());
      args.push_back(base + name);
    }
    return RunCurl(args);
  };

  struct Workload {
    std::string what;
    std::vector<std::string> names;
    double bytes;
  } workloads[] = {
      {std::to_string(smallFiles) + " x " + std::to_string(smallKb) + " kB", small,
       static_cast<double>(smallFiles) * static_cast<double>(smallKb) * 1000},
      {"1 x " + std::to_string(largeMb) + " MB", {large}, static_cast<double>(largeMb) * 1e6},
  };
  int status = 0;
  std::printf("%-14s %10s %10s %10s %10s %10s %7s %9s %7s\n", "workload", "fetch s", "+size s", "curl s",
              "fetch MB/s", "curl MB/s", "ratio", "+size r.", "logins");
  for (const auto& w : workloads) {
    double fetch = 1e9, sized = 1e9, byCurl = 1e9;
    long logins = 0, loginsSized = 0;
    for (int round = 0; round < 3; ++round) {
      bool ok = false;
      fresh();
      fetch = std::min(fetch, Seconds([&] { return session(w.names, false, logins); }, ok));
      if (!ok) status = 1;
      fresh();
      sized = std::min(sized, Seconds([&] { return session(w.names, true, loginsSized); }, ok));
      if (!ok) status = 1;
      fresh();
      byCurl = std::min(byCurl, Seconds([&] { return curl(w.names); }, ok));
      if (!ok) status = 1;
    }
    std::printf("%-14s %10.3f %10.3f %10.3f %10.1f %10.1f %7.2f %9.2f %7ld\n", w.what.c_str(), fetch, sized, byCurl,
                w.bytes / fetch / 1e6, w.bytes / byCurl / 1e6, byCurl / fetch, byCurl / sized,
                std::max(logins, loginsSized));
  }
  fs::remove_all(dir);
  if (status != 0) std::cerr << "bench_ftp: a fetch failed\n";
  return status;
}
