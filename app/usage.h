// The usage text of the qxd program and the check of its arguments.
#pragma once

#include <string>
#include <vector>

namespace qxd {

std::string QxdUsage();
// "qxd (qxd) <version>" and a line end.
std::string QxdVersion();

enum class ArgumentsVerdict { Run, Help, Version, Wrong };

// "--help" as the first argument asks for the usage, "--version" for the version; any other first argument
// beginning with "--" is wrong (the suite's command texts never begin so).
ArgumentsVerdict CheckQxdArguments(const std::vector<std::string>& args);

}  // namespace qxd
