// Inner data of table definitions, fields and indexes, and what their handles share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jet/detail.h"
#include "jet/errors.h"
#include "jet/properties.h"
#include "platform/error.h"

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

// The inner data of a handle; an error for a handle that was never set.
template <typename T>
T& Need(const std::shared_ptr<T>& p) {
  if (!p) throw RuntimeError(err::kObjectNotSet);
  return *p;
}

// Settings that only a definition not yet appended takes (3219 afterwards).
inline void NotAppended(bool appended) {
  if (appended) Raise(jerr::kInvalidOperation);
}

// A property that the object itself carries.
inline Property Builtin(const std::string& name, int type, const Value& v) {
  Property p = CreateProperty(name, type, v);
  p.builtIn = true;
  return p;
}

// Object names: 1 to 64 characters, no control characters, none of . ! ` [ ],
// not starting with a blank.
bool ValidName(const std::string& name);

}  // namespace qxd::jet::detail
