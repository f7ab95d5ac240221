// Properties of a database, table definition, field or index: the built-in
// ones (Name, Type, ...) followed by those a program appended ("Description").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jet/value.h"

namespace qxd::jet {

namespace detail {
struct DatabaseImpl;
}

struct Property {
  std::string name;
  int type = 0;  // a field type code
  Value value;
  bool builtIn = false;
};

class Properties {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const Property& operator[](int i) const { return items_.at(static_cast<std::size_t>(i)); }
  std::vector<Property>::const_iterator begin() const { return items_.begin(); }
  std::vector<Property>::const_iterator end() const { return items_.end(); }

  // The property of that name; 3270 when it has none.
  const Property& Item(const std::string& name) const;
  bool Has(const std::string& name) const;

  // Appends a property made by CreateProperty; 3367 when the name is taken,
  // 3219 while the object is not part of a database yet.
  void Append(const Property& property);
  // Gives an appended property a new value; 3270 when there is none.
  void Set(const std::string& name, const Value& value);
  void Delete(const std::string& name);

  // Internal: the properties of one object.
  Properties(std::shared_ptr<detail::DatabaseImpl> db, int kind, std::string table, std::string sub,
             std::vector<Property> builtIns);

 private:
  void Load();
  std::shared_ptr<detail::DatabaseImpl> db_;
  int kind_;
  std::string table_, sub_;
  std::vector<Property> items_;
};

Property CreateProperty(const std::string& name, int type, const Value& value);

}  // namespace qxd::jet
