// The steps of the tool's start-up that the download command shares: the
// configuration files, the log folders with the run and trace logs, and the
// run-log setting. Both programs start an installation the same way.
#pragma once

namespace qxd {

// QX.ini and QXsys.ini of AppDir into the run state.
void ReadConfiguration();
// Values the configuration files gave in a form the tool cannot use are named
// in the run log once it can be written.
void LogConfigurationProblems();
// LogDir and StateDir of the installation, created; the trace log opened when
// "Test.txt" lies in AppDir.
void SetUpLogs();
// "Mainte.log" of section "Mainte" into RunLogPerWeekday; false when the
// settings could not be read (the value then stays as the read left it).
bool ReadRunLogSetting();

}  // namespace qxd
