// The timing log "MainteTime.log" in StateDir: the start time of the
// maintenance in progress, kept across the restarts of a multi-step run.
#pragma once

namespace qxd {

// 0 appends the date and time now as "yyyy/mm/dd hh:mm:ss" (creating the file);
// 1 deletes the file if it exists;
// 2 sets Run().MainteStartTime from the file's first line when that line is a
//   date or a date and time (otherwise, or without the file, it stays);
// any other mode does nothing.
void MainteTimeLog(int mode);

}  // namespace qxd
