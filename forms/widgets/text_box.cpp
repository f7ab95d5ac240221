/*
 * Adds the control's index to the line edit's change and focus events.
 */
#include "forms/widgets/text_box.h"

namespace qxd {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent), Control(static_cast<QWidget&>(*this)) {
  SetBackColor(vbcolor::kWindowBackground);
  SetForeColor(vbcolor::kWindowText);
  connect(this, &QLineEdit::textChanged, this, [this] { emit Change(Index()); });
}

void TextBox::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  // Runs Change when the copied text differs from the present one.
  if (auto* box = dynamic_cast<const TextBox*>(&from)) setText(box->text());
}

void TextBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  emit GotFocus(Index());
}

void TextBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Also sent when the whole window loses activation, not just when another control takes the
  // focus.
  emit LostFocus(Index());
}

}  // namespace qxd
