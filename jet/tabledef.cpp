// Table definitions: reading them from the catalog and writing new tables with
// their fields, indexes and rights.
#include "jet/tabledef.h"

#include "jet/catalog.h"
#include "jet/constants.h"
#include "jet/database.h"
#include "jet/errors.h"
#include "jet/tabledef_data.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qxd::jet {

using namespace detail;

namespace {

bool ValidType(int type) {
  return (type >= dbBoolean && type <= dbMemo) || type == dbGUID || type == dbBigInt;
}

template <typename T>
T& Need(const std::shared_ptr<T>& p) {
  if (!p) throw RuntimeError(err::kObjectNotSet);
  return *p;
}

void NotAppended(bool appended) {
  if (appended) Raise(jerr::kInvalidOperation);
}

std::string ColumnSql(const ColumnInfo& c, const std::string& collation) {
  const std::string q = Quote(c.name);
  std::string sql = q + " ";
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
    case dbBoolean:
    case dbBigInt:
      check("ty:", "typeof(" + q + ") IN ('integer', 'null')");
      break;
    case dbByte:
      check("ty:", "typeof(" + q + ") IN ('integer', 'null')");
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
  if (ix.ignoreNulls) sql += " WHERE " + nulls;
  return sql;
}

// Checks an index against the fields of its table; fills in the column positions.
void ResolveIndex(IndexInfo& ix, const std::vector<ColumnInfo>& columns) {
  if (ix.columns.empty()) Raise(jerr::kNoFields);
  for (auto& c : ix.columns) {
    c.column = -1;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (SameName(columns[i].name, c.name)) {
        c.column = static_cast<int>(i);
        c.name = columns[i].name;
      }
    if (c.column < 0) Raise(jerr::kBadIndexField, c.name);
  }
  if (ix.primary) {
    ix.unique = true;
    ix.required = true;
  }
}

std::vector<ColumnInfo> ColumnsOf(const TableDefData& t) {
  std::vector<ColumnInfo> columns;
  for (const auto& f : t.fields) columns.push_back(f->info);
  return columns;
}

// The index as it is built on table: checked against its columns, with its SQL name.
IndexInfo InfoOf(const IndexData& d, const std::vector<ColumnInfo>& columns, const std::string& table) {
  IndexInfo ix = d.info;
  ix.columns.clear();
  for (const auto& f : d.fields) {
    IndexColumn c;
    c.name = f->info.name;
    c.descending = f->descending || (f->info.attributes & dbDescending);
    ix.columns.push_back(c);
  }
  ResolveIndex(ix, columns);
  ix.sqlName = table + "!" + ix.name;
  return ix;
}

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
      f->info = t.columns[static_cast<std::size_t>(c.column)];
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

Property Builtin(const std::string& name, int type, const Value& v) {
  Property p = CreateProperty(name, type, v);
  p.builtIn = true;
  return p;
}

}  // namespace

bool detail::ValidName(const std::string& name) {
  if (name.empty() || name.front() == ' ' || CharCount(name) > 64) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == '.' || c == '!' || c == '`' || c == '[' || c == ']') return false;
  return true;
}

// --- Field ---------------------------------------------------------------------

std::string Field::Name() const {
  return Need(d_).info.name;
}
int Field::Type() const {
  return Need(d_).info.type;
}
long Field::Size() const {
  return Need(d_).info.size;
}
bool Field::Required() const {
  return Need(d_).info.required;
}
bool Field::AllowZeroLength() const {
  return Need(d_).info.allowZeroLength;
}
std::string Field::DefaultValue() const {
  return Need(d_).info.defaultValue;
}
long Field::Attributes() const {
  return Need(d_).info.attributes;
}
int Field::OrdinalPosition() const {
  return Need(d_).info.ordinal;
}

void Field::SetType(int type) {
  NotAppended(Need(d_).appended);
  d_->info.type = type;
}
void Field::SetSize(long size) {
  NotAppended(Need(d_).appended);
  d_->info.size = size;
}
void Field::SetRequired(bool v) {
  NotAppended(Need(d_).appended);
  d_->info.required = v;
}
void Field::SetAllowZeroLength(bool v) {
  NotAppended(Need(d_).appended);
  if (v && d_->info.type != dbText && d_->info.type != dbMemo) Raise(jerr::kInvalidOperation);
  d_->info.allowZeroLength = v;
}
void Field::SetDefaultValue(const std::string& text) {
  NotAppended(Need(d_).appended);
  d_->info.defaultValue = text;
}
void Field::SetAttributes(long attributes) {
  NotAppended(Need(d_).appended);
  d_->info.attributes = attributes;
  d_->descending = d_->indexField && (attributes & dbDescending);
}

Properties Field::GetProperties() const {
  const auto& f = Need(d_);
  std::vector<Property> b = {
      Builtin("Name", dbText, f.info.name),
      Builtin("Type", dbInteger, f.info.type),
      Builtin("Size", dbLong, f.info.size),
      Builtin("Attributes", dbLong, f.info.attributes),
      Builtin("OrdinalPosition", dbInteger, f.info.ordinal),
      Builtin("Required", dbBoolean, Value::Bool(f.info.required)),
      Builtin("AllowZeroLength", dbBoolean, Value::Bool(f.info.allowZeroLength)),
      Builtin("DefaultValue", dbText, f.info.defaultValue),
  };
  const bool bound = f.appended && !f.indexField && f.db;
  return Properties(bound ? f.db : nullptr, kFieldObject, f.table, f.info.name, std::move(b));
}

// --- Index ---------------------------------------------------------------------

std::string Index::Name() const {
  return Need(d_).info.name;
}
bool Index::Primary() const {
  return Need(d_).info.primary;
}
bool Index::Unique() const {
  return Need(d_).info.unique || d_->info.primary;
}
bool Index::Required() const {
  return Need(d_).info.required || d_->info.primary;
}
bool Index::IgnoreNulls() const {
  return Need(d_).info.ignoreNulls;
}

std::vector<Field> Index::Fields() const {
  std::vector<Field> out;
  for (const auto& f : Need(d_).fields) out.emplace_back(f);
  return out;
}

void Index::SetPrimary(bool v) {
  NotAppended(Need(d_).appended);
  d_->info.primary = v;
}
void Index::SetUnique(bool v) {
  NotAppended(Need(d_).appended);
  d_->info.unique = v;
}
void Index::SetRequired(bool v) {
  NotAppended(Need(d_).appended);
  d_->info.required = v;
}
void Index::SetIgnoreNulls(bool v) {
  NotAppended(Need(d_).appended);
  d_->info.ignoreNulls = v;
}

Field Index::CreateField(const std::string& name) const {
  Need(d_);
  auto f = std::make_shared<FieldData>();
  f->info.name = name;
  f->indexField = true;
  return Field(f);
}

void Index::AppendField(const Field& field) {
  NotAppended(Need(d_).appended);
  const auto& f = Need(field.Data());
  for (const auto& existing : d_->fields)
    if (SameName(existing->info.name, f.info.name)) Raise(jerr::kNameExists);
  auto copy = std::make_shared<FieldData>(f);
  copy->indexField = true;
  copy->descending = copy->descending || (copy->info.attributes & dbDescending);
  d_->fields.push_back(copy);
}

Properties Index::GetProperties() const {
  const auto& x = Need(d_);
  std::vector<Property> b = {
      Builtin("Name", dbText, x.info.name),
      Builtin("Primary", dbBoolean, Value::Bool(x.info.primary)),
      Builtin("Unique", dbBoolean, Value::Bool(x.info.unique || x.info.primary)),
      Builtin("Required", dbBoolean, Value::Bool(x.info.required || x.info.primary)),
      Builtin("IgnoreNulls", dbBoolean, Value::Bool(x.info.ignoreNulls)),
  };
  return Properties(x.appended ? x.db : nullptr, kIndexObject, x.table, x.info.name, std::move(b));
}

// --- TableDef ------------------------------------------------------------------

std::string TableDef::Name() const {
  return Need(d_).name;
}
long TableDef::Attributes() const {
  return Need(d_).attributes;
}
double TableDef::DateCreated() const {
  return Need(d_).created;
}
double TableDef::LastUpdated() const {
  return Need(d_).updated;
}

long TableDef::RecordCount() const {
  auto& t = Need(d_);
  if (!t.appended || !t.db) return 0;
  Stmt s(*t.db, "SELECT count(*) FROM " + Quote(t.name));
  return s.Step() ? static_cast<long>(s.Int(0)) : 0;
}

std::vector<Field> TableDef::Fields() const {
  std::vector<Field> out;
  for (const auto& f : Need(d_).fields) out.emplace_back(f);
  return out;
}

Field TableDef::GetField(const std::string& name) const {
  for (const auto& f : Need(d_).fields)
    if (SameName(f->info.name, name)) return Field(f);
  Raise(jerr::kItemNotFound);
}

std::vector<Index> TableDef::Indexes() const {
  std::vector<Index> out;
  for (const auto& x : Need(d_).indexes) out.emplace_back(x);
  return out;
}

Index TableDef::GetIndex(const std::string& name) const {
  for (const auto& x : Need(d_).indexes)
    if (SameName(x->info.name, name)) return Index(x);
  Raise(jerr::kItemNotFound);
}

Field TableDef::CreateField(const std::string& name, int type, long size) const {
  Need(d_);
  auto f = std::make_shared<FieldData>();
  f->info.name = name;
  f->info.type = type;
  f->info.size = size;
  return Field(f);
}

void TableDef::AppendField(const Field& field) {
  NotAppended(Need(d_).appended);
  const auto& f = Need(field.Data());
  if (!ValidName(f.info.name)) Raise(jerr::kBadName, f.info.name);
  if (!ValidType(f.info.type)) Raise(jerr::kBadFieldType);
  for (const auto& existing : d_->fields)
    if (SameName(existing->info.name, f.info.name)) Raise(jerr::kFieldTwice, f.info.name);
  auto copy = std::make_shared<FieldData>(f);
  if (copy->info.type == dbText && copy->info.size <= 0) copy->info.size = 50;
  if (copy->info.type == dbText && copy->info.size > 255) Raise(jerr::kInvalidArgument);
  if (copy->info.type != dbText) {
    static const std::map<int, long> sizes = {{dbBoolean, 1},  {dbByte, 1},   {dbInteger, 2}, {dbLong, 4},
                                              {dbCurrency, 8}, {dbSingle, 4}, {dbDouble, 8},  {dbDate, 8},
                                              {dbGUID, 16},    {dbBigInt, 8}, {dbMemo, 0},    {dbLongBinary, 0}};
    if (auto it = sizes.find(copy->info.type); it != sizes.end()) copy->info.size = it->second;
  }
  if (copy->info.type != dbText && copy->info.type != dbMemo) copy->info.allowZeroLength = false;
  copy->info.ordinal = static_cast<int>(d_->fields.size());
  d_->fields.push_back(copy);
}

Index TableDef::CreateIndex(const std::string& name) const {
  Need(d_);
  auto x = std::make_shared<IndexData>();
  x->info.name = name;
  return Index(x);
}

void TableDef::AppendIndex(const Index& index) {
  auto& t = Need(d_);
  const auto& src = Need(index.Data());
  if (!ValidName(src.info.name)) Raise(jerr::kBadName, src.info.name);
  for (const auto& existing : t.indexes) {
    if (SameName(existing->info.name, src.info.name)) Raise(jerr::kIndexExists);
    if (existing->info.primary && src.info.primary) Raise(jerr::kPrimaryExists);
  }
  auto copy = std::make_shared<IndexData>(src);
  if (!t.appended) {
    t.indexes.push_back(copy);
    return;
  }
  // On a table of the database: built and recorded at once.
  auto& d = *t.db;
  const IndexInfo ix = InfoOf(*copy, ColumnsOf(t), t.name);
  Change change(d);
  d.Exec(IndexSql(ix, t.name));
  WriteIndexCatalog(d, t.name, ix, static_cast<int>(t.indexes.size()));
  change.Commit();
  copy->info = ix;
  copy->appended = true;
  copy->db = t.db;
  copy->table = t.name;
  t.indexes.push_back(copy);
}

Properties TableDef::GetProperties() const {
  const auto& t = Need(d_);
  std::vector<Property> b = {
      Builtin("Name", dbText, t.name),
      Builtin("Attributes", dbLong, t.attributes),
      Builtin("DateCreated", dbDate, Value::Date(t.created)),
      Builtin("LastUpdated", dbDate, Value::Date(t.updated)),
  };
  return Properties(t.appended ? t.db : nullptr, kTableObject, t.name, "", std::move(b));
}

// --- Database: table definitions -------------------------------------------------

std::vector<TableDef> Database::TableDefs() {
  auto& d = Checked();
  std::vector<TableDef> out;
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

TableDef Database::CreateTableDef(const std::string& name) const {
  Checked();
  auto td = std::make_shared<TableDefData>();
  td->name = name;
  return TableDef(td);
}

void Database::AppendTableDef(TableDef& table) {
  auto& d = Checked();
  auto& t = Need(table.Data());
  if (t.appended) Raise(jerr::kNameExists);
  d.CheckWritable();
  const std::string lowered = Lower(t.name);
  if (!ValidName(t.name) || lowered.rfind("msys", 0) == 0 || lowered.rfind("sqlite_", 0) == 0)
    Raise(jerr::kBadName, t.name);
  if (d.Table(t.name)) Raise(jerr::kTableExists, t.name);
  if (t.fields.empty()) Raise(jerr::kNoFields);
  if (!(d.Rights("Tables", "") & dbSecCreate) && !d.identity->IsMember(kAdminsGroup)) {
    Stmt s(d, "SELECT Owner FROM MSysObjects WHERE Type = 3 AND Name = 'Tables'");
    if (!s.Step() || !d.identity->IsMember(s.Text(0))) Raise(jerr::kNoPermission, t.name);
  }

  const std::vector<ColumnInfo> columns = ColumnsOf(t);
  std::vector<IndexInfo> indexes;
  for (const auto& x : t.indexes) indexes.push_back(InfoOf(*x, columns, t.name));

  std::string sql = "CREATE TABLE " + Quote(t.name) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + ColumnSql(columns[i], d.collation);
  for (const auto& ix : indexes) {
    if (!ix.required) continue;
    std::string expr;
    for (const auto& c : ix.columns) expr += (expr.empty() ? "" : " AND ") + Quote(c.name) + " IS NOT NULL";
    sql += ", CONSTRAINT " + Quote("ix:" + ix.name) + " CHECK(" + expr + ")";
  }
  sql += ")";

  const double now = NowDate();
  const std::string owner = d.identity->user;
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
  Stmt(d, "INSERT OR REPLACE INTO MSysACEs(Container, Document, Account, Rights) VALUES('Tables', ?, ?, ?)")
      .BindText(1, t.name)
      .BindText(2, owner)
      .BindInt(3, dbSecFullAccess)
      .Run();
  change.Commit();

  auto fresh = FromCatalog(d_, *d.Table(t.name));
  t = *fresh;
}

void Database::DeleteTableDef(const std::string& name) {
  auto& d = Checked();
  d.CheckWritable();
  auto info = d.Table(name);
  if (!info) Raise(jerr::kItemNotFound);
  if (info->system) Raise(jerr::kInvalidOperation);
  if (!(d.Rights("Tables", info->name) & dbSecDelete) && !d.identity->IsMember(kAdminsGroup))
    Raise(jerr::kNoPermission, info->name);
  for (auto& w : d.recordsets)
    if (auto r = w.lock()) {
      Recordset rs(r);
      if (rs.IsOpen() && SameName(rs.Name(), info->name)) Raise(jerr::kLocked);
    }
  Change change(d);
  d.Exec("DROP TABLE " + Quote(info->name));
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
  return Properties(d_, kDatabaseObject, "", "", std::move(b));
}

}  // namespace qxd::jet
