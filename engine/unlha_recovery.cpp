// The archive library is installed on demand: when it cannot be loaded, the
// installer "unlha32.exe" of the data folder's "qx/update" runs once, and the
// marker is read again; a second failure reaches the handler's error trap.
#include "engine/detection.h"
#include "log/exists.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "sys/lzh.h"

namespace qxd {

namespace {

// A scheduled run has nobody to close a hung installer: it waits this long.
constexpr long kScheduledInstallerWaitMs = 10 * 60 * 1000;

std::string TimeTag() {
  const DateParts p = SplitDate(TheClock().Now());
  char buf[16];
  std::snprintf(buf, sizeof buf, "(%02d%02d%02d)", p.hour, p.minute, p.second);
  return buf;
}

}  // namespace

bool IsArchiveLibraryMissing(long number, const std::string& description) {
  return number == err::kFileNotFound && UCase(description).find("UNLHA32") != std::string::npos;
}

ArchiveMarker ReadStandardMarker(HanCall& call, const std::string& archive, long& first, long& second) {
  try {
    return LzhMarkerRead(archive, first, second);
  } catch (const RuntimeError& e) {
    if (!IsArchiveLibraryMissing(e.Number(), e.Description()) || call.installerRun) throw;
    TraceLog(",[M000Han] UNLHAチェックエラー:" + std::to_string(e.Number()) + " " + e.Description());
    const std::string installer = call.dataFolder + "qx/update/unlha32.exe";
    if (!FileExists(installer)) throw;
    const long pid = TheShell().Start(installer, "", show_state::kNormal);
    TraceLog(",[M000Han] 起動プロセス:" + std::to_string(pid) + TimeTag());
    const bool scheduled = Run().ScheduledRun;
    if (!TheProcesses().Wait(pid, scheduled ? kScheduledInstallerWaitMs : -1) && scheduled)
      RunLog(0, "[M000Han]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ unlha32.exe が終了しないため待機を打ち切りました(" +
                    std::to_string(kScheduledInstallerWaitMs / 1000) + "秒)");
    TraceLog(",[M000Han] 終了するまで待つ:" + std::string(LastLzhMarkerResult() ? "-1" : "0") + TimeTag());
    call.installerRun = true;
    TraceLog(",[M000Han] UNLHAチェックエラー:unlha32.exe 実行");
    return LzhMarkerRead(archive, first, second);
  }
}

}  // namespace qxd
