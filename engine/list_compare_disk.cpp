#include "engine/list_compare_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/looker_pool.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {

namespace {

// The names in a folder by lower-cased name; an exact spelling wins over another case.
std::unordered_map<std::string, std::string> NamesIn(const std::string& folder) {
  std::unordered_map<std::string, std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string lower = LCase(name);
      auto [at, added] = names.emplace(lower, name);
      if (!added && name == lower) at->second = name;
    }
    closedir(d);
  }
  return names;
}

long long SizeAt(int dir, const char* path) {
  struct stat st;
  if (fstatat(dir, path, &st, 0) == 0) return S_ISDIR(st.st_mode) ? kNotThere : static_cast<long long>(st.st_size);
  // A link without its target, a folder that cannot be read: not there.
  if (errno != ENOENT || fstatat(dir, path, &st, AT_SYMLINK_NOFOLLOW) == 0) return kNotThere;
  return kNotLooked;
}

}  // namespace

DiskFolder::DiskFolder(DiskFolder&& o) noexcept { *this = std::move(o); }

DiskFolder& DiskFolder::operator=(DiskFolder&& o) noexcept {
  std::swap(looked_, o.looked_);
  std::swap(found_, o.found_);
  std::swap(resolved_, o.resolved_);
  std::swap(fd_, o.fd_);
  std::swap(closed_, o.closed_);
  std::swap(otherSpellings_, o.otherSpellings_);
  return *this;
}

int DataFolder::Fd() {
  if (!tried_ && !path_.empty()) {
    tried_ = true;
    // Only as written: the paths of the folders found from it start with path_.
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  return fd_;
}

void DataFolder::Use(const std::string& path) {
  Close();
  path_ = path;
}

void DataFolder::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  tried_ = false;
}

bool RelativeKey(const std::string& key) { return !key.empty() && key.front() != '/'; }

void DiskFolder::Resolve(const std::string& dataFolder, const std::string& key, int base) {
  if (looked_) return;
  looked_ = true;
  resolved_ = dataFolder + key;
  if (base >= 0 && RelativeKey(key)) fd_ = openat(base, key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0) {
    found_ = true;
  } else {
    // A path the system finds as written is what the search without regard to
    // case gives too (it takes a name as written first); only another spelling needs the search.
    struct stat st;
    found_ = stat(resolved_.c_str(), &st) == 0 || ResolvePath(dataFolder + key, resolved_) == Lookup::Found;
  }
  if (resolved_.empty() || resolved_.back() != '/') resolved_ += '/';
  if (found_ && fd_ < 0) fd_ = open(resolved_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

long long DiskFolder::QuickSize(std::string_view name) const {
  if (!found_) return kNotThere;
  // From the open folder only one name is looked up, not the whole path.
  std::string path = fd_ < 0 ? resolved_ : std::string();
  path.append(name);
  return SizeAt(fd_ < 0 ? AT_FDCWD : fd_, path.c_str());
}

long long DiskFolder::SizeOf(std::string_view name) {
  if (found_ && closed_) {
    closed_ = false;
    fd_ = open(resolved_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  const long long size = QuickSize(name);
  if (size != kNotLooked) return size;
  if (!otherSpellings_) otherSpellings_ = NamesIn(resolved_);
  const auto it = otherSpellings_->find(std::string(name));
  if (it == otherSpellings_->end()) return kNotThere;
  const long long other = SizeAt(AT_FDCWD, (resolved_ + it->second).c_str());
  return other == kNotLooked ? kNotThere : other;
}

void DiskFolder::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  closed_ = looked_;
}

void DiskFolder::Forget() {
  Close();
  looked_ = found_ = closed_ = false;
  resolved_.clear();
  otherSpellings_.reset();
}

long long ListedFile::OnDisk() const {
  return std::atomic_ref<long long>(const_cast<long long&>(onDisk)).load(std::memory_order_acquire);
}

void ListedFile::SetOnDisk(long long size) {
  if (size == kNotLooked) return;
  long long expected = kNotLooked;
  std::atomic_ref<long long>(onDisk).compare_exchange_strong(expected, size, std::memory_order_acq_rel);
}

void SizeLookers::Start(std::vector<Chunk> chunks, const std::string* names, int base) {
  Stop();
  chunks_ = std::move(chunks);
  names_ = names;
  base_ = base;
  next_ = 0;
  stop_ = false;
  if (chunks_.empty()) return;
  // Without threads the comparisons look for themselves.
  running_ = RunOnLookerThreads([this] { Work(); });
}

void SizeLookers::Work() {
  std::string name;
  for (;;) {
    const std::size_t at = next_.fetch_add(1);
    if (at >= chunks_.size() || stop_) return;
    const Chunk& chunk = chunks_[at];
    const int folder = openat(base_, chunk.key->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) continue;  // another spelling, or none: left to the comparison
    for (std::size_t i = 0; i < chunk.count && !stop_; ++i) {
      ListedFile& file = chunk.first[i];
      if (file.OnDisk() != kNotLooked) continue;
      name.assign(*names_, file.name, file.length);
      // Another spelling is left to the comparison.
      file.SetOnDisk(SizeAt(folder, name.c_str()));
    }
    close(folder);
  }
}

void SizeLookers::Stop() {
  stop_ = true;
  if (running_) WaitForLookerThreads();
  running_ = false;
  chunks_.clear();
}

}  // namespace qxd
