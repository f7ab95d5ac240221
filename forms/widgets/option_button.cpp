/*
 * Turns the radio button's toggling into Click and works around Qt's exclusive groups when an
 * option is cleared.
 */
#include "forms/widgets/option_button.h"

namespace qxd {

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent), Control(static_cast<QWidget&>(*this)) {
  SetBackColor(vbcolor::kButtonFace);
  SetForeColor(vbcolor::kButtonText);
  connect(this, &QRadioButton::toggled, this, [this](bool on) {
    // Moving from one option to another toggles both, but only the newly selected one reports.
    if (on) emit Click(Index());
  });
}

void OptionButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  setText(CaptionText(caption));
}

void OptionButton::SetValue(bool value) {
  if (value || !isChecked()) {
    setChecked(value);
    return;
  }
  // An exclusive group does not let its checked button be cleared directly.
  setAutoExclusive(false);
  // Clearing sends no Click, as the handler ignores the off state.
  setChecked(false);
  setAutoExclusive(true);
}

void OptionButton::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  // Only the caption is copied; the new option does not take over the selection.
  if (auto* option = dynamic_cast<const OptionButton*>(&from)) SetCaption(option->caption_);
}

}  // namespace qxd
