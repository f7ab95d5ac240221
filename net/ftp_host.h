// What the FTP session needs of the window it runs in: a way to serve the
// user's events while it waits, and whether the user has asked to cancel.
#pragma once

namespace qxd {

class FtpHost {
 public:
  virtual ~FtpHost() = default;
  // Serves the events that are pending and returns at once.
  virtual void Pump() = 0;
  virtual bool CancelRequested() = 0;
};

}  // namespace qxd
