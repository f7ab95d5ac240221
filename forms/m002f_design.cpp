// The design of M002F: the kinds' rows (check box and detail button), the CD
// count, the preparing view, OK and Cancel, the timers and the events.
#include "engine/maintenance_kind.h"
#include "forms/m002f.h"

namespace qxd {

namespace {

// A kind's row on the left panel: its box, and its detail button at buttonTop.
struct RowDesign {
  MaintenanceKind kind;
  double left, top, width;
  double buttonTop;
};
// In the tab order of the boxes; the add-in update has no button.
constexpr RowDesign kRows[] = {
    {MaintenanceKind::SystemUpdate, 480, 705, 2700, 705},
    {MaintenanceKind::StandardRevision, 480, 1380, 1290, 1380},
    {MaintenanceKind::UnitPriceRevision, 480, 2025, 2700, 2025},
    {MaintenanceKind::DifferentialUpdate, 480, 2640, 2700, 2655},
    {MaintenanceKind::RegionDataUpdate, 480, 3240, 2700, 3240},
    {MaintenanceKind::AddinUpdate, 1440, 3600, 2700, 0},
};

}  // namespace

M002F::M002F() : Form("M002F") {
  SetCaption("ﾒﾝﾃﾅﾝｽ(処理の選択)");
  SetBorderStyle(BorderStyle::Sizable);
  SetClientSize(6885, 4185);

  ElasticPanel& vse = VSE.Add(10, this);
  vse.Move(0, 0, 5210, 4185);
  AddKindRows(vse);
  AddCdCount(vse);
  AddPreparingView(vse);

  VSEP = new ElasticPanel(this);
  VSEP->SetName("VSEP");
  VSEP->Move(5210, 0, kRightPanelWidth, 4185);
  ElasticButton& ok = VSEBtn.Add(0, VSEP);
  ok.SetCaption("OK");
  ok.Move(120, 120, 1455, 375);
  ElasticButton& cancel = VSEBtn.Add(1, VSEP);
  cancel.SetCaption("ｷｬﾝｾﾙ");
  cancel.Move(120, 600, 1455, 375);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(500);
  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  Timer2->setInterval(1000);
  ConnectEvents();
}

void M002F::AddKindRows(ElasticPanel& vse) {
  for (const RowDesign& d : kRows) {
    const KindRow& row = RowOf(d.kind);
    CheckBox& box = Check0.Add(row.checkBox, &vse);
    box.SetCaption(row.caption);
    box.Move(d.left, d.top, d.width, 375);
  }
  const int addin = RowOf(MaintenanceKind::AddinUpdate).checkBox;
  Check0(addin).SetVisible(false);
  Check0(addin).SetEnabled(false);

  for (const RowDesign& d : kRows) {
    const KindRow& row = RowOf(d.kind);
    if (!row.detailButton) continue;
    ElasticButton& button = VSEBtn.Add(row.detailButton, &vse);
    button.SetCaption("詳細設定");
    button.Move(3360, d.buttonTop, 1215, 375);
  }
}

void M002F::AddCdCount(ElasticPanel& vse) {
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
}

void M002F::AddPreparingView(ElasticPanel& vse) {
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
}

void M002F::ConnectEvents() {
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

}  // namespace qxd
