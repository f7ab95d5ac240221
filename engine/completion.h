// The completion of a maintenance: what each edition group records and shows
// when nothing is left to run, and how the tool then ends.
#pragma once

#include <string>

namespace qxd {

// mode: 7 or -2 (it names the failure message of a restart that fails); path:
// the data folder. Every path ends the process (EndProgram).
[[noreturn]] void CompleteMaintenance(short mode, const std::string& path);

}  // namespace qxd
