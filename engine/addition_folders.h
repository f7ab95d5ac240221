// The numbered additional-data folders of a data folder, "追加/00/" to
// "追加/99/", as detection walks them.
#pragma once

#include <functional>
#include <string>

namespace qxd {

using FolderTest = std::function<bool(const std::string& folder)>;

// Calls visit with each numbered folder that present accepts (every one when
// present is empty), in number order; a number present refuses is passed
// over, not the end of the walk. Stops at the first visit that answers true
// and says whether one did.
bool WalkAdditionFolders(const FolderTest& visit, const FolderTest& present = {});

}  // namespace qxd
