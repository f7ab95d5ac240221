/*
 * Reports raw mouse and key input of a push button as signals with the array index, translated
 * button, key and shift codes, and positions in twips. Each handler reads what it needs from the
 * event, lets QPushButton process it, and emits last.
 */
#include "forms/widgets/elastic_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "forms/widgets/twips.h"
#include "forms/widgets/vb_events.h"

namespace qxd {

ElasticButton::ElasticButton(QWidget* parent) : QPushButton(parent), Control(static_cast<QWidget&>(*this)) {
  setAutoDefault(false);
}

void ElasticButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  setText(CaptionText(caption));
}

void ElasticButton::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* button = dynamic_cast<const ElasticButton*>(&from)) SetCaption(button->caption_);
}

void ElasticButton::mousePressEvent(QMouseEvent* event) {
  const int button = VbMouseButton(event->button()), shift = VbShift(event->modifiers());
  const QPointF p = event->position();
  // The base handler can run slots that delete this button. The guarded pointer then turns null
  // and the signal is skipped, so no member of a dead object is used.
  QPointer<ElasticButton> self(this);
  QPushButton::mousePressEvent(event);
  if (self) emit MouseDown(Index(), button, shift, PixelsToTwipsX(p.x()), PixelsToTwipsY(p.y()));
}

void ElasticButton::mouseReleaseEvent(QMouseEvent* event) {
  const int button = VbMouseButton(event->button()), shift = VbShift(event->modifiers());
  const QPointF p = event->position();
  QPointer<ElasticButton> self(this);
  QPushButton::mouseReleaseEvent(event);
  if (self) emit MouseUp(Index(), button, shift, PixelsToTwipsX(p.x()), PixelsToTwipsY(p.y()));
}

void ElasticButton::keyPressEvent(QKeyEvent* event) {
  const int key = VbKeyCode(event->key()), shift = VbShift(event->modifiers());
  QPointer<ElasticButton> self(this);
  QPushButton::keyPressEvent(event);
  if (self) emit KeyDown(Index(), key, shift);
}

void ElasticButton::keyReleaseEvent(QKeyEvent* event) {
  const int key = VbKeyCode(event->key()), shift = VbShift(event->modifiers());
  QPointer<ElasticButton> self(this);
  // Qt sends a release and a press for each auto-repeat. Those releases are dropped here while the
  // presses still pass, so holding a key gives many KeyDown and one KeyUp.
  const bool repeat = event->isAutoRepeat();
  QPushButton::keyReleaseEvent(event);
  if (self && !repeat) emit KeyUp(Index(), key, shift);
}

}  // namespace qxd
