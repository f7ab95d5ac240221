// The session-bus connection made beside start-up. The accessibility bridge
// connects to the session bus when the first form gets its first text, and the
// form waits for that (without a bus, the attempt to start one takes a fork and
// milliseconds); made ahead, the bridge finds the connection made.
#pragma once

namespace qxd {

// Starts connecting on a thread of its own, once, when an application object
// exists (Qt connects only under one); a second call does nothing.
void ConnectSessionBusAhead();
// Waits until the connection ahead has ended: the process must not end under
// it (the end takes Qt's connection manager away). Returns at once without one.
void WaitForSessionBusAhead();

}  // namespace qxd
