// The exported operations of the plug-in. Handles are numbers looked up in a
// table, so a stale or made-up handle gives UNLHA_BAD_HANDLE, never a crash;
// no exception leaves the C interface.
#include "unlha/unlha32.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "unlha/archive_reader.h"
#include "unlha/cp932.h"
#include "unlha/utf8_locale.h"
#include "unlha/wildcard.h"

namespace unlha {
namespace {

struct Entry {
  std::string name;  // CP932, at most UNLHA_NAME_MAX bytes
  std::uint32_t size = 0;
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};

struct Walk {
  std::vector<Entry> entries;
  std::string wildcard;
  std::size_t next = 0;
};

std::mutex table_mutex;
std::map<UNLHA_HARC, std::unique_ptr<Walk>> table;
UNLHA_HARC last_handle = 0;

void DosStamp(std::time_t t, Entry& e) {
  std::tm tm{};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80 || tm.tm_year > 207) return;
  e.date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  e.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

std::unique_ptr<Walk> ReadWalk(const std::string& path) {
  std::vector<EntryInfo> infos;
  if (!ReadEntries(path, infos)) return nullptr;
  auto walk = std::make_unique<Walk>();
  walk->entries.reserve(infos.size());
  for (const EntryInfo& info : infos) {
    // A name in bytes that are no CP932 cannot be handed out: only that entry is left out.
    if (!Cp932ToUtf8(info.name)) continue;
    Entry e;
    e.name = CutCp932(info.name, UNLHA_NAME_MAX);
    e.size = info.size < 0 ? 0 : info.size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(info.size);
    if (info.hasTime) DosStamp(info.mtime, e);
    walk->entries.push_back(std::move(e));
  }
  return walk;
}

void Fill(const Entry& e, INDIVIDUALINFO* info) {
  std::memset(info, 0, sizeof *info);
  info->originalSize = e.size;
  info->date = e.date;
  info->time = e.time;
  std::memcpy(info->fileName, e.name.data(), e.name.size());  // at most UNLHA_NAME_MAX: the NUL stays
}

// The next entry of the walk that matches its wildcard.
int Step(Walk& walk, INDIVIDUALINFO* info) {
  while (walk.next < walk.entries.size()) {
    const Entry& e = walk.entries[walk.next++];
    if (WildcardMatches(walk.wildcard, e.name)) {
      Fill(e, info);
      return 0;
    }
  }
  return UNLHA_END;
}

}  // namespace
}  // namespace unlha

using namespace unlha;

extern "C" {

int UnlhaCheckArchive(const char* path, int mode) {
  if (!path) return 0;
  try {
    ScopedUtf8Locale utf8;
    const auto native = Cp932ToUtf8(path);
    return native && CheckArchive(*native, mode) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

UNLHA_HARC UnlhaOpenArchive(UNLHA_HWND, const char* path, uint32_t) {
  if (!path) return 0;
  try {
    ScopedUtf8Locale utf8;
    const auto native = Cp932ToUtf8(path);
    if (!native) return 0;
    std::unique_ptr<Walk> walk = ReadWalk(*native);
    if (!walk) return 0;
    std::lock_guard lock(table_mutex);
    const UNLHA_HARC handle = ++last_handle;
    table.emplace(handle, std::move(walk));
    return handle;
  } catch (...) {
    return 0;
  }
}

int UnlhaFindFirst(UNLHA_HARC archive, const char* wildcard, INDIVIDUALINFO* info) {
  if (!info) return UNLHA_BAD_ARGUMENT;
  try {
    std::lock_guard lock(table_mutex);
    const auto it = table.find(archive);
    if (it == table.end()) return UNLHA_BAD_HANDLE;
    Walk& walk = *it->second;
    walk.wildcard = wildcard ? wildcard : "";
    walk.next = 0;
    return Step(walk, info);
  } catch (...) {
    return UNLHA_BAD_ARGUMENT;
  }
}

int UnlhaFindNext(UNLHA_HARC archive, INDIVIDUALINFO* info) {
  if (!info) return UNLHA_BAD_ARGUMENT;
  std::lock_guard lock(table_mutex);
  const auto it = table.find(archive);
  if (it == table.end()) return UNLHA_BAD_HANDLE;
  return Step(*it->second, info);
}

int UnlhaCloseArchive(UNLHA_HARC archive) {
  std::lock_guard lock(table_mutex);
  return table.erase(archive) ? 0 : UNLHA_BAD_HANDLE;
}

}  // extern "C"
