/*
 * Prepares a data folder for the detection and then runs it, gathering what it learns in the
 * HanCall. It picks the folder's list database, makes the installed list where that is missing or
 * incomplete, and takes the standard database's path from the system database. Only then does it
 * branch to the detection by list or by names, because both rely on these paths. While an observer
 * watches, the installed list is made in the scratch folder and the suite folder is left alone.
 */
#include "engine/detect_kinds.h"

#include "db/installed_list.h"
#include "db/session.h"
#include "db/snull.h"
#include "engine/detection.h"
#include "engine/detection_observer.h"
#include "engine/engine_state.h"
#include "log/exists.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "settings/user_settings.h"

namespace qxd {

namespace {

std::string Six(long n) {
  // Pads with zeros on the left: 123 becomes "000123", and a number of six or more digits stays as
  // it is.
  std::string s = std::to_string(n);
  return std::string(s.size() < 6 ? 6 - s.size() : 0, '0') + s;
}

// The path of the installed standard database: A011 of the S000 row "T114".
std::string StandardDatabasePath() {
  jet::Recordset& s000 = RecordsetAt(1);
  s000.Seek(">=", {""});
  while (!s000.NoMatch()) {
    const std::string key = Snull(1, "A000").ToText();
    const std::string path = Snull(1, "A011").ToText();
    if (!path.empty() && key == "T114") return SlashPath(path);
    // Steps to the next greater key, so the walk visits each key once and ends when none is left.
    // A "T114" row without a path does not stop it; the answer is then empty.
    s000.Seek(">", {key});
  }
  return {};
}

}  // namespace

std::string FindListName(const std::string& dataFolder) {
  const std::string own = Six(Run().CustomerNo) + ".mdb";
  if (FileExists(dataFolder + own)) return own;
  const std::string common = IsVqMaintenanceEdition(Run().EditionNo) ? "zeph000000.mdb" : "000000.mdb";
  return FileExists(dataFolder + common) ? common : std::string();
}

std::string InstalledListName() {
  // The prefix goes before the customer's number here, unlike in FindListName, where only the
  // common list has it: customer 123 gives "zeph000123.mdb" in that edition.
  return (IsVqMaintenanceEdition(Run().EditionNo) ? "zeph" : "") + Six(Run().CustomerNo) + ".mdb";
}

void DetectKinds(HanCall& call, std::string& path, const std::string& scratchFolder) {
  // The flag outlives the call, so the answer for an earlier folder has to be cleared first.
  Engine().ListPresent = false;
  if (path.empty() || path.back() != '/') path += "/";
  call.dataFolder = path;

  call.listName = FindListName(call.dataFolder);
  if (!call.listName.empty()) {
    Engine().ListPresent = true;
    TraceLog(",[M000Han](リスト)" + call.dataFolder + call.listName);
    call.installedListName = InstalledListName();
    const std::string installed = SuiteFolder() + call.installedListName;
    const bool missing = !FileExists(installed);
    // Left half-made by an earlier version: every later run would fail on its missing tables.
    const bool incomplete = !missing && !InstalledListComplete(installed);
    if (missing || incomplete) {
      if (DetectionReadOnly()) {
        Tell([&](DetectionObserver& o) {
          o.Note("the installation's list " + call.installedListName + (missing ? " is missing" : " lacks tables") +
                 ": the run makes it from the folder's list first (here a scratch copy is made)");
        });
        // Must be set before InstalledListPath() is asked: that path is built from it, and
        // DetectByList later opens the copy through the same path.
        call.installedListFolder = scratchFolder;
        InstalledListCreate(call.ListPath(), call.InstalledListPath());
      } else if (missing) {
        InstalledListCreate(call.ListPath(), installed);
      } else {
        RunLog(0, "[M000Han]" + call.installedListName + " にテーブルが揃っていないため作り直します");
        InstalledListCreate(call.ListPath(), installed, true);
      }
    }
  }

  std::string msg;
  if (OpenSystemDatabase(msg) != 0) {
    TheDialogs().Beep();
    // The exception carries no text, so the message has to be in the call before the throw.
    call.errorMessage = "システム(QXSYS.MDB) ファイル が異常です。";
    throw DetectionFailed{};
  }
  call.stdDbPath = StandardDatabasePath();
  Tell([&](DetectionObserver& o) {
    o.Note(call.listName.empty() ? "no list database in the folder: the kinds are found by file names"
                                 : "list database " + call.ListPath() + ", installed list " + call.InstalledListPath());
  });

  if (Engine().ListPresent)
    DetectByList(call);
  else
    DetectByNames(call);

  if (GetSetting(Run().SettingsAppName, "mainte", "mainte.system", "") == "1") {
    Tell([](DetectionObserver& o) { o.Note("\"mainte.system\" is \"1\": only the system update is kept"); });
    // Drops the other kinds' bits but leaves their kindFolder entries filled, so the word alone
    // tells which kinds count. Without a system update nothing remains.
    call.modi = (call.modi & kind::kSystemUpdate) ? kind::kSystemUpdate : 0;
  }
}

DetectionObserver*& DetectionWatch() {
  // The observer is not owned here. Whoever sets the pointer must put it back to null before the
  // observer goes, or the detection stays read-only and Tell calls a dead object.
  static DetectionObserver* watch = nullptr;
  return watch;
}

}  // namespace qxd
