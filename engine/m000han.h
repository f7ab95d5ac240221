// M000Han, the maintenance data handler: which kinds of maintenance data the
// folder holds, which are newer than the installation, the user's choice on
// the selection form, and the outcome for the run driver.
#pragma once

#include <string>

namespace qxd {

// Source kinds of the data.
namespace source_kind {
constexpr short kFolder = 0;     // a CD or a folder
constexpr short kUnitPrice = 2;  // unit-price data downloaded by hand
}  // namespace source_kind

// path: the data folder in, possibly extended by a kind's sub-folder out.
// result: the outcome code (-1 on every failure, after its message). ren: "r"
// when further kinds follow in a later run, else "". A scheduled run with
// nothing to do records result 4 and ends the process (EndProgram).
void M000Han(std::string& path, short sourceKind, short& result, std::string& ren);

}  // namespace qxd
