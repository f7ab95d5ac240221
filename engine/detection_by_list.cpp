#include <unordered_map>

#include "db/mainte_history.h"
#include "db/session.h"
#include "engine/addition_folders.h"
#include "engine/data_level_check.h"
#include "engine/detection.h"
#include "engine/detection_observer.h"
#include "engine/list_compare.h"
#include "engine/looker_pool.h"
#include "jet/file_lock.h"
#include "log/exists.h"
#include "log/messages.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "sys/files.h"

namespace qxd {

namespace {

std::string LockFileOf(const std::string& db) {
  const std::size_t dot = db.rfind('.');
  const std::size_t slash = db.rfind('/');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? db.substr(0, dot) : db) + ".ldb";
}

// Up to 30 tries while the lock file is held, each traced. One left behind by
// a program that was killed is no lock: it is removed, not waited for.
void WaitForLockFile(const std::string& db, long long tryMs, const std::string& slot) {
  const std::string ldb = LockFileOf(db);
  for (int i = 0; i < 30 && FileExists(ldb) && jet::LockFileLive(ldb); ++i) {
    TraceLog(",   ○" + ldb + " 存在中(" + slot + ")");
    TheClock().Sleep(tryMs);
  }
  LdbWait(db);  // its answer does not matter: the open is tried in any case
}

// The folders and patterns asked about are a few hundred fixed texts, asked
// thousands of times: each is lower-cased once.
const std::string& Lowered(const std::string& text) {
  static std::unordered_map<std::string, std::string> lowered;
  auto it = lowered.find(text);
  if (it == lowered.end()) it = lowered.emplace(text, LCase(text)).first;
  return it->second;
}

bool Compare(HanCall& call, const std::string& folder, const std::string& pattern, bool& installedRow) {
  return ListCompare(Lowered(folder), Lowered(pattern), call.ListPath(), installedRow);
}
bool Compare(HanCall& call, const std::string& folder, const std::string& pattern) {
  bool installedRow = false;
  return Compare(call, folder, pattern, installedRow);
}

void Standard(HanCall& call) {
  TraceLog(",[M000Han](標準)");
  Tell([](DetectionObserver& o) { o.Kind("標準改訂"); });
  bool installedRow = false;
  const bool newer = Compare(call, kStandardFolder, kStandardArchive, installedRow);
  if (IsVqMaintenanceEdition(Run().EditionNo)) {
    call.modi = kind::kStandardRevision;
  } else if (newer) {
    bool failed = false;
    const bool needed = StandardRevisionNeeded(call, failed);
    // A check that failed before it could look at the tables says nothing
    // about the installed level: then nothing is recorded as installed.
    if (needed) {
      call.kindFolder[1] = kStandardFolder;
      call.modi = kind::kStandardRevision;
    } else if (!failed) {
      if (installedRow) call.stdRecorded = true;
      if (DetectionReadOnly()) {
        Tell([](DetectionObserver& o) { o.WouldRecord(kStandardFolder, kStandardArchive); });
      } else {
        MainteHistoryPut(kStandardFolder, kStandardArchive);
        ForgetInstalledRows();
      }
    } else {
      call.levelUnknown = true;
    }
  }
  if (call.modi != 0) return;
  WalkAdditionFolders(
      [&](const std::string& folder) {
        for (const char* pattern : kAdditionPatterns) {
          if (Compare(call, folder, pattern)) {
            call.kindFolder[1] = folder;
            call.modi = kind::kStandardRevision;
            break;
          }
        }
        return false;  // every folder is compared: the last one with newer data is kept
      },
      // A folder the list names no file in has nothing newer whether it is there or not.
      [&](const std::string& folder) { return ListedFolderExists(Lowered(folder), call.ListPath()); });
}

bool UnitPriceIn(HanCall& call, const std::string& folder, std::initializer_list<const char*> patterns) {
  for (const char* pattern : patterns) {
    if (Compare(call, folder, pattern)) {
      call.kindFolder[2] = folder;
      call.modi |= kind::kUnitPriceRevision;
      return true;
    }
  }
  return false;
}

void UnitPrice(HanCall& call) {
  TraceLog(",[M000Han](単価改訂)");
  Tell([](DetectionObserver& o) { o.Kind("単価改訂"); });
  for (int n = 0; n <= 99; ++n)
    if (UnitPriceIn(call, "基礎単価/" + TwoDigits(n) + "/", {"####年度基礎単価*.mdb", "####年度基礎単価*.lzh"})) return;
  const bool found = WalkAdditionFolders([&](const std::string& folder) {
    for (const char* pattern : kAdditionUnitPricePatterns)
      if (UnitPriceIn(call, folder, {pattern})) return true;
    return false;
  });
  if (found) return;
  UnitPriceIn(call, kStandardFolder, {"####年度損料単価*.mdb", "####年度損料単価*.lzh"});
}

void Found(HanCall& call, const std::string& folder, int slot, short kindBit,
           std::initializer_list<const char*> patterns) {
  for (const char* pattern : patterns) {
    if (Compare(call, folder, pattern)) {
      call.kindFolder[static_cast<std::size_t>(slot)] = folder;
      call.modi |= kindBit;
      return;
    }
  }
}

}  // namespace

void DetectByList(HanCall& call) {
  const std::string listPath = call.ListPath();
  const std::string installedPath = call.InstalledListPath();
  PrepareLookerThreads();  // started meanwhile, for a large list
  ForgetListRows();
  struct Folders {
    ~Folders() {
      EndListReadAhead();
      CloseListFolders();
    }
  } closeFolders;
  // Both passwords are checked on threads of their own while the lists are
  // read ahead; the opens then wait only for what is left of the checks.
  ReadListsAhead(listPath, installedPath, Dpwd("W"));

  WaitForLockFile(listPath, 100, "91");
  Db().Databases[91] = Db().Workspace.OpenDatabase(listPath, true, true, ConnectText(Dpwd("W")));
  WaitForLockFile(installedPath, 1000, "92");
  Db().Databases[92] = Db().Workspace.OpenDatabase(installedPath, false, DetectionReadOnly(), ConnectText(Dpwd("W")));
  MainteListStartTime() = TheClock().Now();

  for (int i0 = 1; i0 <= 5; ++i0) {
    switch (i0) {
      case 1: Standard(call); break;
      case 2: UnitPrice(call); break;
      case 3:
        TraceLog(",[M000Han](差分)");
        Tell([](DetectionObserver& o) { o.Kind("差分更新"); });
        Found(call, "差分/", 0, kind::kDifferentialUpdate, {"####.lzh"});
        break;
      case 4:
        TraceLog(",[M000Han](システム)");
        Tell([](DetectionObserver& o) { o.Kind("システム更新"); });
        Found(call, "qx/update/", 4, kind::kSystemUpdate, {"*"});
        break;
      case 5:
        TraceLog(",[M000Han](地区)");
        Tell([](DetectionObserver& o) { o.Kind("地区ﾃﾞｰﾀ更新"); });
        Found(call, "地区/", 6, kind::kRegionDataUpdate, {"*.mdb", "*.lzh"});
        break;
      default: ReportUnexpectedSelect("qxdm000", 1, "m000han", "i0", std::to_string(i0)); break;
    }
  }
  ReleaseDatabase(91);
  ReleaseDatabase(92);
}

}  // namespace qxd
