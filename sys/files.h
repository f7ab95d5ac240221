// Special folders, folder creation, the wait for a database lock file and the
// folder browser.
#pragma once

#include <string>

namespace qxd {

// Special folder numbers the tool uses.
namespace special_folder {
constexpr int kDesktop = 0;
constexpr int kAppData = 35;   // the common application data folder
constexpr int kPrograms = 38;  // the programs folder
}  // namespace special_folder

// Status of GetSpecialFolder.
namespace special_folder_status {
constexpr int kOk = 0;         // path set
constexpr int kNoPath = 1;     // the folder is known but has no path here
constexpr int kUnknown = 2;    // the folder number is not one the tool knows
constexpr int kError = 3;      // an unexpected error
}  // namespace special_folder_status

// The path of a special folder into path ("" on every status but kOk).
int GetSpecialFolder(int folder, std::string& path);
// The path of a special folder, "" when it has none.
std::string SpecialFolderPath(int folder);
// The path of a special folder; "" after a warning box titled "SHGetFolderPath".
std::string FolderPathGet(int folder);

// Creates path and every missing folder above it, each with mode 0770 whatever
// the umask (existing folders keep theirs). False (after a message box) when a
// folder cannot be made.
bool CreateFullPathFolder(const std::string& path);

// Waits, a second at a time and at most 60 times, while the lock file of the
// database dbPath exists. True when the lock file is gone.
bool LdbWait(const std::string& dbPath);

// The folder browser with the prompt of mode; path holds the start folder and
// receives the chosen one. False when cancelled.
bool FolderChoose(int mode, std::string& path);

}  // namespace qxd
