/*
 * Drives raw X windows over a connection of its own, so a test can make, name, map and destroy
 * them without Qt. The constructor connects to the display in DISPLAY and keeps the first screen's
 * root, depth and visual, which new windows use. Every call that changes a window ends with a
 * round trip, so the change is in place before the test looks.
 */
#include "tests/platform/x11/x_display.h"

#include <cstring>

namespace qxd::test {

XDisplay::XDisplay() {
  conn_ = xcb_connect(nullptr, nullptr);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
  root_ = screen->root;
  depth_ = screen->root_depth;
  visual_ = screen->root_visual;
}

XDisplay::~XDisplay() { xcb_disconnect(conn_); }

// The answer itself is not used. The server handles a connection's requests in order, so its
// arrival means the earlier ones are done.
void XDisplay::Sync() { std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }

xcb_atom_t XDisplay::Atom(const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      conn_, xcb_intern_atom(conn_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : 0;
  std::free(r);
  return atom;
}

xcb_window_t XDisplay::Create(xcb_window_t parent, bool map) {
  const xcb_window_t w = xcb_generate_id(conn_);
  xcb_create_window(conn_, depth_, w, parent ? parent : root_, 10, 10, 100, 50, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_, 0, nullptr);
  if (map) xcb_map_window(conn_, w);
  Sync();
  return w;
}

void XDisplay::SetProperty(xcb_window_t w, const char* property, const char* type, const std::string& bytes) {
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, Atom(property), Atom(type), 8,
                      static_cast<uint32_t>(bytes.size()), bytes.data());
  Sync();
}

void XDisplay::Map(xcb_window_t w) {
  xcb_map_window(conn_, w);
  Sync();
}

void XDisplay::Unmap(xcb_window_t w) {
  xcb_unmap_window(conn_, w);
  Sync();
}

void XDisplay::Destroy(xcb_window_t w) {
  xcb_destroy_window(conn_, w);
  Sync();
}

int XDisplay::MapState(xcb_window_t w) {
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, w), nullptr);
  // No reply means the request failed, as for a destroyed window; -1 is none of the real map
  // states.
  const int state = r ? r->map_state : -1;
  std::free(r);
  return state;
}

}  // namespace qxd::test
