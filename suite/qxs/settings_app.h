// Where the detail-settings program keeps its completion report: section
// "Mainte", key "Mainte.End" of the suite's per-user settings.
#pragma once

#include <string>

namespace qxd::qxs {

// The application name of the suite's settings: the "レジストリ" prefix of
// QX.ini / QXsys.ini in appDir followed by "QX" ("QX" without the files).
// Keys of the files that this program does not know are passed over quietly.
std::string SettingsAppNameIn(const std::string& appDir);

// The folder of the running executable.
std::string OwnFolder();

// Writes value as "Mainte.End" of section "Mainte"; false (with a line on
// stderr) when the settings cannot be written.
bool WriteCompletion(const std::string& appName, const std::string& value);

}  // namespace qxd::qxs
