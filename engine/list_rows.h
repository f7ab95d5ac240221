// The rows of the shipment's list and of the installed list as the comparison
// keeps them in memory: names in one buffer, the list's rows by folder in
// index order, the installed rows as a table sorted by the hash of folder and
// name (rows of one hash in index order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/list_compare_disk.h"
#include "platform/datetime.h"

namespace qxd::jet {
class Recordset;
}

namespace qxd {

// A folder of the data folder as the list names it (lower-cased, with "/").
struct Folder {
  std::vector<ListedFile> rows;  // index order
  bool hostile = false;          // "." or ".." among its parts, or absolute
  DiskFolder disk;
};

struct ListRows {
  std::string names;
  std::unordered_map<std::string, Folder> byFolder;
  std::size_t count = 0;
  bool empty = true;
};

struct InstalledRow {
  std::size_t hash = 0;
  std::uint32_t key = 0, length = 0;  // folder '\n' name in InstalledRows::keys
  VbDate date = 0;
};

struct InstalledRows {
  std::string keys;
  std::vector<InstalledRow> rows;  // by hash
};

std::size_t KeyHash(std::string_view key);

// Replaces into with the rows of the list's table T000, read through rs in its current index order.
void ReadListRows(const jet::Recordset& rs, ListRows& into);
// Replaces into with the rows of the installed list's table T000, read the same way.
void ReadInstalledRows(const jet::Recordset& rs, InstalledRows& into);

}  // namespace qxd
