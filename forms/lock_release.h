// The release of a named lock of the system database as the forms ask for it
// (the start form releases "Maintenance" when it unloads). Kept behind a
// callback so that tests can see the release without a system database.
#pragma once

#include <functional>
#include <string>

namespace qxd {

// name and holder as ProcessUnlock takes them; true when the lock is free afterwards.
using LockReleaseFn = std::function<bool(const std::string& name, const std::string& holder)>;

// The release in use: the system database's ProcessUnlock unless replaced.
LockReleaseFn& LockRelease();

// Releases through the current callback; false when none is set.
bool ReleaseLock(const std::string& name, const std::string& holder);

}  // namespace qxd
