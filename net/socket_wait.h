// Waiting on the FTP session's sockets without a window: poll(2).
#pragma once

#include <vector>

#include "net/ftp_host.h"

namespace qxd {

// Blocks until one of the sockets is ready or timeoutMs (-1: no limit) has
// passed; an interrupted wait returns early.
void PollSockets(const std::vector<WaitSocket>& sockets, long timeoutMs);

}  // namespace qxd
