/*
 * Removes one bit from a number that the user settings keep as text. KindBit turns a digit into
 * its bit; ClearPendingKind reads the number, clears the bit and stores the rest.
 */
#include "suite/programs/pending_kinds.h"

#include <cstdlib>

#include "platform/error.h"
#include "platform/text.h"
#include "settings/user_settings.h"

namespace qxd::suite {
namespace {

constexpr const char* kSection = "Mainte.Shosai";
constexpr const char* kKey = "Renzoku";

}  // namespace

// Other characters give 0, and clearing 0 changes nothing.
long KindBit(char kindDigit) {
  switch (kindDigit) {
    case '1':
      return 1;
    case '2':
      return 2;
    case '0':
      return 4;
    case '6':
      return 32;
    default:
      return 0;
  }
}

bool ClearPendingKind(const std::string& app, long bit, std::string& error) {
  try {
    // A value no program writes tells a missing key from one that is there.
    const std::string missing = "\x01";
    const std::string text = GetSetting(app, kSection, kKey, missing);
    if (text == missing) return true;
    const std::string number = Trim(text);
    char* end = nullptr;
    const long word = std::strtol(number.c_str(), &end, 10);
    // Text after the digits is refused, as in "12a", and so is blank text, which strtol would read
    // as 0.
    if (number.empty() || *end != '\0') {
      error = std::string(kKey) + " is not a whole number: \"" + text + "\"";
      return false;
    }
    // With 7 stored, clearing 2 writes 5; a bit that is not set causes no write.
    if (word & bit) SaveSetting(app, kSection, kKey, std::to_string(word & ~bit));
    return true;
  } catch (const RuntimeError& e) {
    error = std::to_string(e.Number()) + " " + e.Description();
    return false;
  }
}

}  // namespace qxd::suite
