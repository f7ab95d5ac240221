// The suite's programs that these stand-ins replace, by the file name the tool
// starts them under, and what each does when it runs.
#pragma once

#include <string>

namespace qxd::suite {

enum class Program {
  MainProgram,    // Qx.exe, UW.Tallyra.exe: records its start, may stay running
  SystemUpdater,  // qxu.exe: clears its kind and starts the tool with -1
  AddinUpdater,   // qxAddin.exe: records its start
  ZephOnline,     // ZEPH_ONLINE.exe: records its start
  MigrationTool,  // QXInsLocationlChange.exe: records its start
};

struct ProgramInfo {
  Program program;
  const char* fileName;  // as the tool starts it
  const char* prefix;    // of its environment variables (behaviour.h)
  const char* help;
};

// Exit statuses of every program.
namespace status {
constexpr int kDone = 0;
constexpr int kFail = 1;            // P_FAIL
constexpr int kUsage = 2;           // a command text or name it cannot use
constexpr int kSettings = 3;        // the settings could not be read or written
constexpr int kToolNotStarted = 4;  // the tool could not be started again
}  // namespace status

// The program whose file name is name, compared without regard to case;
// nullptr for any other name.
const ProgramInfo* ProgramNamed(const std::string& name);

// Prints the program's help text on standard output.
void PrintHelp(const ProgramInfo& info);

// Runs the program on its command text (the arguments joined by blanks); the
// exit status.
int RunProgram(const ProgramInfo& info, const std::string& commandText);

}  // namespace qxd::suite
