// Table definitions: their fields and indexes in memory until the table is
// appended, and indexes added to a table of the database.
#include "jet/tabledef.h"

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

namespace {

// The range test relies on the numeric order of the type constants from dbBoolean to dbMemo;
// dbGUID and dbBigInt are accepted separately.
bool ValidType(int type) {
  return (type >= dbBoolean && type <= dbMemo) || type == dbGUID || type == dbBigInt;
}

}  // namespace

bool detail::ValidName(const std::string& name) {
  // The limit counts characters, not bytes, so a name of 64 accented letters passes.
  if (name.empty() || name.front() == ' ' || CharCount(name) > 64) return false;
  // The bytes are read as unsigned; as signed values, those of non-ASCII letters would be negative
  // and fail the test for control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == '.' || c == '!' || c == '`' || c == '[' || c == ']') return false;
  return true;
}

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

// Counts the rows with a query at each call. A definition that is still in memory has no table to
// count and gives 0.
long TableDef::RecordCount() const {
  auto& t = Need(d_);
  if (!t.appended || !t.db) return 0;
  Stmt s(*t.db, "SELECT count(*) FROM " + Quote(t.name));
  return s.Step() ? static_cast<long>(s.Int(0)) : 0;
}

// The returned handles share the definition's field data instead of copying it.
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

// The new field is not attached to the table and nothing about it is checked yet; AppendField does
// both.
Field TableDef::CreateField(const std::string& name, int type, long size) const {
  Need(d_);
  auto f = std::make_shared<FieldData>();
  f->info.name = name;
  f->info.type = type;
  f->info.size = size;
  return Field(f);
}

// Takes fields for a definition still in memory. The name, the type and duplicates are checked
// before anything is stored, so a refused field leaves the definition as it was.
void TableDef::AppendField(const Field& field) {
  NotAppended(Need(d_).appended);
  const auto& f = Need(field.Data());
  if (!ValidName(f.info.name)) Raise(jerr::kBadName, f.info.name);
  if (!ValidType(f.info.type)) Raise(jerr::kBadFieldType);
  for (const auto& existing : d_->fields)
    if (SameName(existing->info.name, f.info.name)) Raise(jerr::kFieldTwice, f.info.name);
  // The table gets its own copy, so later settings on the caller's handle do not reach it.
  auto copy = std::make_shared<FieldData>(f);
  // A text field without a size gets 50 characters, and more than 255 is refused: 0 becomes 50,
  // 255 is kept, 256 raises an error.
  if (copy->info.type == dbText && copy->info.size <= 0) copy->info.size = 50;
  if (copy->info.type == dbText && copy->info.size > 255) Raise(jerr::kInvalidArgument);
  if (copy->info.type != dbText) {
    // Types of fixed width take their size from here whatever the caller gave; a dbLong created
    // with size 10 is stored with 4. A type not listed keeps the given size.
    static const std::map<int, long> sizes = {{dbBoolean, 1},  {dbByte, 1},   {dbInteger, 2}, {dbLong, 4},
                                              {dbCurrency, 8}, {dbSingle, 4}, {dbDouble, 8},  {dbDate, 8},
                                              {dbGUID, 16},    {dbBigInt, 8}, {dbMemo, 0},    {dbLongBinary, 0}};
    if (auto it = sizes.find(copy->info.type); it != sizes.end()) copy->info.size = it->second;
  }
  if (copy->info.type != dbText && copy->info.type != dbMemo) copy->info.allowZeroLength = false;
  // Taken before the push, so ordinals start at 0 and follow the order of appending.
  copy->info.ordinal = static_cast<int>(d_->fields.size());
  d_->fields.push_back(copy);
}

Index TableDef::CreateIndex(const std::string& name) const {
  Need(d_);
  auto x = std::make_shared<IndexData>();
  x->info.name = name;
  return Index(x);
}

// For a table still in memory the index is just kept, and its fields are not matched against the
// columns here. For an appended table it is checked, built and recorded before the call returns.
void TableDef::AppendIndex(const Index& index) {
  auto& t = Need(d_);
  const auto& src = Need(index.Data());
  if (!ValidName(src.info.name)) Raise(jerr::kBadName, src.info.name);
  for (const auto& existing : t.indexes) {
    if (SameName(existing->info.name, src.info.name)) Raise(jerr::kIndexExists);
    // A table has at most one primary key.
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
  // The index and its catalog rows succeed or fail together: if either step throws, the destructor
  // of change rolls both back.
  Change change(d);
  d.Exec(IndexSql(ix, t.name));
  WriteIndexCatalog(d, t.name, ix, static_cast<int>(t.indexes.size()));
  change.Commit();
  // The in-memory definition is updated after the commit, so a failed index does not appear in
  // t.indexes.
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
  // Without a database, a definition in memory passes a null db together with its built-in
  // properties.
  return Properties(t.appended ? t.db : nullptr, kTableObject, t.name, "", std::move(b));
}

}  // namespace qxd::jet
