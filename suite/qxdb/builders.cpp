/*
 * Builds workgroup files and databases from plain descriptions and writes their contents and
 * structure as text. The functions that create a database make the file, hand table specifications
 * to CreateTable, add any starting rows with AddRow and return the database still open, so the
 * caller closes it. The dump and describe functions only read. Errors of the engine are not caught
 * here and pass to the caller.
 */
#include "suite/qxdb/builders.h"

#include <iomanip>

namespace qxd::admin {

namespace {

// The defaults suit an optional text column. Key columns pass true and false instead, which makes
// them required and refuses empty text.
FieldSpec Fld(const std::string& name, int type, long size, const std::string& description, bool required = false,
              bool allowZeroLength = true, const std::string& defaultValue = {}) {
  FieldSpec f;
  f.name = name;
  f.type = type;
  f.size = size;
  f.description = description;
  f.required = required;
  f.allowZeroLength = allowZeroLength;
  f.defaultValue = defaultValue;
  return f;
}

}  // namespace

// Works in two passes over the same list, so a user may name a group that stands later in
// accounts.
void CreateWorkgroupFile(const std::string& path, const std::string& adminPassword,
                         const std::vector<Account>& accounts) {
  jet::Workgroup::Create(path, adminPassword);
  auto wg = jet::Workgroup::Open(path);
  // Every group has to exist before the second pass, where AddToGroup refers to it by name.
  for (const auto& a : accounts)
    if (a.group) wg.CreateGroup(a.name);
  for (const auto& a : accounts) {
    if (a.group) continue;
    wg.CreateUser(a.name, a.password);
    for (const auto& g : a.groups) wg.AddToGroup(a.name, g);
  }
}

// The fields and the index are put into the definition first, then the definition goes into the
// database, and the descriptions follow last.
void CreateTable(jet::Database& db, const TableSpec& spec) {
  auto td = db.CreateTableDef(spec.name);
  for (const auto& f : spec.fields) {
    auto field = td.CreateField(f.name, f.type, f.size);
    // Only text and memo fields have this setting. For other types allowZeroLength in the
    // specification has no effect.
    if (f.type == jet::dbText || f.type == jet::dbMemo) field.SetAllowZeroLength(f.allowZeroLength);
    field.SetRequired(f.required);
    field.SetDefaultValue(f.defaultValue);
    td.AppendField(field);
  }
  // A specification without a key gives a table without an index. With several key fields their
  // order in the list is their order in the index, and only the combination has to be unique.
  if (!spec.key.empty()) {
    auto ix = td.CreateIndex("Key00");
    for (const auto& k : spec.key) ix.AppendField(ix.CreateField(k));
    ix.SetPrimary(true);
    td.AppendIndex(ix);
  }
  db.AppendTableDef(td);
  // Description is a property the program defines itself. As in DAO, it can be appended only to an
  // object already saved, so this must stay after AppendTableDef. An empty description creates no
  // property, which DescriptionOf allows for.
  for (const auto& f : spec.fields)
    if (!f.description.empty())
      td.GetField(f.name).GetProperties().Append(jet::CreateProperty("Description", jet::dbText, f.description));
  if (!spec.description.empty())
    td.GetProperties().Append(jet::CreateProperty("Description", jet::dbText, spec.description));
}

// Pairs of key and value, with A000 alone as the primary key, so a key occurs once. The value is
// in A011 here but in A001 in S100.
TableSpec SystemTableS000() {
  return {"S000",
          "システム設定",
          {Fld("A000", jet::dbText, 50, "キー", true, false),
           Fld("A011", jet::dbText, 255, "値（パスまたはデータベースの文字）"), Fld("M000", jet::dbMemo, 0, "備考")},
          {"A000"}};
}

TableSpec SystemTableS100() {
  return {"S100",
          "システム情報",
          {Fld("A000", jet::dbText, 50, "キー", true, false), Fld("A001", jet::dbText, 255, "値"),
           Fld("M000", jet::dbMemo, 0, "備考")},
          {"A000"}};
}

// All four name columns form the key, so two locks may share some of them but not all. M010 is not
// required: a row that names no program in it is free.
TableSpec LockTable() {
  return {
      "Lock",
      "ロック",
      {Fld("A000", jet::dbText, 50, "ロック名1", true, false), Fld("A001", jet::dbText, 50, "ロック名2", true, false),
       Fld("A002", jet::dbText, 50, "ロック名3", true, false), Fld("A003", jet::dbText, 50, "ロック名4", true, false),
       Fld("M010", jet::dbMemo, 0, "ロック中のプログラム")},
      {"A000", "A001", "A002", "A003"}};
}

// I000 is an Integer with default 0 here, while the "data" table of a standard database has it as
// a Long without a default.
TableSpec ListTableData() {
  return {"Data",
          "データ情報",
          {Fld("A000", jet::dbText, 50, "区分", true, false), Fld("A001", jet::dbText, 255, "名称"),
           Fld("I000", jet::dbInteger, 0, "データレベル", false, false, "0"), Fld("M000", jet::dbMemo, 0, "備考")},
          {"A000"}};
}

// L000 is a plain Long, not a counter, so whoever adds a row must supply a number not yet used.
TableSpec ListTableT000() {
  return {"T000",
          "ファイル一覧",
          {Fld("L000", jet::dbLong, 0, "連番", true), Fld("M014", jet::dbText, 255, "フォルダ"),
           Fld("M013", jet::dbText, 255, "ファイル名"), Fld("D000", jet::dbDate, 0, "データの日付"),
           Fld("D001", jet::dbDate, 0, "ファイルの日付"), Fld("L001", jet::dbLong, 0, "ファイルの長さ"),
           Fld("L002", jet::dbLong, 0, "版"), Fld("D002", jet::dbDate, 0, "記録日時"), Fld("M000", jet::dbMemo, 0, "")},
          {"L000"}};
}

// The event name is the key, so the table holds one time per event rather than a history.
TableSpec ListTableT001() {
  return {"T001",
          "イベント",
          {Fld("A000", jet::dbText, 50, "イベント名", true, false), Fld("D000", jet::dbDate, 0, "日時")},
          {"A000"}};
}

namespace {

// The locale text given to CreateDatabase also carries the database password. Without a password
// the PWD part is left out and the database gets none.
std::string Locale(const std::string& password) {
  return std::string(jet::dbLangJapanese) + (password.empty() ? "" : ";PWD=" + password);
}

}  // namespace

jet::Database CreateSystemDatabase(jet::Workspace& ws, const std::string& path, const std::string& password,
                                   const std::vector<std::string>& locks) {
  auto db = ws.CreateDatabase(path, Locale(password));
  CreateTable(db, SystemTableS000());
  CreateTable(db, SystemTableS100());
  CreateTable(db, LockTable());
  // The lock name fills all four key columns, and M010 stays unset, so the row starts out free. A
  // name given twice breaks the primary key and ends in an engine error.
  for (const auto& name : locks) AddRow(db, "Lock", {{"A000", name}, {"A001", name}, {"A002", name}, {"A003", name}});
  return db;
}

// The Lock table stays empty here, so a lock in a list database needs its row added before it can
// be taken.
jet::Database CreateListDatabase(jet::Workspace& ws, const std::string& path, const std::string& password) {
  auto db = ws.CreateDatabase(path, Locale(password));
  CreateTable(db, ListTableData());
  CreateTable(db, LockTable());
  CreateTable(db, ListTableT000());
  CreateTable(db, ListTableT001());
  return db;
}

jet::Database CreateStandardDatabase(jet::Workspace& ws, const std::string& path, const std::string& password,
                                     long level, const std::vector<std::pair<std::string, std::string>>& tables) {
  auto db = ws.CreateDatabase(path, Locale(password));
  CreateTable(db, {"data",
                   "データ管理",
                   {Fld("A000", jet::dbText, 50, "区分", true, false), Fld("I000", jet::dbLong, 0, "データレベル")},
                   {"A000"}});
  // Needs the table made just above. The level goes in as a number, matching the Long column.
  AddRow(db, "data", {{"A000", "基本_標準"}, {"I000", level}});
  // These tables share one layout, a code as key and a name, and differ only in name and
  // description. They are created without rows.
  for (const auto& [name, description] : tables)
    CreateTable(db, {name,
                     description,
                     {Fld("A000", jet::dbText, 50, "コード", true, false), Fld("A001", jet::dbText, 255, "名称")},
                     {"A000"}});
  return db;
}

// Fields not named in values keep their defaults or Null. The row is stored by Update, so an error
// while setting a field leaves the table as it was.
void AddRow(jet::Database& db, const std::string& table,
            const std::vector<std::pair<std::string, jet::Value>>& values) {
  auto rs = db.OpenRecordset(table);
  rs.AddNew();
  for (const auto& [field, value] : values) rs.SetField(field, value);
  rs.Update();
  rs.Close();
}

namespace {

// Makes Null visible, so it can be told apart from empty text, which prints as nothing.
std::string Shown(const jet::Value& v) {
  return v.IsNull() ? "<Null>" : v.ToText();
}

}  // namespace

// The index is chosen before the first row is read, since it decides the order of the loop. The
// header and the values use the same list of names, so the columns line up.
void DumpTable(jet::Database& db, const std::string& table, const std::string& index, std::ostream& out) {
  auto rs = db.OpenRecordset(table);
  if (!index.empty()) rs.SetIndex(index);
  const auto names = rs.FieldNames();
  for (std::size_t i = 0; i < names.size(); ++i) out << (i ? "\t" : "") << names[i];
  out << "\n";
  for (; !rs.Eof(); rs.MoveNext()) {
    for (std::size_t i = 0; i < names.size(); ++i) out << (i ? "\t" : "") << Shown(rs.Field(names[i]));
    out << "\n";
  }
}

void PrintSnapshot(const jet::Snapshot& snap, std::ostream& out) {
  for (std::size_t i = 0; i < snap.columns.size(); ++i) out << (i ? "\t" : "") << snap.columns[i];
  out << "\n";
  for (const auto& row : snap.rows) {
    for (std::size_t i = 0; i < row.size(); ++i) out << (i ? "\t" : "") << Shown(row[i]);
    out << "\n";
  }
}

namespace {

// A type not listed gives "?", but DescribeDatabase prints the number next to it, so it can still
// be identified.
const char* TypeName(int type) {
  switch (type) {
    case jet::dbBoolean:
      return "Boolean";
    case jet::dbByte:
      return "Byte";
    case jet::dbInteger:
      return "Integer";
    case jet::dbLong:
      return "Long";
    case jet::dbCurrency:
      return "Currency";
    case jet::dbSingle:
      return "Single";
    case jet::dbDouble:
      return "Double";
    case jet::dbDate:
      return "Date";
    case jet::dbBinary:
      return "Binary";
    case jet::dbText:
      return "Text";
    case jet::dbLongBinary:
      return "LongBinary";
    case jet::dbMemo:
      return "Memo";
    case jet::dbGUID:
      return "GUID";
    case jet::dbBigInt:
      return "BigInt";
    default:
      return "?";
  }
}

// Checks with Has first, because an object without a description does not have the property at
// all.
std::string DescriptionOf(const jet::Properties& props) {
  return props.Has("Description") ? props.Item("Description").value.ToText() : std::string();
}

}  // namespace

void DescribeDatabase(jet::Database& db, std::ostream& out) {
  for (auto& td : db.TableDefs()) {
    // The top bit marks system tables. The attribute value is signed and negative when that bit is
    // set, so it is converted to unsigned before the test, which works for a long of 32 or 64
    // bits.
    const bool system = (static_cast<unsigned long>(td.Attributes()) & 0x80000000UL) != 0;
    out << td.Name();
    if (system) {
      out << "  (system)\n";
      // System tables are listed by name only; their rows, fields and indexes are not read.
      continue;
    }
    const std::string description = DescriptionOf(td.GetProperties());
    if (!description.empty()) out << "  \"" << description << "\"";
    out << "  rows " << td.RecordCount() << "\n";
    for (auto& f : td.Fields()) {
      // The width holds for the field name alone. A name of 12 or more characters is not cut and
      // runs straight into the type.
      out << "  " << std::left << std::setw(12) << f.Name() << TypeName(f.Type()) << "(" << f.Type() << ")";
      if (f.Type() == jet::dbText) out << " size " << f.Size();
      if (f.Required()) out << " required";
      if (f.AllowZeroLength()) out << " zero-length";
      if (!f.DefaultValue().empty()) out << " default " << f.DefaultValue();
      const std::string fd = DescriptionOf(f.GetProperties());
      if (!fd.empty()) out << "  \"" << fd << "\"";
      out << "\n";
    }
    for (auto& ix : td.Indexes()) {
      out << "  index " << ix.Name() << " (";
      const auto fields = ix.Fields();
      // Shows index fields in index order, separated by commas; the descending flag is one bit
      // among the attributes.
      for (std::size_t i = 0; i < fields.size(); ++i)
        out << (i ? ", " : "") << fields[i].Name() << (fields[i].Attributes() & jet::dbDescending ? " desc" : "");
      out << ")";
      if (ix.Primary()) out << " primary";
      if (ix.Unique()) out << " unique";
      if (ix.Required()) out << " required";
      if (ix.IgnoreNulls()) out << " ignore-nulls";
      out << "\n";
    }
  }
}

void DescribeRights(jet::Database& db, std::ostream& out) {
  for (auto& c : db.Containers()) {
    for (auto& doc : c.Documents()) {
      out << c.Name() << "/" << doc.Name() << "  owner " << doc.Owner();
      // Rights are bit masks, so they print in hexadecimal with the Basic prefix: 65536 shows as
      // &H10000. The stream goes back to decimal, or later numbers would print in hexadecimal too.
      for (const auto& [account, rights] : doc.AccountRights())
        out << "  " << account << "=&H" << std::hex << std::uppercase << rights << std::dec;
      out << "\n";
    }
  }
}

}  // namespace qxd::admin
