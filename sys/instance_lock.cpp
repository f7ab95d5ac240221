#include "sys/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "log/text_file.h"
#include "platform/paths.h"

namespace qxd {
namespace {

// The file only carries the lock; its content never matters, so a file left
// by a dead copy is harmless.
constexpr const char* kLockName = "qxd.instance";
// The installation's group shares it, others have no rights.
constexpr mode_t kFileMode = 0660;

std::mutex gMutex;
int gFd = -1;

}  // namespace

std::string InstallationLockPath(const std::string& appDir, const std::string& name) {
  return PathIn(ResolvePath(SlashPath(appDir)), name);
}

int OpenInstallationLockFile(const std::string& path) {
  // The members of the installation's group share the file, and the one who
  // made it may be another: reading it is enough for the lock. O_CLOEXEC: a
  // program the tool starts must not inherit the lock and keep it after we
  // end. A link of the name is never followed.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd;
  do fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, kFileMode);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    // The umask must not take the group's right to read away from the file it made.
    ::fchmod(fd, kFileMode);
    return fd;
  }
  if (errno != EEXIST) return -1;
  do fd = ::open(path.c_str(), kFlags);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A FIFO or a device of the name carries no lock of ours.
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

InstanceLockOutcome InstanceLockTry(const std::string& appDir, std::string& failure) {
  std::lock_guard<std::mutex> guard(gMutex);
  if (gFd >= 0) return InstanceLockOutcome::Taken;
  const std::string path = InstallationLockPath(appDir, kLockName);
  const int fd = OpenInstallationLockFile(path);
  if (fd < 0) {
    failure = path + ": " + std::strerror(errno);
    return InstanceLockOutcome::Failed;
  }
  // flock belongs to this open file: the kernel drops it when the process dies, even by kill -9.
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return InstanceLockOutcome::HeldByOther;
    failure = path + ": " + std::strerror(e);
    return InstanceLockOutcome::Failed;
  }
  gFd = fd;
  return InstanceLockOutcome::Taken;
}

bool InstanceLockTake(const std::string& appDir) {
  std::string failure;
  return InstanceLockTry(appDir, failure) == InstanceLockOutcome::Taken;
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
