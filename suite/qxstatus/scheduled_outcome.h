// What became of the latest scheduled start, read from the run logs: also a
// start that was refused without leaving a result code (not allowed on the
// machine, a previous -1, a missing folder) is an outcome.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qxd::status {

// One run-log file: its date line ("yyyymmdd") and its event lines ("h:mm:ss,text"), in UTF-8.
struct RunLogFileLines {
  std::string date;
  std::vector<std::string> lines;
};

struct ScheduledOutcome {
  std::string when;     // "yyyy/mm/dd h:mm:ss" of the start
  std::string outcome;  // in words, with the result code where the start wrote one
};

// The latest line "[QXD起動]-5 ..." of the files (the newest date first) and
// the first line after it that tells how that start went.
std::optional<ScheduledOutcome> LatestScheduledOutcome(const std::vector<RunLogFileLines>& files);

// The run-log files of logDir (QXD1.log .. QXD7.log and QXD.log) that can be read.
std::vector<RunLogFileLines> ReadRunLogs(const std::string& logDir);

}  // namespace qxd::status
