// qxstatus: prints the state of an installation's maintenance for support.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "suite/qxstatus/explain.h"
#include "qxd_version.h"
#include "suite/qxstatus/report.h"

namespace {

constexpr const char* kHelp = R"help(qxstatus - the state of an installation's maintenance, for support

usage: qxstatus [--lines N] APPDIR
       qxstatus --explain FOLDER APPDIR

APPDIR is the tool's folder of the installation (where qxd, QX.ini and
QXSYS.MDB lie). Printed, one item a line:
  the last scheduled result ("mainte.schedule": code, meaning, time),
  whether a scheduled run is in progress ("mainte.Taskschedule"),
  the latest scheduled start in the run logs and what became of it (also a
  start refused without a result code),
  the systemd user timers of the scheduled maintenance enabled for this
  installation (from the unit files; no running systemd is asked),
  the pending kinds of a continued maintenance ("Renzoku") with their folder
  ("Renzoku.Dir") and the retry counter ("Renzoku.Retry"),
  who holds the lock "Maintenance" (table "Lock" of QXSYS.MDB, read-only),
  the programs of the tool's folder that are running,
  the start of a maintenance in progress ("MainteTime.log"),
  the last N lines of the run log (default 10).
The settings application and the log folders follow QX.ini / QXsys.ini; the
settings are read from the user hive ($QXD_USER_HIVE when set).

With --explain, what a maintenance run would find in the data folder FOLDER:
the tool's own detection runs read-only (no lock taken, nothing recorded, no
setting or run-log line written) and prints each kind found or not with the
reasons: the list rows compared with the installed rows (dates and sizes),
the level marker of the standard archive and the level check, size
mismatches and refused names.

options:
  --lines N   the number of run-log lines (0 for none)
  --explain FOLDER  explain the data folder instead of the report
  --help      this text
  --version   the version

Exit status: 0 everything read, 1 some part could not be read (named on
standard error; the rest is printed), 2 usage error, or APPDIR is no
installation (no QXSYS.MDB in it; nothing is printed).
)help";

// Writes to standard error only and returns the exit status, so that main can leave with a single
// return statement.
int Usage(const std::string& why) {
  std::cerr << "qxstatus: " << why << "\nusage: qxstatus [--lines N] APPDIR, qxstatus --explain FOLDER APPDIR (try --help)\n";
  return qxd::status::kUsage;
}

}  // namespace

// Reads the arguments in one pass and then hands over to either ExplainFolder or PrintStatus,
// whose return value becomes the exit status. Arguments take effect in order: --help ends the
// program when it is reached, but a faulty argument before it is reported first.
int main(int argc, char** argv) {
  // Takes the locale from the environment; without this call a program runs in the "C" locale.
  std::setlocale(LC_ALL, "");
  std::string appDir, explain;
  bool explaining = false;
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
      // Steps on to the value, so the loop does not take it for the installation folder.
      if (++i >= argc) return Usage("--lines needs a number");
      char* end = nullptr;
      lines = std::strtol(argv[i], &end, 10);
      // strtol returns 0 for an empty argument and leaves end on the terminator, so emptiness
      // needs its own test. "10x" stops at the x and is refused, as is "-5"; "0" passes.
      if (!*argv[i] || *end != '\0' || lines < 0) return Usage(std::string("not a number of lines: ") + argv[i]);
    } else if (arg == "--explain") {
      if (++i >= argc) return Usage("--explain needs a data folder");
      explain = argv[i];
      // A flag of its own, because an empty folder argument is still a request to explain and the
      // text alone could not show it.
      explaining = true;
    } else if (arg.rfind("--", 0) == 0) {
      // A folder whose name starts with two dashes must therefore be given with a path in front,
      // such as "./--name".
      return Usage("unknown option " + arg);
    } else if (!appDir.empty()) {
      // Options may stand before or after the folder, but a second plain argument is refused
      // rather than replacing the first.
      return Usage("one installation folder only");
    } else {
      appDir = arg;
    }
  }
  if (appDir.empty()) return Usage("no installation folder given");
  if (explaining) return qxd::status::ExplainFolder(appDir, explain, std::cout, std::cerr);
  // Negative counts were refused during parsing, so the cast to an unsigned type keeps the value.
  return qxd::status::PrintStatus(appDir, static_cast<std::size_t>(lines), std::cout, std::cerr);
}
