#include "app/run_modes.h"

#include <QCoreApplication>

#include "forms/command_text.h"
#include "app/engine_calls.h"
#include "app/program_hand_over.h"
#include "app/scheduled_run.h"
#include "app/start_up_end.h"
#include "app/start_up_state.h"
#include "db/locks.h"
#include "engine/maintenance_kind.h"
#include "forms/m000f.h"
#include "log/exists.h"
#include "log/mainte_time_log.h"
#include "log/messages.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "log/trace_log.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/shell.h"
#include "platform/spawn.h"
#include "platform/text.h"
#include "settings/registry.h"
#include "settings/user_settings.h"
#include "sys/hand_over_lock.h"
#include "sys/instance_lock.h"

namespace qxd {
namespace {

constexpr const char* kShosai = "Mainte.Shosai";
constexpr const char* kCrLf = "\r\n";

const std::string kDownloadMessage =
    "データをダウンロード中はメンテナンスを実行できません。\rダウンロードが完了してから再度実行してください。";

bool Vq() { return IsVqMaintenanceEdition(Run().EditionNo); }

// Reads (mode 0) or writes (1) key of "Mainte.Shosai" through Aw(99); false on failure.
bool Shosai(const std::string& key, int mode) {
  ErrorTriple e;
  Registry(nullptr, kShosai, key, mode, e);
  return e.Ok();
}

// The kind name of the retry box and of the cancelled relaunch.
std::string RetryKindName(char digit) {
  const auto kind = digit >= '0' && digit <= '9' ? KindOfDigit(digit - '0') : std::nullopt;
  return kind ? RowOf(*kind).relaunchName : "";
}

// The kind name of a relaunch that could not start: by the digit's value, a
// non-digit counting as 0; only the first three kinds are named.
std::string StartFailureKindName(char digit) {
  const int value = digit >= '0' && digit <= '9' ? digit - '0' : 0;
  const auto kind = value <= 2 ? KindOfDigit(value) : std::nullopt;
  return kind ? RowOf(*kind).name : "";
}

// The detail-settings arguments of a relaunch: the raw command line from its fourth character on.
std::string RelaunchArguments() { return Mid(TheStartUp().rawCommandLine, 4); }

}  // namespace

std::string MainProgramPath() {
  return PathIn(Run().AppDir, IsUwEdition(Run().EditionNo) ? "UW.Tallyra.exe" : "Qx.exe");
}

void DeleteShosaiQuietly() {
  try {
    DeleteSetting(Run().SettingsAppName, kShosai);
  } catch (const RuntimeError&) {
  }
}

void RunEngine(const std::function<void()>& call) {
  call();
  TheStartUp().carriesMaintenance = false;
}

void NormalStartMode() {
  TraceLog(",[Main]　通常起動");
  if (TakeMaintenanceLock()) {
    TheStartUp().carriesMaintenance = true;
    if (!Vq()) MainteTimeLog(0);
    DeleteShosaiQuietly();
    TheM000F().Show();
    // From here the start form keeps the lock and releases it when it unloads.
    TheStartUp().carriesMaintenance = false;
    return;
  }
  if (ProcessLockHeldBy("Maintenance", "Download")) {
    MsgWarn(kDownloadMessage);
    ShellOpen(MainProgramPath(), "Mainte", show_state::kNormal);
    if (!Vq()) MainteTimeLog(1);
    EndStartUp(exit_code::kStopped);
  }
  MsgWarn("メンテナンス中の情報をセットできませんでした。");
  if (!Vq()) MainteTimeLog(1);
  EndStartUp(exit_code::kStopped);
}

void ContinuationMode() {
  TraceLog(",[Main]　連続実行 : txt=" + Run().CommandText);
  // The maintenance that restarted the tool still holds the lock.
  TheStartUp().carriesMaintenance = true;
  if (!Vq()) MainteTimeLog(0);
  TraceLog(",[Main]　連続実行 : Aw(99)=" + Aw(99));
  if (!Shosai("0", kRegistryRead)) ContinuationFailureExit(-1);
  const long pending = ValInt(Aw(99));
  if (!Shosai("1", kRegistryRead)) ContinuationFailureExit(-1);
  const std::string folder = Aw(99);
  TraceLog(",[Main]　連続実行 : Aw(99)=" + Aw(99));
  TraceLog(",[Main]　連続実行(M000Next処理へ[" + folder + "])");

  short kind;
  if (const auto next = KindSet::FromWord(pending).FirstOf(kDetailedKinds))
    kind = RowOf(*next).digit;
  else if (pending == 0) {
    DeleteShosaiQuietly();
    RunEngine([&] { TheEngineCalls().m000Next(-2, "", folder); });
    return;
  } else {
    // Only kinds that no continuation starts are left: the maintenance ends here
    // and must not keep the lock for good.
    EndUnattendedMaintenance();
    ReleaseCarriedMaintenance();
    return;
  }
  RunEngine([&] { TheEngineCalls().m000Next(kind, "r", folder); });
  // A program that did not start released the lock: a maintenance nobody
  // watches ends here, as a run that could not do its work.
  if (TheStartUp().unattended && !ProcessLockHeldBy("Maintenance", "")) {
    EndUnattendedMaintenance();
    EndStartUp(exit_code::kStopped);
  }
}

void AutomaticStartMode() {
  TraceLog(",[Main]　自動起動");
  if (TakeMaintenanceLock()) {
    TheStartUp().carriesMaintenance = true;
    std::string folder = AfterFirstBlank(Run().CommandText);
    if (!PathExists(folder)) folder.clear();
    DeleteShosaiQuietly();
    if (!Vq()) MainteTimeLog(0);
    if (Run().ZEPH_VQKido)
      TheM000F().Load();
    else
      TheM000F().Show();
    TraceLog(",[Main]Txt ：" + folder);
    TheDialogs().SetMousePointer(0);
    RunEngine([&] { TheEngineCalls().m000Main(folder); });
    return;
  }
  if (ProcessLockHeldBy("Maintenance", "Download")) {
    MsgWarn(kDownloadMessage);
  } else {
    MsgWarn("メンテナンス中の情報をセットできませんでした。\r");
  }
  if (!Vq()) MainteTimeLog(1);
  EndStartUp(exit_code::kStopped);
}

void RelaunchMode() {
  TraceLog(",[Main]　連続実行失敗(再度実行)");
  // The detail-settings program that failed left the maintenance, and its lock, to this run.
  TheStartUp().carriesMaintenance = true;
  const std::string arguments = RelaunchArguments();
  const char digit = KindDigitOf(arguments);
  if (!Shosai("3", kRegistryRead)) ContinuationFailureExit(-1);
  const long attempt = ValInt(Aw(99)) + 1;
  Aw(99) = std::to_string(attempt);
  if (attempt % 20 == 0) {
    TheDialogs().Beep();
    const int act = TheDialogs().MessageBox({RetryKindName(digit) + "の起動に失敗しました。", kDefaultBoxTitle,
                                             MsgIcon::Exclamation, MsgButtons::RetryCancel, false});
    if (act == answer::kCancel) ContinuationFailureExit(-4, std::string(1, digit));
  }
  if (!Shosai("3", kRegistryWrite)) ContinuationFailureExit(-2);
  QCoreApplication::processEvents();
  TheClock().Sleep(static_cast<long long>(attempt) * 1000);

  const std::string program = PathIn(Run().AppDir, "QxS.exe");
  TraceLog(",[Main]　連続実行失敗(再度実行):qxs.exe実行(" + program + " " + arguments + ")");
  M000F& form = TheM000F();
  // The detail-settings program may start the tool again at once; this copy
  // must not stand in its way, and carries the maintenance on.
  const int carrier = HandOverBegin(Run().AppDir);
  InstanceLockRelease();
  long started;
  {
    PassDescriptor pass(carrier);
    started = ShellOpen(program, arguments, show_state::kNormal);
  }
  if (started > 31) {
    form.blnUnlock = true;
    TheStartUp().carriesMaintenance = false;
    form.Unload();
    return;
  }
  ContinuationFailureExit(-3, std::string(1, digit));
}

void ContinuationFailureExit(int code, const std::string& kindDigitText) {
  const char digit = kindDigitText.empty() ? '\0' : kindDigitText[0];
  std::string text;
  switch (code) {
    case -1:
      text = std::string("ﾚｼﾞｽﾄﾘからの連続実行情報の取得に失敗しました。") + kCrLf + "ﾒﾝﾃﾅﾝｽを途中で終了します。";
      break;
    case -2:
      text = std::string("ﾚｼﾞｽﾄﾘへの連続実行情報の書き込みに失敗しました。") + kCrLf + "ﾒﾝﾃﾅﾝｽを途中で終了します。";
      break;
    case -3:
      text = StartFailureKindName(digit) + "の起動に失敗しました。" + kCrLf + "これ以降のﾒﾝﾃﾅﾝｽを中止します。";
      break;
    case -4:
      text = std::string("ﾒﾝﾃﾅﾝｽを中止しました。") + kCrLf + RetryKindName(digit) + "の直前までの処理は正常に終了しています。";
      break;
    default:
      text = "予期しないｴﾗｰが発生しました。";
      break;
  }
  TheDialogs().MessageBox({text, "確認[QXD]", MsgIcon::Critical, MsgButtons::OK, false});
  // The maintenance ends here: its lock is released with the end.
  EndUnattendedMaintenance();
  EndStartUp(exit_code::kStopped);
}

}  // namespace qxd
