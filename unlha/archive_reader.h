// Reading LHA archives through libarchive: the check of a whole file and the
// list of its entries. Runs in a UTF-8 locale (see utf8_locale.h).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace unlha {

struct EntryInfo {
  std::string name;  // the stored bytes of the name, folders joined with "/"
  std::int64_t size = 0;
  bool hasTime = false;
  std::time_t mtime = 0;
};

// Whether the file reads as an LHA archive under the check mode (0 the first
// header, 1 every header to the end mark, 2 also every entry's data and CRC).
// Only a regular file is read; the open never waits (a FIFO is refused).
bool CheckArchive(const std::string& path, int mode);

// The entries of the archive in archive order, up to the first damaged one;
// false when the file is no LHA archive or cannot be read.
bool ReadEntries(const std::string& path, std::vector<EntryInfo>& entries);

}  // namespace unlha
