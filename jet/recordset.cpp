// Opening a table recordset and reading the fields of its rows.
#include "jet/recordset.h"

#include <algorithm>

#include "jet/constants.h"
#include "jet/database.h"
#include "jet/recordset_impl.h"
#include "platform/error.h"

namespace qxd::jet {

using detail::RecordsetImpl;

// Opens a table recordset and answers the calls that need no move. Opening checks the rights,
// prepares the column list that later reads share and sets pending, so no row is read until the
// position is first needed. Apart from IsOpen, the accessors go through Impl(), which raises on an
// unset or closed recordset. Field looks at the edit buffer before the current row, while ReadAll
// runs a statement of its own and leaves the position alone.
Recordset Database::OpenRecordset(const std::string& name, int type) {
  auto& d = Checked();
  if (type != dbOpenTable) Raise(jerr::kNotSupported);
  auto table = d.Table(name);
  if (!table) Raise(jerr::kNoInputTable, name);
  const long rights = d.Rights("Tables", table->name);
  // The masked rights must equal dbSecRetrieveData: if it spans several bits, holding some of them
  // is not enough.
  if (detail::SameName(table->name, "MSysJet") || (rights & dbSecRetrieveData) != dbSecRetrieveData)
    Raise(jerr::kNoReadPermission, table->name);
  auto r = std::make_shared<RecordsetImpl>();
  r->db = d_;
  r->table = table;
  r->rights = rights;
  r->readOnly = d.readOnly || table->system;
  // The rowid is result column 0 and table column i is result column i + 1; ReadRow counts on this
  // order.
  r->selectSql = "SELECT rowid";
  for (const auto& c : table->columns) r->selectSql += ", " + detail::Quote(c.name);
  r->selectSql += " FROM " + detail::Quote(table->name);
  r->pending = true;
  // Closed recordsets are forgotten as new ones come.
  auto& list = d.recordsets;
  // The list holds weak pointers, so it keeps no recordset alive; an entry goes once its recordset
  // is gone or closed.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const std::weak_ptr<RecordsetImpl>& w) {
                              auto p = w.lock();
                              return !p || p->closed;
                            }),
             list.end());
  list.push_back(r);
  return Recordset(r);
}

RecordsetImpl& Recordset::Impl() const {
  if (!d_) throw RuntimeError(err::kObjectNotSet);
  d_->CheckOpen();
  return *d_;
}

bool Recordset::IsOpen() const {
  return d_ && !d_->closed && d_->db && d_->db->db;
}
std::string Recordset::Name() const {
  return Impl().table->name;
}

// Counts the whole table, including rows that an index ignoring Nulls leaves out of a walk.
long Recordset::RecordCount() const {
  auto& r = Impl();
  detail::Stmt s(*r.db, "SELECT count(*) FROM " + detail::Quote(r.table->name));
  return s.Step() ? static_cast<long>(s.Int(0)) : 0;
}

Value Recordset::Field(const std::string& name) const {
  auto& r = Impl();
  const int c = r.Column(name);
  if (r.editMode != dbEditNone) return r.buffer[static_cast<std::size_t>(c)];
  return r.Current().values[static_cast<std::size_t>(c)];
}

std::vector<std::string> Recordset::FieldNames() const {
  std::vector<std::string> out;
  for (const auto& c : Impl().table->columns) out.push_back(c.name);
  return out;
}

void Recordset::ReadAll(const std::vector<std::string>& fields,
                        const std::function<void(const std::vector<Value>&, long long)>& row) const {
  auto& r = Impl();
  std::vector<int> types;
  std::string sql = "SELECT rowid";
  for (const std::string& name : fields) {
    const auto& column = r.table->columns[static_cast<std::size_t>(r.Column(name))];
    sql += ", " + detail::Quote(column.name);
    types.push_back(column.type);
  }
  sql += " FROM " + detail::Quote(r.table->name);
  if (const std::string where = r.Partial(); !where.empty()) sql += " WHERE " + where;
  detail::Stmt s(*r.db, sql + r.OrderBy(true));
  // One vector is filled again for each row, so the callback must copy what it wants to keep.
  std::vector<Value> values(fields.size());
  while (s.Step()) {
    for (std::size_t i = 0; i < types.size(); ++i) s.GetInto(static_cast<int>(i + 1), types[i], values[i]);
    row(values, s.Int(0));
  }
}

int Recordset::FieldType(const std::string& name) const {
  auto& r = Impl();
  return r.table->columns[static_cast<std::size_t>(r.Column(name))].type;
}

void Recordset::Close() {
  auto& r = Impl();
  // Copies of this Recordset share the state and so are closed with it; a second Close raises in
  // Impl().
  r.closed = true;
  r.rows.clear();
  r.buffer.clear();
}

}  // namespace qxd::jet
