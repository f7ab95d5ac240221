// One of the suite's programs, as its executable's name says (programs.h):
// Qx.exe, UW.Tallyra.exe, qxu.exe, qxAddin.exe, ZEPH_ONLINE.exe or
// QXInsLocationlChange.exe. "--help" prints what the program does and how
// tests steer it.
#include <unistd.h>

#include <clocale>
#include <cstdio>

#include "platform/command_line.h"
#include "platform/paths.h"
#include "suite/programs/programs.h"

namespace {

std::string OwnName() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? qxd::NameOf(std::string(buf, static_cast<std::size_t>(n))) : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  using namespace qxd::suite;
  const std::string name = OwnName();
  const ProgramInfo* info = ProgramNamed(name);
  if (!info) {
    std::fprintf(stderr, "%s: not a name of the suite's programs (see suite/programs/programs.h)\n", name.c_str());
    return status::kUsage;
  }
  const std::string commandText = qxd::CommandText(argc, argv);
  if (commandText == "--help") {
    PrintHelp(*info);
    return status::kDone;
  }
  if (commandText.rfind("--", 0) == 0) {
    std::fprintf(stderr, "%s: unknown option \"%s\" (try --help)\n", info->fileName, commandText.c_str());
    return status::kUsage;
  }
  return RunProgram(*info, commandText);
}
