/*
 * Draws a raised frame with an optional caption and reports mouse presses and releases in twips
 * with the array index. The caption is not held by any Qt label: the setters store it and its
 * alignment and request a repaint, and paintEvent draws both over the frame.
 */
#include "forms/widgets/elastic_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "forms/widgets/twips.h"
#include "forms/widgets/vb_events.h"

namespace qxd {

ElasticPanel::ElasticPanel(QWidget* parent) : QFrame(parent), Control(static_cast<QWidget&>(*this)) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  SetBackColor(vbcolor::kButtonFace);
  SetForeColor(vbcolor::kButtonText);
}

void ElasticPanel::SetCaption(const std::string& caption) {
  caption_ = caption;
  update();
}

void ElasticPanel::SetCaptionAlignment(Qt::Alignment alignment) {
  captionAlignment_ = alignment;
  update();
}

void ElasticPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (caption_.empty()) return;
  QPainter painter(this);
  painter.setFont(font());
  // ApplyColors sets the fore colour for the active and inactive groups only, so a disabled panel
  // draws its caption in the palette's disabled colour.
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(contentsRect(), static_cast<int>(captionAlignment_), CaptionText(caption_));
}

void ElasticPanel::mousePressEvent(QMouseEvent* event) {
  QFrame::mousePressEvent(event);
  const QPointF p = event->position();
  emit MouseDown(Index(), VbMouseButton(event->button()), VbShift(event->modifiers()), PixelsToTwipsX(p.x()),
                 PixelsToTwipsY(p.y()));
}

void ElasticPanel::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  const QPointF p = event->position();
  emit MouseUp(Index(), VbMouseButton(event->button()), VbShift(event->modifiers()), PixelsToTwipsX(p.x()),
               PixelsToTwipsY(p.y()));
}

}  // namespace qxd
