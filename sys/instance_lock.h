// One running copy of the tool per installation: a lock on a file of the
// installation that the first copy holds for its whole life and that the system
// frees when the process dies, so a crash never leaves it taken.
#pragma once

#include <string>

namespace qxd {

// Takes the lock of the installation in appDir; false when another living copy holds it.
bool InstanceLockTake(const std::string& appDir);
// Frees the lock (before starting a program that may start the tool again at once).
void InstanceLockRelease();
bool InstanceLockHeld();

}  // namespace qxd
