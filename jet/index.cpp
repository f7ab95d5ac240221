// Indexes of table definitions.
#include "jet/tabledef.h"

#include "jet/catalog.h"
#include "jet/constants.h"
#include "jet/database.h"
#include "jet/errors.h"
#include "jet/tabledef_data.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qxd::jet {

using namespace detail;

std::string Index::Name() const {
  return Need(d_).info.name;
}
bool Index::Primary() const {
  return Need(d_).info.primary;
}
// A primary index reports itself unique whatever its own flag says. The flag is left alone, so
// SetPrimary(true) followed by SetPrimary(false) brings back what SetUnique last gave.
bool Index::Unique() const {
  return Need(d_).info.unique || d_->info.primary;
}
bool Index::Required() const {
  return Need(d_).info.required || d_->info.primary;
}
bool Index::IgnoreNulls() const {
  return Need(d_).info.ignoreNulls;
}

std::vector<Field> Index::Fields() const {
  std::vector<Field> out;
  for (const auto& f : Need(d_).fields) out.emplace_back(f);
  return out;
}

// Need and NotAppended run before the write, so a raise from either leaves the flag as it was.
void Index::SetPrimary(bool v) {
  NotAppended(Need(d_).appended);
  d_->info.primary = v;
}
void Index::SetUnique(bool v) {
  NotAppended(Need(d_).appended);
  d_->info.unique = v;
}
void Index::SetRequired(bool v) {
  NotAppended(Need(d_).appended);
  d_->info.required = v;
}
void Index::SetIgnoreNulls(bool v) {
  NotAppended(Need(d_).appended);
  d_->info.ignoreNulls = v;
}

Field Index::CreateField(const std::string& name) const {
  // Called only for its check of d_. The new field does not belong to the index until it is handed
  // to AppendField.
  Need(d_);
  auto f = std::make_shared<FieldData>();
  f->info.name = name;
  f->indexField = true;
  return Field(f);
}

void Index::AppendField(const Field& field) {
  NotAppended(Need(d_).appended);
  const auto& f = Need(field.Data());
  for (const auto& existing : d_->fields)
    if (SameName(existing->info.name, f.info.name)) Raise(jerr::kNameExists);
  // The index keeps its own copy, so a later change to the name or attributes of the caller's
  // field does not reach it.
  auto copy = std::make_shared<FieldData>(f);
  copy->indexField = true;
  // Descending order can come from either source: the field's own flag or the dbDescending bit in
  // its attributes.
  copy->descending = copy->descending || (copy->info.attributes & dbDescending);
  d_->fields.push_back(copy);
}

Properties Index::GetProperties() const {
  const auto& x = Need(d_);
  std::vector<Property> b = {
      Builtin("Name", dbText, x.info.name),
      Builtin("Primary", dbBoolean, Value::Bool(x.info.primary)),
      Builtin("Unique", dbBoolean, Value::Bool(x.info.unique || x.info.primary)),
      Builtin("Required", dbBoolean, Value::Bool(x.info.required || x.info.primary)),
      Builtin("IgnoreNulls", dbBoolean, Value::Bool(x.info.ignoreNulls)),
  };
  // Without a database, Properties loads nothing and refuses Append, so an index not yet appended
  // shows just the built-in ones.
  return Properties(x.appended ? x.db : nullptr, kIndexObject, x.table, x.info.name, std::move(b));
}

}  // namespace qxd::jet
