// Applying one kind of maintenance data to the installation, as the automatic
// mode does: the list database's rows of the kind's files are recorded in the
// installed list as installed. The data files themselves are not copied.
#pragma once

#include <string>

namespace qxd::qxs {

struct ApplyResult {
  bool ok = true;
  long rows = 0;        // list rows recorded
  std::string message;  // why nothing was recorded, or what failed
};

// Whether a list row of folder (relative, as the list stores it: "qx\標準\")
// belongs to the kind digit: "1" the folders "qx\標準\" and "追加\..", "2"
// "基礎単価\..", "0" "差分\..", "6" "地区\..". Compared without regard to case.
bool KindOwnsFolder(char kind, const std::string& folder);

// Records the kind's rows of the list database of dataFolder in the installed
// list of the installation in appDir, through the database session of that
// installation (its QXSYS.MDW, QXsecret.ini, QX.ini). No list database or no
// installed list: nothing to record, ok. A database that cannot be opened or
// written: not ok.
ApplyResult ApplyKind(const std::string& appDir, char kind, const std::string& dataFolder);

}  // namespace qxd::qxs
