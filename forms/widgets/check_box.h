// A check box with the value 0 (clear) or 1 (ticked). Click follows every
// change of the value, by the user or by the program, as the forms' handlers
// expect (a handler that clears another box runs that box's handler too).
#pragma once

#include <QCheckBox>

#include "forms/widgets/control.h"

namespace qxd {

class CheckBox : public QCheckBox, public Control {
  Q_OBJECT
 public:
  explicit CheckBox(QWidget* parent);

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int Value() const { return isChecked() ? 1 : 0; }
  void SetValue(int value) { setChecked(value != 0); }

  void CopyDesign(const Control& from) override;

 signals:
  void Click(int index);

 private:
  std::string caption_;
};

}  // namespace qxd
