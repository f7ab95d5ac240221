// The two password checks of start-up (the workgroup user, the system
// database) take most of its time by design: they are started on threads of
// their own as soon as the folder of the executable is known, so they run
// beside the rest of start-up (platform, configuration, logs, settings, fonts);
// the workspace and the system database then take their answers. Nothing here
// shows, logs or ends anything: what start-up shows and when stays its own.
#pragma once

#include <string>

namespace qxd {

// Starts both checks for the installation in appDir (once per folder).
void StartPasswordChecksAhead(const std::string& appDir);

}  // namespace qxd
