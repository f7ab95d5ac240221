// A command button. Click follows a mouse click, Space, or Enter while the
// button has the focus (as a focused push button takes Enter on the platform
// the forms were made for).
#pragma once

#include <QPushButton>

#include "forms/widgets/control.h"

namespace qxd {

class CommandButton : public QPushButton, public Control {
  Q_OBJECT
 public:
  explicit CommandButton(QWidget* parent);

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  void CopyDesign(const Control& from) override;

 signals:
  void Click(int index);

 protected:
  QPalette::ColorRole BackRole() const override { return QPalette::Button; }
  QPalette::ColorRole ForeRole() const override { return QPalette::ButtonText; }
  bool FillsBackground() const override { return false; }
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string caption_;
};

}  // namespace qxd
