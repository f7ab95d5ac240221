// `qxstatus --explain FOLDER`: what a maintenance run would find in a data
// folder, without running one. The detection of the tool runs on the folder
// read-only (no lock, nothing recorded, no setting written, no run log), and
// each kind is printed as found or not with the reasons the detection gave:
// the list and installed rows compared, the standard archive's level marker
// and the level check, size mismatches, refused names.
#pragma once

#include <ostream>
#include <string>

#include "engine/maintenance_kind.h"

namespace qxd::status {

struct Explanation {
  short modi = 0;  // the detection word, as the run's "判定"
  KindFolders kindFolder{};
  bool ok = false;
};

// Prints the explanation of folder for the installation in appDir; the exit
// status: 0 explained, 1 the detection failed (the reason printed),
// kNoInstallation for a folder that is no installation.
int ExplainFolder(const std::string& appDir, const std::string& folder, std::ostream& out, std::ostream& err,
                  Explanation* result = nullptr);

}  // namespace qxd::status
