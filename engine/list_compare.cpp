// The lists are read into memory once per detection: the detection asks about
// thousands of folder and pattern pairs, and a walk of both tables for each
// (as the rows are stored) would cost minutes on a real shipment. The answers
// are those of such a walk: list rows in index order, the first installed row
// of a file in index order.
#include "engine/list_compare.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <unordered_map>

#include "db/session.h"
#include "engine/detection_observer.h"
#include "engine/name_pattern.h"
#include "log/run_log.h"
#include "log/text_file.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {

namespace {

struct ListRow {
  std::string name;  // lower-cased
  VbDate date = 0;
  long long size = 0;
};

struct Lists {
  bool listLoaded = false;
  bool listEmpty = true;
  std::unordered_map<std::string, std::vector<ListRow>> byFolder;  // lower-cased folder, index order
  bool installedLoaded = false;
  std::unordered_map<std::string, VbDate> installed;  // folder + '\n' + name -> date of the first row
  // Folder of the data folder (lower-cased relative) -> names on disk by lower-cased name.
  std::map<std::string, std::optional<std::unordered_map<std::string, std::string>>> listings;
  std::string dataFolder;
  std::vector<SizeMismatch> mismatches;
};

Lists& State() {
  static Lists lists;
  return lists;
}

VbDate DateOf(const jet::Value& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.ToDate(); }

std::string Key(const std::string& folder, const std::string& name) { return folder + '\n' + name; }

// Folders read from the list use "\"; they compare lower-cased, with "/".
std::string FolderOf(const jet::Recordset& rs) { return LCase(SlashPath(rs.Field("M014").ToText())); }

void LoadList(Lists& s) {
  jet::Recordset& rs = OpenTableInSlot(91, 91, "T000", "Key00");
  s.byFolder.clear();
  s.listEmpty = rs.Eof();
  for (; !rs.Eof(); rs.MoveNext()) {
    ListRow row;
    row.name = LCase(rs.Field("M013").ToText());
    row.date = DateOf(rs.Field("D000"));
    row.size = rs.Field("L001").ToLong();
    s.byFolder[FolderOf(rs)].push_back(std::move(row));
  }
  ReleaseRecordset(91);
  s.listLoaded = true;
}

void LoadInstalled(Lists& s) {
  jet::Recordset& rs = OpenTableInSlot(92, 92, "T000", "Key00");
  s.installed.clear();
  for (; !rs.Eof(); rs.MoveNext())
    s.installed.emplace(Key(FolderOf(rs), LCase(rs.Field("M013").ToText())), DateOf(rs.Field("D000")));
  ReleaseRecordset(92);
  s.installedLoaded = true;
}

// A name from the list that would lead out of its folder is refused.
void RefuseHostileName(const std::string& folder, const std::string& name) {
  bool bad = name.empty() || name == "." || name == ".." || name.size() > 1024;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') bad = true;
  for (const std::string& part : PathComponents(folder))
    if (part == "." || part == "..") bad = true;
  if (!folder.empty() && folder.front() == '/') bad = true;
  if (!bad) return;
  std::string shown;
  for (unsigned char c : folder + name) shown += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  throw RuntimeError(err::kBadFileName, ErrorDescription(err::kBadFileName) + "(リスト:" + shown + ")");
}

// The names in a folder of the data folder by lower-cased name (an exact
// spelling wins over another case); nothing when the folder is not there.
const std::optional<std::unordered_map<std::string, std::string>>& Listing(Lists& s, const std::string& folder) {
  auto it = s.listings.find(folder);
  if (it != s.listings.end()) return it->second;
  std::optional<std::unordered_map<std::string, std::string>> names;
  std::string resolved;
  if (ResolvePath(s.dataFolder + folder, resolved) == Lookup::Found) {
    if (DIR* d = opendir(resolved.c_str())) {
      names.emplace();
      while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string lower = LCase(name);
        auto [at, added] = names->emplace(lower, PathIn(resolved, name));
        if (!added && name == lower) at->second = PathIn(resolved, name);
      }
      closedir(d);
    }
  }
  return s.listings.emplace(folder, std::move(names)).first->second;
}

// The size of the data file, or nothing when it is not there as a file.
std::optional<long long> DataFileSize(Lists& s, const std::string& folder, const std::string& name) {
  const auto& names = Listing(s, folder);
  if (!names) return std::nullopt;
  const auto it = names->find(name);
  if (it == names->end()) return std::nullopt;
  struct stat st;
  if (stat(it->second.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return static_cast<long long>(st.st_size);
}

}  // namespace

bool ListCompare(const std::string& folder, const std::string& pattern, const std::string& listPath,
                 bool& installedRow) {
  Lists& s = State();
  std::string dataFolder, listName;
  SplitPath(listPath, dataFolder, listName);
  if (dataFolder != s.dataFolder) {
    s.dataFolder = dataFolder;
    s.listings.clear();
  }
  if (!s.listLoaded) LoadList(s);
  if (s.listEmpty) return false;

  const auto rows = s.byFolder.find(folder);
  if (rows == s.byFolder.end()) return false;
  for (const ListRow& row : rows->second) {
    if (!NamePatternMatch(pattern, row.name)) continue;
    RefuseHostileName(folder, row.name);
    const std::optional<long long> size = DataFileSize(s, folder, row.name);
    CompareNote note{folder, row.name, row.date, row.size, size, std::nullopt, ""};
    const auto tell = [&](const char* verdict) {
      note.verdict = verdict;
      Tell([&](DetectionObserver& o) { o.Compared(note); });
    };
    if (!size) {
      tell("not in the data folder: skipped");
      continue;
    }
    if (*size != row.size) {
      const std::string file = SlashPath(dataFolder + folder + row.name);
      s.mismatches.push_back({file, row.size, *size});
      if (!DetectionReadOnly())
        RunLog(0, "[M000Han]ファイルサイズ不一致:" + file + " リスト:" + std::to_string(row.size) + " 実際:" +
                      std::to_string(*size));
      tell("size differs from the list: the comparison stops, nothing is new");
      return false;
    }
    installedRow = false;
    if (!s.installedLoaded) LoadInstalled(s);
    const auto found = s.installed.find(Key(folder, row.name));
    if (found == s.installed.end()) {
      tell("no installed row: new");
      return true;
    }
    installedRow = true;
    const VbDate installed = found->second;
    note.installedDate = installed;
    if (installed > TheClock().Now()) {
      if (!DetectionReadOnly())
        RunLog(0, "ファイル:" + folder + row.name + " バージョン:" + FormatGeneral(installed) +
                      " [日付が今日よりも未来の日付になっていたら強制的にﾒﾝﾃﾅﾝｽ対象にする]");
      tell("installed date in the future: new");
      return true;
    }
    if (installed < row.date) {
      tell("list date after the installed date: new");
      return true;
    }
    tell("installed date not before the list date: current");
  }
  return false;
}

void ForgetListRows() {
  Lists& s = State();
  s = Lists{};
}

void ForgetInstalledRows() { State().installedLoaded = false; }

const std::vector<SizeMismatch>& ListSizeMismatches() { return State().mismatches; }

}  // namespace qxd
