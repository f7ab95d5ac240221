#include "engine/name_pattern.h"


namespace qxd {

namespace {

// The code point at byte i of a UTF-8 text and its length in bytes; a stray
// byte stands for itself. Decoded in place: the detection matches millions of
// names, and a copy of each would cost more than the match.
struct CodePoint {
  char32_t c;
  std::size_t len;
};
CodePoint At(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + static_cast<std::size_t>(len) > s.size()) len = 1;
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  return {c, static_cast<std::size_t>(len)};
}

bool One(char32_t p, char32_t c) {
  if (p == U'?') return true;
  if (p == U'#') return c >= U'0' && c <= U'9';
  return p == c;
}

}  // namespace

bool NamePatternMatch(std::string_view pattern, std::string_view name) {
  // Greedy match with a single back-track point at the last "*": linear for
  // the patterns of the maintenance data, never exponential. Positions are byte
  // offsets at the start of a code point.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t pi = 0, ni = 0, star = kNone, resume = 0;
  while (ni < name.size()) {
    const CodePoint n = At(name, ni);
    const CodePoint p = pi < pattern.size() ? At(pattern, pi) : CodePoint{0, 0};
    if (p.len && p.c == U'*') {
      star = pi;
      pi += p.len;
      resume = ni;
    } else if (p.len && One(p.c, n.c)) {
      pi += p.len;
      ni += n.len;
    } else if (star != kNone) {
      pi = star + At(pattern, star).len;
      resume += At(name, resume).len;
      ni = resume;
    } else {
      return false;
    }
  }
  while (pi < pattern.size() && pattern[pi] == '*') ++pi;
  return pi == pattern.size();
}

}  // namespace qxd
