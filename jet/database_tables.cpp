// The table definitions of a database: reading, writing and deleting tables,
// and the database's own properties.
#include "jet/database.h"

#include "jet/catalog.h"
#include "jet/constants.h"
#include "jet/database.h"
#include "jet/errors.h"
#include "jet/tabledef_data.h"
#include "platform/error.h"
#include "platform/text.h"
#include "jet/table_catalog.h"

namespace qxd::jet {

using namespace detail;

std::vector<TableDef> Database::TableDefs() {
  auto& d = Checked();
  std::vector<TableDef> out;
  // The result keeps the catalog order of TableNames. A name for which Table gives nullptr is
  // skipped, so one missing definition does not fail the whole list.
  for (const auto& name : d.TableNames())
    if (auto info = d.Table(name)) out.emplace_back(FromCatalog(d_, *info));
  return out;
}

TableDef Database::GetTableDef(const std::string& name) {
  auto& d = Checked();
  auto info = d.Table(name);
  if (!info) Raise(jerr::kItemNotFound);
  return TableDef(FromCatalog(d_, *info));
}

// Only builds a definition in memory that carries the name. The name is not checked here;
// AppendTableDef does that when it writes the table.
TableDef Database::CreateTableDef(const std::string& name) const {
  Checked();
  auto td = std::make_shared<TableDefData>();
  td->name = name;
  return TableDef(td);
}

// Every check runs before the savepoint opens, so a refused definition leaves the database
// untouched. After the commit the caller's object is refilled from the catalog.
void Database::AppendTableDef(TableDef& table) {
  auto& d = Checked();
  auto& t = Need(table.Data());
  // A definition that is already part of a database gives 3367, whatever its name; a new
  // definition whose name is taken gives 3010 further down.
  if (t.appended) Raise(jerr::kNameExists);
  d.CheckWritable();
  const std::string lowered = Lower(t.name);
  // The prefixes are tested on the lowered name, so "MSysFoo" is refused as well as "msysfoo".
  // rfind with position 0 matches only at the start: "Amsys" passes this test. SQLite reserves
  // names that begin with "sqlite_" for itself.
  if (!ValidName(t.name) || lowered.rfind("msys", 0) == 0 || lowered.rfind("sqlite_", 0) == 0)
    Raise(jerr::kBadName, t.name);
  if (d.Table(t.name)) Raise(jerr::kTableExists, t.name);
  if (t.fields.empty()) Raise(jerr::kNoFields);
  // There are three ways to be allowed: the create right on the container (the empty document
  // name), membership of the Admins group, or ownership of the container. The owner is looked up
  // only when the first two fail, and a missing container row counts as a refusal.
  if (!(d.Rights("Tables", "") & dbSecCreate) && !d.identity->IsMember(kAdminsGroup)) {
    Stmt s(d, "SELECT Owner FROM MSysObjects WHERE Type = 3 AND Name = 'Tables'");
    if (!s.Step() || !d.identity->IsMember(s.Text(0))) Raise(jerr::kNoPermission, t.name);
  }

  // The same column and index lists feed both the SQL and the catalog rows below, so the real
  // table and its description agree.
  const std::vector<ColumnInfo> columns = ColumnsOf(t);
  std::vector<IndexInfo> indexes;
  for (const auto& x : t.indexes) indexes.push_back(InfoOf(*x, columns, t.name));

  std::string sql = "CREATE TABLE " + Quote(t.name) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + ColumnSql(columns[i], d.collation);
  for (const auto& ix : indexes) {
    // A required index becomes a CHECK that no key column is null. An index PK on A and B adds
    // CONSTRAINT "ix:PK" CHECK("A" IS NOT NULL AND "B" IS NOT NULL).
    if (!ix.required) continue;
    std::string expr;
    for (const auto& c : ix.columns) expr += (expr.empty() ? "" : " AND ") + Quote(c.name) + " IS NOT NULL";
    sql += ", CONSTRAINT " + Quote("ix:" + ix.name) + " CHECK(" + expr + ")";
  }
  sql += ")";

  // The clock is read once, so DateCreate and DateUpdate of a new table are equal.
  const double now = NowDate();
  const std::string owner = d.identity->user;
  // From here to Commit, an error raised by any statement rolls back the table, its indexes and
  // its catalog rows together.
  Change change(d);
  d.Exec(sql);
  for (const auto& ix : indexes) d.Exec(IndexSql(ix, t.name));
  Stmt(d, "INSERT INTO MSysObjects(Name, Type, Flags, Owner, DateCreate, DateUpdate) VALUES(?, 1, 0, ?, ?, ?)")
      .BindText(1, t.name)
      .BindText(2, owner)
      .BindDouble(3, now)
      .BindDouble(4, now)
      .Run();
  for (const auto& c : columns)
    Stmt(d,
         "INSERT INTO MSysColumns(TableName, Ordinal, Name, Type, Size, Required, AllowZeroLength, DefaultValue, "
         "Attributes) VALUES(?,?,?,?,?,?,?,?,?)")
        .BindText(1, t.name)
        .BindInt(2, c.ordinal)
        .BindText(3, c.name)
        .BindInt(4, c.type)
        .BindInt(5, c.size)
        .BindInt(6, c.required)
        .BindInt(7, c.allowZeroLength)
        .BindText(8, c.defaultValue)
        .BindInt(9, c.attributes)
        .Run();
  for (std::size_t i = 0; i < indexes.size(); ++i) WriteIndexCatalog(d, t.name, indexes[i], static_cast<int>(i));
  // A new table starts with the rights its container gives, and full rights for its creator.
  Stmt(d,
       "INSERT INTO MSysACEs(Container, Document, Account, Rights) SELECT 'Tables', ?, Account, Rights "
       "FROM MSysACEs WHERE Container = 'Tables' AND Document = ''")
      .BindText(1, t.name)
      .Run();
  // Runs after the copy because the container may already have given the owner a row with lesser
  // rights; OR REPLACE lets full access win where the two rows clash on a unique key.
  Stmt(d, "INSERT OR REPLACE INTO MSysACEs(Container, Document, Account, Rights) VALUES('Tables', ?, ?, ?)")
      .BindText(1, t.name)
      .BindText(2, owner)
      .BindInt(3, dbSecFullAccess)
      .Run();
  change.Commit();

  // Assigning through the reference changes the data behind the caller's TableDef, which now shows
  // the definition as the catalog holds it.
  auto fresh = FromCatalog(d_, *d.Table(t.name));
  t = *fresh;
}

void Database::DeleteTableDef(const std::string& name) {
  auto& d = Checked();
  d.CheckWritable();
  auto info = d.Table(name);
  if (!info) Raise(jerr::kItemNotFound);
  if (info->system) Raise(jerr::kInvalidOperation);
  // The right is looked up under the catalog's spelling of the name, not the caller's, and so are
  // the statements below.
  if (!(d.Rights("Tables", info->name) & dbSecDelete) && !d.identity->IsMember(kAdminsGroup))
    Raise(jerr::kNoPermission, info->name);
  // The list holds weak pointers: recordsets already destroyed fail to lock and are passed over,
  // and closed ones do not block the deletion. Only recordsets of this connection are looked at.
  for (auto& w : d.recordsets)
    if (auto r = w.lock()) {
      Recordset rs(r);
      if (rs.IsOpen() && SameName(rs.Name(), info->name)) Raise(jerr::kLocked);
    }
  Change change(d);
  d.Exec("DROP TABLE " + Quote(info->name));
  // Each statement takes the table name as its single parameter, so one loop serves them all.
  // Property rows of Kind 0 stay even when their TableName matches.
  for (const char* sql :
       {"DELETE FROM MSysObjects WHERE Type = 1 AND Name = ?", "DELETE FROM MSysColumns WHERE TableName = ?",
        "DELETE FROM MSysIndexes WHERE TableName = ?", "DELETE FROM MSysIndexColumns WHERE TableName = ?",
        "DELETE FROM MSysProperties WHERE TableName = ? AND Kind <> 0",
        "DELETE FROM MSysACEs WHERE Container = 'Tables' AND Document = ?"})
    Stmt(d, sql).BindText(1, info->name).Run();
  change.Commit();
}

Properties Database::GetProperties() const {
  auto& d = Checked();
  std::vector<Property> b = {
      Builtin("Name", dbText, d.name),
      Builtin("CollatingOrder", dbLong, CollatingOrder()),
      Builtin("Updatable", dbBoolean, Value::Bool(!d.readOnly)),
      Builtin("Version", dbText, "4.0"),
  };
  // The two empty names are the table and the object, which a property of the database itself does
  // not have.
  return Properties(d_, kDatabaseObject, "", "", std::move(b));
}

}  // namespace qxd::jet
