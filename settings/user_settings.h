// The per-user application settings shared with the suite's other programs:
// one text value per (application, section, key), kept in the user hive under
// "Software\VB and VBA Program Settings\<application>\<section>". Sections and
// keys compare without regard to case.
//
// Failures of the hive (damaged file, locked beyond the wait, folder that
// cannot be created) throw RuntimeError.
#pragma once

#include <map>
#include <string>

namespace qxd {

// The hive key of an application's section.
std::string SettingsKeyPath(const std::string& app, const std::string& section);

// The stored text, or deflt when the key (or the hive) does not exist.
std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& deflt = "");
// Every key of the section with its text, by the key's name in lower case
// (empty when the section or the hive does not exist).
std::map<std::string, std::string> GetAllSettings(const std::string& app, const std::string& section);
// Stores value as text, creating the section as needed.
void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);
// Removes the section with all its keys; a missing section is no error.
void DeleteSetting(const std::string& app, const std::string& section);
// Removes one key of the section; a missing key is no error.
void DeleteSetting(const std::string& app, const std::string& section, const std::string& key);

}  // namespace qxd
