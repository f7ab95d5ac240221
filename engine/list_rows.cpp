/*
 * Turns the rows of a recordset into the two in-memory forms the comparison works on. Both readers
 * replace their target, lower-case folder and name alike so that plain byte comparison suffices,
 * and append the text to one growing buffer. Rows refer to that buffer by 32-bit offset and
 * length, since its storage moves as it grows.
 */
#include "engine/list_rows.h"

#include <algorithm>
#include <functional>

#include "jet/recordset.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {

namespace {

VbDate DateOf(const jet::Value& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.ToDate(); }

// Folders read from the list use "\"; they compare lower-cased, with "/".
// A list names a few hundred folders for its many rows: each is converted
// once, and its folder of the list is found once.
class FolderKeys {
 public:
  struct Key {
    std::string key;
    Folder* folder = nullptr;  // the list's folder of the key, once known
  };
  // Text values are cached by raw spelling, and a run of rows with one folder skips even the map
  // lookup. Another kind of value is converted into other_, so that reference holds only until the
  // next such call.
  Key& Of(const jet::Value& v) {
    if (v.GetKind() != jet::Value::Kind::Text) return Convert(v.ToText());
    const std::string& raw = v.RawText();
    if (last_ && raw == last_->first) return last_->second;
    auto it = keys_.find(raw);
    if (it == keys_.end()) it = keys_.emplace(raw, Key{LCase(SlashPath(raw))}).first;
    last_ = &*it;
    return it->second;
  }

 private:
  Key& Convert(const std::string& text) {
    other_ = Key{LCase(SlashPath(text))};
    last_ = nullptr;
    return other_;
  }
  std::unordered_map<std::string, Key> keys_;
  std::pair<const std::string, Key>* last_ = nullptr;
  Key other_;
};

void AppendLowered(std::string& out, const jet::Value& v) {
  if (v.GetKind() == jet::Value::Kind::Text)
    AppendLCase(out, v.RawText());
  else
    AppendLCase(out, v.ToText());
}

// Only whole parts count: "a/../b" is hostile, "a..b/" is not.
bool HostileFolder(const std::string& folder) {
  if (!folder.empty() && folder.front() == '/') return true;
  for (const std::string& part : PathComponents(folder))
    if (part == "." || part == "..") return true;
  return false;
}

}  // namespace

std::size_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

void ReadListRows(const jet::Recordset& rs, ListRows& s) {
  s = ListRows{};
  FolderKeys folders;
  rs.ReadAll({"M014", "M013", "D000", "L001"}, [&](const std::vector<jet::Value>& v, long long) {
    s.empty = false;
    FolderKeys::Key& key = folders.Of(v[0]);
    // Two raw spellings, such as "A" and "a", have separate keys but reach the same Folder through
    // try_emplace.
    if (!key.folder) {
      auto [at, added] = s.byFolder.try_emplace(key.key);
      if (added) at->second.hostile = HostileFolder(key.key);
      key.folder = &at->second;  // elements of the map stay where they are
    }
    ListedFile row;
    row.name = static_cast<std::uint32_t>(s.names.size());
    AppendLowered(s.names, v[1]);
    row.length = static_cast<std::uint32_t>(s.names.size() - row.name);
    row.date = DateOf(v[2]);
    row.size = v[3].ToLong();
    ++s.count;
    key.folder->rows.push_back(row);
  });
  s.names.shrink_to_fit();
  for (auto& [key, folder] : s.byFolder) folder.rows.shrink_to_fit();
}

void ReadInstalledRows(const jet::Recordset& rs, InstalledRows& s) {
  s = InstalledRows{};
  FolderKeys folders;
  rs.ReadAll({"M014", "M013", "D000"}, [&](const std::vector<jet::Value>& v, long long) {
    InstalledRow row;
    // With 10 bytes already in keys, folder "ab/" and name "c.txt" give key 10 and length 3 + 1 +
    // 5 = 9.
    row.key = static_cast<std::uint32_t>(s.keys.size());
    s.keys += folders.Of(v[0]).key;
    s.keys += '\n';
    AppendLowered(s.keys, v[1]);
    row.length = static_cast<std::uint32_t>(s.keys.size() - row.key);
    // A lookup must hash the same bytes: lower-cased folder, '\n', lower-cased name.
    row.hash = KeyHash(std::string_view(s.keys).substr(row.key, row.length));
    row.date = DateOf(v[2]);
    s.rows.push_back(row);
  });
  s.keys.shrink_to_fit();
  s.rows.shrink_to_fit();
  // Stable, so that rows of equal hash stay in the order read.
  std::stable_sort(s.rows.begin(), s.rows.end(),
                   [](const InstalledRow& a, const InstalledRow& b) { return a.hash < b.hash; });
}

}  // namespace qxd
