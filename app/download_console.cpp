/*
 * Writes messages as whole lines on two streams and answers dialog boxes without a person. Say,
 * Warn and the boxes of ConsoleDialogs all end in Line, which first closes a progress line still
 * on screen. The flag progressShown_ links the two kinds of output: Progress sets it and
 * EndProgress clears it.
 */
#include "app/download_console.h"

namespace qxd {

void DownloadConsole::Line(std::ostream& stream, const std::string& text) {
  EndProgress();
  std::string shown;
  shown.reserve(text.size());
  // CR LF counts as one break, and breaks at the end are dropped: "a\r\nb\r" is written as two
  // lines, with no blank one after them.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      shown += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      shown += text[i];
    }
  }
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  stream << shown << '\n' << std::flush;
}

void DownloadConsole::Say(const std::string& text) { Line(out_, text); }
void DownloadConsole::Warn(const std::string& text) { Line(err_, text); }

void DownloadConsole::Progress(const std::string& text) {
  if (!terminal_) return;
  // Back to the start of the line, the new state, the rest of the old one erased.
  out_ << '\r' << text << "\x1b[K" << std::flush;
  progressShown_ = true;
}

void DownloadConsole::EndProgress() {
  // Without this check, every plain line would be preceded by an empty one.
  if (!progressShown_) return;
  out_ << '\n' << std::flush;
  progressShown_ = false;
}

int ConsoleDialogs::MessageBox(const MessageBoxSpec& box) {
  if (box.icon == MsgIcon::Critical || box.icon == MsgIcon::Exclamation)
    console_.Warn(box.text);
  else
    console_.Say(box.text);
  switch (box.buttons) {
    case MsgButtons::OK: return answer::kOK;
    case MsgButtons::OKCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel: return answer::kCancel;
    case MsgButtons::YesNo: return answer::kNo;
    case MsgButtons::AbortRetryIgnore: return answer::kAbort;
  }
  return answer::kOK;
}

}  // namespace qxd
