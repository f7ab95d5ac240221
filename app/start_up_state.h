// What start-up keeps for its own steps besides the global run state: the raw
// command line, whether this run carries the "Maintenance" lock, and the
// scheduled-run flag as the scheduled start found it.
#pragma once

#include <optional>
#include <string>

namespace qxd {

struct StartUpState {
  // The arguments joined by single blanks, untrimmed (the detail-settings
  // arguments of a relaunch are cut from it).
  std::string rawCommandLine;
  // This run took "Maintenance", or continues a maintenance that holds it, and
  // no program has carried it on yet: an end of start-up releases it.
  bool carriesMaintenance = false;
  // Until the run mode begins: an end of a continuation or relaunch then
  // releases the maintenance it was to go on with (see program_hand_over.h).
  bool beforeRunMode = true;
  // "mainte.Taskschedule" before the scheduled start changed it (nothing when missing).
  std::optional<std::string> taskscheduleFound;
  // The scheduled start passed the permission check and its run has not begun:
  // an end of start-up puts the flag back as found.
  bool restoreTaskschedule = false;
};

StartUpState& TheStartUp();
void ResetStartUpState();

}  // namespace qxd
