#include "settings/user_settings.h"

#include <filesystem>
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
  if (Trim(app).empty() || Trim(section).empty())
    throw RuntimeError(err::kInvalidCall, ErrorDescription(err::kInvalidCall));
}

// Nothing to delete without a hive file; deleting must not create one.
bool HiveFileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) || ec;
}

}  // namespace

std::string SettingsKeyPath(const std::string& app, const std::string& section) {
  return std::string(kSettingsRoot) + "\\" + app + "\\" + section;
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& deflt) {
  if (Trim(app).empty() || Trim(section).empty()) return deflt;
  HiveOptions ro;
  ro.readOnly = true;
  auto v = PooledHive(UserHivePath(), ro).Read(SettingsKeyPath(app, section), key);
  return v ? v->DataText() : deflt;
}

void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
  RequireNames(app, section);
  PooledHive(UserHivePath()).WriteText(SettingsKeyPath(app, section), key, value);
}

void DeleteSetting(const std::string& app, const std::string& section) {
  RequireNames(app, section);
  if (!HiveFileExists(UserHivePath())) return;
  Hive& hive = PooledHive(UserHivePath());
  // A read finds most deletions empty (start-up's of the detail settings) without taking the write lock.
  if (hive.KeyExists(SettingsKeyPath(app, section))) hive.DeleteKey(SettingsKeyPath(app, section));
}

void DeleteSetting(const std::string& app, const std::string& section, const std::string& key) {
  RequireNames(app, section);
  if (!HiveFileExists(UserHivePath())) return;
  PooledHive(UserHivePath()).DeleteValue(SettingsKeyPath(app, section), key);
}

}  // namespace qxd
