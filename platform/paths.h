// Paths as the suite writes them, on a case-sensitive file system: "\" becomes
// "/", and every component is looked up without regard to case, as Windows would
// ("/opt/tallyra/sys/QxS.exe" finds QXS.EXE).
#pragma once

#include <string>
#include <vector>

namespace qxd {

// "\" turned into "/".
std::string SlashPath(const std::string& path);
// The components of a "/" path, empty ones left out ("/a//b/" gives a and b).
std::vector<std::string> PathComponents(const std::string& path);

enum class Lookup {
  Found,    // every component exists (the path as it is on disk is given back)
  Missing,  // a component does not exist (the rest is kept as given)
  Failed,   // a folder on the way could not be read
};

// Resolves each component case-insensitively (an exact match wins).
Lookup ResolvePath(const std::string& path, std::string& resolved);
// The resolved path, or the best resolution with the rest as given.
std::string ResolvePath(const std::string& path);

// Case-insensitive wildcard match of a name ("*" any run, "?" one character).
bool WildcardMatch(const std::string& pattern, const std::string& name);
bool HasWildcards(const std::string& text);

// Folder part ("/a/b" of "/a/b/c") and last component ("c").
std::string ParentOf(const std::string& path);
std::string NameOf(const std::string& path);

// Up to and including the last separator ("\" or "/") as folder, the rest as
// name; without a separator the folder is empty and the name is the whole path.
void SplitPath(const std::string& path, std::string& folder, std::string& name);

}  // namespace qxd
