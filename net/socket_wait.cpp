/*
 * Waits on sockets with poll(2), in slices short enough for the default FtpHost to serve its
 * events between them.
 */
#include "net/socket_wait.h"

#include <poll.h>

#include <algorithm>
#include <climits>

namespace qxd {

namespace {

// Longest wait of the default host before its events are served again.
constexpr long kPumpMs = 25;

}  // namespace

void PollSockets(const std::vector<WaitSocket>& sockets, long timeoutMs) {
  std::vector<pollfd> fds;
  fds.reserve(sockets.size());
  for (const auto& s : sockets) {
    const short events = static_cast<short>((s.read ? POLLIN : 0) | (s.write ? POLLOUT : 0));
    fds.push_back({s.fd, events, 0});
  }
  const int timeout = timeoutMs < 0 ? -1 : static_cast<int>(std::min<long>(timeoutMs, INT_MAX));
  ::poll(fds.data(), fds.size(), timeout);
}

void FtpHost::Wait(const std::vector<WaitSocket>& sockets, long timeoutMs) {
  Pump();
  // A request for 1000 ms is cut to 25 ms, so a caller that needs longer must call again.
  PollSockets(sockets, timeoutMs < 0 ? kPumpMs : std::min(timeoutMs, kPumpMs));
}

}  // namespace qxd
