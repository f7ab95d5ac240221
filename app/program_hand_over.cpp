#include "app/program_hand_over.h"

#include <string>

#include "db/locks.h"
#include "db/session.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "sys/hand_over_lock.h"
#include "sys/instance_lock.h"

namespace qxd {
namespace {

bool Continues() { return Run().CommandNo == -1 || Run().CommandNo == -3; }

// The session start-up would have made, for the release only; "" or why not.
std::string OpenSessionForRelease() {
  if (Db().Databases[1].IsSet() && Db().Databases[1].IsOpen()) return "";
  std::string msg;
  if (TheSecrets().WorkgroupPassword.empty() && !LoadSecrets(Run().AppDir, msg)) return msg;
  if (StartDatabaseSession(msg) != 0) return msg;
  return "";
}

}  // namespace

bool TakeMaintenanceLock() {
  if (HandOverProbe(Run().AppDir) == HandOverState::InProgress) {
    RunLog(0, "[Main]他のプログラムがメンテナンスを引き継いで実行中です");
    return false;
  }
  return ProcessLock("Maintenance");
}

void AdoptHandOverAtStart() {
  if (Continues()) HandOverAdopt(Run().AppDir);
}

bool EndLeavesContinuedMaintenance() {
  if (!Continues()) return false;
  if (HandOverCarried()) return true;
  // An end before the single-instance check takes the lock now: the process ends right after.
  return InstanceLockTake(Run().AppDir) && HandOverProbe(Run().AppDir) == HandOverState::Free;
}

void ReleaseMaintenanceOfThisRun() {
  const std::string why = OpenSessionForRelease();
  if (!why.empty() || !ProcessUnlock("Maintenance", ""))
    RunLog(0, "[Main]メンテナンスのロックを解除できませんでした" + (why.empty() ? std::string() : "：" + why));
  HandOverForget();
}

}  // namespace qxd
