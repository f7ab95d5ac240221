// Inner structures of the engine shared by its parts (not for callers).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/password_hash.h"
#include "jet/value.h"

namespace qxd::jet {
class FileHold;
}

namespace qxd::jet::detail {

// Who works with a database: the workspace's user and its groups.
struct Identity {
  std::string user;
  std::vector<std::string> groups;
  std::vector<std::string> accounts;  // every user and group of the workgroup

  bool IsMember(const std::string& account) const;  // the user itself or one of its groups
  bool HasAccount(const std::string& account) const;
};

struct ColumnInfo {
  std::string name;
  int type = 0;
  long size = 0;
  bool required = false;
  bool allowZeroLength = false;
  std::string defaultValue;
  long attributes = 0;
  int ordinal = 0;
};

struct IndexColumn {
  std::string name;
  bool descending = false;
  int column = -1;  // position in the table's columns
};

struct IndexInfo {
  std::string name;
  std::string sqlName;
  bool primary = false, unique = false, required = false, ignoreNulls = false;
  std::vector<IndexColumn> columns;
};

struct TableInfo {
  std::string name;
  long attributes = 0;
  bool system = false;
  std::vector<ColumnInfo> columns;
  std::vector<IndexInfo> indexes;

  int FindColumn(const std::string& name) const;  // -1 when absent (names compare without case)
  int FindIndex(const std::string& name) const;
};

struct RecordsetImpl;

struct DatabaseImpl {
  std::string name;  // as the caller gave it
  std::string path;  // as found on disk
  sqlite3* db = nullptr;
  bool readOnly = false;
  bool exclusive = false;
  std::shared_ptr<FileHold> hold;
  std::shared_ptr<const Identity> identity;
  std::string collation;
  PasswordHash storedPassword;   // as the file kept it at an open to read ahead
  std::uint64_t generation = 1;  // moves at every change made through this connection
  long recordsAffected = 0;
  int transactionDepth = 0;
  std::vector<std::weak_ptr<RecordsetImpl>> recordsets;

  // Statements kept prepared, by their text.
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;
  };
  std::map<std::string, Cached> statements;

  // Table definitions read from the catalog, valid for one schema version.
  std::map<std::string, std::shared_ptr<const TableInfo>> tables;
  long long tablesSchema = -1;

  // While a caller's statement is prepared: the rights by table (lower-case
  // name) and the first refusal.
  bool authorizing = false;
  std::map<std::string, long> rights;
  std::optional<std::pair<long, std::string>> refusal;

  ~DatabaseImpl();
  void CheckOpen() const;      // 3420 once closed
  void CheckWritable() const;  // 3027 when read-only
  void Close();

  // Runs a statement without results (internal SQL only).
  void Exec(const std::string& sql);
  std::shared_ptr<const TableInfo> Table(const std::string& name);  // nullptr when there is none
  std::vector<std::string> TableNames();                            // catalog order
  long Rights(const std::string& container, const std::string& document);
  void Changed() { ++generation; }
};

// Binds a value by its kind (Empty and Null as Null, Binary as a blob).
void BindValue(sqlite3_stmt* stmt, int i, const Value& v);

// A prepared statement in use; taken from the cache and reset when done.
class Stmt {
 public:
  Stmt(DatabaseImpl& d, const std::string& sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Bind(int i, const Value& v);
  Stmt& BindText(int i, const std::string& s);
  Stmt& BindInt(int i, long long n);
  Stmt& BindDouble(int i, double d);
  // true while a row is there; false at the end. Errors are raised as engine errors.
  bool Step();
  void Run() {
    while (Step()) {
    }
  }

  long long Int(int i) const;
  double Double(int i) const;
  std::string Text(int i) const;
  // The column as a value of the given field type.
  Value Get(int i, int fieldType) const;
  // The same into a value whose room is kept (text is copied, not allocated anew).
  void GetInto(int i, int fieldType, Value& into) const;
  // The column by its storage class.
  Value Raw(int i) const;

 private:
  DatabaseImpl& d_;
  sqlite3_stmt* stmt_ = nullptr;
  DatabaseImpl::Cached* cached_ = nullptr;
};

// Raises the engine error for an SQLite result (with the refusal of the
// authorizer first). kind is the first word of the caller's statement, or ""
// for the engine's own SQL.
[[noreturn]] void RaiseSql(DatabaseImpl& d, int rc, const std::string& kind = {});
[[noreturn]] void RaiseSql(sqlite3* db, int rc, const std::string& shownName);

// A savepoint around several changes: released by Commit, rolled back otherwise.
class Change {
 public:
  explicit Change(DatabaseImpl& d);
  ~Change();
  void Commit();

 private:
  DatabaseImpl& d_;
  bool done_ = false;
};

std::string Quote(const std::string& identifier);  // "name"
std::string Lower(const std::string& ascii);       // ASCII letters lowered
bool SameName(const std::string& a, const std::string& b);

// Value of a field type converted for storage (3421 when it does not convert,
// 3349 when a number is out of range).
Value ToStored(const Value& v, int fieldType);
// A field's default value text read as a value (Empty when it has none).
Value DefaultOf(const ColumnInfo& c);
// The SQL literal of a default value, "" when it has none that SQL can give.
std::string DefaultSql(const ColumnInfo& c);

// Now, through the clock port.
double NowDate();

}  // namespace qxd::jet::detail
