/*
 * Turns a folder number into a path: a non-empty environment variable wins, then a Qt standard
 * location or a fixed path.
 */
#include "platform/special_folders.h"

#include <QStandardPaths>
#include <cstdlib>

namespace qxd {
namespace {

std::string FromEnv(const char* name) {
  // getenv gives null for an unset variable; callers see unset and empty alike and take the
  // fallback.
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The size test keeps a lone "/", while "/opt//" becomes "/opt".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::optional<std::string> SpecialFolderLocation(int folder) {
  std::string path;
  switch (folder) {
    case 0:
      path = FromEnv("QXD_DESKTOP_DIR");
      if (path.empty()) path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
      break;
    case 35:
      path = FromEnv("QXD_COMMON_APPDATA_DIR");
      if (path.empty()) path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
      break;
    case 38:
      path = FromEnv("QXD_PROGRAMS_DIR");
      if (path.empty()) path = "/opt";
      break;
    default:
      return std::nullopt;
  }
  return WithoutTrailingSlash(path);
}

}  // namespace qxd
