/*
 * Builds the migration tool's path and parameters, and tests by whole components whether a path
 * lies in a folder.
 */
#include "engine/migration_tool.h"

#include <vector>

#include "log/text_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {

std::string MigrationToolPath(const std::string& programFiles) {
  return PathIn(SlashPath(programFiles), "QXInsLocationlChange/QXInsLocationlChange.exe");
}

bool PathWithinFolder(const std::string& path, const std::string& folder) {
  const std::vector<std::string> inner = PathComponents(SlashPath(path));
  const std::vector<std::string> outer = PathComponents(SlashPath(folder));
  // Without these checks an empty folder would skip the loop and contain everything, and a deeper
  // one would index past inner.
  if (outer.empty() || outer.size() > inner.size()) return false;
  for (std::size_t i = 0; i < outer.size(); ++i)
    if (LCase(inner[i]) != LCase(outer[i])) return false;
  return true;
}

std::string MigrationToolParameters(const std::string& suiteFolder, const std::string& registryPrefix) {
  // registryPrefix follows "C:\ZEPH" directly, so it must bring any separator itself.
  return "\"" + suiteFolder + ";" + "C:\\ZEPH" + registryPrefix;
}

}  // namespace qxd
