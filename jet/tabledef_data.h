// Inner data of table definitions, fields and indexes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jet/detail.h"

namespace qxd::jet::detail {

struct FieldData {
  ColumnInfo info;
  bool descending = false;  // an index field in descending order
  bool appended = false;
  bool indexField = false;
  std::shared_ptr<DatabaseImpl> db;
  std::string table;
};

struct IndexData {
  IndexInfo info;
  std::vector<std::shared_ptr<FieldData>> fields;
  bool appended = false;
  std::shared_ptr<DatabaseImpl> db;
  std::string table;
};

struct TableDefData {
  std::string name;
  long attributes = 0;
  double created = 0, updated = 0;
  std::vector<std::shared_ptr<FieldData>> fields;
  std::vector<std::shared_ptr<IndexData>> indexes;
  bool appended = false;
  std::shared_ptr<DatabaseImpl> db;
};

// Object names: 1 to 64 characters, no control characters, none of . ! ` [ ],
// not starting with a blank.
bool ValidName(const std::string& name);

}  // namespace qxd::jet::detail
