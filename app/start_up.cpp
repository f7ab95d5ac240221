#include "app/start_up.h"

#include <cstdlib>

#include "forms/command_text.h"
#include "app/program_hand_over.h"
#include "app/run_modes.h"
#include "app/scheduled_run.h"
#include "app/start_up_checks.h"
#include "app/start_up_end.h"
#include "app/start_up_state.h"
#include "app/start_up_steps.h"
#include "db/locks.h"
#include "db/program_end.h"
#include "db/session.h"
#include "engine/engine_state.h"
#include "forms/process_command_text.h"
#include "forms/form_views.h"
#include "log/exists.h"
#include "log/messages.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "log/trace_log.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/text.h"
#include "settings/config_files.h"
#include "settings/fonts.h"
#include "settings/geometry.h"
#include "settings/registry.h"
#include "settings/secrets_file.h"
#include "settings/user_settings.h"
#include "sys/files.h"
#include "sys/hand_over_lock.h"
#include "sys/instance_lock.h"

namespace qxd {
namespace {

void CheckSingleInstance() {
  std::string failure;
  const InstanceLockOutcome outcome = InstanceLockTry(Run().AppDir, failure);
  if (outcome == InstanceLockOutcome::Taken) return;
  // The run that a started program handed the maintenance to goes on beside
  // a copy that started meanwhile (which cannot take the maintenance over).
  if (Run().CommandNo == -3 || (Run().CommandNo == -1 && HandOverCarried())) return;
  if (outcome == InstanceLockOutcome::Failed) {
    // Not another copy: this copy cannot tell whether one runs, so it does not start.
    RunLog(0, "[Main]起動の確認に使うファイルを開けませんでした：" + failure);
    ShowStopBox("起動の確認に使うファイルを開けませんでした。\r" + failure);
    EndStartUp(exit_code::kStopped);
  }
  if (Run().CommandNo == -5) ScheduleOtherCopyEnd();
  ShowStopBox("既に起動されています。");
  EndStartUp(exit_code::kStopped);
}

void OpenSystemDatabaseStep() {
  const std::string workgroup = WorkgroupFilePath();
  if (!FileExists(workgroup)) SupportPrompt("システム(QXSYS.MDW) ファイルありません。");
  std::string msg;
  if (!LoadSecrets(Run().AppDir, msg)) {
    ShowStopBox(msg);
    EndStartUp(exit_code::kStopped);
  }
  if (StartWorkspace(msg) != 0) {
    ShowStopBox("システム(QXSYS.MDW)を開けませんでした。\r" + msg);
    EndStartUp(exit_code::kStopped);
  }
  const std::string system = SystemDatabaseFilePath();
  if (FileExists(system))
    Run().SystemDbPath = system;
  else
    SupportPrompt("システム(QXSYS.MDB) ファイルありません。");
  if (OpenSystemDatabase(msg) != 0) {
    const std::string shown = Run().SystemDbPath.empty() ? system : Run().SystemDbPath;
    TheDialogs().Beep();
    TheDialogs().MessageBox(
        {shown + "を開けませんでした。\r" + msg, "確認", MsgIcon::Exclamation, MsgButtons::OK, false});
    EndStartUp(exit_code::kStopped);
  }
}

void ReadLogSetting() {
  if (!ReadRunLogSetting()) SupportPrompt("レジストリの異常です。(INI)");
}

void LoadFonts() {
  try {
    LoadFontSettings();
  } catch (const RuntimeError& e) {
    // The forms then use the default fonts.
    ShowErrorBox("フォントの設定を読めませんでした。" + e.Description());
  }
}

void ZephStart() {
  RunState& run = Run();
  if (!IsZephEdition(run.EditionNo)) return;
  run.ZEPH_VQKido = HasStartMenuHide(run.CommandText);
  if (run.ZEPH_VQKido) {
    run.CommandText = WithoutStartMenuHide(run.CommandText);
    try {
      SaveSetting(run.SettingsAppName, "VQMainte", "ZEPH", "1");
    } catch (const RuntimeError& e) {
      ShowErrorBox("ZEPHの設定を書き込めませんでした。" + e.Description());
    }
  }
  const std::string text =
      std::string("[ZEPH Main]ZEPH_VQKido=") + (run.ZEPH_VQKido ? "True" : "False") + "　txt=" + run.CommandText;
  TraceLog("," + text);
  RunLog(0, text);
  run.CommandNo = CommandNumber(run.CommandText);
}

void RunMode() {
  TheStartUp().beforeRunMode = false;
  switch (Run().CommandNo) {
    case 0: NormalStartMode(); break;
    case -1: ContinuationMode(); break;
    case -2:
    case -4: AutomaticStartMode(); break;
    case -3: RelaunchMode(); break;
    case -5: ScheduledRunMode(); break;
    default: break;
  }
}

}  // namespace

void StartUpEndStep() {
  TraceLog(",[Main]Screen.MousePointer=0");
  TheDialogs().SetMousePointer(0);
  if (Engine().NoMainteData) {
    // The engine found nothing to do and handed nothing on: the lock it left taken goes with the end.
    ProcessUnlock("Maintenance", "");
    EndStartUp(exit_code::kDone);
  }
}

void Main(const ProgramStart& start) {
  RunState& run = Run();
  StartUpState& state = TheStartUp();

  run.AppDir = start.appDir;
  StartPasswordChecksAhead(run.AppDir);
  // The programs the tool starts find the installation through it.
  setenv("QXD_APPDIR", run.AppDir.c_str(), 1);
  state.rawCommandLine = start.commandLine;
  run.CommandText = Trim(start.commandLine);
  run.CommandNo = CommandNumber(run.CommandText);
  SetProcessCommandText(run.CommandText);
  AdoptHandOverAtStart();
  UseFormViews();

  ReadConfiguration();
  SetUpLogs();
  // The weekday file is renewed before its first line of this run: a renewal
  // after them would wipe the start of the day's first run (and a copy that
  // starts meanwhile would lose its lines to this copy's renewal).
  RunLog(-1, "");
  RunLog(0, "[QXD起動]" + run.CommandText);
  LogConfigurationProblems();
  EnterUnattendedIfScheduled();

  if (run.CommandNo == -5) {
    ScheduleConfigCheck();
    SchedulePreviousResultCheck();
  }
  if (ScreenTooSmall()) SupportPrompt("この画面サイズでは起動できません。");
  CheckSingleInstance();
  OpenSystemDatabaseStep();
  ReadLogSetting();
  RunLog(-1, "");
  LoadFonts();
  TheDialogs().SetMousePointer(11);
  run.SystemName = "Tallyra";
  TraceLog(",[Main]　コマンド：" + run.CommandText);
  ZephStart();
  RunMode();
  StartUpEndStep();
}

}  // namespace qxd
