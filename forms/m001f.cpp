/*
 * Runs one file transfer behind a progress window. The first show queues Activate, which calls
 * M001Down with the form itself as the host and unloads the form when that call returns. Meanwhile
 * the session works through the host methods for the list, the progress and the labels, and Pump
 * and Wait keep the window's events served. That is how a cancel press or a close can set Cancel
 * in the middle of the session.
 */
#include "forms/m001f.h"

#include <QApplication>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <limits>

#include "forms/button_rules.h"
#include "forms/icons.h"
#include "forms/widgets/twips.h"
#include "log/run_state.h"
#include "net/m001down.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace qxd {

namespace {

constexpr long kInvalidPropertyValue = 380;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

M001F::M001F() : Form("M001F") {
  Form::SetCaption("ｺﾋﾟｰしています");
  SetBorderStyle(BorderStyle::FixedDialog);
  SetStartUpPosition(StartUpPosition::CenterScreen);
  SetClientSize(6300, 3000);

  VSE = new ElasticPanel(this);
  VSE->SetName("VSE");
  VSE->Move(0, 0, 6300, 3000);

  Animation = new AnimationPlayer(VSE);
  Animation->SetName("Animation");
  Animation->Move(240, 120, 4800, 750);
  Animation->SetCenter(true);

  ProgressBar = new QProgressBar(VSE);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setTextVisible(false);
  ProgressBar->setRange(0, 1);
  ProgressBar->setValue(0);
  ProgressBar->setGeometry(TwipsToPixelsX(240), TwipsToPixelsY(960), TwipsToPixelsX(5820), TwipsToPixelsY(255));

  qxd::Label& info = Label.Add(0, VSE);
  info.SetCaption("ﾌｧｲﾙ情報");
  info.SetBackStyle(0);
  info.Move(240, 1320, 5820, 1050);

  ElasticButton& cancel = VSEBtn.Add(0, VSE);
  cancel.SetCaption("ｷｬﾝｾﾙ");
  cancel.Move(4500, 2490, 1560, 375);

  for (int i = 0; i < 2; ++i) {
    LBox[static_cast<std::size_t>(i)] = new QListWidget(VSE);
    LBox[static_cast<std::size_t>(i)]->setObjectName(QString("LBox%1").arg(i));
    LBox[static_cast<std::size_t>(i)]->hide();
  }

  SetIcon(ToolIcon());

  connect(&cancel, &ElasticButton::KeyDown, this, &M001F::VSEBtn_KeyDown);
  connect(&cancel, &ElasticButton::KeyUp, this, &M001F::VSEBtn_KeyUp);
  connect(&cancel, &ElasticButton::MouseDown, this, &M001F::VSEBtn_MouseDown);
  connect(&cancel, &ElasticButton::MouseUp, this, &M001F::VSEBtn_MouseUp);
}

void M001F::FormLoad() {
  Cancel = false;
  Txt1.clear();
}

void M001F::FormUnload(bool& cancel) {
  // Without a session the unload goes ahead; this is also the way taken by the Unload at the end
  // of Activate.
  if (!working_) return;
  // Closing the window while the session runs is the cancel button; the form
  // unloads when the session has ended.
  RequestCancel();
  cancel = true;
}

void M001F::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  // activated_ is not reset anywhere, so another session needs a new form object.
  if (event->spontaneous() || activated_) return;
  activated_ = true;
  QPointer<M001F> self(this);
  // Queued so that the show event returns before the long call starts. By then the form may have
  // been deleted or unloaded, hence both tests.
  QTimer::singleShot(0, this, [self] {
    if (self && self->Loaded()) self->Activate();
  });
}

void M001F::Activate() {
  working_ = true;
  M001Down(*this, Lab2);
  // Has to come before Unload: with working_ still true, FormUnload would veto the unload and ask
  // for a cancel instead.
  working_ = false;
  Animation->Stop();
  Unload();
}

void M001F::VSEBtn_KeyDown(int index, int keyCode, int shift) {
  if (KeyDownPresses(keyCode, shift)) VSEBtn_MouseUp(index, 0, 0, 0, 0);
}

void M001F::VSEBtn_KeyUp(int index, int keyCode, int shift) {
  if (KeyUpPresses(keyCode, shift)) VSEBtn_MouseUp(index, 0, 0, 0, 0);
}

void M001F::VSEBtn_MouseDown(int, int, int, double, double) {}

void M001F::VSEBtn_MouseUp(int index, int button, int, double x, double y) {
  if (ButtonReleaseActs(VSEBtn, index, button, x, y)) RequestCancel();
}

void M001F::RequestCancel() {
  // Set before the wake, so that the session finds the flag when its wait ends.
  Cancel = true;
  wait_.Wake();
}

void M001F::Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void M001F::StartAnimation() {
  Animation->Open(ResolvePath(Run().AppDir + "/Filecopy.avi"));
  Animation->SetAutoPlay(true);
  Animation->Play();
}

void M001F::ClearList() {
  LBox[1]->clear();
  LBox[0]->clear();
}

void M001F::AddListEntry(const std::string& name, const std::string& kilobytes) {
  // Both boxes must grow together: row i of each describes the same file, and ListCount looks at
  // the names alone.
  LBox[0]->addItem(Q(name));
  LBox[1]->addItem(Q(kilobytes));
}

int M001F::ListCount() const { return LBox[0]->count(); }

std::string M001F::ListName(int i) const {
  // item() gives null for a row outside the list, negative rows included; that becomes a runtime
  // error.
  const QListWidgetItem* item = LBox[0]->item(i);
  if (!item) throw RuntimeError(err::kInvalidCall);
  return item->text().toStdString();
}

std::string M001F::ListKilobytes(int i) const {
  const QListWidgetItem* item = LBox[1]->item(i);
  if (!item) throw RuntimeError(err::kInvalidCall);
  return item->text().toStdString();
}

void M001F::SetProgressMax(std::int64_t kilobytes) {
  // The bar works with int, so a total above 2147483647 kB is refused instead of being cut by the
  // cast below.
  if (kilobytes < 0 || kilobytes > std::numeric_limits<int>::max()) throw RuntimeError(kInvalidPropertyValue, "プロパティの値が不正です。");
  progressMax_ = kilobytes;
  // An empty range would make the bar a busy indicator: a total of 0 kB shows an empty bar.
  ProgressBar->setRange(0, static_cast<int>(std::max<std::int64_t>(kilobytes, 1)));
  ProgressBar->setValue(0);
  progressValue_ = 0;
}

void M001F::SetProgressValue(std::int64_t kilobytes) {
  // The bound is the total from SetProgressMax, which must be called first: until then only 0 is
  // accepted. With a total of 500, 500 passes and 501 throws.
  if (kilobytes < 0 || kilobytes > progressMax_) throw RuntimeError(kInvalidPropertyValue, "プロパティの値が不正です。");
  progressValue_ = kilobytes;
  ProgressBar->setValue(static_cast<int>(kilobytes));
}

void M001F::SetFileLabel(const std::string& text) { Label(0).SetCaption(text); }

}  // namespace qxd
