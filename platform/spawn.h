// Starting a program detached from this process: its own session, stdin,
// stdout and stderr on /dev/null, no other descriptor inherited, default
// signal handling, the working folder and environment of this process.
#pragma once

#include <string>
#include <vector>

namespace qxd {

// Runs path with the arguments args (args[0] is the program's own name).
// The process id on success; minus the errno of the failed step otherwise
// (the exec's errno when the program could not be run).
long SpawnDetached(const std::string& path, const std::vector<std::string>& args);

}  // namespace qxd
