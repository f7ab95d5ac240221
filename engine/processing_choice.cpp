#include "engine/processing_choice.h"

#include "db/locks.h"
#include "db/program_end.h"
#include "engine/engine_box.h"
#include "engine/engine_state.h"
#include "engine/list_compare.h"
#include "forms/m002f.h"
#include "log/mainte_time_log.h"
#include "log/messages.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/clock.h"
#include "settings/registry.h"
#include "settings/user_settings.h"

namespace qxd {

namespace {

void WriteScheduleResult4() {
  SaveSetting(Run().SettingsAppName, "mainte", "mainte.schedule", "4;" + FormatStamp(TheClock().Now()));
}

// Nothing to do in a scheduled run: result 4, lock released, the process ends.
[[noreturn]] void ScheduledEnd() {
  RunLog(0, "[M000Han]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ 最新の為ﾒﾝﾃﾝｽする必要なし");
  WriteScheduleResult4();
  // The scheduled run is over: left at "1", the next interactive completion
  // would take itself for a scheduled one.
  SaveSetting(Run().SettingsAppName, "mainte", "mainte.Taskschedule", "0");
  MainteTimeLog(1);
  ProcessUnlock("Maintenance", "");
  EndProgram(0);
}

void Inform(const std::string& text) {
  EngineBox({text, "確認", MsgIcon::Information, MsgButtons::OK, false}, false);
}

// Files whose size is not the listed one are never reported as current: the
// copy is damaged or incomplete.
void ReportSizeMismatches() {
  std::string text = "ﾒﾝﾃﾅﾝｽﾃﾞｰﾀのﾌｧｲﾙｻｲｽﾞがﾘｽﾄと一致しません。";
  for (const SizeMismatch& m : ListSizeMismatches())
    text += "\rﾌｧｲﾙ:" + m.file + "\rﾘｽﾄ:" + std::to_string(m.listed) + " ﾊﾞｲﾄ 実際:" + std::to_string(m.actual) + " ﾊﾞｲﾄ";
  text += "\rCDまたはﾌｫﾙﾀﾞの内容を確認してください。";
  RunLog(0, "[M000Han]ﾌｧｲﾙｻｲｽﾞ不一致のため判定できません");
  EngineBox({text, "確認", MsgIcon::Exclamation, MsgButtons::OK, false}, false);
}

void NothingFound(const HanCall& call, short& result) {
  result = -1;
  TheDialogs().Beep();
  const bool vq = IsVqMaintenanceEdition(Run().EditionNo);
  if (!ListSizeMismatches().empty()) {
    ReportSizeMismatches();
  } else if (call.levelUnknown) {
    // Whether the standard revision is needed is not known: the error has
    // been shown, and the data is not reported as current (nor result 4).
    RunLog(0, "[M000Han]標準ﾃﾞｰﾀのﾚﾍﾞﾙを確認できないため判定できません");
  } else if (call.stdRecorded) {
    result = 7;
  } else if (Run().ScheduledRun) {
    ScheduledEnd();
  } else if (Engine().ListPresent) {
    WriteScheduleResult4();
    if (!vq) MainteTimeLog(1);
    Inform("[" + Run().SystemName + "] は最新の状態に更新されています｡\r"
           "CDからのﾒﾝﾃﾅﾝｽ､またはﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽにより\r"
           "すでに最新の状態になっています｡\r\r"
           "このCDをﾒﾝﾃﾅﾝｽする必要はありません｡\r"
           "『OK』ボタンを押して、ﾒﾝﾃﾅﾝｽの[終了]ﾎﾞﾀﾝをｸﾘｯｸして下さい。");
  } else {
    if (!vq) {
      MainteTimeLog(1);
      WriteScheduleResult4();
    }
    Inform("このﾌｫﾙﾀﾞ、もしくはこのﾌｫﾙﾀﾞの下位のﾌｫﾙﾀﾞにはﾒﾝﾃﾅﾝｽ用のﾃﾞｰﾀがありません。\r"
           "再度ﾌｫﾙﾀﾞを指定してください。");
    Engine().NoMainteData = true;
  }
}

// Writes key of "Mainte.Shosai" through Aw(99); a failure (shown by the
// store, logged in a scheduled run) makes the run's result -1, and the other
// writes still run.
void WriteShosai(int key, const std::string& value, short& result) {
  Aw(99) = value;
  const bool scheduled = Run().ScheduledRun;
  ErrorTriple e(!scheduled, "");
  Registry(nullptr, "Mainte.Shosai", std::to_string(key), kRegistryWrite, e);
  if (e.Ok()) return;
  if (scheduled) EngineErrorBox(e.msg);
  result = -1;
}

void PrepareForm(M002F& f, const HanCall& call, const std::string& path) {
  const short modi = call.modi;
  f.Load();
  f.ImNumber(0).SetValue(1);
  const int buttons[] = {10, 11, 12, 13, -1, 15};
  for (int i = 0; i <= 5; ++i) {
    const bool found = modi & (1 << i);
    f.Check0(i).SetEnabled(found);
    if (buttons[i] > 0) f.VSEBtn(buttons[i]).SetEnabled(found);
  }
  for (int i : {0, 1, 2, 5}) f.SetPrpDir(i, path);
  f.SetPrpDir(3, path + call.kindFolder[3]);
  f.SetPrpDir(4, path + call.kindFolder[4]);
  if (modi & (1 | 2 | 4 | 8 | 32)) {
    for (int i : {0, 1, 2, 3, 5}) f.Check0(i).SetValue((modi & (1 << i)) ? 1 : 0);
  } else if (modi & 16) {
    f.Check0(4).SetValue(1);
  }
}

void TakeSelection(const M002F& f, const HanCall& call, std::string& path, short& result, std::string& ren) {
  const short c = f.Cancel;
  auto single = [&](short code, const char* trace) {
    result = code;
    ren = "r";
    WriteShosai(1, path, result);
    TraceLog(std::string(",[M000Han]") + trace + "：Aw(99)=" + Aw(99));
  };
  switch (c) {
    case -1:
      result = -1;
      ren.clear();
      return;
    case 1:
      result = 1;
      ren = "r";
      WriteShosai(210, std::to_string(f.gintCD), result);
      WriteShosai(1, path, result);
      TraceLog(",[M000Han]標準改訂：Aw(99)=" + Aw(99));
      return;
    case 2: single(2, "単価改訂"); return;
    case 4: single(0, "差分更新"); return;
    case 32: single(6, "地区更新"); return;
    case 8:
      result = 4;
      ren.clear();
      WriteShosai(400, f.gstrBak, result);
      path += call.kindFolder[4];
      return;
    default: break;
  }
  if ((c >= 3 && c <= 15) || (c >= 33 && c <= 47)) {
    result = (c & 8) ? 4 : (c & 1) ? 1 : (c & 2) ? 2 : (c & 4) ? 0 : 6;
    ren = "r";
    WriteShosai(0, std::to_string(c), result);
    WriteShosai(1, path, result);
    WriteShosai(2, call.kindFolder[4], result);
    WriteShosai(210, std::to_string(f.gintCD), result);
    WriteShosai(400, f.gstrBak, result);
    if (c & 8) path += call.kindFolder[4];
  } else if (!((c >= 17 && c <= 31) || (c >= 48 && c <= 63))) {
    ReportUnexpectedSelect("qxdm000", 2, "m000han", ".cancel", std::to_string(c));
  }
}

void Choose(const HanCall& call, std::string& path, short& result, std::string& ren) {
  TraceLog(",[M000Han]自動判別：2ｺ以上見つかった");
  M002F form;
  PrepareForm(form, call, path);
  TheDialogs().Beep();
  if (Run().ZEPH_VQKido)
    form.ShowPreparingView();
  else
    form.ReadyStoppedAnimation();
  form.EmulateModal();
  if (form.Loaded()) form.Unload();
  TraceLog(",[M000Han]M000F実行：" + std::to_string(form.Cancel));
  TakeSelection(form, call, path, result, ren);
}

}  // namespace

void ProcessingChoice(HanCall& call, std::string& path, short& result, std::string& ren) {
  const short d = static_cast<short>(call.sourceKind * 100 + call.modi);
  if (d == 0) {
    NothingFound(call, result);
  } else if (call.sourceKind == 2 && !(call.modi & kind::kUnitPriceRevision)) {
    result = -1;
    TheDialogs().Beep();
    Inform("このﾌｫﾙﾀﾞ、もしくはこのﾌｫﾙﾀﾞの下位のﾌｫﾙﾀﾞには単価のﾃﾞｰﾀがありません。\r再度ﾌｫﾙﾀﾞを指定してください。");
  } else if (call.sourceKind == 2) {
    result = 2;
    path += call.kindFolder[2];
  } else if (call.sourceKind == 0 && d >= 1 && d <= 63 && d != 16) {
    Choose(call, path, result, ren);
  } else {
    ReportUnexpectedSelect("qxdm000", 4, "m000han", "modi * 100 + modw", std::to_string(d));
  }
}

}  // namespace qxd
