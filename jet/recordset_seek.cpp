// Choosing a recordset's index and seeking a key in it.
#include "jet/recordset.h"
#include "jet/recordset_impl.h"

namespace qxd::jet {

using At = detail::RecordsetImpl::At;

// The name is looked up before anything changes, so an unknown one raises with the recordset as it
// was. An empty name goes back to no index, held as -1.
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
  // The edit mode is reset ahead of the checks, so a Seek that raises has ended the edit too.
  r.editMode = dbEditNone;
  const detail::IndexInfo* ix = r.Ix();
  if (!ix) Raise(jerr::kNoCurrentIndex);
  // Keys fill the index's columns from the left and may stop early: an index of three columns
  // takes one to three keys.
  if (keys.empty() || keys.size() > ix->columns.size()) Raise(jerr::kInvalidArgument);
  std::vector<Value> vals;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int type = r.table->columns[static_cast<std::size_t>(ix->columns[i].column)].type;
    vals.push_back(detail::ToStored(keys[i], type));
  }
  detail::Cond cond;
  bool forward = true;
  int limit = 16;
  if (comparison == "=") {
    for (std::size_t i = 0; i < vals.size(); ++i) {
      const std::string q = detail::Quote(ix->columns[i].name);
      // In SQL "= NULL" is never true, so a null key becomes IS NULL and binds nothing: the keys 5
      // and null give two terms but one bind.
      cond.sql += (i ? " AND " : "") + (vals[i].IsNull() ? q + " IS NULL" : q + " = ?");
      if (!vals[i].IsNull()) cond.binds.push_back(vals[i]);
    }
    limit = 1;
  } else if (comparison == ">=" || comparison == ">") {
    cond = r.Beyond(vals, nullptr, true, comparison == ">=");
  } else if (comparison == "<=" || comparison == "<") {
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
    // Finding nothing raises no error: the earlier rows and position are dropped and noMatch tells
    // the caller.
    r.noMatch = true;
    r.rows.clear();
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

}  // namespace qxd::jet
