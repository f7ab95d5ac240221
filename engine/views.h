// What the engine asks of the forms: the start form, the selection form, the
// completion dialog and the transfer window. forms/ implements these views and
// app/ wires them at start-up; the engine knows nothing of the widgets behind
// them. Until wired, each view is one without a form (nothing loaded, every
// question closed unanswered).
#pragma once

#include <array>
#include <string>

#include "engine/maintenance_kind.h"

namespace qxd {

// The start form "ﾒﾝﾃﾅﾝｽ" of the process.
class StartFormView {
 public:
  virtual ~StartFormView() = default;
  virtual bool Loaded() const = 0;
  // The index of the source option chosen, -1 for none; loads the form when it is not loaded.
  virtual int SourceChoice() = 0;
  // The FTP server choice of the loaded form (1 in-house, 2 public), 0 without one.
  virtual short ServerChoice() const = 0;
  // Unloads the form when it is loaded, leaving the "Maintenance" lock to the caller.
  virtual void UnloadKeepingLock() = 0;
};

// What the selection form shows: the kinds found (their boxes enabled), the
// kinds ticked at first, and the data folder each kind's detail settings use.
struct KindChoiceRequest {
  KindSet found;
  KindSet ticked;
  std::array<std::string, kKindTable.size()> folders{};  // by kind
  bool preparingView = false;  // the companion product started the tool
};

// The user's answer: word -1 when cancelled or closed, else the selection word.
struct KindChoice {
  short word = -1;
  short cds = 0;             // the CD count of a standard revision
  std::string backupFolder;  // of the system update
};

// The selection form "ﾒﾝﾃﾅﾝｽ(処理の選択)", shown modally.
class SelectionView {
 public:
  virtual ~SelectionView() = default;
  virtual KindChoice ChooseKinds(const KindChoiceRequest& request) = 0;
  // Unloads a selection form left loaded (after a failure).
  virtual void CloseSelection() = 0;
};

// The completion dialog (the generic dialog with a message and a row of buttons).
class CompletionView {
 public:
  virtual ~CompletionView() = default;
  // buttons separated by CR, a leading "-" for the first in the tab order; the
  // button pressed (0 the first), -1 when the window was closed.
  virtual short ShowCompletion(const std::string& message, const std::string& buttons, const std::string& title) = 0;
};

// The transfer window of the differential download, shown modally over the start form.
struct DownloadOutcome {
  bool cancelled = true;  // by the user, or the session failed
  short listed = 0;       // files in the download list
};
class DownloadView {
 public:
  virtual ~DownloadView() = default;
  virtual DownloadOutcome Download(short server) = 0;
};

struct EngineViews {
  StartFormView* startForm = nullptr;
  SelectionView* selection = nullptr;
  CompletionView* completion = nullptr;
  DownloadView* download = nullptr;
};

// Puts views in place (a null member: the view without a form).
void UseViews(const EngineViews& views);

StartFormView& StartForm();
SelectionView& Selection();
CompletionView& Completion();
DownloadView& Download();

}  // namespace qxd
