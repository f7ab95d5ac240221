// Moving a recordset's current row: to either end, a step at a time, to a
// bookmark; the rows read ahead are kept while no change was made through the
// connection.
#include <algorithm>

#include "jet/recordset.h"
#include "jet/recordset_impl.h"

namespace qxd::jet {

namespace detail {

// Keeps the current row as rows[pos] in a batch held in index order, and moves it. The member at
// tells where the recordset stands, and last keeps a deleted row so that a step can start from its
// key. Step and Current first settle a pending opening, then call Revalidate: when the generation
// has moved on, only the current row is read again, because its neighbours may differ now, and a
// missing row becomes Deleted.
void RecordsetImpl::Revalidate() {
  if (gen == db->generation) return;
  gen = db->generation;
  if (at != At::Row) {
    rows.clear();
    return;
  }
  Row fresh;
  if (FetchByRowid(rows[pos].rowid, fresh)) {
    rows.assign(1, std::move(fresh));
    pos = 0;
  } else {
    last = std::move(rows[pos]);
    rows.clear();
    at = At::Deleted;
  }
}

void RecordsetImpl::Set(std::vector<Row> got, std::size_t at_) {
  rows = std::move(got);
  pos = at_;
  at = At::Row;
  bof = eof = false;
  gen = db->generation;
}

// With both flags true, Step raises in either direction.
void RecordsetImpl::Empty() {
  rows.clear();
  at = At::Bof;
  bof = eof = true;
  gen = db->generation;
}

void RecordsetImpl::Settle() {
  if (!pending) return;
  pending = false;
  ToEnd(true);
}

bool RecordsetImpl::ToEnd(bool first) {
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

void RecordsetImpl::Step(bool forward) {
  CheckOpen();
  Settle();
  editMode = dbEditNone;
  Revalidate();
  if (forward ? eof : bof) Raise(jerr::kNoCurrentRecord);
  if (at == At::None) Raise(jerr::kNoCurrentRecord);
  // The check of eof and bof above has already stopped a step further out and a step on an empty
  // table.
  if (at == At::Bof || at == At::Eof) {
    // From before the start forward (or after the end back) to the first (last) row.
    ToEnd(forward);
    return;
  }
  if (at == At::Row) {
    if (forward && pos + 1 < rows.size()) {
      ++pos;
      return;
    }
    if (!forward && pos > 0) {
      --pos;
      return;
    }
  }
  const Row& key = at == At::Row ? rows[pos] : last;
  const std::vector<Value> vals = KeyOf(key);
  const long long rowid = key.rowid;
  // The batch starts at 16 and doubles with each fetch here, giving 32, 64 and so on up to 512:
  // short walks read little, long ones need few statements.
  batch = std::min(batch * 2, 512);
  // Passing the rowid makes rows with equal keys follow each other by rowid, so duplicates are
  // neither repeated nor skipped.
  auto got = Fetch(Beyond(vals, &rowid, forward, false), forward, batch);
  if (got.empty()) {
    if (at == At::Row) last = rows[pos];
    rows.clear();
    at = forward ? At::Eof : At::Bof;
    eof = forward;
    bof = !forward;
    return;
  }
  // Fetch returns index order in both directions, so going back the nearest row is the last one.
  const std::size_t p = forward ? 0 : got.size() - 1;
  Set(std::move(got), p);
}

const Row& RecordsetImpl::Current() {
  Settle();
  Revalidate();
  if (at == At::Deleted) Raise(jerr::kRecordDeleted);
  if (at != At::Row) Raise(jerr::kNoCurrentRecord);
  return rows[pos];
}

}  // namespace detail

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
  // Before the first read both flags still hold their initial true, which would look like an empty
  // table.
  r.Settle();
  return r.eof;
}
bool Recordset::Bof() const {
  auto& r = Impl();
  r.Settle();
  return r.bof;
}

long long Recordset::Bookmark() const {
  auto& r = Impl();
  if (r.editMode == dbEditAdd) Raise(jerr::kNoCurrentRecord);
  return r.Current().rowid;
}

void Recordset::SetBookmark(long long bookmark) {
  auto& r = Impl();
  r.editMode = dbEditNone;
  r.noMatch = false;
  // Otherwise the next Settle would move away to the first row.
  r.pending = false;
  r.batch = 16;
  detail::Row row;
  // The index condition is not applied here, so a bookmark can reach a row that the index leaves
  // out.
  if (!r.FetchByRowid(bookmark, row)) Raise(jerr::kRecordDeleted);
  std::vector<detail::Row> rows;
  rows.push_back(std::move(row));
  r.Set(std::move(rows), 0);
}

}  // namespace qxd::jet
