// The catalog kept in every database file: the system tables that describe its
// tables, fields, indexes, properties, documents and rights.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace qxd::jet::detail {

inline constexpr const char* kFormatName = "QXD-JET";
inline constexpr int kFormatVersion = 1;

// Kinds of objects that carry properties.
enum PropertyKind { kDatabaseObject = 0, kTableObject = 1, kFieldObject = 2, kIndexObject = 3 };
// Kinds of rows of MSysObjects.
enum ObjectType { kTableType = 1, kDatabaseDocument = 2, kContainerType = 3 };

// The system tables, in the order they are made.
const std::vector<std::string>& SystemTables();

// Makes the catalog in an empty database (inside the caller's transaction).
// owner owns the documents; the container "Tables" starts documents with full
// rights for "Admins" and "Users".
void CreateCatalog(sqlite3* db, const std::string& owner, const std::string& locale, const std::string& collation,
                   double now);

}  // namespace qxd::jet::detail
