/*
 * Keeps at most one descriptor in this process, gFd, whose open file carries an exclusive flock.
 * It comes either from an inherited descriptor found in /proc/self/fd or from opening and locking
 * the file here. A program started to carry the maintenance on must adopt before it probes, or the
 * lock it inherited itself reads as InProgress.
 */
#include "sys/hand_over_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "sys/instance_lock.h"

namespace qxd {
namespace {

constexpr const char* kFileName = "qxd.handover";

std::mutex gMutex;
int gFd = -1;

// Device and inode identify the file, whatever path the descriptor was opened by.
bool SameFile(int fd, const struct stat& file) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

int LockNb(int fd, int how) {
  int rc;
  do rc = ::flock(fd, how | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

int HandOverDescriptorIn(const std::string& appDir) {
  struct stat file {};
  if (::lstat(InstallationLockPath(appDir, kFileName).c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return -1;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return -1;
  const int own = ::dirfd(dir);
  int found = -1;
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    // "." and ".." fail the number test; the descriptor of this listing is skipped because
    // closedir ends it.
    if (!end || *end != '\0' || fd < 0 || fd == own) continue;
    if (SameFile(static_cast<int>(fd), file)) {
      found = static_cast<int>(fd);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool HandOverAdopt(const std::string& appDir) {
  std::lock_guard<std::mutex> guard(gMutex);
  if (gFd >= 0) return true;
  const int fd = HandOverDescriptorIn(appDir);
  if (fd < 0) return false;
  // The inherited open file holds the lock already; asking again on it
  // confirms that (and takes it when its holders have all gone meanwhile).
  if (LockNb(fd, LOCK_EX) != 0) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  gFd = fd;
  return true;
}

bool HandOverCarried() {
  std::lock_guard<std::mutex> guard(gMutex);
  return gFd >= 0;
}

HandOverState HandOverProbe(const std::string& appDir) {
  std::lock_guard<std::mutex> guard(gMutex);
  // flock conflicts between separate open files even within one process, so probing past this
  // point would meet our own lock.
  if (gFd >= 0) return HandOverState::Free;
  const int fd = OpenInstallationLockFile(InstallationLockPath(appDir, kFileName));
  if (fd < 0) return HandOverState::Unknown;
  // Shared, so that simultaneous probes do not block each other; an exclusive holder still refuses
  // it.
  const int rc = LockNb(fd, LOCK_SH);
  // Saved first, since close may change errno.
  const int e = errno;
  ::close(fd);  // the shared lock of the probe goes with it
  if (rc == 0) return HandOverState::Free;
  return e == EWOULDBLOCK ? HandOverState::InProgress : HandOverState::Unknown;
}

int HandOverBegin(const std::string& appDir) {
  std::lock_guard<std::mutex> guard(gMutex);
  if (gFd >= 0) return gFd;
  const int fd = OpenInstallationLockFile(InstallationLockPath(appDir, kFileName));
  if (fd < 0) return -1;
  if (LockNb(fd, LOCK_EX) != 0) {
    ::close(fd);
    return -1;
  }
  // gFd keeps ownership: the caller must not close the returned descriptor, which is close-on-exec
  // when opened here.
  gFd = fd;
  return gFd;
}

void HandOverForget() {
  std::lock_guard<std::mutex> guard(gMutex);
  if (gFd < 0) return;
  // No LOCK_UN: the started programs share this open file and keep the lock.
  ::close(gFd);
  gFd = -1;
}

}  // namespace qxd
