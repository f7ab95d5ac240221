#include "settings/hive_locks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace qxd {

namespace {

// SQLite's lock bytes (os_unix.c): a reader's shared range of the database
// file, and the byte of the -shm every connection holds while it maps it.
constexpr long long kSharedFirst = 0x40000000LL + 2;
constexpr long long kSharedSize = 510;
constexpr long long kShmInUse = 120 + 8;

bool Same(unsigned major, unsigned minor, unsigned long ino, const FileId& id) {
  return major == ::major(id.dev) && minor == ::minor(id.dev) && ino == id.ino;
}

bool SameFile(int fd, const FileId& id) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_dev == id.dev && st.st_ino == id.ino;
}

// Whether this process holds, through the descriptor fd of the file id, the
// lock that starts at first. A lock is listed with the descriptor that set it
// (its fdinfo); the file is named in the line too, in case the descriptor was
// reused meanwhile.
bool HoldsLockThrough(int fd, const FileId& id, long long first) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fdinfo/%d", fd);
  std::FILE* f = std::fopen(path, "re");
  if (!f) return false;
  const long me = ::getpid();
  bool held = false;
  char line[256];
  while (!held && std::fgets(line, sizeof line, f)) {
    // "lock:\t1: POSIX  ADVISORY  READ 4242 fe:00:1234 1073741826 1073742335"; a
    // lock waited for reads "1: -> POSIX ..." and is not held.
    char kind[16];
    long pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long ino = 0;
    long long start = 0;
    if (std::sscanf(line, "lock: %*d: %15s %*s %*s %ld %x:%x:%lu %lld", kind, &pid, &major, &minor, &ino, &start) != 6)
      continue;
    held = std::strcmp(kind, "POSIX") == 0 && pid == me && start == first && Same(major, minor, ino, id);
  }
  std::fclose(f);
  return held;
}

// The descriptor of the process on the file id through which it holds the lock
// at first, or -1. known is looked at before the others.
int DescriptorHolding(const FileId& id, long long first, int known) {
  if (known >= 0 && SameFile(known, id) && HoldsLockThrough(known, id, first)) return known;
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return -1;
  int found = -1;
  while (const dirent* entry = ::readdir(fds)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(fds) || fd == known) continue;
    if (SameFile(static_cast<int>(fd), id) && HoldsLockThrough(static_cast<int>(fd), id, first)) {
      found = static_cast<int>(fd);
      break;
    }
  }
  ::closedir(fds);
  return found;
}

}  // namespace

// The system's list of every lock (/proc/locks) is not read: its first read
// after a pause waits for the kernel, tens of milliseconds. The descriptors
// found are remembered, so a check usually reads two small files.
bool HoldsWalLocks(const FileId& db, const FileId& shm) {
  // Never destroyed: settings are still read and written while the process ends.
  static auto* mutex = new std::mutex;
  static auto* known = new std::map<std::pair<dev_t, ino_t>, int>;  // by file, the descriptor found last
  std::lock_guard<std::mutex> lock(*mutex);
  const auto holding = [](const FileId& id, long long first) {
    const auto it = known->find({id.dev, id.ino});
    const int fd = DescriptorHolding(id, first, it == known->end() ? -1 : it->second);
    (*known)[{id.dev, id.ino}] = fd;
    return fd >= 0;
  };
  return holding(db, kSharedFirst) && holding(shm, kShmInUse);
}

LastCloseGuard::LastCloseGuard(const char* path, const FileId& db, int timeoutMs) {
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || st.st_dev != db.dev || st.st_ino != db.ino) return;
  state_ = State::Busy;
  // A lock of the open file, not of the process: it conflicts with the
  // process's own record locks.
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kSharedFirst;
  lock.l_len = kSharedSize;
  for (int waited = 0;; waited += 10) {
    if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) {
      state_ = State::Held;
      return;
    }
    if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || waited >= timeoutMs) return;
    ::usleep(10000);
  }
}

LastCloseGuard::~LastCloseGuard() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace qxd
