// M000F, the maintenance start form "ﾒﾝﾃﾅﾝｽ": the source options of the
// maintenance data, OK (which starts the run driver) and the exit button
// (which starts the suite's main program again and closes the tool). It owns
// the dialogs and program starts of the engine, and keeps the FTP server
// choice Lab2 and the flag blnUnlock.
#pragma once

#include <QIcon>
#include <vector>

#include "forms/widgets/control_array.h"
#include "forms/widgets/elastic_button.h"
#include "forms/widgets/elastic_panel.h"
#include "forms/widgets/form.h"
#include "forms/widgets/label.h"
#include "forms/widgets/option_button.h"

namespace qxd {

class M000F : public Form {
  Q_OBJECT
 public:
  M000F();

  // FTP server choice: 1 in-house server, 2 public server.
  short Lab2 = 0;
  // The "Maintenance" lock has already been released by whoever unloads the
  // form; Unload then leaves it alone.
  bool blnUnlock = false;

  ControlArray<ElasticPanel> VSE{"VSE"};  // VSE(10), the left panel
  ElasticPanel* VSEP = nullptr;           // the right panel, captioned with the version
  qxd::Label* Label = nullptr;            // "処理するﾃﾞｰﾀ："
  ControlArray<OptionButton> Option0{"Option0"};
  ControlArray<ElasticButton> VSEBtn{"VSEBtn"};  // 0 OK, 1 exit
  // The form's image list; its first picture is the icon of every form.
  std::vector<QIcon> ImageList;

  // Handlers with the signatures of the controls' events (x, y in twips).
  void VSE_MouseUp(int index, int button, int shift, double x, double y);
  void VSEP_MouseUp(int button, int shift, double x, double y);
  void VSEBtn_KeyDown(int index, int keyCode, int shift);
  void VSEBtn_KeyUp(int index, int keyCode, int shift);
  void VSEBtn_MouseDown(int index, int button, int shift, double x, double y);
  void VSEBtn_MouseUp(int index, int button, int shift, double x, double y);

 protected:
  void FormLoad() override;
  void FormUnload(bool& cancel) override;
  void FormActivate() override;
  void showEvent(QShowEvent* event) override;

 private:
  // Paints the panels and the options for Lab2; a value other than 1 or 2 is
  // reported with the report number and procedure of the caller.
  void PaintForServer(int reportNo, const std::string& proc);
  void PaintPanels(VbColorValue color);
};

// The start form of the process, as the engine and start-up refer to it: the
// form that is loaded, or a new one, loaded now (using the form loads it).
M000F& TheM000F();
// The loaded start form, or null.
M000F* LoadedM000F();
// Drops the process's start form object (tests; after the tool has ended).
void ReleaseM000F();

}  // namespace qxd
