#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/windows.h"

namespace qxd {
namespace {

template <typename T>
struct FreeDeleter {
  void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// Latin-1 bytes as UTF-8.
std::string Latin1ToUtf8(const char* data, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

class X11WindowsImpl : public Windows {
 public:
  ~X11WindowsImpl() override { Disconnect(); }

  WindowHandle FindByTitle(const std::string& title) override {
    const std::vector<WindowHandle> all = FindAllByTitle(title);
    return all.empty() ? 0 : all.front();
  }

  std::vector<WindowHandle> FindAllByTitle(const std::string& title) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<WindowHandle> out;
    if (!Connect()) return out;
    // Without a window manager the windows are children of the root; a
    // reparenting window manager puts each in a frame, one level down.
    const std::vector<xcb_window_t> tops = ChildrenTopFirst(root_);
    for (xcb_window_t w : Titled(tops, title)) out.push_back(w);
    std::vector<xcb_window_t> inner;
    for (xcb_window_t top : tops)
      for (xcb_window_t child : ChildrenTopFirst(top)) inner.push_back(child);
    for (xcb_window_t w : Titled(inner, title)) out.push_back(w);
    return out;
  }

  long ProcessOf(WindowHandle window) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (window <= 0 || window > 0xFFFFFFFFL || !Connect() || netWmPid_ == XCB_ATOM_NONE) return 0;
    const auto w = static_cast<xcb_window_t>(window);
    const xcb_get_property_cookie_t pidCookie =
        xcb_get_property(conn_, 0, w, netWmPid_, XCB_ATOM_CARDINAL, 0, 1);
    const xcb_get_property_cookie_t hostCookie =
        xcb_get_property(conn_, 0, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(conn_, pidCookie, nullptr));
    Reply<xcb_get_property_reply_t> host(xcb_get_property_reply(conn_, hostCookie, nullptr));
    if (!pid || pid->type != XCB_ATOM_CARDINAL || pid->format != 32 || xcb_get_property_value_length(pid.get()) < 4)
      return 0;
    // A process id means something only for a client of this machine.
    if (host && host->type != XCB_ATOM_NONE && host->format == 8) {
      const std::string machine(static_cast<const char*>(xcb_get_property_value(host.get())),
                                static_cast<std::size_t>(xcb_get_property_value_length(host.get())));
      char own[256] = {};
      if (gethostname(own, sizeof own - 1) == 0 && machine != own) return 0;
    }
    return static_cast<long>(*static_cast<const uint32_t*>(xcb_get_property_value(pid.get())));
  }

  bool ShowNormal(WindowHandle window) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (window <= 0 || window > 0xFFFFFFFFL || !Connect()) return false;
    const auto w = static_cast<xcb_window_t>(window);
    Reply<xcb_get_window_attributes_reply_t> attrs(
        xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, w), nullptr));
    if (!attrs) return false;
    // Mapping a hidden or minimised window puts it back in its normal state
    // (with or without a window manager); then raise it and ask for activation.
    xcb_map_window(conn_, w);
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(conn_, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // A maximised window comes back to its normal size: the window manager
    // is asked to drop both maximised states (source 2, a pager-like tool).
    if (stateAtom_ != XCB_ATOM_NONE && maxVertAtom_ != XCB_ATOM_NONE && maxHorzAtom_ != XCB_ATOM_NONE)
      SendToManager(w, stateAtom_, {0 /* remove */, maxVertAtom_, maxHorzAtom_, 2});
    if (activeAtom_ != XCB_ATOM_NONE) SendToManager(w, activeAtom_, {2, XCB_CURRENT_TIME, 0, 0});
    // A round trip, so the requests are done when this returns.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
    return sync != nullptr;
  }

 private:
  // A connection to DISPLAY, made again when DISPLAY changed or the server went away.
  bool Connect() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
      Disconnect();
      return false;
    }
    if (conn_ && display_ == display && !xcb_connection_has_error(conn_)) return true;
    Disconnect();
    int screenNo = 0;
    conn_ = xcb_connect(display, &screenNo);
    if (!conn_ || xcb_connection_has_error(conn_)) {
      Disconnect();
      return false;
    }
    display_ = display;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
    for (int i = 0; i < screenNo && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
      Disconnect();
      return false;
    }
    root_ = it.data->root;
    const char* names[] = {"_NET_WM_PID",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "COMPOUND_TEXT",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_MAXIMIZED_VERT",
                           "_NET_WM_STATE_MAXIMIZED_HORZ"};
    constexpr int kAtoms = sizeof names / sizeof names[0];
    xcb_intern_atom_cookie_t cookies[kAtoms];
    for (int i = 0; i < kAtoms; ++i)
      cookies[i] = xcb_intern_atom(conn_, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[kAtoms];
    for (int i = 0; i < kAtoms; ++i) {
      Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(conn_, cookies[i], nullptr));
      atoms[i] = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    netWmPid_ = atoms[0];
    netWmName_ = atoms[1];
    utf8_ = atoms[2];
    compoundText_ = atoms[3];
    activeAtom_ = atoms[4];
    stateAtom_ = atoms[5];
    maxVertAtom_ = atoms[6];
    maxHorzAtom_ = atoms[7];
    return true;
  }

  // A client message about window w to the window manager (through the root).
  void SendToManager(xcb_window_t w, xcb_atom_t type, std::array<uint32_t, 4> data) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = type;
    for (std::size_t i = 0; i < data.size(); ++i) ev.data.data32[i] = data[i];
    xcb_send_event(conn_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
  }

  void Disconnect() {
    if (conn_) xcb_disconnect(conn_);
    conn_ = nullptr;
    display_.clear();
  }

  // Children of a window, the topmost first; none when it has gone.
  std::vector<xcb_window_t> ChildrenTopFirst(xcb_window_t parent) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, parent), nullptr));
    std::vector<xcb_window_t> out;
    if (!tree) return out;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    for (int i = n - 1; i >= 0; --i) out.push_back(children[i]);
    return out;
  }

  xcb_get_property_cookie_t AskName(xcb_window_t w, xcb_atom_t property) {
    return xcb_get_property(conn_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
  }

  // The title of a window from its two name properties: has is false when
  // neither gives one this port can read.
  std::string TitleOf(xcb_get_property_cookie_t netName, xcb_get_property_cookie_t wmName, bool& has) {
    Reply<xcb_get_property_reply_t> net(xcb_get_property_reply(conn_, netName, nullptr));
    Reply<xcb_get_property_reply_t> wm(xcb_get_property_reply(conn_, wmName, nullptr));
    has = true;
    if (net && net->type != XCB_ATOM_NONE && net->format == 8) {
      return std::string(static_cast<const char*>(xcb_get_property_value(net.get())),
                         static_cast<std::size_t>(xcb_get_property_value_length(net.get())));
    }
    if (wm && wm->type != XCB_ATOM_NONE && wm->format == 8) {
      const char* data = static_cast<const char*>(xcb_get_property_value(wm.get()));
      const int length = xcb_get_property_value_length(wm.get());
      if (wm->type == utf8_) return std::string(data, static_cast<std::size_t>(length));
      // COMPOUND_TEXT without escape sequences is Latin-1, as STRING is.
      const bool plain =
          wm->type == XCB_ATOM_STRING ||
          (wm->type == compoundText_ && std::memchr(data, 0x1B, static_cast<std::size_t>(length)) == nullptr);
      if (plain) return Latin1ToUtf8(data, length);
    }
    has = false;
    return "";
  }

  // The windows whose title is title, in the order given.
  std::vector<xcb_window_t> Titled(const std::vector<xcb_window_t>& windows, const std::string& title) {
    // All requests first, then the replies: one round trip for the lot.
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows) cookies.emplace_back(AskName(w, netWmName_), AskName(w, XCB_ATOM_WM_NAME));
    std::vector<xcb_window_t> found;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      bool has = false;
      const std::string name = TitleOf(cookies[i].first, cookies[i].second, has);
      if (has && name == title) found.push_back(windows[i]);
    }
    return found;
  }

  std::mutex mutex_;
  xcb_connection_t* conn_ = nullptr;
  std::string display_;
  xcb_window_t root_ = 0;
  xcb_atom_t netWmPid_ = XCB_ATOM_NONE, netWmName_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE, compoundText_ = XCB_ATOM_NONE,
             activeAtom_ = XCB_ATOM_NONE, stateAtom_ = XCB_ATOM_NONE, maxVertAtom_ = XCB_ATOM_NONE,
             maxHorzAtom_ = XCB_ATOM_NONE;
};

}  // namespace

Windows& X11Windows() {
  static X11WindowsImpl windows;
  return windows;
}

Port<Windows>& WindowsPort() {
  static Port<Windows> port(X11Windows());
  return port;
}

}  // namespace qxd
