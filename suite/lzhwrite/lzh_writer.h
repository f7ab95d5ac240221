// Writes LHA archives with stored ("-lh0-") entries, for the tests and the
// sample data: real archive bytes that the archive plug-in reads back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxd::lzh {

struct Entry {
  std::string name;      // UTF-8; stored in CP932 unless rawName
  std::string data;      // the bytes of the entry
  bool rawName = false;  // store name's bytes exactly as given (hostile names)
};

// CRC-16 of LHA (polynomial 0xA001, reflected, starting at 0).
std::uint16_t Crc16(const std::string& bytes, std::uint16_t crc = 0);

// A complete archive: one level-2 header and the stored data per entry, then
// the end-of-archive zero byte. A name that CP932 cannot hold, or an entry
// larger than 4 GiB, throws std::invalid_argument.
std::string ArchiveBytes(const std::vector<Entry>& entries);

// Writes ArchiveBytes to path; throws std::runtime_error when that fails.
void WriteArchive(const std::string& path, const std::vector<Entry>& entries);

}  // namespace qxd::lzh
