// What qxstatus makes of the run logs for the latest scheduled start, and of
// the unit files for the enabled maintenance timers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "suite/qxstatus/scheduled_outcome.h"
#include "suite/qxstatus/timers.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

using status::RunLogFileLines;

// Gives LatestScheduledOutcome run log lines written out by hand, and EnabledMaintenanceTimers a
// small tree of systemd unit files, and checks what each makes of them. For the logs, a start with
// "-5" is a scheduled one, and the lines after it, in the same file or the next, decide the
// outcome text. For the timers, a link in timers.target.wants counts if its target exists and the
// service it belongs to starts the tool of the given installation.
TEST(LatestScheduledStart, TheLatestStartAndTheLineThatTellsHowItWent) {
  // The file's date and the line's time make up the expected "2026/12/17 3:00:00"; the hour gets
  // no leading zero. Alone this log means a maintenance under way, followed by the next day's log
  // a completed one.
  const RunLogFileLines older{"20261217", {"3:00:00,[QXD起動]-5 /cd", "3:00:01,[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]M000F 非表示のまま進む"}};
  // Files stand oldest first. In the first case the completion at 9:05 belongs to a start without
  // "-5", so the refusal at 10:00 is what counts. In the case that runs into the next day, the
  // "-1" start does not replace the scheduled one, yet the completion after it supplies the
  // result.
  struct Case {
    const char* name;
    std::vector<RunLogFileLines> files;
    const char* when;  // nullptr: none found
    const char* outcome;
  } cases[] = {
      {"refused by the machine values after a manual completion",
       {{"20261218",
         {"9:00:00,[QXD起動]", "9:05:00,[Main]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ(表示なし):Tallyraのメンテナンスは正常に完了しました。",
          "10:00:00,[QXD起動]-5 /cd", "10:00:00,[Main]ﾀｽｸｽｹｼﾞｭｰﾗ起動",
          "10:00:00,[Main]ﾀｽｸｽｹｼﾞｭｰﾗ設定がされてない 終了(2026/12/18 10:00:00)"}}},
       "2026/12/18 10:00:00",
       "refused: scheduled maintenance is not allowed on this machine, no result recorded"},
      {"another copy",
       {{"20261218", {"10:00:00,[QXD起動]-5 /cd", "10:00:00,[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]QXD起動中 終了(2026/12/18 10:00:00)"}}},
       "2026/12/18 10:00:00", "refused: result 3 (another copy of the tool was running; nothing was done)"},
      {"nothing new",
       {{"20261218", {"10:00:00,[QXD起動]-5 /cd", "10:00:02,[M000Han]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ 最新の為ﾒﾝﾃﾝｽする必要なし"}}},
       "2026/12/18 10:00:00",
       "result 4 (no maintenance needed: the data is already current, or the folder holds no maintenance data)"},
      {"given up after the detail settings ended without their report",
       {{"20261218", {"10:00:00,[QXD起動]-5 /cd", "10:03:00,[M0002F]詳細設定が完了しないためﾒﾝﾃﾅﾝｽを中止"}}},
       "2026/12/18 10:00:00",
       "result 5 (given up: the detail-settings program ended again and again without its completion report)"},
      {"completed the next day in a continuation",
       {older, {"20261218", {"0:10:00,[QXD起動]-1", "0:10:01,[Main]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ(表示なし):Tallyraのメンテナンスは正常に完了しました。"}}},
       "2026/12/17 3:00:00", "result 0 (maintenance done)"},
      {"under way", {older}, "2026/12/17 3:00:00",
       "the maintenance began and has not completed (in progress, or it ended without completing)"},
      {"stopped", {{"20261218", {"1:00:00,[QXD起動]-5 /cd", "1:00:09,[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾒﾝﾃﾅﾝｽを完了できない 終了(x)"}}},
       "2026/12/18 1:00:00", "stopped without completing the maintenance, no result recorded (see the run log)"},
      {"no scheduled start", {{"20261218", {"9:00:00,[QXD起動]-1"}}}, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto latest = status::LatestScheduledOutcome(c.files);
    // Without a start there is no value whose members could be compared.
    if (!c.when) {
      EXPECT_FALSE(latest.has_value());
      continue;
    }
    // Leaves the test before an empty optional is dereferenced; the cases after it are then not
    // run.
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->when, c.when);
    EXPECT_EQ(latest->outcome, c.outcome);
  }
}

TEST(MaintenanceTimers, EnabledTimersOfThisInstallationOnly) {
  TempDir dir;
  const std::string units = dir / "config/systemd/user", vendor = dir / "vendor", appDir = dir / "suite/sys";
  std::filesystem::create_directories(units + "/timers.target.wants");
  std::filesystem::create_directories(vendor);
  std::filesystem::create_directories(appDir);
  auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
  // The program path in ExecStart ties the units to an installation; systemd replaces %f with the
  // unescaped instance name as a path.
  write(vendor + "/qxd-maintenance@.service", "[Service]\nExecStart=" + appDir + "/qxd -5 %f\n");
  write(vendor + "/qxd-maintenance@.timer", "[Timer]\nOnCalendar=daily\n");
  // In the file name this reads \x20, the escape for a blank, while a plain "-" stands for "/":
  // media-cd\x20rom becomes /media/cd rom.
  const std::string enabled = "qxd-maintenance@media-cd\\x20rom.timer";
  // Enabling an instance makes such a link: the instance is only in the link's name, the target is
  // the shared template.
  std::filesystem::create_symlink(vendor + "/qxd-maintenance@.timer", units + "/timers.target.wants/" + enabled);
  // A link left behind by a removed package enables nothing.
  std::filesystem::create_symlink(dir / "gone.timer", units + "/timers.target.wants/qxd-maintenance@old.timer");
  // The user's folder comes first, which lets its service file win over the vendor's in the last
  // step.
  const std::vector<std::string> folders{units, vendor};

  const auto timers = status::EnabledMaintenanceTimers(appDir, folders);
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].unit, enabled);
  EXPECT_EQ(timers[0].folder, "/media/cd rom");
  // The service of the units starts another installation's tool.
  EXPECT_TRUE(status::EnabledMaintenanceTimers(dir / "other/sys", folders).empty());
  // A service of the user's own overrides the installed one.
  write(units + "/qxd-maintenance@.service", "[Service]\nExecStart=/elsewhere/sys/qxd -5 %f\n");
  // The timer's link is still in place; the overriding service alone, starting a tool elsewhere,
  // takes it off the list.
  EXPECT_TRUE(status::EnabledMaintenanceTimers(appDir, folders).empty());

  // Each UTF-8 byte has its own escape; the three together make one character.
  EXPECT_EQ(status::UnescapeInstancePath("srv-data-\\xe3\\x83\\x87"), "/srv/data/デ");
  // An escaped "-" stays a hyphen instead of turning into "/".
  EXPECT_EQ(status::UnescapeInstancePath("a\\x2db"), "/a-b");
}

}  // namespace
}  // namespace qxd::test
