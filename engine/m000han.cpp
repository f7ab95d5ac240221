#include "engine/m000han.h"

#include "db/installed_list.h"
#include "db/session.h"
#include "db/snull.h"
#include "engine/detection.h"
#include "engine/engine_box.h"
#include "engine/engine_state.h"
#include "engine/han_call.h"
#include "engine/list_compare.h"
#include "engine/processing_choice.h"
#include "forms/m002f.h"
#include "forms/widgets/form.h"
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

std::string Six(long n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 6 ? 6 - s.size() : 0, '0') + s;
}

// The list database of the data folder: the customer's own, else the
// edition's common one; "" when neither is there.
std::string FindListName(const std::string& dataFolder) {
  const std::string own = Six(Run().CustomerNo) + ".mdb";
  if (FileExists(dataFolder + own)) return own;
  const std::string common = IsVqMaintenanceEdition(Run().EditionNo) ? "zeph000000.mdb" : "000000.mdb";
  return FileExists(dataFolder + common) ? common : std::string();
}

std::string InstalledListName() {
  return (IsVqMaintenanceEdition(Run().EditionNo) ? "zeph" : "") + Six(Run().CustomerNo) + ".mdb";
}

// The path of the installed standard database: A011 of the S000 row "T114".
std::string StandardDatabasePath() {
  jet::Recordset& s000 = RecordsetAt(1);
  s000.Seek(">=", {""});
  while (!s000.NoMatch()) {
    const std::string key = Snull(1, "A000").ToText();
    const std::string path = Snull(1, "A011").ToText();
    if (!path.empty() && key == "T114") return SlashPath(path);
    s000.Seek(">", {key});
  }
  return {};
}

struct EntryFailed {};

void Entry(HanCall& call, std::string& path) {
  Engine().ListPresent = false;
  RunLog(0, "[M000Han]");
  TraceLog(",[M000Han]  SAVE: Modw = 0");
  SaveSetting(Run().SettingsAppName, "mainte", "Modw", "0");

  if (path.empty() || path.back() != '/') path += "/";
  call.dataFolder = path;

  call.listName = FindListName(call.dataFolder);
  if (!call.listName.empty()) {
    Engine().ListPresent = true;
    TraceLog(",[M000Han](リスト)" + call.dataFolder + call.listName);
    call.installedListName = InstalledListName();
    const std::string installed = SuiteFolder() + call.installedListName;
    if (!FileExists(installed)) {
      InstalledListCreate(call.ListPath(), installed);
    } else if (!InstalledListComplete(installed)) {
      // Left half-made by an earlier version: every later run would fail on its missing tables.
      RunLog(0, "[M000Han]" + call.installedListName + " にテーブルが揃っていないため作り直します");
      InstalledListCreate(call.ListPath(), installed, true);
    }
  }

  std::string msg;
  if (OpenSystemDatabase(msg) != 0) {
    TheDialogs().Beep();
    call.errorMessage = "システム(QXSYS.MDB) ファイル が異常です。";
    throw EntryFailed{};
  }
  call.stdDbPath = StandardDatabasePath();

  if (Engine().ListPresent)
    DetectByList(call);
  else
    DetectByNames(call);

  if (GetSetting(Run().SettingsAppName, "mainte", "mainte.system", "") == "1")
    call.modi = (call.modi & kind::kSystemUpdate) ? kind::kSystemUpdate : 0;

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
  for (Form* f : std::vector<Form*>(LoadedForms()))
    if (dynamic_cast<M002F*>(f)) f->Unload();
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
  } catch (const EntryFailed&) {
    Trap(call, 0, "", result);
  } catch (const RuntimeError& e) {
    Trap(call, e.Number(), e.Description(), result);
  } catch (const std::exception& e) {
    Trap(call, 0, e.what(), result);
  }
}

}  // namespace qxd
