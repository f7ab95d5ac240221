// Reading single values of the machine-wide settings (set by the installation
// or the administrator with qxreg), and of the per-user ones, by registry root.
#pragma once

#include <string>

namespace qxd {

using RegistryRoot = unsigned long;
constexpr RegistryRoot HKEY_CURRENT_USER = 0x80000001UL;   // the user hive
constexpr RegistryRoot HKEY_LOCAL_MACHINE = 0x80000002UL;  // the machine hive

// Value types of RegGetValue.
constexpr long kRegText = 1;    // text, at most 255 bytes in CP932
constexpr long kRegNumber = 4;  // 32-bit number, given as at least five digits ("00007")

// The value valueName of key subKey (a trailing "\" is allowed) below root, or
// defaultValue when it cannot be read: no hive, no key or value, a value of the
// other kind, a text longer than 255 CP932 bytes, an unknown root, a damaged or
// locked hive. Text is given as the system's code page would give it (characters
// CP932 lacks become "?") up to its first NUL. Another valueType is reported and
// gives defaultValue. Never throws.
std::string RegGetValue(RegistryRoot root, const std::string& subKey, const std::string& valueName, long valueType,
                        const std::string& defaultValue);

}  // namespace qxd
