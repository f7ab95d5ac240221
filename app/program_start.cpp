/*
 * Finds the program folder by text work on argv[0], falling back to the kernel's link to the
 * running executable.
 */
#include "app/program_start.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/command_line.h"

namespace qxd {

std::string ProgramFolderOf(const std::string& programPath) {
  std::filesystem::path p(programPath);
  std::error_code ec;
  // Started as ./bin/qxd in /opt, the path becomes /opt/./bin/qxd and the folder /opt/bin.
  if (p.is_relative()) p = std::filesystem::current_path(ec) / p;
  std::string folder = p.lexically_normal().parent_path().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

ProgramStart ProgramStartOf(int argc, char** argv) {
  ProgramStart start;
  const std::string argv0 = argc > 0 && argv[0] ? argv[0] : "";
  if (argv0.find('/') != std::string::npos) {
    start.appDir = ProgramFolderOf(argv0);
  } else {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the text is built from its count; zero or a failure
    // gives ".".
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    start.appDir = n > 0 ? ProgramFolderOf(std::string(buf, static_cast<std::size_t>(n))) : ".";
  }
  start.commandLine = CommandText(argc, argv);
  return start;
}

}  // namespace qxd
