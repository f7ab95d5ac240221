/*
 * Keeps the properties of one object as a list in memory, backed by rows of MSysProperties that
 * are picked out by kind, table name and sub name. The constructor takes the built-in properties
 * and Load adds the stored ones after them, so lookups, which go from the front, meet built-ins
 * first. Append, Set and Delete write to the database first and change the list only afterwards,
 * so a failed statement leaves the list as it was. An object without a database has only its
 * built-ins, and these can be neither set nor deleted.
 */
#include "jet/properties.h"

#include "jet/constants.h"
#include "jet/detail.h"
#include "jet/errors.h"
#include "jet/tabledef_data.h"

namespace qxd::jet {

using namespace detail;

Property CreateProperty(const std::string& name, int type, const Value& value) {
  Property p;
  p.name = name;
  p.type = type;
  p.value = value;
  return p;
}

Properties::Properties(std::shared_ptr<DatabaseImpl> db, int kind, std::string table, std::string sub,
                       std::vector<Property> builtIns)
    : db_(std::move(db)), kind_(kind), table_(std::move(table)), sub_(std::move(sub)), items_(std::move(builtIns)) {
  Load();
}

void Properties::Load() {
  if (!db_) return;
  db_->CheckOpen();
  Stmt s(*db_,
         "SELECT Name, Type, Value FROM MSysProperties WHERE Kind = ? AND TableName = ? AND SubName = ? "
         "ORDER BY Ordinal");
  s.BindInt(1, kind_).BindText(2, table_).BindText(3, sub_);
  while (s.Step()) {
    Property p;
    p.name = s.Text(0);
    p.type = static_cast<int>(s.Int(1));
    // The type is read first because it decides how the value column is turned into a Value.
    p.value = s.Get(2, p.type);
    items_.push_back(p);
  }
}

// The reference points into items_, so an Append or Delete can leave it dangling.
const Property& Properties::Item(const std::string& name) const {
  for (const auto& p : items_)
    if (SameName(p.name, name)) return p;
  Raise(jerr::kPropertyNotFound);
}

bool Properties::Has(const std::string& name) const {
  for (const auto& p : items_)
    if (SameName(p.name, name)) return true;
  return false;
}

void Properties::Append(const Property& property) {
  if (!db_) Raise(jerr::kInvalidOperation);
  db_->CheckWritable();
  if (!ValidName(property.name)) Raise(jerr::kBadName, property.name);
  if (Has(property.name)) Raise(jerr::kNameExists);
  // Converted once, so that the table and the list get the same stored form.
  const Value stored = ToStored(property.value, property.type);
  // The ordinal is one more than the largest in the whole table, not just this object's: after 1,
  // 2 and 7 comes 8, and in an empty table 1. Load sorts by it, which keeps the order of
  // appending.
  Stmt s(*db_,
         "INSERT INTO MSysProperties(Kind, TableName, SubName, Name, Ordinal, Type, Value) "
         "VALUES(?, ?, ?, ?, (SELECT ifnull(max(Ordinal), 0) + 1 FROM MSysProperties), ?, ?)");
  s.BindInt(1, kind_).BindText(2, table_).BindText(3, sub_).BindText(4, property.name).BindInt(5, property.type);
  s.Bind(6, stored);
  s.Run();
  db_->Changed();
  Property p = property;
  p.value = stored;
  p.builtIn = false;
  items_.push_back(p);
}

void Properties::Set(const std::string& name, const Value& value) {
  for (auto& p : items_) {
    if (!SameName(p.name, name)) continue;
    if (p.builtIn || !db_) Raise(jerr::kInvalidOperation);
    db_->CheckWritable();
    const Value stored = ToStored(value, p.type);
    // The WHERE uses the spelling in the list, not the caller's, since SameName made the match and
    // SQL may compare names differently.
    Stmt(*db_, "UPDATE MSysProperties SET Value = ? WHERE Kind = ? AND TableName = ? AND SubName = ? AND Name = ?")
        .Bind(1, stored)
        .BindInt(2, kind_)
        .BindText(3, table_)
        .BindText(4, sub_)
        .BindText(5, p.name)
        .Run();
    db_->Changed();
    p.value = stored;
    return;
  }
  Raise(jerr::kPropertyNotFound);
}

void Properties::Delete(const std::string& name) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (!SameName(it->name, name)) continue;
    if (it->builtIn || !db_) Raise(jerr::kInvalidOperation);
    db_->CheckWritable();
    Stmt(*db_, "DELETE FROM MSysProperties WHERE Kind = ? AND TableName = ? AND SubName = ? AND Name = ?")
        .BindInt(1, kind_)
        .BindText(2, table_)
        .BindText(3, sub_)
        .BindText(4, it->name)
        .Run();
    db_->Changed();
    // Erasing makes the iterator invalid, so the loop must end here.
    items_.erase(it);
    return;
  }
  // A missing name gives a different error here than in Set and Item.
  Raise(jerr::kItemNotFound);
}

}  // namespace qxd::jet
