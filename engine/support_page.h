// The maker's support page "/support/support.htm" on the support web server
// named by the configuration.
#pragma once

#include <string>

namespace qxd {

// The page's address for server ("support.example.jp", or an address with its
// own "http://" or "https://"); "" when no server is configured.
std::string SupportPageAddress(const std::string& server);

}  // namespace qxd
