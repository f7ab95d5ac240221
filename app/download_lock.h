// The lock a download holds for its whole run: the row "Maintenance" of the
// system database's table "Lock" with the holder "Download". A maintenance
// that finds it so refuses to start ("a download holds the lock"), and a
// download that finds the row held (by a maintenance or another download)
// does not start.
#pragma once

#include <string>

namespace qxd {

inline constexpr const char* kDownloadLockName = "Maintenance";
inline constexpr const char* kDownloadLockHolder = "Download";

struct DownloadLockAttempt {
  enum Outcome { Taken, Held, NoRow, Failed } outcome = Failed;
  std::string holder;  // Held: who holds the row
  std::string error;   // Failed: the engine's number and description
};

// On the open system database (Databases(1)). Only a row this call changed
// counts as taken, so a second download is refused although its holder name
// is the same.
DownloadLockAttempt TakeDownloadLock();
// Frees the row of the holder "Download"; true when it is free afterwards.
bool ReleaseDownloadLock();

}  // namespace qxd
