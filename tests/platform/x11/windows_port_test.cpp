// The windows port against real windows of the display.
#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "platform/windows.h"
#include "tests/support/process_helpers.h"
#include "tests/platform/x11/x_display.h"

namespace qxd::test {
namespace {

const std::string kTitle = "ﾒﾝﾃﾅﾝｽ(詳細設定)";

// Pumps Qt until cond holds (the X server works on its own time).
bool Settle(const std::function<bool()>& cond) {
  return WaitReal([&] {
    // The windows belong to this process, so their events are handled only when the test itself
    // runs the event loop.
    QApplication::processEvents();
    return cond();
  });
}

TEST(WindowsPort, QtWindowFoundByItsExactTitleOnly) {
  REQUIRE_QT_ON_DISPLAY();
  // Differs from the wanted title by one trailing blank, which would slip through a comparison
  // that trims or looks only at the start.
  QWidget near;
  near.setWindowTitle(QString::fromStdString(kTitle + " "));
  near.show();
  // Once this window is found, the zeros below mean that the title was refused and not that the
  // window was late.
  ASSERT_TRUE(Settle([&] { return FindWindowByTitle(kTitle + " ") != 0; }));
  EXPECT_EQ(FindWindowByTitle(kTitle), 0);
  EXPECT_EQ(FindWindowByTitle("ﾒﾝﾃﾅﾝｽ"), 0);

  // Made on the heap so that it can be destroyed in the middle of the test while the other window
  // lives on.
  auto* window = new QWidget;
  window->setWindowTitle(QString::fromStdString(kTitle));
  window->show();
  ASSERT_TRUE(Settle([&] { return FindWindowByTitle(kTitle) != 0; }));
  EXPECT_EQ(FindWindowByTitle(kTitle), static_cast<WindowHandle>(window->winId()));
  EXPECT_EQ(FindWindowByTitle(kTitle + " "), static_cast<WindowHandle>(near.winId()));

  // A hidden window is still there; a destroyed one is not.
  window->hide();
  // Lets Qt carry out the hiding, which unmaps the window on the server but does not destroy it.
  QApplication::processEvents();
  EXPECT_EQ(FindWindowByTitle(kTitle), static_cast<WindowHandle>(window->winId()));
  delete window;
  EXPECT_TRUE(Settle([&] { return FindWindowByTitle(kTitle) == 0; }));
}

TEST(WindowsPort, NamesFromEitherPropertyTheNewFirst) {
  REQUIRE_DISPLAY();
  XDisplay x;
  const xcb_window_t latin = x.Create();
  // The single byte E9 is é in Latin-1, while the search text is UTF-8, so the name must be
  // converted before it is compared.
  x.SetProperty(latin, "WM_NAME", "STRING", "Caf\xe9 QXD");  // Latin-1
  const xcb_window_t both = x.Create();
  // This window carries both names. Only the _NET_WM_NAME one may match; WM_NAME counts when the
  // newer property is absent, as on the first window.
  x.SetProperty(both, "_NET_WM_NAME", "UTF8_STRING", "New name");
  x.SetProperty(both, "WM_NAME", "STRING", "Old name");
  const xcb_window_t encoded = x.Create();
  x.SetProperty(encoded, "WM_NAME", "COMPOUND_TEXT", "\x1b%GJapanese");  // not plain text

  EXPECT_EQ(FindWindowByTitle("Café QXD"), static_cast<WindowHandle>(latin));
  EXPECT_EQ(FindWindowByTitle("New name"), static_cast<WindowHandle>(both));
  EXPECT_EQ(FindWindowByTitle("Old name"), 0);
  EXPECT_EQ(FindWindowByTitle("Japanese"), 0);
  for (xcb_window_t w : {latin, both, encoded}) x.Destroy(w);
}

TEST(WindowsPort, TopmostOfTwoAndInsideAFrame) {
  REQUIRE_DISPLAY();
  XDisplay x;
  const xcb_window_t lower = x.Create();
  const xcb_window_t upper = x.Create();  // a new window goes on top
  for (xcb_window_t w : {lower, upper}) x.SetProperty(w, "_NET_WM_NAME", "UTF8_STRING", "Twice");
  // X lists the children of a window from bottom to top, so taking the first match in that order
  // would give the lower window.
  EXPECT_EQ(FindWindowByTitle("Twice"), static_cast<WindowHandle>(upper));

  // A window manager's frame holds the program's window one level down.
  const xcb_window_t frame = x.Create();
  // The frame has no name of its own, so the search has to go below the root's direct children to
  // find this one.
  const xcb_window_t client = x.Create(frame);
  x.SetProperty(client, "_NET_WM_NAME", "UTF8_STRING", kTitle);
  EXPECT_EQ(FindWindowByTitle(kTitle), static_cast<WindowHandle>(client));
  // Destroying the frame destroys the client inside it, which is why the client is not in this
  // list.
  for (xcb_window_t w : {lower, upper, frame}) x.Destroy(w);
  EXPECT_EQ(FindWindowByTitle(kTitle), 0);
}

TEST(WindowsPort, ShowNormalMapsAHiddenWindowAgain) {
  REQUIRE_QT_ON_DISPLAY();
  XDisplay x;
  QWidget window;
  window.setWindowTitle(QString::fromStdString(kTitle));
  window.show();
  // Asking for winId makes Qt create the native window if there is none yet.
  const auto id = static_cast<xcb_window_t>(window.winId());
  ASSERT_TRUE(Settle([&] { return x.MapState(id) == XCB_MAP_STATE_VIEWABLE; }));
  x.Unmap(id);  // as a window manager does with a minimised window
  ASSERT_TRUE(Settle([&] { return x.MapState(id) == XCB_MAP_STATE_UNMAPPED; }));

  EXPECT_TRUE(ShowWindowNormal(FindWindowByTitle(kTitle)));
  EXPECT_TRUE(Settle([&] { return x.MapState(id) == XCB_MAP_STATE_VIEWABLE; }));

  // A number that was valid a moment ago but names no window now: the call must report failure,
  // just as it does for 0.
  const xcb_window_t gone = x.Create();
  x.Destroy(gone);
  EXPECT_FALSE(ShowWindowNormal(static_cast<WindowHandle>(gone)));
  EXPECT_FALSE(ShowWindowNormal(0));
}

// The test stands in for a window manager (it takes the redirection of the
// root's children) and looks at what ShowNormal asks of it.
TEST(WindowsPort, ShowNormalAsksTheWindowManagerForTheNormalState) {
  REQUIRE_DISPLAY();
  XDisplay x;
  // Left unmapped, since mapping a window that is already mapped would send no map request to the
  // window manager.
  const xcb_window_t w = x.Create(0, false);
  // A second connection plays the window manager.
  xcb_connection_t* wm = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(wm));
  const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  // X lets only one client at a time hold this redirection. The checked request brings the refusal
  // back as an error here, which means a window manager is already running.
  xcb_generic_error_t* taken =
      xcb_request_check(wm, xcb_change_window_attributes_checked(wm, x.Root(), XCB_CW_EVENT_MASK, &redirect));
  if (taken) {
    std::free(taken);
    // This connection has no owner and must be closed by hand before the skip returns. The window
    // goes when x closes its own connection.
    xcb_disconnect(wm);
    GTEST_SKIP() << "a window manager runs on this display";
  }
  // The server gives one number per name to all clients, so atoms fetched here can be compared
  // with those in the messages received.
  auto atom = [&](const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(wm, xcb_intern_atom(wm, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
  };
  const xcb_atom_t state = atom("_NET_WM_STATE"), vert = atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                   horz = atom("_NET_WM_STATE_MAXIMIZED_HORZ"), active = atom("_NET_ACTIVE_WINDOW");

  EXPECT_TRUE(ShowWindowNormal(static_cast<WindowHandle>(w)));
  bool mapAsked = false, normalAsked = false, activationAsked = false;
  WaitReal(
      [&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(wm)) {
          // The top bit marks events sent by another client, as these client messages are. It is
          // masked off so that the type compares equal.
          const uint8_t type = e->response_type & 0x7F;
          if (type == XCB_MAP_REQUEST && reinterpret_cast<xcb_map_request_event_t*>(e)->window == w) mapAsked = true;
          if (type == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            const uint32_t* d = m->data.data32;
            // In _NET_WM_STATE a first value of 0 asks for removal of the states that follow; the
            // two maximised states may come in either order.
            if (m->window == w && m->type == state && d[0] == 0 &&
                ((d[1] == vert && d[2] == horz) || (d[1] == horz && d[2] == vert)))
              normalAsked = true;
            if (m->window == w && m->type == active) activationAsked = true;
          }
          std::free(e);
        }
        // The requests may arrive over several rounds, so the flags live outside the lambda. They
        // are checked one by one afterwards to show which is missing.
        return mapAsked && normalAsked && activationAsked;
      },
      3000);
  xcb_disconnect(wm);
  EXPECT_TRUE(mapAsked);
  EXPECT_TRUE(normalAsked);  // a maximised window takes back its normal size
  EXPECT_TRUE(activationAsked);
  x.Destroy(w);
}

}  // namespace
}  // namespace qxd::test
