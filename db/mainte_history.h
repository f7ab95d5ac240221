// Recording a maintenance file as taken in the installation's list database.
#pragma once

#include <string>

#include "platform/datetime.h"

namespace qxd {

// The maintenance start time of the run: the maintenance data handler sets it
// once it has opened both list databases. (Not the start time of the timing log,
// which a maintenance keeps across restarts for its completion message.)
VbDate& MainteListStartTime();
// The maintenance end time of the run, set at each call of MainteHistoryPut.
VbDate& MainteEndTime();

// Copies the "T000" rows of ListDatabase (Databases(91)) whose folder ("\" and
// "/" alike) and file name, lower-cased, equal folder and file into
// InstalledList (Databases(92)):
// a row already recorded gets the list's dates and lengths, any other is added
// with the next sequence number. Then stamps the events "メンテナンス開始" and
// "メンテナンス終了" in "T001". Uses Recordsets(91), (92) and releases them;
// errors are raised to the caller.
void MainteHistoryPut(const std::string& folder, const std::string& file);

}  // namespace qxd
