// The tool is two files: the launcher qxd, which links no Qt, and the program
// module beside it, which the launcher loads and runs. The launcher has
// start-up's password checks made (in a child process) before it loads the
// module, whose libraries (Qt's among them) take milliseconds to load; the
// module's opens take those answers.
#pragma once

#include <cstddef>

namespace qxd {

inline constexpr const char* kProgramModuleName = "qxd-program.so";
inline constexpr const char* kProgramEntryName = "qxd_program_main";
// Raised whenever Launch changes: a module of another build refuses to run.
inline constexpr int kLaunchVersion = 1;

struct Launch {
  int version;                                                // kLaunchVersion of the launcher
  int (*answer)(const unsigned char* key, std::size_t size);  // where the checks answer, or null
  const char* checkedAppDir;                                  // whose checks it started, or null
};

using ProgramEntry = int (*)(int argc, char** argv, const Launch* launch);

}  // namespace qxd
