/*
 * Turns the configured server into the support page's address.
 */
#include "engine/support_page.h"

#include "platform/text.h"

namespace qxd {

std::string SupportPageAddress(const std::string& server) {
  std::string base = Trim(server);
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Blanks or slashes alone also end here.
  if (base.empty()) return {};
  const std::string lower = LCase(base);
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) base = "http://" + base;
  return base + "/support/support.htm";
}

}  // namespace qxd
