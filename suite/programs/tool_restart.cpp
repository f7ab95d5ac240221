#include "suite/programs/tool_restart.h"

#include <cstring>

#include "log/text_file.h"
#include "platform/paths.h"
#include "platform/spawn.h"
#include "sys/hand_over_lock.h"

namespace qxd::suite {

std::string ToolPath(const std::string& appDir) { return ResolvePath(PathIn(SlashPath(appDir), "qxd")); }

long RestartTool(const std::string& appDir, const std::string& commandText, std::string& error) {
  const std::string tool = ToolPath(appDir);
  // The maintenance this program carried goes on with the tool: so does its hand-over lock.
  PassDescriptor pass(HandOverDescriptorIn(appDir));
  const long pid = SpawnDetached(tool, {tool, commandText});
  if (pid > 0) return pid;
  error = tool + ": " + std::strerror(static_cast<int>(-pid));
  return 0;
}

}  // namespace qxd::suite
