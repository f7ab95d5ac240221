#include "suite/programs/tool_restart.h"

#include <cstring>

#include "log/text_file.h"
#include "platform/paths.h"
#include "platform/spawn.h"

namespace qxd::suite {

std::string ToolPath(const std::string& appDir) { return ResolvePath(PathIn(SlashPath(appDir), "qxd")); }

long RestartTool(const std::string& appDir, const std::string& commandText, std::string& error) {
  const std::string tool = ToolPath(appDir);
  const long pid = SpawnDetached(tool, {tool, commandText});
  if (pid > 0) return pid;
  error = tool + ": " + std::strerror(static_cast<int>(-pid));
  return 0;
}

}  // namespace qxd::suite
