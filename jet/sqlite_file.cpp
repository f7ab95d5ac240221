#include "jet/sqlite_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "jet/collation.h"
#include "jet/detail.h"
#include "jet/errors.h"
#include "platform/paths.h"

namespace qxd::jet::detail {

namespace {

sqlite3_vfs* BaseVfs() {
  // Before SQLite sets itself up (finding the file layer does): no count of
  // the memory in use is wanted, and keeping it takes a lock on every allocation.
  static const int noMemoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)noMemoryCount;
  // Nor are 20 pages of cache set up for each connection ahead of its reads:
  // most connections read a few pages of a small database.
  static const int noBulkPages = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  (void)noBulkPages;
  static sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  return base;
}

// Deletes a file of SQLite's (a journal when a transaction ends or is rolled
// back). In the installation's sticky folders a journal another member's
// killed writer left cannot be removed: emptied, it is no journal either.
int DeleteOrEmpty(sqlite3_vfs*, const char* path, int syncFolder) {
  sqlite3_vfs* base = BaseVfs();
  const int rc = base->xDelete(base, path, syncFolder);
  if (rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT) return rc;
  const int fd = open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return rc;
  struct stat st {};
  // A file with a second name may be a hard link to a file elsewhere: left alone.
  const bool emptied =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && ftruncate(fd, 0) == 0 && fsync(fd) == 0;
  close(fd);
  return emptied ? SQLITE_OK : rc;
}

// The system's file layer with DeleteOrEmpty, made the default before the
// first connection (the workgroup file and the settings hives use it too).
struct InstallationVfs {
  sqlite3_vfs vfs;
  InstallationVfs() : vfs(*BaseVfs()) {
    vfs.zName = "qxd-unix";
    vfs.pNext = nullptr;
    vfs.xDelete = DeleteOrEmpty;
    sqlite3_vfs_register(&vfs, 1);
  }
};
const InstallationVfs installationVfs;

}  // namespace

void ConfigureConnection(sqlite3* db, int busyMs) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busyMs);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_exec(db, "PRAGMA synchronous = FULL; PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
  RegisterCollations(db);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WithRealFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  char real[PATH_MAX];
  if (!realpath(folder.c_str(), real)) return path;
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string base = real;
  return base == "/" ? "/" + name : base + "/" + name;
}

void RaiseNotFound(const std::string& resolved, const std::string& shownName) {
  const std::string parent = ParentOf(resolved);
  if (!parent.empty() && !IsFolder(parent)) Raise(jerr::kBadPath, shownName);
  Raise(jerr::kFileNotFound, shownName);
}

namespace {

void SyncPath(const std::string& path, bool folder) {
  const int fd = open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Databases and workgroup files hold the suite's data and password hashes:
// the installation's group may read and write them, others have no rights.
constexpr mode_t kDatabaseFileMode = 0660;

constexpr const char* kTempStart = ".~";
constexpr const char* kTempEnd = ".tmp";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The process that made a temporary file ".~<name>.<pid>.<random>.tmp" (or its
// journal); 0 when the name is not of that form.
pid_t CreatorOf(const std::string& name) {
  std::string stem = name;
  if (EndsWith(stem, "-journal")) stem.resize(stem.size() - 8);
  if (stem.rfind(kTempStart, 0) != 0 || !EndsWith(stem, kTempEnd)) return 0;
  stem.resize(stem.size() - 4);
  const std::size_t random = stem.rfind('.');
  if (random == std::string::npos || random == 0) return 0;
  const std::size_t pid = stem.rfind('.', random - 1);
  if (pid == std::string::npos) return 0;
  const std::string digits = stem.substr(pid + 1, random - pid - 1);
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<pid_t>(std::atol(digits.c_str()));
}

bool ProcessAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Removes the temporary files that creations killed part-way left in folder.
// A file counts as left over only when its creator is gone and no process
// holds the lock every creator keeps on its file (a number reused by another
// process leaves the file for a later creation).
void RemoveLeftOvers(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const int dfd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t creator = CreatorOf(name);
    if (creator <= 0 || creator == getpid() || ProcessAlive(creator)) continue;
    const int fd = openat(dfd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st {};
    const bool free = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free) unlinkat(dfd, name.c_str(), 0);
    close(fd);
  }
  closedir(dir);
}

}  // namespace

void CreateFileAtomically(const std::string& path, const std::function<void(sqlite3*)>& fill) {
  std::string folder = ParentOf(path);
  if (folder.empty()) folder.assign(1, path.rfind('/', 0) == 0 ? '/' : '.');
  const std::string shown = path;
  if (!IsFolder(folder)) Raise(jerr::kBadPath, shown);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) Raise(jerr::kDatabaseExists);

  RemoveLeftOvers(folder);

  std::random_device rd;
  const std::string temp = folder + "/" + kTempStart + NameOf(path) + "." + std::to_string(getpid()) + "." +
                           std::to_string(rd() % 1000000) + kTempEnd;
  // The file is made here, with its rights and the lock that shows it is in
  // use, before SQLite opens it.
  const int tempFd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kDatabaseFileMode);
  if (tempFd < 0) Raise(jerr::kCannotOpen, shown);
  fchmod(tempFd, kDatabaseFileMode);  // whatever the umask says
  flock(tempFd, LOCK_EX);
  sqlite3* db = nullptr;
  auto discard = [&] {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    unlink(temp.c_str());
    unlink((temp + "-journal").c_str());
    close(tempFd);
  };
  int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    discard();
    Raise(jerr::kCannotOpen, shown);
  }
  try {
    ConfigureConnection(db);
    rc = sqlite3_exec(db, "PRAGMA journal_mode = DELETE; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) RaiseSql(db, rc, shown);
    fill(db);
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) RaiseSql(db, rc, shown);
  } catch (...) {
    discard();
    throw;
  }
  sqlite3_close_v2(db);
  db = nullptr;
  fsync(tempFd);
  // A journal left beside the name by a file removed long ago belongs to no
  // database; it must not be played back into the new one.
  struct stat old {};
  if (lstat(path.c_str(), &old) != 0) unlink((path + "-journal").c_str());
  bool moved = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
  const int e = errno;
  if (!moved && (e == EINVAL || e == ENOSYS)) {
    // A file system without the no-replace move: a hard link does the same.
    moved = link(temp.c_str(), path.c_str()) == 0;
    const int le = errno;
    unlink(temp.c_str());
    close(tempFd);
    if (!moved && le == EEXIST) Raise(jerr::kDatabaseExists);
    if (!moved) Raise(jerr::kCannotOpen, shown);
  } else if (!moved) {
    unlink(temp.c_str());
    close(tempFd);
    if (e == EEXIST) Raise(jerr::kDatabaseExists);
    Raise(jerr::kCannotOpen, shown);
  } else {
    close(tempFd);
  }
  SyncPath(folder, true);
}

}  // namespace qxd::jet::detail
