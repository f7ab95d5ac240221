#include "unlha/cp932.h"

#include <cerrno>

namespace unlha {
namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);  // iconv_open's failure

// Length of the UTF-8 sequence that starts with lead; 0 for a byte that
// cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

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

Cp932Encoder::Cp932Encoder() : cd_(iconv_open("CP932", "UTF-8")) {}

Cp932Encoder::~Cp932Encoder() {
  if (cd_ != kNoConversion) iconv_close(cd_);
}

std::string Cp932Encoder::Encode(std::string_view utf8, std::size_t maxBytes) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t n = SequenceLength(static_cast<unsigned char>(utf8[i]));
    if (n == 0 || i + n > utf8.size()) n = 1;
    std::string piece;
    // One character at a time, so a failure costs only that character (or byte).
    if (cd_ == kNoConversion || !Convert(cd_, utf8.substr(i, n), piece) || piece.empty()) {
      piece = "?";
      n = 1;
    }
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    i += n;
  }
  return out;
}

}  // namespace unlha
