// Waiting on the FTP session's sockets inside the Qt event loop: the window
// stays served and the process sleeps until a socket, the session's timer or
// the user wakes it.
#pragma once

#include <vector>

#include "net/ftp_host.h"

class QEventLoop;

namespace qxd {

class EventLoopWait {
 public:
  // Runs the event loop until a socket is ready, timeoutMs has passed (-1: no
  // limit) or Wake() is called; a timeout of 0 only serves pending events.
  void Wait(const std::vector<WaitSocket>& sockets, long timeoutMs);
  // Ends the wait in progress (the user acted); nothing when none runs.
  void Wake();

 private:
  QEventLoop* loop_ = nullptr;
};

}  // namespace qxd
