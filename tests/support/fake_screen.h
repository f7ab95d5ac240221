// A screen of any size, work area and resolution, in place of the real one
// while alive.
#pragma once

#include "platform/screen.h"

namespace qxd::test {

class FakeScreen : public Screen {
 public:
  // widthPx by heightPx, the work area the whole screen, 15 twips per pixel.
  explicit FakeScreen(int widthPx = 1024, int heightPx = 768);
  ~FakeScreen() override;

  ScreenInfo Query() override {
    ++queries;
    return info;
  }

  // Changes the size; the work area becomes the whole screen.
  void SetSize(int widthPx, int heightPx);
  // The work area (right and bottom exclusive).
  void SetWorkArea(int left, int top, int right, int bottom) { info.workArea = {left, top, right, bottom}; }
  // Twips per pixel on both axes (1440 / logical dots per inch).
  void SetTwipsPerPixel(double twips) { info.twipsPerPixelX = info.twipsPerPixelY = twips; }

  ScreenInfo info;
  int queries = 0;

 private:
  PortOverride<Screen> override_;
};

}  // namespace qxd::test
