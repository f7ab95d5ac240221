/*
 * Reads the primary screen's size, work area and scale from Qt afresh on each query, and makes
 * that reader the port's initial implementation.
 */
#include <QGuiApplication>
#include <QScreen>

#include "platform/screen.h"

namespace qxd {
namespace {

class QtScreenImpl : public Screen {
 public:
  ScreenInfo Query() override {
    ScreenInfo info;
    const QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return info;
    const QRect g = screen->geometry();
    const QRect a = screen->availableGeometry();
    info.widthPx = g.width();
    info.heightPx = g.height();
    // QRect::right() and bottom() name the last pixel inside, so the exclusive edges are computed
    // from the size.
    info.workArea = {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    const double dpiX = screen->logicalDotsPerInchX(), dpiY = screen->logicalDotsPerInchY();
    // At 96 dpi this gives 15; without a usable dpi the default stays.
    if (dpiX > 0) info.twipsPerPixelX = 1440.0 / dpiX;
    if (dpiY > 0) info.twipsPerPixelY = 1440.0 / dpiY;
    return info;
  }
};

}  // namespace

Screen& QtScreen() {
  static QtScreenImpl screen;
  return screen;
}

Port<Screen>& ScreenPort() {
  static Port<Screen> port(QtScreen());
  return port;
}

}  // namespace qxd
