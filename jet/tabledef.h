// Table definitions with their fields and indexes. A definition made by
// CreateTableDef is filled in memory and written to the database by
// Database::AppendTableDef; one read from a database describes the table as it is.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jet/properties.h"

namespace qxd::jet {

namespace detail {
struct FieldData;
struct IndexData;
struct TableDefData;
}  // namespace detail

class Field {
 public:
  Field() = default;
  bool IsSet() const { return d_ != nullptr; }

  std::string Name() const;
  int Type() const;
  long Size() const;
  bool Required() const;
  bool AllowZeroLength() const;
  std::string DefaultValue() const;
  long Attributes() const;  // for an index field: dbDescending
  int OrdinalPosition() const;

  // Settings of a field not yet appended (3219 afterwards).
  void SetType(int type);
  void SetSize(long size);
  void SetRequired(bool required);
  void SetAllowZeroLength(bool allow);
  void SetDefaultValue(const std::string& text);
  void SetAttributes(long attributes);

  Properties GetProperties() const;

  explicit Field(std::shared_ptr<detail::FieldData> d) : d_(std::move(d)) {}
  const std::shared_ptr<detail::FieldData>& Data() const { return d_; }

 private:
  std::shared_ptr<detail::FieldData> d_;
};

class Index {
 public:
  Index() = default;
  bool IsSet() const { return d_ != nullptr; }

  std::string Name() const;
  bool Primary() const;
  bool Unique() const;
  bool Required() const;
  bool IgnoreNulls() const;
  std::vector<Field> Fields() const;

  void SetPrimary(bool v);
  void SetUnique(bool v);
  void SetRequired(bool v);
  void SetIgnoreNulls(bool v);
  // An index field names a field of the table.
  Field CreateField(const std::string& name) const;
  void AppendField(const Field& field);

  Properties GetProperties() const;

  explicit Index(std::shared_ptr<detail::IndexData> d) : d_(std::move(d)) {}
  const std::shared_ptr<detail::IndexData>& Data() const { return d_; }

 private:
  std::shared_ptr<detail::IndexData> d_;
};

class TableDef {
 public:
  TableDef() = default;
  bool IsSet() const { return d_ != nullptr; }

  std::string Name() const;
  long Attributes() const;  // dbSystemObject for system tables
  double DateCreated() const;
  double LastUpdated() const;
  long RecordCount() const;  // rows of an appended table

  std::vector<Field> Fields() const;
  Field GetField(const std::string& name) const;  // 3265 when absent
  std::vector<Index> Indexes() const;
  Index GetIndex(const std::string& name) const;  // 3265 when absent

  // Before the table is appended: the fields and indexes it will have.
  Field CreateField(const std::string& name, int type, long size = 0) const;
  void AppendField(const Field& field);
  Index CreateIndex(const std::string& name) const;
  // Also on an appended table: the index is built at once.
  void AppendIndex(const Index& index);

  Properties GetProperties() const;

  explicit TableDef(std::shared_ptr<detail::TableDefData> d) : d_(std::move(d)) {}
  const std::shared_ptr<detail::TableDefData>& Data() const { return d_; }

 private:
  std::shared_ptr<detail::TableDefData> d_;
};

}  // namespace qxd::jet
