/*
 * Runs one FTP session for a transfer window, from opening it to the closing message box. The
 * window's name selects the work: M001F downloads and then uploads, with the string highest handed
 * from the first step to the second. Failures gather as lines in the window's Txt1; if it holds
 * text at the end, the box is shown and the outcome of both steps decides Cancel.
 */
#include "net/m001down.h"

#include "log/messages.h"
#include "net/differential_download.h"
#include "net/error_lines.h"
#include "net/user_info_upload.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "settings/config_files.h"
#include "settings/secrets.h"

namespace qxd {

namespace {

// Lines of a Txt1, each ended by CR LF.
std::size_t LineCount(const std::string& txt1) {
  std::size_t n = 0;
  for (std::size_t at = txt1.find("\r\n"); at != std::string::npos; at = txt1.find("\r\n", at + 2)) ++n;
  return n;
}

}  // namespace

FtpEndpoint SessionEndpoint(short lab2) {
  FtpEndpoint endpoint;
  const bool inHouse = lab2 == 1;
  endpoint.address = inHouse ? TheConfig().FtpServerInHouse : TheConfig().FtpServerPublic;
  endpoint.direct = inHouse;
  endpoint.user = TheSecrets().FtpUser;
  endpoint.password = TheSecrets().FtpPassword;
  return endpoint;
}

// One object serves the whole process, so a change made through the reference holds for later
// sessions too.
FtpTimeouts& SessionTimeouts() {
  static FtpTimeouts timeouts;
  return timeouts;
}

void M001Down(TransferHost& frm, short lab2) { M001Down(frm, SessionEndpoint(lab2)); }

void M001Down(TransferHost& frm, const FtpEndpoint& endpoint) {
  FtpSession session(endpoint, frm, SessionTimeouts());
  bool closeSession = true;
  bool uploadRan = false;
  bool downloadFailed = false;
  try {
    frm.SetCaption("接続中");
    if (session.Open() == FtpStatus::Failed) AppendCommError(frm.Txt1, session.ErrorCode(), session.ErrorText());
    const std::string name = frm.HostName();
    if (name == "M001F") {
      frm.StartAnimation();
      std::string highest;
      // The count has to be taken before the upload can add lines of its own. Three lines with
      // Refused at 2 mean a failure, two lines do not.
      DifferentialDownload(frm, session, highest);
      // The report's own errors and the refused names are shown with the
      // others but leave the download's outcome as it is.
      downloadFailed = LineCount(frm.Txt1) > static_cast<std::size_t>(frm.Refused);
      UserInfoUpload(frm, session, highest);
      uploadRan = true;
    } else if (name == "M000F") {
      // The start form's session only opens and closes.
    } else {
      ReportUnexpectedSelect("qxdm001", 1, "m001down", "frm.name", name);
    }
  } catch (const RuntimeError& e) {
    AppendErrorLine(frm.Txt1, "ﾀﾞｳﾝﾛｰﾄﾞｴﾗｰ ", e.Description());
    closeSession = false;
  }
  if (closeSession) session.Close();
  if (!frm.Txt1.empty()) {
    LogErrorLines(frm.Txt1);
    TheDialogs().Beep();
    MessageBoxSpec box;
    box.text = ErrorBoxText(frm.Txt1);
    box.title = "確認[QXD]";
    box.icon = MsgIcon::Critical;
    box.help = true;
    TheDialogs().MessageBox(box);
    // uploadRan is still false for M000F and after a caught error, so there a shown line is enough
    // to set Cancel.
    if (!uploadRan || downloadFailed) frm.Cancel = true;
  }
}

}  // namespace qxd
