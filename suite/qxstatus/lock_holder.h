// Who holds a named lock of the suite: the row of the table "Lock" of the
// system database, read through the installation's own database session (its
// QXSYS.MDW and QXsecret.ini), with the system database opened read-only.
#pragma once

#include <optional>
#include <string>

namespace qxd::status {

struct LockState {
  bool read = false;                  // false: error says why nothing could be read
  bool rowExists = false;
  std::optional<std::string> holder;  // nothing when the lock is free
  std::string error;
};

LockState ReadLockHolder(const std::string& appDir, const std::string& name);

}  // namespace qxd::status
