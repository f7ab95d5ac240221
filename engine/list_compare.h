// The comparison of the list database shipped with the data (Databases(91))
// with the installation's own list (Databases(92)), by file date.
#pragma once

#include <string>
#include <vector>

namespace qxd {

// True when a file of the list in folder whose lower-cased name matches
// pattern is newer than its row in the installed list, or has none there, or
// that row's date lies in the future (logged). Files of the list missing from
// the data folder are skipped; a file whose size differs from the list ends the
// comparison with false and is noted (ListSizeMismatches). folder is the
// lower-case sub-folder ("差分/"), listPath the full path of the list
// database, whose folder is the data folder. installedRow tells whether the
// deciding file had a row in the installed list.
//
// The rows of both lists are read once (through Recordsets(91) and (92), or
// taken from ReadListsAhead) and kept until ForgetListRows or ForgetInstalledRows.
bool ListCompare(const std::string& folder, const std::string& pattern, const std::string& listPath,
                 bool& installedRow);

// Whether the list names files in folder (lower-case, as for ListCompare) and
// that folder is on disk as a folder (found without regard to case). Without
// such rows every comparison of the folder is false.
bool ListedFolderExists(const std::string& folder, const std::string& listPath);

// Starts the checks of both lists' password (on threads, unless known right)
// and, while they run, reads the rows of both lists, before Databases(91) and
// (92) are opened, by connections that check no password; each check starts
// from the hash its connection read. The comparisons take the rows only when
// the slots, once open, have the same files, unchanged since. Nothing of it
// shows: what cannot be read so is read through the slots as without it.
void ReadListsAhead(const std::string& listPath, const std::string& installedPath, const std::string& password);
// Closes what ReadListsAhead opened and lets go of the rows not yet taken.
void EndListReadAhead();
// Which rows compared since ForgetListRows are those ReadListsAhead read.
struct TakenAhead {
  bool list = false;
  bool installed = false;
};
TakenAhead ListRowsTakenAhead();

// The next comparison reads both lists again and the notes are emptied.
void ForgetListRows();
// Lets go of the folders of the data folder held open for the comparisons
// (a CD stays free to be taken out); what was seen on disk is kept.
void CloseListFolders();
// The next comparison reads the installed list again (after rows were recorded in it).
void ForgetInstalledRows();

struct SizeMismatch {
  std::string file;  // the data file's path
  long long listed = 0;
  long long actual = 0;
};
// The files found with a size other than the list's since ForgetListRows.
const std::vector<SizeMismatch>& ListSizeMismatches();

}  // namespace qxd
