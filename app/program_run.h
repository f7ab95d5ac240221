// The whole run of the qxd program in this process: start-up, then the life
// of the process while a form is loaded, then the end. An error that no
// procedure handled is shown and ends the run.
#pragma once

#include "app/start_up.h"

namespace qxd {

// Never returns: every way out ends the process through EndProgram (a test's
// ending throws ProgramEnded with the exit code).
[[noreturn]] void RunQxdProgram(const ProgramStart& start);

}  // namespace qxd
