/*
 * Text helpers for numbered data folders and for the folder that holds the tool's own.
 */
#include "engine/maintenance_kind.h"

#include "engine/han_call.h"
#include "log/run_state.h"
#include "platform/text.h"

namespace qxd {

std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

std::string SuiteFolder() {
  const std::string& app = Run().AppDir;
  const std::size_t chars = CharCount(app);
  // Cuts four characters: "/opt/zef" gives "/opt/", and four or fewer give "/".
  return (chars > 4 ? Left(app, chars - 4) : std::string()) + "/";
}

}  // namespace qxd
