/*
 * Offers relative folder names, such as "追加/07/" for n = 7, to visit until one answers true,
 * asking present first when given.
 */
#include "engine/addition_folders.h"

#include "engine/maintenance_kind.h"

namespace qxd {

bool WalkAdditionFolders(const FolderTest& visit, const FolderTest& present) {
  for (int n = 0; n <= 99; ++n) {
    const std::string folder = "追加/" + TwoDigits(n) + "/";
    if (present && !present(folder)) continue;
    if (visit(folder)) return true;
  }
  return false;
}

}  // namespace qxd
