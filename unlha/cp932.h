// CP932 conversions of the plug-in, through iconv: paths come in as CP932,
// entry names go out as CP932.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <iconv.h>

namespace unlha {

// A CP932 text as UTF-8; nothing when it holds bytes that are no CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// Turns names into CP932 of at most a given length; keeps its iconv state
// for the many names of one archive.
class Cp932Encoder {
 public:
  Cp932Encoder();
  ~Cp932Encoder();
  Cp932Encoder(const Cp932Encoder&) = delete;
  Cp932Encoder& operator=(const Cp932Encoder&) = delete;

  // utf8 in CP932, cut after the last whole character that fits in maxBytes.
  // A character CP932 lacks, and a byte that is no UTF-8, become "?".
  std::string Encode(std::string_view utf8, std::size_t maxBytes);

 private:
  iconv_t cd_;
};

}  // namespace unlha
