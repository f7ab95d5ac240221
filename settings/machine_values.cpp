/*
 * Reads one registry-style value as text and falls back to defaultValue when it cannot: unknown
 * type or root, missing value, another kind, text too long, or an exception during the read. Reads
 * go through a pooled read-only hive, so a missing file counts as a missing value.
 */
#include "settings/machine_values.h"

#include <cstdio>
#include <exception>

#include "log/messages.h"
#include "platform/error.h"
#include "platform/text.h"
#include "settings/hive.h"
#include "settings/hive_pool.h"
#include "settings/hive_locations.h"

namespace qxd {

namespace {

constexpr std::size_t kTextBuffer = 256;  // bytes, the terminating NUL included

std::string HivePathOf(RegistryRoot root) {
  if (root == HKEY_LOCAL_MACHINE) return MachineHivePath();
  if (root == HKEY_CURRENT_USER) return UserHivePath();
  return "";
}

}  // namespace

std::string RegGetValue(RegistryRoot root, const std::string& subKey, const std::string& valueName, long valueType,
                        const std::string& defaultValue) {
  if (valueType != kRegText && valueType != kRegNumber) {
    ReportUnexpectedSelect("qxglob", 5, "reggetvalue", "lngtype", std::to_string(valueType));
    return defaultValue;
  }
  std::string path = HivePathOf(root);
  if (path.empty()) return defaultValue;
  try {
    HiveOptions ro;
    ro.readOnly = true;
    auto v = PooledHive(path, ro).Read(subKey, valueName);
    if (!v) return defaultValue;
    if (valueType == kRegText) {
      if (v->kind != HiveKind::Text) return defaultValue;
      std::string ansi = ToCp932(v->text);
      // The size is counted in code page 932 bytes, before the cut at a NUL: 255 bytes pass, 256
      // give the default.
      if (ansi.size() >= kTextBuffer) return defaultValue;
      std::size_t nul = ansi.find('\0');
      if (nul != std::string::npos) ansi.resize(nul);
      return FromCp932(ansi);
    }
    if (v->kind != HiveKind::Number) return defaultValue;
    char digits[16];
    // Pads to five digits: 42 becomes "00042", while 123456 keeps its six.
    std::snprintf(digits, sizeof digits, "%05lu", static_cast<unsigned long>(v->number));
    return digits;
  } catch (const std::exception&) {
    return defaultValue;
  }
}

}  // namespace qxd
