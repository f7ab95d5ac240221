#include "engine/engine_box.h"

#include "log/messages.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "platform/notifications.h"
#include "platform/text.h"

namespace qxd {

namespace {
// Also told on the desktop, where there is one: nobody waits for it.
void LogInstead(const std::string& text, const std::string& title = "確認[QXD]") {
  RunLog(0, "[M000Han]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ(表示なし):" + ReplaceAll(ReplaceAll(text, "\r\n", " "), "\r", " "));
  TheNotifier().Notify(title, text);
}
}  // namespace

int EngineBox(const MessageBoxSpec& box, bool beep) {
  if (Run().ScheduledRun) {
    LogInstead(box.text, box.title);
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
