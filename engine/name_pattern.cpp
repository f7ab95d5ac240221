#include "engine/name_pattern.h"

#include <vector>

namespace qxd {

namespace {

// The code points of a UTF-8 text; a stray byte stands for itself.
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + static_cast<std::size_t>(len) > s.size()) len = 1;
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    out.push_back(c);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

bool One(char32_t p, char32_t c) {
  if (p == U'?') return true;
  if (p == U'#') return c >= U'0' && c <= U'9';
  return p == c;
}

}  // namespace

bool NamePatternMatch(std::string_view pattern, std::string_view name) {
  const std::vector<char32_t> p = CodePoints(pattern), n = CodePoints(name);
  // Greedy match with a single back-track point at the last "*": linear for
  // the patterns of the maintenance data, never exponential.
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      resume = ni;
    } else if (pi < p.size() && One(p[pi], n[ni])) {
      ++pi;
      ++ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

}  // namespace qxd
