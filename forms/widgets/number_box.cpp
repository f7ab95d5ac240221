/*
 * Sets up a spin box as a plain number field and passes its value changes on as Change with the
 * control's index.
 */
#include "forms/widgets/number_box.h"

namespace qxd {

NumberBox::NumberBox(QWidget* parent) : QSpinBox(parent), Control(static_cast<QWidget&>(*this)) {
  setRange(0, 9999);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  SetBackColor(vbcolor::kWindowBackground);
  SetForeColor(vbcolor::kWindowText);
  connect(this, &QSpinBox::valueChanged, this, [this] { emit Change(Index()); });
}

void NumberBox::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* box = dynamic_cast<const NumberBox*>(&from)) {
    // The range goes before the value: 12000 copied into the default range would be cut to 9999.
    setRange(box->minimum(), box->maximum());
    setButtonSymbols(box->buttonSymbols());
    captionFont_ = box->captionFont_;
    setValue(box->value());
  }
}

}  // namespace qxd
