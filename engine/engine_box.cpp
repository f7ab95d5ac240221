#include "engine/engine_box.h"

#include "log/messages.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "platform/text.h"

namespace qxd {

namespace {
void LogInstead(const std::string& text) {
  RunLog(0, "[M000Han]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ(表示なし):" + ReplaceAll(ReplaceAll(text, "\r\n", " "), "\r", " "));
}
}  // namespace

int EngineBox(const MessageBoxSpec& box, bool beep) {
  if (Run().ScheduledRun) {
    LogInstead(box.text);
    return answer::kOK;
  }
  if (beep) TheDialogs().Beep();
  return TheDialogs().MessageBox(box);
}

void EngineErrorBox(const std::string& text) {
  if (Run().ScheduledRun) {
    LogInstead(text);
    return;
  }
  ShowErrorBox(text);
}

}  // namespace qxd
