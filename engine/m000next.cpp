#include "engine/m000next.h"

#include "engine/completion.h"
#include "engine/engine_state.h"
#include "engine/hand_over.h"
#include "engine/views.h"
#include "log/mainte_time_log.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "settings/registry.h"

namespace qxd {

namespace {

// Writes key number key of "Mainte" from value; a failure is neither shown nor kept.
void WriteMainteSilently(long key, const std::string& value) {
  try {
    Aw(key) = value;
    ErrorTriple e(false);
    Registry(nullptr, "Mainte", std::to_string(key), kRegistryWrite, e);
  } catch (...) {
  }
}

// After a start: a started program carries the maintenance (and the lock, when
// keepLock) on; a failed start releases the lock and says so.
void AfterStart(long result, short mode, bool keepLock) {
  const bool started = result >= 32;
  UnloadStartForm(started && keepLock);
  if (!started) StartFailureMessage(mode);
}

// The detail-settings program in automatic mode, minimized, with the kind and
// folder in "Auto.Mode".
void StartAutomaticDetailSettings(short mode, const std::string& ren, const std::string& path) {
  const std::string autoMode = ren + std::to_string(mode) + " " + path;
  WriteMainteSilently(0, "1");
  WriteMainteSilently(1, autoMode);
  const std::string qxs = Run().AppDir + "/QxS.exe";
  TraceLog(",[M000Next]　QXS起動：" + qxs + "ﾊﾟﾗﾒｰﾀ:" + autoMode);
  AfterStart(StartProgram(qxs, autoMode, show_state::kMinimized, true), mode, true);
}

void StartOtherProcessing(short mode, const std::string& path) {
  const std::string parameters = std::to_string(mode) + " " + path;
  const std::string qxs = Run().AppDir + "/QxS.exe";
  TraceLog(",[M000Next]　QXS起動：" + qxs + "ﾊﾟﾗﾒｰﾀ:" + parameters);
  AfterStart(StartProgram(qxs, parameters, show_state::kNormal, true), mode, true);
}

// The system updater lies in the data folder's update sub-folder.
void StartSystemUpdater(short mode, const std::string& ren, const std::string& path) {
  const std::string& appDir = Run().AppDir;
  const std::string updater = SlashPath(path) + "qxu.exe";
  TraceLog(",[M000Next]　QXU起動：" + updater + "ﾊﾟﾗﾒｰﾀ:" + ren + appDir);
  const std::string parameters = ren.empty() ? appDir : ren + " " + appDir;
  AfterStart(StartProgram(updater, parameters, show_state::kNormal, true), mode, true);
}

// The add-in updater does not take the lock over: the start form's unload releases it.
void StartAddinUpdater(short mode, const std::string& path) {
  const std::string updater = SlashPath(path) + "qxAddin.exe";
  AfterStart(StartProgram(updater, Run().AppDir, show_state::kNormal), mode, false);
}

}  // namespace

void M000Next(short mode, const std::string& ren, const std::string& path) {
  const std::string start = "[M000Next]ｽﾀｰﾄ：mode=" + std::to_string(mode) + " Ren=" + ren + " Pth=" + path;
  TraceLog("," + start);
  RunLog(0, start);

  switch (mode) {
    case 0:
    case 1:
    case 2:
    case 6:
      StartAutomaticDetailSettings(mode, ren, path);
      break;
    case 3:
      StartOtherProcessing(mode, path);
      break;
    case 4:
      StartSystemUpdater(mode, ren, path);
      break;
    case 5:
      StartAddinUpdater(mode, path);
      break;
    case -1:
      // Nothing to do: the start form stays for another choice, with the lock.
      if (!IsVqMaintenanceEdition(Run().EditionNo)) MainteTimeLog(1);
      Engine().NoMainteData = true;
      break;
    case 7:
    case -2:
      CompleteMaintenance(mode, path);
    default:
      // No program for this code. Without a start form nothing would release the lock later.
      if (!StartForm().Loaded()) ReleaseMaintenance();
      StartFailureMessage(mode);
  }
}

}  // namespace qxd
