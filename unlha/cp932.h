// CP932 texts of the plug-in, through iconv: paths come in as CP932 and are
// opened as UTF-8; entry names go out as the CP932 bytes they are stored in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace unlha {

// A CP932 text as UTF-8; nothing when it holds bytes that are no CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// The longest start of a CP932 text that ends after a whole character and
// holds at most maxBytes bytes.
std::string CutCp932(std::string_view cp932, std::size_t maxBytes);

}  // namespace unlha
