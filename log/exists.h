// The four existence tests for files and folders. None shows a message; paths
// are resolved without regard to case.
#pragma once

#include <string>

namespace qxd {

// A listing of path that includes folders finds at least one entry (wildcards
// allowed in the last component); false when the listing itself fails.
bool PathExists(const std::string& path);
// A listing of path that finds only plain files (not hidden, not folders) finds
// at least one entry (wildcards allowed); false when the listing fails.
bool FileMatchExists(const std::string& path);
// A file (not a folder) exists at path; true when the query itself fails.
bool FileExists(const std::string& path);
// A folder exists at path; true when the query itself fails.
bool FolderExists(const std::string& path);

}  // namespace qxd
