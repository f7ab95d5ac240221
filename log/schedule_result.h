// The result codes a scheduled run leaves in "mainte.schedule", in words.
#pragma once

#include <string>

namespace qxd {

// The meaning of a code ("0" .. "4", "-1"); "" for a code that no program writes.
std::string ScheduleResultMeaning(const std::string& code);

}  // namespace qxd
