// Opening SQLite files the way the engine needs them: hardened against damaged
// or hostile files, with the collations, a busy timeout, full synchronous
// writes, and made atomically under a temporary name.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>

namespace qxd::jet::detail {

// Sets up a fresh connection, which waits up to busyMs for a file another connection has locked.
void ConfigureConnection(sqlite3* db, int busyMs = 5000);

// Makes a new file at path: fill runs on the open connection inside one
// transaction, and the finished file is moved to path only when path is still
// free (3204 otherwise), so no half-made file ever lies at path.
void CreateFileAtomically(const std::string& path, const std::function<void(sqlite3*)>& fill);

// Whether a path names an existing folder.
bool IsFolder(const std::string& path);
// Whether a path names an existing regular file itself, not through a link (a
// FIFO or a device of the name would block SQLite or never end, and a link
// planted in the installation's folder would hand out a file from outside).
bool IsRegularFile(const std::string& path);

// Flags SQLite opens the installation's databases with: a link at the file's
// name is refused, and so is one at its journal.
inline constexpr int kOpenNoLink = SQLITE_OPEN_NOFOLLOW;
// path with its folder resolved to the folder's real path: SQLite refuses a
// link anywhere on the path it is given (kOpenNoLink), and only a link at the
// file's own name is one to refuse.
std::string WithRealFolder(const std::string& path);

// The error for a path that was not found: 3044 when its folder is missing, 3024 otherwise.
[[noreturn]] void RaiseNotFound(const std::string& resolved, const std::string& shownName);

}  // namespace qxd::jet::detail
