// Table recordsets. The current row is found again by its key in the current
// index, so a recordset holds no lock between calls; rows ahead are read in
// batches, and a change made through the connection makes the batch be read
// again.
#include "jet/recordset.h"

#include <algorithm>

#include "jet/constants.h"
#include "jet/database.h"
#include "jet/detail.h"
#include "jet/errors.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qxd::jet {

namespace detail {

// One table row; values[i] belongs to table->columns[i], whichever index is in use.
struct Row {
  long long rowid = 0;
  std::vector<Value> values;
};

// A piece of a WHERE clause with the values for its question marks, in the order the marks appear.
// An empty sql means no restriction.
struct Cond {
  std::string sql;
  std::vector<Value> binds;
};

// The state behind a Recordset: a window of rows read ahead, the place of the current row in it,
// and the edit under way. Set, Empty, Revalidate and Step keep at, rows and pos in agreement: when
// at is Row, rows[pos] exists.
struct RecordsetImpl {
  // Deleted means the row is gone but its place is kept in last, so a move can go on from there.
  // None follows a Seek without a match, after which Step raises until something positions the
  // recordset again.
  enum class At { Bof, Eof, Row, Deleted, None };

  std::shared_ptr<DatabaseImpl> db;
  std::shared_ptr<const TableInfo> table;
  // Position in table->indexes; -1 means no index, with rows in rowid order.
  int index = -1;
  bool closed = false;
  bool readOnly = false;
  long rights = 0;

  At at = At::Bof;
  // Both are true together only while nothing has been read or the table gave no rows.
  bool bof = true, eof = true;
  std::vector<Row> rows;  // in index order; rows[pos] is the current row
  std::size_t pos = 0;
  Row last;  // where a deleted row stood
  // The value of db->generation when rows was read; a difference tells Revalidate that the window
  // may be stale.
  std::uint64_t gen = 0;
  bool noMatch = false;
  // Rows to read at a time. Step doubles it on each read up to 512 (16, 32, 64 and so on), and a
  // fresh positioning sets it back to 16.
  int batch = 16;
  bool pending = false;  // not yet on the first row (read at the first use)

  int editMode = dbEditNone;
  // Values of the row being edited or added, one for each table column; changed runs parallel to
  // it.
  std::vector<Value> buffer;
  std::vector<bool> changed;
  long long editRowid = 0;
  long long lastModified = 0;  // 0: none yet

  std::string selectSql;  // SELECT rowid, "a", "b" FROM "t"

  void CheckOpen() const {
    if (closed || !db || !db->db) Raise(jerr::kObjectInvalid);
  }

  const IndexInfo* Ix() const { return index < 0 ? nullptr : &table->indexes[static_cast<std::size_t>(index)]; }
  // The rowid tie-break runs downwards only when each index column does. The whole order then has
  // one direction, which lets Beyond put the rowid into the same row comparison as the columns.
  bool RowidDescending() const {
    const IndexInfo* ix = Ix();
    if (!ix || ix->columns.empty()) return false;
    for (const auto& c : ix->columns)
      if (!c.descending) return false;
    return true;
  }

  // An index that ignores Nulls leaves out rows whose index columns are all Null. For columns a
  // and b this gives ("a" IS NOT NULL OR "b" IS NOT NULL), so one value is enough to keep a row.
  std::string Partial() const {
    const IndexInfo* ix = Ix();
    if (!ix || !ix->ignoreNulls) return {};
    std::string s;
    for (const auto& c : ix->columns) s += (s.empty() ? "(" : " OR ") + Quote(c.name) + " IS NOT NULL";
    return s + ")";
  }

  // Going backwards flips each column and the rowid. With a ascending and b descending, forward is
  // a, b DESC, rowid and backward is a DESC, b, rowid DESC.
  std::string OrderBy(bool forward) const {
    std::string s = " ORDER BY ";
    if (const IndexInfo* ix = Ix())
      for (const auto& c : ix->columns) s += Quote(c.name) + ((c.descending == forward) ? " DESC, " : ", ");
    return s + ((RowidDescending() == forward) ? "rowid DESC" : "rowid");
  }

  // Rows that come after (forward) or before the key in index order; with
  // inclusive also the rows equal to it. rowid breaks ties when given.
  Cond Beyond(const std::vector<Value>& vals, const long long* rowid, bool forward, bool inclusive) const {
    Cond out;
    const IndexInfo* ix = Ix();
    std::vector<IndexColumn> cols;
    // A Seek may give fewer values than the index has columns; only that many leading columns are
    // compared. Step passes the whole key along with the rowid.
    if (ix) cols.assign(ix->columns.begin(), ix->columns.begin() + static_cast<long>(vals.size()));
    bool uniform = true, anyNull = false;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      if (cols[i].descending != cols[0].descending) uniform = false;
      if (vals[i].IsNull()) anyNull = true;
    }
    const bool desc = !cols.empty() && cols[0].descending;
    // With one direction and no Null in the key, a single row comparison will do. For ascending a
    // and b, a forward step from (5, 2) at rowid 7 gives ("a", "b", rowid) > (?, ?, ?) with 5, 2
    // and 7 bound. A Null in the key rules this form out, since SQL never finds a comparison with
    // Null true.
    if (uniform && !anyNull) {
      const bool greater = forward != desc;
      std::string lhs, rhs;
      for (std::size_t i = 0; i < cols.size(); ++i) {
        lhs += (i ? ", " : "") + Quote(cols[i].name);
        rhs += i ? ", ?" : "?";
        out.binds.push_back(vals[i]);
      }
      if (rowid) {
        lhs += cols.empty() ? "rowid" : ", rowid";
        rhs += cols.empty() ? "?" : ", ?";
        out.binds.push_back(Value(*rowid));
      }
      const std::string op = greater ? (inclusive ? ">=" : ">") : (inclusive ? "<=" : "<");
      out.sql = "(" + lhs + ") " + op + " (" + rhs + ")";
      return out;
    }
    // Mixed orders or Null keys: spelled out column by column.
    std::vector<std::string> terms;
    // Holds the conditions that the columns so far equal the key. Each term joins it to one
    // comparison on the next column. For a ascending, b descending, key (5, 3) and rowid 7,
    // forward gives a > 5, or a = 5 and (b < 3 or b is Null), or a = 5 and b = 3 and rowid > 7.
    std::string prefix;
    std::vector<Value> prefixBinds;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const std::string q = Quote(cols[i].name);
      const bool later = forward != cols[i].descending;  // later rows have larger values
      std::string cmp;
      std::vector<Value> binds;
      // SQLite sorts Null below all values. Every value therefore comes later than a Null key,
      // while nothing comes earlier and the column adds no term.
      if (vals[i].IsNull()) {
        if (later) cmp = q + " IS NOT NULL";
      } else if (later) {
        cmp = q + " > ?";
        binds.push_back(vals[i]);
      } else {
        // A plain < would drop Null rows, which sort before the key's value.
        cmp = "(" + q + " < ? OR " + q + " IS NULL)";
        binds.push_back(vals[i]);
      }
      if (!cmp.empty()) {
        terms.push_back(prefix.empty() ? cmp : prefix + " AND " + cmp);
        // The prefix stands before the comparison in the text, so its values must be bound first.
        out.binds.insert(out.binds.end(), prefixBinds.begin(), prefixBinds.end());
        out.binds.insert(out.binds.end(), binds.begin(), binds.end());
      }
      const std::string eq = vals[i].IsNull() ? q + " IS NULL" : q + " = ?";
      prefix = prefix.empty() ? eq : prefix + " AND " + eq;
      // IS NULL has no question mark, so a Null key must not add a value here, or later ones would
      // be bound to the wrong marks.
      if (!vals[i].IsNull()) prefixBinds.push_back(vals[i]);
    }
    if (rowid) {
      const bool later = forward != RowidDescending();
      const std::string cmp = later ? "rowid > ?" : "rowid < ?";
      terms.push_back(prefix.empty() ? cmp : prefix + " AND " + cmp);
      out.binds.insert(out.binds.end(), prefixBinds.begin(), prefixBinds.end());
      out.binds.push_back(Value(*rowid));
    } else if (inclusive) {
      // Without a rowid, equality on the given columns is itself the last term and lets in the
      // rows that match the key.
      terms.push_back(prefix.empty() ? "1" : prefix);
      out.binds.insert(out.binds.end(), prefixBinds.begin(), prefixBinds.end());
    }
    // No term means that no row can qualify, as when looking before a Null key in an ascending
    // column; "0" is a condition that is false for each row.
    out.sql = terms.empty() ? "0" : "(";
    for (std::size_t i = 0; i < terms.size(); ++i) out.sql += (i ? " OR " : "") + std::string("(") + terms[i] + ")";
    if (!terms.empty()) out.sql += ")";
    // A leading bound the index can seek to.
    if (!cols.empty() && !vals[0].IsNull() && (forward != cols[0].descending)) {
      // Each term already implies this bound, so it changes no result and only gives SQLite one
      // range to search. Its mark comes first in the text, hence the insertion at the front of the
      // binds. The other direction would have to let in Nulls as well and gets no bound.
      out.sql = Quote(cols[0].name) + " >= ? AND " + out.sql;
      out.binds.insert(out.binds.begin(), vals[0]);
    }
    return out;
  }

  Row ReadRow(Stmt& s) const {
    Row r;
    r.rowid = s.Int(0);
    r.values.reserve(table->columns.size());
    // Result column 0 is the rowid, so table column i is result column i + 1.
    for (std::size_t i = 0; i < table->columns.size(); ++i)
      r.values.push_back(s.Get(static_cast<int>(i + 1), table->columns[i].type));
    return r;
  }

  // Up to limit rows matching cond, in index order (forward) or against it;
  // handed back in index order either way.
  std::vector<Row> Fetch(const Cond& cond, bool forward, int limit) {
    std::string where = Partial();
    // The parts are joined by a bare AND, so a Cond must not have an OR outside parentheses.
    if (!cond.sql.empty()) where = where.empty() ? cond.sql : where + " AND " + cond.sql;
    const std::string sql = selectSql + (where.empty() ? "" : " WHERE " + where) + OrderBy(forward) + " LIMIT ?";
    Stmt s(*db, sql);
    int n = 1;
    for (const auto& b : cond.binds) s.Bind(n++, b);
    s.BindInt(n, limit);
    std::vector<Row> out;
    while (s.Step()) out.push_back(ReadRow(s));
    // A backward query returns the nearest row first so that LIMIT keeps the nearest ones. Turned
    // round, the row next to the key is the last of the batch.
    if (!forward) std::reverse(out.begin(), out.end());
    return out;
  }

  // Looks past the current index: a row that the index leaves out for its Nulls is found here too.
  bool FetchByRowid(long long rowid, Row& out) {
    Stmt s(*db, selectSql + " WHERE rowid = ?");
    s.BindInt(1, rowid);
    if (!s.Step()) return false;
    out = ReadRow(s);
    return true;
  }

  // Empty without an index; Beyond then compares the rowid alone.
  std::vector<Value> KeyOf(const Row& r) const {
    std::vector<Value> key;
    if (const IndexInfo* ix = Ix())
      for (const auto& c : ix->columns) key.push_back(r.values[static_cast<std::size_t>(c.column)]);
    return key;
  }

  // After a change through the connection the current row is read again (or
  // found deleted) and the rows read ahead are dropped.
  void Revalidate() {
    if (gen == db->generation) return;
    gen = db->generation;
    // There is no current row to read again. The place in last stays, so a move from a deleted row
    // still works.
    if (at != At::Row) {
      rows.clear();
      return;
    }
    Row fresh;
    if (FetchByRowid(rows[pos].rowid, fresh)) {
      // Only the current row is kept, with its new values. The next Step finds its neighbours by
      // the new key, so a row whose key was changed is followed to its new place.
      rows.assign(1, std::move(fresh));
      pos = 0;
    } else {
      last = std::move(rows[pos]);
      rows.clear();
      at = At::Deleted;
    }
  }

  // Every successful positioning ends here. got must not be empty and at_ must lie within it.
  void Set(std::vector<Row> got, std::size_t at_) {
    rows = std::move(got);
    pos = at_;
    at = At::Row;
    bof = eof = false;
    gen = db->generation;
  }

  void Empty() {
    rows.clear();
    at = At::Bof;
    bof = eof = true;
    gen = db->generation;
  }

  // Opening or choosing an index puts the recordset on its first row; that row
  // is read when it is first needed.
  void Settle() {
    // The work is put off so that opening, choosing an index and then calling Seek never reads a
    // first row nobody asked for.
    if (!pending) return;
    pending = false;
    ToEnd(true);
  }

  // First (forward) or last row; false on an empty table.
  bool ToEnd(bool first) {
    // Cleared first, as any explicit positioning replaces the delayed one. An edit under way is
    // dropped without being saved.
    pending = false;
    editMode = dbEditNone;
    noMatch = false;
    batch = 16;
    auto got = Fetch({}, first, batch);
    if (got.empty()) {
      Empty();
      return false;
    }
    const std::size_t p = first ? 0 : got.size() - 1;
    Set(std::move(got), p);
    return true;
  }

  void Step(bool forward) {
    CheckOpen();
    Settle();
    editMode = dbEditNone;
    Revalidate();
    // Reaching the end raises nothing; only a further move the same way does. On an empty table
    // both flags are set, so either direction raises.
    if (forward ? eof : bof) Raise(jerr::kNoCurrentRecord);
    if (at == At::None) Raise(jerr::kNoCurrentRecord);
    if (at == At::Bof || at == At::Eof) {
      // From before the start forward (or after the end back) to the first (last) row.
      ToEnd(forward);
      return;
    }
    if (at == At::Row) {
      // Inside the window a move costs no query.
      if (forward && pos + 1 < rows.size()) {
        ++pos;
        return;
      }
      if (!forward && pos > 0) {
        --pos;
        return;
      }
    }
    // A deleted row still has its old key and rowid in last, enough to find what comes after or
    // before it. key may refer into rows, so rows must not change until the query has been built.
    const Row& key = at == At::Row ? rows[pos] : last;
    const std::vector<Value> vals = KeyOf(key);
    const long long rowid = key.rowid;
    batch = std::min(batch * 2, 512);
    auto got = Fetch(Beyond(vals, &rowid, forward, false), forward, batch);
    if (got.empty()) {
      if (at == At::Row) last = rows[pos];
      rows.clear();
      at = forward ? At::Eof : At::Bof;
      eof = forward;
      bof = !forward;
      return;
    }
    // The wanted neighbour is the first row of a forward batch and the last of a backward one,
    // since Fetch returns index order both ways.
    const std::size_t p = forward ? 0 : got.size() - 1;
    Set(std::move(got), p);
  }

  // Settling comes first so that there is a row to check. The reference is good only until the
  // recordset moves or reads again.
  const Row& Current() {
    Settle();
    Revalidate();
    if (at == At::Deleted) Raise(jerr::kRecordDeleted);
    if (at != At::Row) Raise(jerr::kNoCurrentRecord);
    return rows[pos];
  }

  int Column(const std::string& name) const {
    const int c = table->FindColumn(name);
    if (c < 0) Raise(jerr::kItemNotFound);
    return c;
  }
};

}  // namespace detail

using detail::RecordsetImpl;
using At = RecordsetImpl::At;

Recordset Database::OpenRecordset(const std::string& name, int type) {
  auto& d = Checked();
  if (type != dbOpenTable) Raise(jerr::kNotSupported);
  auto table = d.Table(name);
  if (!table) Raise(jerr::kNoInputTable, name);
  const long rights = d.Rights("Tables", table->name);
  // MSysJet is refused whatever the rights. The mask is compared as a whole, so each bit in
  // dbSecRetrieveData must be granted.
  if (detail::SameName(table->name, "MSysJet") || (rights & dbSecRetrieveData) != dbSecRetrieveData)
    Raise(jerr::kNoReadPermission, table->name);
  auto r = std::make_shared<RecordsetImpl>();
  r->db = d_;
  r->table = table;
  r->rights = rights;
  r->readOnly = d.readOnly || table->system;
  // The rowid must come first and the columns in table order, because ReadRow reads them by
  // position.
  r->selectSql = "SELECT rowid";
  for (const auto& c : table->columns) r->selectSql += ", " + detail::Quote(c.name);
  r->selectSql += " FROM " + detail::Quote(table->name);
  r->pending = true;
  // Closed recordsets are forgotten as new ones come.
  auto& list = d.recordsets;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const std::weak_ptr<RecordsetImpl>& w) {
                              // The list holds weak pointers and keeps no recordset alive; entries
                              // already gone or closed are dropped here.
                              auto p = w.lock();
                              return !p || p->closed;
                            }),
             list.end());
  list.push_back(r);
  return Recordset(r);
}

// The way in for nearly all methods: an unset recordset and a closed one raise different errors.
// IsOpen goes round it so that it can answer without raising.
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

// An empty name goes back to rowid order. An unknown name raises before anything is changed, so
// the old index and position remain.
void Recordset::SetIndex(const std::string& name) {
  auto& r = Impl();
  if (name.empty()) {
    r.index = -1;
  } else {
    const int i = r.table->FindIndex(name);
    if (i < 0) Raise(jerr::kNotAnIndex, name);
    r.index = i;
  }
  r.editMode = dbEditNone;
  r.noMatch = false;
  r.pending = true;
}

std::string Recordset::Index() const {
  auto& r = Impl();
  return r.index < 0 ? std::string() : r.table->indexes[static_cast<std::size_t>(r.index)].name;
}

void Recordset::Seek(const std::string& comparison, const std::vector<Value>& keys) {
  auto& r = Impl();
  r.editMode = dbEditNone;
  const detail::IndexInfo* ix = r.Ix();
  if (!ix) Raise(jerr::kNoCurrentIndex);
  if (keys.empty() || keys.size() > ix->columns.size()) Raise(jerr::kInvalidArgument);
  std::vector<Value> vals;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int type = r.table->columns[static_cast<std::size_t>(ix->columns[i].column)].type;
    // Keys take the column's stored form before they are compared with stored values.
    vals.push_back(detail::ToStored(keys[i], type));
  }
  detail::Cond cond;
  bool forward = true;
  int limit = 16;
  if (comparison == "=") {
    for (std::size_t i = 0; i < vals.size(); ++i) {
      const std::string q = detail::Quote(ix->columns[i].name);
      cond.sql += (i ? " AND " : "") + (vals[i].IsNull() ? q + " IS NULL" : q + " = ?");
      if (!vals[i].IsNull()) cond.binds.push_back(vals[i]);
    }
    // One row is enough for an exact match: the first in index order when several are equal. Later
    // moves read further from its key.
    limit = 1;
  } else if (comparison == ">=" || comparison == ">") {
    cond = r.Beyond(vals, nullptr, true, comparison == ">=");
  } else if (comparison == "<=" || comparison == "<") {
    // Searching backwards finds the nearest row below the key. With 10, 20 and 30 in an ascending
    // index, "<" 20 lands on 10 and "<=" 25 on 20, while ">=" 15 searches forward and lands on 20.
    cond = r.Beyond(vals, nullptr, false, comparison == "<=");
    forward = false;
    limit = 1;
  } else {
    Raise(jerr::kInvalidArgument);
  }
  r.batch = 16;
  r.pending = false;
  auto got = r.Fetch(cond, forward, limit);
  if (got.empty()) {
    r.noMatch = true;
    r.rows.clear();
    // A failed Seek leaves no current row. bof and eof keep their earlier values, so callers must
    // look at NoMatch.
    r.at = At::None;
    r.gen = r.db->generation;
    return;
  }
  r.noMatch = false;
  const std::size_t p = forward ? 0 : got.size() - 1;
  r.Set(std::move(got), p);
}

bool Recordset::NoMatch() const {
  return Impl().noMatch;
}

void Recordset::MoveFirst() {
  auto& r = Impl();
  if (!r.ToEnd(true)) Raise(jerr::kNoCurrentRecord);
}

void Recordset::MoveLast() {
  auto& r = Impl();
  if (!r.ToEnd(false)) Raise(jerr::kNoCurrentRecord);
}

void Recordset::MoveNext() {
  Impl().Step(true);
}
void Recordset::MovePrevious() {
  Impl().Step(false);
}
bool Recordset::Eof() const {
  auto& r = Impl();
  // The flags mean nothing until the first row has been looked for, so asking right after opening
  // may run a query.
  r.Settle();
  return r.eof;
}
bool Recordset::Bof() const {
  auto& r = Impl();
  r.Settle();
  return r.bof;
}

// Counts the table's rows with a query on each call. Rows that the current index leaves out are
// counted too.
long Recordset::RecordCount() const {
  auto& r = Impl();
  detail::Stmt s(*r.db, "SELECT count(*) FROM " + detail::Quote(r.table->name));
  return s.Step() ? static_cast<long>(s.Int(0)) : 0;
}

Value Recordset::Field(const std::string& name) const {
  auto& r = Impl();
  const int c = r.Column(name);
  // During an edit or an addition the unsaved values are returned, and no current row is needed.
  if (r.editMode != dbEditNone) return r.buffer[static_cast<std::size_t>(c)];
  return r.Current().values[static_cast<std::size_t>(c)];
}

std::vector<std::string> Recordset::FieldNames() const {
  std::vector<std::string> out;
  for (const auto& c : Impl().table->columns) out.push_back(c.name);
  return out;
}

// Runs a query of its own in the current index order and leaves the current row and any edit
// alone.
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
  // The same vector is filled again for each row, so the callback must copy what it wants to keep.
  std::vector<Value> values(fields.size());
  while (s.Step()) {
    for (std::size_t i = 0; i < types.size(); ++i) s.GetInto(static_cast<int>(i + 1), types[i], values[i]);
    row(values, s.Int(0));
  }
}

long long Recordset::Bookmark() const {
  auto& r = Impl();
  // A row being added has no rowid until Update has inserted it.
  if (r.editMode == dbEditAdd) Raise(jerr::kNoCurrentRecord);
  return r.Current().rowid;
}

long long Recordset::LastModified() const {
  auto& r = Impl();
  if (r.lastModified == 0) Raise(jerr::kNoCurrentRecord);
  return r.lastModified;
}

void Recordset::SetBookmark(long long bookmark) {
  auto& r = Impl();
  r.editMode = dbEditNone;
  r.noMatch = false;
  r.pending = false;
  r.batch = 16;
  detail::Row row;
  if (!r.FetchByRowid(bookmark, row)) Raise(jerr::kRecordDeleted);
  std::vector<detail::Row> rows;
  // The window holds just this row; the next move looks for neighbours by its key in the current
  // index.
  rows.push_back(std::move(row));
  r.Set(std::move(rows), 0);
}

int Recordset::FieldType(const std::string& name) const {
  auto& r = Impl();
  return r.table->columns[static_cast<std::size_t>(r.Column(name))].type;
}

void Recordset::Edit() {
  auto& r = Impl();
  if (r.readOnly) Raise(jerr::kReadOnly);
  if (!(r.rights & dbSecReplaceData)) Raise(jerr::kNoUpdatePermission, r.table->name);
  // Any earlier edit is dropped first, so an Edit that fails below leaves none in progress.
  r.editMode = dbEditNone;
  const long long rowid = r.Current().rowid;
  detail::Row fresh;
  // Read afresh even though Current has a copy, since generation does not show what another
  // program wrote to the file.
  if (!r.FetchByRowid(rowid, fresh)) Raise(jerr::kRecordDeleted);
  r.buffer = fresh.values;
  r.changed.assign(r.buffer.size(), false);
  r.editRowid = rowid;
  r.editMode = dbEditInProgress;
}

void Recordset::AddNew() {
  auto& r = Impl();
  if (r.readOnly) Raise(jerr::kReadOnly);
  if (!(r.rights & dbSecInsertData)) Raise(jerr::kNoInsertPermission, r.table->name);
  r.buffer.clear();
  for (const auto& c : r.table->columns) {
    Value v = detail::DefaultOf(c);
    // A column without a default starts as Null, so the buffer holds a value for each column that
    // Update inserts.
    r.buffer.push_back(v.IsEmpty() ? Value::Null() : v);
  }
  r.changed.assign(r.buffer.size(), false);
  r.editMode = dbEditAdd;
}

void Recordset::SetField(const std::string& name, const Value& value) {
  auto& r = Impl();
  if (r.editMode == dbEditNone) Raise(jerr::kUpdateWithoutEdit);
  const auto c = static_cast<std::size_t>(r.Column(name));
  // Only the conversion happens here; rules on Null, empty text and length wait until Update.
  r.buffer[c] = detail::ToStored(value, r.table->columns[c].type);
  r.changed[c] = true;
}

// All checks come before the write. When one raises, the edit mode and buffer stay, so the caller
// can correct a field and call Update again.
void Recordset::Update() {
  auto& r = Impl();
  if (r.editMode == dbEditNone) Raise(jerr::kUpdateWithoutEdit);
  const auto& cols = r.table->columns;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const Value& v = r.buffer[i];
    if (v.IsNull()) {
      if (cols[i].required) Raise(jerr::kRequired, cols[i].name);
      continue;
    }
    if (cols[i].type == dbText || cols[i].type == dbMemo) {
      if (v.RawText().empty() && !cols[i].allowZeroLength) Raise(jerr::kZeroLength, cols[i].name);
      // Only dbText is held to the column's size; dbMemo skips this test.
      if (cols[i].type == dbText && static_cast<long>(CharCount(v.RawText())) > cols[i].size)
        Raise(jerr::kFieldTooSmall);
    }
  }
  for (const auto& ix : r.table->indexes) {
    // A required or primary index accepts no Null in any of its columns, even where the column
    // itself would allow one.
    if (!ix.required && !ix.primary) continue;
    for (const auto& c : ix.columns)
      if (r.buffer[static_cast<std::size_t>(c.column)].IsNull()) Raise(jerr::kIndexNull);
  }
  if (r.editMode == dbEditAdd) {
    std::string names, marks;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      names += (i ? ", " : "") + detail::Quote(cols[i].name);
      marks += i ? ", ?" : "?";
    }
    detail::Stmt s(*r.db, "INSERT INTO " + detail::Quote(r.table->name) + " (" + names + ") VALUES (" + marks + ")");
    for (std::size_t i = 0; i < cols.size(); ++i) s.Bind(static_cast<int>(i + 1), r.buffer[i]);
    s.Run();
    // Must follow the insert directly: another insert on this connection would replace the value.
    // The current row does not move; SetBookmark with LastModified goes to the new one.
    r.lastModified = sqlite3_last_insert_rowid(r.db->db);
  } else {
    std::string sets;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (r.changed[i]) {
        // Only fields that were set are written, so what another program changed in the other
        // columns since Edit is not overwritten.
        sets += (which.empty() ? "" : ", ") + detail::Quote(cols[i].name) + " = ?";
        which.push_back(i);
      }
    if (!which.empty()) {
      detail::Stmt s(*r.db, "UPDATE " + detail::Quote(r.table->name) + " SET " + sets + " WHERE rowid = ?");
      int n = 1;
      for (auto i : which) s.Bind(n++, r.buffer[i]);
      s.BindInt(n, r.editRowid);
      s.Run();
      // No row was touched, so it has been deleted since Edit.
      if (sqlite3_changes(r.db->db) == 0) Raise(jerr::kRecordDeleted);
    }
    r.lastModified = r.editRowid;
  }
  r.editMode = dbEditNone;
  r.buffer.clear();
  r.db->Changed();
}

void Recordset::CancelUpdate() {
  auto& r = Impl();
  if (r.editMode == dbEditNone) Raise(jerr::kUpdateWithoutEdit);
  r.editMode = dbEditNone;
  r.buffer.clear();
}

void Recordset::Delete() {
  auto& r = Impl();
  if (r.readOnly) Raise(jerr::kReadOnly);
  if (!(r.rights & dbSecDeleteData)) Raise(jerr::kNoDeletePermission, r.table->name);
  r.editMode = dbEditNone;
  // Copied, because rows is cleared below while Step still needs this key to move on.
  detail::Row row = r.Current();
  detail::Stmt(*r.db, "DELETE FROM " + detail::Quote(r.table->name) + " WHERE rowid = ?").BindInt(1, row.rowid).Run();
  r.db->Changed();
  r.last = std::move(row);
  r.rows.clear();
  r.at = At::Deleted;
  // Taken after Changed, so that the recordset does not treat its own deletion as news.
  r.gen = r.db->generation;
}

int Recordset::EditMode() const {
  return Impl().editMode;
}

void Recordset::Close() {
  auto& r = Impl();
  // From now on Impl raises for this recordset, a second Close included. The next OpenRecordset
  // drops it from the database's list.
  r.closed = true;
  r.rows.clear();
  r.buffer.clear();
}

}  // namespace qxd::jet
