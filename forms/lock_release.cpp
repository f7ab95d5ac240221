#include "forms/lock_release.h"

namespace qxd {

LockReleaseFn& LockRelease() {
  // Start-up puts the system database's ProcessUnlock here.
  static LockReleaseFn release;
  return release;
}

bool ReleaseLock(const std::string& name, const std::string& holder) {
  LockReleaseFn release = LockRelease();
  return release ? release(name, holder) : false;
}

}  // namespace qxd
