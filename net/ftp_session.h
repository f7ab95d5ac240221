// One FTP session over libcurl: one login for all its commands (the
// connection is kept and reused), each command driven by the multi socket
// interface while the host waits on the session's sockets and serves its
// events, so the window stays responsive and the process sleeps while the
// server is silent.
//
// Paths are absolute on the server ("/QxSabun/"); names are one path
// component, sent URL-escaped and never as a raw command. The account goes to
// libcurl only as user and password options, never into a URL or a text;
// through an HTTP proxy the session tunnels (CONNECT), so the proxy never
// sees it.
#pragma once

#include <cstdint>
#include <string>

#include "net/ftp_host.h"

namespace qxd {

struct FtpEndpoint {
  std::string address;  // host or host:port, no scheme
  bool direct = true;   // access type 1; false: the system's proxy settings (access type 0)
  std::string user;
  std::string password;
};

struct FtpTimeouts {
  long connectMs = 30000;      // connection and login
  long responseSeconds = 60;   // wait for one server response
  long stallSeconds = 60;      // a transfer without a byte for this long fails
  long quitMs = 3000;          // Close() waits this long for the answer to QUIT
};

enum class FtpStatus { Ok, Failed, Cancelled };

class FtpSession {
 public:
  FtpSession(FtpEndpoint endpoint, FtpHost& host, FtpTimeouts timeouts = {});
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Logs in and lists the login folder (the listing is not kept).
  FtpStatus Open();
  // The names of folder ("/QxSaBun/"), one per line ended by CR LF. A listing
  // longer than kMaxListingBytes fails.
  FtpStatus List(const std::string& folder, std::string& listing);
  // The size in bytes of folder + name, from the server's answer to SIZE,
  // which must be "213 " and decimal digits; anything else fails.
  FtpStatus Size(const std::string& folder, const std::string& name, std::int64_t& bytes);
  // Fetches folder + name into localPath: the bytes go to a temporary file
  // beside it, which becomes localPath only when the transfer succeeded with
  // expectedBytes (when not negative); on any failure or cancel it is removed.
  FtpStatus Get(const std::string& folder, const std::string& name, const std::string& localPath,
                std::int64_t expectedBytes);
  // Sends localPath as folder + name. Not cancelled by the host.
  FtpStatus Put(const std::string& localPath, const std::string& folder, const std::string& name);
  // Logs out and drops the connection, waiting at most quitMs for the
  // server's answer (the host's events are served; a cancel ends the wait).
  void Close();

  // The last failure: a libcurl code (or 0 for one of the session's own
  // checks) and its text, already free of control characters and the account.
  long ErrorCode() const { return errorCode_; }
  const std::string& ErrorText() const { return errorText_; }
  // Logins completed so far.
  long Logins() const { return logins_; }

  static constexpr std::size_t kMaxListingBytes = 4 * 1024 * 1024;

 private:
  struct Handles;
  FtpStatus Perform(bool cancellable, long limitMs = -1);
  FtpStatus Fail(long code, const std::string& text);
  bool Prepare(const std::string& remotePath);
  std::string Url(const std::string& remotePath) const;

  FtpEndpoint endpoint_;
  FtpHost& host_;
  FtpTimeouts timeouts_;
  Handles* h_;
  long errorCode_ = 0;
  std::string errorText_;
  long logins_ = 0;
  bool binaryType_ = false;  // the server is known to be in binary mode (TYPE I)
};

}  // namespace qxd
