// Where an installation keeps what qxstatus shows: the settings application
// name and the log folders follow the "レジストリ" prefix of QX.ini /
// QXsys.ini in the tool's folder, as the tool's own start-up takes them.
#pragma once

#include <string>
#include <vector>

namespace qxd::status {

struct Locations {
  std::string appDir;
  std::string prefix;    // "レジストリ"
  std::string appName;   // prefix + "QX"
  std::string stateDir;  // <common application data>/Norvale/メンテナンス/QX<prefix>
  std::string logDir;    // stateDir + "/QXD"
  std::vector<std::string> problems;  // configuration files that could not be read
};

// Reads the configuration of the installation in appDir (a key the files do
// not know passes without a message).
Locations LocationsOf(const std::string& appDir);

}  // namespace qxd::status
