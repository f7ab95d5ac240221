// The wildcard of a walk over an archive's entries.
#pragma once

#include <string_view>

namespace unlha {

// Whether name matches pattern: "*" any run of bytes, "?" one byte, letters
// without regard to case, "/" only by itself. "*.*" (and "*", and an empty
// pattern) match every name, also one without a dot.
bool WildcardMatches(std::string_view pattern, std::string_view name);

}  // namespace unlha
