/*
 * Keeps the caption, alignment and back style as the form gave them and passes Qt the converted
 * forms, so the getters and CopyDesign work from the original values.
 */
#include "forms/widgets/label.h"

#include <QMouseEvent>

namespace qxd {

Label::Label(QWidget* parent) : QLabel(parent), Control(static_cast<QWidget&>(*this)) {
  setWordWrap(true);
  // Markup in a caption is shown as typed.
  setTextFormat(Qt::PlainText);
  SetAlignment(0);
  SetBackColor(vbcolor::kButtonFace);
  SetForeColor(vbcolor::kButtonText);
}

void Label::SetCaption(const std::string& caption) {
  caption_ = caption;
  setText(CaptionText(caption));
}

void Label::SetAlignment(int alignment) {
  alignment_ = alignment;
  // Values other than 1 and 2 align left.
  Qt::Alignment h = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  setAlignment(h | Qt::AlignTop);
}

void Label::SetBackStyle(int style) {
  // Stored before ApplyColors, since FillsBackground answers from it.
  backStyle_ = style;
  ApplyColors();
}

void Label::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* label = dynamic_cast<const Label*>(&from)) {
    SetAlignment(label->alignment_);
    SetBackStyle(label->backStyle_);
    SetCaption(label->caption_);
  }
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A press dragged off the label and released outside gives no Click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click(Index());
}

}  // namespace qxd
