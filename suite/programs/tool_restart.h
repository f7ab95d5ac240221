// Starting the tool of an installation again, as the suite's programs do when
// they have done their part of a maintenance ("qxd -1" to go on with the next
// kind, "qxd -3 ..." to have the detail-settings program started again).
#pragma once

#include <string>

namespace qxd::suite {

// The tool's executable in appDir: "qxd", found without regard to case.
std::string ToolPath(const std::string& appDir);

// Starts the tool detached with commandText as its one argument (the whole
// parameter text, as the shell passes it), handing it the hand-over lock this
// program inherited from the tool. Its process id, or 0 with error
// saying why it could not be started.
long RestartTool(const std::string& appDir, const std::string& commandText, std::string& error);

}  // namespace qxd::suite
