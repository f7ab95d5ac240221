// The companion product's migration tool "QXInsLocationlChange.exe", which
// moves an installation out of the program-files folder at the completion.
#pragma once

#include <string>

namespace qxd {

// The tool's path under the program-files folder programFiles.
std::string MigrationToolPath(const std::string& programFiles);

// Whether path lies in folder (or is it), compared by whole path components
// without regard to case: "/opt/Program Files2/x" does not lie in
// "/opt/Program Files". An empty folder contains nothing.
bool PathWithinFolder(const std::string& path, const std::string& folder);

// The tool's parameter text: a double quote, the suite folder, ";", "C:\ZEPH"
// and the registry prefix (the tool expects no closing quote).
std::string MigrationToolParameters(const std::string& suiteFolder, const std::string& registryPrefix);

}  // namespace qxd
