// The windows port: top-level windows of the display found by their exact
// title, and a window shown again in its normal state.
//
// The real one talks to the X server named by DISPLAY through xcb. A window's
// title is its _NET_WM_NAME (UTF-8), or its WM_NAME when it has none. Without
// a display no window is found.
#pragma once

#include <string>
#include <vector>

#include "platform/port.h"

namespace qxd {

// A window's handle (the X window id); 0 is no window.
using WindowHandle = long;

class Windows {
 public:
  virtual ~Windows() = default;
  // The top-level window whose title equals title byte for byte (the topmost
  // when several do), or 0.
  virtual WindowHandle FindByTitle(const std::string& title) = 0;
  // Every top-level window of that title, the topmost first.
  virtual std::vector<WindowHandle> FindAllByTitle(const std::string& title) = 0;
  // The process that shows the window, as the window says (_NET_WM_PID of a
  // client of this machine); 0 when it does not say or the window is gone.
  virtual long ProcessOf(WindowHandle window) = 0;
  // Shows the window in its normal state: maps it again when it was hidden
  // or minimised, asks the window manager to take back a maximised size,
  // raises it and asks the window manager to activate it.
  // False when the window does not exist or there is no display.
  virtual bool ShowNormal(WindowHandle window) = 0;
};

// The X11 windows of DISPLAY.
Windows& X11Windows();

Port<Windows>& WindowsPort();
inline Windows& TheWindows() { return WindowsPort().Get(); }

inline WindowHandle FindWindowByTitle(const std::string& title) { return TheWindows().FindByTitle(title); }
inline bool ShowWindowNormal(WindowHandle window) { return TheWindows().ShowNormal(window); }

}  // namespace qxd
