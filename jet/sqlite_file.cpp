#include "jet/sqlite_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "jet/collation.h"
#include "jet/detail.h"
#include "jet/errors.h"
#include "platform/paths.h"

namespace qxd::jet::detail {

void ConfigureConnection(sqlite3* db) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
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

}  // namespace

void CreateFileAtomically(const std::string& path, const std::function<void(sqlite3*)>& fill) {
  std::string folder = ParentOf(path);
  if (folder.empty()) folder.assign(1, path.rfind('/', 0) == 0 ? '/' : '.');
  const std::string shown = path;
  if (!IsFolder(folder)) Raise(jerr::kBadPath, shown);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) Raise(jerr::kDatabaseExists);

  std::random_device rd;
  const std::string temp =
      folder + "/.~" + NameOf(path) + "." + std::to_string(getpid()) + "." + std::to_string(rd() % 1000000) + ".tmp";
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
  auto discard = [&] {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    unlink(temp.c_str());
    unlink((temp + "-journal").c_str());
  };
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
  SyncPath(temp, false);
  // A journal left beside the name by a file removed long ago belongs to no
  // database; it must not be played back into the new one.
  struct stat old {};
  if (lstat(path.c_str(), &old) != 0) unlink((path + "-journal").c_str());
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    const int e = errno;
    bool moved = false;
    if (e == EINVAL || e == ENOSYS) {
      // A file system without the no-replace move: a hard link does the same.
      moved = link(temp.c_str(), path.c_str()) == 0;
      const int le = errno;
      unlink(temp.c_str());
      if (!moved && le == EEXIST) Raise(jerr::kDatabaseExists);
    } else {
      unlink(temp.c_str());
    }
    if (!moved) {
      if (e == EEXIST) Raise(jerr::kDatabaseExists);
      Raise(jerr::kCannotOpen, shown);
    }
  }
  SyncPath(folder, true);
}

}  // namespace qxd::jet::detail
