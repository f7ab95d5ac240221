#include "engine/processing_choice.h"

#include "db/locks.h"
#include "db/program_end.h"
#include "engine/engine_box.h"
#include "engine/engine_state.h"
#include "engine/list_compare.h"
#include "engine/m000han.h"
#include "engine/views.h"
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

KindChoiceRequest SelectionRequest(const HanCall& call, const std::string& path) {
  KindChoiceRequest request;
  request.found = KindSet::FromWord(call.modi);
  request.ticked = TickedAtFirst(request.found);
  request.folders.fill(path);
  // The system update is taken from its own folder.
  request.folders[static_cast<std::size_t>(MaintenanceKind::SystemUpdate)] =
      path + FolderOf(call.kindFolder, MaintenanceKind::SystemUpdate);
  request.preparingView = Run().ZEPH_VQKido;
  return request;
}

void TakeSelection(const KindChoice& choice, const HanCall& call, std::string& path, short& result, std::string& ren) {
  const short c = choice.word;
  if (c == -1) {
    result = -1;
    ren.clear();
    return;
  }
  const KindSet chosen = KindSet::FromWord(c);
  const std::string systemFolder = FolderOf(call.kindFolder, MaintenanceKind::SystemUpdate);
  if (!chosen.IsWord(c) || chosen.Empty() || chosen == KindSet{MaintenanceKind::AddinUpdate}) {
    ReportUnexpectedSelect("qxdm000", 2, "m000han", ".cancel", std::to_string(c));
    return;
  }
  // An add-in update with other kinds is no choice the handler takes.
  if (chosen.Has(MaintenanceKind::AddinUpdate)) return;
  if (chosen == KindSet{MaintenanceKind::SystemUpdate}) {
    result = RowOf(MaintenanceKind::SystemUpdate).digit;
    ren.clear();
    WriteShosai(400, choice.backupFolder, result);
    path += systemFolder;
    return;
  }
  if (chosen.Count() == 1) {
    const KindRow& row = RowOf(*chosen.FirstOf(kDetailedKinds));
    result = row.digit;
    ren = "r";
    if (row.kind == MaintenanceKind::StandardRevision) WriteShosai(210, std::to_string(choice.cds), result);
    WriteShosai(1, path, result);
    TraceLog(std::string(",[M000Han]") + row.name + "：Aw(99)=" + Aw(99));
    return;
  }
  // Several kinds: the system update comes first, the others continue in later runs.
  const bool system = chosen.Has(MaintenanceKind::SystemUpdate);
  result = RowOf(system ? MaintenanceKind::SystemUpdate : *chosen.FirstOf(kDetailedKinds)).digit;
  ren = "r";
  WriteShosai(0, std::to_string(c), result);
  WriteShosai(1, path, result);
  WriteShosai(2, systemFolder, result);
  WriteShosai(210, std::to_string(choice.cds), result);
  WriteShosai(400, choice.backupFolder, result);
  if (system) path += systemFolder;
}

void Choose(const HanCall& call, std::string& path, short& result, std::string& ren) {
  TraceLog(",[M000Han]自動判別：2ｺ以上見つかった");
  const KindChoiceRequest request = SelectionRequest(call, path);
  TheDialogs().Beep();
  const KindChoice choice = Selection().ChooseKinds(request);
  TraceLog(",[M000Han]M000F実行：" + std::to_string(choice.word));
  TakeSelection(choice, call, path, result, ren);
}

}  // namespace

KindSet TickedAtFirst(KindSet found) {
  // An add-in update is ticked only when nothing else was found.
  const KindSet others = found.Without(MaintenanceKind::AddinUpdate);
  if (!others.Empty()) return others;
  return found.Has(MaintenanceKind::AddinUpdate) ? KindSet{MaintenanceKind::AddinUpdate} : KindSet{};
}

void ProcessingChoice(HanCall& call, std::string& path, short& result, std::string& ren) {
  const short d = static_cast<short>(call.sourceKind * 100 + call.modi);
  const KindSet found = KindSet::FromWord(call.modi);
  if (d == 0) {
    NothingFound(call, result);
  } else if (call.sourceKind == source_kind::kUnitPrice && !found.Has(MaintenanceKind::UnitPriceRevision)) {
    result = -1;
    TheDialogs().Beep();
    Inform("このﾌｫﾙﾀﾞ、もしくはこのﾌｫﾙﾀﾞの下位のﾌｫﾙﾀﾞには単価のﾃﾞｰﾀがありません。\r再度ﾌｫﾙﾀﾞを指定してください。");
  } else if (call.sourceKind == source_kind::kUnitPrice) {
    result = RowOf(MaintenanceKind::UnitPriceRevision).digit;
    path += FolderOf(call.kindFolder, MaintenanceKind::UnitPriceRevision);
  } else if (call.sourceKind == source_kind::kFolder && found.IsWord(call.modi) && !found.Empty() &&
             found != KindSet{MaintenanceKind::AddinUpdate}) {
    Choose(call, path, result, ren);
  } else {
    ReportUnexpectedSelect("qxdm000", 4, "m000han", "modi * 100 + modw", std::to_string(d));
  }
}

}  // namespace qxd
