// Whether a systemd user timer of the scheduled maintenance is enabled for an
// installation, as far as the unit files tell (no running systemd is asked):
// an enabled timer is a link in a "timers.target.wants" folder of the user
// units, and its service runs the installation's qxd.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qxd::status {

struct EnabledTimer {
  std::string unit;    // "qxd-maintenance@media-cd.timer"
  std::string folder;  // the data folder of its instance ("/media/cd")
};

// The folders searched for user units, in systemd's order ($XDG_CONFIG_HOME
// or ~/.config first); nothing when no home is known.
std::optional<std::vector<std::string>> UserUnitFolders();

// The enabled maintenance timers whose service starts the qxd in appDir.
std::vector<EnabledTimer> EnabledMaintenanceTimers(const std::string& appDir, const std::vector<std::string>& folders);

// The path of an instance escaped as `systemd-escape --path` writes it.
std::string UnescapeInstancePath(const std::string& instance);

}  // namespace qxd::status
