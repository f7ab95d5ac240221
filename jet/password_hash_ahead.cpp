#include "jet/password_hash_ahead.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

#include "jet/password_hash.h"
#include "platform/paths.h"

namespace qxd::jet {

namespace {

// A read-only connection to a regular file (not through a link), or none; st is what was looked at.
sqlite3* OpenForReading(const std::string& path, struct stat& st) {
  std::string resolved;
  if (path.empty() || ResolvePath(SlashPath(path), resolved) != Lookup::Found ||
      lstat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(resolved.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 0);
  return db;
}

std::string Column(sqlite3_stmt* s, int i) {
  // The length comes from SQLite, so zero bytes inside a raw salt or hash survive. Null and a
  // zero-length blob both give an empty string.
  const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

// Runs sql with one text parameter (when given) and hands each row to take.
template <typename Take>
bool Rows(sqlite3* db, const char* sql, const std::string* param, Take take) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return false;
  }
  if (param) sqlite3_bind_text(s, 1, param->data(), static_cast<int>(param->size()), SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) take(s);
  sqlite3_finalize(s);
  // True means the query ran to its end, even with no rows at all, which is why the callers also
  // test stored.Empty().
  return rc == SQLITE_DONE;
}

// The database files whose password hash a check ahead read, by the path it
// was given. While such a file is unchanged and its right password is known,
// no thread is started for it: the open, which reads the hash itself, finds the answer.
struct Seen {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  PasswordHash stored;
};
std::mutex& SeenMutex() {
  static auto* m = new std::mutex;  // never destroyed: checks may run while the process ends
  return *m;
}
std::map<std::string, Seen>& SeenFiles() {
  static auto* seen = new std::map<std::string, Seen>;
  return *seen;
}

// The file at path, as st shows it, keeps the hash stored.
void Remember(const std::string& path, const struct stat& st, const PasswordHash& stored) {
  std::lock_guard<std::mutex> lock(SeenMutex());
  SeenFiles()[path] = Seen{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, stored};
}

bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool KnownRight(const std::string& path, const std::string& password) {
  struct stat st {};
  if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  PasswordHash stored;
  {
    std::lock_guard<std::mutex> lock(SeenMutex());
    const auto it = SeenFiles().find(path);
    if (it == SeenFiles().end()) return false;
    const Seen& s = it->second;
    if (s.dev != st.st_dev || s.ino != st.st_ino || s.size != st.st_size || !Same(s.modified, st.st_mtim) ||
        !Same(s.changed, st.st_ctim))
      return false;
    stored = s.stored;
  }
  return VerifiedBefore(password, stored);
}

PasswordReader WorkgroupReader(const std::string& path, const std::string& user, const std::string& password) {
  return [path, user, password](std::string& pw, PasswordHash& stored) {
    struct stat st {};
    sqlite3* db = OpenForReading(path, st);
    if (!db) return false;
    const bool read = Rows(db, "SELECT Salt, Hash, Iterations FROM MSysAccounts WHERE Name = ? AND IsGroup = 0", &user,
                           [&](sqlite3_stmt* s) {
                             stored.salt = Column(s, 0);
                             stored.hash = Column(s, 1);
                             stored.iterations = sqlite3_column_int(s, 2);
                           });
    sqlite3_close_v2(db);
    pw = password;
    return read && !stored.Empty();
  };
}

PasswordReader DatabaseReader(const std::string& path, const std::string& password) {
  return [path, password](std::string& pw, PasswordHash& stored) {
    struct stat st {};
    sqlite3* db = OpenForReading(path, st);
    if (!db) return false;
    // As the open reads them: hex text, the iterations as a number.
    const bool read = Rows(db, "SELECT Name, Value FROM MSysJet WHERE Name LIKE 'Password%'", nullptr,
                           [&](sqlite3_stmt* s) {
                             const std::string name = Column(s, 0);
                             if (name == "PasswordSalt") stored.salt = FromHex(Column(s, 1));
                             if (name == "PasswordHash") stored.hash = FromHex(Column(s, 1));
                             if (name == "PasswordIterations") stored.iterations = static_cast<int>(sqlite3_column_double(s, 1));
                           });
    sqlite3_close_v2(db);
    if (read && !stored.Empty()) Remember(path, st, stored);
    pw = password;
    return read && !stored.Empty();
  };
}

// The reader of a database's check: from the hash the caller read (recorded
// as the file's, as a check ahead that reads it records it), or from the file.
PasswordReader ReaderOf(const std::string& path, const std::string& password, const PasswordHash& stored) {
  if (stored.Empty()) return DatabaseReader(path, password);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) Remember(path, st, stored);
  return [password, stored](std::string& pw, PasswordHash& hash) {
    pw = password;
    hash = stored;
    return true;
  };
}

}  // namespace

void CheckWorkgroupPasswordAhead(const std::string& path, const std::string& user, const std::string& password) {
  VerifyPasswordAhead(WorkgroupReader(path, user, password));
}

bool CheckDatabasePasswordAhead(const std::string& path, const std::string& password) {
  if (KnownRight(path, password)) return false;
  return VerifyPasswordAhead(DatabaseReader(path, password));
}

void CheckWorkgroupAndDatabasePasswordsAhead(const std::string& workgroup, const std::string& user,
                                             const std::string& workgroupPassword, const std::string& database,
                                             const std::string& databasePassword) {
  if (KnownRight(database, databasePassword)) return CheckWorkgroupPasswordAhead(workgroup, user, workgroupPassword);
  VerifyPasswordsAheadTogether(WorkgroupReader(workgroup, user, workgroupPassword),
                               DatabaseReader(database, databasePassword));
}

bool CheckDatabasePasswordAhead(const std::string& path, const std::string& password, const PasswordHash& stored) {
  if (KnownRight(path, password)) return false;
  return VerifyPasswordAhead(ReaderOf(path, password, stored));
}

void CheckDatabasePasswordsAheadTogether(const std::string& first, const PasswordHash& firstStored,
                                         const std::string& second, const PasswordHash& secondStored,
                                         const std::string& password) {
  const bool firstKnown = KnownRight(first, password), secondKnown = KnownRight(second, password);
  if (firstKnown || secondKnown) {
    if (!firstKnown) CheckDatabasePasswordAhead(first, password, firstStored);
    if (!secondKnown) CheckDatabasePasswordAhead(second, password, secondStored);
    return;
  }
  VerifyPasswordsAheadTogether(ReaderOf(first, password, firstStored), ReaderOf(second, password, secondStored));
}

bool DatabasePasswordKnownRight(const std::string& path, const std::string& password) {
  return KnownRight(path, password);
}

}  // namespace qxd::jet
