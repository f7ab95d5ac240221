// M001Down: the FTP session of a transfer window. It connects to the server
// the start form's choice names, runs the differential download and the
// user-information upload when the window is M001F, disconnects, and shows the
// gathered error lines in one box (Cancel is then true).
#pragma once

#include "net/ftp_session.h"
#include "net/transfer_host.h"

namespace qxd {

// The server of the session: the in-house server (direct) when lab2 is 1, the
// public server (the system's proxy settings) otherwise; the account from the
// secrets file.
FtpEndpoint SessionEndpoint(short lab2);

// Timeouts of the sessions M001Down makes (tests shorten them).
FtpTimeouts& SessionTimeouts();

void M001Down(TransferHost& frm, short lab2);
// The same over a given endpoint.
void M001Down(TransferHost& frm, const FtpEndpoint& endpoint);

}  // namespace qxd
