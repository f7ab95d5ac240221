// The trace log: a detailed file of one run, written only while "Test.txt"
// lies beside the executable. It is opened once at start-up and stays open
// until the process ends; every line reaches the file at once, so a crash
// loses nothing.
#pragma once

#include <string>

namespace qxd {

// When "Test.txt" exists in AppDir, creates (or empties) "QXD_yymmdd-hhmmss.log"
// in LogDir, named for the time now, and keeps it open. True when it is open.
// A file that cannot be created leaves the trace log closed.
bool TraceLogOpen();
// Writes the time of day & text (text begins with "," and the writer's tag)
// as one line while the trace log is open; control characters of text are
// replaced (OneLogLine), so one call is always one line.
void TraceLog(const std::string& text);
// Closes the trace log and marks it as not open (before every end of the process).
void TraceLogClose();
bool TraceLogIsOpen();
// The path of the open trace log ("" when closed).
std::string TraceLogPath();

}  // namespace qxd
