// Passwords and accounts of the installation. They come from a protected file
// beside the executable and are never written into code, logs or messages.
#pragma once

#include <map>
#include <string>

namespace qxd {

struct Secrets {
  std::string WorkgroupPassword;              // the workgroup user "QXﾕｰｻﾞｰ"
  std::map<char, std::string> DbPassword;     // letters A-F, H, L, S, W
  std::string VqMaintenancePassword;          // letter W in the VQ-maintenance editions
  std::string FtpUser;
  std::string FtpPassword;
};

// The secrets of this process (empty until loaded).
Secrets& TheSecrets();

}  // namespace qxd
