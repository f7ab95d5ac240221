/*
 * Answers dialogs from a script and logs them. The constructor reads the whole script into two
 * queues, one for box answers and one for folders. Each box or folder browser takes the front of
 * its own queue, or a default when that is empty, and then appends a log line. The order between
 * "answer" and "folder" lines therefore does not matter, only the order within each kind.
 */
#include "platform/script_dialogs.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>

#include "platform/text.h"

namespace qxd {

namespace {

std::string Escaped(const std::string& text) { return ReplaceAll(ReplaceAll(text, "\r", "\\r"), "\n", "\\n"); }

const char* IconName(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Critical: return "critical";
    case MsgIcon::Question: return "question";
    case MsgIcon::Exclamation: return "exclamation";
    case MsgIcon::Information: return "information";
    case MsgIcon::None: break;
  }
  return "none";
}

int FirstButton(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::AbortRetryIgnore: return answer::kAbort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo: return answer::kYes;
    case MsgButtons::RetryCancel: return answer::kRetry;
    case MsgButtons::OK:
    case MsgButtons::OKCancel: break;
  }
  return answer::kOK;
}

class ScriptDialogs : public Dialogs {
 public:
  ScriptDialogs(const char* script, const char* log) : log_(log ? log : "") {
    if (!script) return;
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);) {
      // Without this, a bare "folder" in a script with CR LF line ends would not equal the text
      // compared below.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("answer ", 0) == 0) answers_.push_back(static_cast<int>(ValInt(line.substr(7))));
      // The empty entry takes up a turn, so one browser is cancelled and the next still gets its
      // own folder.
      if (line == "folder") folders_.push_back("");
      if (line.rfind("folder ", 0) == 0) folders_.push_back(line.substr(7));
    }
  }

  int MessageBox(const MessageBoxSpec& box) override {
    int code = FirstButton(box.buttons);
    if (!answers_.empty()) {
      code = answers_.front();
      answers_.pop_front();
    }
    Write("box\t" + Escaped(box.title) + "\t" + IconName(box.icon) + "\t" + Escaped(box.text) + "\t" +
          std::to_string(code));
    return code;
  }
  void Beep() override { Write("beep"); }
  std::string ChooseFolder(const std::string& prompt, const std::string& start) override {
    std::string folder;
    if (!folders_.empty()) {
      folder = folders_.front();
      folders_.pop_front();
    }
    Write("folder\t" + Escaped(prompt) + "\t" + Escaped(start) + "\t" + Escaped(folder));
    return folder;
  }
  void SetMousePointer(int) override {}

 private:
  void Write(const std::string& line) {
    if (log_.empty()) return;
    // Opened and closed for each line, so earlier lines are already in the file if the run breaks
    // off; append mode keeps them.
    std::ofstream out(log_, std::ios::app);
    out << line << '\n';
  }
  std::string log_;
  std::deque<int> answers_;
  std::deque<std::string> folders_;
};

}  // namespace

std::unique_ptr<Dialogs> ScriptDialogsFromEnvironment() {
  const char* script = std::getenv("QXD_DIALOG_SCRIPT");
  const char* log = std::getenv("QXD_DIALOG_LOG");
  // A log alone is enough: the queues stay empty and the defaults are recorded.
  if (!script && !log) return nullptr;
  return std::make_unique<ScriptDialogs>(script, log);
}

}  // namespace qxd
