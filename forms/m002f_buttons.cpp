// M002F's buttons: OK (which walks through the detail settings still pending
// before it hands the selection back), Cancel, the detail buttons of the kinds
// and the backup folder of the system update, and the messages they show.
#include "engine/maintenance_kind.h"
#include "forms/button_rules.h"
#include "forms/m002f.h"
#include "log/messages.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/shell.h"
#include "settings/registry.h"
#include "settings/user_settings.h"
#include "sys/files.h"
#include "sys/process.h"

namespace qxd {

namespace {

constexpr int kOkButton = 0;
constexpr int kCancelButton = 1;
// The system update's button beside its box chooses the backup folder.
constexpr int kBackupButton = RowOf(MaintenanceKind::SystemUpdate).detailButton;

std::string Str(long n) { return std::to_string(n); }

std::string QxsPath() { return Run().AppDir + "/QxS.exe"; }

// Settings written directly; their errors are not reported.
void SaveQuietly(const std::string& section, const std::string& key, const std::string& value) {
  try {
    SaveSetting(Run().SettingsAppName, section, key, value);
  } catch (const RuntimeError&) {
  }
}

bool Detailed(MaintenanceKind kind) {
  for (MaintenanceKind k : kDetailedKinds)
    if (k == kind) return true;
  return false;
}

// The kind whose detail settings the button at index starts, none for another button.
std::optional<MaintenanceKind> DetailedKindOfButton(int index) {
  const auto kind = KindOfDetailButton(index);
  if (kind && Detailed(*kind)) return kind;
  return std::nullopt;
}

std::string KindNameOfButton(int index) {
  if (const auto kind = DetailedKindOfButton(index)) return RowOf(*kind).name;
  ReportUnexpectedSelect("qxdm002", 6, "vsebtn_mouseup", "index", Str(index));
  return "";
}

}  // namespace

void M002F::VSEBtn_KeyDown(int index, int keyCode, int shift) {
  if (KeyDownPresses(keyCode, shift)) VSEBtn_MouseUp(index, 0, 0, 0, 0);
}

void M002F::VSEBtn_KeyUp(int index, int keyCode, int shift) {
  if (KeyUpPresses(keyCode, shift)) VSEBtn_MouseUp(index, 0, 0, 0, 0);
}

void M002F::VSEBtn_MouseDown(int, int, int, double, double) {}

void M002F::VSEBtn_MouseUp(int index, int button, int, double x, double y) {
  try {
    if (!ButtonReleaseActs(VSEBtn, index, button, x, y)) return;
    if (index == kCancelButton) {
      TraceLog(",[M002F]VSEBtn_MouseUp(" + Str(index) + ")");
      Unload();
    } else if (index == kBackupButton) {
      FolderChoose(3, gstrBak);
    } else if (DetailedKindOfButton(index)) {
      DetailButton(index);
    } else if (index == kOkButton) {
      OkAction();
    } else {
      ReportUnexpectedSelect("qxdm002", 4, "vsebtn_mouseup", "index", Str(index));
    }
  } catch (const RuntimeError& e) {
    MessageStep(0, Str(e.Number()) + ": " + e.Description());
  } catch (const std::exception& e) {
    MessageStep(0, Str(err::kInvalidCall) + ": " + e.what());
  }
}

bool M002F::DetailSettingsUnderWay() {
  if (!TimerEnabled(*Timer1) && !TimerEnabled(*Timer2) && !pausingBeforeNext_) return false;
  // With its window open a press names it (messages 10 and 11) as always.
  return !StartedDetailWindow();
}

void M002F::DetailButton(int index) {
  if (DetailSettingsUnderWay()) return;
  TraceLog(",[M002F]VSEBtn_MouseUp(" + Str(index) + ")");
  TraceLog(",[M002F]詳細設定ボタン　レジストリクリア：Modw = 0");
  SaveQuietly("mainte", "Modw", "0");

  if (const WindowHandle open = StartedDetailWindow()) {
    if (mintsho == index)
      MessageStep(11, KindNameOfButton(index) + "の詳細設定は既に開いています。", open);
    else
      MessageStep(10, KindNameOfMintsho() + "の詳細設定が開いています。閉じてから再度実行してください。", open);
    return;
  }

  std::string parameter;
  int box = 0;
  if (const auto kind = DetailedKindOfButton(index)) {
    parameter = "s" + Str(RowOf(*kind).digit);
    box = RowOf(*kind).checkBox;
  } else {
    ReportUnexpectedSelect("qxdm002", 3, "vsebtn_mouseup", "index", Str(index));
  }
  const std::string folder = prpDir(box);
  TraceLog(",[M002F BtnMouseUp]　QXS起動：" + QxsPath() + "　ﾊﾟﾗﾒｰﾀ:" + parameter + " " + folder);
  ClearCompletionReport();
  const long result = ShellOpen(QxsPath(), parameter + " " + folder, show_state::kNormal);
  if (result > 31) {
    NoteStarted();
    mintsho = static_cast<short>(index);
    SetTimerEnabled(*Timer1, true);
  } else {
    MessageStep(1, "No." + Str(result) + "：\r詳細設定の起動に失敗しました。\r少し間をあけてから、再度実行してください。");
  }
}

void M002F::OkAction() {
  // The replays of OK come when nothing is under way: the end watch replays
  // after the pause, a forced restart stops the start watch first.
  if (DetailSettingsUnderWay()) return;
  const int index = kOkButton;
  TraceLog(",[M002F]VSEBtn_MouseUp(" + Str(index) + ")");
  if (!gMeinte) {
    TraceLog(",[M002F]gMeinte=" + Str(index) + "　レジストリクリア：Modw = 0");
    SaveQuietly("mainte", "Modw", "0");
  } else {
    TraceLog(",[M002F]gMeinte=" + Str(index) + "　レジストリクリアなし");
  }
  const bool vq = IsVqMaintenanceEdition(Run().EditionNo);
  if (vq) SaveQuietly("VQMainte", "Tiku", "0");

  if (const WindowHandle open = StartedDetailWindow()) {
    MessageStep(10, KindNameOfMintsho() + "の詳細設定が開いています。閉じてから再度実行してください。", open);
    return;
  }

  const long word = SelectionWord();
  const KindSet chosen = KindSet::FromWord(word);
  const bool standard = chosen.Has(MaintenanceKind::StandardRevision);
  SaveQuietly("VQMainte", "Tiku", vq && standard && chosen.Has(MaintenanceKind::RegionDataUpdate) ? "1" : "0");
  if (word == 0) {
    MessageStep(2, "処理を選択してください。");
    return;
  }
  if (standard && ImNumber(0).Value() < 1) {
    MessageStep(3, "標準改訂のCDの枚数を入力してください。");
    return;
  }
  const KindSet done = KindSet::FromWord(mintShoDone);
  for (MaintenanceKind kind : kDetailedKinds) {
    if (chosen.Has(kind) && !done.Has(kind)) {
      StartDetailFromOk(RowOf(kind).digit, RowOf(kind).checkBox);
      return;
    }
  }
  TraceLog(",[M002F_VSEBtn_MouseUp]Screen.MousePointer=0");
  TheDialogs().SetMousePointer(0);
  Cancel = static_cast<short>(word);
  gintCD = static_cast<short>(ImNumber(0).Value());
  Unload();
}

void M002F::StartDetailFromOk(int digit, int folderIndex) {
  const std::string parameter = "c" + Str(digit);
  const std::string folder = prpDir(folderIndex);
  TraceLog(",[M002F_VSEBtn_MouseUp_Shosai]Screen.MousePointer=11");
  TheDialogs().SetMousePointer(11);
  TraceLog(",[M002F BtnMouseUp]　QXS起動：" + QxsPath() + " ﾊﾟﾗﾒｰﾀ:" + parameter + " " + folder);
  RunLog(0, "[M002F BtnMouseUp]　S起動：" + parameter + " " + folder);
  ClearCompletionReport();
  long result = ShellOpen(QxsPath(), parameter + " " + folder, show_state::kNormal);
  if (result < 32) {
    RunLog(0, "[M0002F]詳細設定起動失敗(" + Str(result) + ")→QXS強制終了[" + parameter + "]");
    ProcessKill("qxs.exe");
    TraceLog(",[M002F BtnMouseUp]　2回目QXS起動：" + QxsPath() + " ﾊﾟﾗﾒｰﾀ:" + parameter + " " + folder);
    RunLog(0, "[M002F BtnMouseUp]　2回目 S起動：" + parameter + " " + folder);
    result = ShellOpen(QxsPath(), parameter + " " + folder, show_state::kNormal);
    if (result < 32) {
      MessageStep(1, "No." + Str(result) + "：\r詳細設定の起動に失敗しました。\r少し間をあけてから、再度実行してください。");
      return;
    }
  }
  NoteStarted();
  mintsho = static_cast<short>(-(digit + 1));
  SetTimerEnabled(*Timer1, true);
  Timer1_Timer();
}

long M002F::WriteMainteKey(int key, const std::string& value) {
  Aw(key) = value;
  ErrorTriple e(false, "");
  Registry(this, "Mainte", Str(key), kRegistryWrite, e);
  return e.erc;
}

void M002F::ClearCompletionReport() {
  // The detail-settings program writes its kind digit only when it finishes
  // normally; a digit left from before would make a cancelled run count.
  WriteMainteKey(51, "");
}

std::string M002F::KindNameOfMintsho() {
  // mintsho is a detail button, or -(digit + 1) for a start by OK.
  const auto kind = mintsho > 0 ? DetailedKindOfButton(mintsho) : KindOfDigit(-mintsho - 1);
  if (kind && Detailed(*kind)) return RowOf(*kind).name;
  ReportUnexpectedSelect("qxdm002", 5, "vsebtn_mouseup", "mintsho", Str(mintsho));
  return "";
}

void M002F::MessageStep(int code, const std::string& text, WindowHandle window) {
  if (IsZephEdition(Run().EditionNo)) {
    SetEnabled(true);
    if (code == 1) ReturnToSelectionView();
  }
  TheDialogs().SetMousePointer(0);
  TheDialogs().Beep();
  MessageBoxSpec box;
  box.text = text + "[" + Str(code) + ":M002F_Mup]";
  box.title = "確認";
  box.icon = MsgIcon::Exclamation;
  box.buttons = MsgButtons::OK;
  TheDialogs().MessageBox(box);
  // Elsewhere a failed automatic OK would leave the form disabled with no
  // way out; after the message it takes input again.
  SetEnabled(true);
  if ((code == 10 || code == 11) && window) ShowWindowNormal(window);
}

}  // namespace qxd
