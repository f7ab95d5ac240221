// Where a stand-in finds the installation it belongs to. Programs in the
// tool's folder use their own folder; programs started from a data folder (the
// updaters) use QXD_APPDIR, which the tool sets for the programs it starts.
#pragma once

#include <string>

namespace qxd::suite {

// The folder of the running executable.
std::string OwnFolder();

// $QXD_APPDIR when set and not empty, else fallback.
std::string ToolFolderFromEnvironment(const std::string& fallback);

// The settings application name of the installation in appDir ("QX" with no
// configuration file there).
std::string SettingsAppNameOf(const std::string& appDir);

}  // namespace qxd::suite
