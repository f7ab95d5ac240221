// The run log: one line per event of a maintenance run, in CP932 with CR LF.
#pragma once

#include <string>

namespace qxd {

// Kind 0: the time of day ("9:05:03"), "," and text as one line of the
// weekday file "QXD<WeekdayNo>.log" in LogDir, or of "QXD.log" when
// RunLogPerWeekday is 0. Control characters of text are replaced
// (OneLogLine), so one event is always one line.
// Kind -1: the renewal: the weekday file (whatever RunLogPerWeekday says) is
// started anew with today's date as "yyyymmdd" unless its first field is
// already today's date. Any other kind writes nothing.
// A log that cannot be written is skipped; the run goes on.
void RunLog(int kind, const std::string& text);

}  // namespace qxd
