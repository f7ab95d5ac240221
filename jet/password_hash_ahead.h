// Password checks started ahead of the open that needs them, so that their
// deliberate cost (many hash iterations) runs beside other work: the open then
// waits only for what is left of the check. The files are only read here, with
// a read-only connection of their own that waits for nobody; a file that cannot
// be read so is simply checked at its open, as without this.
#pragma once

#include <string>

#include "jet/password_hash.h"

namespace qxd::jet {

// The password of the workgroup user in the workgroup file at path.
void CheckWorkgroupPasswordAhead(const std::string& path, const std::string& user, const std::string& password);
// Both at once, derived together on one thread (see VerifyPasswordsAheadTogether).
void CheckWorkgroupAndDatabasePasswordsAhead(const std::string& workgroup, const std::string& user,
                                             const std::string& workgroupPassword, const std::string& database,
                                             const std::string& databasePassword);
// The database password of the database at path (nothing when it has none).
// True when a check was started: not when its right password is known already.
bool CheckDatabasePasswordAhead(const std::string& path, const std::string& password);
// The same with the hash the caller read from the file at path itself (a
// connection open to read ahead has it): the thread only derives. Without one
// (empty) the thread reads it from the file, as above.
bool CheckDatabasePasswordAhead(const std::string& path, const std::string& password, const PasswordHash& stored);
// Two databases of one password, derived together on one thread (see
// VerifyPasswordsAheadTogether); each stored hash as above, empty to read it.
void CheckDatabasePasswordsAheadTogether(const std::string& first, const PasswordHash& firstStored,
                                         const std::string& second, const PasswordHash& secondStored,
                                         const std::string& password);
// Whether the file at path is unchanged since a check ahead read its hash and
// password is known to be its right one (no check is started for it then).
bool DatabasePasswordKnownRight(const std::string& path, const std::string& password);

}  // namespace qxd::jet
