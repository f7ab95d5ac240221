// Starting a program detached from this process: its own session, stdin,
// stdout and stderr on /dev/null, no other descriptor inherited (but the one
// a PassDescriptor names), default signal handling, the working folder and
// environment of this process.
#pragma once

#include <string>
#include <vector>

namespace qxd {

// Runs path with the arguments args (args[0] is the program's own name).
// The process id on success; minus the errno of the failed step otherwise
// (the exec's errno when the program could not be run).
long SpawnDetached(const std::string& path, const std::vector<std::string>& args);

// While alive, the programs SpawnDetached starts (so also those the shell
// starts) inherit fd under its own number. -1 passes nothing.
class PassDescriptor {
 public:
  explicit PassDescriptor(int fd);
  ~PassDescriptor();
  PassDescriptor(const PassDescriptor&) = delete;
  PassDescriptor& operator=(const PassDescriptor&) = delete;

 private:
  int before_;
};

}  // namespace qxd
