// The test's own view of the display: raw windows with chosen name
// properties, their map state, and the skip when there is no display.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <QGuiApplication>

#define REQUIRE_DISPLAY()                                        \
  do {                                                           \
    const char* d = std::getenv("DISPLAY");                      \
    if (!d || !*d) GTEST_SKIP() << "needs DISPLAY (run under scripts/with-xvfb.sh)"; \
  } while (0)

// For windows of this process: Qt must draw on the display (xcb), as the
// tests' CTest environment asks.
#define REQUIRE_QT_ON_DISPLAY()                                                           \
  do {                                                                                   \
    REQUIRE_DISPLAY();                                                                   \
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "Qt is not on xcb (QT_QPA_PLATFORM)"; \
  } while (0)

namespace qxd::test {

class XDisplay {
 public:
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  xcb_window_t Root() const { return root_; }
  // A new window (a child of parent, the root when 0), mapped unless told.
  xcb_window_t Create(xcb_window_t parent = 0, bool map = true);
  void SetProperty(xcb_window_t w, const char* property, const char* type, const std::string& bytes);
  void Map(xcb_window_t w);
  void Unmap(xcb_window_t w);
  void Destroy(xcb_window_t w);
  // XCB_MAP_STATE_UNMAPPED, _UNVIEWABLE, _VIEWABLE; -1 when the window is gone.
  int MapState(xcb_window_t w);

 private:
  xcb_atom_t Atom(const char* name);
  void Sync();
  xcb_connection_t* conn_ = nullptr;
  xcb_window_t root_ = 0;
  uint8_t depth_ = 0;
  xcb_visualid_t visual_ = 0;
};

}  // namespace qxd::test
