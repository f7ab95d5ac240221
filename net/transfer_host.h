// The transfer window as the download session sees it: the form M001F
// implements it (the start form's session only opens and closes). net/ knows
// nothing of the widgets behind it.
#pragma once

#include <cstdint>
#include <string>

#include "net/ftp_host.h"

namespace qxd {

class TransferHost : public FtpHost {
 public:
  // The outcome the caller reads after the session.
  std::string Txt1;    // error lines, each ended by CR LF
  bool Cancel = false; // cancelled by the user, or the session ended with an error
  short Lis = 0;       // files in the download list
  // Listed names refused as file names: each has its line in Txt1, as a
  // report, not a failure of the session.
  short Refused = 0;

  bool CancelRequested() override { return Cancel; }

  // "M001F" for the download window, "M000F" for the start form's session.
  virtual std::string HostName() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Opens "\Filecopy.avi" of AppDir and plays it; a clip that cannot be
  // played throws RuntimeError.
  virtual void StartAnimation() = 0;
  // The download list: LBox(0) names, LBox(1) kilobytes as text.
  virtual void ClearList() = 0;
  virtual void AddListEntry(const std::string& name, const std::string& kilobytes) = 0;
  virtual int ListCount() const = 0;
  virtual std::string ListName(int i) const = 0;
  virtual std::string ListKilobytes(int i) const = 0;
  // The progress bar in kB; a value the bar refuses throws RuntimeError 380.
  virtual void SetProgressMax(std::int64_t kilobytes) = 0;
  virtual void SetProgressValue(std::int64_t kilobytes) = 0;
  virtual std::int64_t ProgressValue() const = 0;
  // Label(0): the file being fetched.
  virtual void SetFileLabel(const std::string& text) = 0;
};

}  // namespace qxd
