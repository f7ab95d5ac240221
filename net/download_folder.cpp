#include "net/download_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {

namespace {

constexpr std::size_t kSuffix = 6;  // the XXXXXX of mkstemp

bool IsTemplateChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// ".<name>.XXXXXX" with a name of at least one character.
bool IsFetchTemporary(const std::string& name) {
  if (name.size() < 3 + kSuffix || name[0] != '.' || name[name.size() - kSuffix - 1] != '.') return false;
  for (std::size_t i = name.size() - kSuffix; i < name.size(); ++i) {
    if (!IsTemplateChar(name[i])) return false;
  }
  return true;
}

}  // namespace

DownloadFolder::DownloadFolder(const std::string& folder) : folder_(folder) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) {
    unreadable_ = errno != ENOENT && errno != ENOTDIR;
    return;
  }
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    // Of names equal but for case, the first in byte order, as a lookup by path finds it.
    auto [at, added] = byLowerName_.emplace(LCase(n), n);
    if (!added && n < at->second) at->second = n;
  }
  ::closedir(d);
}

bool DownloadFolder::Holds(const std::string& name) const {
  if (unreadable_) return true;
  struct stat st {};
  // The exact name first, as a lookup by path does; then any case.
  if (::stat((folder_ + name).c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
  const auto at = byLowerName_.find(LCase(name));
  if (at == byLowerName_.end()) return false;
  if (::stat((folder_ + at->second).c_str(), &st) != 0) return errno != ENOENT && errno != ENOTDIR;
  return !S_ISDIR(st.st_mode);
}

void DownloadFolder::Add(const std::string& name) {
  auto [at, added] = byLowerName_.emplace(LCase(name), name);
  if (!added && name < at->second) at->second = name;
}

std::string FetchTemplate(const std::string& localPath) {
  return ParentOf(localPath) + "/." + NameOf(localPath) + ".XXXXXX";
}

int RemoveDeadTemporaries(const std::string& folder) {
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* d = ::fdopendir(::dup(dirFd));
  int removed = 0;
  while (d) {
    dirent* e = ::readdir(d);
    if (!e) break;
    const std::string n = e->d_name;
    if (!IsFetchTemporary(n)) continue;
    const int fd = ::openat(dirFd, n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    struct stat now {};
    // A lock taken means no fetch holds the file; the name must still be this file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, n.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino &&
        now.st_dev == st.st_dev && ::unlinkat(dirFd, n.c_str(), 0) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  if (d) ::closedir(d);
  ::close(dirFd);
  return removed;
}

}  // namespace qxd
