#include "jet/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "jet/errors.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd::jet {

struct FileHold::Entry {
  dev_t dev = 0;
  ino_t ino = 0;
  int fd = -1;        // the database file, for the lock that keeps other processes out
  int shared = 0;     // open databases of this process, shared
  int exclusive = 0;  // open databases of this process, exclusive
  int ldbFd = -1;     // the lock file, while open shared
  std::string ldbPath;

  ~Entry() {
    if (fd >= 0) close(fd);
  }
};

namespace {

// Never destroyed: databases held by other static objects are closed at exit
// after every static of this file would be gone.
std::mutex& RegistryMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<FileHold::Entry>>& Registry() {
  static auto* r = new std::map<std::pair<dev_t, ino_t>, std::weak_ptr<FileHold::Entry>>;
  return *r;
}

std::string Padded(const std::string& text, std::size_t size) {
  std::string out = text.substr(0, size);
  out.resize(size, '\0');
  return out;
}

// Whether the open file fd is still the file that path names.
bool IsFileAt(int fd, const std::string& path) {
  struct stat a {
  }, b{};
  return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Rights of the files of an installation: its group shares them, others have none.
constexpr mode_t kInstallationFileMode = 0660;

// Opens (or creates) the lock file and takes a shared lock on it; a file that
// its last user removed meanwhile is made again.
void OpenLdb(FileHold::Entry& e, const std::string& userName) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Never through a link, never blocking on a FIFO of the name. An existing
    // file is opened without O_CREAT: a sticky folder may refuse O_CREAT on
    // another member's file (fs.protected_regular).
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = open(e.ldbPath.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
      fd = open(e.ldbPath.c_str(), kFlags | O_CREAT | O_EXCL, kInstallationFileMode);
      if (fd < 0 && errno == EEXIST) continue;  // made meanwhile by another process
    }
    if (fd < 0) return;  // a read-only folder: no lock file, as on a CD
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_SH) != 0) {
      close(fd);
      return;
    }
    // The umask must not take the group's rights away from a file it shares.
    if (st.st_uid == geteuid() && (st.st_mode & 07777) != kInstallationFileMode) fchmod(fd, kInstallationFileMode);
    if (IsFileAt(fd, e.ldbPath)) {
      char host[64] = {};
      gethostname(host, sizeof host - 1);
      const std::string entry = Padded(host, 32) + Padded(ToCp932(userName), 32);
      const int afd = open(e.ldbPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (afd >= 0) {
        [[maybe_unused]] ssize_t n = write(afd, entry.data(), entry.size());
        close(afd);
      }
      e.ldbFd = fd;
      return;
    }
    close(fd);
  }
}

// Leaves the lock file; the last user removes it.
void CloseLdb(FileHold::Entry& e) {
  if (e.ldbFd < 0) return;
  if (flock(e.ldbFd, LOCK_EX | LOCK_NB) == 0) {
    if (IsFileAt(e.ldbFd, e.ldbPath)) unlink(e.ldbPath.c_str());
  }
  close(e.ldbFd);
  e.ldbFd = -1;
}

}  // namespace

std::string LockFilePath(const std::string& databasePath) {
  const auto slash = databasePath.find_last_of('/');
  const auto dot = databasePath.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    return databasePath.substr(0, dot) + ".ldb";
  return databasePath + ".ldb";
}

bool LockFileLive(const std::string& ldbPath) {
  const std::string path = ResolvePath(ldbPath);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno != ENOENT && errno != ENOTDIR;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return true;
  }
  // No holder is left. A program that opens the database meanwhile waits for
  // this lock, then finds the file gone and makes a new one (OpenLdb).
  if (IsFileAt(fd, path)) unlink(path.c_str());
  close(fd);
  return false;
}

std::shared_ptr<FileHold> FileHold::Acquire(const std::string& path, const std::string& shownName, bool exclusive,
                                            const std::string& userName) {
  std::lock_guard<std::mutex> guard(RegistryMutex());
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) Raise(jerr::kFileNotFound, shownName);
  // A FIFO or a device of the name is no database (and would block the open);
  // a link is none either: it would hand out a file from outside the folder.
  if (!S_ISREG(st.st_mode)) Raise(jerr::kCannotOpen, shownName);
  const auto key = std::make_pair(st.st_dev, st.st_ino);
  std::shared_ptr<Entry> e = Registry()[key].lock();
  if (!e) {
    e = std::make_shared<Entry>();
    e->dev = st.st_dev;
    e->ino = st.st_ino;
    e->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (e->fd < 0) Raise(jerr::kCannotOpen, shownName);
    // The file opened must be the one looked at, not one put in its place since.
    struct stat opened {};
    if (fstat(e->fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
      Raise(jerr::kCannotOpen, shownName);
    e->ldbPath = LockFilePath(path);
    Registry()[key] = e;
  }
  if (e->exclusive > 0 || (exclusive && e->shared > 0)) Raise(jerr::kInUse, shownName);
  if (e->shared == 0) {
    // First use in this process: the lock on the file tells other processes.
    if (flock(e->fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) Raise(jerr::kInUse, shownName);
  }
  if (exclusive) {
    ++e->exclusive;
  } else {
    if (e->shared == 0) OpenLdb(*e, userName);
    ++e->shared;
  }
  return std::shared_ptr<FileHold>(new FileHold(e, exclusive));
}

FileHold::~FileHold() {
  std::lock_guard<std::mutex> guard(RegistryMutex());
  Entry& e = *entry_;
  if (exclusive_) {
    --e.exclusive;
  } else if (--e.shared == 0) {
    CloseLdb(e);
  }
  if (e.shared == 0 && e.exclusive == 0) {
    flock(e.fd, LOCK_UN);
    Registry().erase(std::make_pair(e.dev, e.ino));
  }
}

}  // namespace qxd::jet
