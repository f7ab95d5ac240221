// M001F, the transfer window "ｺﾋﾟｰしています": the animation "\Filecopy.avi"
// while files are fetched, the progress in kilobytes, the file being fetched,
// the download list (two hidden list boxes) and the cancel button. Shown by
// the download option of the run driver; its activation runs the FTP session
// (M001Down) once and then unloads the form. Closing the window while the
// session runs counts as the cancel button.
#pragma once

#include <QListWidget>
#include <QProgressBar>
#include <array>

#include "forms/widgets/animation.h"
#include "forms/widgets/control_array.h"
#include "forms/widgets/elastic_button.h"
#include "forms/widgets/elastic_panel.h"
#include "forms/widgets/form.h"
#include "forms/widgets/label.h"
#include "forms/event_loop_wait.h"
#include "net/transfer_host.h"

namespace qxd {

class M001F : public Form, public TransferHost {
  Q_OBJECT
 public:
  M001F();

  // The FTP server choice of the start form (1 in-house, else public).
  short Lab2 = 0;

  ElasticPanel* VSE = nullptr;
  AnimationPlayer* Animation = nullptr;
  QProgressBar* ProgressBar = nullptr;
  ControlArray<ElasticButton> VSEBtn{"VSEBtn"};  // 0, the cancel button
  ControlArray<qxd::Label> Label{"Label"};       // 0, the file being fetched
  std::array<QListWidget*, 2> LBox{};            // 0 names, 1 kilobytes

  // True while the session runs.
  bool Working() const { return working_; }

  // Handlers with the signatures of the controls' events (x, y in twips).
  void VSEBtn_KeyDown(int index, int keyCode, int shift);
  void VSEBtn_KeyUp(int index, int keyCode, int shift);
  void VSEBtn_MouseDown(int index, int button, int shift, double x, double y);
  void VSEBtn_MouseUp(int index, int button, int shift, double x, double y);

  // TransferHost.
  void Pump() override;
  // Waits in the event loop: the window is served and the process sleeps
  // until a socket, the session's timer or the cancel button wakes it.
  void Wait(const std::vector<WaitSocket>& sockets, long timeoutMs) override { wait_.Wait(sockets, timeoutMs); }
  std::string HostName() const override { return Name(); }
  void SetCaption(const std::string& caption) override { Form::SetCaption(caption); }
  void StartAnimation() override;
  void ClearList() override;
  void AddListEntry(const std::string& name, const std::string& kilobytes) override;
  int ListCount() const override;
  std::string ListName(int i) const override;
  std::string ListKilobytes(int i) const override;
  void SetProgressMax(std::int64_t kilobytes) override;
  void SetProgressValue(std::int64_t kilobytes) override;
  std::int64_t ProgressValue() const override { return progressValue_; }
  void SetFileLabel(const std::string& text) override;

 protected:
  void FormLoad() override;
  void FormUnload(bool& cancel) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The Activate handler: the session, then Unload.
  void Activate();
  // Cancel is set: the session's wait ends at once.
  void RequestCancel();

  EventLoopWait wait_;
  bool working_ = false;
  bool activated_ = false;
  std::int64_t progressMax_ = 0;
  std::int64_t progressValue_ = 0;
};

}  // namespace qxd
