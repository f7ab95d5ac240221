// The supervision of the detail-settings program by M002F's two timers:
// Timer1 waits for its window, Timer2 for the window to go away and for the
// completion report.
#include <QCoreApplication>

#include "forms/m002f.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "settings/registry.h"
#include "sys/process.h"

namespace qxd {

long gintRetry = 0;

namespace {

// Ticks without the window after which the start watch gives up (or, in the
// editions the companion product launches, restarts the program): the 62nd
// tick, about 30 seconds after the start.
constexpr short kTicksWithoutWindow = 60;
constexpr long kMaxForcedRestarts = 10;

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
}

void M002F::Timer1_Timer() {
  lastSettingsErc_ = 0;
  const bool zeph = IsZephEdition(Run().EditionNo);
  try {
    TraceLog(",[M0002F]Timer1処理 ｽﾀｰﾄ");
    const WindowHandle window = FindWindowByTitle(kDetailSettingsTitle);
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
        const bool killed = ProcessKill("qxs.exe");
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
      const bool killed = ProcessKill("qxs.exe");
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
    if (FindWindowByTitle(kDetailSettingsTitle)) {
      QCoreApplication::processEvents();
      return;
    }
    RunLog(0, "[M0002F]Timer2処理 S終了後の処理開始");
    SetTimerEnabled(*Timer2, false);
    lastSettingsErc_ = WriteMainteKey(50, "");
    ErrorTriple read(false, "");
    Registry(this, "Mainte", "51", kRegistryRead, read);
    if (read.erc != 0) lastSettingsErc_ = read.erc;

    const std::string& done = Aw(51);
    short bit = 0;
    if (done == "1")
      bit = 1;
    else if (done == "2")
      bit = 2;
    else if (done == "0")
      bit = 4;
    else if (done == "6")
      bit = 32;
    else {
      // No completion (the detail settings were cancelled): the form waits
      // for the user, without the hourglass of the start.
      TheDialogs().SetMousePointer(0);
      return;
    }
    mintShoDone = static_cast<short>(mintShoDone | bit);

    if (mintsho < 0) {
      {
        // A press of OK meanwhile must not start the next kind ahead of the replay.
        struct Pause {
          bool& flag;
          explicit Pause(bool& f) : flag(f) { flag = true; }
          ~Pause() { flag = false; }
        } pause(pausingBeforeNext_);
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
  } catch (const RuntimeError& e) {
    SetTimerEnabled(*Timer2, false);
    mintCnt = 0;
    ShowSupervisionBox("[QXD]", TickErrorText(e.Number(), e.Description(), lastSettingsErc_) + "(m002f_2)");
    // As after the other failure messages: a form that the automatic OK
    // disabled takes input again.
    SetEnabled(true);
  }
}

}  // namespace qxd
