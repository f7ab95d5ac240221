// Whether the process can show windows, from its environment alone (the
// launcher asks before any Qt is loaded).
#pragma once

namespace qxd {

// Whether Qt can show windows: DISPLAY or WAYLAND_DISPLAY is set, or
// QT_QPA_PLATFORM names a platform that needs neither.
bool HasDisplay();

}  // namespace qxd
