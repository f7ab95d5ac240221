/*
 * Turns Qt's clicked signal into Click with the array index, and routes Enter through the same
 * signal.
 */
#include "forms/widgets/command_button.h"

#include <QKeyEvent>

namespace qxd {

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent), Control(static_cast<QWidget&>(*this)) {
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { emit Click(Index()); });
}

void CommandButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  setText(CaptionText(caption));
}

void CommandButton::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* button = dynamic_cast<const CommandButton*>(&from)) SetCaption(button->caption_);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
  // Keypad Enter arrives with KeypadModifier set, so that bit is masked out. A held key clicks
  // once, since its repeats go to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat() &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace qxd
