#include "forms/m002f.h"

#include <QPointer>
#include <QShowEvent>
#include <algorithm>
#include <optional>

#include "forms/command_text.h"
#include "forms/form_activation.h"
#include "forms/process_command_text.h"
#include "log/messages.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/error.h"
#include "platform/text.h"
#include "settings/geometry.h"

namespace qxd {
namespace {

constexpr const char* kSection = "Down.M002";

std::string Str(long n) { return std::to_string(n); }

}  // namespace

std::string M002F::prpDir(int index) const {
  // Checked before the cast, which would turn a negative index into a huge one.
  if (index < 0 || index > 5) throw RuntimeError(err::kSubscript);
  return mstrDir[static_cast<std::size_t>(index)];
}

void M002F::SetPrpDir(int index, const std::string& folder) {
  if (index < 0 || index > 5) throw RuntimeError(err::kSubscript);
  mstrDir[static_cast<std::size_t>(index)] = folder;
}

void M002F::SetTimerEnabled(QTimer& timer, bool enabled) {
  // A running timer is left alone, because QTimer::start would begin its interval again and put
  // off the next tick.
  if (!enabled)
    timer.stop();
  else if (!timer.isActive())
    timer.start();
}

// ---------------------------------------------------------------- form events

void M002F::FormLoad() {
  if (IsZephEdition(Run().EditionNo)) VQ_Label->SetVisible(true);
  FormL(*this, kSection);
  // Brings the CD count, its labels and button 10 in line with box 0 without waiting for a click.
  Check0_Click(0);
  // Stays -1 unless OK goes through and stores its selection word, which is never 0. A caller can
  // thus tell a plain close from a choice.
  Cancel = -1;
}

void M002F::FormUnload(bool&) {
  // The timers are stopped first so that no tick reaches the form once it is unloaded.
  SetTimerEnabled(*Timer1, false);
  SetTimerEnabled(*Timer2, false);
  FormU(*this, kSection);
  ForgetFormActivation(this);
}

void M002F::FormResize() {
  if (WindowState() != kWindowNormal) return;
  FormMinSize(*this, 4700, 7000);
  // The panels fill the client area; the right one keeps its width.
  const double width = ScaleWidth(), height = ScaleHeight();
  // Clamped so that a window narrower than the right panel gives the left one width 0, not a
  // negative width. At the designed 6885 it gets 6885 - 1675 = 5210.
  const double right = std::max(0.0, width - kRightPanelWidth);
  VSE(10).Move(0, 0, right, height);
  VSEP->Move(right, 0, kRightPanelWidth, height);
}

void M002F::FormActivate() {
  // An activation can arrive here or through the queued call in showEvent; in both places the
  // answer of NoteFormActivated decides whether Activate runs.
  if (NoteFormActivated(this)) Activate();
}

void M002F::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  if (event->spontaneous()) return;
  // A shown form is the tool's active form, whether or not the window system
  // gives its window the focus (a start in the background, no window manager).
  QPointer<M002F> self(this);
  // Queued so that showing is finished before Activate possibly presses OK; the form may be
  // deleted or hidden again by then.
  QTimer::singleShot(0, this, [self] {
    if (self && self->isVisible() && NoteFormActivated(self)) self->Activate();
  });
}

void M002F::Activate() {
  std::string txt = Trim(ProcessCommandText());
  if (IsZephEdition(Run().EditionNo)) {
    // The word is taken out where it stands: cutting the first fourteen
    // characters lost the run mode when the word came after it.
    if (HasStartMenuHide(txt)) txt = WithoutStartMenuHide(txt);
    TraceLog(",[M002F Activate]txt=" + txt);
  }
  const long mode = CommandNumber(txt);
  // These three modes press OK without the user, and the form is disabled meanwhile. If OK is
  // refused, MessageStep enables it again. Any other number leaves the form waiting for input.
  if (mode == -2 || mode == -4 || mode == -5) {
    SetEnabled(false);
    TraceLog(",[M0002F]Form_Activate：" + Str(mode));
    gintRetry = 0;
    VSEBtn_MouseUp(0, 0, 0, 0, 0);
  }
}

// ---------------------------------------------------------------- views

void M002F::SetSelectionControlsVisible(bool visible) {
  // The add-in update's box is shown by nothing here.
  const int addin = RowOf(MaintenanceKind::AddinUpdate).checkBox;
  for (const KindRow& row : kKindTable)
    if (row.checkBox != addin) Check0(row.checkBox).SetVisible(visible);
  if (!visible) Check0(addin).SetVisible(false);
  Label(0).SetVisible(visible);
  Label(1).SetVisible(visible);
  ImNumber(0).SetVisible(visible);
  for (const KindRow& row : kKindTable)
    if (row.detailButton) VSEBtn(row.detailButton).SetVisible(visible);
  VQ_Label->SetVisible(visible);
}

void M002F::PaintPanels(VbColorValue color) {
  VSE(10).SetBackColor(color);
  VSEP->SetBackColor(color);
}

void M002F::ShowPreparingView() {
  // Replaces the selection controls by the waiting labels and the clip; ReturnToSelectionView
  // swaps them back.
  SetSelectionControlsVisible(false);
  Label(2).SetVisible(true);
  Label(3).SetVisible(true);
  SetCaption("ﾒﾝﾃﾅﾝｽの準備");
  PaintPanels(vbcolor::kHighlightText);
  Animation1->SetVisible(true);
  Animation1->Open(Run().AppDir + "/Wait.avi");
  Animation1->SetAutoPlay(true);
}

void M002F::ReadyStoppedAnimation() {
  // Loads the same clip as the preparing view, but hidden and without automatic play.
  Animation1->SetVisible(false);
  Animation1->Open(Run().AppDir + "/Wait.avi");
  Animation1->SetAutoPlay(false);
}

void M002F::ReturnToSelectionView() {
  // The form may still be disabled from an automatic run, so it is enabled before the selection
  // controls come back.
  SetEnabled(true);
  Animation1->SetAutoPlay(false);
  Animation1->Stop();
  Animation1->SetVisible(false);
  SetSelectionControlsVisible(true);
  Label(2).SetVisible(false);
  Label(3).SetVisible(false);
  PaintPanels(vbcolor::kButtonFace);
}

// ---------------------------------------------------------------- check boxes

void M002F::Check0_Click(int index) {
  const bool ticked = Check0.Exists(index) && Check0(index).Value() == 1;
  std::optional<MaintenanceKind> kind;
  for (const KindRow& row : kKindTable)
    if (row.checkBox == index) kind = row.kind;
  const int addin = RowOf(MaintenanceKind::AddinUpdate).checkBox;
  // The add-in update goes alone: ticking it unticks the others, and the others untick it.
  if (ticked) {
    if (!kind) {
      ReportUnexpectedSelect("qxdm002", 1, "check0_click", "index", Str(index));
    } else if (*kind == MaintenanceKind::AddinUpdate) {
      for (const KindRow& row : kKindTable)
        if (row.checkBox != addin) Check0(row.checkBox).SetValue(0);
    } else {
      Check0(addin).SetValue(0);
    }
  }
  if (!kind) {
    ReportUnexpectedSelect("qxdm002", 2, "check0_click", "index", Str(index));
    return;
  }
  if (*kind == MaintenanceKind::StandardRevision) {
    const VbColorValue fore = ticked ? vbcolor::kButtonText : vbcolor::kGrayText;
    Label(0).SetForeColor(fore);
    Label(1).SetForeColor(fore);
    ImNumber(0).SetEnabled(ticked);
  }
  if (const int button = RowOf(*kind).detailButton) VSEBtn(button).SetEnabled(ticked);
}

long M002F::SelectionWord() {
  long word = 0;
  for (const KindRow& row : kKindTable) word += row.bit * Check0(row.checkBox).Value();
  return word;
}

void M002F::Fill(const KindChoiceRequest& request) {
  Load();
  ImNumber(0).SetValue(1);
  for (const KindRow& row : kKindTable) {
    Check0(row.checkBox).SetEnabled(request.found.Has(row.kind));
    if (row.detailButton) VSEBtn(row.detailButton).SetEnabled(request.found.Has(row.kind));
    SetPrpDir(row.checkBox, request.folders[static_cast<std::size_t>(row.kind)]);
  }
  const int addin = RowOf(MaintenanceKind::AddinUpdate).checkBox;
  if (!request.ticked.Without(MaintenanceKind::AddinUpdate).Empty()) {
    for (const KindRow& row : kKindTable)
      if (row.checkBox != addin) Check0(row.checkBox).SetValue(request.ticked.Has(row.kind) ? 1 : 0);
  } else if (request.ticked.Has(MaintenanceKind::AddinUpdate)) {
    Check0(addin).SetValue(1);
  }
}

}  // namespace qxd
