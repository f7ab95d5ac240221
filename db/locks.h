// Named locks: rows of the table "Lock" of the system database, addressed by
// one name in the four key fields, with the holder's name in "M010".
#pragma once

#include <string>

namespace qxd {

namespace jet {
class Database;
}

// Takes the lock for the name itself; true when the name is the holder afterwards.
bool ProcessLock(const std::string& name);
// Whether the lock's row exists and holder (the name when empty) holds it.
bool ProcessLockHeldBy(const std::string& name, const std::string& holder);
// Releases the lock of holder (the name when empty); true when it is free afterwards.
bool ProcessUnlock(const std::string& name, const std::string& holder);

// The conditional statements themselves, on any open system database, for the
// suite's other programs and tools: the number of rows changed.
long LockRowTake(jet::Database& db, const std::string& name, const std::string& holder);
long LockRowRelease(jet::Database& db, const std::string& name, const std::string& holder);

}  // namespace qxd
