// A table recordset: the rows of one table in the order of its current index
// (or in the order they were stored, without one), with a current row.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jet/value.h"

namespace qxd::jet {

namespace detail {
struct RecordsetImpl;
}

class Recordset {
 public:
  Recordset() = default;
  bool IsSet() const { return d_ != nullptr; }
  bool IsOpen() const;

  std::string Name() const;
  // Chooses the current index (3015 when the table has no such index) and
  // moves to its first row.
  void SetIndex(const std::string& name);
  std::string Index() const;

  // Finds the first row (">", ">=", "=") or the last row ("<", "<=") whose key
  // compares with keys: fewer keys than index fields compare the leading fields.
  void Seek(const std::string& comparison, const std::vector<Value>& keys);
  bool NoMatch() const;

  void MoveFirst();     // 3021 on an empty table
  void MoveLast();      // 3021 on an empty table
  void MoveNext();      // 3021 at the end
  void MovePrevious();  // 3021 before the start
  bool Eof() const;
  bool Bof() const;
  long RecordCount() const;

  // The field of the current row (of the row being edited or added); 3265 when
  // the table has no such field, 3021 without a current row.
  Value Field(const std::string& name) const;
  Value operator[](const std::string& name) const { return Field(name); }
  std::vector<std::string> FieldNames() const;

  // The named fields of every row from the first to the last in the order of
  // the current index, handed to row in the order named with the row's
  // bookmark: what MoveFirst and MoveNext to the end give, read with one
  // statement for a walk that only reads (row must not change the database).
  // The position stays as it was. 3265 when the table has no such field.
  void ReadAll(const std::vector<std::string>& fields,
               const std::function<void(const std::vector<Value>&, long long bookmark)>& row) const;

  // The current row's bookmark; SetBookmark makes that row current again
  // (3167 when it is no longer there).
  long long Bookmark() const;
  void SetBookmark(long long bookmark);
  // The bookmark of the row last added or changed through this recordset (3021 before any).
  long long LastModified() const;
  int FieldType(const std::string& name) const;

  void Edit();
  void AddNew();
  // Only between Edit or AddNew and Update (3020 otherwise).
  void SetField(const std::string& name, const Value& value);
  void Update();
  void CancelUpdate();
  void Delete();
  int EditMode() const;

  void Close();

  explicit Recordset(std::shared_ptr<detail::RecordsetImpl> d) : d_(std::move(d)) {}

 private:
  detail::RecordsetImpl& Impl() const;
  std::shared_ptr<detail::RecordsetImpl> d_;
};

}  // namespace qxd::jet
