// A real FTP server (pyftpdlib, run by Debian's /usr/bin/python3) on
// 127.0.0.1 and a free port, serving one folder to one account, for the tests
// of the FTP session and the transfer window.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qxd::test {

class FtpTestServer {
 public:
  // Starts the server on root; throttle limits its data connections to that
  // many bytes per second (0: no limit). Failures are test failures.
  // extraArgs go to the server script as they are ("--silent-quit",
  // "--size-reply", file).
  FtpTestServer(const std::string& root, const std::string& user, const std::string& password,
                long throttle = 0, const std::vector<std::string>& extraArgs = {});
  ~FtpTestServer();
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  bool Running() const { return pid_ > 0; }
  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // The commands the server received, one a line (PASS masked).
  std::string Log() const;

  void Kill();    // SIGKILL, at once
  void Pause();   // SIGSTOP: connections stay open, nothing moves
  void Resume();  // SIGCONT

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
  std::string portPath_;
};

// A small HTTP proxy on 127.0.0.1: mode "tunnel" relays CONNECT, "refuse"
// answers 502 to everything, "portal" answers 200 with a page to everything.
class HttpTestProxy {
 public:
  explicit HttpTestProxy(const std::string& mode);
  ~HttpTestProxy();
  HttpTestProxy(const HttpTestProxy&) = delete;
  HttpTestProxy& operator=(const HttpTestProxy&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The head of every request it received, each followed by an empty line.
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
  std::string portPath_;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
int UnusedPort();

}  // namespace qxd::test
