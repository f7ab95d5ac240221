// Connect and locale texts: ";KEY=value;KEY=value" with keys in any case.
#pragma once

#include <map>
#include <string>

namespace qxd::jet {

// Upper-cased keys and their values; text before the first ";" is ignored.
std::map<std::string, std::string> ParseConnectText(const std::string& text);

}  // namespace qxd::jet
