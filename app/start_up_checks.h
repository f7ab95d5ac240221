// The two password checks of start-up (the workgroup user, the system
// database) take most of its time by design: they are started on threads of
// their own as soon as the folder of the executable is known (by the launcher,
// in a child process of its own: app/checks_in_child.h), so they run beside
// the loading of the program and the rest of start-up; the workspace and the
// system database then take their answers. Nothing here
// shows, logs or ends anything: what start-up shows and when stays its own.
#pragma once

#include <string>

namespace qxd {

// Starts both checks for the installation in appDir (once per folder).
void StartPasswordChecksAhead(const std::string& appDir);
// The checks for appDir were started elsewhere in the process (the launcher,
// whose answers the opens ask for): none are started here for it.
void NoteChecksStartedAhead(const std::string& appDir);

}  // namespace qxd
