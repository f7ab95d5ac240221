#include "log/run_log.h"

#include <unistd.h>

#include "log/exists.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {
namespace {

std::string WeekdayFile() { return PathIn(Run().LogDir, "QXD" + Run().WeekdayNo + ".log"); }

// The first field of the file: its first line up to a comma or the line end.
std::string FirstField(const std::string& path) {
  // A date field is eight characters; a little more is enough to see its end.
  const std::string start = ReadFileStart(path, 64).value_or("");
  const std::size_t end = start.find_first_of(",\r\n");
  return FromCp932(start.substr(0, end));
}

void Renew() {
  const std::string path = WeekdayFile();
  const std::string today = FormatYmd(TheClock().Now());
  if (FileMatchExists(path)) {
    if (FirstField(path) == today) return;
    ::unlink(ResolvePath(path).c_str());
  }
  // Creating the file anew also empties it when the deletion failed.
  WriteSingleLine(path, today);
}

}  // namespace

void RunLog(int kind, const std::string& text) {
  // Without a log folder there is no log; a file that cannot be written is
  // skipped, and the run goes on either way.
  if (Run().LogDir.empty()) return;
  if (kind == 0) {
    const std::string path = Run().RunLogPerWeekday != 0 ? WeekdayFile() : PathIn(Run().LogDir, "QXD.log");
    AppendLine(path, FormatTimeOfDay(TheClock().Now()) + "," + OneLogLine(text));
  } else if (kind == -1) {
    Renew();
  }
}

}  // namespace qxd
