// The lists are read into memory once per detection: the detection asks about
// thousands of folder and pattern pairs, and a walk of both tables for each
// (as the rows are stored) would cost minutes on a real shipment. The answers
// are those of such a walk: list rows in index order, the first installed row
// of a file in index order. The rows are kept compact (names in one buffer,
// the installed rows as a table sorted by the hash of folder and name), as a
// shipment may list a hundred thousand files, and each listed file is looked
// at on disk once.
#include "engine/list_compare.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "db/session.h"
#include "engine/detection_observer.h"
#include "engine/list_compare_disk.h"
#include "engine/list_read_ahead.h"
#include "engine/list_rows.h"
#include "engine/name_pattern.h"
#include "jet/password_hash_ahead.h"
#include "log/run_log.h"
#include "log/text_file.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/thread_start.h"

namespace qxd {

namespace {

// Lists from this many rows have their files looked at by threads ahead of the comparisons.
constexpr std::size_t kLookAhead = 512;

using ListRow = ListedFile;

struct Lists {
  bool listLoaded = false;
  ListRows list;
  bool installedLoaded = false;
  InstalledRows installed;
  ListReadAhead listAhead, installedAhead;  // until the rows read ahead are taken or let go
  TakenAhead taken;
  std::string listPath;
  std::string dataFolder;
  std::vector<SizeMismatch> mismatches;
  DataFolder data;      // held open for the lookers: declared before them
  SizeLookers lookers;  // stopped before the list's rows go (declared after them)
};

std::unique_ptr<Lists>& Kept() {
  static auto lists = std::make_unique<Lists>();
  return lists;
}
Lists& State() { return *Kept(); }

// The files of a large list are looked at ahead, in chunks of a folder.
void LookAhead(Lists& s) {
  constexpr std::size_t kChunk = 256;
  std::vector<SizeLookers::Chunk> chunks;
  const int base = s.list.count >= kLookAhead && !s.dataFolder.empty() ? s.data.Fd() : -1;
  if (base >= 0) {
    for (auto& [key, f] : s.list.byFolder) {
      // A hostile folder is refused when its rows are compared, never looked at.
      if (f.hostile || !RelativeKey(key)) continue;
      for (std::size_t i = 0; i < f.rows.size(); i += kChunk)
        chunks.push_back({&key, f.rows.data() + i, std::min(kChunk, f.rows.size() - i)});
    }
  }
  s.lookers.Start(std::move(chunks), &s.list.names, base);
}

// The rows read ahead are taken when they are what the open slot reads.
void LoadList(Lists& s) {
  jet::Recordset& rs = OpenTableInSlot(91, 91, "T000", "Key00");
  s.taken.list = s.listAhead.Adopt(DatabaseAt(91));
  if (!s.taken.list) {
    s.lookers.Stop();
    ReadListRows(rs, s.list);
    LookAhead(s);
  }
  ReleaseRecordset(91);
  s.listLoaded = true;
}

void LoadInstalled(Lists& s) {
  jet::Recordset& rs = OpenTableInSlot(92, 92, "T000", "Key00");
  s.taken.installed = s.installedAhead.Adopt(DatabaseAt(92));
  if (!s.taken.installed) ReadInstalledRows(rs, s.installed);
  ReleaseRecordset(92);
  s.installedLoaded = true;
}

// The date of the first installed row of the key, or nothing.
std::optional<VbDate> InstalledDate(const Lists& s, std::string_view key) {
  const std::size_t hash = KeyHash(key);
  const std::vector<InstalledRow>& rows = s.installed.rows;
  auto it = std::lower_bound(rows.begin(), rows.end(), hash,
                             [](const InstalledRow& r, std::size_t h) { return r.hash < h; });
  for (; it != rows.end() && it->hash == hash; ++it)
    if (std::string_view(s.installed.keys).substr(it->key, it->length) == key) return it->date;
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

// The size of the data file on disk, or kNotThere.
long long DataFileSize(Lists& s, const std::string& key, Folder& f, ListRow& row, std::string_view name) {
  long long size = row.OnDisk();
  if (size != kNotLooked) return size;
  f.disk.Resolve(s.dataFolder, key, s.data.Fd());
  size = f.disk.SizeOf(name);
  row.SetOnDisk(size);
  return row.OnDisk();
}

void SetDataFolder(Lists& s, const std::string& dataFolder) {
  if (dataFolder != s.dataFolder) {
    // What was seen on disk belongs to the other data folder.
    s.dataFolder = dataFolder;
    s.lookers.Stop();
    s.data.Use(dataFolder);
    s.listAhead.Discard();
    if (s.listLoaded) {
      for (auto& [key, f] : s.list.byFolder) {
        f.disk.Forget();
        for (ListRow& row : f.rows) row.onDisk = kNotLooked;
      }
      LookAhead(s);
    }
  }
}

void UseList(Lists& s, const std::string& listPath) {
  if (listPath != s.listPath) {
    s.listPath = listPath;
    std::string dataFolder, listName;
    SplitPath(listPath, dataFolder, listName);
    SetDataFolder(s, dataFolder);
  }
}

// The lists of listPath, read when not yet; false when the list has no rows.
bool Ready(Lists& s, const std::string& listPath) {
  UseList(s, listPath);
  if (!s.listLoaded) LoadList(s);
  return !s.list.empty;
}

}  // namespace

bool ListedFolderExists(const std::string& folder, const std::string& listPath) {
  Lists& s = State();
  if (!Ready(s, listPath)) return false;
  const auto at = s.list.byFolder.find(folder);
  if (at == s.list.byFolder.end()) return false;
  // A folder found as written needs no search and is not opened here.
  const int base = s.data.Fd();
  struct stat st;
  if (base >= 0 && RelativeKey(folder) && fstatat(base, folder.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode))
    return true;
  DiskFolder& disk = at->second.disk;
  disk.Resolve(s.dataFolder, folder, base);
  return disk.Found() && stat(disk.Resolved().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListCompare(const std::string& folder, const std::string& pattern, const std::string& listPath,
                 bool& installedRow) {
  Lists& s = State();
  if (!Ready(s, listPath)) return false;
  const std::string& dataFolder = s.dataFolder;

  const auto at = s.list.byFolder.find(folder);
  if (at == s.list.byFolder.end()) return false;
  Folder& f = at->second;
  std::string key;
  std::optional<VbDate> now;  // read once: the clock is asked for every installed row otherwise
  for (ListRow& row : f.rows) {
    const std::string_view name = std::string_view(s.list.names).substr(row.name, row.length);
    if (!NamePatternMatch(pattern, name)) continue;
    RefuseHostileName(f, folder, name);
    const long long onDisk = DataFileSize(s, folder, f, row, name);
    const auto tell = [&](const char* verdict, std::optional<VbDate> installedDate = std::nullopt) {
      Tell([&](DetectionObserver& o) {
        o.Compared({folder, std::string(name), row.date, row.size,
                    onDisk == kNotThere ? std::nullopt : std::optional<long long>(onDisk), installedDate, verdict});
      });
    };
    if (onDisk == kNotThere) {
      tell("not in the data folder: skipped");
      continue;
    }
    if (onDisk != row.size) {
      const std::string file = SlashPath(dataFolder + folder + std::string(name));
      s.mismatches.push_back({file, row.size, onDisk});
      if (!DetectionReadOnly())
        RunLog(0, "[M000Han]ファイルサイズ不一致:" + file + " リスト:" + std::to_string(row.size) + " 実際:" +
                      std::to_string(onDisk));
      tell("size differs from the list: the comparison stops, nothing is new");
      return false;
    }
    installedRow = false;
    if (!s.installedLoaded) LoadInstalled(s);
    key.assign(folder).append(1, '\n').append(name);
    const std::optional<VbDate> found = InstalledDate(s, key);
    if (!found) {
      tell("no installed row: new");
      return true;
    }
    installedRow = true;
    const VbDate installed = *found;
    if (!now) now = TheClock().Now();
    if (installed > *now) {
      if (!DetectionReadOnly())
        RunLog(0, "ファイル:" + folder + std::string(name) + " バージョン:" + FormatGeneral(installed) +
                      " [日付が今日よりも未来の日付になっていたら強制的にﾒﾝﾃﾅﾝｽ対象にする]");
      tell("installed date in the future: new", installed);
      return true;
    }
    if (installed < row.date) {
      tell("list date after the installed date: new", installed);
      return true;
    }
    tell("installed date not before the list date: current", installed);
  }
  return false;
}

void ForgetListRows() { Kept() = std::make_unique<Lists>(); }

void CloseListFolders() {
  Lists& s = State();
  s.lookers.Stop();
  for (auto& [key, f] : s.list.byFolder) f.disk.Close();
  s.data.Close();
}

void ReadListsAhead(const std::string& listPath, const std::string& installedPath, const std::string& password) {
  Lists& s = State();
  const bool listKnown = jet::DatabasePasswordKnownRight(listPath, password);
  const bool installedKnown = jet::DatabasePasswordKnownRight(installedPath, password);
  // With no check to run there is nothing to read beside: the slots are read as they open.
  if (listKnown && installedKnown) return;
  // A check whose right password is known already is not started again.
  if (s.listLoaded || s.installedLoaded) {
    jet::CheckDatabasePasswordAhead(listPath, password);
    jet::CheckDatabasePasswordAhead(installedPath, password);
    return;
  }
  UseList(s, listPath);
  // Each check starts as soon as its file is open, before any rows are read,
  // from the hash the connection read (none when it could not be opened: the
  // check reads it then); with fewer than three processors both are derived
  // together on one thread once both files are open, so the reading keeps a
  // processor of its own.
  const bool together = ProcessorsToRunOn() < 3;
  s.listAhead.Open(listPath);
  if (!together) jet::CheckDatabasePasswordAhead(listPath, password, s.listAhead.StoredPassword());
  s.installedAhead.Open(installedPath);
  if (together)
    jet::CheckDatabasePasswordsAheadTogether(listPath, s.listAhead.StoredPassword(), installedPath,
                                             s.installedAhead.StoredPassword(), password);
  else
    jet::CheckDatabasePasswordAhead(installedPath, password, s.installedAhead.StoredPassword());
  // A connection that could not be opened reads nothing.
  if (s.listAhead.Read([&](const jet::Recordset& rs) { ReadListRows(rs, s.list); })) LookAhead(s);
  s.installedAhead.Read([&](const jet::Recordset& rs) { ReadInstalledRows(rs, s.installed); });
}

void EndListReadAhead() {
  Lists& s = State();
  s.listAhead.Discard();
  s.installedAhead.Discard();
}

TakenAhead ListRowsTakenAhead() { return State().taken; }

void ForgetInstalledRows() {
  Lists& s = State();
  s.installedAhead.Discard();
  s.installedLoaded = false;
  s.installed = {};
}

const std::vector<SizeMismatch>& ListSizeMismatches() { return State().mismatches; }

}  // namespace qxd
