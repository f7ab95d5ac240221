#include "suite/qxstatus/meanings.h"

#include <map>

namespace qxd::status {

std::string ScheduleMeaning(const std::string& code) {
  static const std::map<std::string, std::string> meanings = {
      {"0", "maintenance done"},
      {"1", "the suite's main program was running; nothing was done"},
      {"2", "the maintenance lock was not obtained (data download in progress, or another holder); nothing was done"},
      {"3", "another copy of the tool was running; nothing was done"},
      {"4", "no maintenance needed: the data is already current, or the folder holds no maintenance data"},
      {"-1", "blocks every later scheduled run until the value is changed"},
  };
  const auto it = meanings.find(code);
  return it == meanings.end() ? "" : it->second;
}

std::string KindNames(long word) {
  static const std::pair<long, const char*> kinds[] = {
      {1, "標準改訂"}, {2, "単価改訂"}, {4, "差分更新"}, {8, "システム更新"}, {16, "アドイン更新"}, {32, "地区ﾃﾞｰﾀ更新"},
  };
  std::string names;
  auto add = [&](const std::string& name) { names += (names.empty() ? "" : ", ") + name; };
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
