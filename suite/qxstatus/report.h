// The status report of one installation: the last scheduled result, a
// scheduled run in progress, the pending kinds of a continued maintenance, the
// holder of the lock "Maintenance", the programs of the installation that run,
// the start of a maintenance in progress and the end of the run log.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace qxd::status {

// Exit statuses of qxstatus.
inline constexpr int kOk = 0;
inline constexpr int kPartUnreadable = 1;  // some part could not be read; the rest was printed
inline constexpr int kUsage = 2;
inline constexpr int kNoInstallation = 2;  // the folder holds no installation (nothing printed)

// Prints the report of the installation whose tool lives in appDir to out,
// with the last runLogLines lines of the run log; every part that cannot be
// read is named on err. kOk, kPartUnreadable, or kNoInstallation when appDir
// is not a tool's folder (no QXSYS.MDB): then only err says so.
int PrintStatus(const std::string& appDir, std::size_t runLogLines, std::ostream& out, std::ostream& err);

}  // namespace qxd::status
