/*
 * Splits a text at its semicolons into keys and values: ";pwd=a=b" gives PWD the value "a=b", a
 * part without "=" is dropped, and a repeated key keeps its last value.
 */
#include "jet/connect_text.h"

#include "platform/text.h"

namespace qxd::jet {

std::map<std::string, std::string> ParseConnectText(const std::string& text) {
  std::map<std::string, std::string> out;
  std::size_t pos = text.find(';');
  while (pos != std::string::npos) {
    const std::size_t next = text.find(';', pos + 1);
    const std::string part = text.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    const auto eq = part.find('=');
    if (eq != std::string::npos) out[UCase(Trim(part.substr(0, eq)))] = part.substr(eq + 1);
    pos = next;
  }
  return out;
}

}  // namespace qxd::jet
