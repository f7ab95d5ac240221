/*
 * Carries out one maintenance kind without a window, in a fixed order: apply the rows, log the
 * kind, clear its pending bit, restart the tool. The bit goes last, so a failed apply leaves the
 * kind pending. Restart supplies the exit status of the paths that reach it.
 */
#include "suite/qxs/automatic.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "log/text_file.h"
#include "suite/programs/behaviour.h"
#include "suite/programs/pending_kinds.h"
#include "suite/programs/tool_restart.h"
#include "suite/qxs/apply_kind.h"
#include "suite/qxs/settings_app.h"

namespace qxd::qxs {
namespace {

// 1 on; 0 or empty off; any other value is refused as the other settings are.
bool AutoFail() {
  const char* v = std::getenv("QXS_AUTO_FAIL");
  if (!v || !*v || std::string(v) == "0") return false;
  if (std::string(v) == "1") return true;
  std::fprintf(stderr, "QXS: QXS_AUTO_FAIL takes 1 or 0, not \"%s\"\n", v);
  std::exit(2);
}

// Waits for nothing beyond RestartTool's own answer: 0 when it reports success, otherwise
// kToolNotStarted with the reason on stderr.
int Restart(const std::string& appDir, const std::string& commandText) {
  std::string error;
  if (suite::RestartTool(appDir, commandText, error)) return 0;
  std::fprintf(stderr, "QXS: the tool could not be started: %s\n", error.c_str());
  return kToolNotStarted;
}

}  // namespace

int RunAutomatic(const Request& request, const Behaviour& behaviour, const std::string& commandText) {
  const std::string appDir = OwnFolder();
  if (behaviour.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(behaviour.delayMs));
  // The delay above has already passed, so a forced failure is delayed too.
  if (AutoFail()) return Restart(appDir, "-3 " + commandText);
  // Returned before the bit lookup, so nothing is logged or cleared.
  if (request.kind == '3') return Restart(appDir, "-1");

  const long bit = suite::KindBit(request.kind);
  if (!bit) {
    std::fprintf(stderr, "QXS: kind %c is not applied in the automatic mode\n", request.kind);
    return 2;
  }
  const ApplyResult applied = ApplyKind(appDir, request.kind, request.folder);
  if (!applied.ok) {
    std::fprintf(stderr, "QXS: kind %c not applied: %s\n", request.kind, applied.message.c_str());
    // A successful restart returns 0 here, so the failed apply shows only on stderr and in the -3.
    return Restart(appDir, "-3 " + commandText);
  }
  if (!applied.message.empty()) std::fprintf(stderr, "QXS: %s\n", applied.message.c_str());
  const std::string record = PathIn(appDir, kAppliedLogName);
  // A failed append is reported but does not stop the run.
  if (!suite::AppendLine(record, std::string(1, request.kind) + "\t" + request.folder))
    std::fprintf(stderr, "QXS: cannot append to %s\n", record.c_str());

  std::string error;
  if (!suite::ClearPendingKind(SettingsAppNameIn(appDir), bit, error)) {
    std::fprintf(stderr, "QXS: Renzoku not updated: %s\n", error.c_str());
    // Returns without restarting the tool.
    return kSettingsNotWritten;
  }
  return Restart(appDir, "-1");
}

}  // namespace qxd::qxs
