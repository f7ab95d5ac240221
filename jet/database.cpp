// Opening and creating databases, statements and transactions.
#include "jet/database.h"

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
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd::jet {

using detail::DatabaseImpl;
using detail::Stmt;

namespace {

long ParseLangId(const std::string& text) {
  const std::string t = Trim(text);
  if (t.size() > 2 && (t[1] == 'x' || t[1] == 'X')) return std::strtol(t.c_str() + 2, nullptr, 16);
  return std::strtol(t.c_str(), nullptr, 10);
}

// The password rows of the catalog: a salted hash, always as bound values.
void InsertPasswordRows(sqlite3* db, const std::string& password, const std::string& shown) {
  const PasswordHash h = HashPassword(password);
  const std::string salt = ToHex(h.salt), hash = ToHex(h.hash);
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

void StorePassword(DatabaseImpl& d, const std::string& password) {
  Stmt del(d, "DELETE FROM MSysJet WHERE Name IN ('PasswordSalt', 'PasswordHash', 'PasswordIterations')");
  del.Run();
  if (!password.empty()) InsertPasswordRows(d.db, password, d.name);
}

// Reads the engine's own values of the file; 3343 when it is no database of the engine.
std::map<std::string, Value> ReadMeta(DatabaseImpl& d) {
  std::map<std::string, Value> meta;
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(d.db, "SELECT Name, Value FROM MSysJet", -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      Value v;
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
    const int primary = rc & 0xff;
    if (primary == SQLITE_ERROR || primary == SQLITE_NOTADB) Raise(jerr::kUnrecognizedFormat, d.name);
    detail::RaiseSql(d.db, rc, d.name);
  }
  const auto format = meta.find("Format");
  const auto version = meta.find("Version");
  if (format == meta.end() || format->second.ToText() != detail::kFormatName || version == meta.end() ||
      version->second.ToDouble() > detail::kFormatVersion)
    Raise(jerr::kUnrecognizedFormat, d.name);
  return meta;
}

std::string FirstWord(const std::string& sql) {
  std::size_t i = 0;
  while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n' || sql[i] == '(')) ++i;
  std::size_t j = i;
  while (j < sql.size() && ((sql[j] >= 'A' && sql[j] <= 'Z') || (sql[j] >= 'a' && sql[j] <= 'z'))) ++j;
  return UCase(sql.substr(i, j - i));
}

bool IsSqliteName(const std::string& t) {
  return detail::SameName(t.substr(0, 7), "sqlite_");
}

bool StartsWithMSys(const char* table) {
  if (!table) return false;
  return detail::SameName(std::string(table).substr(0, 4), "msys");
}

// Checks a caller's statement while it is prepared: rights on every table it
// touches, and nothing but reading and changing rows.
int Authorize(void* arg, int action, const char* a, const char* b, const char*, const char*) {
  auto& d = *static_cast<DatabaseImpl*>(arg);
  if (!d.authorizing) return SQLITE_OK;
  auto refuse = [&](long number, const std::string& what) {
    if (!d.refusal) d.refusal = std::make_pair(number, what);
    return SQLITE_DENY;
  };
  auto rights = [&](const char* table) -> long {
    const auto it = d.rights.find(detail::Lower(table ? table : ""));
    return it == d.rights.end() ? 0 : it->second;
  };
  const std::string table = a ? a : "";
  // Changes of the schema itself (made by statements that define tables).
  if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && IsSqliteName(table))
    return refuse(jerr::kInvalidOperation, {});
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_READ:
      if (detail::SameName(table, "MSysJet") || IsSqliteName(table)) return refuse(jerr::kNoReadPermission, table);
      if ((rights(a) & dbSecRetrieveData) != dbSecRetrieveData) return refuse(jerr::kNoReadPermission, table);
      return SQLITE_OK;
    case SQLITE_INSERT:
      if (StartsWithMSys(a)) return refuse(jerr::kReadOnly, table);
      if (!(rights(a) & dbSecInsertData)) return refuse(jerr::kNoInsertPermission, table);
      return SQLITE_OK;
    case SQLITE_UPDATE:
      if (StartsWithMSys(a)) return refuse(jerr::kReadOnly, table);
      if (!(rights(a) & dbSecReplaceData)) return refuse(jerr::kNoUpdatePermission, table);
      return SQLITE_OK;
    case SQLITE_DELETE:
      if (StartsWithMSys(a)) return refuse(jerr::kReadOnly, table);
      if (!(rights(a) & dbSecDeleteData)) return refuse(jerr::kNoDeletePermission, table);
      return SQLITE_OK;
    default:
      (void)b;
      return refuse(jerr::kInvalidOperation, {});
  }
}

// The rights of the database's user on every table, for the authorizer.
void LoadRights(DatabaseImpl& d) {
  d.rights.clear();
  Stmt s(d, "SELECT Document, Account, Rights FROM MSysACEs WHERE Container = 'Tables' AND Document <> ''");
  while (s.Step())
    if (d.identity->IsMember(s.Text(1))) d.rights[detail::Lower(s.Text(0))] |= static_cast<long>(s.Int(2));
}

// A caller's statement, prepared under the authorizer.
struct UserStatement {
  sqlite3_stmt* stmt = nullptr;
  DatabaseImpl& d;
  std::string kind;

  UserStatement(DatabaseImpl& db, const std::string& sql, const std::vector<Value>& params) : d(db) {
    d.CheckOpen();
    kind = FirstWord(sql);
    LoadRights(d);
    d.refusal.reset();
    d.authorizing = true;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(d.db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
      d.authorizing = false;
      detail::RaiseSql(d, rc, kind);
    }
    if (!stmt) {
      d.authorizing = false;
      Raise(jerr::kInvalidSql);
    }
    if (tail && *tail) {
      const std::string rest = Trim(tail);
      if (!rest.empty() && rest != ";") {
        Finish();
        Raise(jerr::kInvalidSql);  // one statement at a time
      }
    }
    const int wanted = sqlite3_bind_parameter_count(stmt);
    if (static_cast<int>(params.size()) < wanted) {
      Finish();
      Raise(jerr::kTooFewParameters, std::to_string(wanted - static_cast<int>(params.size())));
    }
    if (static_cast<int>(params.size()) > wanted) {
      Finish();
      Raise(jerr::kInvalidArgument);
    }
    for (int i = 0; i < wanted; ++i) detail::BindValue(stmt, i + 1, params[static_cast<std::size_t>(i)]);
  }
  void Finish() {
    d.authorizing = false;
    if (stmt) sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  ~UserStatement() { Finish(); }
};

}  // namespace

// --- Workspace ---------------------------------------------------------------

Database Workspace::OpenDatabase(const std::string& path, bool exclusive, bool readOnly, const std::string& connect) {
  if (!identity_) throw RuntimeError(err::kObjectNotSet);
  const auto keys = ParseConnectText(connect);
  const auto pwd = keys.find("PWD");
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
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    Raise(jerr::kCannotOpen, path);
  }
  detail::ConfigureConnection(d->db);
  // No other process can open the file while it is open exclusively, so the
  // connection keeps its file lock instead of taking it for every statement.
  if (exclusive) sqlite3_exec(d->db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
  sqlite3_set_authorizer(d->db, Authorize, d.get());
  if (sqlite3_db_readonly(d->db, "main") == 1) d->readOnly = true;

  const auto meta = ReadMeta(*d);
  const auto hash = meta.find("PasswordHash");
  if (hash != meta.end()) {
    PasswordHash stored;
    stored.hash = FromHex(hash->second.ToText());
    if (auto it = meta.find("PasswordSalt"); it != meta.end()) stored.salt = FromHex(it->second.ToText());
    if (auto it = meta.find("PasswordIterations"); it != meta.end())
      stored.iterations = static_cast<int>(it->second.ToDouble());
    if (!VerifyPassword(password, stored)) Raise(jerr::kBadPassword);
  }
  const auto coll = meta.find("Collation");
  d->collation = coll == meta.end() ? std::string() : coll->second.ToText();
  if (d->collation != "JAPANESE" && d->collation != "GENERAL") Raise(jerr::kUnrecognizedFormat, path);

  // Indexes built with another version of the collation rules are rebuilt.
  const std::string version = CollatorVersion(d->collation);
  const auto stored = meta.find("CollatorVersion");
  if (!d->readOnly && !version.empty() && (stored == meta.end() || stored->second.ToText() != version)) {
    detail::Change change(*d);
    d->Exec("REINDEX " + d->collation);
    Stmt(*d, "INSERT OR REPLACE INTO MSysJet(Name, Value) VALUES('CollatorVersion', ?)").BindText(1, version).Run();
    change.Commit();
  }
  return Database(d);
}

Database Workspace::CreateDatabase(const std::string& path, const std::string& locale, int options) {
  if (!identity_) throw RuntimeError(err::kObjectNotSet);
  (void)options;  // one format
  const auto keys = ParseConnectText(locale);
  std::string collation = "GENERAL";
  if (auto it = keys.find("LANGID"); it != keys.end()) {
    collation = CollationForLangId(ParseLangId(it->second));
    if (collation.empty()) Raise(jerr::kInvalidArgument);
  }
  const auto pwd = keys.find("PWD");
  const std::string password = pwd == keys.end() ? std::string() : pwd->second;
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
    detail::CreateCatalog(db, owner, localeText, collation, detail::NowDate());
    if (!password.empty()) InsertPasswordRows(db, password, path);
  });
  return OpenDatabase(target, false, false, password.empty() ? std::string() : ";PWD=" + password + ";");
}

// --- Database ----------------------------------------------------------------

DatabaseImpl& Database::Checked() const {
  if (!d_) throw RuntimeError(err::kObjectNotSet);
  d_->CheckOpen();
  return *d_;
}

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
  for (auto& w : d.recordsets)
    if (auto r = w.lock()) {
      Recordset rs(r);
      if (rs.IsOpen()) rs.Close();
    }
  d.recordsets.clear();
  d.Close();
}

long Database::Execute(const std::string& sql, const std::vector<Value>& parameters, int options) {
  auto& d = Checked();
  UserStatement st(d, sql, parameters);
  if (sqlite3_stmt_readonly(st.stmt)) {
    const bool select = sqlite3_column_count(st.stmt) > 0;
    st.Finish();
    Raise(select ? jerr::kSelectExecuted : jerr::kInvalidSql);
  }
  if (d.readOnly) Raise(jerr::kReadOnly);
  const int rc = sqlite3_step(st.stmt);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
    d.recordsAffected = sqlite3_changes(d.db);
    d.Changed();
    return d.recordsAffected;
  }
  d.recordsAffected = 0;
  const int primary = rc & 0xff;
  const bool rowFailure = primary == SQLITE_CONSTRAINT || primary == SQLITE_BUSY || primary == SQLITE_LOCKED ||
                          primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG;
  if (!(options & dbFailOnError) && rowFailure) return 0;
  // The error text is taken before the statement is reset.
  sqlite3_reset(st.stmt);
  detail::RaiseSql(d, rc, st.kind);
}

long Database::RecordsAffected() const {
  return Checked().recordsAffected;
}

Snapshot Database::Select(const std::string& sql, const std::vector<Value>& parameters) {
  auto& d = Checked();
  UserStatement st(d, sql, parameters);
  if (!sqlite3_stmt_readonly(st.stmt) || sqlite3_column_count(st.stmt) == 0) Raise(jerr::kInvalidOperation);
  Snapshot snap;
  const int n = sqlite3_column_count(st.stmt);
  for (int i = 0; i < n; ++i) {
    const char* column = sqlite3_column_name(st.stmt, i);
    snap.columns.push_back(column ? column : "");
  }
  int rc;
  while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
    std::vector<Value> row;
    for (int i = 0; i < n; ++i) {
      switch (sqlite3_column_type(st.stmt, i)) {
        case SQLITE_NULL:
          row.push_back(Value::Null());
          break;
        case SQLITE_INTEGER:
          row.push_back(Value(static_cast<long long>(sqlite3_column_int64(st.stmt, i))));
          break;
        case SQLITE_FLOAT:
          row.push_back(Value(sqlite3_column_double(st.stmt, i)));
          break;
        default: {
          const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, i));
          row.push_back(Value(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st.stmt, i)))));
        }
      }
    }
    snap.rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) detail::RaiseSql(d, rc, st.kind);
  return snap;
}

void Database::BeginTrans() {
  auto& d = Checked();
  d.Exec("SAVEPOINT trans" + std::to_string(d.transactionDepth));
  ++d.transactionDepth;
}

void Database::CommitTrans() {
  auto& d = Checked();
  if (d.transactionDepth == 0) Raise(jerr::kNoTransaction);
  d.Exec("RELEASE trans" + std::to_string(d.transactionDepth - 1));
  --d.transactionDepth;
  d.Changed();
}

void Database::Rollback() {
  auto& d = Checked();
  if (d.transactionDepth == 0) Raise(jerr::kNoTransaction);
  const std::string name = "trans" + std::to_string(d.transactionDepth - 1);
  d.Exec("ROLLBACK TO " + name + "; RELEASE " + name);
  --d.transactionDepth;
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

void Database::NewPassword(const std::string& oldPassword, const std::string& newPassword) {
  auto& d = Checked();
  d.CheckWritable();
  if (!d.exclusive) Raise(jerr::kSharedPassword);
  PasswordHash stored;
  {
    Stmt s(d, "SELECT Name, Value FROM MSysJet WHERE Name LIKE 'Password%'");
    while (s.Step()) {
      const std::string n = s.Text(0);
      if (n == "PasswordSalt") stored.salt = FromHex(s.Text(1));
      if (n == "PasswordHash") stored.hash = FromHex(s.Text(1));
      if (n == "PasswordIterations") stored.iterations = static_cast<int>(s.Int(1));
    }
  }
  if (!stored.Empty() && !VerifyPassword(oldPassword, stored)) Raise(jerr::kBadPassword);
  detail::Change change(d);
  StorePassword(d, newPassword);
  change.Commit();
}

std::vector<Recordset> Database::Recordsets() const {
  auto& d = Checked();
  std::vector<Recordset> out;
  for (auto& w : d.recordsets)
    if (auto r = w.lock()) {
      Recordset rs(r);
      if (rs.IsOpen()) out.push_back(rs);
    }
  return out;
}

}  // namespace qxd::jet
