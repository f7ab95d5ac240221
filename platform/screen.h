// The screen port: size, desktop work area and twips per pixel of the primary screen.
#pragma once

#include "platform/port.h"

namespace qxd {

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

struct ScreenInfo {
  int widthPx = 1024;
  int heightPx = 768;
  PixelRect workArea{0, 0, 1024, 768};  // the desktop without task bars
  double twipsPerPixelX = 15;           // 1440 / logical dots per inch
  double twipsPerPixelY = 15;
};

class Screen {
 public:
  virtual ~Screen() = default;
  virtual ScreenInfo Query() = 0;
};

// Qt's primary screen (a default screen when no application runs).
Screen& QtScreen();

Port<Screen>& ScreenPort();
inline Screen& TheScreen() { return ScreenPort().Get(); }

}  // namespace qxd
