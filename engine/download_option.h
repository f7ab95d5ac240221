// Source option 1 of the run driver: the differential download into a folder
// the user chooses, with the transfer form.
#pragma once

#include <string>

namespace qxd {

// path: the caller's folder in; the download folder (ending in "/") out.
// mode: -1 cancelled, failed or no folder; 0 files were fetched; -2 nothing to fetch.
void DownloadOption(std::string& path, short& mode);

}  // namespace qxd
