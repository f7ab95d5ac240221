// The VideoSoftElastic button. It does nothing by itself: the form acts in its
// handlers, which keep the designed signatures:
//   MouseDown / MouseUp (index, button, shift, x, y): button 1 left, 2 right,
//     4 middle; shift 1 shift, 2 control, 4 alt; x, y in twips relative to the
//     button (a release outside the button gives a point outside 0..Width,
//     0..Height, so a handler can ignore it);
//   KeyDown / KeyUp (index, keyCode, shift): keyCode 13 for Enter, 32 for
//     Space (vb_events.h).
// Enter and Space are only reported; a form that wants them to act like a
// click does so in its key handlers. The signals come after the button has
// finished its own handling, so a handler may close or delete the form.
#pragma once

#include <QPushButton>

#include "forms/widgets/control.h"

namespace qxd {

class ElasticButton : public QPushButton, public Control {
  Q_OBJECT
 public:
  explicit ElasticButton(QWidget* parent);

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  void CopyDesign(const Control& from) override;

 signals:
  void MouseDown(int index, int button, int shift, double x, double y);
  void MouseUp(int index, int button, int shift, double x, double y);
  void KeyDown(int index, int keyCode, int shift);
  void KeyUp(int index, int keyCode, int shift);

 protected:
  QPalette::ColorRole BackRole() const override { return QPalette::Button; }
  QPalette::ColorRole ForeRole() const override { return QPalette::ButtonText; }
  bool FillsBackground() const override { return false; }
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  std::string caption_;
};

}  // namespace qxd
