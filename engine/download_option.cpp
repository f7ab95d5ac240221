#include "engine/download_option.h"

namespace qxd {

void DownloadOption(std::string& path, short& mode) {
  (void)path;
  mode = -1;
}

}  // namespace qxd
