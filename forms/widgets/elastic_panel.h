// The VideoSoftElastic panel: a raised frame with a background colour and a
// caption (centred unless set otherwise) that holds other controls. Its mouse
// handlers take the button (1 left, 2 right, 4 middle), the shift state (1
// shift, 2 control, 4 alt) and the point in twips relative to the panel.
#pragma once

#include <QFrame>

#include "forms/widgets/control.h"

namespace qxd {

class ElasticPanel : public QFrame, public Control {
  Q_OBJECT
 public:
  explicit ElasticPanel(QWidget* parent);

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  Qt::Alignment CaptionAlignment() const { return captionAlignment_; }
  void SetCaptionAlignment(Qt::Alignment alignment);

 signals:
  void MouseDown(int index, int button, int shift, double x, double y);
  void MouseUp(int index, int button, int shift, double x, double y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::string caption_;
  Qt::Alignment captionAlignment_ = Qt::AlignCenter;
};

}  // namespace qxd
