/*
 * Builds a small dialog from a request and brings its endings together in done(). The buttons get
 * there through accept and reject, the close box through closeEvent, which counts as acceptance.
 * There a flag lets the completion callback run at most once, before the base class announces that
 * the dialog has finished.
 */
#include "suite/qxs/detail_window.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxd::qxs {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString ModeText(const Request& r) {
  switch (r.mode) {
    case Mode::Settings:
      return QStringLiteral("詳細設定");
    case Mode::Confirm:
      return QStringLiteral("詳細設定(確認)");
    case Mode::Automatic:
      return QStringLiteral("自動実行");
  }
  return {};
}

}  // namespace

DetailWindow::DetailWindow(const Request& request) {
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  setObjectName("QxsDetailWindow");
  auto* layout = new QVBoxLayout(this);
  // For kind '1' in settings mode the label reads "詳細設定：標準改訂 (1)".
  auto* kind = new QLabel(ModeText(request) + QStringLiteral("：") + Q(KindName(request.kind)) +
                          QStringLiteral(" (") + QChar(request.kind) + QStringLiteral(")"));
  kind->setObjectName("kind");
  auto* folder = new QLabel(QStringLiteral("フォルダ：") + Q(request.folder));
  folder->setObjectName("folder");
  layout->addWidget(kind);
  layout->addWidget(folder);
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(420, 160);
  move(120, 120);
}

// QDialog's own handler would reject the dialog, and the callback would then be skipped.
void DetailWindow::closeEvent(QCloseEvent* event) {
  // Closing the window is a normal end, as OK is.
  event->accept();
  done(QDialog::Accepted);
}

void DetailWindow::done(int result) {
  if (!finished_) {
    // Set before the callback, so a second done(), even one made from inside it, cannot report
    // again.
    finished_ = true;
    if (result == QDialog::Accepted && onCompleted) onCompleted();
  }
  // Emits finished, which main connects to quit; the callback must have run by then.
  QDialog::done(result);
}

}  // namespace qxd::qxs
