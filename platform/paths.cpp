#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/text.h"

namespace qxd {
namespace {

// Finds the entry of folder dir whose name equals name without regard to case.
Lookup FindInFolder(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  // No such folder counts as Missing. Another error, such as a refused read, is Failed, since the
  // name might still be there.
  if (!d) return errno == ENOENT || errno == ENOTDIR ? Lookup::Missing : Lookup::Failed;
  const std::string want = LCase(name);
  std::string best;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    // readdir promises no order, so the bytewise smallest match is kept: with "ABC" and "Abc" on
    // disk, "abc" gives "ABC" each time.
    if (LCase(n) == want && (best.empty() || n < best)) best = n;
  }
  closedir(d);
  if (best.empty()) return Lookup::Missing;
  found = best;
  return Lookup::Found;
}

}  // namespace

std::vector<std::string> PathComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

std::string SlashPath(const std::string& path) { return ReplaceAll(path, "\\", "/"); }

Lookup ResolvePath(const std::string& path, std::string& resolved) {
  const std::string s = SlashPath(path);
  resolved = s;
  if (s.empty()) return Lookup::Missing;
  const bool absolute = s.front() == '/';
  const bool trailing = s.size() > 1 && s.back() == '/';
  const std::vector<std::string> parts = PathComponents(s);
  // Most paths are named as they are on disk: one look at the whole path (or,
  // for a file that is not there, at its folder) then answers for every part
  // on the way, each of which matches exactly.
  std::size_t known = 0;
  const auto joined = [&](std::size_t count) {
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < count; ++i) {
      if (!out.empty() && out.back() != '/') out += '/';
      out += parts[i];
    }
    return out;
  };
  struct stat seen;
  if (lstat(s.c_str(), &seen) == 0) {
    known = parts.size();
  } else if (errno == ENOENT && parts.size() > 1 && parts.back() != "." && parts.back() != "..") {
    if (lstat(joined(parts.size() - 1).c_str(), &seen) == 0) known = parts.size() - 1;
  }
  std::string cur = joined(known);
  if (known == parts.size()) {
    if (trailing && cur != "/") cur += "/";
    resolved = cur.empty() ? s : cur;
    return Lookup::Found;
  }
  Lookup result = Lookup::Found;
  for (std::size_t i = known; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const std::string prefix = cur;
    auto join = [&](const std::string& name) {
      return prefix.empty() ? name : (prefix.back() == '/' ? prefix + name : prefix + "/" + name);
    };
    if (result != Lookup::Found) {
      cur = join(part);
      continue;
    }
    struct stat st;
    const std::string exact = join(part);
    if (part == "." || part == ".." || lstat(exact.c_str(), &st) == 0) {
      cur = exact;
      continue;
    }
    if (errno == EACCES) {
      result = Lookup::Failed;
      cur = exact;
      continue;
    }
    if (errno == ENOTDIR) {
      result = Lookup::Missing;
      cur = exact;
      continue;
    }
    std::string found;
    result = FindInFolder(prefix, part, found);
    cur = result == Lookup::Found ? join(found) : exact;
  }
  if (trailing && cur != "/") cur += "/";
  resolved = cur.empty() ? s : cur;
  return result;
}

std::string ResolvePath(const std::string& path) {
  std::string out;
  ResolvePath(path, out);
  return out;
}

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  // Works on characters, not bytes, so "?" matches one Japanese character.
  // "*.*" lists every name, with or without an extension, as on Windows.
  const std::string p = pattern == "*.*" ? std::string("*") : LCase(pattern), n = LCase(name);
  std::vector<std::string> pc, nc;
  for (std::size_t i = 1, c = CharCount(p); i <= c; ++i) pc.push_back(Mid(p, i, 1));
  for (std::size_t i = 1, c = CharCount(n); i <= c; ++i) nc.push_back(Mid(n, i, 1));
  // star remembers the last "*" and mark where its run ends in the name. On a mismatch the run
  // grows by one character and matching resumes after the star. With "a*bc" and "abbc", "c" fails
  // against the second "b", so the star takes the first "b" and the rest fits.
  std::size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < nc.size()) {
    if (pi < pc.size() && (pc[pi] == "?" || pc[pi] == nc[ni])) {
      ++pi;
      ++ni;
    } else if (pi < pc.size() && pc[pi] == "*") {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < pc.size() && pc[pi] == "*") ++pi;
  return pi == pc.size();
}

std::string ParentOf(const std::string& path) {
  std::string s = SlashPath(path);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  const std::size_t at = s.rfind('/');
  if (at == std::string::npos) return "";
  // The root is its own parent, while a bare name has an empty one.
  if (at == 0) return "/";
  return s.substr(0, at);
}

std::string NameOf(const std::string& path) {
  std::string s = SlashPath(path);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  const std::size_t at = s.rfind('/');
  return at == std::string::npos ? s : s.substr(at + 1);
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t last = path.find_last_of("\\/");
  if (last == std::string::npos) {
    folder.clear();
    name = path;
    return;
  }
  // Separators stay as written, so folder plus name gives the original path back.
  folder = path.substr(0, last + 1);
  name = path.substr(last + 1);
}

}  // namespace qxd
