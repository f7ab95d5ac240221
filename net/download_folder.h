// The download folder as one download sees it: which listed names it already
// holds (read once, without regard to case), and the hidden temporary files
// that fetches write before a file is complete.
#pragma once

#include <string>
#include <unordered_map>

namespace qxd {

class DownloadFolder {
 public:
  // Reads folder ("/…/down/") once.
  explicit DownloadFolder(const std::string& folder);
  // A file (not a folder) of that name, in any case, is there; true when the
  // folder could not be read, so that nothing is fetched over it.
  bool Holds(const std::string& name) const;
  // name has been fetched into the folder.
  void Add(const std::string& name);

 private:
  std::string folder_;
  bool unreadable_ = false;
  std::unordered_map<std::string, std::string> byLowerName_;  // lower case -> the name on disk
};

// "<folder>/.<name>.XXXXXX", the mkstemp template of a fetch into localPath.
std::string FetchTemplate(const std::string& localPath);

// Removes the fetch temporaries in folder that no running fetch holds (a
// running fetch keeps an exclusive flock on its file); returns how many.
int RemoveDeadTemporaries(const std::string& folder);

}  // namespace qxd
