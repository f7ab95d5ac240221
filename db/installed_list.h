// Creation of the installation's own list database from the list database
// shipped with the maintenance data.
#pragma once

#include <string>

namespace qxd {

namespace jet {
class Database;
}

// Full rights for "Admins" only, on every document of db but the database
// itself and the system tables, as an installed list is left.
void RestrictListRights(jet::Database& db);

// Makes newPath as an empty copy of the structure of listPath (tables "Data",
// "Lock", "T000", "T001" with their fields, indexes and descriptions), with one
// row in "data", the Japanese locale, the list password of the edition and
// rights for "Admins" only. The list is built whole under a temporary name in
// newPath's folder and moved to newPath as the last step, so newPath never
// holds a half-made list: a file already at newPath is error 3204, unless
// replace is set. Uses Databases(1), (2) and Recordsets(1), (2) and releases
// them, also on an error, which removes the temporary file and is raised.
void InstalledListCreate(const std::string& listPath, const std::string& newPath, bool replace = false);

// The tables every installed list has.
inline constexpr const char* kInstalledListTables[] = {"Data", "Lock", "T000", "T001"};

// Whether the list database at path has all of kInstalledListTables (opened
// shared and read-only with the list password; its errors are raised).
bool InstalledListComplete(const std::string& path);

}  // namespace qxd
