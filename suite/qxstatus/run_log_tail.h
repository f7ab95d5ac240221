// The end of the run log, converted from CP932 for the terminal.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qxd::status {

// The run-log file in use in logDir: "QXD.log" when the setting "Mainte.log"
// is 0, else the weekday file written last (QXD1.log .. QXD7.log). "" when
// there is none.
std::string RunLogFile(const std::string& logDir, bool perWeekday);

// The last n lines of a CP932 text file in UTF-8; nothing when it cannot be read.
std::optional<std::vector<std::string>> LastLines(const std::string& path, std::size_t n);

}  // namespace qxd::status
