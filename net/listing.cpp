/*
 * Reads names, update numbers and sizes out of server text and decides which names may become
 * local paths. The functions keep no state and answer unusable input with false or an empty
 * optional. ParseSize also serves FtpSession::Size, which hands it the digits after "213 ".
 */
#include "net/listing.h"

#include <filesystem>
#include <limits>

#include "log/text_file.h"
#include "platform/text.h"

namespace qxd {

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<std::string> ListingNames(std::string_view listing) {
  std::vector<std::string> names;
  for (auto& line : SplitLines(listing)) {
    if (!line.empty()) names.push_back(std::move(line));
  }
  return names;
}

bool IsUpdateNumber(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text) {
    if (!IsAsciiDigit(c)) return false;
  }
  return true;
}

std::optional<std::string> UpdateNumberOf(std::string_view name) {
  // What follows the four digits is not checked, so "00134.lzh" also gives "0013".
  if (name.size() >= 4 && IsUpdateNumber(name.substr(0, 4))) return std::string(name.substr(0, 4));
  if (name.size() >= 7) {
    const std::string_view head = name.substr(0, 3);
    const bool sys = (head[0] == 's' || head[0] == 'S') && (head[1] == 'y' || head[1] == 'Y') &&
                     (head[2] == 's' || head[2] == 'S');
    if (sys && IsUpdateNumber(name.substr(3, 4))) return std::string(name.substr(3, 4));
  }
  return std::nullopt;
}

std::optional<std::int64_t> ParseSize(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (char c : text) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, because signed overflow is undefined. At 922337203685477580 a
    // further 7 still fits and gives the maximum, while an 8 is refused.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::int64_t KilobytesOf(std::int64_t bytes) { return bytes / 1000; }

bool IsSafeListedName(std::string_view name) {
  if (name.empty() || name.size() > kMaxListedNameBytes) return false;
  if (name == "." || name == "..") return false;
  if (!IsValidUtf8(name)) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
  }
  // C1 controls (U+0080..U+009F) are two bytes in UTF-8: C2 80..C2 9F.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    // The byte loop above lets these through, as both bytes are 0x80 or higher. In valid UTF-8, C2
    // occurs only as a lead byte, so no other character matches.
    if (static_cast<unsigned char>(name[i]) == 0xC2 && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(name[i + 1]) <= 0x9F)
      return false;
  }
  return true;
}

std::optional<std::string> PathInFolder(const std::string& folder, const std::string& name) {
  if (!IsSafeListedName(name) || folder.empty() || folder.back() != '/') return std::nullopt;
  namespace fs = std::filesystem;
  // The slash is removed first: a normalized "/a/b/" keeps it and would never equal "/a/b", the
  // parent of "/a/b/name".
  const fs::path base = fs::path(folder.substr(0, folder.size() - 1)).lexically_normal();
  const fs::path full = (base / name).lexically_normal();
  if (full.parent_path() != base || full.filename() != name) return std::nullopt;
  // Returns the folder as the caller spelled it; the normalized paths serve only for the
  // comparison.
  return folder + name;
}

}  // namespace qxd
