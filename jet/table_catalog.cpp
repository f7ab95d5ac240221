// The SQL that builds tables and indexes, the catalog rows of indexes, and
// table definitions read back from the catalog.
#include "jet/table_catalog.h"

#include "jet/catalog.h"
#include "jet/constants.h"
#include "jet/database.h"
#include "jet/errors.h"
#include "jet/tabledef_data.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qxd::jet::detail {

namespace {

// Checks an index against the fields of its table; fills in the column positions.
void ResolveIndex(IndexInfo& ix, const std::vector<ColumnInfo>& columns) {
  // An index needs at least one field, and each must name a column of the table.
  if (ix.columns.empty()) Raise(jerr::kNoFields);
  for (auto& c : ix.columns) {
    c.column = -1;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (SameName(columns[i].name, c.name)) {
        c.column = static_cast<int>(i);
        // The name takes the table's spelling, so an index field given as "city" is built and
        // recorded as "City" when the column is called that.
        c.name = columns[i].name;
      }
    if (c.column < 0) Raise(jerr::kBadIndexField, c.name);
  }
  // A primary key is unique and required whatever the caller set, and the catalog rows then record
  // it so.
  if (ix.primary) {
    ix.unique = true;
    ix.required = true;
  }
}

}  // namespace

// Builds name, storage type, NOT NULL, default and checks in that order. A required dbByte column
// Age without a default starts as "Age" INTEGER NOT NULL, followed by the checks "ty:Age" and
// "rg:Age".
std::string ColumnSql(const ColumnInfo& c, const std::string& collation) {
  const std::string q = Quote(c.name);
  std::string sql = q + " ";
  // The constraint's name is the one channel by which the reason of a failure gets back:
  // RaiseConstraint reads the three-character kind and the column from SQLite's message.
  auto check = [&](const std::string& kind, const std::string& expr) {
    sql += " CONSTRAINT " + Quote(kind + c.name) + " CHECK(" + expr + ")";
  };
  switch (c.type) {
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbBigInt:
      sql += "INTEGER";
      break;
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDate:
      sql += "REAL";
      break;
    case dbText:
    case dbMemo:
    case dbGUID:
      sql += "TEXT COLLATE " + collation;
      break;
    default:
      sql += "BLOB";
  }
  if (c.required) sql += " NOT NULL";
  const std::string def = DefaultSql(c);
  if (!def.empty()) sql += " DEFAULT " + def;
  switch (c.type) {
    // No range check here: a 64-bit integer is what SQLite stores anyway, and Get reads every
    // nonzero Boolean as true.
    case dbBoolean:
    case dbBigInt:
      check("ty:", "typeof(" + q + ") IN ('integer', 'null')");
      break;
    case dbByte:
      check("ty:", "typeof(" + q + ") IN ('integer', 'null')");
      // NULL passes this check, because SQLite rejects a row when a CHECK is false, not when it is
      // NULL. Whether NULL is allowed is left to NOT NULL.
      check("rg:", q + " BETWEEN 0 AND 255");
      break;
    case dbInteger:
      check("ty:", "typeof(" + q + ") IN ('integer', 'null')");
      check("rg:", q + " BETWEEN -32768 AND 32767");
      break;
    case dbLong:
      check("ty:", "typeof(" + q + ") IN ('integer', 'null')");
      check("rg:", q + " BETWEEN -2147483648 AND 2147483647");
      break;
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDate:
      check("ty:", "typeof(" + q + ") IN ('real', 'integer', 'null')");
      break;
    case dbText:
      // length counts characters of text, not bytes, so a size of 50 admits 50 accented letters.
      // The zero-length rule that dbMemo shares then follows.
      check("sz:", "length(" + q + ") <= " + std::to_string(c.size));
      [[fallthrough]];
    case dbMemo:
      if (!c.allowZeroLength) check("zl:", "length(" + q + ") > 0");
      break;
    default:
      break;
  }
  return sql;
}

std::string IndexSql(const IndexInfo& ix, const std::string& table) {
  std::string cols, nulls;
  for (const auto& c : ix.columns) {
    if (!cols.empty()) cols += ", ";
    cols += Quote(c.name) + (c.descending ? " DESC" : "");
    if (!nulls.empty()) nulls += " OR ";
    nulls += Quote(c.name) + " IS NOT NULL";
  }
  std::string sql = std::string("CREATE ") + (ix.unique || ix.primary ? "UNIQUE " : "") + "INDEX " + Quote(ix.sqlName) +
                    " ON " + Quote(table) + "(" + cols + ")";
  // A row is left out of the index when all its indexed columns are NULL. For A and B the filter
  // is "A" IS NOT NULL OR "B" IS NOT NULL, so a row with just one of them filled is still indexed.
  if (ix.ignoreNulls) sql += " WHERE " + nulls;
  return sql;
}
std::vector<ColumnInfo> ColumnsOf(const TableDefData& t) {
  std::vector<ColumnInfo> columns;
  for (const auto& f : t.fields) columns.push_back(f->info);
  return columns;
}

// The index as it is built on table: checked against its columns, with its SQL name.
IndexInfo InfoOf(const IndexData& d, const std::vector<ColumnInfo>& columns, const std::string& table) {
  // Keeps the flags of d.info but rebuilds the column list from the field objects, so that they
  // decide the columns and their order.
  IndexInfo ix = d.info;
  ix.columns.clear();
  for (const auto& f : d.fields) {
    IndexColumn c;
    c.name = f->info.name;
    // Descending order can come from either the field's own flag or its attributes.
    c.descending = f->descending || (f->info.attributes & dbDescending);
    ix.columns.push_back(c);
  }
  ResolveIndex(ix, columns);
  // SQLite's index names are shared by the whole database, so the table's name is put in front:
  // Orders and Clients can both have an index ByDate, as "Orders!ByDate" and "Clients!ByDate".
  ix.sqlName = table + "!" + ix.name;
  return ix;
}

// Expects ix as InfoOf returns it, with its SQL name set. Several rows are written, so the caller
// should hold a Change around the call, as AppendIndex does, to keep the index and its rows
// together.
void WriteIndexCatalog(DatabaseImpl& d, const std::string& table, const IndexInfo& ix, int ordinal) {
  Stmt(d,
       "INSERT INTO MSysIndexes(TableName, Name, Ordinal, SqlName, IsPrimary, IsUnique, IsRequired, IgnoreNulls) "
       "VALUES(?,?,?,?,?,?,?,?)")
      .BindText(1, table)
      .BindText(2, ix.name)
      .BindInt(3, ordinal)
      .BindText(4, ix.sqlName)
      .BindInt(5, ix.primary)
      .BindInt(6, ix.unique)
      .BindInt(7, ix.required)
      .BindInt(8, ix.ignoreNulls)
      .Run();
  // Ordinals count from 0 and keep the order of the columns, which is part of what the index
  // means.
  int n = 0;
  for (const auto& c : ix.columns)
    Stmt(d, "INSERT INTO MSysIndexColumns(TableName, IndexName, Ordinal, ColumnName, Descending) VALUES(?,?,?,?,?)")
        .BindText(1, table)
        .BindText(2, ix.name)
        .BindInt(3, n++)
        .BindText(4, c.name)
        .BindInt(5, c.descending)
        .Run();
}

std::shared_ptr<TableDefData> FromCatalog(const std::shared_ptr<DatabaseImpl>& db, const TableInfo& t) {
  auto td = std::make_shared<TableDefData>();
  td->name = t.name;
  td->attributes = t.attributes;
  td->appended = true;
  td->db = db;
  {
    // The inner block ends the statement before the rest is built. If there is no such row, both
    // dates stay 0.
    Stmt s(*db, "SELECT DateCreate, DateUpdate FROM MSysObjects WHERE Type = 1 AND Name = ?");
    s.BindText(1, t.name);
    if (s.Step()) {
      td->created = s.Double(0);
      td->updated = s.Double(1);
    }
  }
  for (const auto& c : t.columns) {
    auto f = std::make_shared<FieldData>();
    f->info = c;
    f->appended = true;
    f->db = db;
    f->table = t.name;
    td->fields.push_back(f);
  }
  for (const auto& ix : t.indexes) {
    auto x = std::make_shared<IndexData>();
    x->info = ix;
    x->appended = true;
    x->db = db;
    x->table = t.name;
    for (const auto& c : ix.columns) {
      auto f = std::make_shared<FieldData>();
      // An index field starts as a copy of its table column, so it has the column's type and size.
      // c.column must therefore be a valid position in t.columns.
      f->info = t.columns[static_cast<std::size_t>(c.column)];
      // The column's own attributes are replaced, since on an index field they tell the sort
      // direction.
      f->info.attributes = c.descending ? dbDescending : 0;
      f->descending = c.descending;
      f->indexField = true;
      f->appended = true;
      x->fields.push_back(f);
    }
    td->indexes.push_back(x);
  }
  return td;
}
}  // namespace qxd::jet::detail
