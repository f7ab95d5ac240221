#include "engine/hand_over.h"

#include "db/locks.h"
#include "forms/m000f.h"
#include "log/messages.h"
#include "log/mainte_time_log.h"
#include "log/run_state.h"
#include "platform/shell.h"
#include "platform/spawn.h"
#include "sys/hand_over_lock.h"
#include "sys/instance_lock.h"

namespace qxd {

std::string KindName(short mode) {
  switch (mode) {
    case 0: return "差分更新";
    case 1: return "標準改訂";
    case 2: return "単価改訂";
    case 3: return "その他";
    case 4: return "ｼｽﾃﾑ更新";
    case 5: return "Addin更新";
    case 6: return "地区ﾃﾞｰﾀ更新";
    case -2: return "Tallyra";
    default: return {};
  }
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
  if (M000F* form = LoadedM000F()) {
    form->blnUnlock = true;
    form->Unload();
  }
  if (!handedOn) ReleaseMaintenance();
}

void ReleaseMaintenance() {
  ProcessUnlock("Maintenance", "");
  // After the row: a start that finds the hand-over free finds the row free too.
  HandOverForget();
}

}  // namespace qxd
