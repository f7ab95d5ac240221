#include "engine/mainte_info.h"

#include <cstdio>

#include "log/exists.h"
#include "log/text_file.h"
#include "log/trace_log.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sys/files_safe.h"

namespace qxd {

namespace {
constexpr const char* kInfoName = "MainteInfo.txt";

// Drops C0 controls and DEL (the line is shown in a dialog and written back as one line).
std::string WithoutControls(const std::string& text) {
  std::string out;
  for (unsigned char c : text)
    if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
  return out;
}
}  // namespace

std::optional<std::string> MainteInfoFirstLine(const std::string& path) {
  const std::string onDisk = ResolvePath(SlashPath(path));
  // A link of the data folder to a file outside it is not the folder's file.
  const std::optional<std::string> inside = RegularFileInside(ParentOf(onDisk), onDisk);
  if (!inside) return std::nullopt;
  // Enough bytes for the longest line taken, even all double-byte.
  const std::optional<std::string> bytes = ReadFileStart(*inside, 4 * kMainteInfoLineMax + 4);
  if (!bytes) return std::nullopt;
  const std::vector<std::string> lines = SplitLines(*bytes);
  if (lines.empty()) return std::string();
  std::string line = WithoutControls(FromCp932(lines.front()));
  if (CharCount(line) > kMainteInfoLineMax) line = Left(line, kMainteInfoLineMax);
  return line;
}

bool WriteMainteInfo(const std::string& appDir, const std::string& kindLine, const std::string& stamp) {
  const std::string dir = ResolvePath(SlashPath(appDir));
  // An existing file of another letter case is the one replaced.
  const std::string target = ResolvePath(PathIn(dir, kInfoName));
  const std::string text = ToCp932(kindLine + "\r\n" + "状態:" + "完了" + "\r\n" + "日付:" + stamp + "\r\n");
  return WriteFileReplacing(dir, NameOf(target), text);
}

void DeleteMainteCounters(const std::string& appDir) {
  for (const char* name : {"MainteCnt1.txt", "MainteCnt2.txt", "MainteCnt0.txt", "MainteCnt6.txt"}) {
    const std::string path = PathIn(SlashPath(appDir), name);
    if (!FileExists(path)) continue;
    const std::string onDisk = ResolvePath(path);
    std::remove(onDisk.c_str());
    TraceLog(",[M000Next]　" + onDisk + " 削除");
  }
}

}  // namespace qxd
