// The shell port: the "open" of a program, document or web address, and the
// start of a program whose process the caller waits for.
//
// A program is started detached (its own session, stdio on /dev/null, the
// working folder of this process, no shell in between) with the whole
// parameter text as its one argument, or no argument when the text is empty.
// A document, a folder or a web address goes to xdg-open. The file name is
// looked up without regard to case ("\QxS.exe" finds QXS.EXE).
#pragma once

#include <string>

#include "platform/port.h"

namespace qxd {

// Show states of a started program's window. The started program decides its
// own window here; the value is passed for the record.
namespace show_state {
constexpr int kHide = 0;
constexpr int kNormal = 1;
constexpr int kMinimized = 2;
constexpr int kMaximized = 3;
}  // namespace show_state

// Results of Open: above 32 is success, as the shell's "open" answers.
namespace shell_result {
constexpr long kSuccess = 42;
constexpr long kFileNotFound = 2;
constexpr long kPathNotFound = 3;
constexpr long kAccessDenied = 5;   // not executable, or a folder on the way unreadable
constexpr long kOutOfMemory = 8;    // the process could not be made
constexpr long kBadFormat = 11;     // executable, but not a program the system can run
constexpr long kNoAssociation = 31; // a document with nothing to open it
}  // namespace shell_result

class Shell {
 public:
  virtual ~Shell() = default;
  // The shell's "open". Above 32 on success, else one of shell_result.
  virtual long Open(const std::string& file, const std::string& parameters, int showState) = 0;
  // Starts a program (documents are not opened) and gives its process id.
  // Throws RuntimeError 53 when the file does not exist, 5 when it cannot be
  // run.
  virtual long Start(const std::string& file, const std::string& parameters, int showState) = 0;
  // The process id of the last program started (0 before any; for a
  // document or a web address, that of xdg-open).
  virtual long LastStartedPid() const = 0;
};

// The real shell.
Shell& SystemShell();

Port<Shell>& ShellPort();
inline Shell& TheShell() { return ShellPort().Get(); }

// The shell's "open" through the current shell.
inline long ShellOpen(const std::string& file, const std::string& parameters, int showState) {
  return TheShell().Open(file, parameters, showState);
}

// Whether text names a web address ("http://...", "mailto:...") rather than a file.
bool IsWebAddress(const std::string& text);

}  // namespace qxd
