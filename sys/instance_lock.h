// One running copy of the tool per installation: a lock on a file of the
// installation that the first copy holds for its whole life and that the system
// frees when the process dies, so a crash never leaves it taken.
#pragma once

#include <string>

namespace qxd {

enum class InstanceLockOutcome {
  Taken,        // this process holds it (also when it held it already)
  HeldByOther,  // another living copy holds it
  Failed,       // its file cannot be opened or locked (a read-only folder, no rights, a link)
};

// Takes the lock of the installation in appDir. On Failed, failure names the
// file and says what went wrong.
InstanceLockOutcome InstanceLockTry(const std::string& appDir, std::string& failure);
// As InstanceLockTry; true only when taken.
bool InstanceLockTake(const std::string& appDir);
// Frees the lock (before starting a program that may start the tool again at once).
void InstanceLockRelease();
bool InstanceLockHeld();

// The path of a lock file of the installation in appDir.
std::string InstallationLockPath(const std::string& appDir, const std::string& name);
// Opens (creating it when missing, mode 0660 whatever the umask) a file that
// only carries a flock: read-only, never through a link, never blocking, not
// inherited by started programs. The descriptor, or -1 with errno set.
int OpenInstallationLockFile(const std::string& path);

}  // namespace qxd
