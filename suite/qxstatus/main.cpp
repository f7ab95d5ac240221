// qxstatus: prints the state of an installation's maintenance for support.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "qxd_version.h"
#include "suite/qxstatus/report.h"

namespace {

constexpr const char* kHelp = R"help(qxstatus - the state of an installation's maintenance, for support

usage: qxstatus [--lines N] APPDIR

APPDIR is the tool's folder of the installation (where qxd, QX.ini and
QXSYS.MDB lie). Printed, one item a line:
  the last scheduled result ("mainte.schedule": code, meaning, time),
  whether a scheduled run is in progress ("mainte.Taskschedule"),
  the pending kinds of a continued maintenance ("Renzoku") with their folder
  ("Renzoku.Dir") and the retry counter ("Renzoku.Retry"),
  who holds the lock "Maintenance" (table "Lock" of QXSYS.MDB, read-only),
  the programs of the tool's folder that are running,
  the start of a maintenance in progress ("MainteTime.log"),
  the last N lines of the run log (default 10).
The settings application and the log folders follow QX.ini / QXsys.ini; the
settings are read from the user hive ($QXD_USER_HIVE when set).

options:
  --lines N   the number of run-log lines (0 for none)
  --help      this text
  --version   the version

Exit status: 0 everything read, 1 some part could not be read (named on
standard error; the rest is printed), 2 usage error.
)help";

int Usage(const std::string& why) {
  std::cerr << "qxstatus: " << why << "\nusage: qxstatus [--lines N] APPDIR (try --help)\n";
  return qxd::status::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::string appDir;
  long lines = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << kHelp;
      return qxd::status::kOk;
    }
    if (arg == "--version") {
      std::cout << "qxstatus (qxd) " << kQxdVersion << "\n";
      return qxd::status::kOk;
    }
    if (arg == "--lines") {
      if (++i >= argc) return Usage("--lines needs a number");
      char* end = nullptr;
      lines = std::strtol(argv[i], &end, 10);
      if (!*argv[i] || *end != '\0' || lines < 0) return Usage(std::string("not a number of lines: ") + argv[i]);
    } else if (arg.rfind("--", 0) == 0) {
      return Usage("unknown option " + arg);
    } else if (!appDir.empty()) {
      return Usage("one installation folder only");
    } else {
      appDir = arg;
    }
  }
  if (appDir.empty()) return Usage("no installation folder given");
  return qxd::status::PrintStatus(appDir, static_cast<std::size_t>(lines), std::cout, std::cerr);
}
