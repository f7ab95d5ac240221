/*
 * Ends a start-up in a fixed order: the scheduled-run flag is seen to, a carried maintenance is
 * let go, and only then does the process end; a Yes to the support prompt takes the same way out.
 */
#include "app/start_up_end.h"

#include "app/program_hand_over.h"
#include "app/scheduled_run.h"
#include "app/start_up_state.h"
#include "db/program_end.h"
#include "log/messages.h"
#include "platform/dialogs.h"

namespace qxd {

void ReleaseCarriedMaintenance() {
  StartUpState& s = TheStartUp();
  const bool carried = s.carriesMaintenance || (s.beforeRunMode && EndLeavesContinuedMaintenance());
  if (!carried) return;
  // Both flags are cleared before the release, so a second call finds nothing carried and releases
  // nothing again.
  s.carriesMaintenance = false;
  s.beforeRunMode = false;
  ReleaseMaintenanceOfThisRun();
}

void EndStartUp(int code) {
  LeaveTaskscheduleAsFound();
  ReleaseCarriedMaintenance();
  EndProgram(code);
}

void SupportPrompt(const std::string& message) {
  TheDialogs().Beep();
  const int act = TheDialogs().MessageBox(
      {message + " サポートに連絡してください。", "確認", MsgIcon::None, MsgButtons::YesNo, false});
  if (act == answer::kYes) EndStartUp(exit_code::kStopped);
  if (act != answer::kNo) ReportUnexpectedSelect("qxdmodu", 7, "main", "act", std::to_string(act));
}

void ShowStopBox(const std::string& text) {
  TheDialogs().Beep();
  TheDialogs().MessageBox({text, "確認", MsgIcon::Critical, MsgButtons::OK, false});
}

}  // namespace qxd
