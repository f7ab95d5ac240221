/*
 * Picks the run log to show and returns its end. The choice rests on file status alone, with no
 * log opened; LastLines then reads the chosen file whole before cutting it.
 */
#include "suite/qxstatus/run_log_tail.h"

#include <sys/stat.h>

#include "log/text_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd::status {
namespace {

bool Modified(const std::string& path, timespec& when) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  when = st.st_mtim;
  return true;
}

// Nanoseconds decide within one second. Equal times are not later, so on a tie the lower weekday
// number stays chosen.
bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

std::string RunLogFile(const std::string& logDir, bool perWeekday) {
  timespec when{};
  if (!perWeekday) {
    const std::string single = ResolvePath(PathIn(logDir, "QXD.log"));
    return Modified(single, when) ? single : "";
  }
  std::string newest;
  timespec newestWhen{};
  for (int day = 1; day <= 7; ++day) {
    const std::string path = ResolvePath(PathIn(logDir, "QXD" + std::to_string(day) + ".log"));
    if (Modified(path, when) && (newest.empty() || Later(when, newestWhen))) {
      newest = path;
      newestWhen = when;
    }
  }
  return newest;
}

std::optional<std::vector<std::string>> LastLines(const std::string& path, std::size_t n) {
  const auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  std::vector<std::string> lines = SplitLines(*bytes);
  // Cut before conversion, so only the kept lines are converted: of 12 lines with n 10, the first
  // 2 go.
  if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
  for (std::string& line : lines) line = FromCp932(line);
  return lines;
}

}  // namespace qxd::status
