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

}  // namespace

FtpTestServer::FtpTestServer(const std::string& root, const std::string& user, const std::string& password,
                             long throttle) {
  static int serial = 0;
  const std::string base = (std::filesystem::temp_directory_path() /
                            ("qxd-ftp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
                               .string();
  logPath_ = base + ".log";
  portPath_ = base + ".port";
  std::filesystem::remove(portPath_);
  std::vector<std::string> args = {"/usr/bin/python3", QXD_FTP_SERVER_SCRIPT, "--root", root, "--user", user,
                                   "--password", password, "--port-file", portPath_, "--log", logPath_,
                                   "--throttle", std::to_string(throttle)};
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  pid_ = pid;
  // A loaded machine may take a while to start Python.
  for (int i = 0; i < 600 && port_ == 0; ++i) {
    if (std::filesystem::exists(portPath_)) port_ = std::atoi(ReadAll(portPath_).c_str());
    if (port_ == 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  if (port_ == 0) ADD_FAILURE() << "the FTP test server did not start";
}

FtpTestServer::~FtpTestServer() {
  Kill();
  std::filesystem::remove(logPath_);
  std::filesystem::remove(portPath_);
}

std::string FtpTestServer::Log() const { return ReadAll(logPath_); }

void FtpTestServer::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGCONT);
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void FtpTestServer::Pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void FtpTestServer::Resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

int UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

}  // namespace qxd::test
