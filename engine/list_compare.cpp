// The lists are read into memory once per detection: the detection asks about
// thousands of folder and pattern pairs, and a walk of both tables for each
// (as the rows are stored) would cost minutes on a real shipment. The answers
// are those of such a walk: list rows in index order, the first installed row
// of a file in index order. The rows are kept compact (names in one buffer,
// the installed rows as a table sorted by the hash of folder and name), as a
// shipment may list a hundred thousand files, and each listed file is looked
// at on disk once.
#include "engine/list_compare.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "db/session.h"
#include "engine/name_pattern.h"
#include "log/run_log.h"
#include "log/text_file.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {

namespace {

constexpr long long kNotLooked = -2;
constexpr long long kNotThere = -1;  // not on disk as a file

struct ListRow {
  std::uint32_t name = 0, length = 0;  // the lower-cased name in Lists::names
  VbDate date = 0;
  long long size = 0;
  long long onDisk = kNotLooked;  // the file's size on disk once looked at
};

// An open folder, closed with its owner.
class FolderFd {
 public:
  FolderFd() = default;
  FolderFd(FolderFd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FolderFd& operator=(FolderFd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~FolderFd() { Reset(); }
  void Open(const std::string& path) {
    Reset();
    fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int Get() const { return fd_; }

 private:
  int fd_ = -1;
};

// A folder of the data folder as the list names it (lower-cased, with "/").
struct Folder {
  std::vector<ListRow> rows;  // index order
  bool hostile = false;       // "." or ".." among its parts, or absolute
  bool looked = false;        // found on disk (without regard to case) yet
  bool found = false;
  std::string resolved;  // with "/" at the end
  FolderFd fd;           // the files are looked at from it (one name to look up, not the whole path)
  // The names in it by lower-cased name, read only when a lower-cased name is not there.
  std::optional<std::unordered_map<std::string, std::string>> otherSpellings;
};

struct InstalledRow {
  std::size_t hash = 0;
  std::uint32_t key = 0, length = 0;  // folder '\n' name in Lists::keys
  VbDate date = 0;
};

struct Lists {
  bool listLoaded = false;
  bool listEmpty = true;
  std::string names;
  std::unordered_map<std::string, Folder> byFolder;
  bool installedLoaded = false;
  std::string keys;
  std::vector<InstalledRow> installed;  // by hash; rows of one hash in index order
  std::string listPath;
  std::string dataFolder;
  std::vector<SizeMismatch> mismatches;
};

Lists& State() {
  static Lists lists;
  return lists;
}

VbDate DateOf(const jet::Value& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.ToDate(); }

std::size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

// Folders read from the list use "\"; they compare lower-cased, with "/".
// Consecutive rows mostly share their folder, so the last one is kept.
class FolderKeys {
 public:
  const std::string& Of(const jet::Value& v) {
    const std::string& raw = v.RawText();
    if (v.GetKind() != jet::Value::Kind::Text || raw != last_ || !valid_) {
      last_ = v.GetKind() == jet::Value::Kind::Text ? raw : std::string();
      key_ = LCase(SlashPath(v.ToText()));
      valid_ = v.GetKind() == jet::Value::Kind::Text;
    }
    return key_;
  }

 private:
  std::string last_, key_;
  bool valid_ = false;
};

bool HostileFolder(const std::string& folder) {
  if (!folder.empty() && folder.front() == '/') return true;
  for (const std::string& part : PathComponents(folder))
    if (part == "." || part == "..") return true;
  return false;
}

void LoadList(Lists& s) {
  jet::Recordset& rs = OpenTableInSlot(91, 91, "T000", "Key00");
  s.byFolder.clear();
  s.names.clear();
  s.listEmpty = true;
  FolderKeys folders;
  const std::string* lastKey = nullptr;
  Folder* last = nullptr;
  rs.ReadAll({"M014", "M013", "D000", "L001"}, [&](const std::vector<jet::Value>& v) {
    s.listEmpty = false;
    const std::string& key = folders.Of(v[0]);
    if (!last || *lastKey != key) {
      auto [at, added] = s.byFolder.try_emplace(key);
      if (added) at->second.hostile = HostileFolder(key);
      lastKey = &at->first;
      last = &at->second;
    }
    ListRow row;
    const std::string name = LCase(v[1].ToText());
    row.name = static_cast<std::uint32_t>(s.names.size());
    row.length = static_cast<std::uint32_t>(name.size());
    s.names += name;
    row.date = DateOf(v[2]);
    row.size = v[3].ToLong();
    last->rows.push_back(row);
  });
  ReleaseRecordset(91);
  s.names.shrink_to_fit();
  for (auto& [key, folder] : s.byFolder) folder.rows.shrink_to_fit();
  s.listLoaded = true;
}

void LoadInstalled(Lists& s) {
  jet::Recordset& rs = OpenTableInSlot(92, 92, "T000", "Key00");
  s.installed.clear();
  s.keys.clear();
  s.installed.reserve(static_cast<std::size_t>(std::max(0L, rs.RecordCount())));
  FolderKeys folders;
  rs.ReadAll({"M014", "M013", "D000"}, [&](const std::vector<jet::Value>& v) {
    InstalledRow row;
    row.key = static_cast<std::uint32_t>(s.keys.size());
    s.keys += folders.Of(v[0]);
    s.keys += '\n';
    s.keys += LCase(v[1].ToText());
    row.length = static_cast<std::uint32_t>(s.keys.size() - row.key);
    row.hash = HashOf(std::string_view(s.keys).substr(row.key, row.length));
    row.date = DateOf(v[2]);
    s.installed.push_back(row);
  });
  ReleaseRecordset(92);
  s.keys.shrink_to_fit();
  s.installed.shrink_to_fit();
  std::stable_sort(s.installed.begin(), s.installed.end(),
                   [](const InstalledRow& a, const InstalledRow& b) { return a.hash < b.hash; });
  s.installedLoaded = true;
}

// The date of the first installed row of the key, or nothing.
std::optional<VbDate> InstalledDate(const Lists& s, std::string_view key) {
  const std::size_t hash = HashOf(key);
  auto it = std::lower_bound(s.installed.begin(), s.installed.end(), hash,
                             [](const InstalledRow& r, std::size_t h) { return r.hash < h; });
  for (; it != s.installed.end() && it->hash == hash; ++it)
    if (std::string_view(s.keys).substr(it->key, it->length) == key) return it->date;
  return std::nullopt;
}

// A name from the list that would lead out of its folder is refused.
void RefuseHostileName(const Folder& f, const std::string& folder, std::string_view name) {
  bool bad = f.hostile || name.empty() || name == "." || name == ".." || name.size() > 1024;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') bad = true;
  if (!bad) return;
  std::string shown;
  for (unsigned char c : folder + std::string(name)) shown += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  throw RuntimeError(err::kBadFileName, ErrorDescription(err::kBadFileName) + "(リスト:" + shown + ")");
}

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

long long SizeOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return kNotThere;
  return static_cast<long long>(st.st_size);
}

// The size of the data file on disk. The name, lower-cased as the list's are,
// is what the folder mostly holds; only when no entry has that spelling is
// the folder read for another one.
Folder& Resolved(const Lists& s, const std::string& key, Folder& f) {
  if (!f.looked) {
    f.looked = true;
    f.found = ResolvePath(s.dataFolder + key, f.resolved) == Lookup::Found;
    if (f.resolved.empty() || f.resolved.back() != '/') f.resolved += '/';
  }
  return f;
}

long long DataFileSize(Lists& s, const std::string& key, Folder& f, std::string_view name) {
  if (!Resolved(s, key, f).found) return kNotThere;
  if (f.fd.Get() < 0) f.fd.Open(f.resolved);
  std::string path = f.fd.Get() < 0 ? f.resolved : std::string();
  path.append(name);
  struct stat st;
  const int dir = f.fd.Get() < 0 ? AT_FDCWD : f.fd.Get();
  if (fstatat(dir, path.c_str(), &st, 0) == 0) return S_ISDIR(st.st_mode) ? kNotThere : static_cast<long long>(st.st_size);
  // A link without its target, a folder that cannot be read: not there.
  if (errno != ENOENT || fstatat(dir, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return kNotThere;
  if (!f.otherSpellings) f.otherSpellings = NamesIn(f.resolved);
  const auto it = f.otherSpellings->find(std::string(name));
  return it == f.otherSpellings->end() ? kNotThere : SizeOf(f.resolved + it->second);
}

void SetDataFolder(Lists& s, const std::string& dataFolder) {
  if (dataFolder != s.dataFolder) {
    // What was seen on disk belongs to the other data folder.
    s.dataFolder = dataFolder;
    for (auto& [key, f] : s.byFolder) {
      f.looked = f.found = false;
      f.resolved.clear();
      f.fd.Reset();
      f.otherSpellings.reset();
      for (ListRow& row : f.rows) row.onDisk = kNotLooked;
    }
  }
}

// The lists of listPath, read when not yet; false when the list has no rows.
bool Ready(Lists& s, const std::string& listPath) {
  if (listPath != s.listPath) {
    s.listPath = listPath;
    std::string dataFolder, listName;
    SplitPath(listPath, dataFolder, listName);
    SetDataFolder(s, dataFolder);
  }
  if (!s.listLoaded) LoadList(s);
  return !s.listEmpty;
}

}  // namespace

bool ListedFolderExists(const std::string& folder, const std::string& listPath) {
  Lists& s = State();
  if (!Ready(s, listPath)) return false;
  const auto at = s.byFolder.find(folder);
  if (at == s.byFolder.end()) return false;
  Folder& f = Resolved(s, folder, at->second);
  struct stat st;
  return f.found && stat(f.resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListCompare(const std::string& folder, const std::string& pattern, const std::string& listPath,
                 bool& installedRow) {
  Lists& s = State();
  if (!Ready(s, listPath)) return false;
  const std::string& dataFolder = s.dataFolder;

  const auto at = s.byFolder.find(folder);
  if (at == s.byFolder.end()) return false;
  Folder& f = at->second;
  std::string key;
  std::optional<VbDate> now;  // read once: the clock is asked for every installed row otherwise
  for (ListRow& row : f.rows) {
    const std::string_view name = std::string_view(s.names).substr(row.name, row.length);
    if (!NamePatternMatch(pattern, name)) continue;
    RefuseHostileName(f, folder, name);
    if (row.onDisk == kNotLooked) row.onDisk = DataFileSize(s, folder, f, name);
    if (row.onDisk == kNotThere) continue;
    if (row.onDisk != row.size) {
      const std::string file = SlashPath(dataFolder + folder + std::string(name));
      s.mismatches.push_back({file, row.size, row.onDisk});
      RunLog(0, "[M000Han]ファイルサイズ不一致:" + file + " リスト:" + std::to_string(row.size) + " 実際:" +
                    std::to_string(row.onDisk));
      return false;
    }
    installedRow = false;
    if (!s.installedLoaded) LoadInstalled(s);
    key.assign(folder).append(1, '\n').append(name);
    const std::optional<VbDate> found = InstalledDate(s, key);
    if (!found) return true;
    installedRow = true;
    const VbDate installed = *found;
    if (!now) now = TheClock().Now();
    if (installed > *now) {
      RunLog(0, "ファイル:" + folder + std::string(name) + " バージョン:" + FormatGeneral(installed) +
                    " [日付が今日よりも未来の日付になっていたら強制的にﾒﾝﾃﾅﾝｽ対象にする]");
      return true;
    }
    if (installed < row.date) return true;
  }
  return false;
}

void ForgetListRows() {
  Lists& s = State();
  s = Lists{};
}

void CloseListFolders() {
  for (auto& [key, f] : State().byFolder) f.fd.Reset();
}

void ForgetInstalledRows() {
  Lists& s = State();
  s.installedLoaded = false;
  s.installed = {};
  s.keys = {};
}

const std::vector<SizeMismatch>& ListSizeMismatches() { return State().mismatches; }

}  // namespace qxd
