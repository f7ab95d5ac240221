/*
 * Swallows the input events of listed windows through one event filter on the application.
 * BlockInput edits the list, and the filter looks up the window of the widget each event is meant
 * for.
 */
#include "forms/widgets/input_block.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace qxd {
namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
      return true;
    default:
      return false;
  }
}

// One filter on the application sees the input of every widget before it.
class Blocker : public QObject {
 public:
  // Entries turn null when their window is destroyed; BlockInput sweeps them out on its next call.
  std::vector<QPointer<QWidget>> windows;

  bool Contains(const QWidget* window) const {
    return std::any_of(windows.begin(), windows.end(), [window](const QPointer<QWidget>& w) { return w == window; });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Events outside the list, such as paint, timer and close, pass, so a blocked window still
    // redraws.
    if (!IsInput(event->type()) || !watched->isWidgetType()) return false;
    // True ends delivery. A dialog is a window of its own, so blocking its owner does not block
    // it.
    return Contains(static_cast<QWidget*>(watched)->window());
  }
};

Blocker& TheBlocker() {
  // Made on first use, which must come after the application object exists; both callers test qApp
  // first.
  static Blocker* blocker = [] {
    auto* b = new Blocker;
    qApp->installEventFilter(b);
    return b;
  }();
  return *blocker;
}

}  // namespace

void BlockInput(QWidget* window, bool blocked) {
  if (!qApp || !window) return;
  Blocker& b = TheBlocker();
  // Removing any old entry first keeps a window listed once, so blocks do not nest: one unblock
  // undoes several.
  std::erase_if(b.windows, [window](const QPointer<QWidget>& w) { return !w || w == window; });
  if (blocked) b.windows.emplace_back(window);
}

bool InputBlocked(const QWidget* window) {
  // The null test matters, as a null window would match the entry of a destroyed one.
  return qApp && window && TheBlocker().Contains(window);
}

}  // namespace qxd
