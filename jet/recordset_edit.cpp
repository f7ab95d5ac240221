// Changing a table through its recordset: editing the current row, adding a
// row, deleting one; a change is checked against the table's rules before it
// is written.
#include "jet/recordset.h"
#include "jet/recordset_impl.h"
#include "platform/text.h"

namespace qxd::jet {

using At = detail::RecordsetImpl::At;

// Carries a change from Edit or AddNew to the table. Both fill buffer with one value per column
// and set editMode; SetField alters the buffer, Update checks it, writes it and ends the edit, and
// CancelUpdate just drops it. Update and Delete report the write through Changed(), so that rows
// read ahead are not relied on afterwards. LastModified takes 0 as the mark for no change yet.
long long Recordset::LastModified() const {
  auto& r = Impl();
  if (r.lastModified == 0) Raise(jerr::kNoCurrentRecord);
  return r.lastModified;
}

void Recordset::Edit() {
  auto& r = Impl();
  if (r.readOnly) Raise(jerr::kReadOnly);
  if (!(r.rights & dbSecReplaceData)) Raise(jerr::kNoUpdatePermission, r.table->name);
  // An edit already begun is given up first, so a failure below leaves none in progress.
  r.editMode = dbEditNone;
  const long long rowid = r.Current().rowid;
  // The current row may come from a batch read earlier, so the edit starts from a fresh copy.
  detail::Row fresh;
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
    // An empty default becomes Null, which is what the required checks in Update look for.
    r.buffer.push_back(v.IsEmpty() ? Value::Null() : v);
  }
  r.changed.assign(r.buffer.size(), false);
  r.editMode = dbEditAdd;
}

void Recordset::SetField(const std::string& name, const Value& value) {
  auto& r = Impl();
  if (r.editMode == dbEditNone) Raise(jerr::kUpdateWithoutEdit);
  const auto c = static_cast<std::size_t>(r.Column(name));
  r.buffer[c] = detail::ToStored(value, r.table->columns[c].type);
  r.changed[c] = true;
}

void Recordset::Update() {
  auto& r = Impl();
  if (r.editMode == dbEditNone) Raise(jerr::kUpdateWithoutEdit);
  const auto& cols = r.table->columns;
  // A failed check raises before editMode is reset, so the buffer survives and can be corrected
  // for another Update.
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const Value& v = r.buffer[i];
    if (v.IsNull()) {
      if (cols[i].required) Raise(jerr::kRequired, cols[i].name);
      continue;
    }
    if (cols[i].type == dbText || cols[i].type == dbMemo) {
      if (v.RawText().empty() && !cols[i].allowZeroLength) Raise(jerr::kZeroLength, cols[i].name);
      if (cols[i].type == dbText && static_cast<long>(CharCount(v.RawText())) > cols[i].size)
        Raise(jerr::kFieldTooSmall);
    }
  }
  // A primary or required index admits no Null in its columns, even where the column itself is not
  // marked required.
  for (const auto& ix : r.table->indexes) {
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
    r.lastModified = sqlite3_last_insert_rowid(r.db->db);
  } else {
    std::string sets;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (r.changed[i]) {
        // With columns a, b, c and changes to a and c, sets becomes a = ?, c = ? and which holds 0
        // and 2; the rowid is then bound as parameter 3.
        sets += (which.empty() ? "" : ", ") + detail::Quote(cols[i].name) + " = ?";
        which.push_back(i);
      }
    if (!which.empty()) {
      detail::Stmt s(*r.db, "UPDATE " + detail::Quote(r.table->name) + " SET " + sets + " WHERE rowid = ?");
      int n = 1;
      for (auto i : which) s.Bind(n++, r.buffer[i]);
      s.BindInt(n, r.editRowid);
      s.Run();
      // No row changed means the row has gone since Edit; the edit stays open after this error.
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
  // This is a copy because Current() refers into rows, which is cleared below. Its key lets the
  // next step go on from where the row stood.
  detail::Row row = r.Current();
  detail::Stmt(*r.db, "DELETE FROM " + detail::Quote(r.table->name) + " WHERE rowid = ?").BindInt(1, row.rowid).Run();
  r.db->Changed();
  r.last = std::move(row);
  r.rows.clear();
  r.at = At::Deleted;
  // The rows are dropped already, so Revalidate has nothing left to do for this change.
  r.gen = r.db->generation;
}

int Recordset::EditMode() const {
  return Impl().editMode;
}

}  // namespace qxd::jet
