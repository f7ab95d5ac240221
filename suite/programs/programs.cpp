/*
 * Finds a program by file name and runs it, with environment variables under the program's prefix
 * deciding its logging, failure, delays and exit status. RunProgram is the path they share, and
 * only the system updater does work of its own between the two waits. That work clears its bit in
 * the pending kinds and then starts the tool again, in this order, so that the new tool goes on
 * with the next kind.
 */
#include "suite/programs/programs.h"

#include <cstdio>

#include "platform/text.h"
#include "suite/programs/behaviour.h"
#include "suite/programs/installation.h"
#include "suite/programs/pending_kinds.h"
#include "suite/programs/tool_restart.h"

namespace qxd::suite {
namespace {

// A single bit, so clearing it leaves the other pending kinds alone: 12 (4 and 8) becomes 4.
constexpr long kSystemUpdateBit = 8;

// ProgramNamed returns the first match, so file names must differ by more than case. The two main
// programs share a prefix, so the same variables steer both.
const ProgramInfo kPrograms[] = {
    {Program::MainProgram, "Qx.exe", "QXMAIN",
     "Qx.exe - stand-in for the suite's main program\n\n"
     "usage: Qx.exe [TEXT]   (the tool passes \"Mainte\" or \"StartMenuHide Mainte\")\n\n"
     "Records its start and ends, or stays running as QXMAIN_STAY_MS says.\n"},
    {Program::MainProgram, "UW.Tallyra.exe", "QXMAIN",
     "UW.Tallyra.exe - stand-in for the main program of the UW editions\n\n"
     "usage: UW.Tallyra.exe [TEXT]   (the tool passes \"Mainte\" or \"StartMenuHide Mainte\")\n\n"
     "Records its start and ends, or stays running as QXMAIN_STAY_MS says.\n"},
    {Program::SystemUpdater, "qxu.exe", "QXU",
     "qxu.exe - stand-in for the suite's system updater\n\n"
     "usage: qxu.exe [r ]APPDIR\n\n"
     "Clears the system update (8) in \"Renzoku\" of the installation's settings and\n"
     "starts the tool again: APPDIR/qxd -1. The installation is $QXD_APPDIR when set,\n"
     "else APPDIR.\n"},
    {Program::AddinUpdater, "qxAddin.exe", "QXADDIN",
     "qxAddin.exe - stand-in for the suite's add-in updater\n\n"
     "usage: qxAddin.exe APPDIR\n\nRecords its start and ends.\n"},
    {Program::ZephOnline, "ZEPH_ONLINE.exe", "ZEPH_ONLINE",
     "ZEPH_ONLINE.exe - stand-in for the companion product's download tool\n\n"
     "usage: ZEPH_ONLINE.exe zefiMaintenanceStart\n\nRecords its start and ends.\n"},
    {Program::MigrationTool, "QXInsLocationlChange.exe", "QXMIGRATE",
     "QXInsLocationlChange.exe - stand-in for the companion product's migration tool\n\n"
     "usage: QXInsLocationlChange.exe \"SUITEFOLDER;C:\\ZEPHPREFIX\n\nRecords its start and ends.\n"},
};

// A printf format: PrintHelp fills the one %s with the prefix, and a literal percent sign added
// here would have to be doubled.
constexpr const char* kCommonHelp =
    "\nEnvironment (P is the prefix %s):\n"
    "  P_LOG=FILE      append one line per start: the command text\n"
    "  P_FAIL=1        end at once with status 1, having done nothing\n"
    "  P_DELAY_MS=N    wait N ms before doing its work\n"
    "  P_STAY_MS=N     stay running N ms after its work (negative: until killed)\n"
    "  P_EXIT=N        end with status N instead of its own\n\n"
    "Exit status: 0 done, 1 P_FAIL, 2 usage error, 3 settings not written,\n"
    "4 the tool could not be started again.\n";

int RunSystemUpdater(const std::string& commandText) {
  // "r" and a blank in front when further kinds are pending; the tool's folder follows.
  std::string folder = commandText;
  // Removes only a leading "r" with its blank: "r C:/App" gives "C:/App", while "rev/App" stays
  // whole.
  if (folder.rfind("r ", 0) == 0) folder = folder.substr(2);
  const std::string appDir = ToolFolderFromEnvironment(Trim(folder));
  if (appDir.empty()) {
    std::fprintf(stderr, "qxu.exe: no installation folder (give APPDIR or set QXD_APPDIR)\n");
    return status::kUsage;
  }
  std::string error;
  // A failure here ends the run before the restart, because a tool started with the bit still set
  // would find the same kind pending again.
  if (!ClearPendingKind(SettingsAppNameOf(appDir), kSystemUpdateBit, error)) {
    std::fprintf(stderr, "qxu.exe: Renzoku not updated: %s\n", error.c_str());
    return status::kSettings;
  }
  // The bit is already cleared and is not set again when the start fails, so kToolNotStarted
  // leaves changed settings behind.
  if (!RestartTool(appDir, "-1", error)) {
    std::fprintf(stderr, "qxu.exe: the tool could not be started: %s\n", error.c_str());
    return status::kToolNotStarted;
  }
  return status::kDone;
}

}  // namespace

// The result points into the static table, so it stays valid for the whole run and must not be
// freed.
const ProgramInfo* ProgramNamed(const std::string& name) {
  for (const ProgramInfo& p : kPrograms)
    if (LCase(p.fileName) == LCase(name)) return &p;
  return nullptr;
}

void PrintHelp(const ProgramInfo& info) {
  std::fputs(info.help, stdout);
  std::printf(kCommonHelp, info.prefix);
}

int RunProgram(const ProgramInfo& info, const std::string& commandText) {
  const Behaviour behaviour = BehaviourFromEnvironment(info.prefix);
  // Written before the failure check, so a start that is told to fail is logged too. A log that
  // cannot be written only gives a warning.
  if (!behaviour.logFile.empty() && !AppendLine(behaviour.logFile, commandText))
    std::fprintf(stderr, "%s: cannot append to %s\n", info.fileName, behaviour.logFile.c_str());
  if (behaviour.fail) return status::kFail;
  Stay(behaviour.delayMs);
  int result = status::kDone;
  if (info.program == Program::SystemUpdater) result = RunSystemUpdater(commandText);
  Stay(behaviour.stayMs);
  // A given exit code replaces even a failure of the updater: with P_EXIT=0 a result of 3 ends as
  // 0. P_FAIL has returned earlier and is not affected.
  return behaviour.exitCode.value_or(result);
}

}  // namespace qxd::suite
