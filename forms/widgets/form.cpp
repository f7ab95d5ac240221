/*
 * Implements a top-level window whose callers work with outer sizes in twips while Qt holds only
 * the client rectangle in pixels. The setters convert, take off a fixed frame and go through
 * SetClientRect, which applies the rectangle or keeps it until the window is normal again. Load
 * and Unload move a form in and out of one shared list, which BoxOwner and EmulateModal's wait
 * consult. Flags guard both against being entered again from the handlers they run. The tab order
 * is a separate list, brought up to date from the child widgets before it is read or changed by
 * index.
 */
#include "forms/widgets/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "forms/fonts.h"
#include "forms/icons.h"
#include "forms/widgets/control.h"
#include "forms/widgets/input_block.h"
#include "forms/widgets/twips.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/screen.h"

namespace qxd {
namespace {

std::vector<Form*>& Collection() {
  static std::vector<Form*> forms;
  return forms;
}

// The owner of the tool's boxes and folder browser: its active form, else the
// newest form shown (without a window manager no window need be active); at
// the start that is the start form.
QWidget* BoxOwner() {
  // Newest means last loaded, as the list is in load order. The active window may be a box rather
  // than a form, hence the match against the list before the fallback.
  const std::vector<Form*>& forms = Collection();
  QWidget* active = QApplication::activeWindow();
  for (Form* form : forms)
    if (form == active) return form;
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if ((*it)->isVisible()) return *it;
  return nullptr;
}

void Remove(Form* form) {
  auto& all = Collection();
  all.erase(std::remove(all.begin(), all.end(), form), all.end());
}

constexpr long kInvalidPropertyValue = 380;

}  // namespace

// The reference is to the live list: Load and Unload change it, so a loop that loads or unloads
// forms needs its own copy.
const std::vector<Form*>& LoadedForms() {
  return Collection();
}

// Compares addresses without touching the form, so null simply gives false.
bool IsLoaded(const Form* form) {
  const auto& all = Collection();
  return std::find(all.begin(), all.end(), form) != all.end();
}

Form::Form(const std::string& name) : QWidget(nullptr), name_(name) {
  // The static initialiser runs for the first form made only, so the owner lookup is registered
  // once.
  static const bool ownerSet = [] {
    SetDialogOwner(BoxOwner);
    return true;
  }();
  (void)ownerSet;
  setObjectName(QString::fromStdString(name));
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// A form destroyed while still loaded leaves the list without FormUnload or Unloaded being run.
Form::~Form() {
  BlockInput(this, false);
  if (loaded_) Remove(this);
  // The controls are deleted after this (by QWidget), and a control may still
  // signal then (a text box losing the focus); the handlers of the form that
  // made it are gone by now, so nothing may reach them.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

void Form::Load() {
  if (loaded_ || loading_) return;
  // Set before FormLoad so that the handler may call Show or Unload on its own form; a nested Load
  // returns at once.
  loaded_ = true;
  loading_ = true;
  Collection().push_back(this);
  try {
    FormLoad();
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
}

void Form::Show() {
  Load();
  // FormLoad may have unloaded the form again; then nothing is shown.
  if (!loaded_) return;
  if (!shownOnce_ && startUp_ == StartUpPosition::CenterScreen && WindowState() == kWindowNormal) {
    const ScreenInfo s = TheScreen().Query();
    const Frame nc = NonClient();
    // Centres the outer window, then steps in by the frame to get the client position. In a work
    // area 1920 wide from 0, a fixed form 400 wide has outerW 406, x 757 and a client left of 760.
    // The max calls below keep the top left corner in the work area when the form is larger than
    // it.
    const int outerW = width() + nc.left + nc.right, outerH = height() + nc.top + nc.bottom;
    const int x = s.workArea.left + (s.workArea.right - s.workArea.left - outerW) / 2;
    const int y = s.workArea.top + (s.workArea.bottom - s.workArea.top - outerH) / 2;
    SetClientRect(
        QRect(std::max(x, s.workArea.left) + nc.left, std::max(y, s.workArea.top) + nc.top, width(), height()));
  }
  show();
  // The offscreen platform has no stacking order (and warns when asked).
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
  activateWindow();
}

void Form::Hide() {
  hide();
}

void Form::SetBorderStyle(BorderStyle style) {
  borderStyle_ = style;
  // The client area keeps its place and size while the frame around it changes: from fixed to
  // sizable, Height grows by 2 pixels. The call also renews the size limits for the new style.
  SetClientRect(CurrentRect());
}

void Form::Unload() {
  // The unloading_ test stops FormUnload from starting a second unload through Unload or a close.
  if (!loaded_ || unloading_) return;
  unloading_ = true;
  bool cancel = false;
  try {
    FormUnload(cancel);
  } catch (...) {
    unloading_ = false;
    throw;
  }
  if (cancel) {
    unloading_ = false;
    return;
  }
  // The form is off the list before hide, so whoever receives Hidden already sees it as unloaded.
  // Unloaded comes last, when the flags are reset and the form could be loaded again.
  loaded_ = false;
  Remove(this);
  hide();
  unloading_ = false;
  emit Unloaded();
}

void Form::EmulateModal(QWidget* owner) {
  // A handler run during the wait may delete the form; the pointer then turns null and the loop
  // ends before touching it.
  QPointer<Form> self(this);
  try {
    if (owner) {
      QWidget* top = owner->window();
      // winId forces the native windows into being; without them windowHandle could be null and no
      // owner could be set.
      winId();
      top->winId();
      if (windowHandle() && top->windowHandle()) windowHandle()->setTransientParent(top->windowHandle());
    }
    Show();
    // Each pass blocks until events arrive, handles them and comes back to
    // look whether the form is still loaded and visible.
    while (self && IsLoaded(self) && self->isVisible())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  } catch (const std::exception&) {
    // The wait ends quietly.
  }
}

std::string Form::Caption() const {
  return windowTitle().toStdString();
}

void Form::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

// Reading the waiting rectangle first lets successive setters add up: SetTop and then SetLeft on a
// maximised form both survive.
QRect Form::CurrentRect() const {
  return hasPendingNormal_ ? pendingNormal_ : geometry();
}

Form::Frame Form::NonClient() const {
  if (borderStyle_ == BorderStyle::Sizable) return {4, 4 + 19, 4, 4};
  return {3, 3 + 19, 3, 3};
}

QMargins Form::FrameMargins() const {
  const Frame nc = NonClient();
  return QMargins(nc.left, nc.top, nc.right, nc.bottom);
}

int Form::WindowState() const {
  const Qt::WindowStates s = windowState();
  if (s & Qt::WindowMinimized) return kWindowMinimized;
  if (s & Qt::WindowMaximized) return kWindowMaximized;
  return kWindowNormal;
}

double Form::Height() const {
  const Frame nc = NonClient();
  return PixelsToTwipsY(geometry().height() + nc.top + nc.bottom);
}

double Form::Width() const {
  const Frame nc = NonClient();
  return PixelsToTwipsX(geometry().width() + nc.left + nc.right);
}

double Form::Top() const {
  return PixelsToTwipsY(geometry().top() - NonClient().top);
}

double Form::Left() const {
  return PixelsToTwipsX(geometry().left() - NonClient().left);
}

void Form::SetWindowState(int state) {
  // Only the minimised and maximised bits are cleared, so other state flags stay. A bad state
  // throws before anything is applied.
  Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  switch (state) {
    case kWindowNormal:
      break;
    case kWindowMinimized:
      s |= Qt::WindowMinimized;
      break;
    case kWindowMaximized:
      s |= Qt::WindowMaximized;
      break;
    default:
      throw RuntimeError(kInvalidPropertyValue, "プロパティの値が不正です。");
  }
  setWindowState(s);
}

void Form::SetClientRect(QRect rect) {
  if (isVisible() && WindowState() != kWindowNormal) {
    pendingNormal_ = rect;
    hasPendingNormal_ = true;
    return;
  }
  // A fixed dialog keeps the size the program gives it; a sizable window
  // takes any size.
  if (borderStyle_ == BorderStyle::FixedDialog) {
    setFixedSize(rect.size());
  } else {
    // Lifts the limits an earlier setFixedSize may have left; otherwise the window would stay
    // unsizable.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  setGeometry(rect);
}

void Form::SetHeight(double twips) {
  const Frame nc = NonClient();
  const ScreenInfo s = TheScreen().Query();
  // The height limit counts the bottom border twice and leaves out the caption: a fixed form on a
  // screen 1080 high may be 1086 outside.
  const int maxOuter = s.heightPx + 2 * nc.bottom;
  // At 15 twips per pixel, 3000 twips is 200 pixels outside; a fixed form takes off 22 and 3,
  // leaving a client height of 175. Height adds them back and returns 3000.
  const int outer = std::clamp(TwipsToPixelsY(twips), nc.top + nc.bottom, maxOuter);
  QRect r = CurrentRect();
  r.setHeight(outer - nc.top - nc.bottom);
  SetClientRect(r);
}

void Form::SetWidth(double twips) {
  const Frame nc = NonClient();
  const ScreenInfo s = TheScreen().Query();
  const int maxOuter = s.widthPx + nc.left + nc.right;
  const int outer = std::clamp(TwipsToPixelsX(twips), nc.left + nc.right, maxOuter);
  QRect r = CurrentRect();
  r.setWidth(outer - nc.left - nc.right);
  SetClientRect(r);
}

void Form::SetTop(double twips) {
  QRect r = CurrentRect();
  r.moveTop(TwipsToPixelsY(twips) + NonClient().top);
  SetClientRect(r);
}

void Form::SetLeft(double twips) {
  QRect r = CurrentRect();
  r.moveLeft(TwipsToPixelsX(twips) + NonClient().left);
  SetClientRect(r);
}

double Form::ScaleWidth() const {
  return PixelsToTwipsX(geometry().width());
}
double Form::ScaleHeight() const {
  return PixelsToTwipsY(geometry().height());
}

void Form::SetClientSize(double width, double height) {
  QRect r = CurrentRect();
  // These sizes are already client sizes, so no frame is taken off. Negative values become 0, and
  // there is no screen limit here.
  r.setSize(QSize(std::max(0, TwipsToPixelsX(width)), std::max(0, TwipsToPixelsY(height))));
  SetClientRect(r);
}

void Form::ApplyFonts() {
  Fonts(*this);
}

void Form::ApplyToolIcon() {
  SetIcon(ToolIcon());
}

// Drops entries no longer among the form's controls and appends new ones, leaving the order of the
// rest alone. Old entries are compared by address only.
void Form::SyncTabOrder() {
  std::vector<Control*> live;
  for (QWidget* w : findChildren<QWidget*>())
    if (Control* c = AsControl(w); c && c->OwnerForm() == this) live.push_back(c);
  std::erase_if(tabOrder_, [&](Control* c) { return std::find(live.begin(), live.end(), c) == live.end(); });
  for (Control* c : live)
    if (std::find(tabOrder_.begin(), tabOrder_.end(), c) == tabOrder_.end()) tabOrder_.push_back(c);
}

void Form::ApplyTabOrder() {
  QWidget* previous = nullptr;
  for (Control* c : tabOrder_) {
    QWidget* w = &c->Widget();
    // Controls that Tab cannot reach keep their index but are left out of Qt's chain: for A, a
    // label and B, A is linked straight to B.
    if (!(w->focusPolicy() & Qt::TabFocus)) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

int Form::TabIndex(Control& control) {
  SyncTabOrder();
  auto it = std::find(tabOrder_.begin(), tabOrder_.end(), &control);
  // A control that is not on this form gives -1.
  return it == tabOrder_.end() ? -1 : static_cast<int>(it - tabOrder_.begin());
}

void Form::SetTabIndex(Control& control, int index) {
  SyncTabOrder();
  auto it = std::find(tabOrder_.begin(), tabOrder_.end(), &control);
  if (it == tabOrder_.end()) return;
  tabOrder_.erase(it);
  // The control is already out of the list, so the highest index puts it last. With A, B, C, D,
  // moving D to 1 gives A, D, B, C; an index of 99 means last and a negative one first.
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(tabOrder_.size())));
  tabOrder_.insert(tabOrder_.begin() + static_cast<std::ptrdiff_t>(at), &control);
  ApplyTabOrder();
}

QWidget* Form::FirstFocusable() {
  SyncTabOrder();
  for (Control* c : tabOrder_) {
    QWidget* w = &c->Widget();
    // Visibility and enabling are judged relative to the form, so the answer is right even before
    // the form is on screen.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabledTo(this)) return w;
  }
  return nullptr;
}

// Takes the pointer out at once, since the tab order functions call into the controls they find in
// the list.
void Form::ForgetControl(Control* control) {
  std::erase(tabOrder_, control);
}

void Form::closeEvent(QCloseEvent* event) {
  if (!loaded_ || unloading_) {
    event->accept();
    return;
  }
  // Qt must not close the window itself: FormUnload may cancel, and Unload does the hiding when it
  // does not.
  event->ignore();
  Unload();
}

bool Form::Enabled() const { return isEnabled() && !InputBlocked(this); }

// Qt's own enabled flag is left untouched; Enabled needs both that flag and an unblocked form.
void Form::SetEnabled(bool enabled) { BlockInput(this, !enabled); }

void Form::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, such as a restore. The first focus is given
  // once, so later shows leave it where the user had it.
  if (event->spontaneous() || shownOnce_) return;
  shownOnce_ = true;
  SyncTabOrder();
  ApplyTabOrder();
  if (QWidget* first = FirstFocusable()) first->setFocus(Qt::TabFocusReason);
}

void Form::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimising also sends a hide event but leaves isVisible true, so it does not count as Hidden.
  if (!isVisible()) emit Hidden();
}

void Form::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void Form::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    if (hasPendingNormal_ && WindowState() == kWindowNormal) {
      // Cleared before the geometry is set, because the resize can run FormResize, and setters
      // called there must start from the real geometry.
      hasPendingNormal_ = false;
      setGeometry(pendingNormal_);
    }
    // A state change may also bring a resize event, so FormResize has to stand being run more than
    // once.
    FormResize();
  } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    FormActivate();
  }
}

}  // namespace qxd
