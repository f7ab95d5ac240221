/*
 * Takes and frees the download's lock row, trying the change first and reading the row only to
 * explain a refusal.
 */
#include "app/download_lock.h"

#include "db/locks.h"
#include "db/session.h"
#include "platform/error.h"

namespace qxd {

DownloadLockAttempt TakeDownloadLock() {
  DownloadLockAttempt attempt;
  try {
    jet::Database& db = DatabaseAt(1);
    if (LockRowTake(db, kDownloadLockName, kDownloadLockHolder) > 0) {
      attempt.outcome = DownloadLockAttempt::Taken;
      return attempt;
    }
    const std::string name = kDownloadLockName;
    // The row is keyed by the lock name in all four columns. No match means the row is missing,
    // not that it is free.
    const jet::Snapshot rows =
        db.Select("SELECT M010 FROM Lock WHERE A000 = ? AND A001 = ? AND A002 = ? AND A003 = ?", {name, name, name, name});
    if (rows.rows.empty()) {
      attempt.outcome = DownloadLockAttempt::NoRow;
    } else {
      attempt.outcome = DownloadLockAttempt::Held;
      // A holder that let go between the two statements shows as empty.
      if (!rows.rows[0][0].IsNull()) attempt.holder = rows.rows[0][0].ToText();
    }
  } catch (const RuntimeError& e) {
    // Engine errors from any step above become an outcome, so the caller's switch handles them
    // like a refusal.
    attempt.outcome = DownloadLockAttempt::Failed;
    attempt.error = std::to_string(e.Number()) + " " + e.Description();
  }
  return attempt;
}

bool ReleaseDownloadLock() { return ProcessUnlock(kDownloadLockName, kDownloadLockHolder); }

}  // namespace qxd
