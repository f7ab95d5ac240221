/*
 * Forks Python helper scripts as child processes and ties their lifetime to C++ objects. A
 * constructor picks fresh log and port file names, starts the script and polls until the port file
 * holds a number; the destructor kills the child and then deletes both files. The log is read back
 * from disk on each call, so it shows what the script has written so far. A pid of -1 means there
 * is no child to signal.
 */
#include "tests/net/ftp_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace qxd::test {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts a Python script of the tests that writes its port to portPath once
// it listens; the port, or 0 when it did not start.
int StartScript(std::vector<std::string> args, const std::string& portPath, pid_t& pid) {
  // A file left by an earlier process with the same pid would otherwise be read as this script's
  // port.
  std::filesystem::remove(portPath);
  pid = ::fork();
  if (pid == 0) {
    // execv needs a null-terminated array of mutable pointers; these point into the child's own
    // copy of args.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int port = 0;
  // A loaded machine may take a while to start Python.
  for (int i = 0; i < 600 && port == 0; ++i) {
    // A file that exists but is still empty gives 0, so the loop tries again.
    if (std::filesystem::exists(portPath)) port = std::atoi(ReadAll(portPath).c_str());
    if (port == 0) {
      int status = 0;
      // A child that has already exited, such as one with status 127 after a failed execv, is
      // reaped here. Setting pid to -1 keeps Stop from signalling a number the system may have
      // reused.
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        break;
      }
      // 600 rounds of 50 ms bound the wait at about 30 seconds. After a timeout pid still names
      // the child, so Stop can end it.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return port;
}

std::string TempBase(const char* what) {
  // The pid separates test processes and the serial separates servers within one: pid 812 gives
  // qxd-ftp-812-1, then qxd-ftp-812-2.
  static int serial = 0;
  return (std::filesystem::temp_directory_path() /
          (std::string(what) + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
      .string();
}

// The blocking waitpid leaves no zombie, and the reset to -1 makes a second call do nothing, as
// when the destructor follows Kill().
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGCONT);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

FtpTestServer::FtpTestServer(const std::string& root, const std::string& user, const std::string& password,
                             long throttle, const std::vector<std::string>& extraArgs) {
  const std::string base = TempBase("qxd-ftp-");
  logPath_ = base + ".log";
  portPath_ = base + ".port";
  std::vector<std::string> args = {"/usr/bin/python3", QXD_FTP_SERVER_SCRIPT, "--root", root, "--user", user,
                                   "--password", password, "--port-file", portPath_, "--log", logPath_,
                                   "--throttle", std::to_string(throttle)};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  port_ = StartScript(args, portPath_, pid_);
  if (port_ == 0) ADD_FAILURE() << "the FTP test server did not start";
}

FtpTestServer::~FtpTestServer() {
  Kill();
  std::filesystem::remove(logPath_);
  std::filesystem::remove(portPath_);
}

std::string FtpTestServer::Log() const { return ReadAll(logPath_); }

void FtpTestServer::Kill() { Stop(pid_); }

void FtpTestServer::Pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void FtpTestServer::Resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

HttpTestProxy::HttpTestProxy(const std::string& mode) {
  const std::string base = TempBase("qxd-proxy-");
  logPath_ = base + ".log";
  portPath_ = base + ".port";
  port_ = StartScript({"/usr/bin/python3", QXD_HTTP_PROXY_SCRIPT, "--mode", mode, "--port-file", portPath_, "--log",
                       logPath_},
                      portPath_, pid_);
  if (port_ == 0) ADD_FAILURE() << "the HTTP test proxy did not start";
}

HttpTestProxy::~HttpTestProxy() {
  Stop(pid_);
  std::filesystem::remove(logPath_);
  std::filesystem::remove(portPath_);
}

std::string HttpTestProxy::Log() const { return ReadAll(logPath_); }

int UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel choose a free port, which getsockname then reads back into addr.
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

}  // namespace qxd::test
