#include "platform/display_present.h"

#include <cstdlib>
#include <string>

namespace qxd {
namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

bool HasDisplay() {
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return true;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || !*platform) return false;
  const std::string p = platform;
  return p.rfind("xcb", 0) != 0 && p.rfind("wayland", 0) != 0;
}

}  // namespace qxd
