// The rules for what the update folder of the FTP server lists: the names of
// the lines, the update number a name carries, the size answers, and which
// names may become a local file name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxd {

// Longest listed name taken as a file name, in bytes.
inline constexpr std::size_t kMaxListedNameBytes = 200;

// The names of a listing, one per line; CR LF, a lone LF and a lone CR each
// end a line, a last line without an end counts, empty lines are dropped.
std::vector<std::string> ListingNames(std::string_view listing);

// Exactly four ASCII digits.
bool IsUpdateNumber(std::string_view text);

// The update number of a name: its first four characters when they are
// digits ("0013a.lzh" gives "0013"), or characters 4 to 7 when the name begins
// with "sys" in any case ("SYS0014.lzh" gives "0014"); none otherwise.
std::optional<std::string> UpdateNumberOf(std::string_view name);

// A size answer in bytes: ASCII digits only, within 63 bits.
std::optional<std::int64_t> ParseSize(std::string_view text);

// Kilobytes of a size as the progress counts them: bytes / 1000, the fraction dropped.
std::int64_t KilobytesOf(std::int64_t bytes);

// Whether a listed name may be fetched as a file of the download folder: not
// empty, at most kMaxListedNameBytes, valid UTF-8, no "/", "\", control
// characters, and neither "." nor "..".
bool IsSafeListedName(std::string_view name);

// folder (ending in "/") followed by name, when the result stays a direct
// child of folder; none otherwise.
std::optional<std::string> PathInFolder(const std::string& folder, const std::string& name);

}  // namespace qxd
