// The dialogs port: message boxes, the beep, the folder browser and the mouse
// pointer. The real one uses Qt; tests use a scripted one that records each box.
#pragma once

#include <functional>
#include <string>

#include "platform/port.h"

class QWidget;

namespace qxd {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };

enum class MsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// Answer codes of a message box.
namespace answer {
constexpr int kOK = 1;
constexpr int kCancel = 2;
constexpr int kAbort = 3;
constexpr int kRetry = 4;
constexpr int kIgnore = 5;
constexpr int kYes = 6;
constexpr int kNo = 7;
}  // namespace answer

struct MessageBoxSpec {
  std::string text;
  std::string title;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::OK;
  bool help = false;  // a Help button beside the others (it opens nothing)
  // The answer when nobody watches the run (0: the one that starts nothing more).
  int unattendedAnswer = 0;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a modal box and returns the answer code of the button pressed.
  virtual int MessageBox(const MessageBoxSpec& box) = 0;
  virtual void Beep() = 0;
  // The folder browser: the chosen folder, or "" when cancelled.
  virtual std::string ChooseFolder(const std::string& prompt, const std::string& start) = 0;
  // Mouse pointer: 0 default, 11 hourglass.
  virtual void SetMousePointer(int pointer) = 0;
  // True when nobody watches the run: no box or dialog may wait for an answer.
  virtual bool Unattended() const { return false; }
};

// The Qt implementation.
Dialogs& QtDialogs();

// The window that owns the Qt boxes and the folder browser, asked for each
// time one opens (the forms name the tool's active form, else its start
// form): a box owned by it stays in front of it and is placed over it. With
// none set, or when it gives null, the application's active window owns them.
void SetDialogOwner(std::function<QWidget*()> owner);

Port<Dialogs>& DialogsPort();
inline Dialogs& TheDialogs() { return DialogsPort().Get(); }

// The name of the application shown as the default title of a box.
inline const char* kDefaultBoxTitle = "QXD";

}  // namespace qxd
