// The usage text of the qxd program and the check of its arguments.
#pragma once

#include <string>
#include <vector>

namespace qxd {

std::string QxdUsage();

enum class ArgumentsVerdict { Run, Help, Wrong };

// "--help" as the first argument asks for the usage; any other first argument
// beginning with "--" is wrong (the suite's command texts never begin so).
ArgumentsVerdict CheckQxdArguments(const std::vector<std::string>& args);

}  // namespace qxd
