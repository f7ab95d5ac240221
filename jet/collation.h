// Text collations of the engine, registered on every connection: "JAPANESE"
// (ICU's Japanese order) and "GENERAL" (ICU's root order). Text compares
// without regard to case, as the engine's sort orders do ("maintenance" finds
// "Maintenance" in a WHERE clause and a Seek, and a unique index holds only
// one of them); texts that the collator finds equal are ordered by their
// case-folded bytes, so equal means identical but for case.
#pragma once

#include <sqlite3.h>

#include <string>

namespace qxd::jet {

// Registers both collations on the connection.
void RegisterCollations(sqlite3* db);

// The collation for a LANGID of a locale text ("" when the engine has none).
std::string CollationForLangId(long langId);
// The collating order number of a collation (dbSortJapanese, dbSortGeneral).
long CollatingOrder(const std::string& collation);
// The ICU version of a collation's rules, to find indexes built by another one.
std::string CollatorVersion(const std::string& collation);

}  // namespace qxd::jet
