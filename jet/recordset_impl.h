// The state of a table recordset, shared by the files that implement it. The
// current row is found again by its key in the current index, so a recordset
// holds no lock between calls; rows ahead are read in batches, and a change
// made through the connection makes the batch be read again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jet/constants.h"
#include "jet/detail.h"
#include "jet/errors.h"
#include "jet/value.h"

namespace qxd::jet::detail {

struct Row {
  long long rowid = 0;
  std::vector<Value> values;
};

struct Cond {
  std::string sql;
  std::vector<Value> binds;
};

struct RecordsetImpl {
  enum class At { Bof, Eof, Row, Deleted, None };

  std::shared_ptr<DatabaseImpl> db;
  std::shared_ptr<const TableInfo> table;
  int index = -1;
  bool closed = false;
  bool readOnly = false;
  long rights = 0;

  At at = At::Bof;
  bool bof = true, eof = true;
  std::vector<Row> rows;  // in index order; rows[pos] is the current row
  std::size_t pos = 0;
  Row last;  // where a deleted row stood
  std::uint64_t gen = 0;
  bool noMatch = false;
  int batch = 16;
  bool pending = false;  // not yet on the first row (read at the first use)

  int editMode = dbEditNone;
  std::vector<Value> buffer;
  std::vector<bool> changed;
  long long editRowid = 0;
  long long lastModified = 0;  // 0: none yet

  std::string selectSql;  // SELECT rowid, "a", "b" FROM "t"

  void CheckOpen() const {
    if (closed || !db || !db->db) Raise(jerr::kObjectInvalid);
  }

  const IndexInfo* Ix() const { return index < 0 ? nullptr : &table->indexes[static_cast<std::size_t>(index)]; }

  int Column(const std::string& name) const {
    const int c = table->FindColumn(name);
    if (c < 0) Raise(jerr::kItemNotFound);
    return c;
  }

  // Reading in index order (recordset_rows.cpp).
  bool RowidDescending() const;
  std::string Partial() const;  // the index's condition when it leaves Null keys out
  std::string OrderBy(bool forward) const;
  // Rows that come after (forward) or before the key in index order; with
  // inclusive also the rows equal to it. rowid breaks ties when given.
  Cond Beyond(const std::vector<Value>& vals, const long long* rowid, bool forward, bool inclusive) const;
  Row ReadRow(Stmt& s) const;
  // Up to limit rows matching cond, in index order (forward) or against it;
  // handed back in index order either way.
  std::vector<Row> Fetch(const Cond& cond, bool forward, int limit);
  bool FetchByRowid(long long rowid, Row& out);
  std::vector<Value> KeyOf(const Row& r) const;

  // The current row (recordset_position.cpp).
  // After a change through the connection the current row is read again (or
  // found deleted) and the rows read ahead are dropped.
  void Revalidate();
  void Set(std::vector<Row> got, std::size_t at_);
  void Empty();
  // Opening or choosing an index puts the recordset on its first row; that row
  // is read when it is first needed.
  void Settle();
  // First (forward) or last row; false on an empty table.
  bool ToEnd(bool first);
  void Step(bool forward);
  const Row& Current();
};

}  // namespace qxd::jet::detail
