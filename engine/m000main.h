// M000Main, the run driver: the source chosen on the start form, the data
// folder, the data handler, then the completion step.
#pragma once

#include <string>

namespace qxd {

// path: the data folder ("" from the start form's OK, which lets the user choose).
void M000Main(const std::string& path);

}  // namespace qxd
