// Opening and creating databases, transactions and the database password.
#include "jet/database.h"

#include <sys/stat.h>
#include <unistd.h>

#include "jet/catalog.h"
#include "jet/collation.h"
#include "jet/connect_text.h"
#include "jet/constants.h"
#include "jet/detail.h"
#include "jet/engine.h"
#include "jet/errors.h"
#include "jet/file_lock.h"
#include "jet/password_hash.h"
#include "jet/sqlite_file.h"
#include "jet/user_statements.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd::jet {

using detail::DatabaseImpl;
using detail::Stmt;

namespace {

// A second character of x selects base 16 and the digits after it are read: "0x0411" gives 1041,
// the same as "1041" read in base 10. Text that does not start with a number gives 0.
long ParseLangId(const std::string& text) {
  const std::string t = Trim(text);
  if (t.size() > 2 && (t[1] == 'x' || t[1] == 'X')) return std::strtol(t.c_str() + 2, nullptr, 16);
  return std::strtol(t.c_str(), nullptr, 10);
}

// The password rows of the catalog: a salted hash, always as bound values.
void InsertPasswordRows(sqlite3* db, const std::string& password, const std::string& shown) {
  const PasswordHash h = HashPassword(password);
  const std::string salt = ToHex(h.salt), hash = ToHex(h.hash);
  // Works on the bare connection instead of a Stmt because CreateDatabase calls it while the file
  // is being filled, before there is a DatabaseImpl. SQLITE_STATIC makes SQLite keep only the
  // pointers, so salt and hash must live until the statement is finalized.
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, "INSERT INTO MSysJet(Name, Value) VALUES(?1, ?2), (?3, ?4), (?5, ?6)", -1, &s,
                              nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(s, 1, "PasswordSalt", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, salt.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 3, "PasswordHash", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 4, hash.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 5, "PasswordIterations", -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 6, h.iterations);
    rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_OK) detail::RaiseSql(db, rc, shown);
}

// The old rows go first, and an empty password writes none: a missing PasswordHash row is what
// marks a file without a password. The caller wraps this in a Change, so that the delete is not
// kept without the insert.
void StorePassword(DatabaseImpl& d, const std::string& password) {
  Stmt del(d, "DELETE FROM MSysJet WHERE Name IN ('PasswordSalt', 'PasswordHash', 'PasswordIterations')");
  del.Run();
  if (!password.empty()) InsertPasswordRows(d.db, password, d.name);
}

// Reads the engine's own values of the file; 3343 when it is no database of the engine.
std::map<std::string, Value> ReadMeta(DatabaseImpl& d) {
  std::map<std::string, Value> meta;
  // Prepared directly rather than through Stmt, so that the raw result code is at hand below to
  // tell a foreign file from a failed read.
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(d.db, "SELECT Name, Value FROM MSysJet", -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      Value v;
      // Integers stay numbers; every other storage class is read as text, with Null becoming an
      // empty text.
      if (sqlite3_column_type(s, 1) == SQLITE_INTEGER)
        v = Value(static_cast<long long>(sqlite3_column_int64(s, 1)));
      else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        v = Value(std::string(text ? text : ""));
      }
      if (name) meta[name] = v;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_OK) {
    // The low byte is the primary code of an extended result. SQLITE_ERROR here typically means
    // that there is no MSysJet table, SQLITE_NOTADB that the file is not SQLite's; other codes,
    // such as a busy file, are raised as what they are.
    const int primary = rc & 0xff;
    if (primary == SQLITE_ERROR || primary == SQLITE_NOTADB) Raise(jerr::kUnrecognizedFormat, d.name);
    detail::RaiseSql(d.db, rc, d.name);
  }
  const auto format = meta.find("Format");
  const auto version = meta.find("Version");
  // Both rows must be there. With kFormatVersion 1, a file of version 1 passes and one of version
  // 2 is refused.
  if (format == meta.end() || format->second.ToText() != detail::kFormatName || version == meta.end() ||
      version->second.ToDouble() > detail::kFormatVersion)
    Raise(jerr::kUnrecognizedFormat, d.name);
  return meta;
}

// The collation the file's indexes are built with; 3343 for one the engine has not.
std::string CollationOf(const std::map<std::string, Value>& meta, const std::string& path) {
  const auto coll = meta.find("Collation");
  const std::string collation = coll == meta.end() ? std::string() : coll->second.ToText();
  // OpenDatabase puts this name unquoted into the text of a REINDEX statement, so nothing but the
  // two known names may get through.
  if (collation != "JAPANESE" && collation != "GENERAL") Raise(jerr::kUnrecognizedFormat, path);
  return collation;
}

// The database password's hash as the file keeps it (empty when it has none).
PasswordHash StoredPasswordOf(const std::map<std::string, Value>& meta) {
  PasswordHash stored;
  const auto hash = meta.find("PasswordHash");
  // The hash row alone decides: without it the result stays empty, even if a salt or an iteration
  // count is present.
  if (hash == meta.end()) return stored;
  stored.hash = FromHex(hash->second.ToText());
  if (auto it = meta.find("PasswordSalt"); it != meta.end()) stored.salt = FromHex(it->second.ToText());
  if (auto it = meta.find("PasswordIterations"); it != meta.end())
    stored.iterations = static_cast<int>(it->second.ToDouble());
  return stored;
}

}  // namespace

// --- Workspace ---------------------------------------------------------------

Database Workspace::OpenDatabase(const std::string& path, bool exclusive, bool readOnly, const std::string& connect) {
  if (!identity_) throw RuntimeError(err::kObjectNotSet);
  const auto keys = ParseConnectText(connect);
  const auto pwd = keys.find("PWD");
  // A missing PWD key and an empty one count the same.
  const std::string password = pwd == keys.end() ? std::string() : pwd->second;

  auto d = std::make_shared<DatabaseImpl>();
  d->name = path;
  d->identity = identity_;
  d->exclusive = exclusive;
  d->readOnly = readOnly;
  if (Trim(path).empty()) Raise(jerr::kFileNotFound, path);
  std::string resolved;
  const Lookup found = ResolvePath(SlashPath(path), resolved);
  if (found != Lookup::Found) detail::RaiseNotFound(resolved, path);
  if (detail::IsFolder(resolved)) Raise(jerr::kCannotOpen, path);
  d->path = resolved;
  // Taken before the journal is played back and before SQLite opens the file, so an error raised
  // here comes before either has touched it.
  d->hold = FileHold::Acquire(resolved, path, exclusive, identity_->user);
  const std::string onDisk = detail::WithRealFolder(resolved);

  if (readOnly && ::access((resolved + "-journal").c_str(), F_OK) == 0) {
    // A journal left by a writer that died: a read-only connection cannot play
    // it back, so a writable one does that first (SQLite leaves the journal of
    // a writer that is still alive alone).
    sqlite3* recovery = nullptr;
    if (sqlite3_open_v2(onDisk.c_str(), &recovery, SQLITE_OPEN_READWRITE | detail::kOpenNoLink, nullptr) ==
        SQLITE_OK) {
      detail::ConfigureConnection(recovery);
      sqlite3_exec(recovery, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(recovery);
  }
  const int flags =
      (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX | detail::kOpenNoLink;
  int rc = sqlite3_open_v2(onDisk.c_str(), &d->db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails, and it has to be closed. The pointer
    // is cleared so that d does not keep a closed handle.
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    Raise(jerr::kCannotOpen, path);
  }
  detail::ConfigureConnection(d->db);
  // No other process can open the file while it is open exclusively, so the
  // connection keeps its file lock instead of taking it for every statement.
  if (exclusive) sqlite3_exec(d->db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
  // The authorizer gets a plain pointer to the DatabaseImpl that holds this connection, so the
  // object must stay at its address for as long as the connection is open.
  sqlite3_set_authorizer(d->db, detail::Authorize, d.get());
  // SQLite falls back to reading only when it may not write the file. Taking that over here makes
  // Updatable() tell the truth and skips the rebuild below.
  if (sqlite3_db_readonly(d->db, "main") == 1) d->readOnly = true;

  const auto meta = ReadMeta(*d);
  if (meta.count("PasswordHash") && !VerifyPassword(password, StoredPasswordOf(meta))) Raise(jerr::kBadPassword);
  d->collation = CollationOf(meta, path);

  // Indexes built with another version of the collation rules are rebuilt.
  const std::string version = CollatorVersion(d->collation);
  const auto stored = meta.find("CollatorVersion");
  if (!d->readOnly && !version.empty() && (stored == meta.end() || stored->second.ToText() != version)) {
    // The rebuild and the new version row are kept together. If either fails, the old version
    // stays in the file and the next writable open tries again.
    detail::Change change(*d);
    d->Exec("REINDEX " + d->collation);
    Stmt(*d, "INSERT OR REPLACE INTO MSysJet(Name, Value) VALUES('CollatorVersion', ?)").BindText(1, version).Run();
    change.Commit();
  }
  return Database(d);
}

// Takes no FileHold and checks no password: the stored hash is put into storedPassword, and the
// caller checks it through StoredPassword(). Indexes of another collation version are not rebuilt,
// as nothing is written.
Database Workspace::OpenToReadAhead(const std::string& path) {
  if (!identity_) throw RuntimeError(err::kObjectNotSet);
  auto d = std::make_shared<DatabaseImpl>();
  d->name = path;
  d->identity = identity_;
  d->readOnly = true;
  std::string resolved;
  if (Trim(path).empty() || ResolvePath(SlashPath(path), resolved) != Lookup::Found) Raise(jerr::kFileNotFound, path);
  // A journal is played back by the normal open, which a read-only connection cannot do.
  if (!detail::IsRegularFile(resolved) || ::access((resolved + "-journal").c_str(), F_OK) == 0)
    Raise(jerr::kCannotOpen, path);
  d->path = resolved;
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | detail::kOpenNoLink;
  if (sqlite3_open_v2(detail::WithRealFolder(resolved).c_str(), &d->db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    Raise(jerr::kCannotOpen, path);
  }
  detail::ConfigureConnection(d->db, 0);
  sqlite3_set_authorizer(d->db, detail::Authorize, d.get());
  const auto meta = ReadMeta(*d);
  d->collation = CollationOf(meta, path);
  d->storedPassword = StoredPasswordOf(meta);
  return Database(d);
}

Database Workspace::CreateDatabase(const std::string& path, const std::string& locale, int options) {
  if (!identity_) throw RuntimeError(err::kObjectNotSet);
  (void)options;  // one format
  const auto keys = ParseConnectText(locale);
  // A locale text without LANGID gets the general order; a LANGID for which the engine has no
  // collation is an error rather than a fallback.
  std::string collation = "GENERAL";
  if (auto it = keys.find("LANGID"); it != keys.end()) {
    collation = CollationForLangId(ParseLangId(it->second));
    if (collation.empty()) Raise(jerr::kInvalidArgument);
  }
  const auto pwd = keys.find("PWD");
  const std::string password = pwd == keys.end() ? std::string() : pwd->second;
  // Rebuilt from three keys in a fixed order, so that a PWD in the same text does not reach the
  // catalog: ";PWD=x;CP=932;LANGID=0x0411" becomes ";LANGID=0x0411;CP=932".
  std::string localeText;
  for (const char* k : {"LANGID", "CP", "COUNTRY"})
    if (auto it = keys.find(k); it != keys.end()) localeText += std::string(";") + k + "=" + it->second;

  // The folder is found without regard to case; the name is kept as given.
  std::string folder = ParentOf(SlashPath(path));
  const std::string name = NameOf(SlashPath(path));
  if (name.empty()) Raise(jerr::kBadPath, path);
  std::string target;
  if (folder.empty()) {
    target = name;
  } else {
    std::string resolvedFolder;
    if (ResolvePath(folder, resolvedFolder) != Lookup::Found || !detail::IsFolder(resolvedFolder))
      Raise(jerr::kBadPath, path);
    target = resolvedFolder + "/" + name;
  }
  std::string existing;
  if (ResolvePath(target, existing) == Lookup::Found) Raise(jerr::kDatabaseExists);

  const std::string owner = identity_->user;
  detail::CreateFileAtomically(target, [&](sqlite3* db) {
    // The catalog comes first because the password rows go into its MSysJet table.
    detail::CreateCatalog(db, owner, localeText, collation, detail::NowDate());
    if (!password.empty()) InsertPasswordRows(db, password, path);
  });
  // The new file goes through the normal open, with its checks, and needs its own password for
  // that.
  return OpenDatabase(target, false, false, password.empty() ? std::string() : ";PWD=" + password + ";");
}

// --- Database ----------------------------------------------------------------

DatabaseImpl& Database::Checked() const {
  if (!d_) throw RuntimeError(err::kObjectNotSet);
  d_->CheckOpen();
  return *d_;
}

// Does not go through Checked(), so an unset or closed database gives false instead of an error.
bool Database::IsOpen() const {
  return d_ && d_->db;
}
std::string Database::Name() const {
  return Checked().name;
}
bool Database::Updatable() const {
  return !Checked().readOnly;
}
long Database::CollatingOrder() const {
  return jet::CollatingOrder(Checked().collation);
}

void Database::Close() {
  auto& d = Checked();
  // The list holds weak pointers: recordsets already gone are skipped, and the rest are closed
  // while the connection still exists.
  for (auto& w : d.recordsets)
    if (auto r = w.lock()) {
      Recordset rs(r);
      if (rs.IsOpen()) rs.Close();
    }
  d.recordsets.clear();
  d.Close();
}

void Database::BeginTrans() {
  auto& d = Checked();
  // Savepoints are named by depth: the first is trans0, one nested in it trans1. The depth moves
  // only after the statement succeeded, so it matches the savepoints that exist.
  d.Exec("SAVEPOINT trans" + std::to_string(d.transactionDepth));
  ++d.transactionDepth;
}

void Database::CommitTrans() {
  auto& d = Checked();
  if (d.transactionDepth == 0) Raise(jerr::kNoTransaction);
  // At depth 2 this releases trans1, whose changes then belong to trans0; only the release of
  // trans0 writes them to the file for good. If it fails, the depth is unchanged and the
  // transaction can still be rolled back.
  d.Exec("RELEASE trans" + std::to_string(d.transactionDepth - 1));
  --d.transactionDepth;
  d.Changed();
}

void Database::Rollback() {
  auto& d = Checked();
  if (d.transactionDepth == 0) Raise(jerr::kNoTransaction);
  const std::string name = "trans" + std::to_string(d.transactionDepth - 1);
  // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be released as
  // well.
  d.Exec("ROLLBACK TO " + name + "; RELEASE " + name);
  --d.transactionDepth;
  // Cached definitions may describe tables that the rollback has just undone. The schema version
  // goes back too and can later reach the same number with other contents, so comparing numbers
  // would not reveal a stale entry.
  d.tables.clear();
  d.tablesSchema = -1;
  d.Changed();
}

std::pair<std::uint64_t, long long> Database::ChangeMark() const {
  auto& d = Checked();
  long long version = -1;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(d.db, "PRAGMA data_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    version = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return {d.generation, version};
}

namespace {

bool FileOf(const DatabaseImpl& d, struct stat& st) {
  // Starts as moved, so a file system layer that leaves the value alone does not pass for an
  // unmoved file.
  int moved = 1;
  return sqlite3_file_control(d.db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && !moved &&
         lstat(d.path.c_str(), &st) == 0;
}

}  // namespace

PasswordHash Database::StoredPassword() const { return Checked().storedPassword; }

bool Database::SameFileAs(const Database& other) const {
  struct stat a {}, b {};
  // Inode numbers are unique only within one device, so both are compared.
  return FileOf(Checked(), a) && FileOf(other.Checked(), b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void Database::NewPassword(const std::string& oldPassword, const std::string& newPassword) {
  auto& d = Checked();
  d.CheckWritable();
  if (!d.exclusive) Raise(jerr::kSharedPassword);
  PasswordHash stored;
  {
    // Read from the file now, since a normal open leaves storedPassword empty. The inner block
    // ends the statement before the rows are changed.
    Stmt s(d, "SELECT Name, Value FROM MSysJet WHERE Name LIKE 'Password%'");
    while (s.Step()) {
      const std::string n = s.Text(0);
      if (n == "PasswordSalt") stored.salt = FromHex(s.Text(1));
      if (n == "PasswordHash") stored.hash = FromHex(s.Text(1));
      if (n == "PasswordIterations") stored.iterations = static_cast<int>(s.Int(1));
    }
  }
  // Without a stored password, oldPassword is not looked at. An empty newPassword then removes the
  // protection through StorePassword; if storing fails, the Change rolls back and the old password
  // stays.
  if (!stored.Empty() && !VerifyPassword(oldPassword, stored)) Raise(jerr::kBadPassword);
  detail::Change change(d);
  StorePassword(d, newPassword);
  change.Commit();
}

std::vector<Recordset> Database::Recordsets() const {
  auto& d = Checked();
  std::vector<Recordset> out;
  // Recordsets that are gone or closed may still be in the list, so both are filtered out here.
  for (auto& w : d.recordsets)
    if (auto r = w.lock()) {
      Recordset rs(r);
      if (rs.IsOpen()) out.push_back(rs);
    }
  return out;
}

}  // namespace qxd::jet
