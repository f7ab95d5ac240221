// The detection of the kinds of maintenance data in a data folder, as the
// handler runs it and as the explanation of a folder runs it read-only: the
// list database of the folder (the installed list made from it when the
// installation has none), the installed standard database, the detection by
// list or by names and the system-update-only setting.
#pragma once

#include <string>

#include "engine/han_call.h"

namespace qxd {

struct DetectionFailed {};

// path gets its final "/". Opens the system database (DetectionFailed when it
// cannot, with call.errorMessage set) and leaves it open; other errors pass.
// Read-only (an observer watches): a missing installed list is made in
// scratchFolder instead of the suite folder, so the run's own creation is not
// taken from it.
void DetectKinds(HanCall& call, std::string& path, const std::string& scratchFolder = "");

// The list database of the data folder: the customer's own, else the
// edition's common one; "" when neither is there.
std::string FindListName(const std::string& dataFolder);
// The installation's list in the suite folder.
std::string InstalledListName();

}  // namespace qxd
