#include "suite/lzhwrite/lzh_writer.h"

#include <fstream>
#include <limits>
#include <stdexcept>

#include "platform/text.h"

namespace qxd::lzh {
namespace {

// Level-2 header fields (offsets from the start of the header).
constexpr std::size_t kFixedSize = 26;  // up to and including the first extension's size
constexpr std::size_t kCrcField = 27;   // header CRC inside the first extension (type 0x00)
constexpr std::uint32_t kStamp = 1577836800;  // 2020-01-01 00:00:00 UTC: archives come out the same every run

void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutExtension(std::string& out, unsigned char type, const std::string& data) {
  // The size counts its own two bytes and the type byte.
  if (data.size() + 3 > 0xFFFF) throw std::invalid_argument("LHA entry name too long");
  Put16(out, static_cast<std::uint32_t>(data.size() + 3));
  out.push_back(static_cast<char>(type));
  out += data;
}

// The stored name's bytes, split as LHA keeps them: the folders ("a\xFF" per
// level) apart from the file name. A raw name goes whole into the file name.
void StoredName(const Entry& entry, std::string& folders, std::string& file) {
  if (entry.rawName) {
    file = entry.name;
    return;
  }
  if (!IsCp932Representable(entry.name)) throw std::invalid_argument("LHA entry name not representable in CP932");
  const std::string cp932 = ToCp932(entry.name);
  const auto slash = cp932.rfind('/');
  if (slash == std::string::npos) {
    file = cp932;
    return;
  }
  folders = cp932.substr(0, slash + 1);
  for (char& c : folders)
    if (c == '/') c = '\xFF';
  file = cp932.substr(slash + 1);
}

std::string Header(const Entry& entry) {
  if (entry.data.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::invalid_argument("LHA entry too large");
  std::string folders, file;
  StoredName(entry, folders, file);

  std::string h;
  Put16(h, 0);  // total size, set below
  h += "-lh0-";
  Put32(h, static_cast<std::uint32_t>(entry.data.size()));  // packed
  Put32(h, static_cast<std::uint32_t>(entry.data.size()));  // original
  Put32(h, kStamp);
  h.push_back('\x20');
  h.push_back('\x02');  // level
  Put16(h, Crc16(entry.data));
  h.push_back('U');
  PutExtension(h, 0x00, std::string(2, '\0'));  // header CRC, set below
  PutExtension(h, 0x01, file);
  if (!folders.empty()) PutExtension(h, 0x02, folders);
  Put16(h, 0);  // no further extension
  // A header whose size has a zero low byte would read as the end mark.
  if ((h.size() & 0xFF) == 0) h.push_back('\0');
  if (h.size() > 0xFFFF) throw std::invalid_argument("LHA header too long");
  h[0] = static_cast<char>(h.size() & 0xFF);
  h[1] = static_cast<char>(h.size() >> 8);
  const std::uint16_t crc = Crc16(h);
  h[kCrcField] = static_cast<char>(crc & 0xFF);
  h[kCrcField + 1] = static_cast<char>(crc >> 8);
  static_assert(kCrcField == kFixedSize + 1);
  return h;
}

}  // namespace

std::uint16_t Crc16(const std::string& bytes, std::uint16_t crc) {
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

std::string ArchiveBytes(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) {
    out += Header(e);
    out += e.data;
  }
  out.push_back('\0');
  return out;
}

void WriteArchive(const std::string& path, const std::vector<Entry>& entries) {
  const std::string bytes = ArchiveBytes(entries);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot create archive " + path);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) throw std::runtime_error("cannot write archive " + path);
}

}  // namespace qxd::lzh
