// Fields of table definitions and of indexes.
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

// The getters read the definition held in memory and run no SQL.
std::string Field::Name() const {
  return Need(d_).info.name;
}
int Field::Type() const {
  return Need(d_).info.type;
}
long Field::Size() const {
  return Need(d_).info.size;
}
bool Field::Required() const {
  return Need(d_).info.required;
}
bool Field::AllowZeroLength() const {
  return Need(d_).info.allowZeroLength;
}
std::string Field::DefaultValue() const {
  return Need(d_).info.defaultValue;
}
long Field::Attributes() const {
  return Need(d_).info.attributes;
}
int Field::OrdinalPosition() const {
  return Need(d_).info.ordinal;
}

// Like the other setters, this hands the appended flag to NotAppended before it writes, so a
// refusal leaves the value as it was.
void Field::SetType(int type) {
  NotAppended(Need(d_).appended);
  d_->info.type = type;
}
void Field::SetSize(long size) {
  NotAppended(Need(d_).appended);
  d_->info.size = size;
}
void Field::SetRequired(bool v) {
  NotAppended(Need(d_).appended);
  d_->info.required = v;
}
void Field::SetAllowZeroLength(bool v) {
  NotAppended(Need(d_).appended);
  // The type must be set first: on a new field, SetType with dbText or dbMemo has to come before
  // allowing zero length. Passing false is accepted for every type.
  if (v && d_->info.type != dbText && d_->info.type != dbMemo) Raise(jerr::kInvalidOperation);
  d_->info.allowZeroLength = v;
}
void Field::SetDefaultValue(const std::string& text) {
  NotAppended(Need(d_).appended);
  d_->info.defaultValue = text;
}
void Field::SetAttributes(long attributes) {
  NotAppended(Need(d_).appended);
  d_->info.attributes = attributes;
  // Direction has a meaning only for a field of an index. It is worked out anew at each call, so
  // attributes without dbDescending turn an index field back to ascending, while a table field
  // keeps the bit in its attributes but is never marked descending.
  d_->descending = d_->indexField && (attributes & dbDescending);
}

Properties Field::GetProperties() const {
  const auto& f = Need(d_);
  std::vector<Property> b = {
      Builtin("Name", dbText, f.info.name),
      Builtin("Type", dbInteger, f.info.type),
      Builtin("Size", dbLong, f.info.size),
      Builtin("Attributes", dbLong, f.info.attributes),
      Builtin("OrdinalPosition", dbInteger, f.info.ordinal),
      Builtin("Required", dbBoolean, Value::Bool(f.info.required)),
      Builtin("AllowZeroLength", dbBoolean, Value::Bool(f.info.allowZeroLength)),
      Builtin("DefaultValue", dbText, f.info.defaultValue),
  };
  // Only a field of a stored table passes its database on. New fields and index fields get
  // nullptr, leaving their properties without a database behind them.
  const bool bound = f.appended && !f.indexField && f.db;
  return Properties(bound ? f.db : nullptr, kFieldObject, f.table, f.info.name, std::move(b));
}

}  // namespace qxd::jet
