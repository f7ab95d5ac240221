// The caller's own statements: prepared under the authorizer, run as actions
// or read as snapshots.
#include "jet/user_statements.h"

#include "jet/constants.h"
#include "jet/database.h"
#include "jet/detail.h"
#include "jet/errors.h"
#include "platform/text.h"

namespace qxd::jet {

using detail::DatabaseImpl;
using detail::Stmt;

namespace {

// Skips leading blanks and opening parentheses, then takes the letters that follow: " (select 1)"
// gives "SELECT". RaiseCode chooses its syntax error by this word.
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

// The rights of the database's user on every table, for the authorizer.
void LoadRights(DatabaseImpl& d) {
  // Rebuilt for each caller's statement, so changed rights take effect with the next one. Rights
  // of the user and of the user's groups add up: a row that lets the user read and one that lets a
  // group insert allow both. The keys are in lower case, as Authorize looks them up.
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
    // Must come before authorizing is switched on, because the engine's own read of MSysACEs would
    // otherwise be checked against the caller's rights.
    LoadRights(d);
    // Drops a refusal left from earlier, which RaiseSql would report in place of this statement's
    // own error.
    d.refusal.reset();
    // Stays on until Finish, not just while preparing, because SQLite may prepare the statement
    // again during a step when the schema has changed.
    d.authorizing = true;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(d.db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
      d.authorizing = false;
      detail::RaiseSql(d, rc, kind);
    }
    // SQLite accepts empty text or a lone comment without an error but returns no statement.
    if (!stmt) {
      d.authorizing = false;
      Raise(jerr::kInvalidSql);
    }
    if (tail && *tail) {
      const std::string rest = Trim(tail);
      if (!rest.empty() && rest != ";") {
        // The destructor does not run when the constructor throws, so each failure from here on
        // calls Finish itself.
        Finish();
        Raise(jerr::kInvalidSql);  // one statement at a time
      }
    }
    const int wanted = sqlite3_bind_parameter_count(stmt);
    if (static_cast<int>(params.size()) < wanted) {
      Finish();
      // The error tells how many values are missing: 3 wanted and 1 given reports "2".
      Raise(jerr::kTooFewParameters, std::to_string(wanted - static_cast<int>(params.size())));
    }
    if (static_cast<int>(params.size()) > wanted) {
      Finish();
      Raise(jerr::kInvalidArgument);
    }
    for (int i = 0; i < wanted; ++i) detail::BindValue(stmt, i + 1, params[static_cast<std::size_t>(i)]);
  }
  // Can be called more than once, since stmt is cleared; Execute calls it early and the destructor
  // calls it again.
  void Finish() {
    d.authorizing = false;
    if (stmt) sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  ~UserStatement() { Finish(); }
};

}  // namespace

// SQLite calls this for each action while it compiles a statement, with the table name in a for
// reads and row changes. SQLITE_DENY makes the compilation fail, and RaiseSql then raises the
// recorded refusal.
int detail::Authorize(void* arg, int action, const char* a, const char* b, const char*, const char*) {
  auto& d = *static_cast<DatabaseImpl*>(arg);
  // The engine's own statements are not checked.
  if (!d.authorizing) return SQLITE_OK;
  auto refuse = [&](long number, const std::string& what) {
    // The first refusal is kept, so the error names the action that was turned down first.
    if (!d.refusal) d.refusal = std::make_pair(number, what);
    return SQLITE_DENY;
  };
  auto rights = [&](const char* table) -> long {
    // A table with no entry gives 0, so a table without rights for the user is refused.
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
      // These tables cannot be read whatever rights are recorded for them.
      if (detail::SameName(table, "MSysJet") || IsSqliteName(table)) return refuse(jerr::kNoReadPermission, table);
      // Reading needs all bits of its mask, while the changes below pass with one bit in common.
      // An UPDATE or DELETE whose condition reads a column also comes through here and needs the
      // right to read.
      if ((rights(a) & dbSecRetrieveData) != dbSecRetrieveData) return refuse(jerr::kNoReadPermission, table);
      return SQLITE_OK;
    case SQLITE_INSERT:
      // The MSys tables are refused for changes before rights are looked at, so no recorded right
      // can open them to a caller's statement.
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

long Database::Execute(const std::string& sql, const std::vector<Value>& parameters, int options) {
  auto& d = Checked();
  UserStatement st(d, sql, parameters);
  // A statement that changes nothing does not belong here. Result columns tell a query, which gets
  // its own error, from the rest.
  if (sqlite3_stmt_readonly(st.stmt)) {
    const bool select = sqlite3_column_count(st.stmt) > 0;
    st.Finish();
    Raise(select ? jerr::kSelectExecuted : jerr::kInvalidSql);
  }
  if (d.readOnly) Raise(jerr::kReadOnly);
  // One step runs the whole action. SQLITE_ROW counts as success too, because a RETURNING clause
  // hands out its rows after the changes are made.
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
  // Without dbFailOnError, a failure caused by the data or by a lock is not raised and the call
  // returns 0. Other failures, such as a full disk, are raised in either case.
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
  // Takes statements that read and have result columns; on refusal the destructor of st finalizes
  // the statement.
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
      // Values follow their storage, not the field type, so a date arrives as a Double and a
      // Boolean as an integer.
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
        // Blobs arrive here along with text and are returned as text values. The pointer is
        // fetched before the length, as in Stmt::Text.
        default: {
          const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, i));
          row.push_back(Value(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st.stmt, i)))));
        }
      }
    }
    snap.rows.push_back(std::move(row));
  }
  // A query that breaks off midway raises its error, so a snapshot with some of its rows is not
  // returned as if it were whole.
  if (rc != SQLITE_DONE) detail::RaiseSql(d, rc, st.kind);
  return snap;
}

}  // namespace qxd::jet
