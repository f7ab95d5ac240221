// The qxd program's launcher: has the password checks of start-up made (in a
// child process, see app/checks_in_child.h), then loads the program (the
// module beside this executable) and runs it, so the checks run while the
// module's libraries load. (".cc", so the folder's
// library, made of its ".cpp" files, leaves this main out.)
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/checks_in_child.h"
#include "app/program_module.h"
#include "app/program_start.h"
#include "app/start_up_checks.h"
#include "app/usage.h"
#include "platform/display_present.h"

namespace {

// Beside the executable with links resolved: an installation's link to the
// tool loads the tool's own module. Empty when the kernel cannot tell where the
// executable lies (never the working folder instead).
std::string ModulePath() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  const std::string path(exe, static_cast<std::size_t>(n));
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1) + qxd::kProgramModuleName;
}

}  // namespace

int main(int argc, char** argv) {
  // Paths and texts of the suite are UTF-8 inside the program (libarchive needs a UTF-8 locale too).
  setenv("LC_ALL", "C.UTF-8", 0);
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string checked;
  // Only a start that goes on to its start-up checks them; the program reports everything else.
  // Where no child can be made, the program starts the checks itself.
  if (qxd::CheckQxdArguments(args) == qxd::ArgumentsVerdict::Run && qxd::HasDisplay()) {
    const std::string appDir = qxd::ProgramStartOf(argc, argv).appDir;
    if (qxd::StartChecksInChild([&] { qxd::StartPasswordChecksAhead(appDir); })) checked = appDir;
  }
  const std::string path = ModulePath();
  if (path.empty()) {
    std::fputs("qxd: cannot tell the folder of the qxd executable (/proc/self/exe), where its program lies\n", stderr);
    return 1;
  }
  // Bound lazily, as the libraries of an executable are: binding every call of Qt's libraries at
  // once took most of a millisecond.
  void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  const auto entry = module ? reinterpret_cast<qxd::ProgramEntry>(dlsym(module, qxd::kProgramEntryName)) : nullptr;
  if (!entry) {
    const char* why = dlerror();
    std::fprintf(stderr, "qxd: cannot load the program %s: %s\n", path.c_str(), why ? why : "no entry");
    return 1;
  }
  const qxd::Launch launch{qxd::kLaunchVersion, checked.empty() ? nullptr : &qxd::AnswerFromChild,
                           checked.empty() ? nullptr : checked.c_str()};
  return entry(argc, argv, &launch);
}
