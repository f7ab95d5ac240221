/*
 * Routes the release of a named lock through one replaceable callback, which starts out as
 * ProcessUnlock.
 */
#include "forms/lock_release.h"

#include "db/locks.h"

namespace qxd {

LockReleaseFn& LockRelease() {
  static LockReleaseFn release = [](const std::string& name, const std::string& holder) {
    return ProcessUnlock(name, holder);
  };
  return release;
}

bool ReleaseLock(const std::string& name, const std::string& holder) {
  LockReleaseFn release = LockRelease();
  // Tested first because calling an empty std::function throws.
  return release ? release(name, holder) : false;
}

}  // namespace qxd
