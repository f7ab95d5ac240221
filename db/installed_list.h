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
// rights for "Admins" only. Uses Databases(1), (2) and Recordsets(1), (2) and
// releases them. Errors are raised to the caller; what was made stays on disk.
void InstalledListCreate(const std::string& listPath, const std::string& newPath);

}  // namespace qxd
