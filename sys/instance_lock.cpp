#include "sys/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "log/text_file.h"
#include "platform/paths.h"

namespace qxd {
namespace {

// The file only carries the lock; its content never matters, so a file left
// by a dead copy is harmless.
constexpr const char* kLockName = "qxd.instance";

std::mutex gMutex;
int gFd = -1;

}  // namespace

bool InstanceLockTake(const std::string& appDir) {
  std::lock_guard<std::mutex> guard(gMutex);
  if (gFd >= 0) return true;
  const std::string path = PathIn(ResolvePath(SlashPath(appDir)), kLockName);
  // O_CLOEXEC: a program the tool starts must not inherit the lock and keep it after we end.
  int fd;
  do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // flock belongs to this open file: the kernel drops it when the process dies, even by kill -9.
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  gFd = fd;
  return true;
}

void InstanceLockRelease() {
  std::lock_guard<std::mutex> guard(gMutex);
  if (gFd < 0) return;
  ::flock(gFd, LOCK_UN);
  ::close(gFd);
  gFd = -1;
}

bool InstanceLockHeld() {
  std::lock_guard<std::mutex> guard(gMutex);
  return gFd >= 0;
}

}  // namespace qxd
