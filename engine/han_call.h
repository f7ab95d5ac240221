// What one call of the maintenance data handler knows as it goes: the data
// folder, the detection word and the folders of the kinds found, and what its
// error trap needs.
#pragma once

#include <string>

#include "engine/maintenance_kind.h"

namespace qxd {

struct HanCall {
  std::string dataFolder;  // ends with "/"
  short sourceKind = 0;
  short modi = 0;          // the detection word
  KindFolders kindFolder;
  bool stdRecorded = false;   // the standard revision was recorded as installed already
  bool levelUnknown = false;  // the level check failed before it could tell (its error was shown)
  bool installerRun = false;  // the archive-library installer ran in this call
  std::string listName;           // the list database found in the data folder ("" without one)
  std::string installedListName;  // the installation's list in the suite folder
  std::string installedListFolder;  // where it is read ("" for the suite folder)
  std::string stdDbPath;          // the installed standard database
  std::string errorMessage;       // the text the error trap puts before its own
  bool errorWithoutCause = false; // the trap is entered with no error pending

  std::string ListPath() const { return dataFolder + listName; }
  std::string InstalledListPath() const;
};

// The suite folder: AppDir without its last four characters, with "/".
std::string SuiteFolder();

inline std::string HanCall::InstalledListPath() const {
  return (installedListFolder.empty() ? SuiteFolder() : installedListFolder + "/") + installedListName;
}

}  // namespace qxd
