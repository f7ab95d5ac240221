/*
 * Builds the two hive paths from the environment, which is read again on each call; a variable
 * that is set but empty counts as unset.
 */
#include "settings/hive_locations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace qxd {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

}  // namespace

std::string UserHivePath() {
  if (std::string p = Env("QXD_USER_HIVE"); !p.empty()) return p;
  std::string config = Env("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME such as "conf" is ignored, as the XDG rules ask, so it cannot tie
  // the hive to the working directory.
  if (config.empty() || config[0] != '/') config = HomeDir() + "/.config";
  return config + "/tallyra/user-hive.db";
}

std::string MachineHivePath() {
  if (std::string p = Env("QXD_MACHINE_HIVE"); !p.empty()) return p;
  return "/etc/tallyra/machine-hive.db";
}

}  // namespace qxd
