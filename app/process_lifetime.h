// The life of the process after start-up: it goes on while any form is
// loaded, shown or hidden (a hidden start form of a scheduled run keeps it
// alive), and ends when the last one has been unloaded, or when the system
// asks it to end (SIGTERM at a service stop, SIGHUP at a logout, SIGINT).
#pragma once

namespace qxd {

// Handles the application's events until no form is loaded.
void RunWhileFormsLoaded();

// From here on SIGTERM, SIGHUP and SIGINT end the process through
// EndOnSignal, from the event loop (the signal handler itself only writes to
// a pipe that the loop watches). Needs the application object.
void EndOnSignals();

// The end the signal asked for, as the other ends of the tool: what this
// process holds is released (the "Maintenance" lock unless a started program
// carries the maintenance on, the scheduled-run flag of a start that had not
// begun its run), a run-log line names the signal, and the process ends as
// the signal would have ended it.
[[noreturn]] void EndOnSignal(int signo);

}  // namespace qxd
