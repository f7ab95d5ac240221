#include "engine/hand_over.h"

#include "db/locks.h"
#include "engine/maintenance_kind.h"
#include "engine/views.h"
#include "log/messages.h"
#include "log/mainte_time_log.h"
#include "log/run_state.h"
#include "platform/shell.h"
#include "platform/spawn.h"
#include "sys/hand_over_lock.h"
#include "sys/instance_lock.h"

namespace qxd {

std::string KindName(short mode) {
  if (const auto kind = KindOfDigit(mode)) return RowOf(*kind).startName;
  if (mode == 3) return "その他";
  if (mode == -2) return "Tallyra";
  return {};
}

void StartFailureMessage(short mode) {
  if (!IsVqMaintenanceEdition(Run().EditionNo)) MainteTimeLog(1);
  ShowErrorBox(KindName(mode) + "の起動に失敗しました。");
}

long StartProgram(const std::string& file, const std::string& parameters, int showState, bool handsOn) {
  const bool held = InstanceLockHeld();
  // Taken while the instance lock is still held, so no start in between finds
  // the maintenance without a carrier.
  const int carrier = handsOn ? HandOverBegin(Run().AppDir) : -1;
  InstanceLockRelease();
  long result;
  {
    PassDescriptor pass(carrier);
    result = ShellOpen(file, parameters, showState);
  }
  if (result < 32 && held) InstanceLockTake(Run().AppDir);
  return result;
}

void UnloadStartForm(bool handedOn) {
  // The form never releases the lock itself here: the release below is the only one.
  StartForm().UnloadKeepingLock();
  if (!handedOn) ReleaseMaintenance();
}

void ReleaseMaintenance() {
  ProcessUnlock("Maintenance", "");
  // After the row: a start that finds the hand-over free finds the row free too.
  HandOverForget();
}

}  // namespace qxd
