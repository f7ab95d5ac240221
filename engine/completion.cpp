/*
 * Closes a finished maintenance and ends the process; no path returns to the caller.
 * CompleteMaintenance picks one of three endings by edition: a plain restart question, the ending
 * that records the maintenance information and may start the migration tool, or the one that keeps
 * the schedule settings. The paths share Run().ScheduledRun, which has to be settled before a
 * dialog opens because it decides whether the lock is released first. Apart from the migration
 * tool and unexpected answers, they all leave through Finish.
 */
#include "engine/completion.h"

#include <cmath>

#include "db/program_end.h"
#include "engine/hand_over.h"
#include "engine/mainte_info.h"
#include "engine/migration_tool.h"
#include "engine/text_field.h"
#include "engine/views.h"
#include "log/exists.h"
#include "log/mainte_time_log.h"
#include "log/messages.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "settings/user_settings.h"
#include "sys/files.h"

namespace qxd {

namespace {

constexpr const char* kDefaultKindLine = "種類:ゼフィルⅡ メンテナンス";
// The part of kDefaultKindLine after the colon, so the dialog and the recorded line name the same
// kind.
constexpr const char* kDefaultKind = "ゼフィルⅡ メンテナンス";
constexpr const char* kMigrationTrace = ",[M000Next]ゼフィルⅡ(移行ツール実行)=";

// Restart and RestartHidden start the main program with different arguments, Close starts nothing,
// and CloseAndEnd is the one for which Finish itself releases the lock.
enum class Ending { Restart, RestartHidden, Close, CloseAndEnd };

bool VqEdition() { return IsVqMaintenanceEdition(Run().EditionNo); }

std::string MainProgram() {
  return Run().AppDir + (IsUwEdition(Run().EditionNo) ? "/UW.Tallyra.exe" : "/Qx.exe");
}

// A scheduled run has nobody to press the dialog's button: the lock goes first.
void ReleaseBeforeDialog() {
  if (Run().ScheduledRun) ReleaseMaintenance();
}

// The VQ-maintenance editions complete without reading the scheduled-run flag,
// yet a scheduled maintenance that went on through the suite's programs
// completes in a continuation run, which has not set ScheduledRun: the flag
// tells, so that their question or dialog does not keep the lock, and it goes
// back to "0" as in the other editions. A hive that fails here changes nothing.
void TakeScheduledFlag() {
  try {
    const std::string& app = Run().SettingsAppName;
    // Any value but "1", a missing one included, leaves ScheduledRun as it was.
    if (GetSetting(app, "mainte", "mainte.Taskschedule", "") != "1") return;
    // Set before the save, so a failing write still lets the dialog release the lock.
    Run().ScheduledRun = true;
    SaveSetting(app, "mainte", "mainte.Taskschedule", "0");
  } catch (const RuntimeError&) {
  }
}

[[noreturn]] void Finish(Ending ending, short mode) {
  if (ending == Ending::CloseAndEnd) {
    // Has to come before EndProgram, which closes the session's databases, where the lock rows are
    // kept.
    ReleaseMaintenance();
    if (!VqEdition()) MainteTimeLog(1);
    EndProgram(0);
  }
  long result = shell_result::kSuccess;
  if (ending == Ending::Restart) result = StartProgram(MainProgram(), "Mainte", show_state::kNormal);
  if (ending == Ending::RestartHidden)
    result = StartProgram(MainProgram(), "StartMenuHide Mainte", show_state::kNormal);
  if (!VqEdition()) MainteTimeLog(1);
  UnloadStartForm(false);
  // A start result below 32 means failure; it is reported only after the form is gone, and the
  // process still ends with 0.
  if (result < 32) StartFailureMessage(mode);
  EndProgram(0);
}

[[noreturn]] void Unexpected(long act, short mode) {
  ReportUnexpectedSelect("qxdm000", 7, "m000next", "act", std::to_string(act));
  UnloadStartForm(false);
  StartFailureMessage(mode);
  EndProgram(0);
}

// "メンテナンスを終了しました。…を起動します。": Yes restarts the main program, No closes.
[[noreturn]] void AskRestart(short mode) {
  ReleaseBeforeDialog();
  const int act = TheDialogs().MessageBox({"メンテナンスを終了しました。" + Run().SystemName + "を起動します。", "確認",
                                           MsgIcon::None, MsgButtons::YesNo});
  if (act == answer::kYes) Finish(Ending::Restart, mode);
  // No other answer belongs to a Yes/No box, so the rest goes to Unexpected.
  if (act == answer::kNo) Finish(Ending::Close, mode);
  Unexpected(act, mode);
}

short ShowCompletionDialog(const std::string& message, const std::string& buttons, const std::string& title) {
  return Completion().ShowCompletion(message, buttons, title);
}

// The migration tool moves an installation that lies in the program-files
// folder; when it is started it carries on and the tool ends here.
void RunMigrationTool() {
  const std::string programFiles = SpecialFolderPath(special_folder::kPrograms);
  const std::string tool = MigrationToolPath(programFiles);
  TraceLog(kMigrationTrace + tool);
  if (programFiles.empty() || !FileExists(tool)) {
    TraceLog(std::string(kMigrationTrace) + "存在しない");
    return;
  }
  const std::string& appDir = Run().AppDir;
  // Only an installation inside the program-files folder has to move; elsewhere the normal
  // completion goes on.
  if (!PathWithinFolder(appDir, programFiles)) {
    TraceLog(std::string(kMigrationTrace) + "セットアップ先が移動の必要のない場所(" + appDir + ")のため無視");
    return;
  }
  if (Right(appDir, 3) != "sys") {
    TraceLog(std::string(kMigrationTrace) + "sysフォルダではない(" + appDir + ")のため中止");
    return;
  }
  // Drops the separator and "sys" to get the suite's folder: "C:/Tally/sys" has 12 characters, and
  // the first 8 give "C:/Tally".
  const std::string suite = Left(appDir, CharCount(appDir) >= 4 ? CharCount(appDir) - 4 : 0);
  StartProgram(tool, MigrationToolParameters(suite, Run().RegistryPrefix), show_state::kNormal);
  ReleaseMaintenance();
  EndProgram(0);
}

[[noreturn]] void CompleteZeph(short mode, const std::string& path) {
  const std::string& appDir = Run().AppDir;
  DeleteMainteCounters(appDir);

  const std::string info = SlashPath(path) + "MainteInfo.txt";
  TraceLog(",[M000Next]　ﾒﾝﾃﾅﾝｽ状態ﾌｧｲﾙ：" + info);
  // Taken once, so the recorded information and the completion dialog show the same time.
  const std::string stamp = FormatStamp(TheClock().Now());
  std::string kindLine = kDefaultKindLine;
  std::string kind = kDefaultKind;
  if (FileExists(info)) {
    TraceLog(",[M000Next]　ﾒﾝﾃﾅﾝｽ状態存在あり」：" + info);
    // Without a first line both defaults stay; with one, the kind shown is its second field,
    // counted by colons.
    if (const auto line = MainteInfoFirstLine(info)) {
      kindLine = *line;
      kind = TextField(kindLine, ":", 2);
    }
  } else {
    TraceLog(",[M000Next]　ﾒﾝﾃﾅﾝｽ状態存在なし：" + info);
  }
  if (WriteMainteInfo(appDir, kindLine, stamp)) TraceLog(",[M000Sbn]ﾒﾝﾃﾅﾝｽ情報に正常終了 記録");

  const std::string zeph = GetSetting(Run().SettingsAppName, "VQMainte", "ZEPH", "");
  TraceLog(",[M000Next]ゼフィルⅡ(ﾚｼﾞｽﾄﾘ[ZEPH])=" + zeph);
  // Runs after the information is written and before any dialog, since it does not return once it
  // gets as far as starting the tool.
  RunMigrationTool();

  TheDialogs().SetMousePointer(0);
  // With "1" there is no question: a plain notice appears and the hidden restart follows whatever
  // the dialog returns.
  if (zeph != "1") AskRestart(mode);
  ReleaseBeforeDialog();
  ShowCompletionDialog(" メンテナンスが完了しました。\r\r　" + kind + "\r 　[完了]　" + stamp + "\r", "OK",
                       "メンテナンス完了");
  Finish(Ending::RestartHidden, mode);
}

// Now, cut to whole seconds.
VbDate NowWholeSeconds() {
  const VbDate now = TheClock().Now();
  const DateParts p = SplitDate(now);
  // Rebuilt from its parts to lose the fraction: 10:15:30.7 becomes 10:15:30.
  return MakeDate({p.year, p.month, p.day, p.hour, p.minute, p.second});
}

[[noreturn]] void CompleteOther(short mode) {
  const std::string& app = Run().SettingsAppName;
  const std::string system = GetSetting(app, "mainte", "mainte.system", "");
  MainteTimeLog(2);
  MainteTimeLog(1);
  const VbDate end = NowWholeSeconds();

  // Read before ReleaseBeforeDialog and the choice of buttons, which both depend on it, then put
  // back to "0" so the flag does not outlast this run.
  Run().ScheduledRun = GetSetting(app, "mainte", "mainte.Taskschedule", "") == "1";
  if (Run().ScheduledRun) SaveSetting(app, "mainte", "mainte.Taskschedule", "0");

  TheDialogs().SetMousePointer(0);
  SaveSetting(app, "mainte", "mainte.schedule", "0;" + FormatGeneral(end));
  // Restarts without a dialog, but only after the flag and the schedule entry have been saved.
  if (system == "1") Finish(Ending::Restart, mode);

  ReleaseBeforeDialog();
  const std::string message = "Tallyraのメンテナンスは正常に完了しました。\r 開始日時 " +
                              FormatGeneral(Run().MainteStartTime) + "\r 終了日時 " + FormatGeneral(end);
  const short act =
      ShowCompletionDialog(message, Run().ScheduledRun ? "終了" : "終了\r-Tallyraを起動", "メンテナンスの完了");
  // Answers count the buttons from 0: 1 is the start button, absent in a scheduled run, while 0
  // and -1 both close.
  if (act == 1) Finish(Ending::Restart, mode);
  if (act == 0 || act == -1) Finish(Ending::CloseAndEnd, mode);
  Unexpected(act, mode);
}

}  // namespace

void CompleteMaintenance(short mode, const std::string& path) {
  TheDialogs().Beep();
  const int edition = Run().EditionNo;
  // Comes before the branches below because AskRestart and CompleteZeph consult ScheduledRun;
  // CompleteOther reads the flag itself.
  if (VqEdition()) TakeScheduledFlag();
  if (edition == 3 || edition == 9) AskRestart(mode);
  if (IsZephEdition(edition)) CompleteZeph(mode, path);
  CompleteOther(mode);
}

}  // namespace qxd
