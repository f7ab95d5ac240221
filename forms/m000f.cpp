#include "forms/m000f.h"

#include <QPointer>
#include <QShowEvent>

#include "db/locks.h"
#include "engine/m000main.h"
#include "forms/button_rules.h"
#include "forms/form_activation.h"
#include "forms/icons.h"
#include "forms/program_version.h"
#include "forms/widgets/vb_events.h"
#include "log/exists.h"
#include "log/mainte_time_log.h"
#include "log/messages.h"
#include "log/run_state.h"
#include "platform/shell.h"
#include "settings/geometry.h"

namespace qxd {
namespace {

constexpr const char* kSection = "Down.M000";
constexpr const char* kCaptionCd = "CDﾒﾝﾃﾅﾝｽ";
constexpr const char* kCaptionSentCd = "送付されたCDまたはﾀﾞｳﾝﾛｰﾄﾞされたﾃﾞｰﾀ";

std::string CompanionToolPath() { return Run().AppDir + "/ZEPH_ONLINE/ZEPH_ONLINE.exe"; }

}  // namespace

M000F::M000F() : Form("M000F") {
  SetCaption("ﾒﾝﾃﾅﾝｽ");
  SetBorderStyle(BorderStyle::FixedDialog);
  SetClientSize(7890, 2490);

  ElasticPanel& vse = VSE.Add(10, this);
  vse.Move(0, 0, 6240, 2490);

  Label = new qxd::Label(&vse);
  Label->SetName("Label");
  Label->SetCaption("処理するﾃﾞｰﾀ：");
  Label->SetBackStyle(0);
  Label->Move(330, 255, 2745, 285);

  struct OptionDesign {
    int index;
    const char* caption;
    double left, top, width, height;
    bool visible, enabled;
  };
  // In the designed order of the form, top to bottom.
  const OptionDesign options[] = {
      {4, "ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ", 600, 480, 5000, 645, false, true},
      {0, kCaptionSentCd, 600, 880, 5000, 645, true, true},
      {3, "なし (その他の処理を実行する）", 600, 1455, 5000, 285, true, true},
      {1, "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを自動ﾀﾞｳﾝﾛｰﾄﾞする", 600, 1830, 6150, 285, false, false},
      {2, "手動でﾀﾞｳﾝﾛｰﾄﾞしてきた単価改訂ﾃﾞｰﾀ", 780, 1830, 5000, 285, false, false},
  };
  for (const OptionDesign& d : options) {
    OptionButton& option = Option0.Add(d.index, &vse);
    option.SetCaption(d.caption);
    option.Move(d.left, d.top, d.width, d.height);
    option.SetVisible(d.visible);
    option.SetEnabled(d.enabled);
  }
  Option0(0).SetValue(true);

  VSEP = new ElasticPanel(this);
  VSEP->SetName("VSEP");
  VSEP->Move(6240, 0, 1650, 2490);
  // The version sits in the lower part, under the buttons.
  VSEP->SetCaptionAlignment(Qt::AlignHCenter | Qt::AlignBottom);

  ElasticButton& ok = VSEBtn.Add(0, VSEP);
  ok.SetCaption("OK");
  ok.Move(120, 120, 1455, 375);
  ElasticButton& exit = VSEBtn.Add(1, VSEP);
  exit.SetCaption("終了");
  exit.Move(120, 600, 1455, 375);

  ImageList.push_back(ToolIcon());

  connect(&vse, &ElasticPanel::MouseUp, this, &M000F::VSE_MouseUp);
  // VSEP is a single control and not an array element, so the lambda drops the index that the
  // signal carries.
  connect(VSEP, &ElasticPanel::MouseUp, this,
          [this](int, int button, int shift, double x, double y) { VSEP_MouseUp(button, shift, x, y); });
  for (ElasticButton* button : VSEBtn.Elements()) {
    connect(button, &ElasticButton::KeyDown, this, &M000F::VSEBtn_KeyDown);
    connect(button, &ElasticButton::KeyUp, this, &M000F::VSEBtn_KeyUp);
    connect(button, &ElasticButton::MouseDown, this, &M000F::VSEBtn_MouseDown);
    connect(button, &ElasticButton::MouseUp, this, &M000F::VSEBtn_MouseUp);
  }
}

void M000F::FormLoad() {
  FormL(*this, kSection);

  const ProgramVersion v = TheProgramVersion();
  VSEP->SetCaption("Ver.\r " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                   std::to_string(v.revision));

  // Lab2 is set anew on each load: 1 in house, with yellow panels as the visible sign, otherwise
  // 2.
  if (Run().InHouseMode) {
    Lab2 = 1;
    PaintPanels(vbcolor::kPaleYellow);
  } else {
    Lab2 = 2;
  }

  if (IsZephEdition(Run().EditionNo)) {
    // Option 4 is offered only while the companion program is on disk; option 0 then speaks of the
    // CD alone.
    const bool companion = FileExists(CompanionToolPath());
    if (companion) {
      Option0(4).SetVisible(true);
      Option0(0).SetCaption(kCaptionCd);
    }
    VSEBtn(1).SetCaption("キャンセル");
    // The condition covers the whole "or": option 0 is chosen when ZEPH_VQKido is set or the
    // companion is absent. With the companion present and the flag clear, the result is 4.
    const int selected = Run().ZEPH_VQKido || !companion ? 0 : 4;
    Option0(selected).SetValue(true);
    Option0(selected == 0 ? 4 : 0).SetValue(false);
  } else {
    Option0(4).SetVisible(false);
    Option0(0).SetCaption(kCaptionSentCd);
    Option0(0).SetValue(true);
    VSEBtn(1).SetCaption("終了");
  }
}

void M000F::FormUnload(bool&) {
  FormU(*this, kSection);
  if (!blnUnlock) ProcessUnlock("Maintenance", "");
  ForgetFormActivation(this);
}

void M000F::FormActivate() { NoteFormActivated(this); }

void M000F::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  // A shown form is the tool's active form, focused or not.
  if (!event->spontaneous()) NoteFormActivated(this);
}

void M000F::PaintPanels(VbColorValue color) {
  VSEP->SetBackColor(color);
  VSE(10).SetBackColor(color);
  for (OptionButton* option : Option0.Elements()) option->SetBackColor(color);
}

void M000F::PaintForServer(int reportNo, const std::string& proc) {
  // An unexpected Lab2 is reported and leaves the colours as they are.
  switch (Lab2) {
    case 1:
      PaintPanels(vbcolor::kPaleYellow);
      break;
    case 2:
      PaintPanels(vbcolor::kButtonFace);
      break;
    default:
      ReportUnexpectedSelect("qxdm000", reportNo, proc, "lab2", std::to_string(Lab2));
  }
}

void M000F::VSE_MouseUp(int, int button, int shift, double, double) {
  // The shift state is compared for equality, so Ctrl has to be the only modifier: Ctrl+Shift is
  // ignored too.
  if (button != vbmouse::kLeft || shift != vbshift::kControl) return;
  // The choice flips only in house: 1 becomes 2, and any other value becomes 1. Elsewhere the
  // click just repaints for the current choice.
  if (Run().InHouseMode) Lab2 = Lab2 == 1 ? 2 : 1;
  PaintForServer(1, "vse_mouseup");
}

void M000F::VSEP_MouseUp(int button, int shift, double, double) {
  if (button != vbmouse::kLeft || shift != vbshift::kControl) return;
  if (Run().InHouseMode) Lab2 = Lab2 == 1 ? 2 : 1;
  PaintForServer(3, "vsep_mouseup");
}

void M000F::VSEBtn_KeyDown(int index, int keyCode, int shift) {
  // A key press is passed on as a release with button 0 at position 0, 0, so both ways of pressing
  // share one handler.
  if (KeyDownPresses(keyCode, shift)) VSEBtn_MouseUp(index, 0, 0, 0, 0);
}

void M000F::VSEBtn_KeyUp(int index, int keyCode, int shift) {
  if (KeyUpPresses(keyCode, shift)) VSEBtn_MouseUp(index, 0, 0, 0, 0);
}

void M000F::VSEBtn_MouseDown(int, int, int, double, double) {}

void M000F::VSEBtn_MouseUp(int index, int button, int, double x, double y) {
  if (!ButtonReleaseActs(VSEBtn, index, button, x, y)) return;
  switch (index) {
    case 0:
      M000Main("");
      break;
    case 1: {
      const int edition = Run().EditionNo;
      if (IsUwEdition(edition)) {
        ShellOpen(Run().AppDir + "/UW.Tallyra.exe", "Mainte", show_state::kNormal);
        MainteTimeLog(1);
      } else if (IsZephEdition(edition)) {
        ShellOpen(Run().AppDir + "/Qx.exe", "StartMenuHide Mainte", show_state::kNormal);
      } else {
        ShellOpen(Run().AppDir + "/Qx.exe", "Mainte", show_state::kNormal);
        MainteTimeLog(1);
      }
      Unload();
      break;
    }
    default:
      ReportUnexpectedSelect("qxdm000", 2, "vsebtn_mouseup", "index", std::to_string(index));
  }
}

namespace {

// A QPointer turns null by itself when the form is deleted elsewhere, so the functions below never
// meet a dangling pointer.
QPointer<M000F>& Instance() {
  static QPointer<M000F> form;
  return form;
}

}  // namespace

M000F& TheM000F() {
  QPointer<M000F>& form = Instance();
  if (form && !form->Loaded()) {
    // Using an unloaded form loads it anew, with its design values.
    form->deleteLater();
    // Cleared by hand because deleteLater waits for the event loop; until then the pointer would
    // stay set and the old form would be used again.
    form = nullptr;
  }
  if (!form) form = new M000F;
  form->Load();
  return *form;
}

M000F* LoadedM000F() {
  M000F* form = Instance().data();
  return form && form->Loaded() ? form : nullptr;
}

void ReleaseM000F() {
  QPointer<M000F>& form = Instance();
  if (!form) return;
  // Deletes at once, unlike TheM000F, so this must not be called from one of the form's own
  // handlers.
  delete form.data();
  form = nullptr;
}

}  // namespace qxd
