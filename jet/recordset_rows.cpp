// Reading a table's rows in the order of the recordset's index: the
// conditions that find the rows beyond a key and the statements that read them.
#include <algorithm>

#include "jet/recordset_impl.h"

namespace qxd::jet::detail {

// Builds the statements that read rows in index order, with the rowid as the last sort key so that
// the order is total. Fetch joins the condition from Partial, the bound from Beyond and the order
// from OrderBy, and these must agree on direction or a batch would not continue where the previous
// one ended. Ties run down by rowid only when the index has columns and they are all descending;
// then the rowid follows the same direction as the columns and one row comparison can cover both.
bool RecordsetImpl::RowidDescending() const {
  const IndexInfo* ix = Ix();
  if (!ix || ix->columns.empty()) return false;
  for (const auto& c : ix->columns)
    if (!c.descending) return false;
  return true;
}

std::string RecordsetImpl::Partial() const {
  const IndexInfo* ix = Ix();
  if (!ix || !ix->ignoreNulls) return {};
  std::string s;
  // The terms are joined with OR, so a row is left out only when all the index columns are Null.
  for (const auto& c : ix->columns) s += (s.empty() ? "(" : " OR ") + Quote(c.name) + " IS NOT NULL";
  return s + ")";
}

std::string RecordsetImpl::OrderBy(bool forward) const {
  std::string s = " ORDER BY ";
  if (const IndexInfo* ix = Ix())
    for (const auto& c : ix->columns) s += Quote(c.name) + ((c.descending == forward) ? " DESC, " : ", ");
  return s + ((RowidDescending() == forward) ? "rowid DESC" : "rowid");
}

Cond RecordsetImpl::Beyond(const std::vector<Value>& vals, const long long* rowid, bool forward, bool inclusive) const {
  Cond out;
  const IndexInfo* ix = Ix();
  std::vector<IndexColumn> cols;
  // Fewer values than index columns compare the leading columns only; there must not be more
  // values than columns.
  if (ix) cols.assign(ix->columns.begin(), ix->columns.begin() + static_cast<long>(vals.size()));
  bool uniform = true, anyNull = false;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (cols[i].descending != cols[0].descending) uniform = false;
    if (vals[i].IsNull()) anyNull = true;
  }
  const bool desc = !cols.empty() && cols[0].descending;
  if (uniform && !anyNull) {
    // Forward on ascending columns asks for larger values, and so does backward on descending
    // ones; the other two cases ask for smaller.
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
  std::string prefix;
  std::vector<Value> prefixBinds;
  // Each term fixes the columns before i as equal and lets column i differ. For a ascending, b
  // descending, key (5, 7) and rowid 3, forward gives a > 5, or a = 5 and b below 7 or Null, or a
  // = 5, b = 7 and rowid > 3.
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const std::string q = Quote(cols[i].name);
    const bool later = forward != cols[i].descending;  // later rows have larger values
    std::string cmp;
    std::vector<Value> binds;
    // Null sorts before other values in SQLite, so past a Null lie the values that are not Null,
    // and nothing lies before it: that case adds no term.
    if (vals[i].IsNull()) {
      if (later) cmp = q + " IS NOT NULL";
    } else if (later) {
      cmp = q + " > ?";
      binds.push_back(vals[i]);
    } else {
      cmp = "(" + q + " < ? OR " + q + " IS NULL)";
      binds.push_back(vals[i]);
    }
    if (!cmp.empty()) {
      terms.push_back(prefix.empty() ? cmp : prefix + " AND " + cmp);
      out.binds.insert(out.binds.end(), prefixBinds.begin(), prefixBinds.end());
      out.binds.insert(out.binds.end(), binds.begin(), binds.end());
    }
    // An = comparison with Null never holds, so a Null key needs IS NULL, which takes no
    // parameter; prefixBinds skips it to stay in step with the markers.
    const std::string eq = vals[i].IsNull() ? q + " IS NULL" : q + " = ?";
    prefix = prefix.empty() ? eq : prefix + " AND " + eq;
    if (!vals[i].IsNull()) prefixBinds.push_back(vals[i]);
  }
  if (rowid) {
    const bool later = forward != RowidDescending();
    const std::string cmp = later ? "rowid > ?" : "rowid < ?";
    terms.push_back(prefix.empty() ? cmp : prefix + " AND " + cmp);
    out.binds.insert(out.binds.end(), prefixBinds.begin(), prefixBinds.end());
    out.binds.push_back(Value(*rowid));
  } else if (inclusive) {
    terms.push_back(prefix.empty() ? "1" : prefix);
    out.binds.insert(out.binds.end(), prefixBinds.begin(), prefixBinds.end());
  }
  // No terms means that nothing can lie beyond the key, as before a single ascending Null key
  // without rowid or inclusive; the condition is then false.
  out.sql = terms.empty() ? "0" : "(";
  for (std::size_t i = 0; i < terms.size(); ++i) out.sql += (i ? " OR " : "") + std::string("(") + terms[i] + ")";
  if (!terms.empty()) out.sql += ")";
  // A leading bound the index can seek to.
  if (!cols.empty() && !vals[0].IsNull() && (forward != cols[0].descending)) {
    // The terms imply this bound, so it removes no row. Its marker comes first in the text, hence
    // its value goes to the front of binds.
    out.sql = Quote(cols[0].name) + " >= ? AND " + out.sql;
    out.binds.insert(out.binds.begin(), vals[0]);
  }
  return out;
}

Row RecordsetImpl::ReadRow(Stmt& s) const {
  Row r;
  r.rowid = s.Int(0);
  r.values.reserve(table->columns.size());
  for (std::size_t i = 0; i < table->columns.size(); ++i)
    r.values.push_back(s.Get(static_cast<int>(i + 1), table->columns[i].type));
  return r;
}

std::vector<Row> RecordsetImpl::Fetch(const Cond& cond, bool forward, int limit) {
  std::string where = Partial();
  // Partial has no parameters, so the values of cond are bound from 1 and the limit comes last.
  if (!cond.sql.empty()) where = where.empty() ? cond.sql : where + " AND " + cond.sql;
  const std::string sql = selectSql + (where.empty() ? "" : " WHERE " + where) + OrderBy(forward) + " LIMIT ?";
  Stmt s(*db, sql);
  int n = 1;
  for (const auto& b : cond.binds) s.Bind(n++, b);
  s.BindInt(n, limit);
  std::vector<Row> out;
  while (s.Step()) out.push_back(ReadRow(s));
  // Reading against the order makes LIMIT keep the rows nearest the key; reversing them restores
  // index order.
  if (!forward) std::reverse(out.begin(), out.end());
  return out;
}

bool RecordsetImpl::FetchByRowid(long long rowid, Row& out) {
  Stmt s(*db, selectSql + " WHERE rowid = ?");
  s.BindInt(1, rowid);
  // When the row is not there, out is left as it was.
  if (!s.Step()) return false;
  out = ReadRow(s);
  return true;
}

std::vector<Value> RecordsetImpl::KeyOf(const Row& r) const {
  // Without an index the key stays empty, and Beyond then compares the rowid alone.
  std::vector<Value> key;
  if (const IndexInfo* ix = Ix())
    for (const auto& c : ix->columns) key.push_back(r.values[static_cast<std::size_t>(c.column)]);
  return key;
}

}  // namespace qxd::jet::detail
