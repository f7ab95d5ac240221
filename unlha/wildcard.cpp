/*
 * Matches byte by byte in one loop that remembers only the latest star; patterns that take every
 * name are answered before it.
 */
#include "unlha/wildcard.h"

#include <cstddef>

namespace unlha {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Iterative glob with one back-track point: linear in practice, never recursive.
bool Glob(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (pi < p.size() && (p[pi] == '?' ? n[ni] != '/' : Lower(p[pi]) == Lower(n[ni]))) {
      ++pi;
      ++ni;
    } else if (star != std::string_view::npos && n[mark] != '/') {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool WildcardMatches(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
  return Glob(pattern, name);
}

}  // namespace unlha
