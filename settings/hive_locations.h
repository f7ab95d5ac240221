// Where the two hives lie. The user hive stands in for the per-user registry,
// the machine hive for the machine-wide one; each path can be overridden by an
// environment variable (tests, unusual installations).
#pragma once

#include <string>

namespace qxd {

// $QXD_USER_HIVE, else $XDG_CONFIG_HOME (or ~/.config) + "/tallyra/user-hive.db".
std::string UserHivePath();
// $QXD_MACHINE_HIVE, else "/etc/tallyra/machine-hive.db".
std::string MachineHivePath();

}  // namespace qxd
