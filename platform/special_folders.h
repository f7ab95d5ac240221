// Where the special folders of the suite lie on this system. Each can be set
// by an environment variable (so tests never touch a real home):
//   0  desktop                  QXD_DESKTOP_DIR, else the XDG desktop folder
//   35 common application data  QXD_COMMON_APPDATA_DIR, else the XDG data home
//   38 programs                 QXD_PROGRAMS_DIR, else /opt
#pragma once

#include <optional>
#include <string>

namespace qxd {

// The folder's path without a trailing "/" ("" when this system gives it no
// path); nothing for a folder number the tool does not know.
std::optional<std::string> SpecialFolderLocation(int folder);

}  // namespace qxd
