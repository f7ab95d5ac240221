/*
 * Keeps a case-insensitive tree of keys and named values in two SQLite tables and turns SQLite
 * failures into RuntimeError. Paths are trimmed and folded before they meet a stored row, so
 * lookups compare folded text while the spelling columns serve output. The constructor opens the
 * file, checks whose tables it holds, settles the journal mode and creates the schema. Queries on
 * the tables then pass through Ready, changes through RequireWritable and a WriteTransaction.
 * Statements and transactions end in destructors, so an exception midway finalizes the one and
 * rolls back the other.
 */
#include "settings/hive.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/text.h"

namespace qxd {

namespace {

[[noreturn]] void Throw(long number, const std::string& what, const std::string& path) {
  throw RuntimeError(number, what + " (" + path + ")");
}

// An SQLite failure as the run-time error the callers report.
[[noreturn]] void ThrowSqlite(int rc, const std::string& path) {
  // SQLite may put detail in the bits above the lowest byte; the mask leaves the primary code.
  // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY. Without the mask such codes
  // would fall to the default.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      Throw(err::kPermissionDenied, "設定ファイルは他のプログラムが使用中です。", path);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      Throw(err::kDeviceIo, "設定ファイルが壊れています。", path);
    case SQLITE_CANTOPEN:
      Throw(err::kPathFileAccess, "設定ファイルを開けません。", path);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      Throw(err::kPermissionDenied, "設定ファイルに書き込めません。", path);
    case SQLITE_FULL:
      Throw(err::kDiskFull, "ディスクの空き容量が不足しています。", path);
    case SQLITE_NOMEM:
      Throw(7, "メモリが不足しています。", path);
    default:
      Throw(err::kDeviceIo, "設定ファイルの読み書きに失敗しました。", path);
  }
}

class Stmt {
 public:
  Stmt(sqlite3* db, const std::string& path, const char* sql) : path_(path) {
    // Compiles just the first statement of sql; text with several goes through Exec. On failure
    // SQLite leaves stmt_ null, so nothing leaks although the destructor does not run.
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) ThrowSqlite(rc, path_);
  }
  ~Stmt() { sqlite3_finalize(stmt_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Bind(int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, as callers bind temporaries such as
    // Fold(name). The length is passed, so no terminating NUL is needed, and an empty string is
    // bound as '' rather than NULL.
    Check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Stmt& Bind(int i, long long number) {
    Check(sqlite3_bind_int64(stmt_, i, number));
    return *this;
  }
  // True while a row is there.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    ThrowSqlite(rc, path_);
  }
  void Run() {
    while (Step()) {
    }
  }
  std::string Text(int col) {
    // The text must be asked for before its byte count: the call may convert the column, and the
    // count then refers to the converted form. A NULL column gives an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  long long Int(int col) { return sqlite3_column_int64(stmt_, col); }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) ThrowSqlite(rc, path_);
  }
  std::string path_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The value of a row of "SELECT name, kind, data".
HiveValue ValueOfRow(Stmt& s) {
  HiveValue v;
  v.name = s.Text(0);
  if (s.Int(1) == static_cast<int>(HiveKind::Number)) {
    v.kind = HiveKind::Number;
    v.number = static_cast<std::uint32_t>(s.Int(2));
  } else {
    v.text = s.Text(2);
  }
  return v;
}

void Exec(sqlite3* db, const std::string& path, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(rc, path);
}

// One write transaction: taken at once (so a busy hive is waited for before
// anything is read) and rolled back unless committed.
class WriteTransaction {
 public:
  WriteTransaction(sqlite3* db, const std::string& path) : db_(db), path_(path) {
    Exec(db_, path_, "BEGIN IMMEDIATE");
  }
  ~WriteTransaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    Exec(db_, path_, "COMMIT");
    // Set only after COMMIT has succeeded; if it throws, the destructor still rolls back.
    done_ = true;
  }

 private:
  sqlite3* db_;
  std::string path_;
  bool done_ = false;
};

// Both tables hold folded text in their primary keys, so two spellings of one name cannot coexist.
// IF NOT EXISTS lets a process that waited while another created the tables pass over them.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS hive_keys("
    "  folded TEXT PRIMARY KEY,"  // the path compared without case
    "  path TEXT NOT NULL,"       // the path as created
    "  parent TEXT NOT NULL"      // folded path of the key above ("" at the top)
    ") WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS hive_keys_parent ON hive_keys(parent);"
    "CREATE TABLE IF NOT EXISTS hive_values("
    "  key TEXT NOT NULL,"     // folded path of the key
    "  folded TEXT NOT NULL,"  // the name compared without case
    "  name TEXT NOT NULL,"
    "  kind INTEGER NOT NULL,"
    "  data,"
    "  PRIMARY KEY(key, folded)"
    ") WITHOUT ROWID;";

std::string Fold(const std::string& name) { return LCase(name); }

// Splits at each separator: for "A\B" end is 1, then start is 2 and end 3, giving "A" and "B";
// start 4 then exceeds the size and ends the loop. The empty path gives no parts.
std::vector<std::string> Components(const std::string& normalized) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= normalized.size() && !normalized.empty()) {
    std::size_t end = normalized.find('\\', start);
    if (end == std::string::npos) end = normalized.size();
    parts.push_back(normalized.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string LastComponent(const std::string& path) {
  std::size_t p = path.rfind('\\');
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Removes the key and everything below it from a table keyed by folded path.
// The keys below K are the paths that begin with "K\": in byte order (the
// columns compare as bytes) exactly those after "K\" and before "K]", as "]"
// is the byte that follows "\".
constexpr const char* kDeleteValuesBelow =
    "DELETE FROM hive_values WHERE key = ?1 OR (key > ?1 || '\\' AND key < ?1 || ']')";
// For K = "a\b" the range takes "a\b\c" but leaves "a\bc", which sorts after "a\b]", and "a\b c",
// which sorts before "a\b\". A plain prefix match would delete those neighbours too.
constexpr const char* kDeleteKeysBelow =
    "DELETE FROM hive_keys WHERE folded = ?1 OR (folded > ?1 || '\\' AND folded < ?1 || ']')";

// Whether the file holds the hive's tables. A database of something else
// (tables of its own, or half the hive's) is no hive and is left exactly as it
// is; an empty one becomes a hive.
bool HasHiveTables(sqlite3* db, const std::string& path) {
  Stmt s(db, path,
         "SELECT count(CASE WHEN name IN ('hive_keys', 'hive_values') THEN 1 END), "
         "count(CASE WHEN name NOT IN ('hive_keys', 'hive_values') THEN 1 END) "
         "FROM sqlite_master WHERE type IN ('table', 'view', 'trigger') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  s.Step();
  const long long hiveTables = s.Int(0), otherTables = s.Int(1);
  if (otherTables > 0 || hiveTables == 1) Throw(err::kDeviceIo, "設定ファイルが壊れています。", path);
  return hiveTables == 2;
}

}  // namespace

std::string HiveValue::DataText() const { return kind == HiveKind::Number ? std::to_string(number) : text; }

// For "\A\B\" b is 1 and e is 3, so the three characters "A\B" remain. A path of separators alone
// becomes "", the top of the tree.
std::string NormalizeKeyPath(const std::string& path) {
  std::size_t b = path.find_first_not_of('\\');
  if (b == std::string::npos) return "";
  std::size_t e = path.find_last_not_of('\\');
  std::string inner = path.substr(b, e - b + 1);
  if (inner.find("\\\\") != std::string::npos)
    throw RuntimeError(err::kInvalidCall, "キーのパスが不正です。 (" + path + ")");
  return inner;
}

Hive::Hive(std::string path, HiveOptions options) : path_(std::move(path)), options_(options) {
  namespace fs = std::filesystem;
  if (path_.empty()) Throw(err::kBadFileName, "設定ファイルの名前がありません。", path_);
  int flags = SQLITE_OPEN_NOMUTEX;
  std::error_code ec;
  const fs::file_status status = fs::status(path_, ec);
  // A folder, a FIFO or a device of the name is a file that cannot be opened
  // (SQLite would block on a FIFO for ever).
  if (fs::exists(status) && !fs::is_regular_file(status))
    Throw(err::kPathFileAccess, "設定ファイルを開けません。", path_);
  if (options_.readOnly) {
    // db_ stays null, and Ready gives false from then on, even if the file appears later.
    if (!fs::exists(status)) return;  // reads as an empty hive
    flags |= SQLITE_OPEN_READONLY;
  } else {
    fs::path parent = fs::path(path_).parent_path();
    std::error_code ec;
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
      fs::create_directories(parent, ec);
      if (ec || !fs::is_directory(parent, ec))
        Throw(err::kPathNotFound, "設定ファイルのフォルダーを作成できません。", path_);
    }
    flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  }
  int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still hands back a connection, which has to be closed here: the
    // destructor does not run for a constructor that throws.
    sqlite3_close(db_);
    db_ = nullptr;
    ThrowSqlite(rc, path_);
  }
  try {
    // Set before the first query, so that a hive held by another process is waited for there as
    // well.
    sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
    // Also the first read of the file: a damaged one fails here.
    hasTables_ = HasHiveTables(db_, path_);
    if (!options_.readOnly) {
      std::string mode;
      {
        Stmt s(db_, path_, "PRAGMA journal_mode");
        if (s.Step()) mode = s.Text(0);
      }
      const char* wanted = options_.wal ? "wal" : "delete";
      if (Fold(mode) != wanted) {
        // Another process may hold the file in the other mode; it then stays as it is.
        int prc = sqlite3_exec(db_, options_.wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE",
                               nullptr, nullptr, nullptr);
        if (prc != SQLITE_OK && (prc & 0xff) != SQLITE_BUSY && (prc & 0xff) != SQLITE_LOCKED)
          ThrowSqlite(prc, path_);
      }
      if (!hasTables_) {
        // Both tables appear in one commit. Otherwise another process could see just one of them,
        // and HasHiveTables would take the file for damaged.
        WriteTransaction tx(db_, path_);
        Exec(db_, path_, kSchema);
        tx.Commit();
        hasTables_ = true;
      }
    }
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Hive::~Hive() { sqlite3_close(db_); }

bool Hive::Ready() {
  // A kept read-only connection sees the tables once another program has made them.
  if (db_ != nullptr && !hasTables_) hasTables_ = HasHiveTables(db_, path_);
  return db_ != nullptr && hasTables_;
}

bool Hive::UsesWal() {
  if (db_ == nullptr) return false;
  // Asks the connection rather than options_.wal, because the constructor tolerates a mode change
  // refused as busy.
  Stmt s(db_, path_, "PRAGMA journal_mode");
  return s.Step() && Fold(s.Text(0)) == "wal";
}

void Hive::RequireWritable() const {
  if (options_.readOnly) Throw(err::kPermissionDenied, "設定ファイルに書き込めません。", path_);
}

std::optional<HiveValue> Hive::Read(const std::string& key, const std::string& name) {
  // Normalizing comes before Ready, so a malformed path throws even on an empty hive.
  std::string k = Fold(NormalizeKeyPath(key));
  if (!Ready()) return std::nullopt;
  Stmt s(db_, path_, "SELECT name, kind, data FROM hive_values WHERE key = ? AND folded = ?");
  s.Bind(1, k).Bind(2, Fold(name));
  if (!s.Step()) return std::nullopt;
  return ValueOfRow(s);
}

void Hive::WriteText(const std::string& key, const std::string& name, const std::string& text) {
  HiveValue v;
  v.name = name;
  v.text = text;
  Write(key, v);
}

void Hive::WriteNumber(const std::string& key, const std::string& name, std::uint32_t number) {
  HiveValue v;
  v.name = name;
  v.kind = HiveKind::Number;
  v.number = number;
  Write(key, v);
}

namespace {

// Makes the key and every key above it; gives its folded path.
std::string EnsureKey(sqlite3* db, const std::string& path, const std::string& normalized) {
  // Walks down from the top, taking the stored spelling of each key that exists. With "Software"
  // stored, "SOFTWARE\App" finds "software", sets spelled to "Software", and adds a row with
  // folded "software\app", path "Software\App" and parent "software". The caller must hold a write
  // transaction, or another process could change the keys between the SELECT and the INSERT.
  std::string folded, spelled;
  for (const auto& part : Components(normalized)) {
    std::string f = folded.empty() ? Fold(part) : folded + "\\" + Fold(part);
    Stmt find(db, path, "SELECT path FROM hive_keys WHERE folded = ?");
    find.Bind(1, f);
    if (find.Step()) {
      spelled = find.Text(0);
    } else {
      spelled = spelled.empty() ? part : spelled + "\\" + part;
      Stmt add(db, path, "INSERT INTO hive_keys(folded, path, parent) VALUES(?, ?, ?)");
      add.Bind(1, f).Bind(2, spelled).Bind(3, folded).Run();
    }
    folded = f;
  }
  return folded;
}

}  // namespace

void Hive::Write(const std::string& key, const HiveValue& value) {
  RequireWritable();
  std::string k = NormalizeKeyPath(key);
  if (k.empty()) throw RuntimeError(err::kInvalidCall, "値はキーの下にだけ書き込めます。 (" + path_ + ")");
  // Taken before EnsureKey, so the keys it finds cannot be deleted by another process before the
  // value is stored.
  WriteTransaction tx(db_, path_);
  std::string folded = EnsureKey(db_, path_, k);
  // On a conflict the name column is left alone: writing "SIZE" over "Size" changes kind and data
  // and keeps "Size".
  Stmt s(db_, path_,
         "INSERT INTO hive_values(key, folded, name, kind, data) VALUES(?, ?, ?, ?, ?) "
         "ON CONFLICT(key, folded) DO UPDATE SET kind = excluded.kind, data = excluded.data");
  s.Bind(1, folded).Bind(2, Fold(value.name)).Bind(3, value.name).Bind(4, static_cast<long long>(value.kind));
  // Widened to 64 bits, 4294967295 is stored as itself and not as -1.
  if (value.kind == HiveKind::Number)
    s.Bind(5, static_cast<long long>(value.number));
  else
    s.Bind(5, value.text);
  s.Run();
  tx.Commit();
}

void Hive::CreateKey(const std::string& key) {
  RequireWritable();
  std::string k = NormalizeKeyPath(key);
  if (k.empty()) return;
  WriteTransaction tx(db_, path_);
  EnsureKey(db_, path_, k);
  tx.Commit();
}

bool Hive::DeleteValue(const std::string& key, const std::string& name) {
  RequireWritable();
  std::string k = Fold(NormalizeKeyPath(key));
  WriteTransaction tx(db_, path_);
  Stmt s(db_, path_, "DELETE FROM hive_values WHERE key = ? AND folded = ?");
  s.Bind(1, k).Bind(2, Fold(name)).Run();
  bool removed = sqlite3_changes(db_) > 0;
  tx.Commit();
  return removed;
}

bool Hive::DeleteKey(const std::string& key) {
  RequireWritable();
  std::string k = Fold(NormalizeKeyPath(key));
  if (k.empty()) throw RuntimeError(err::kInvalidCall, "最上位のキーは削除できません。 (" + path_ + ")");
  WriteTransaction tx(db_, path_);
  // Values go first because sqlite3_changes reports the latest DELETE: the key rows must come
  // last, so that a key without values still gives true. One transaction keeps values from
  // outliving their key.
  Stmt(db_, path_, kDeleteValuesBelow).Bind(1, k).Run();
  Stmt keys(db_, path_, kDeleteKeysBelow);
  keys.Bind(1, k).Run();
  bool removed = sqlite3_changes(db_) > 0;
  tx.Commit();
  return removed;
}

bool Hive::KeyExists(const std::string& key) {
  std::string k = Fold(NormalizeKeyPath(key));
  // The top has no row of its own and exists even when the hive has no file.
  if (k.empty()) return true;
  if (!Ready()) return false;
  Stmt s(db_, path_, "SELECT 1 FROM hive_keys WHERE folded = ?");
  s.Bind(1, k);
  return s.Step();
}

std::string Hive::KeySpelling(const std::string& key) {
  std::string k = Fold(NormalizeKeyPath(key));
  if (k.empty() || !Ready()) return "";
  Stmt s(db_, path_, "SELECT path FROM hive_keys WHERE folded = ?");
  s.Bind(1, k);
  return s.Step() ? s.Text(0) : "";
}

std::vector<std::string> Hive::SubKeys(const std::string& key) {
  std::vector<std::string> names;
  std::string k = Fold(NormalizeKeyPath(key));
  if (!Ready()) return names;
  // Top-level keys are stored with parent "", the same text the top path normalizes to, so the top
  // needs no special case. A stored path "Software\App" yields "App".
  Stmt s(db_, path_, "SELECT path FROM hive_keys WHERE parent = ? ORDER BY folded");
  s.Bind(1, k);
  while (s.Step()) names.push_back(LastComponent(s.Text(0)));
  return names;
}

std::vector<HiveValue> Hive::Values(const std::string& key) {
  std::vector<HiveValue> values;
  std::string k = Fold(NormalizeKeyPath(key));
  if (!Ready()) return values;
  // A missing key and a key without values both give an empty list; KeyExists tells them apart.
  Stmt s(db_, path_, "SELECT name, kind, data FROM hive_values WHERE key = ? ORDER BY folded");
  s.Bind(1, k);
  while (s.Step()) values.push_back(ValueOfRow(s));
  return values;
}

}  // namespace qxd
