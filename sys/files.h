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

// The path of a special folder ("" when it is not known).
std::string GetSpecialFolder(int folder);
std::string SpecialFolderPath(int folder);
std::string FolderPathGet(int folder);

// Creates path and every missing folder above it. False (after a message box)
// when a folder cannot be made.
bool CreateFullPathFolder(const std::string& path);

// Waits, a second at a time and at most 60 times, while the lock file of the
// database dbPath exists. True when the lock file is gone.
bool LdbWait(const std::string& dbPath);

// The folder browser with the prompt of mode; path holds the start folder and
// receives the chosen one. False when cancelled.
bool FolderChoose(int mode, std::string& path);

}  // namespace qxd
