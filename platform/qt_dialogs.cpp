#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>

#include "platform/dialogs.h"

namespace qxd {
namespace {

std::function<QWidget*()>& OwnerSource() {
  static std::function<QWidget*()> source;
  return source;
}

QWidget* Owner() {
  if (OwnerSource())
    if (QWidget* owner = OwnerSource()()) return owner;
  return QApplication::activeWindow();
}

QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonDef {
  const char* caption;
  QMessageBox::ButtonRole role;
  int answer;
};

std::vector<ButtonDef> ButtonsOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::OK: return {{"OK", QMessageBox::AcceptRole, answer::kOK}};
    case MsgButtons::OKCancel:
      return {{"OK", QMessageBox::AcceptRole, answer::kOK}, {"キャンセル", QMessageBox::RejectRole, answer::kCancel}};
    case MsgButtons::AbortRetryIgnore:
      return {{"中止(&A)", QMessageBox::RejectRole, answer::kAbort},
              {"再試行(&R)", QMessageBox::AcceptRole, answer::kRetry},
              {"無視(&I)", QMessageBox::AcceptRole, answer::kIgnore}};
    case MsgButtons::YesNoCancel:
      return {{"はい(&Y)", QMessageBox::YesRole, answer::kYes},
              {"いいえ(&N)", QMessageBox::NoRole, answer::kNo},
              {"キャンセル", QMessageBox::RejectRole, answer::kCancel}};
    case MsgButtons::YesNo:
      return {{"はい(&Y)", QMessageBox::YesRole, answer::kYes}, {"いいえ(&N)", QMessageBox::NoRole, answer::kNo}};
    case MsgButtons::RetryCancel:
      return {{"再試行(&R)", QMessageBox::AcceptRole, answer::kRetry},
              {"キャンセル", QMessageBox::RejectRole, answer::kCancel}};
  }
  return {{"OK", QMessageBox::AcceptRole, answer::kOK}};
}

// A box that, like the system's, cannot be closed by Escape or the window's
// close button when none of its buttons cancels (Yes/No, Abort/Retry/Ignore).
class Box : public QMessageBox {
 public:
  explicit Box(QWidget* owner) : QMessageBox(owner) {}
  bool closable = true;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!closable && event->matches(QKeySequence::Cancel)) return;
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (!closable) {
      event->ignore();
      return;
    }
    QMessageBox::closeEvent(event);
  }
};

class QtDialogsImpl : public Dialogs {
 public:
  int MessageBox(const MessageBoxSpec& spec) override {
    if (!qApp) return answer::kCancel;
    // On the heap: an owner that goes away while the box is open takes the box with it.
    QPointer<Box> box = new Box(Owner());
    box->setIcon(ToQt(spec.icon));
    box->setWindowTitle(QString::fromStdString(spec.title.empty() ? kDefaultBoxTitle : spec.title));
    // The text is shown as it is ("<" is no markup); CR, LF and CR LF break lines.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(spec.text));
    std::vector<std::pair<QAbstractButton*, int>> map;
    QAbstractButton* escape = nullptr;
    for (const auto& def : ButtonsOf(spec.buttons)) {
      QAbstractButton* button = box->addButton(QString::fromUtf8(def.caption), def.role);
      map.emplace_back(button, def.answer);
      if (def.answer == answer::kCancel) escape = button;
    }
    box->setDefaultButton(static_cast<QPushButton*>(map.front().first));
    if (spec.help) {
      // No help file is attached: the Help button neither closes the box nor opens anything.
      QAbstractButton* help = box->addButton("ヘルプ", QMessageBox::HelpRole);
      QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
    }
    // Escape answers Cancel, or OK when OK is the only answer; otherwise it does nothing.
    if (!escape && map.size() == 1) escape = map.front().first;
    box->setEscapeButton(escape);
    box->closable = escape != nullptr;
    // A box closed some other way answers as Escape would (or with its last button).
    int unanswered = map.back().second;
    for (const auto& [button, code] : map)
      if (button == escape) unanswered = code;
    box->exec();
    if (!box) return unanswered;
    int answered = box->clickedButton() ? map.back().second : unanswered;
    for (const auto& [button, code] : map)
      if (button == box->clickedButton()) answered = code;
    delete box;
    return answered;
  }
  void Beep() override {
    if (qApp) QApplication::beep();
  }
  std::string ChooseFolder(const std::string& prompt, const std::string& start) override {
    if (!qApp) return {};
    const QString dir = QFileDialog::getExistingDirectory(Owner(), QString::fromStdString(prompt),
                                                          QString::fromStdString(start), QFileDialog::ShowDirsOnly);
    return dir.toStdString();
  }
  void SetMousePointer(int pointer) override {
    if (!qApp) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    if (pointer == 11) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
};

}  // namespace

void SetDialogOwner(std::function<QWidget*()> owner) { OwnerSource() = std::move(owner); }

Dialogs& QtDialogs() {
  static QtDialogsImpl dialogs;
  return dialogs;
}

Port<Dialogs>& DialogsPort() {
  static Port<Dialogs> port(QtDialogs());
  return port;
}

}  // namespace qxd
