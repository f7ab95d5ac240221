#include "engine/text_field.h"

namespace qxd {

std::string TextField(const std::string& text, const std::string& separator, int n) {
  if (n < 1) return {};
  if (separator.empty()) return n == 1 ? text : std::string();
  // One separator more at the end closes the last field.
  const std::string whole = text + separator;
  std::size_t start = 0;
  for (int field = 1;; ++field) {
    const std::size_t end = whole.find(separator, start);
    if (end == std::string::npos) return {};
    if (field == n) return whole.substr(start, end - start);
    start = end + separator.size();
  }
}

}  // namespace qxd
