/*
 * Decodes CP932 strictly, with an iconv descriptor opened and closed in each call, and cuts it by
 * lead bytes alone, without iconv.
 */
#include "unlha/cp932.h"

#include <cerrno>

#include <iconv.h>

namespace unlha {
namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);  // iconv_open's failure

// Runs iconv over the whole input into out; false when any byte fails.
bool Convert(iconv_t cd, std::string_view in, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[16];
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    // E2BIG only means the 16 bytes are full and the loop goes on; a bad byte or a character cut
    // off at the end fails the text.
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  const iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == kNoConversion) return std::nullopt;
  std::string out;
  const bool ok = Convert(cd, cp932, out);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

std::string CutCp932(std::string_view cp932, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < cp932.size()) {
    const auto lead = static_cast<unsigned char>(cp932[end]);
    const std::size_t n = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 2 : 1;
    // For two double-byte characters and maxBytes 3, end stays at 2, as 2 + 2 exceeds 3; a final
    // lead byte alone is dropped.
    if (end + n > maxBytes || end + n > cp932.size()) break;
    end += n;
  }
  return std::string(cp932.substr(0, end));
}

}  // namespace unlha
