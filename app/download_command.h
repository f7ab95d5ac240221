// qxd-download: the differential download and the user-information report of
// an installation without a window, for a terminal or a timer. It starts the
// installation as the tool does (configuration, logs, secrets, the database
// session), holds the download lock for its whole run, and runs the same
// session as the transfer window (M001Down) with the console as its host.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/download_console.h"

namespace qxd {

namespace download_exit {
constexpr int kDone = 0;      // the new files are in the folder
constexpr int kFailed = 1;    // an error or an interruption; the lines on the error stream say which
constexpr int kUsage = 2;     // wrong arguments
constexpr int kLocked = 3;    // a maintenance or another download holds the lock
constexpr int kUpToDate = 4;  // the server had nothing newer than the last update taken
}  // namespace download_exit

// The meaning of an exit code, as the end line and the run log give it.
const char* DownloadExitMeaning(int code);

struct DownloadOptions {
  std::optional<short> server;  // 1 in-house, 2 public; nothing: in-house in an in-house installation
  std::string folder;           // "": "Mainte.Dir" of the settings
};

enum class DownloadArguments { Run, Help, Wrong };

DownloadArguments ParseDownloadArguments(const std::vector<std::string>& args, DownloadOptions& options,
                                         std::string& error);
std::string DownloadUsage();

// The whole run on the installation of appDir; the exit code. interrupted is
// asked while the session waits (a signal to stop).
int RunDownloadCommand(const std::string& appDir, const DownloadOptions& options, DownloadConsole& console,
                       const std::function<bool()>& interrupted);

}  // namespace qxd
