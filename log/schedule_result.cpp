/*
 * Turns a scheduled run's result code into words through a fixed table built on the first call.
 */
#include "log/schedule_result.h"

#include <map>

namespace qxd {

std::string ScheduleResultMeaning(const std::string& code) {
  static const std::map<std::string, std::string> meanings = {
      {"0", "maintenance done"},
      {"1", "the suite's main program was running; nothing was done"},
      {"2", "the maintenance lock was not obtained (data download in progress, or another holder); nothing was done"},
      {"3", "another copy of the tool was running; nothing was done"},
      {"4", "no maintenance needed: the data is already current, or the folder holds no maintenance data"},
      {"5", "given up: the detail-settings program ended again and again without its completion report"},
      {"-1", "blocks every later scheduled run until the value is changed"},
  };
  // The whole text must match: "4" is found, while "04" or "4 " gives the empty string, as does an
  // empty code.
  const auto it = meanings.find(code);
  return it == meanings.end() ? "" : it->second;
}

}  // namespace qxd
