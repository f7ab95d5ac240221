#include "engine/m000main.h"

#include "db/locks.h"
#include "db/program_end.h"
#include "engine/download_option.h"
#include "engine/m000han.h"
#include "engine/m000next.h"
#include "engine/support_page.h"
#include "engine/views.h"
#include "log/messages.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "settings/config_files.h"
#include "settings/registry.h"
#include "sys/files.h"
#include "sys/instance_lock.h"

namespace qxd {

namespace {

constexpr const char* kModule = "qxdm000";
constexpr const char* kProc = "m000main";

// The folder browser with prompt kind mode from start; "" when cancelled.
std::string ChooseFolder(int mode, const std::string& start) {
  std::string path = start;
  if (!FolderChoose(mode, path)) path.clear();
  return path;
}

// Sent CD or downloaded data in a folder: the given folder, else one the user chooses.
void FromFolder(std::string& path, short& mode, std::string& ren) {
  // The drive root of the tool's folder.
  if (path.empty()) path = ChooseFolder(0, "/");
  if (path.empty()) {
    mode = -1;
    return;
  }
  TraceLog(",[M000Main]M000Han実行");
  M000Han(path, source_kind::kFolder, mode, ren);
}

// Unit-price data the user downloaded by hand.
void FromHandDownload(std::string& path, short& mode) {
  MessageBoxSpec box{"単価の改訂ﾃﾞｰﾀはﾀﾞｳﾝﾛｰﾄﾞしてありますか？", "ﾀﾞｳﾝﾛｰﾄﾞの確認", MsgIcon::Question,
                     MsgButtons::YesNoCancel};
  TheDialogs().Beep();
  const int act = TheDialogs().MessageBox(box);
  switch (act) {
    case answer::kCancel:
      // A cancel stops here, also with a folder given by the caller.
      mode = -1;
      return;
    case answer::kNo: {
      const std::string page = SupportPageAddress(TheConfig().SupportServer);
      if (!page.empty()) ShellOpen(page, "", show_state::kNormal);
      [[fallthrough]];
    }
    case answer::kYes:
      path = ChooseFolder(2, FolderPathGet(special_folder::kDesktop));
      break;
    default:
      ReportUnexpectedSelect(kModule, 5, kProc, "act", std::to_string(act));
  }
  if (path.empty()) {
    mode = -1;
    return;
  }
  // The marker of hand-downloaded data is not carried on.
  std::string scratch;
  M000Han(path, source_kind::kUnitPrice, mode, scratch);
}

// The companion product's download tool takes the whole maintenance over.
[[noreturn]] void ToCompanionTool() {
  const std::string tool = Run().AppDir + "/ZEPH_ONLINE/ZEPH_ONLINE.exe";
  TraceLog(",[ZEPH MOOOMain]ZEPH_ONLINE.exe 起動:" + tool + " zefiMaintenanceStart");
  InstanceLockRelease();
  ShellOpen(tool, " zefiMaintenanceStart", show_state::kNormal);
  StartForm().UnloadKeepingLock();
  ProcessUnlock("Maintenance", "");
  EndProgram(0);
}

}  // namespace

void M000Main(const std::string& pathIn) {
  std::string path = pathIn;
  Aw(2).clear();
  std::string ren;
  short mode = 0;

  RunLog(0, "[M000Main]Pth=" + path);
  TraceLog(",[M000Main]Pth=" + path);

  const int option = StartForm().SourceChoice();
  RunLog(0, "[M000Main]Opt=" + std::to_string(option));

  switch (option) {
    case 0:
      FromFolder(path, mode, ren);
      break;
    case 1:
      DownloadOption(path, mode);
      break;
    case 2:
      FromHandDownload(path, mode);
      break;
    case 3:
      mode = 3;
      break;
    case 4:
      ToCompanionTool();
    default:
      ReportUnexpectedSelect(kModule, 6, kProc, "optv(m000f.option0)", std::to_string(option));
      // Without a source there is nothing to run: not a differential update of no folder.
      mode = -1;
  }

  TraceLogClose();
  RunLog(0, "[M000Main]M000Next実行　mode：" + std::to_string(mode) + " Ren：" + ren + " Pth：" + path);
  M000Next(mode, ren, path);
}

}  // namespace qxd
