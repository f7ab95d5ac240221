/*
 * Ties a Qt check box to the shared control state: each toggle is sent on as Click with the array
 * index, and the raw caption is stored beside the displayed text.
 */
#include "forms/widgets/check_box.h"

namespace qxd {

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent), Control(static_cast<QWidget&>(*this)) {
  SetBackColor(vbcolor::kButtonFace);
  SetForeColor(vbcolor::kButtonText);
  connect(this, &QCheckBox::toggled, this, [this] { emit Click(Index()); });
}

void CheckBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  setText(CaptionText(caption));
}

void CheckBox::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* box = dynamic_cast<const CheckBox*>(&from)) SetCaption(box->caption_);
}

}  // namespace qxd
