// A label: a caption drawn in the control's rectangle, wrapped at its width,
// top-aligned. BackStyle 1 (the default) fills the back colour, 0 lets the
// container show through.
#pragma once

#include <QLabel>

#include "forms/widgets/control.h"

namespace qxd {

class Label : public QLabel, public Control {
  Q_OBJECT
 public:
  explicit Label(QWidget* parent);

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // 0 left, 1 right, 2 centre.
  int Alignment() const { return alignment_; }
  void SetAlignment(int alignment);
  int BackStyle() const { return backStyle_; }
  void SetBackStyle(int style);

  void CopyDesign(const Control& from) override;

 signals:
  void Click(int index);

 protected:
  bool FillsBackground() const override { return backStyle_ != 0; }
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::string caption_;
  int alignment_ = 0;
  int backStyle_ = 1;
};

}  // namespace qxd
