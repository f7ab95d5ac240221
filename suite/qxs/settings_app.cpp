/*
 * Locates the program's own folder, derives the settings' application name from the configuration
 * there, and writes the completion value under that name.
 */
#include "suite/qxs/settings_app.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/quiet_dialogs.h"
#include "settings/config_files.h"
#include "settings/user_settings.h"

namespace qxd::qxs {

std::string SettingsAppNameIn(const std::string& appDir) {
  // Declared before guard, so it outlives the override that refers to it; both stay in place while
  // the files are read.
  QuietDialogs quiet;
  PortOverride<Dialogs> guard(DialogsPort(), quiet);
  const ConfigValues values = ReadConfigFiles(appDir);
  return values.RegistryPrefix + "QX";
}

std::string OwnFolder() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  // readlink adds no terminating zero, hence the explicit length below. On failure the current
  // directory stands in.
  if (n <= 0) return ".";
  return ParentOf(std::string(buf, static_cast<std::size_t>(n)));
}

// Turns a RuntimeError into false; other exceptions pass through.
bool WriteCompletion(const std::string& appName, const std::string& value) {
  try {
    SaveSetting(appName, "Mainte", "Mainte.End", value);
    return true;
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "QXS: Mainte.End not written: %ld %s\n", e.Number(), e.Description().c_str());
    return false;
  }
}

}  // namespace qxd::qxs
