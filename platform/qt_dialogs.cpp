#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/dialogs.h"

namespace qxd {
namespace {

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

class QtDialogsImpl : public Dialogs {
 public:
  int MessageBox(const MessageBoxSpec& spec) override {
    if (!qApp) return answer::kCancel;
    QMessageBox box;
    box.setIcon(ToQt(spec.icon));
    box.setWindowTitle(QString::fromStdString(spec.title.empty() ? kDefaultBoxTitle : spec.title));
    box.setText(QString::fromStdString(spec.text));
    std::vector<std::pair<QAbstractButton*, int>> map;
    const auto defs = ButtonsOf(spec.buttons);
    for (const auto& def : defs) map.emplace_back(box.addButton(QString::fromUtf8(def.caption), def.role), def.answer);
    box.setDefaultButton(static_cast<QPushButton*>(map.front().first));
    QAbstractButton* help = spec.help ? box.addButton("ヘルプ", QMessageBox::HelpRole) : nullptr;
    // A box without a cancelling button answers Escape with its only button.
    box.setEscapeButton(map.back().first);
    while (true) {
      box.exec();
      QAbstractButton* clicked = box.clickedButton();
      if (help && clicked == help) continue;  // no help file is attached
      for (const auto& [button, code] : map)
        if (button == clicked) return code;
      return map.back().second;
    }
  }
  void Beep() override {
    if (qApp) QApplication::beep();
  }
  std::string ChooseFolder(const std::string& prompt, const std::string& start) override {
    if (!qApp) return {};
    const QString dir = QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString::fromStdString(prompt),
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

Dialogs& QtDialogs() {
  static QtDialogsImpl dialogs;
  return dialogs;
}

Port<Dialogs>& DialogsPort() {
  static Port<Dialogs> port(QtDialogs());
  return port;
}

}  // namespace qxd
