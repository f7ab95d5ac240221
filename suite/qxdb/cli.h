// The admin tool's command line, runnable in-process by tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qxd::admin {

// Runs one command; 0 on success, 1 on an engine error (shown as its number
// and description), 2 on a usage error.
int RunQxdb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qxd::admin
