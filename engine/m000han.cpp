#include "engine/m000han.h"

#include <vector>

#include "db/installed_list.h"
#include "db/session.h"
#include "db/snull.h"
#include "engine/detect_kinds.h"
#include "engine/detection.h"
#include "engine/engine_box.h"
#include "engine/engine_state.h"
#include "engine/han_call.h"
#include "engine/list_compare.h"
#include "engine/processing_choice.h"
#include "engine/views.h"
#include "log/exists.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings/user_settings.h"

namespace qxd {

namespace {

constexpr const char* kSupportLine = "当社サポート担当までご連絡頂き、このメッセージ内容をお知らせください。";

void Entry(HanCall& call, std::string& path) {
  Engine().ListPresent = false;
  RunLog(0, "[M000Han]");
  TraceLog(",[M000Han]  SAVE: Modw = 0");
  SaveSetting(Run().SettingsAppName, "mainte", "Modw", "0");

  DetectKinds(call, path);

  const std::string modi = std::to_string(call.modi);
  const std::string decision = std::to_string(call.sourceKind * 100 + call.modi);
  RunLog(0, "[M000Han]判定：" + modi);
  TraceLog(",[M000Han]判定：" + modi);
  RunLog(0, "[M000Han]自動判別：" + decision);
  TraceLog(",[M000Han]自動判別：" + decision);
}

// The list of the call that the list password does not open: the shipment's
// list or the installation's own; "" when both open or are not there.
std::string ListOfAnotherPassword(const HanCall& call) {
  std::vector<std::string> lists;
  if (!call.listName.empty()) lists.push_back(call.ListPath());
  if (!call.installedListName.empty()) lists.push_back(SuiteFolder() + call.installedListName);
  for (const std::string& path : lists) {
    if (!FileExists(path)) continue;
    try {
      Db().Workspace.OpenDatabase(path, false, true, ConnectText(Dpwd("W"))).Close();
    } catch (const RuntimeError& e) {
      if (e.Number() == jet::jerr::kBadPassword) return ResolvePath(path);
    }
  }
  return {};
}

// The message of the error trap for error number and description.
std::string TrapMessage(const HanCall& call, long number, const std::string& description) {
  const std::string head = call.errorMessage + "\r[M000Han]:";
  if (IsArchiveLibraryMissing(number, description))
    return call.errorMessage + "\r[M000Han]:UNLHA32 ファイルが見つかりません。(unlha32.exe)\r\n" + kSupportLine;
  const std::string n = std::to_string(number);
  if (number == err::kFileNotFound) {
    if (!FileExists(Run().AppDir + "/qxs.Mdb")) return head + n + ":ファイル'qxs.Mdb'が見つかりません。\r\n" + kSupportLine;
    if (!call.listName.empty() && !FileExists(call.ListPath())) return head + n + ":'" + call.listName + "'が見つかりません。";
    if (!call.installedListName.empty() && !FileExists(SuiteFolder() + call.installedListName))
      return head + n + ":'" + call.installedListName + "'が見つかりません。";
  }
  if (number == jet::jerr::kBadPassword) {
    const std::string list = ListOfAnotherPassword(call);
    if (!list.empty())
      return head + n + ":" + description + "\r" + list + "\r" +
             "このリストのパスワードはこのインストールのものと一致しません。他のお客様向けに作られたリストの可能性があります。";
  }
  return head + n + ":" + description;
}

// After a failure the databases of the call are closed and the system
// database is open again, so the lock "Maintenance" can still be released.
void CleanUpAfterFailure() {
  for (int slot : {0, 91, 92}) {
    try {
      ReleaseRecordset(slot);
      ReleaseDatabase(slot);
    } catch (const std::exception&) {
    }
  }
  Selection().CloseSelection();
  // Slot 1 may still hold the shipment's list, which has a "Lock" table of its
  // own: the release of "Maintenance" must reach the system database.
  const jet::Database& slot1 = Db().Databases[1];
  if (slot1.IsOpen() && slot1.Name() == Run().SystemDbPath) return;
  for (int slot : {1, 2}) {
    try {
      ReleaseRecordset(slot);
      ReleaseDatabase(slot);
    } catch (const std::exception&) {
    }
  }
  std::string msg;
  OpenSystemDatabase(msg);
}

void Trap(const HanCall& call, long number, const std::string& description, short& result) {
  TheDialogs().Beep();
  const std::string text = TrapMessage(call, number, description);
  CleanUpAfterFailure();
  EngineBox({text, "確認[QXD]", MsgIcon::Exclamation, MsgButtons::OK, true}, false);
  result = -1;
}

}  // namespace

void M000Han(std::string& path, short sourceKind, short& result, std::string& ren) {
  HanCall call;
  call.sourceKind = sourceKind;
  ForgetListRows();
  try {
    Entry(call, path);
    ProcessingChoice(call, path, result, ren);
  } catch (const DetectionFailed&) {
    Trap(call, 0, "", result);
  } catch (const RuntimeError& e) {
    Trap(call, e.Number(), e.Description(), result);
  } catch (const std::exception& e) {
    Trap(call, 0, e.what(), result);
  }
}

}  // namespace qxd
