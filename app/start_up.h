// Main, the start-up sequence of the tool: program folder, configuration,
// logs, screen and single-instance checks, the system database, the log and
// font settings, then the run mode chosen by the command number. It returns
// when the process is to live on (a form is loaded) or ends the process itself.
#pragma once

#include <string>

namespace qxd {

struct ProgramStart {
  std::string appDir;       // the folder of the executable, without a trailing "/"
  std::string commandLine;  // the arguments joined by single blanks, as given
};

void Main(const ProgramStart& start);

// The end step: the mouse pointer back to the default; when the engine found
// no maintenance data the process ends (releasing the lock this run holds).
void StartUpEndStep();

}  // namespace qxd
