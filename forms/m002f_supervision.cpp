// The supervision of the detail-settings program by M002F's two timers:
// Timer1 waits for its window, Timer2 for the window to go away and for the
// completion report.
#include <QCoreApplication>
#include <optional>

#include "db/locks.h"
#include "db/program_end.h"
#include "engine/maintenance_kind.h"
#include "forms/command_text.h"
#include "forms/m002f.h"
#include "forms/process_command_text.h"
#include "log/mainte_time_log.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/windows.h"
#include "settings/registry.h"
#include "settings/user_settings.h"
#include "sys/hand_over_lock.h"
#include "sys/process.h"

namespace qxd {

long gintRetry = 0;

namespace {

// Ticks without the window after which the start watch gives up (or, in the
// editions the companion product launches, restarts the program): the 62nd
// tick, about 30 seconds after the start.
constexpr short kTicksWithoutWindow = 60;
constexpr long kMaxForcedRestarts = 10;
// Starts again of a kind whose program ended without its report, in a run no one steers.
constexpr int kRestartsWithoutReport = 2;
// The scheduled result of a maintenance given up because a program it started failed.
constexpr int kScheduleResultFailed = 5;

std::string Str(long n) { return std::to_string(n); }
std::string TrueFalse(bool b) { return b ? "True" : "False"; }

// The boxes of the supervision; the hourglass of the start does not stay over
// a box and a form that wait for the user.
void ShowSupervisionBox(const std::string& title, const std::string& text) {
  TheDialogs().SetMousePointer(0);
  TheDialogs().Beep();
  MessageBoxSpec box;
  box.text = text;
  box.title = title;
  box.icon = MsgIcon::None;
  box.buttons = MsgButtons::OK;
  TheDialogs().MessageBox(box);
}

// Sets a flag for the life of the object.
class FlagWhile {
 public:
  explicit FlagWhile(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagWhile() { flag_ = false; }
  FlagWhile(const FlagWhile&) = delete;
  FlagWhile& operator=(const FlagWhile&) = delete;

 private:
  bool& flag_;
};

// The text of a run-time error in a tick.
std::string TickErrorText(long number, const std::string& description, long lastSettingsErc) {
  if (lastSettingsErc != 0) return "予期しないエラー:" + Str(number);
  return Str(number) + ": " + description;
}

}  // namespace

void M002F::ShowTimer1Failure(const std::string& text) {
  if (IsZephEdition(Run().EditionNo)) {
    ReturnToSelectionView();
    ShowSupervisionBox("メンテナンスの継続[QXD]", text);
  } else {
    ShowSupervisionBox("[QXD]", text + "(m002f_1)");
    // A form that the automatic OK disabled takes input again.
    SetEnabled(true);
  }
}

void M002F::SupervisionFailed() {
  SetTimerEnabled(*Timer1, false);
  mintCnt = 0;
  if (IsZephEdition(Run().EditionNo)) {
    ShowTimer1Failure(
        "ﾒﾝﾃﾅﾝｽの一時停止中です。下記の手順で再開してください。\r"
        "［ＯＫ］ボタンを押してから\r"
        "「メンテナンスの準備」画面の[ＯＫ]ボタンを押してください。\r"
        "※再開しないで同じ状態の場合は、繰り返しください。");
  } else {
    // No run-time error is pending when the watch gives up.
    ShowTimer1Failure("詳細設定の起動に失敗しました。\r少し間をあけてから、再度実行してください。:" + Str(0));
  }
  if (Run().ScheduledRun) {
    // No one will press OK again: the program that never showed its window goes, and so does the run.
    ProcessTerminateIfRunning(startedPid_);
    GiveUpDetailSettings();
  }
}

void M002F::Timer1_Timer() {
  lastSettingsErc_ = 0;
  const bool zeph = IsZephEdition(Run().EditionNo);
  try {
    TraceLog(",[M0002F]Timer1処理 ｽﾀｰﾄ");
    const WindowHandle window = StartedDetailWindow();
    if (!window && StartedProgramEnded()) {
      // Its window came and went between two ticks (a quick confirmation), or never came.
      RunLog(0, "[M0002F]Timer1処理 S状態:ｳｨﾝﾄﾞｳ確認前に終了");
      SetTimerEnabled(*Timer1, false);
      mintCnt = 0;
      gintRetry = 0;
      DetailSettingsEnded();
      return;
    }
    if (window) {
      RunLog(0, "[M0002F]Timer1処理 S状態:起動成功 " + Str(window));
      SetTimerEnabled(*Timer1, false);
      lastSettingsErc_ = WriteMainteKey(50, "1");
      SetTimerEnabled(*Timer2, true);
      mintCnt = 0;
      gintRetry = 0;
    } else if (gintRetry < 1) {
      if (mintCnt <= kTicksWithoutWindow) {
        ++mintCnt;
      } else if (!zeph) {
        SupervisionFailed();
        return;
      } else {
        SetTimerEnabled(*Timer1, false);
        gintRetry = 1;
        RunLog(0, "[M0002F]Timer1処理 S再試行:" + Str(1) + "回目");
        const bool killed = startedPid_ > 0 ? ProcessTerminateIfRunning(startedPid_) : ProcessKill("qxs.exe");
        RunLog(0, "[M0002F]Timer1処理 S2強制終了:" + TrueFalse(killed));
        VSEBtn_MouseUp(0, 0, 0, 0, 0);
      }
    } else if (zeph) {
      SetTimerEnabled(*Timer1, false);
      ++gintRetry;
      if (gintRetry > kMaxForcedRestarts) {
        RunLog(0, "[M0002F]Timer1処理 再試行しても×");
        gintRetry = 0;
        SupervisionFailed();
        return;
      }
      RunLog(0, "[M0002F]Timer1処理 S再試行:" + Str(gintRetry) + "回目");
      const bool killed = startedPid_ > 0 ? ProcessTerminateIfRunning(startedPid_) : ProcessKill("qxs.exe");
      RunLog(0, "[M0002F]Timer1処理 S1強制終了:" + TrueFalse(killed));
      VSEBtn_MouseUp(0, 0, 0, 0, 0);
    }
    TraceLog(",[M0002F]Timer1処理 mintCnt=" + Str(mintCnt));
  } catch (const RuntimeError& e) {
    SetTimerEnabled(*Timer1, false);
    mintCnt = 0;
    ShowTimer1Failure(TickErrorText(e.Number(), e.Description(), lastSettingsErc_));
  }
}

void M002F::Timer2_Timer() {
  lastSettingsErc_ = 0;
  try {
    TraceLog(",[M0002F]Timer2処理 ｽﾀｰﾄ");
    if (StartedDetailWindow()) {
      QCoreApplication::processEvents();
      return;
    }
    RunLog(0, "[M0002F]Timer2処理 S終了後の処理開始");
    SetTimerEnabled(*Timer2, false);
    DetailSettingsEnded();
  } catch (const RuntimeError& e) {
    SetTimerEnabled(*Timer2, false);
    mintCnt = 0;
    ShowSupervisionBox("[QXD]", TickErrorText(e.Number(), e.Description(), lastSettingsErc_) + "(m002f_2)");
    // As after the other failure messages: a form that the automatic OK
    // disabled takes input again.
    SetEnabled(true);
  }
}

void M002F::DetailSettingsEnded() {
  lastSettingsErc_ = WriteMainteKey(50, "");
  ErrorTriple read(false, "");
  Registry(this, "Mainte", "51", kRegistryRead, read);
  if (read.erc != 0) lastSettingsErc_ = read.erc;

  // The report is the digit of the kind whose detail settings completed.
  const std::string& done = Aw(51);
  std::optional<MaintenanceKind> reported;
  for (MaintenanceKind kind : kDetailedKinds)
    if (done == std::to_string(RowOf(kind).digit)) reported = kind;
  if (!reported) {
    EndedWithoutReport();
    return;
  }
  mintShoDone = static_cast<short>(mintShoDone | RowOf(*reported).bit);
  endsWithoutReport_ = 0;

  if (mintsho < 0) {
    {
      // A press of OK meanwhile must not start the next kind ahead of the replay.
      const FlagWhile pause(pausingBeforeNext_);
      QCoreApplication::processEvents();
      // The user may have closed the form meanwhile: a closed form starts nothing.
      if (!Loaded()) return;
      TheClock().Sleep(3000);
    }
    gMeinte = true;
    TraceLog(",[M0002F]Timer2処理(" + TrueFalse(true) + ")");
    VSEBtn_MouseUp(0, 0, 0, 0, 0);
    gMeinte = false;
    TraceLog(",[M0002F]Timer2処理(" + TrueFalse(false) + ")");
  }
}

WindowHandle M002F::StartedDetailWindow() {
  // A window of that title shown by any other program (another installation's
  // detail settings) is none of this run's.
  for (const WindowHandle w : TheWindows().FindAllByTitle(kDetailSettingsTitle))
    if (startedPid_ > 0 && ProcessInTree(TheWindows().ProcessOf(w), startedPid_)) return w;
  return 0;
}

bool M002F::StartedProgramEnded() { return startedPid_ > 0 && !TheProcesses().Running(startedPid_); }

void M002F::NoteStarted() { startedPid_ = TheShell().LastStartedPid(); }

bool M002F::AutomaticRun() const {
  const long mode = CommandNumber(WithoutStartMenuHide(Trim(ProcessCommandText())));
  return mode == -2 || mode == -4 || mode == -5;
}

void M002F::EndedWithoutReport() {
  RunLog(0, "[M0002F]詳細設定が完了を報告せずに終了 mintsho=" + Str(mintsho));
  TheDialogs().SetMousePointer(0);
  // From a detail button, or when the user pressed OK, the user decides (as after a cancel).
  if (mintsho >= 0 || !AutomaticRun()) return;
  if (++endsWithoutReport_ <= kRestartsWithoutReport) {
    RunLog(0, "[M0002F]詳細設定 再起動:" + Str(endsWithoutReport_) + "回目");
    {
      const FlagWhile pause(pausingBeforeNext_);
      QCoreApplication::processEvents();
      if (!Loaded()) return;
      TheClock().Sleep(3000);
    }
    gMeinte = true;
    VSEBtn_MouseUp(0, 0, 0, 0, 0);
    gMeinte = false;
    return;
  }
  GiveUpDetailSettings();
}

void M002F::GiveUpDetailSettings() {
  RunLog(0, "[M0002F]詳細設定が完了しないためﾒﾝﾃﾅﾝｽを中止");
  endsWithoutReport_ = 0;
  if (Run().ScheduledRun) {
    // Nobody is there to close the form: the scheduled run ends here with its
    // result, the lock released and the flag of the run cleared.
    try {
      SaveSetting(Run().SettingsAppName, "mainte", "mainte.schedule",
                  Str(kScheduleResultFailed) + ";" + FormatStamp(TheClock().Now()));
      SaveSetting(Run().SettingsAppName, "mainte", "mainte.Taskschedule", "0");
    } catch (const RuntimeError& e) {
      RunLog(0, "[M0002F]mainte.schedule 書き込み失敗：" + e.Description());
    }
    if (!IsVqMaintenanceEdition(Run().EditionNo)) MainteTimeLog(1);
    ProcessUnlock("Maintenance", "");
    HandOverForget();
    EndProgram(1);
  }
  ShowSupervisionBox("[QXD]", "詳細設定が完了しませんでした。\rﾒﾝﾃﾅﾝｽを中止します。");
  // As a Cancel: the handler finds nothing chosen and the run ends.
  Unload();
}

}  // namespace qxd
