/*
 * Works out from the run logs how the most recent scheduled start ended. ReadRunLogs turns the
 * files into dated lists of lines. LatestScheduledOutcome goes through them from the newest date
 * and the last line backwards to the first start it meets, then forwards again to the first line
 * that OutcomeOf recognises. If the maintenance began but that file shows no end, files of the
 * same or a later date are searched as well.
 */
#include "suite/qxstatus/scheduled_outcome.h"

#include <algorithm>

#include "log/schedule_result.h"
#include "log/text_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd::status {
namespace {

std::string Code(const char* code) { return std::string("result ") + code + " (" + ScheduleResultMeaning(code) + ")"; }

// The first pattern a line holds decides; a start is followed by lines of
// other processes too, so only the lines a scheduled start writes count.
std::optional<std::string> OutcomeOf(const std::string& text) {
  // The patterns are compared byte for byte with lines already converted to UTF-8, so half-width
  // and full-width characters must stay exactly as the log has them.
  static const std::pair<const char*, const char*> refusals[] = {
      {"ﾀｽｸｽｹｼﾞｭｰﾗ設定がされてない 終了(", "refused: scheduled maintenance is not allowed on this machine, no result recorded"},
      {"前回のスケジュールメンテナンスで異常終了の為 終了(", "refused: the last scheduled result is -1, no result recorded"},
      {"ﾒﾝﾃﾅﾝｽﾃﾞｰﾀのﾌｫﾙﾀﾞがない(", "refused: the data folder does not exist, no result recorded"},
      {"ﾒﾝﾃﾅﾝｽを完了できない 終了(", "stopped without completing the maintenance, no result recorded (see the run log)"},
  };
  for (const auto& [pattern, words] : refusals)
    if (text.find(pattern) != std::string::npos) return std::string(words);
  if (text.find("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾀﾘｰﾗ起動中 終了(") != std::string::npos) return "refused: " + Code("1");
  if (text.find("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾃﾞｰﾀﾀﾞｳﾝﾛｰﾄﾞ中 終了(") != std::string::npos ||
      text.find("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾒﾝﾃﾅﾝｽ情報をｾｯﾄできない 終了(") != std::string::npos)
    return "refused: " + Code("2");
  if (text.find("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]QXD起動中 終了(") != std::string::npos) return "refused: " + Code("3");
  if (text.find("ｽｹｼﾞｭｰﾙﾓｰﾄﾞ 最新の為ﾒﾝﾃﾝｽする必要なし") != std::string::npos) return Code("4");
  if (text.find("[M0002F]詳細設定が完了しないためﾒﾝﾃﾅﾝｽを中止") != std::string::npos) return Code("5");
  if (text.find("Tallyraのメンテナンスは正常に完了しました。") != std::string::npos) return Code("0");
  // Not an outcome line; the caller goes on to the next one.
  return std::nullopt;
}

std::string DateText(const std::string& yyyymmdd) {
  // "20240131" becomes "2024/01/31"; text of another length is passed through unchanged.
  if (yyyymmdd.size() != 8) return yyyymmdd;
  return yyyymmdd.substr(0, 4) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(6, 2);
}

}  // namespace

std::optional<ScheduledOutcome> LatestScheduledOutcome(const std::vector<RunLogFileLines>& files) {
  std::vector<const RunLogFileLines*> order;
  for (const RunLogFileLines& f : files) order.push_back(&f);
  // Eight-digit dates sort correctly as plain text. Pointers are sorted to avoid copying the
  // lines, and files of equal date keep their given order.
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->date > b->date; });
  for (const RunLogFileLines* f : order) {
    // Tests before it decrements, so the unsigned index reaches 0 and stops without wrapping
    // round.
    for (std::size_t i = f->lines.size(); i-- > 0;) {
      const std::string& line = f->lines[i];
      const std::size_t comma = line.find(',');
      static const std::string start = "[QXD起動]-5";
      // The text before the first comma is taken as the time, and the start mark must follow the
      // comma directly.
      if (comma == std::string::npos || line.compare(comma + 1, start.size(), start) != 0) continue;
      ScheduledOutcome result{DateText(f->date) + " " + line.substr(0, comma), ""};
      bool began = false;
      // The backward search found the last start in this file, so no line read here can follow a
      // newer start in it.
      for (std::size_t j = i + 1; j < f->lines.size() && result.outcome.empty(); ++j) {
        const std::string& next = f->lines[j];
        if (auto words = OutcomeOf(next)) result.outcome = *words;
        began = began || next.find("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]M000F 非表示のまま進む") != std::string::npos;
      }
      // A maintenance that went on in other programs may have completed in a later file.
      for (const RunLogFileLines* later : order) {
        if (!result.outcome.empty() || !began || later == f || later->date < f->date) continue;
        for (const std::string& next : later->lines)
          if (auto words = OutcomeOf(next); words && result.outcome.empty()) result.outcome = *words;
      }
      if (result.outcome.empty())
        result.outcome = began ? "the maintenance began and has not completed (in progress, or it ended without completing)"
                               : "no outcome in the run log";
      return result;
    }
  }
  return std::nullopt;
}

std::vector<RunLogFileLines> ReadRunLogs(const std::string& logDir) {
  std::vector<RunLogFileLines> files;
  for (int day = 0; day <= 7; ++day) {
    const std::string name = day == 0 ? "QXD.log" : "QXD" + std::to_string(day) + ".log";
    const auto bytes = ReadFileBytes(ResolvePath(PathIn(logDir, name)));
    if (!bytes) continue;
    std::vector<std::string> lines = SplitLines(*bytes);
    // The first line supplies the date, so a file without lines has none and is skipped.
    if (lines.empty()) continue;
    RunLogFileLines f;
    f.date = FromCp932(lines.front());
    // Starts at 1 because the date line is no log entry.
    for (std::size_t i = 1; i < lines.size(); ++i) f.lines.push_back(FromCp932(lines[i]));
    files.push_back(std::move(f));
  }
  return files;
}

}  // namespace qxd::status
