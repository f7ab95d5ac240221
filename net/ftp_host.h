// What the FTP session needs of the window it runs in: a way to wait for the
// session's sockets while the user's events are served, and whether the user
// has asked to cancel.
#pragma once

#include <vector>

namespace qxd {

// A socket the session waits on, and for what.
struct WaitSocket {
  int fd = -1;
  bool read = false;
  bool write = false;
};

class FtpHost {
 public:
  virtual ~FtpHost() = default;
  // Serves the events that are pending and returns at once.
  virtual void Pump() = 0;
  virtual bool CancelRequested() = 0;
  // Returns when one of the sockets is ready, timeoutMs has passed (-1: no
  // limit) or the user may have acted, serving the user's events meanwhile.
  // Returning early is always allowed. This one serves them with Pump() and
  // waits at most 25 ms at a time; a window overrides it to wait in its event
  // loop, a host without events to wait on the sockets alone.
  virtual void Wait(const std::vector<WaitSocket>& sockets, long timeoutMs);
};

}  // namespace qxd
