/*
 * Forks a child that runs the caller's checks and writes each outcome as a fixed-size record to a
 * pipe. The parent keeps the read end in one shared state and reads it only when asked for an
 * answer. Records for other keys met on the way are stored for later asks, so the order in which
 * checks finish does not matter.
 */
#include "app/checks_in_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "jet/password_hash.h"

namespace qxd {
namespace {

constexpr std::size_t kKeyBytes = 32;  // a SHA-256 digest
// 33 bytes: the key, then one answer byte. Records carry no length or separator, so writer and
// reader must agree on this size.
constexpr std::size_t kRecordBytes = kKeyBytes + 1;

struct Child {
  std::mutex m;
  // -1 before a child is started and again once its pipe has ended.
  int fd = -1;
  pid_t pid = -1;
  std::map<std::string, int> answers;
};
Child& TheChild() {
  static auto* child = new Child;  // never destroyed: asked while the process ends
  return *child;
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// One record of the child's; false at its end (or a broken record).
bool ReadRecord(int fd, std::string& key, int& answer) {
  char record[kRecordBytes];
  std::size_t got = 0;
  while (got < sizeof record) {
    const ssize_t n = ::read(fd, record + got, sizeof record - got);
    if (n < 0 && errno == EINTR) continue;
    // 0 is the end of the pipe; a partly read record is dropped.
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  key.assign(record, kKeyBytes);
  answer = record[kKeyBytes] == 1 ? 1 : 0;
  return true;
}

[[noreturn]] void RunChild(int fd, const std::function<void()>& start) {
  // It ends with the launcher, and holds none of its standard streams open meanwhile.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int stream = 0; stream < 3 && null >= 0; ++stream) ::dup2(null, stream);
  start();
  jet::SettleChecksAhead([fd](const std::string& key, bool right) {
    // A key of another length would shift the boundaries of the records after it.
    if (key.size() != kKeyBytes) return;
    char record[kRecordBytes];
    std::memcpy(record, key.data(), kKeyBytes);
    record[kKeyBytes] = right ? 1 : 0;
    WriteAll(fd, record, sizeof record);
  });
  ::_exit(0);
}

}  // namespace

bool StartChecksInChild(const std::function<void()>& start) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    RunChild(fds[1], start);
  }
  ::close(fds[1]);
  // The parent's write end is closed by now; held open, it would keep reads from ever seeing the
  // pipe's end.
  if (pid < 0) {
    ::close(fds[0]);
    return false;
  }
  Child& c = TheChild();
  std::lock_guard<std::mutex> lock(c.m);
  c.fd = fds[0];
  c.pid = pid;
  return true;
}

int AnswerFromChild(const unsigned char* key, std::size_t size) {
  const std::string wanted(reinterpret_cast<const char*>(key), size);
  Child& c = TheChild();
  std::lock_guard<std::mutex> lock(c.m);
  for (;;) {
    if (const auto it = c.answers.find(wanted); it != c.answers.end()) return it->second;
    if (c.fd < 0) return -1;
    std::string got;
    int answer = -1;
    // This may block with the mutex held, so other asks wait too.
    if (ReadRecord(c.fd, got, answer)) {
      c.answers[got] = answer;
      continue;
    }
    ::close(c.fd);
    // The next pass returns -1 for an unknown key; stored answers stay available.
    c.fd = -1;
    // Its end closed the pipe: it is gone or going.
    while (::waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    c.pid = -1;
  }
}

}  // namespace qxd
