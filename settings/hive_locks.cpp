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

}  // namespace

// A lock is listed with the descriptor that set it (its fdinfo), so every
// descriptor of the process on either file is looked at. The system's list of
// all locks (/proc/locks) is not read: its first read after a pause waits for
// the kernel (tens of milliseconds).
bool HoldsWalLocks(const FileId& db, const FileId& shm) {
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return false;
  const long me = ::getpid();
  bool dbLock = false, shmLock = false;
  while (const dirent* entry = ::readdir(fds)) {
    if (dbLock && shmLock) break;
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(fds)) continue;
    struct stat st {};
    if (::fstat(static_cast<int>(fd), &st) != 0) continue;
    const bool isDb = st.st_dev == db.dev && st.st_ino == db.ino;
    const bool isShm = st.st_dev == shm.dev && st.st_ino == shm.ino;
    if (!isDb && !isShm) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fdinfo/%ld", fd);
    std::FILE* f = std::fopen(path, "re");
    if (!f) continue;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      // "lock:\t1: POSIX  ADVISORY  READ 4242 fe:00:1234 1073741826 1073742335"; a
      // lock waited for reads "1: -> POSIX ..." and is not held. The file is named
      // in the line too, in case the descriptor was reused meanwhile.
      char kind[16];
      long pid = 0;
      unsigned major = 0, minor = 0;
      unsigned long ino = 0;
      long long first = 0;
      if (std::sscanf(line, "lock: %*d: %15s %*s %*s %ld %x:%x:%lu %lld", kind, &pid, &major, &minor, &ino, &first) !=
          6)
        continue;
      if (std::strcmp(kind, "POSIX") != 0 || pid != me) continue;
      if (isDb && first == kSharedFirst && Same(major, minor, ino, db)) dbLock = true;
      if (isShm && first == kShmInUse && Same(major, minor, ino, shm)) shmLock = true;
    }
    std::fclose(f);
  }
  ::closedir(fds);
  return dbLock && shmLock;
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
