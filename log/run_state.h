// The global run state that start-up sets and every part of the tool reads.
// One instance for the process; a test resets it with ResetRunState().
#pragma once

#include <string>

#include "platform/datetime.h"

namespace qxd {

struct RunState {
  std::string AppDir;            // folder of the executable, no trailing "/"
  std::string CommandText;       // command line, blanks trimmed
  long CommandNo = 0;            // number at the start of the command text
  std::string RegistryPrefix;    // "レジストリ" of the configuration files
  std::string SettingsAppName = "QX";  // RegistryPrefix + "QX"
  std::string LogDir;
  std::string StateDir;
  std::string WeekdayNo = "1";   // "1" Sunday .. "7" Saturday, fixed at start-up
  long RunLogPerWeekday = 1;
  bool ScheduledRun = false;
  std::string SystemDbPath;
  int EditionNo = 0;             // 0..19
  long CustomerNo = 0;           // at most six digits
  bool InHouseMode = false;
  std::string SystemName = "Tallyra";
  bool ZEPH_VQKido = false;
  VbDate MainteStartTime = 0;
};

RunState& Run();
void ResetRunState();

// Edition groups.
bool IsVqMaintenanceEdition(int edition);  // 3, 9, 15, 18
bool IsZephEdition(int edition);           // 15, 18
bool IsUwEdition(int edition);             // 6, 10, 19

}  // namespace qxd
