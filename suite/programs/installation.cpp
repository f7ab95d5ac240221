/*
 * Passes the folder and settings name lookups on to qxs and reads QXD_APPDIR itself, an empty
 * value counting as unset.
 */
#include "suite/programs/installation.h"

#include <cstdlib>

#include "suite/qxs/settings_app.h"

namespace qxd::suite {

std::string OwnFolder() { return qxs::OwnFolder(); }

std::string ToolFolderFromEnvironment(const std::string& fallback) {
  const char* dir = std::getenv("QXD_APPDIR");
  return dir && *dir ? std::string(dir) : fallback;
}

std::string SettingsAppNameOf(const std::string& appDir) { return qxs::SettingsAppNameIn(appDir); }

}  // namespace qxd::suite
