// M002F, the processing selection form "ﾒﾝﾃﾅﾝｽ(処理の選択)": one check box per
// kind of maintenance data found, the detail settings of each kind in the
// suite's detail-settings program QXS.EXE, the CD count of a standard
// revision, OK and Cancel. OK walks through the detail settings still pending
// (each end of the detail-settings program replays it) and then hands the
// selection word back in Cancel.
//
// Two timers watch the detail-settings program by its window title, counting
// only the windows of the program this form started (and of the programs that
// one started): Timer1 waits for the window to appear (and, in the editions
// the companion product launches, kills and restarts a program whose window
// does not come), Timer2 waits for it to go and collects the completion report
// "Mainte.End". A program that ended before its window was seen is taken as
// ended there and then. Their
// tick procedures are public so that the supervision can be driven tick by
// tick.
#pragma once

#include <QTimer>
#include <array>
#include <string>

#include "engine/views.h"
#include "forms/widgets/animation.h"
#include "forms/widgets/check_box.h"
#include "forms/widgets/control_array.h"
#include "forms/widgets/elastic_button.h"
#include "forms/widgets/elastic_panel.h"
#include "forms/widgets/form.h"
#include "forms/widgets/label.h"
#include "forms/widgets/number_box.h"
#include "platform/windows.h"

namespace qxd {

// Title of the detail-settings program's window.
inline constexpr const char* kDetailSettingsTitle = "ﾒﾝﾃﾅﾝｽ(詳細設定)";

// Forced restarts of the detail-settings program: 0 when idle.
extern long gintRetry;

class M002F : public Form {
  Q_OBJECT
 public:
  M002F();

  // Results: -1 (cancelled or closed), else the selection word of the accepted OK.
  short Cancel = -1;
  short gintCD = 0;     // the CD count at the accepted OK
  std::string gstrBak;  // backup folder of the system update
  bool gMeinte = false; // true while the OK action is replayed after the detail settings

  // Which detail settings was started last: the button index 10, 11, 12, 15,
  // or -(digit + 1) when the OK action started it; 0 before any start.
  short mintsho = 0;
  // The selection-word bits of the kinds whose detail settings reported completion.
  short mintShoDone = 0;
  // Ticks of Timer1 without the window.
  short mintCnt = 0;

  // Loads the form with the boxes of the kinds found enabled, those to tick
  // ticked (the add-in update's alone), each kind's folder and the CD count 1.
  void Fill(const KindChoiceRequest& request);

  // The data folder of check box index (0..5); another index is the subscript error 9.
  std::string prpDir(int index) const;
  void SetPrpDir(int index, const std::string& folder);

  ControlArray<ElasticPanel> VSE{"VSE"};  // VSE(10), the left panel
  ElasticPanel* VSEP = nullptr;           // the right panel with OK and Cancel
  ControlArray<ElasticButton> VSEBtn{"VSEBtn"};  // 0 OK, 1 Cancel, 10..13, 15 detail
  ControlArray<CheckBox> Check0{"Check0"};
  ControlArray<qxd::Label> Label{"Label"};  // 0 "送付CD", 1 "枚", 2 and 3 preparing view
  ControlArray<NumberBox> ImNumber{"ImNumber"};
  qxd::Label* VQ_Label = nullptr;
  AnimationPlayer* Animation1 = nullptr;
  QTimer* Timer1 = nullptr;  // 500 ms, the start watch
  QTimer* Timer2 = nullptr;  // 1000 ms, the end watch

  // Handlers with the signatures of the controls' events (x, y in twips).
  void Check0_Click(int index);
  void VSEBtn_KeyDown(int index, int keyCode, int shift);
  void VSEBtn_KeyUp(int index, int keyCode, int shift);
  void VSEBtn_MouseDown(int index, int button, int shift, double x, double y);
  void VSEBtn_MouseUp(int index, int button, int shift, double x, double y);
  void Timer1_Timer();
  void Timer2_Timer();

  // The views. The handler of the maintenance data shows the preparing view
  // (selection hidden, "\Wait.avi" of AppDir playing) when the companion
  // product started the tool, and otherwise readies the clip without playing
  // it; a failure of the clip is a RuntimeError for that handler.
  void ShowPreparingView();
  void ReadyStoppedAnimation();
  // Back from the preparing view to the selection: enabled, animation stopped
  // and hidden, the selection controls shown, both panels in the button face.
  void ReturnToSelectionView();

  static void SetTimerEnabled(QTimer& timer, bool enabled);
  static bool TimerEnabled(const QTimer& timer) { return timer.isActive(); }

 protected:
  void FormLoad() override;
  void FormUnload(bool& cancel) override;
  void FormResize() override;
  void FormActivate() override;
  void showEvent(QShowEvent* event) override;

 private:
  static constexpr double kRightPanelWidth = 1675;
  // The parts of the design.
  void AddKindRows(ElasticPanel& vse);
  void AddCdCount(ElasticPanel& vse);
  void AddPreparingView(ElasticPanel& vse);
  void ConnectEvents();

  // The Activate handler: runs when this form becomes the active form of the
  // tool (shown, or coming from another of its forms).
  void Activate();
  // The OK action (the mouse-up of VSEBtn(0)).
  void OkAction();
  void DetailButton(int index);
  // The detail-settings start of the OK action.
  void StartDetailFromOk(int digit, int folderIndex);
  // Sets Aw(key) to value and writes key of section "Mainte" without a
  // message; the error code of the write.
  long WriteMainteKey(int key, const std::string& value);
  // Empties the completion report "Mainte.End" before a start, so that the
  // report of an earlier run does not count for this one.
  void ClearCompletionReport();
  // Shows message code with text; window is the detail-settings window
  // found (restored after codes 10 and 11).
  void MessageStep(int code, const std::string& text, WindowHandle window = 0);
  std::string KindNameOfMintsho();
  // The supervision's give-up when the window never came.
  void SupervisionFailed();
  // The window of the detail-settings program this form started, or 0.
  WindowHandle StartedDetailWindow();
  // Whether the program this form started last has ended.
  bool StartedProgramEnded();
  // Records the program a successful start made.
  void NoteStarted();
  // The end watch's work once the program's window has gone (or the program
  // ended before it was seen): the completion report, the replayed OK.
  void DetailSettingsEnded();
  // A program started by the OK action that ended without its report: in a
  // run that no one steers (automatic and scheduled starts) it is started
  // again a bounded number of times, then the maintenance is given up.
  void EndedWithoutReport();
  bool AutomaticRun() const;
  void GiveUpDetailSettings();
  // True while a detail-settings program started here has not shown its
  // window yet, or has closed it and the end watch has not yet taken its end
  // (including the pause before the next kind), and no such window is open: a
  // press of OK or of a detail button then would start a second program.
  bool DetailSettingsUnderWay();
  // The box of a failed start watch, or of a run-time error in Timer1.
  void ShowTimer1Failure(const std::string& text);
  long SelectionWord();
  void SetSelectionControlsVisible(bool visible);
  void PaintPanels(VbColorValue color);

  std::array<std::string, 6> mstrDir;
  // The error code of the last settings access of the running tick.
  long lastSettingsErc_ = 0;
  // Set from the end of a detail-settings program started by OK until the
  // replayed OK runs.
  bool pausingBeforeNext_ = false;
  // The process of the detail-settings program started last (0 before any).
  long startedPid_ = 0;
  // Programs started by OK that ended without their report since the last report.
  int endsWithoutReport_ = 0;
};

}  // namespace qxd
