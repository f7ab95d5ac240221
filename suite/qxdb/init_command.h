// "qxdb init": sets up a new installation in the tool's folder.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qxd::admin {

extern const char* const kInitHelp;

// args: the arguments after "init". Exit status as qxdb's.
int RunInit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qxd::admin
