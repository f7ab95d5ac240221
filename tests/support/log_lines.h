// The lines of a run or trace log (text already read from CP932), each with
// its time of day cut off: the text after the first comma, or from the comma
// on when keepComma is set (trace lines are compared with their ",").
#pragma once

#include <string>
#include <vector>

namespace qxd::test {

inline std::vector<std::string> LogLines(const std::string& text, bool keepComma = false) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    const std::size_t comma = line.find(',');
    if (comma != std::string::npos) line = line.substr(keepComma ? comma : comma + 1);
    out.push_back(line);
    at = end + 2;
  }
  return out;
}

}  // namespace qxd::test
