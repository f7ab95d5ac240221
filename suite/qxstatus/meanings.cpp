/*
 * Puts stored codes and bit words into words for the report.
 */
#include "suite/qxstatus/meanings.h"

#include <map>

#include "log/schedule_result.h"

namespace qxd::status {

std::string ScheduleMeaning(const std::string& code) { return ScheduleResultMeaning(code); }

std::string KindNames(long word) {
  static const std::pair<long, const char*> kinds[] = {
      {1, "標準改訂"}, {2, "単価改訂"}, {4, "差分更新"}, {8, "システム更新"}, {16, "アドイン更新"}, {32, "地区ﾃﾞｰﾀ更新"},
  };
  std::string names;
  auto add = [&](const std::string& name) { names += (names.empty() ? "" : ", ") + name; };
  // Goes up from bit 0 to bit 30, which gives the order of the names. For 65, bit 0 yields "標準改訂"
  // and bit 6, having no table row, stays "bit 64".
  for (int bit = 0; bit < 31; ++bit) {
    const long value = 1L << bit;
    if (!(word & value)) continue;
    std::string name = "bit " + std::to_string(value);
    for (const auto& [v, n] : kinds)
      if (v == value) name = n;
    add(name);
  }
  return names;
}

}  // namespace qxd::status
