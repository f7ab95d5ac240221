/*
 * Derives the settings application name and the log folders of an installation from its configured
 * prefix.
 */
#include "suite/qxstatus/locations.h"

#include "log/text_file.h"
#include "platform/quiet_dialogs.h"
#include "platform/special_folders.h"
#include "settings/config_files.h"

namespace qxd::status {
namespace {

// The shell's special folder 35, the common application data folder.
constexpr int kCommonAppData = 35;

}  // namespace

Locations LocationsOf(const std::string& appDir) {
  QuietDialogs quiet;
  // Boxes raised while the configuration is read go to quiet, which must outlive guard.
  PortOverride<Dialogs> guard(DialogsPort(), quiet);
  const ConfigValues values = ReadConfigFiles(appDir);
  Locations l;
  l.appDir = appDir;
  l.prefix = values.RegistryPrefix;
  l.appName = l.prefix + "QX";
  for (const std::string& file : values.unreadable) l.problems.push_back(file + " could not be read");
  const std::string common = SpecialFolderLocation(kCommonAppData).value_or("");
  // The prefix changes sides: "A" gives the application name "AQX" but the folder "QXA".
  l.stateDir = PathIn(common, "Norvale/メンテナンス/QX" + l.prefix);
  l.logDir = PathIn(l.stateDir, "QXD");
  return l;
}

}  // namespace qxd::status
