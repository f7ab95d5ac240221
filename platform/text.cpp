#include "platform/text.h"

#include <iconv.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace qxd {
namespace {

// Byte offset of character index (from 0) in text; text.size() when past the end.
std::size_t ByteOffset(std::string_view text, std::size_t chars) {
  std::size_t i = 0;
  const auto len = static_cast<int32_t>(text.size());
  int32_t pos = 0;
  // Stopping at len keeps the result within text.size(), so callers can pass it straight to
  // substr.
  while (i < chars && pos < len) {
    UChar32 c;
    U8_NEXT(text.data(), pos, len, c);
    (void)c;
    ++i;
  }
  return static_cast<std::size_t>(pos);
}

// Code points the map leaves alone (and ill-formed bytes) are copied in runs:
// the names of a list are mostly such, and are mapped by the thousand.
template <typename Map>
void AppendMapped(std::string& out, std::string_view text, Map map) {
  const auto len = static_cast<int32_t>(text.size());
  int32_t pos = 0, run = 0;
  while (pos < len) {
    const int32_t start = pos;
    UChar32 c = static_cast<unsigned char>(text[static_cast<std::size_t>(pos)]);
    if (c < 0x80)
      ++pos;
    else
      U8_NEXT(text.data(), pos, len, c);
    if (c < 0) continue;
    const UChar32 m = map(c);
    if (m == c) continue;
    out.append(text.data() + run, static_cast<std::size_t>(start - run));
    char buf[4];
    int32_t n = 0;
    UBool err = false;
    U8_APPEND(buf, n, 4, m, err);
    (void)err;  // a mapped code point always fits in four bytes
    out.append(buf, static_cast<std::size_t>(n));
    run = pos;
  }
  out.append(text.data() + run, static_cast<std::size_t>(len - run));
}

template <typename Map>
std::string MapCodePoints(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  AppendMapped(out, text, map);
  return out;
}

UChar32 Lower(UChar32 c) { return c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : u_tolower(c); }
UChar32 Upper(UChar32 c) { return c < 0x80 ? (c >= 'a' && c <= 'z' ? c - 32 : c) : u_toupper(c); }

class Iconv {
 public:
  // iconv_open reports failure as -1 cast to iconv_t, not as null, so ok() and the destructor
  // compare with that value.
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as possible; on an input that cannot be converted calls
  // onBad(out, inputPointer, remaining) which must consume at least one byte.
  template <typename OnBad>
  std::string Convert(std::string_view in, OnBad onBad) {
    std::string out;
    if (!ok()) return out;
    // A call without buffers puts the descriptor back in its initial state.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::vector<char> buf(in.size() * 4 + 16);
    while (srcLeft > 0) {
      char* dst = buf.data();
      std::size_t dstLeft = buf.size();
      std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      // iconv moves dst past what it wrote even when it then fails, so the good output before a
      // bad character is kept.
      out.append(buf.data(), dst - buf.data());
      if (r == static_cast<std::size_t>(-1)) {
        // The buffer was full; src and srcLeft already stand at the unread input, so the next turn
        // goes on from there.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (truncated sequence at the end)
        std::size_t used = onBad(out, src, srcLeft);
        // At least one byte must go, or the loop would never end; more than srcLeft would wrap the
        // unsigned count.
        if (used == 0) used = 1;
        if (used > srcLeft) used = srcLeft;
        src += used;
        srcLeft -= used;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

// Steps exactly as ByteOffset does, a broken sequence counting as one character, so counts and
// offsets agree. Right depends on this.
std::size_t CharCount(std::string_view text) {
  std::size_t n = 0;
  const auto len = static_cast<int32_t>(text.size());
  int32_t pos = 0;
  while (pos < len) {
    UChar32 c;
    U8_NEXT(text.data(), pos, len, c);
    (void)c;
    ++n;
  }
  return n;
}

std::string Left(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, ByteOffset(text, n)));
}

std::string Right(std::string_view text, std::size_t n) {
  const std::size_t count = CharCount(text);
  // Also keeps count - n below from wrapping around zero.
  if (n >= count) return std::string(text);
  return std::string(text.substr(ByteOffset(text, count - n)));
}

std::string Mid(std::string_view text, std::size_t start) {
  // Position 0 is taken as 1, since start - 1 would wrap to a huge number.
  if (start < 1) start = 1;
  return std::string(text.substr(ByteOffset(text, start - 1)));
}

std::string Mid(std::string_view text, std::size_t start, std::size_t length) {
  if (start < 1) start = 1;
  const std::size_t from = ByteOffset(text, start - 1);
  std::string_view rest = text.substr(from);
  // The length is measured from the cut: for "abcde", start 2 and length 3, rest is "bcde" and the
  // result "bcd".
  return std::string(rest.substr(0, ByteOffset(rest, length)));
}

std::size_t InStr(std::string_view text, std::string_view what, std::size_t start) {
  if (start < 1) start = 1;
  const std::size_t from = ByteOffset(text, start - 1);
  if (from > text.size()) return 0;
  // The search runs on bytes and the hit is turned back into characters: "b" in "あb" is found at
  // byte 3, after one character, so the answer is 2. An empty what is found at the start position
  // itself.
  const std::size_t at = text.find(what, from);
  if (at == std::string_view::npos) return 0;
  return CharCount(text.substr(0, at)) + 1;
}

std::string LCase(std::string_view text) { return MapCodePoints(text, Lower); }

void AppendLCase(std::string& out, std::string_view text) { AppendMapped(out, text, Lower); }

std::string UCase(std::string_view text) { return MapCodePoints(text, Upper); }

std::string LTrim(std::string_view text) {
  const std::size_t at = text.find_first_not_of(' ');
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at));
}

std::string RTrim(std::string_view text) {
  const std::size_t at = text.find_last_not_of(' ');
  return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at + 1));
}

std::string Trim(std::string_view text) { return LTrim(RTrim(text)); }

std::string RemoveBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

// Collects the accepted characters in digits and leaves the conversion to strtod; the "&" forms
// are computed here and return early.
double Val(std::string_view text) {
  std::string digits;  // the number with skipped characters removed
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
      ++i;
  };
  skip();
  if (i + 1 < text.size() && text[i] == '&') {
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
    // Any other letter after "&" falls through to the decimal part, which finds no digit and gives
    // 0.
    if (base) {
      i += 2;
      unsigned long long v = 0;
      bool any = false;
      while (i < text.size()) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        // A digit too large for the base ends the number: "&O178" is octal 17, that is 15.
        if (d < 0 || d >= base) break;
        v = v * base + d;
        // Only the low 32 bits are kept, so v cannot overflow however many digits follow.
        if (v > 0xFFFFFFFFull) v &= 0xFFFFFFFFull;
        any = true;
        ++i;
      }
      // A bare "&H" gives 0. Otherwise the sign comes from the width: "&HFFFF" is -1, "&H10000" is
      // 65536 and "&HFFFFFFFF" is -1.
      if (!any) return 0;
      // Values up to 16 bits are read as 16-bit, longer ones as 32-bit signed.
      if (v <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(v));
      return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    }
  }
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    digits.push_back(text[i]);
    ++i;
  }
  bool point = false, anyDigit = false;
  for (;; ++i) {
    // Blanks are skipped between digits too, so "1 2.5" reads as 12.5. A second point ends the
    // number.
    skip();
    if (i >= text.size()) break;
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      anyDigit = true;
    } else if (c == '.' && !point) {
      digits.push_back(c);
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0;
  // The exponent may be marked with d as well as e; it is rewritten to "e" for strtod. It counts
  // only when digits follow: "1.5d2" is 150, "2e" is 2. Blanks are not skipped inside it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::string exp = "e";
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exp.push_back(text[j++]);
    bool anyExp = false;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      exp.push_back(text[j++]);
      anyExp = true;
    }
    if (anyExp) digits += exp;
  }
  return std::strtod(digits.c_str(), nullptr);
}

long ValInt(std::string_view text) {
  const double v = std::trunc(Val(text));
  // Limits come before the cast, which is undefined for a double out of range. "1e999" becomes
  // infinity and so gives 2147483647.
  if (!(v >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(v <= std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<long>(v);
}

std::string NumberText(double value) {
  // Whole numbers from 1e15 up take the seven-digit form below, so 1e15 prints as "1e+15".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    // Negative zero passes the whole-number test and would print with its sign.
    return std::string(buf) == "-0" ? "0" : buf;
  }
  char buf[64];
  // Seven significant digits, trailing zeros dropped: 1.23456789 gives "1.234568".
  std::snprintf(buf, sizeof buf, "%.7g", value);
  return buf;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty from would match at pos without moving it, and the loop would never end.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = text.find(from, pos);
    if (at == std::string_view::npos) break;
    out.append(text.substr(pos, at - pos));
    out.append(to);
    // The search goes on after the match in the source, so inserted text is never searched again:
    // "aaa" with "aa" to "b" gives "ba".
    pos = at + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string ToCp932(std::string_view utf8) {
  Iconv cv("CP932", "UTF-8");
  return cv.Convert(utf8, [](std::string& out, const char* src, std::size_t left) -> std::size_t {
    out.push_back('?');
    // Skip one character, or only the broken start of one: what follows a
    // broken sequence is converted, not lost.
    int32_t n = 0;
    UChar32 c;
    U8_NEXT(src, n, static_cast<int32_t>(std::min<std::size_t>(left, 4)), c);
    (void)c;
    return static_cast<std::size_t>(n);
  });
}

std::string FromCp932(std::string_view cp932) {
  Iconv cv("UTF-8", "CP932");
  return cv.Convert(cp932, [](std::string& out, const char*, std::size_t) -> std::size_t {
    // One U+FFFD (these three bytes in UTF-8) stands for one refused byte; the byte after it is
    // tried afresh.
    out.append("\xEF\xBF\xBD");
    return 1;
  });
}

// A character CP932 lacks counts as one byte, the "?" put in its place.
std::size_t Cp932Length(std::string_view utf8) { return ToCp932(utf8).size(); }

bool IsCp932Representable(std::string_view utf8) {
  Iconv cv("CP932", "UTF-8");
  bool lossless = true;
  // The converted text is dropped; only whether the callback ran matters, so stepping a single
  // byte is enough here.
  cv.Convert(utf8, [&](std::string&, const char*, std::size_t) -> std::size_t {
    lossless = false;
    return 1;
  });
  return lossless;
}

bool IsValidUtf8(std::string_view text) {
  const auto len = static_cast<int32_t>(text.size());
  int32_t pos = 0;
  while (pos < len) {
    UChar32 c;
    U8_NEXT(text.data(), pos, len, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace qxd
