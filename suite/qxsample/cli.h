// The sample data builder's command line, runnable in-process by tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qxd::sample {

// Runs one command; 0 on success, 1 when writing fails, 2 on a usage error.
int RunQxsample(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qxd::sample
