#include "log/exists.h"

#include <dirent.h>
#include <cerrno>
#include <sys/stat.h>

#include "log/text_file.h"
#include "platform/paths.h"

namespace qxd {
namespace {

enum class Kind { Any, PlainFile };

bool Listable(const std::string& folder, const struct dirent* e, Kind kind) {
  const std::string name = e->d_name;
  if (name.empty() || name[0] == '.') return false;  // hidden entries are not listed
  if (kind == Kind::Any) return true;
  struct stat st;
  return stat(PathIn(folder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A listing of the entries of folder whose names match pattern ("" lists all).
bool ListingFinds(const std::string& folder, const std::string& pattern, Kind kind) {
  std::string resolved;
  if (ResolvePath(folder.empty() ? "." : folder, resolved) != Lookup::Found) return false;
  DIR* d = opendir(resolved.c_str());
  if (!d) return false;
  bool found = false;
  while (const dirent* e = readdir(d)) {
    if ((pattern.empty() || WildcardMatch(pattern, e->d_name)) && Listable(resolved, e, kind)) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

bool Listing(const std::string& path, Kind kind) {
  const std::string s = SlashPath(path);
  if (s.empty()) return false;
  if (s.back() == '/') {
    // The listing of a folder: a folder always lists itself for the folder
    // listing, the plain-file listing needs a file in it.
    if (kind == Kind::Any) {
      std::string resolved;
      struct stat st;
      return ResolvePath(s, resolved) == Lookup::Found && stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return ListingFinds(s, "", kind);
  }
  if (HasWildcards(NameOf(s))) return ListingFinds(ParentOf(s), NameOf(s), kind);
  std::string resolved;
  if (ResolvePath(s, resolved) != Lookup::Found) return false;
  // A hidden entry is not listed; "." and ".." name the folder itself and its parent.
  const std::string name = NameOf(resolved);
  if (name.empty() || (name[0] == '.' && name != "." && name != "..")) return false;
  struct stat st;
  if (stat(resolved.c_str(), &st) != 0) return false;
  return kind == Kind::Any || S_ISREG(st.st_mode);
}

// The file-system query: answers true when the query itself fails.
bool Query(const std::string& path, bool folder) {
  if (SlashPath(path).empty()) return false;
  std::string resolved;
  switch (ResolvePath(path, resolved)) {
    case Lookup::Missing: return false;
    case Lookup::Failed: return true;
    case Lookup::Found: break;
  }
  struct stat st;
  if (stat(resolved.c_str(), &st) != 0) return errno != ENOENT && errno != ENOTDIR;
  return folder ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
}

}  // namespace

bool PathExists(const std::string& path) { return Listing(path, Kind::Any); }
bool FileMatchExists(const std::string& path) { return Listing(path, Kind::PlainFile); }
bool FileExists(const std::string& path) { return Query(path, false); }
bool FolderExists(const std::string& path) { return Query(path, true); }

}  // namespace qxd
