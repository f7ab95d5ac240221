/*
 * Lets the user choose the kinds of maintenance, opens the detail-settings program QxS.exe for
 * them and hands back the choice. OK packs the check boxes into a bit word and starts QxS for the
 * first ticked kind in kDetailedKinds that is not yet done. Once none is left, it stores the word
 * in Cancel and the CD count in gintCD and unloads the form. The detail buttons start the same
 * program for a single kind. mintsho remembers what was started and from where, the timers follow
 * a started program, and refusals and failures end in MessageStep.
 */
#include "forms/m002f.h"

#include <QCoreApplication>
#include <QPointer>
#include <QShowEvent>

#include "forms/button_rules.h"
#include "forms/command_text.h"
#include "forms/form_activation.h"
#include "forms/process_command_text.h"
#include "log/maintenance_kinds.h"
#include "log/messages.h"
#include "log/run_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "settings/geometry.h"
#include "settings/registry.h"
#include "settings/user_settings.h"
#include "sys/files.h"
#include "sys/process.h"

namespace qxd {
namespace {

constexpr const char* kSection = "Down.M002";
constexpr double kRightPanelWidth = 1675;


std::string Str(long n) { return std::to_string(n); }

std::string QxsPath() { return Run().AppDir + "/QxS.exe"; }

// Settings written directly; their errors are not reported.
void SaveQuietly(const std::string& section, const std::string& key, const std::string& value) {
  try {
    SaveSetting(Run().SettingsAppName, section, key, value);
  } catch (const RuntimeError&) {
  }
}

std::string KindNameOfButton(int index) {
  switch (index) {
    case 10: return "標準改訂";
    case 11: return "単価改訂";
    case 12: return "差分更新";
    case 15: return "地区更新";
    default:
      ReportUnexpectedSelect("qxdm002", 6, "vsebtn_mouseup", "index", Str(index));
      return "";
  }
}

}  // namespace

M002F::M002F() : Form("M002F") {
  SetCaption("ﾒﾝﾃﾅﾝｽ(処理の選択)");
  SetBorderStyle(BorderStyle::Sizable);
  SetClientSize(6885, 4185);

  ElasticPanel& vse = VSE.Add(10, this);
  vse.Move(0, 0, 5210, 4185);

  struct CheckDesign {
    int index;
    const char* caption;
    double left, top, width;
  };
  // The index, not the order here, fixes a box's bit in SelectionWord. For every box but 4 it also
  // gives the button on its row, 10 + index.
  const CheckDesign checks[] = {
      {3, "システム更新", 480, 705, 2700},  {0, "標準改訂", 480, 1380, 1290},
      {1, "単価改訂", 480, 2025, 2700},     {2, "差分更新", 480, 2640, 2700},
      {5, "地区ﾃﾞｰﾀ更新", 480, 3240, 2700}, {4, "アドイン更新", 1440, 3600, 2700},
  };
  for (const CheckDesign& d : checks) {
    CheckBox& box = Check0.Add(d.index, &vse);
    box.SetCaption(d.caption);
    box.Move(d.left, d.top, d.width, 375);
  }
  Check0(4).SetVisible(false);
  Check0(4).SetEnabled(false);

  struct ButtonDesign {
    int index;
    double top;
  };
  for (const ButtonDesign& d : {ButtonDesign{13, 705}, ButtonDesign{10, 1380}, ButtonDesign{11, 2025},
                                ButtonDesign{12, 2655}, ButtonDesign{15, 3240}}) {
    ElasticButton& button = VSEBtn.Add(d.index, &vse);
    button.SetCaption("詳細設定");
    button.Move(3360, d.top, 1215, 375);
  }

  // The CD count, on the standard-revision row between its box and its button.
  qxd::Label& cd = Label.Add(0, &vse);
  cd.SetCaption("送付CD");
  cd.SetBackStyle(0);
  cd.Move(1800, 1440, 720, 285);
  NumberBox& count = ImNumber.Add(0, &vse);
  count.Move(2540, 1395, 480, 345);
  qxd::Label& unit = Label.Add(1, &vse);
  unit.SetCaption("枚");
  unit.SetBackStyle(0);
  unit.Move(3060, 1440, 270, 285);

  // Labels 2 and 3 share the panel's area with the selection controls and stay hidden until
  // ShowPreparingView swaps the two sets.
  qxd::Label& preparing = Label.Add(2, &vse);
  preparing.SetCaption("メンテナンス準備中…。");
  preparing.SetBackStyle(0);
  preparing.Move(480, 480, 4250, 285);
  preparing.SetVisible(false);
  qxd::Label& wait = Label.Add(3, &vse);
  wait.SetCaption("しばらくお待ちください。");
  wait.SetBackStyle(0);
  wait.Move(480, 840, 4250, 285);
  wait.SetVisible(false);

  VQ_Label = new qxd::Label(&vse);
  VQ_Label->SetName("VQ_Label");
  VQ_Label->SetCaption("OKボタンを押すとメンテナンスを開始します。");
  VQ_Label->SetBackStyle(0);
  VQ_Label->Move(240, 240, 4850, 285);
  VQ_Label->SetVisible(false);

  Animation1 = new AnimationPlayer(&vse);
  Animation1->SetName("Animation1");
  Animation1->SetCenter(true);
  Animation1->SetBackStyle(0);  // the clip's grey lets the panel show through
  Animation1->Move(480, 1320, 4250, 2500);
  Animation1->SetVisible(false);

  VSEP = new ElasticPanel(this);
  VSEP->SetName("VSEP");
  VSEP->Move(5210, 0, kRightPanelWidth, 4185);
  ElasticButton& ok = VSEBtn.Add(0, VSEP);
  ok.SetCaption("OK");
  ok.Move(120, 120, 1455, 375);
  ElasticButton& cancel = VSEBtn.Add(1, VSEP);
  cancel.SetCaption("ｷｬﾝｾﾙ");
  cancel.Move(120, 600, 1455, 375);

  // Setting the interval does not start a timer; both stay idle until SetTimerEnabled starts them.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(500);
  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  Timer2->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &M002F::Timer1_Timer);
  connect(Timer2, &QTimer::timeout, this, &M002F::Timer2_Timer);

  for (CheckBox* box : Check0.Elements()) connect(box, &CheckBox::Click, this, &M002F::Check0_Click);
  for (ElasticButton* button : VSEBtn.Elements()) {
    connect(button, &ElasticButton::KeyDown, this, &M002F::VSEBtn_KeyDown);
    connect(button, &ElasticButton::KeyUp, this, &M002F::VSEBtn_KeyUp);
    connect(button, &ElasticButton::MouseDown, this, &M002F::VSEBtn_MouseDown);
    connect(button, &ElasticButton::MouseUp, this, &M002F::VSEBtn_MouseUp);
  }
}

std::string M002F::prpDir(int index) const {
  // Checked before the cast, which would turn a negative index into a huge one.
  if (index < 0 || index > 5) throw RuntimeError(err::kSubscript);
  return mstrDir[static_cast<std::size_t>(index)];
}

void M002F::SetPrpDir(int index, const std::string& folder) {
  if (index < 0 || index > 5) throw RuntimeError(err::kSubscript);
  mstrDir[static_cast<std::size_t>(index)] = folder;
}

void M002F::SetTimerEnabled(QTimer& timer, bool enabled) {
  // A running timer is left alone, because QTimer::start would begin its interval again and put
  // off the next tick.
  if (!enabled)
    timer.stop();
  else if (!timer.isActive())
    timer.start();
}

// ---------------------------------------------------------------- form events

void M002F::FormLoad() {
  if (IsZephEdition(Run().EditionNo)) VQ_Label->SetVisible(true);
  FormL(*this, kSection);
  // Brings the CD count, its labels and button 10 in line with box 0 without waiting for a click.
  Check0_Click(0);
  // Stays -1 unless OK goes through and stores its selection word, which is never 0. A caller can
  // thus tell a plain close from a choice.
  Cancel = -1;
}

void M002F::FormUnload(bool&) {
  // The timers are stopped first so that no tick reaches the form once it is unloaded.
  SetTimerEnabled(*Timer1, false);
  SetTimerEnabled(*Timer2, false);
  FormU(*this, kSection);
  ForgetFormActivation(this);
}

void M002F::FormResize() {
  if (WindowState() != kWindowNormal) return;
  FormMinSize(*this, 4700, 7000);
  // The panels fill the client area; the right one keeps its width.
  const double width = ScaleWidth(), height = ScaleHeight();
  // Clamped so that a window narrower than the right panel gives the left one width 0, not a
  // negative width. At the designed 6885 it gets 6885 - 1675 = 5210.
  const double right = std::max(0.0, width - kRightPanelWidth);
  VSE(10).Move(0, 0, right, height);
  VSEP->Move(right, 0, kRightPanelWidth, height);
}

void M002F::FormActivate() {
  // An activation can arrive here or through the queued call in showEvent; in both places the
  // answer of NoteFormActivated decides whether Activate runs.
  if (NoteFormActivated(this)) Activate();
}

void M002F::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  if (event->spontaneous()) return;
  // A shown form is the tool's active form, whether or not the window system
  // gives its window the focus (a start in the background, no window manager).
  QPointer<M002F> self(this);
  // Queued so that showing is finished before Activate possibly presses OK; the form may be
  // deleted or hidden again by then.
  QTimer::singleShot(0, this, [self] {
    if (self && self->isVisible() && NoteFormActivated(self)) self->Activate();
  });
}

void M002F::Activate() {
  std::string txt = Trim(ProcessCommandText());
  if (IsZephEdition(Run().EditionNo)) {
    // The word is taken out where it stands: cutting the first fourteen
    // characters lost the run mode when the word came after it.
    if (HasStartMenuHide(txt)) txt = WithoutStartMenuHide(txt);
    TraceLog(",[M002F Activate]txt=" + txt);
  }
  const long mode = CommandNumber(txt);
  // These three modes press OK without the user, and the form is disabled meanwhile. If OK is
  // refused, MessageStep enables it again. Any other number leaves the form waiting for input.
  if (mode == -2 || mode == -4 || mode == -5) {
    SetEnabled(false);
    TraceLog(",[M0002F]Form_Activate：" + Str(mode));
    gintRetry = 0;
    VSEBtn_MouseUp(0, 0, 0, 0, 0);
  }
}

// ---------------------------------------------------------------- views

void M002F::SetSelectionControlsVisible(bool visible) {
  // Box 4 is missing from the list on purpose of the rule below: it is hidden with the others but
  // not shown again with them.
  for (int i : {0, 1, 2, 3, 5}) Check0(i).SetVisible(visible);
  if (!visible) Check0(4).SetVisible(false);
  Label(0).SetVisible(visible);
  Label(1).SetVisible(visible);
  ImNumber(0).SetVisible(visible);
  // A detailButton of 0 means that the kind has no such button. Without the test, VSEBtn(0), the
  // OK button, would be hidden along with the rest.
  for (const KindRow& row : kKindTable)
    if (row.detailButton) VSEBtn(row.detailButton).SetVisible(visible);
  VQ_Label->SetVisible(visible);
}

void M002F::PaintPanels(VbColorValue color) {
  VSE(10).SetBackColor(color);
  VSEP->SetBackColor(color);
}

void M002F::ShowPreparingView() {
  // Replaces the selection controls by the waiting labels and the clip; ReturnToSelectionView
  // swaps them back.
  SetSelectionControlsVisible(false);
  Label(2).SetVisible(true);
  Label(3).SetVisible(true);
  SetCaption("ﾒﾝﾃﾅﾝｽの準備");
  PaintPanels(vbcolor::kHighlightText);
  Animation1->SetVisible(true);
  Animation1->Open(Run().AppDir + "/Wait.avi");
  Animation1->SetAutoPlay(true);
}

void M002F::ReadyStoppedAnimation() {
  // Loads the same clip as the preparing view, but hidden and without automatic play.
  Animation1->SetVisible(false);
  Animation1->Open(Run().AppDir + "/Wait.avi");
  Animation1->SetAutoPlay(false);
}

void M002F::ReturnToSelectionView() {
  // The form may still be disabled from an automatic run, so it is enabled before the selection
  // controls come back.
  SetEnabled(true);
  Animation1->SetAutoPlay(false);
  Animation1->Stop();
  Animation1->SetVisible(false);
  SetSelectionControlsVisible(true);
  Label(2).SetVisible(false);
  Label(3).SetVisible(false);
  PaintPanels(vbcolor::kButtonFace);
}

// ---------------------------------------------------------------- check boxes

void M002F::Check0_Click(int index) {
  // Exists is asked first, so an unknown index counts as not ticked and reaches the report in the
  // second switch instead of a failing element access.
  const bool ticked = Check0.Exists(index) && Check0(index).Value() == 1;
  if (ticked) {
    switch (index) {
      case 0: case 1: case 2: case 3: case 5:
        // Box 4 and the other boxes exclude each other: ticking one of them clears 4, and ticking
        // 4 clears them all. Should SetValue raise Click in turn, that call finds its box unticked
        // and changes no other box.
        Check0(4).SetValue(0);
        break;
      case 4:
        for (int other : {0, 1, 2, 3, 5}) Check0(other).SetValue(0);
        break;
      default:
        ReportUnexpectedSelect("qxdm002", 1, "check0_click", "index", Str(index));
    }
  }
  // Runs for ticked and cleared boxes alike, so that a row's button follows its box both ways.
  switch (index) {
    case 0: {
      const VbColorValue fore = ticked ? vbcolor::kButtonText : vbcolor::kGrayText;
      Label(0).SetForeColor(fore);
      Label(1).SetForeColor(fore);
      ImNumber(0).SetEnabled(ticked);
      VSEBtn(10).SetEnabled(ticked);
      break;
    }
    case 1: case 2: case 3: case 5:
      // Box 3 controls button 13 and box 5 controls button 15.
      VSEBtn(10 + index).SetEnabled(ticked);
      break;
    case 4:
      break;
    default:
      ReportUnexpectedSelect("qxdm002", 2, "check0_click", "index", Str(index));
  }
}

long M002F::SelectionWord() {
  long word = 0;
  // Box i has the weight 2 to the power i: boxes 0 and 5 ticked give 1 + 32 = 33.
  for (int i = 0; i <= 5; ++i) word += (1L << i) * Check0(i).Value();
  return word;
}

// ---------------------------------------------------------------- buttons

void M002F::VSEBtn_KeyDown(int index, int keyCode, int shift) {
  // Button 0 at position 0, 0 stands for a press without the mouse; Activate presses OK with the
  // same values.
  if (KeyDownPresses(keyCode, shift)) VSEBtn_MouseUp(index, 0, 0, 0, 0);
}

void M002F::VSEBtn_KeyUp(int index, int keyCode, int shift) {
  if (KeyUpPresses(keyCode, shift)) VSEBtn_MouseUp(index, 0, 0, 0, 0);
}

void M002F::VSEBtn_MouseDown(int, int, int, double, double) {}

void M002F::VSEBtn_MouseUp(int index, int button, int, double x, double y) {
  // No exception may leave a Qt event handler, so errors become message 0. RuntimeError is caught
  // first to show its own number; other standard exceptions appear under kInvalidCall.
  try {
    if (!ButtonReleaseActs(VSEBtn, index, button, x, y)) return;
    switch (index) {
      case 1:
        TraceLog(",[M002F]VSEBtn_MouseUp(" + Str(index) + ")");
        Unload();
        break;
      case 13:
        FolderChoose(3, gstrBak);
        break;
      case 10: case 11: case 12: case 15:
        DetailButton(index);
        break;
      case 0:
        OkAction();
        break;
      default:
        ReportUnexpectedSelect("qxdm002", 4, "vsebtn_mouseup", "index", Str(index));
    }
  } catch (const RuntimeError& e) {
    MessageStep(0, Str(e.Number()) + ": " + e.Description());
  } catch (const std::exception& e) {
    MessageStep(0, Str(err::kInvalidCall) + ": " + e.what());
  }
}

bool M002F::DetailSettingsUnderWay() {
  // A start is under way while either timer runs or the pause before the next detail settings
  // lasts.
  if (!TimerEnabled(*Timer1) && !TimerEnabled(*Timer2) && !pausingBeforeNext_) return false;
  // With its window open a press names it (messages 10 and 11) as always.
  return !StartedDetailWindow();
}

void M002F::DetailButton(int index) {
  // Without this, a second press before the started program has opened its window would start the
  // program again.
  if (DetailSettingsUnderWay()) return;
  TraceLog(",[M002F]VSEBtn_MouseUp(" + Str(index) + ")");
  TraceLog(",[M002F]詳細設定ボタン　レジストリクリア：Modw = 0");
  SaveQuietly("mainte", "Modw", "0");

  if (const WindowHandle open = StartedDetailWindow()) {
    // mintsho equals the button number only if this button made the start. After a start by OK it
    // is negative, so message 10 appears even for the same kind.
    if (mintsho == index)
      MessageStep(11, KindNameOfButton(index) + "の詳細設定は既に開いています。", open);
    else
      MessageStep(10, KindNameOfMintsho() + "の詳細設定が開いています。閉じてから再度実行してください。", open);
    return;
  }

  std::string parameter;
  switch (index) {
    case 10: parameter = "s1"; break;
    case 11: parameter = "s2"; break;
    case 12: parameter = "s0"; break;
    case 15: parameter = "s6"; break;
    default:
      ReportUnexpectedSelect("qxdm002", 3, "vsebtn_mouseup", "index", Str(index));
  }
  // The last digit of the button number is the folder's index: 10 gives 0, 12 gives 2 and 15 gives
  // 5.
  const std::string folder = prpDir(index % 10);
  TraceLog(",[M002F BtnMouseUp]　QXS起動：" + QxsPath() + "　ﾊﾟﾗﾒｰﾀ:" + parameter + " " + folder);
  // Cleared before the start and not after it, so that a digit written by the new run cannot be
  // wiped.
  ClearCompletionReport();
  const long result = ShellOpen(QxsPath(), parameter + " " + folder, show_state::kNormal);
  // mintsho and the timer change only after a successful start; a failed one leaves the earlier
  // record in place.
  if (result > 31) {
    NoteStarted();
    mintsho = static_cast<short>(index);
    SetTimerEnabled(*Timer1, true);
  } else {
    MessageStep(1, "No." + Str(result) + "：\r詳細設定の起動に失敗しました。\r少し間をあけてから、再度実行してください。");
  }
}

void M002F::OkAction() {
  // The replays of OK come when nothing is under way: the end watch replays
  // after the pause, a forced restart stops the start watch first.
  if (DetailSettingsUnderWay()) return;
  const int index = 0;
  TraceLog(",[M002F]VSEBtn_MouseUp(" + Str(index) + ")");
  if (!gMeinte) {
    TraceLog(",[M002F]gMeinte=" + Str(index) + "　レジストリクリア：Modw = 0");
    SaveQuietly("mainte", "Modw", "0");
  } else {
    TraceLog(",[M002F]gMeinte=" + Str(index) + "　レジストリクリアなし");
  }
  const bool vq = IsVqMaintenanceEdition(Run().EditionNo);
  // Preset to 0 so that the return for an open detail window does not leave an earlier 1 behind.
  if (vq) SaveQuietly("VQMainte", "Tiku", "0");

  if (const WindowHandle open = StartedDetailWindow()) {
    MessageStep(10, KindNameOfMintsho() + "の詳細設定が開いています。閉じてから再度実行してください。", open);
    return;
  }

  const long word = SelectionWord();
  // A 1 needs the edition and both boxes 0 and 5: word 33 gives 1, while word 32 gives 0.
  SaveQuietly("VQMainte", "Tiku", vq && (word & 1) && (word & 32) ? "1" : "0");
  if (word == 0) {
    MessageStep(2, "処理を選択してください。");
    return;
  }
  // The count matters only with box 0 ticked; other selections pass with a count of 0.
  if ((word & 1) && ImNumber(0).Value() < 1) {
    MessageStep(3, "標準改訂のCDの枚数を入力してください。");
    return;
  }
  // Each pass of OK starts at most one kind, and OK has to be pressed again until none is left.
  // With word 5 and mintShoDone 1, a row with bit 1 is passed over and one with bit 4 is started.
  for (MaintenanceKind kind : kDetailedKinds) {
    const KindRow& row = RowOf(kind);
    if ((word & row.bit) && !(mintShoDone & row.bit)) {
      StartDetailFromOk(row.digit, row.checkBox);
      return;
    }
  }
  TraceLog(",[M002F_VSEBtn_MouseUp]Screen.MousePointer=0");
  // Takes back the pointer that StartDetailFromOk sets for the time of the detail settings.
  TheDialogs().SetMousePointer(0);
  // Both results are stored before Unload, so they are in place when the form's closing is
  // noticed.
  Cancel = static_cast<short>(word);
  gintCD = static_cast<short>(ImNumber(0).Value());
  Unload();
}

void M002F::StartDetailFromOk(int digit, int folderIndex) {
  // The letter c goes with a start by OK, where the detail buttons pass s; the digit names the
  // kind in both cases.
  const std::string parameter = "c" + Str(digit);
  const std::string folder = prpDir(folderIndex);
  TraceLog(",[M002F_VSEBtn_MouseUp_Shosai]Screen.MousePointer=11");
  TheDialogs().SetMousePointer(11);
  TraceLog(",[M002F BtnMouseUp]　QXS起動：" + QxsPath() + " ﾊﾟﾗﾒｰﾀ:" + parameter + " " + folder);
  RunLog(0, "[M002F BtnMouseUp]　S起動：" + parameter + " " + folder);
  ClearCompletionReport();
  long result = ShellOpen(QxsPath(), parameter + " " + folder, show_state::kNormal);
  // A first failure ends qxs.exe by its process name and tries once more. After a second failure
  // the message appears, with mintsho unchanged and Timer1 not started.
  if (result < 32) {
    RunLog(0, "[M0002F]詳細設定起動失敗(" + Str(result) + ")→QXS強制終了[" + parameter + "]");
    ProcessKill("qxs.exe");
    TraceLog(",[M002F BtnMouseUp]　2回目QXS起動：" + QxsPath() + " ﾊﾟﾗﾒｰﾀ:" + parameter + " " + folder);
    RunLog(0, "[M002F BtnMouseUp]　2回目 S起動：" + parameter + " " + folder);
    result = ShellOpen(QxsPath(), parameter + " " + folder, show_state::kNormal);
    if (result < 32) {
      MessageStep(1, "No." + Str(result) + "：\r詳細設定の起動に失敗しました。\r少し間をあけてから、再度実行してください。");
      return;
    }
  }
  NoteStarted();
  // Negative for a start by OK. The added 1 keeps digit 0 usable: it gives -1, and digit 6 gives
  // -7.
  mintsho = static_cast<short>(-(digit + 1));
  SetTimerEnabled(*Timer1, true);
  // Looks at the started program at once instead of waiting 500 ms for the first tick.
  Timer1_Timer();
}

long M002F::WriteMainteKey(int key, const std::string& value) {
  // The value has to be in Aw before the call, since Registry is given only the form and the key.
  Aw(key) = value;
  ErrorTriple e(false, "");
  Registry(this, "Mainte", Str(key), kRegistryWrite, e);
  return e.erc;
}

void M002F::ClearCompletionReport() {
  // The detail-settings program writes its kind digit only when it finishes
  // normally; a digit left from before would make a cancelled run count.
  WriteMainteKey(51, "");
}

std::string M002F::KindNameOfMintsho() {
  // Each kind has two codes, the button number for a start by its detail button and -(digit + 1)
  // for one by OK. So 10 and -2 name the same kind.
  switch (mintsho) {
    case 10: case -2: return "標準改訂";
    case 11: case -3: return "単価改訂";
    case 12: case -1: return "差分更新";
    case 15: case -7: return "地区更新";
    default:
      ReportUnexpectedSelect("qxdm002", 5, "vsebtn_mouseup", "mintsho", Str(mintsho));
      return "";
  }
}

void M002F::MessageStep(int code, const std::string& text, WindowHandle window) {
  if (IsZephEdition(Run().EditionNo)) {
    SetEnabled(true);
    // Code 1 means that the program did not start, so there is nothing to wait for and the
    // selection returns.
    if (code == 1) ReturnToSelectionView();
  }
  TheDialogs().SetMousePointer(0);
  TheDialogs().Beep();
  MessageBoxSpec box;
  box.text = text + "[" + Str(code) + ":M002F_Mup]";
  box.title = "確認";
  box.icon = MsgIcon::Exclamation;
  box.buttons = MsgButtons::OK;
  TheDialogs().MessageBox(box);
  // Elsewhere a failed automatic OK would leave the form disabled with no
  // way out; after the message it takes input again.
  SetEnabled(true);
  // Codes 10 and 11 concern a detail window that is already open; it is brought up after the
  // message, so that the user can finish or close it.
  if ((code == 10 || code == 11) && window) ShowWindowNormal(window);
}

}  // namespace qxd
