// The run log: one line per event of a maintenance run, in CP932 with CR LF.
#pragma once

#include <string>

namespace qxd {

// Kind 0: the time of day, a blank and text, as one line of the log of the
// day ("QXD_<weekday>.log", renewed when it was last written on an earlier
// date) or of "QXD.log" when the log is not kept per weekday.
// Kind -1: text alone as one line of the same file.
// A log that cannot be written is skipped; the run goes on.
void RunLog(int kind, const std::string& text);

}  // namespace qxd
