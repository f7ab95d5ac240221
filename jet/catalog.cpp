/*
 * Writes the system tables of a new database and later reads them back as descriptions of its
 * tables. CreateCatalog fills them once; DatabaseImpl::Table then joins the rows for a table, its
 * columns and its indexes into one TableInfo and caches it under the lower-cased name until the
 * schema version moves. The DatabaseImpl methods share the db handle, which Close sets to null and
 * CheckOpen tests. Rights come from the same catalog, summed over the accounts the current
 * identity belongs to.
 */
#include "jet/catalog.h"

#include "jet/collation.h"
#include "jet/constants.h"
#include "jet/detail.h"
#include "jet/errors.h"
#include "jet/file_lock.h"

namespace qxd::jet::detail {

namespace {

// Names compare with NOCASE, so "Orders" and "ORDERS" collide in a primary key. The key of
// MSysObjects starts with Type, which lets a table and a container share a name. The Value columns
// have no declared type, so SQLite keeps integers as integers and texts as texts; ReadMeta depends
// on that when it asks for the column type.
const char* kCatalogSql = R"(
CREATE TABLE MSysJet(Name TEXT PRIMARY KEY, Value);
CREATE TABLE MSysObjects(Name TEXT NOT NULL COLLATE NOCASE, Type INTEGER NOT NULL, Flags INTEGER NOT NULL DEFAULT 0,
  Owner TEXT, DateCreate REAL, DateUpdate REAL, PRIMARY KEY(Type, Name));
CREATE TABLE MSysColumns(TableName TEXT NOT NULL COLLATE NOCASE, Ordinal INTEGER NOT NULL,
  Name TEXT NOT NULL COLLATE NOCASE, Type INTEGER NOT NULL, Size INTEGER NOT NULL, Required INTEGER NOT NULL,
  AllowZeroLength INTEGER NOT NULL, DefaultValue TEXT NOT NULL DEFAULT '', Attributes INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(TableName, Name));
CREATE TABLE MSysIndexes(TableName TEXT NOT NULL COLLATE NOCASE, Name TEXT NOT NULL COLLATE NOCASE,
  Ordinal INTEGER NOT NULL, SqlName TEXT NOT NULL, IsPrimary INTEGER NOT NULL, IsUnique INTEGER NOT NULL,
  IsRequired INTEGER NOT NULL, IgnoreNulls INTEGER NOT NULL, PRIMARY KEY(TableName, Name));
CREATE TABLE MSysIndexColumns(TableName TEXT NOT NULL COLLATE NOCASE, IndexName TEXT NOT NULL COLLATE NOCASE,
  Ordinal INTEGER NOT NULL, ColumnName TEXT NOT NULL, Descending INTEGER NOT NULL,
  PRIMARY KEY(TableName, IndexName, Ordinal));
CREATE TABLE MSysProperties(Kind INTEGER NOT NULL, TableName TEXT NOT NULL COLLATE NOCASE,
  SubName TEXT NOT NULL COLLATE NOCASE, Name TEXT NOT NULL COLLATE NOCASE, Ordinal INTEGER NOT NULL,
  Type INTEGER NOT NULL, Value, PRIMARY KEY(Kind, TableName, SubName, Name));
CREATE TABLE MSysACEs(Container TEXT NOT NULL COLLATE NOCASE, Document TEXT NOT NULL COLLATE NOCASE,
  Account TEXT NOT NULL COLLATE NOCASE, Rights INTEGER NOT NULL, PRIMARY KEY(Container, Document, Account));
)";

// Runs one statement that returns no rows: a step that yields a row counts as a failure here. The
// statement is finalized before RaiseSql, so an error leaves nothing open on the connection.
void Run(sqlite3* db, const std::string& sql, const std::vector<Value>& params = {}) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    // SQLite numbers parameters from 1, the vector from 0.
    for (std::size_t i = 0; i < params.size(); ++i) BindValue(stmt, static_cast<int>(i + 1), params[i]);
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) RaiseSql(db, rc, "");
}

}  // namespace

const std::vector<std::string>& SystemTables() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<std::string> names = {"MSysJet",          "MSysObjects",    "MSysColumns", "MSysIndexes",
                                                 "MSysIndexColumns", "MSysProperties", "MSysACEs"};
  return names;
}

void CreateCatalog(sqlite3* db, const std::string& owner, const std::string& locale, const std::string& collation,
                   double now) {
  // The script holds several statements, which sqlite3_exec runs in turn; Run would prepare just
  // the first. The tables must exist before the inserts below.
  const int rc = sqlite3_exec(db, kCatalogSql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) RaiseSql(db, rc, "");
  const std::string meta = "INSERT INTO MSysJet(Name, Value) VALUES(?, ?)";
  Run(db, meta, {"Format", kFormatName});
  Run(db, meta, {"Version", kFormatVersion});
  Run(db, meta, {"Locale", locale});
  Run(db, meta, {"Collation", collation});
  // OpenDatabase compares this text with that of the running ICU and rebuilds the indexes when
  // they differ.
  Run(db, meta, {"CollatorVersion", CollatorVersion(collation)});
  Run(db, meta, {"IndexSerial", 0});

  const std::string object =
      "INSERT INTO MSysObjects(Name, Type, Flags, Owner, DateCreate, DateUpdate) VALUES(?,?,?,?,?,?)";
  for (const char* c : {"Databases", "Tables", "Relationships"})
    Run(db, object, {c, kContainerType, 0, owner, now, now});
  Run(db, object, {"MSysDb", kDatabaseDocument, 0, owner, now, now});
  // The system tables are listed as ordinary table rows; the high bit of dbSystemObject is what
  // sends Table() to LoadSystemTable for them.
  for (const auto& t : SystemTables()) Run(db, object, {t, kTableType, dbSystemObject, "Engine", now, now});

  const std::string ace = "INSERT INTO MSysACEs(Container, Document, Account, Rights) VALUES(?,?,?,?)";
  Run(db, ace, {"Databases", "MSysDb", kAdminsGroup, dbSecFullAccess});
  // Gives 2 | 4 = 6: members of "Users" may open the database, also exclusively, but lack the
  // administration bit 8.
  Run(db, ace, {"Databases", "MSysDb", kUsersGroup, dbSecDBOpen | dbSecDBExclusive});
  for (const char* c : {"Tables", "Relationships"}) {
    // The empty document name marks the entry of the container itself. Rights() matches document
    // names exactly, so it does not add this row to the rights of a named table.
    Run(db, ace, {c, "", kAdminsGroup, dbSecFullAccess});
    Run(db, ace, {c, "", kUsersGroup, dbSecFullAccess});
  }
  for (const auto& t : SystemTables()) {
    // The value 20 includes the bit 4 of dbSecReadDef, so both groups can read the definition and
    // the rows, and get no bit for changing either.
    Run(db, ace, {"Tables", t, kAdminsGroup, dbSecRetrieveData});
    Run(db, ace, {"Tables", t, kUsersGroup, dbSecRetrieveData});
  }
}

// --- DatabaseImpl ---------------------------------------------------------

DatabaseImpl::~DatabaseImpl() {
  Close();
}

void DatabaseImpl::CheckOpen() const {
  if (!db) Raise(jerr::kObjectInvalid);
}

void DatabaseImpl::CheckWritable() const {
  CheckOpen();
  if (readOnly) Raise(jerr::kReadOnly);
}

// The order matters: cached statements are finalized first, because sqlite3_close_v2 would
// otherwise keep the connection alive until they are gone. A second call finds db null and
// returns, so the destructor can follow an explicit Close.
void DatabaseImpl::Close() {
  if (!db) return;
  for (auto& [sql, cached] : statements) sqlite3_finalize(cached.stmt);
  statements.clear();
  // A plain ROLLBACK ends all nested savepoints at once, whatever the depth.
  if (transactionDepth > 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  transactionDepth = 0;
  sqlite3_close_v2(db);
  db = nullptr;
  tables.clear();
  hold.reset();  // only after the connection is gone
}

// The text may hold several statements separated by semicolons, as Database::Rollback passes it;
// the first failure stops the rest and raises.
void DatabaseImpl::Exec(const std::string& sql) {
  CheckOpen();
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) RaiseSql(*this, rc);
}

namespace {

int SystemColumnType(const std::string& declared) {
  if (declared == "INTEGER") return dbLong;
  if (declared == "REAL") return dbDouble;
  if (declared == "TEXT") return dbText;
  // Columns declared without a type, such as Value in MSysJet, end here.
  return dbMemo;
}

// CreateCatalog writes no MSysColumns rows for the system tables, so their columns are taken from
// SQLite itself. The index list stays empty.
std::shared_ptr<TableInfo> LoadSystemTable(DatabaseImpl& d, const std::string& name) {
  auto t = std::make_shared<TableInfo>();
  t->name = name;
  t->attributes = dbSystemObject;
  t->system = true;
  Stmt s(d, "SELECT name, type FROM pragma_table_info(?)");
  s.BindText(1, name);
  int ordinal = 0;
  while (s.Step()) {
    ColumnInfo c;
    c.name = s.Text(0);
    c.type = SystemColumnType(s.Text(1));
    c.size = c.type == dbText ? 255 : 0;
    c.allowZeroLength = true;
    c.ordinal = ordinal++;
    t->columns.push_back(c);
  }
  return t;
}

}  // namespace

// Returns null when the catalog has no such table. A caller may keep the result after the cache is
// cleared: the shared pointer keeps the old description alive, but it no longer follows the
// schema.
std::shared_ptr<const TableInfo> DatabaseImpl::Table(const std::string& tableName) {
  CheckOpen();
  long long version = 0;
  {
    // SQLite raises this number with a schema change from whichever connection, so changes made by
    // another process also empty the cache.
    Stmt s(*this, "PRAGMA schema_version");
    if (s.Step()) version = s.Int(0);
  }
  if (version != tablesSchema) {
    tables.clear();
    tablesSchema = version;
  }
  const std::string key = Lower(tableName);
  if (auto it = tables.find(key); it != tables.end()) return it->second;

  std::shared_ptr<TableInfo> t;
  {
    Stmt s(*this, "SELECT Name, Flags FROM MSysObjects WHERE Type = 1 AND Name = ?");
    s.BindText(1, tableName);
    if (!s.Step()) return nullptr;
    const std::string stored = s.Text(0);
    if (s.Int(1) & 0x80000000LL) {
      t = LoadSystemTable(*this, stored);
    } else {
      t = std::make_shared<TableInfo>();
      t->name = stored;
      t->attributes = s.Int(1);
    }
  }
  if (!t->system) {
    Stmt c(*this,
           "SELECT Name, Type, Size, Required, AllowZeroLength, DefaultValue, Attributes FROM MSysColumns "
           "WHERE TableName = ? ORDER BY Ordinal");
    c.BindText(1, t->name);
    while (c.Step()) {
      ColumnInfo col;
      col.name = c.Text(0);
      col.type = static_cast<int>(c.Int(1));
      col.size = static_cast<long>(c.Int(2));
      col.required = c.Int(3) != 0;
      col.allowZeroLength = c.Int(4) != 0;
      col.defaultValue = c.Text(5);
      col.attributes = static_cast<long>(c.Int(6));
      // Positions are counted anew from 0, so gaps in the stored Ordinal do no harm: 0, 1, 3
      // become 0, 1, 2, matching the places in columns.
      col.ordinal = static_cast<int>(t->columns.size());
      t->columns.push_back(col);
    }
    Stmt x(*this,
           "SELECT Name, SqlName, IsPrimary, IsUnique, IsRequired, IgnoreNulls FROM MSysIndexes "
           "WHERE TableName = ? ORDER BY Ordinal");
    x.BindText(1, t->name);
    while (x.Step()) {
      IndexInfo ix;
      ix.name = x.Text(0);
      ix.sqlName = x.Text(1);
      ix.primary = x.Int(2) != 0;
      ix.unique = x.Int(3) != 0;
      ix.required = x.Int(4) != 0;
      ix.ignoreNulls = x.Int(5) != 0;
      t->indexes.push_back(ix);
    }
    for (auto& ix : t->indexes) {
      Stmt k(*this,
             "SELECT ColumnName, Descending FROM MSysIndexColumns WHERE TableName = ? AND IndexName = ? "
             "ORDER BY Ordinal");
      k.BindText(1, t->name).BindText(2, ix.name);
      while (k.Step()) {
        IndexColumn ic;
        ic.name = k.Text(0);
        ic.descending = k.Int(1) != 0;
        // Needs the columns loaded above. An index naming a column the table lacks means a damaged
        // catalog, and raising here keeps the half-built description out of the cache.
        ic.column = t->FindColumn(ic.name);
        if (ic.column < 0) Raise(jerr::kCorrupt, name);
        ix.columns.push_back(ic);
      }
    }
  }
  tables[key] = t;
  return t;
}

// The list includes the system tables, since they carry Type 1 too.
std::vector<std::string> DatabaseImpl::TableNames() {
  std::vector<std::string> names;
  Stmt s(*this, "SELECT Name FROM MSysObjects WHERE Type = 1 ORDER BY Name COLLATE NOCASE");
  while (s.Step()) names.push_back(s.Text(0));
  return names;
}

// Rights add up over accounts: a group granting 20 and another granting 32 give 52. Without an
// identity or a matching row the result is 0.
long DatabaseImpl::Rights(const std::string& container, const std::string& document) {
  long rights = 0;
  Stmt s(*this, "SELECT Account, Rights FROM MSysACEs WHERE Container = ? AND Document = ?");
  s.BindText(1, container).BindText(2, document);
  while (s.Step())
    if (identity && identity->IsMember(s.Text(0))) rights |= static_cast<long>(s.Int(1));
  return rights;
}

}  // namespace qxd::jet::detail
