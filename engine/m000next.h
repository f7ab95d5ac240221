// M000Next, the completion step: starts the program that applies the chosen
// kind, or completes the maintenance.
#pragma once

#include <string>

namespace qxd {

// mode: the outcome code; ren: "r" or ""; path: the data folder.
void M000Next(short mode, const std::string& ren, const std::string& path);

}  // namespace qxd
