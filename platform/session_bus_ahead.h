// The session bus connected beside start-up.
#pragma once

namespace qxd {

// Connects the session bus on a thread of its own (after the application is
// made). The first accessibility update, a form's first text, otherwise waits
// for that connection before the start form can be shown: milliseconds, more
// where no session bus runs and the bus library first tries to launch one.
// At exit the process waits for the connection to be made.
void ConnectSessionBusAhead();

}  // namespace qxd
