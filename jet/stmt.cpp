// Prepared statements, savepoints and the translation of SQLite's results into
// the engine's errors.
#include "jet/constants.h"
#include "jet/detail.h"
#include "jet/errors.h"
#include "platform/clock.h"

namespace qxd::jet::detail {

namespace {

// Returns what follows the first occurrence of prefix. The result is empty both when prefix is
// absent and when nothing follows it, so callers take an empty string as no match.
std::string After(const std::string& text, const std::string& prefix) {
  const auto pos = text.find(prefix);
  return pos == std::string::npos ? std::string() : text.substr(pos + prefix.size());
}

// The column of "T000.M013".
std::string ColumnPart(const std::string& qualified) {
  const auto dot = qualified.find('.');
  return dot == std::string::npos ? qualified : qualified.substr(dot + 1);
}

// SQLite tells which constraint failed in the message text, so the choice is made by searching it.
// A CHECK failure carries the constraint's name, which ColumnSql builds from a three-character
// kind and the column: "CHECK constraint failed: zl:City" gives kind "zl:" and column "City". A
// prefix changed there must be changed here too.
[[noreturn]] void RaiseConstraint(const std::string& msg) {
  if (msg.find("UNIQUE constraint failed") != std::string::npos ||
      msg.find("PRIMARY KEY constraint failed") != std::string::npos)
    Raise(jerr::kDuplicate);
  // "NOT NULL constraint failed: T000.M013" is cut to "T000.M013" and then to "M013", the column
  // named in the error.
  if (msg.find("NOT NULL constraint failed") != std::string::npos)
    Raise(jerr::kRequired, ColumnPart(After(msg, "failed: ")));
  const std::string check = After(msg, "CHECK constraint failed: ");
  if (!check.empty()) {
    const std::string kind = check.substr(0, 3), column = check.size() > 3 ? check.substr(3) : std::string();
    if (kind == "zl:") Raise(jerr::kZeroLength, column);
    if (kind == "sz:") Raise(jerr::kFieldTooSmall);
    if (kind == "rg:") Raise(jerr::kNumericOverflow);
    if (kind == "ty:") Raise(jerr::kConversion);
    if (kind == "ix:") Raise(jerr::kIndexNull);
  }
  // A constraint failure that matches nothing above is reported as a duplicate as well.
  Raise(jerr::kDuplicate);
}

// kind is the first word of a caller's statement, in capitals, and is left empty for the engine's
// own SQL. It decides how SQLITE_ERROR is read: with a kind the caller's SQL is blamed, without
// one the file is reported as corrupt.
[[noreturn]] void RaiseCode(int rc, const std::string& msg, const std::string& shownName, const std::string& kind) {
  // The low byte is the primary result code, so extended codes reach the same case: 2067, a failed
  // UNIQUE constraint, & 0xff is 19, SQLITE_CONSTRAINT.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      Raise(jerr::kLocked);
    case SQLITE_READONLY:
      Raise(jerr::kReadOnly);
    case SQLITE_CORRUPT:
      Raise(jerr::kCorrupt, shownName);
    case SQLITE_NOTADB:
      Raise(jerr::kUnrecognizedFormat, shownName);
    case SQLITE_IOERR:
      Raise(jerr::kDiskError);
    case SQLITE_FULL:
      Raise(jerr::kDiskFull);
    case SQLITE_NOMEM:
      Raise(jerr::kNoResources);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      Raise(jerr::kCannotOpen, shownName);
    case SQLITE_CONSTRAINT:
      RaiseConstraint(msg);
    case SQLITE_TOOBIG:
      Raise(jerr::kFieldTooSmall);
    case SQLITE_MISMATCH:
      Raise(jerr::kConversion);
    case SQLITE_RANGE:
      Raise(jerr::kInvalidArgument);
    case SQLITE_AUTH:
      Raise(jerr::kNoPermission, shownName);
    case SQLITE_ERROR: {
      std::string table = After(msg, "no such table: ");
      if (!table.empty()) {
        // The message may name the table with its schema; "main.Orders" becomes "Orders".
        if (table.rfind("main.", 0) == 0) table = table.substr(5);
        if (kind.empty()) Raise(jerr::kCorrupt, shownName);  // the engine's own catalog is damaged
        Raise(jerr::kNoInputTable, table);
      }
      // An unknown name in a caller's statement is reported as one parameter that was given no
      // value.
      if (msg.find("no such column") != std::string::npos && !kind.empty()) Raise(jerr::kTooFewParameters, "1");
      if (kind.empty()) Raise(jerr::kCorrupt, shownName);
      if (kind == "UPDATE") Raise(jerr::kUpdateSyntax);
      if (kind == "INSERT") Raise(jerr::kInsertSyntax);
      if (kind == "SELECT") Raise(jerr::kSelectSyntax);
      if (kind == "DELETE") Raise(jerr::kSyntaxError, "DELETE");
      Raise(jerr::kInvalidSql);
    }
    default:
      Raise(jerr::kReserved, std::to_string(rc));
  }
}

}  // namespace

// When Authorize turns a statement down, SQLite itself reports just a general failure. The refusal
// recorded in d holds the exact error number and the table, so it goes before rc.
void RaiseSql(DatabaseImpl& d, int rc, const std::string& kind) {
  if (d.refusal) {
    // Copied and cleared before Raise leaves the function; a refusal left behind would be raised
    // for the next, unrelated failure.
    const auto r = *d.refusal;
    d.refusal.reset();
    Raise(r.first, r.second);
  }
  RaiseCode(rc, d.db ? sqlite3_errmsg(d.db) : "", d.name, kind);
}

void RaiseSql(sqlite3* db, int rc, const std::string& shownName) {
  RaiseCode(rc, db ? sqlite3_errmsg(db) : "", shownName, {});
}

// Reuses the prepared statement kept under the same SQL text when it is idle. If it is busy, as
// when the same SQL runs inside its own loop, a second statement is prepared, because sharing
// would disturb the position and bindings of the running one.
Stmt::Stmt(DatabaseImpl& d, const std::string& sql) : d_(d) {
  d.CheckOpen();
  auto it = d.statements.find(sql);
  if (it != d.statements.end() && !it->second.busy) {
    cached_ = &it->second;
    stmt_ = cached_->stmt;
    cached_->busy = true;
    return;
  }
  const int rc = sqlite3_prepare_v2(d.db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    // The destructor does not run for an object whose constructor throws, so the cleanup is done
    // here.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    RaiseSql(d, rc);
  }
  // The first statement of a text goes into the cache. When the entry existed but was busy, the
  // new statement stays outside it and the destructor finalizes it.
  if (it == d.statements.end()) {
    cached_ = &d.statements[sql];
    cached_->stmt = stmt_;
    cached_->busy = true;
  }
}

Stmt::~Stmt() {
  // The reset ends the query, so an idle cached statement keeps no read open, and clearing the
  // bindings keeps one use's values out of the next.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  if (cached_)
    cached_->busy = false;
  else
    sqlite3_finalize(stmt_);
}

// i counts from 1, as SQLite's parameters do. Empty and Null are both stored as NULL, a Boolean as
// an integer and a Date as a floating-point number, which is what Get expects when it reads them
// back.
void BindValue(sqlite3_stmt* stmt, int i, const Value& v) {
  switch (v.GetKind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
      sqlite3_bind_null(stmt, i);
      break;
    case Value::Kind::Boolean:
    case Value::Kind::Integer:
      sqlite3_bind_int64(stmt, i, v.RawInteger());
      break;
    case Value::Kind::Double:
    case Value::Kind::Date:
      sqlite3_bind_double(stmt, i, v.RawDouble());
      break;
    case Value::Kind::Text:
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be gone by the time the statement
      // runs.
      sqlite3_bind_text(stmt, i, v.RawText().data(), static_cast<int>(v.RawText().size()), SQLITE_TRANSIENT);
      break;
    case Value::Kind::Binary:
      sqlite3_bind_blob(stmt, i, v.RawText().data(), static_cast<int>(v.RawText().size()), SQLITE_TRANSIENT);
      break;
  }
}

Stmt& Stmt::Bind(int i, const Value& v) {
  BindValue(stmt_, i, v);
  return *this;
}

Stmt& Stmt::BindText(int i, const std::string& s) {
  sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  return *this;
}
Stmt& Stmt::BindInt(int i, long long n) {
  sqlite3_bind_int64(stmt_, i, n);
  return *this;
}
Stmt& Stmt::BindDouble(int i, double x) {
  sqlite3_bind_double(stmt_, i, x);
  return *this;
}

// True means a row is ready and false that the statement has finished. Everything else is raised,
// so a loop on Step cannot take a failure for the end of the data.
bool Stmt::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  RaiseSql(d_, rc);
}

long long Stmt::Int(int i) const {
  return sqlite3_column_int64(stmt_, i);
}
double Stmt::Double(int i) const {
  return sqlite3_column_double(stmt_, i);
}
std::string Stmt::Text(int i) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  // The text is fetched before its length, since sqlite3_column_text may convert the value and the
  // length must be that of the converted text. NULL gives an empty string.
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
}

// Follows the storage class of the value itself, not the column's declared type; Get falls back on
// it for values that do not fit their field type.
Value Stmt::Raw(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_NULL:
      return Value::Null();
    case SQLITE_INTEGER:
      return Value(Int(i));
    case SQLITE_FLOAT:
      return Value(Double(i));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
      return Value::Bytes(p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))) : "");
    }
    default:
      return Value(Text(i));
  }
}

// Gives the same value as Get, but hands stored text to into directly from SQLite's buffer,
// without the std::string that Text would build for each value.
void Stmt::GetInto(int i, int fieldType, Value& into) const {
  if ((fieldType == dbText || fieldType == dbMemo || fieldType == dbGUID) &&
      sqlite3_column_type(stmt_, i) == SQLITE_TEXT) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    into.AssignText(std::string_view(p ? p : "", p ? static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)) : 0));
    return;
  }
  into = Get(i, fieldType);
}

// Reads a value as its field type when the storage allows it. Otherwise the value comes back as it
// is stored: text found in a dbLong field is returned as text, not as 0.
Value Stmt::Get(int i, int fieldType) const {
  const int storage = sqlite3_column_type(stmt_, i);
  if (storage == SQLITE_NULL) return Value::Null();
  const bool numeric = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
  switch (fieldType) {
    case dbBoolean:
      return numeric ? Value::Bool(Double(i) != 0) : Raw(i);
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbBigInt:
      return storage == SQLITE_INTEGER ? Value(Int(i)) : Raw(i);
    case dbSingle:
      // Rounds to single precision, so a stored 0.1 reads as about 0.100000001.
      return numeric ? Value(static_cast<double>(static_cast<float>(Double(i)))) : Raw(i);
    case dbCurrency:
    case dbDouble:
      return numeric ? Value(Double(i)) : Raw(i);
    case dbDate:
      return numeric ? Value::Date(Double(i)) : Raw(i);
    case dbText:
    case dbMemo:
    case dbGUID:
      return storage == SQLITE_BLOB ? Raw(i) : Value(Text(i));
    default:
      return Raw(i);
  }
}

// The writable check comes before the savepoint, so a refused change leaves none open. Work done
// until Commit is undone when the object is destroyed without it, for example by an exception.
Change::Change(DatabaseImpl& d) : d_(d) {
  d.CheckWritable();
  d.Exec("SAVEPOINT jet");
}

Change::~Change() {
  if (done_) return;
  if (d_.db) {
    // ROLLBACK TO undoes the work but leaves the savepoint itself open, so RELEASE must follow.
    // Errors are not raised from here, because a destructor may be running during another
    // exception.
    sqlite3_exec(d_.db, "ROLLBACK TO jet; RELEASE jet", nullptr, nullptr, nullptr);
    // Table descriptions read during the change may show what was just undone, so they are
    // dropped.
    d_.tables.clear();
    d_.tablesSchema = -1;
  }
  d_.Changed();
}

void Change::Commit() {
  // done_ is set after the release has succeeded; if Exec throws, the destructor still rolls back.
  d_.Exec("RELEASE jet");
  done_ = true;
  d_.Changed();
}

// Quotes inside the name are doubled so they cannot end the identifier early: a"b becomes "a""b".
std::string Quote(const std::string& identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string Lower(const std::string& ascii) {
  std::string out = ascii;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Ignores case for A to Z and compares other bytes exactly, so accented letters must match as
// written. Lower folds the same letters, which lets its results serve as map keys under the same
// rule.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool Identity::IsMember(const std::string& account) const {
  if (SameName(user, account)) return true;
  for (const auto& g : groups)
    if (SameName(g, account)) return true;
  return false;
}

bool Identity::HasAccount(const std::string& account) const {
  for (const auto& a : accounts)
    if (SameName(a, account)) return true;
  return false;
}

// Returns the position in columns, counted from 0, or -1 when no name matches.
int TableInfo::FindColumn(const std::string& n) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (SameName(columns[i].name, n)) return static_cast<int>(i);
  return -1;
}

int TableInfo::FindIndex(const std::string& n) const {
  for (std::size_t i = 0; i < indexes.size(); ++i)
    if (SameName(indexes[i].name, n)) return static_cast<int>(i);
  return -1;
}

double NowDate() {
  return TheClock().Now();
}

}  // namespace qxd::jet::detail
