// The name patterns of the maintenance data: "?" one character, "*" any run of
// characters, "#" one digit 0-9, any other character itself (case-sensitive:
// callers lower-case the names first).
#pragma once

#include <string_view>

namespace qxd {

bool NamePatternMatch(std::string_view pattern, std::string_view name);

}  // namespace qxd
