/*
 * Finds the enabled maintenance timers by reading unit files and links alone. UserUnitFolders
 * gives the search order and EnabledMaintenanceTimers takes such a list: it picks the first
 * service template found, compares the folder of the program it starts with appDir, and only on a
 * match walks the "timers.target.wants" folder of each entry. The timer's file name carries the
 * data folder in escaped form, which UnescapeInstancePath turns back into a path.
 */
#include "suite/qxstatus/timers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qxd::status {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "qxd-maintenance@";
constexpr const char* kTimer = ".timer";

// Resolves links and dots so that two spellings of one folder compare equal. The end of the path
// need not exist; on an error the text is used as given.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

// The program of the first ExecStart line of a unit file ("" when none).
std::string ExecProgram(const std::string& unitFile) {
  std::ifstream in(unitFile);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ExecStart=", 0) != 0) continue;
    std::string command = line.substr(10);
    // systemd allows these marks before the program, also several of them: "-/opt/qxd/qxd --run"
    // gives "/opt/qxd/qxd".
    while (!command.empty() && (command[0] == '-' || command[0] == '@' || command[0] == ':' || command[0] == '+' ||
                                command[0] == '!'))
      command.erase(0, 1);
    return command.substr(0, command.find(' '));
  }
  return "";
}

// The service template the instances use: the first one found in the search order.
std::string ServiceTemplate(const std::vector<std::string>& folders) {
  std::error_code ec;
  for (const std::string& folder : folders) {
    const fs::path p = fs::path(folder) / (std::string(kPrefix) + ".service");
    if (fs::exists(p, ec)) return p.string();
  }
  return "";
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::vector<std::string>> UserUnitFolders() {
  std::string config;
  // A relative XDG_CONFIG_HOME is passed over as if it were unset, and HOME decides.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    config = x;
  else if (const char* home = std::getenv("HOME"); home && *home)
    config = std::string(home) + "/.config";
  else
    return std::nullopt;
  return std::vector<std::string>{config + "/systemd/user", "/etc/systemd/user", "/usr/local/lib/systemd/user",
                                  "/usr/lib/systemd/user"};
}

std::string UnescapeInstancePath(const std::string& instance) {
  std::string out = "/";
  for (std::size_t i = 0; i < instance.size(); ++i) {
    const char c = instance[i];
    // "data-my\x2dcd" becomes "/data/my-cd": a bare "-" is a separator, an escaped one a character
    // of a name. An incomplete escape is copied as it stands.
    if (c == '-') {
      out += '/';
    } else if (c == '\\' && i + 3 < instance.size() && instance[i + 1] == 'x' && Hex(instance[i + 2]) >= 0 &&
               Hex(instance[i + 3]) >= 0) {
      out += static_cast<char>(Hex(instance[i + 2]) * 16 + Hex(instance[i + 3]));
      i += 3;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<EnabledTimer> EnabledMaintenanceTimers(const std::string& appDir, const std::vector<std::string>& folders) {
  std::vector<EnabledTimer> found;
  const std::string service = ServiceTemplate(folders);
  if (service.empty() || Canonical(fs::path(ExecProgram(service)).parent_path().string()) != Canonical(appDir))
    return found;
  std::error_code ec;
  for (const std::string& folder : folders) {
    const fs::path wants = fs::path(folder) / "timers.target.wants";
    for (fs::directory_iterator it(wants, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const std::size_t prefix = std::string(kPrefix).size();
      // The prefix has 16 characters and the suffix 6, so a name needs at least 23: the bare
      // template is passed over, and "qxd-maintenance@media-cd.timer" leaves the 8 of "media-cd".
      if (name.rfind(kPrefix, 0) != 0 || name.size() <= prefix + 6 || name.substr(name.size() - 6) != kTimer) continue;
      // A link left pointing nowhere enables nothing.
      if (!fs::exists(it->path(), ec)) continue;
      // A timer linked in several folders is listed once.
      bool seen = false;
      for (const EnabledTimer& t : found) seen = seen || t.unit == name;
      if (!seen) found.push_back({name, UnescapeInstancePath(name.substr(prefix, name.size() - prefix - 6))});
    }
    ec.clear();
  }
  return found;
}

}  // namespace qxd::status
