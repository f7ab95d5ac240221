// A scheduled run on a machine without a display. The suite's programs are
// windowed and the supervision finds them by their windows, so the whole
// maintenance gets a private virtual X display: this process starts Xvfb
// (own authorization cookie, no TCP), runs `qxd -5` under it, then waits
// while any process of the maintenance (every program started from it
// carries the display's mark in its environment) still runs, across the
// hand-overs and the `qxd -1`/`-3` that carry it on. Then Xvfb ends and its
// folder goes, also when this process is stopped by a signal; Xvfb itself
// dies with this process. Every other mode without a display ends with a
// message on stderr.
#pragma once

#include <ctime>
#include <string>

namespace qxd {

// The environment variable whose value marks the processes of one maintenance
// under a private display.
inline constexpr const char* kPrivateDisplayMark = "QXD_PRIVATE_DISPLAY";

// Runs the scheduled maintenance of argv (argv[0] is this program) under a
// private display and returns the exit status; the result of the whole
// maintenance ends up as one line on stderr.
int RunScheduledUnderPrivateDisplay(int argc, char** argv, const std::string& appDir, const std::string& folder);

// The stderr line of a scheduled maintenance's end, for a journal reader:
// the result code written meanwhile (before: the value found at the start,
// started: the time of the start) with its meaning, or what happened when
// none was written. The status it should end with goes to status: 0 for
// codes 0 and 4, else 1 (or the run's own status when it wrote nothing).
// Without wholeMaintenance the line is the first run's alone, which may have
// handed the maintenance on (status 0 with nothing written).
std::string ScheduledOutcomeLine(const std::string& folder, const std::string& before, const std::string& after,
                                 std::time_t started, int childStatus, int& status, bool wholeMaintenance);

// Whether value ("code;date time") was written at or after since.
bool WrittenSince(const std::string& value, std::time_t since);

}  // namespace qxd
