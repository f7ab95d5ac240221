// What the values in the settings mean, in words for support.
#pragma once

#include <string>

namespace qxd::status {

// The meaning of a scheduled-run result code ("0" .. "4", "-1"); "" for a code
// that no program writes.
std::string ScheduleMeaning(const std::string& code);

// The names of the kinds in a pending-kinds word, joined by ", " in bit order
// ("標準改訂, 差分更新" for 5); a bit no kind has is named "bit <value>".
std::string KindNames(long word);

}  // namespace qxd::status
