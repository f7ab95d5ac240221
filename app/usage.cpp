/*
 * Holds the help and version texts and sorts the arguments into a verdict; it prints and ends
 * nothing itself, so acting on the verdict is left to the caller.
 */
#include "app/usage.h"

#include "qxd_version.h"

namespace qxd {

// The command numbers and exit statuses are repeated here as plain text, so a change to the modes
// in RunMode or to exit_code has to be carried over by hand.
std::string QxdUsage() {
  return "Usage: qxd [COMMAND TEXT]\n"
         "       qxd --help | --version\n"
         "\n"
         "The maintenance tool of the Tallyra suite. The installation is the folder of\n"
         "the executable (QX.ini, QXsys.ini, QXsecret.ini, QXSYS.MDW, QXSYS.MDB).\n"
         "The number at the start of the command text selects the run:\n"
         "  (none) or 0        normal start: the start form\n"
         "  -1                 continuation of a maintenance with its next pending kind\n"
         "  -2 FOLDER          automatic start on the data folder (also -4)\n"
         "  -3 [r]KIND FOLDER  start the detail-settings program again after it failed\n"
         "  -5 FOLDER          start by the scheduler: no window, the result is left in\n"
         "                     the setting mainte.schedule (FOLDER may be in double quotes);\n"
         "                     no box waits, and without a display the whole maintenance\n"
         "                     runs under a private Xvfb; its end is one line on stderr\n"
         "  StartMenuHide -2 FOLDER\n"
         "                     start by the companion product (editions 15 and 18): the\n"
         "                     start form stays hidden\n"
         "Any other number ends at once.\n"
         "\n"
         "Exit status: 0 the run ended after its work or found nothing to do; 1 it\n"
         "stopped without doing it (another copy, the lock, a refused scheduled start,\n"
         "an error, no display); 2 wrong arguments.\n";
}

std::string QxdVersion() { return std::string("qxd (qxd) ") + kQxdVersion + "\n"; }

// The first argument alone decides: "-5 /data --help" runs, while "--help -5" gives the usage. No
// argument at all is the normal start.
ArgumentsVerdict CheckQxdArguments(const std::vector<std::string>& args) {
  if (args.empty()) return ArgumentsVerdict::Run;
  if (args[0] == "--help") return ArgumentsVerdict::Help;
  if (args[0] == "--version") return ArgumentsVerdict::Version;
  // Comes after the two known words, which this test would match too. A bare "--" or "--helpme"
  // ends here; "-2" goes on to run.
  if (args[0].rfind("--", 0) == 0) return ArgumentsVerdict::Wrong;
  return ArgumentsVerdict::Run;
}

}  // namespace qxd
