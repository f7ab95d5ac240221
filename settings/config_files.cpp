#include "settings/config_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "log/exists.h"
#include "log/messages.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "platform/text.h"

namespace qxd {
namespace {

ConfigValues& Stored() {
  static ConfigValues values;
  return values;
}

// A whole number as the files write it: blanks around it allowed, an optional
// sign, decimal digits, within 32 bits.
std::optional<long> WholeNumber(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  for (std::size_t j = i; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return std::nullopt;
  errno = 0;
  const long long n = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return std::nullopt;
  return static_cast<long>(n);
}

// The prefix becomes part of folder names and of the settings application
// name, so it may not leave its folder.
bool UsablePrefix(const std::string& prefix) {
  for (unsigned char c : prefix)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

template <typename T>
void SetWhole(const std::string& key, const std::string& value, long low, long high, std::optional<T>& target,
              ConfigValues& values) {
  const auto n = WholeNumber(value);
  if (n && *n >= low && *n <= high)
    target = static_cast<T>(*n);
  else
    values.rejected.push_back(key);
}

// Handles one entry; false when the file does not know the key.
bool Entry(const std::string& key, const std::string& value, bool system, ConfigValues& values) {
  namespace k = config_key;
  if (key == k::kRegistry) {
    if (UsablePrefix(value))
      values.RegistryPrefix = value;
    else
      values.rejected.push_back(key);
  } else if (key == k::kDownload) {
    SetWhole(key, value, INT_MIN, INT_MAX, values.Download, values);
  } else if (key == k::kManifest) {
    SetWhole(key, value, INT_MIN, INT_MAX, values.Manifest, values);
  } else if (key == k::kStart) {
    SetWhole(key, value, INT_MIN, INT_MAX, values.Start, values);
  } else if (system) {
    return key == k::kKubun || key == k::kTokushu || key == k::kMaintenance;
  } else if (key == k::kEdition) {
    SetWhole(key, value, 0, 19, values.EditionNo, values);
  } else if (key == k::kCustomer) {
    SetWhole(key, value, 0, 999999, values.CustomerNo, values);
  } else if (key == k::kInHouse) {
    std::optional<long> flag;
    SetWhole(key, value, INT_MIN, INT_MAX, flag, values);
    if (flag) values.InHouseMode = *flag != 0;
  } else if (key == k::kSupportServer) {
    values.SupportServer = value;
  } else if (key == k::kFtpInHouse) {
    values.FtpServerInHouse = value;
  } else if (key == k::kFtpPublic) {
    values.FtpServerPublic = value;
  } else {
    return false;
  }
  return true;
}

// The suite's files are a few lines long; one far longer is no configuration
// and is skipped like a file that cannot be read.
constexpr std::size_t kConfigMaxBytes = 1u << 20;

void ReadFile(const std::string& path, bool system, ConfigValues& values) {
  const auto bytes = ReadFileBytes(path, kConfigMaxBytes);
  if (!bytes) {
    values.unreadable.push_back(path);
    return;
  }
  ReadConfigText(*bytes, system, values);
}

}  // namespace

void ReadConfigText(const std::string& bytes, bool system, ConfigValues& values) {
  for (const std::string& raw : SplitLines(bytes)) {
    // "=" and the line ends are single bytes that no CP932 character contains.
    const std::size_t eq = raw.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = FromCp932(raw.substr(0, eq));
    const std::string value = FromCp932(raw.substr(eq + 1));
    if (Entry(key, value, system, values)) continue;
    if (system)
      ReportUnexpectedSelect("qxmodu", 12, "main", "ftx0", key);
    else
      ReportUnexpectedSelect("qxdmodu", 4, "main", "ftx0", key);
  }
}

ConfigValues ReadConfigFiles(const std::string& appDir) {
  ConfigValues values;
  const std::string main = PathIn(appDir, "QX.ini");
  if (FileExists(main)) ReadFile(main, false, values);
  const std::string system = PathIn(appDir, "QXsys.ini");
  if (FileMatchExists(system)) ReadFile(system, true, values);
  return values;
}

void ApplyConfig(const ConfigValues& values) {
  RunState& run = Run();
  run.RegistryPrefix = values.RegistryPrefix;
  run.SettingsAppName = values.RegistryPrefix + "QX";
  if (values.EditionNo) run.EditionNo = *values.EditionNo;
  if (values.CustomerNo) run.CustomerNo = *values.CustomerNo;
  if (values.InHouseMode) run.InHouseMode = *values.InHouseMode;
  Stored() = values;
}

const ConfigValues& TheConfig() { return Stored(); }

}  // namespace qxd
