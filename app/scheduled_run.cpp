/*
 * Takes a scheduler start through its gates: the machine values, the last result and the main
 * program, then the lock and the folder, before the engine runs. Two stored values of section
 * "mainte" carry state beyond the process: the flag mainte.Taskschedule and the result
 * mainte.schedule. ScheduleConfigCheck has to run before the run itself, because it notes the
 * flag's earlier value and sets ScheduledRun. Refusals are written to the run log, not shown in a
 * box.
 */
#include "app/scheduled_run.h"

#include "forms/command_text.h"
#include "app/engine_calls.h"
#include "app/program_hand_over.h"
#include "app/run_modes.h"
#include "app/start_up_end.h"
#include "app/start_up_state.h"
#include "db/locks.h"
#include "forms/m000f.h"
#include "log/exists.h"
#include "log/mainte_time_log.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/text.h"
#include "settings/machine_values.h"
#include "settings/user_settings.h"
#include "sys/process.h"

namespace qxd {
namespace {

constexpr const char* kSection = "mainte";
constexpr const char* kTaskschedule = "mainte.Taskschedule";
constexpr const char* kSchedule = "mainte.schedule";
constexpr const char* kModeTag = "[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]";

std::string Now() { return FormatGeneral(TheClock().Now()); }

void Log(const std::string& text) { RunLog(0, text); }

// A failing store is written to the run log; the scheduled run never waits for an answer.
void Save(const std::string& key, const std::string& value) {
  try {
    SaveSetting(Run().SettingsAppName, kSection, key, value);
  } catch (const RuntimeError& e) {
    Log("[Main]" + key + " 書き込み失敗：" + e.Description());
  }
}

// A missing value and a failed read both give found = false and empty text; only the failure is
// logged.
std::string Read(const std::string& key, bool& found) {
  try {
    // A marker no stored text can equal tells a missing value from an empty one.
    const std::string missing(1, '\0');
    const std::string value = GetSetting(Run().SettingsAppName, kSection, key, missing);
    found = value != missing;
    return found ? value : "";
  } catch (const RuntimeError& e) {
    Log("[Main]" + key + " 読み込み失敗：" + e.Description());
    found = false;
    return "";
  }
}

// The result is stored first because EndStartUp does not return.
[[noreturn]] void RefuseWithCode(const std::string& reason, int code) {
  Log(kModeTag + reason + " 終了(" + Now() + ")");
  WriteScheduleResult(code);
  EndStartUp(exit_code::kStopped);
}

std::string MachineKey() { return "SOFTWARE\\norvale\\QX" + Run().RegistryPrefix + "\\INI\\"; }

}  // namespace

void LeaveTaskscheduleAsFound() {
  StartUpState& s = TheStartUp();
  if (!s.restoreTaskschedule) return;
  // Cleared before the store is touched, so a second call during the same end does nothing.
  s.restoreTaskschedule = false;
  // An earlier value is written back even when it was empty; a value that was absent is deleted
  // again.
  if (s.taskscheduleFound) {
    Save(kTaskschedule, *s.taskscheduleFound);
    return;
  }
  try {
    DeleteSetting(Run().SettingsAppName, kSection, kTaskschedule);
  } catch (const RuntimeError& e) {
    Log("[Main]" + std::string(kTaskschedule) + " 削除失敗：" + e.Description());
  }
}

void WriteScheduleResult(int code) { Save(kSchedule, std::to_string(code) + ";" + FormatStamp(TheClock().Now())); }

std::string ScheduleMainProgramPath() {
  return PathIn(Run().AppDir, IsUwEdition(Run().EditionNo) ? "UW.Tallyra.exe" : "QX.EXE");
}

void ScheduleConfigCheck() {
  Log("[Main]ﾀｽｸｽｹｼﾞｭｰﾗ起動");
  StartUpState& s = TheStartUp();
  bool found = false;
  const std::string before = Read(kTaskschedule, found);
  // Stays unset when nothing was stored, which later selects the deletion instead of a write.
  if (found) s.taskscheduleFound = before;
  Save(kTaskschedule, "0");
  const std::string download = RegGetValue(HKEY_LOCAL_MACHINE, MachineKey(), "ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ", kRegText, "");
  Log("[Main]ﾀｽｸｽｹｼﾞｭｰﾗ起動：ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ＝" + download);
  const std::string execution = RegGetValue(HKEY_LOCAL_MACHINE, MachineKey(), "ﾒﾝﾃﾅﾝｽ実行", kRegText, "");
  Log("[Main]ﾀｽｸｽｹｼﾞｭｰﾗ起動：ﾒﾝﾃﾅﾝｽ実行＝" + execution);
  // Compared as text, so an empty value refuses: "2" with "1" passes, "1" with "1" does not.
  if ((download == "0" || download == "2") && execution == "1") {
    Run().ScheduledRun = true;
    Save(kTaskschedule, "1");
    // Until the run itself begins, an end of this start puts the flag back.
    s.restoreTaskschedule = true;
    return;
  }
  Log("[Main]ﾀｽｸｽｹｼﾞｭｰﾗ設定がされてない 終了(" + Now() + ")");
  EndStartUp(exit_code::kStopped);
}

void SchedulePreviousResultCheck() {
  bool found = false;
  std::string last = Read(kSchedule, found);
  // A stored "-1;" with its time is cut to "-1"; a text without a semicolon is compared whole, and
  // a missing one is empty and passes.
  if (const std::size_t semicolon = last.find(';'); semicolon != std::string::npos) last = last.substr(0, semicolon);
  if (last == "-1") {
    Log(kModeTag + std::string("前回のスケジュールメンテナンスで異常終了の為 終了(") + Now() + ")");
    // No new result is written here, so the stored -1 also stops later scheduled starts until
    // something replaces it.
    EndStartUp(exit_code::kStopped);
  }
  // Asked after the -1 test, so that code 1 cannot overwrite a recorded -1.
  if (ProcessRunning(ScheduleMainProgramPath()))
    RefuseWithCode("ﾀﾘｰﾗ起動中", schedule_result::kMainProgramRunning);
}

void ScheduleOtherCopyEnd() { RefuseWithCode("QXD起動中", schedule_result::kOtherCopyRunning); }

void ScheduledRunMode() {
  Log(kModeTag + std::string("ﾀｽｸｽｹｼﾞｭｰﾗからの自動起動"));
  if (TakeMaintenanceLock()) {
    // Set as soon as the lock is taken, so an end before the engine returns, such as the missing
    // folder below, still releases it.
    TheStartUp().carriesMaintenance = true;
    // The arguments were joined by blanks, so all after the first blank is the folder: -5 "/data/a
    // b" gives /data/a b.
    const std::string folder = ReplaceAll(AfterFirstBlank(Run().CommandText), "\"", "");
    if (!PathExists(folder)) {
      // Without a line here a scheduled run on a missing folder would leave no trace at all.
      Log(kModeTag + std::string("ﾒﾝﾃﾅﾝｽﾃﾞｰﾀのﾌｫﾙﾀﾞがない(") + folder + ") 終了(" + Now() + ")");
      EndStartUp(exit_code::kStopped);
    }
    DeleteShosaiQuietly();
    MainteTimeLog(0);
    Log(kModeTag + std::string("M000F 非表示のまま進む"));
    TheM000F().Load();
    TheDialogs().SetMousePointer(0);
    // From here the flag is the run's: its completion or its nothing-to-do end sets it back.
    TheStartUp().restoreTaskschedule = false;
    RunEngine([&] { TheEngineCalls().m000Main(folder); });
    return;
  }
  // The holder only chooses the wording of the log line; both cases store code 2.
  const bool download = ProcessLockHeldBy("Maintenance", "Download");
  Log(kModeTag + std::string(download ? "ﾃﾞｰﾀﾀﾞｳﾝﾛｰﾄﾞ中" : "ﾒﾝﾃﾅﾝｽ情報をｾｯﾄできない") + " 終了(" + Now() + ")");
  WriteScheduleResult(schedule_result::kLockNotObtained);
  MainteTimeLog(1);
  EndStartUp(exit_code::kStopped);
}

}  // namespace qxd
