#include "log/mainte_time_log.h"

#include <unistd.h>

#include <cmath>

#include "log/exists.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {

void MainteTimeLog(int mode) {
  if (Run().StateDir.empty()) return;
  const std::string path = PathIn(Run().StateDir, "MainteTime.log");
  switch (mode) {
    case 0:
      AppendLine(path, FormatStamp(TheClock().Now()));
      break;
    case 1:
      if (FileExists(path)) ::unlink(ResolvePath(path).c_str());
      break;
    case 2: {
      if (!FileExists(path)) break;
      // The first line is a stamp of 19 characters; a little more shows its end.
      const std::string start = ReadFileStart(path, 256).value_or("");
      const std::size_t end = start.find_first_of("\r\n");
      const auto value = ParseDate(FromCp932(start.substr(0, end)));
      // A time of day alone names no day and is no start of a maintenance.
      if (value && std::trunc(*value) != 0) Run().MainteStartTime = *value;
      break;
    }
    default:
      break;
  }
}

}  // namespace qxd
