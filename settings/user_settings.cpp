/*
 * Turns an application and section into one key path and runs each operation on a pooled
 * connection to the user hive, read-only for reads and writable for changes. Blank names make a
 * read fall back to its default or an empty map, while a change throws before the hive is touched.
 */
#include "settings/user_settings.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "platform/error.h"
#include "platform/text.h"
#include "settings/hive.h"
#include "settings/hive_pool.h"
#include "settings/hive_locations.h"

namespace qxd {

namespace {

constexpr const char* kSettingsRoot = "Software\\VB and VBA Program Settings";

void RequireNames(const std::string& app, const std::string& section) {
  // Trim serves the test only: " Mainte " passes and keeps its blanks in the key path.
  if (Trim(app).empty() || Trim(section).empty())
    throw RuntimeError(err::kInvalidCall, ErrorDescription(err::kInvalidCall));
}

HiveOptions ReadOnly() {
  HiveOptions ro;
  ro.readOnly = true;
  return ro;
}

// Nothing to delete without a hive file; deleting must not create one.
bool HiveFileExists(const std::string& path) {
  std::error_code ec;
  // A check that fails counts as an existing file, so the deletion goes on to the hive instead of
  // silently doing nothing.
  return std::filesystem::exists(path, ec) || ec;
}

}  // namespace

std::string SettingsKeyPath(const std::string& app, const std::string& section) {
  return std::string(kSettingsRoot) + "\\" + app + "\\" + section;
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& deflt) {
  if (Trim(app).empty() || Trim(section).empty()) return deflt;
  auto v = PooledHive(UserHivePath(), ReadOnly()).Read(SettingsKeyPath(app, section), key);
  // A stored empty text is returned as it is; deflt stands in only when no value was read.
  return v ? v->DataText() : deflt;
}

std::map<std::string, std::string> GetAllSettings(const std::string& app, const std::string& section) {
  std::map<std::string, std::string> settings;
  if (Trim(app).empty() || Trim(section).empty()) return settings;
  // Of names that become equal in lower case, emplace keeps the first.
  for (const HiveValue& v : PooledHive(UserHivePath(), ReadOnly()).Values(SettingsKeyPath(app, section)))
    settings.emplace(LCase(v.name), v.DataText());
  return settings;
}

void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
  RequireNames(app, section);
  PooledHive(UserHivePath()).WriteText(SettingsKeyPath(app, section), key, value);
}

void DeleteSetting(const std::string& app, const std::string& section) {
  RequireNames(app, section);
  if (!HiveFileExists(UserHivePath())) return;
  // A read finds most deletions empty (start-up's of the detail settings) without taking the write
  // lock, and on the connection the reads before it opened: a writable one is opened only to delete.
  if (PooledHive(UserHivePath(), ReadOnly()).KeyExists(SettingsKeyPath(app, section)))
    PooledHive(UserHivePath()).DeleteKey(SettingsKeyPath(app, section));
}

void DeleteSetting(const std::string& app, const std::string& section, const std::string& key) {
  RequireNames(app, section);
  if (!HiveFileExists(UserHivePath())) return;
  // Unlike the section's deletion, this asks for the writable connection even when the key is
  // missing.
  PooledHive(UserHivePath()).DeleteValue(SettingsKeyPath(app, section), key);
}

}  // namespace qxd
