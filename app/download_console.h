// Where the download command speaks: plain lines on its output and error
// streams, and on a terminal one progress line that is redrawn in place and
// ended before any other line. The boxes of the session (the error lines,
// "up to date") become lines here: nobody is there to press a button.
#pragma once

#include <ostream>
#include <string>

#include "platform/dialogs.h"

namespace qxd {

class DownloadConsole {
 public:
  DownloadConsole(std::ostream& out, std::ostream& err, bool terminal) : out_(out), err_(err), terminal_(terminal) {}

  bool Terminal() const { return terminal_; }
  // One line on the output or the error stream (a CR or CR LF inside the
  // text starts a new line).
  void Say(const std::string& text);
  void Warn(const std::string& text);
  // The progress line (terminal only): drawn over the last one.
  void Progress(const std::string& text);
  // Ends a progress line that is shown, keeping its last state.
  void EndProgress();

 private:
  void Line(std::ostream& stream, const std::string& text);

  std::ostream& out_;
  std::ostream& err_;
  bool terminal_;
  bool progressShown_ = false;
};

// The dialogs of the command: a box is a line (critical and warning boxes on
// the error stream); a question gets the answer that asks for nothing more
// (Cancel, No, Abort), and the folder browser is cancelled.
class ConsoleDialogs : public Dialogs {
 public:
  explicit ConsoleDialogs(DownloadConsole& console) : console_(console) {}
  int MessageBox(const MessageBoxSpec& box) override;
  void Beep() override {}
  std::string ChooseFolder(const std::string&, const std::string&) override { return ""; }
  void SetMousePointer(int) override {}

 private:
  DownloadConsole& console_;
};

}  // namespace qxd
