// An option button. The options of one container exclude each other; Click
// follows the option becoming selected, by the user or by the program.
// SetValue(false) clears an option even when no other one is selected then.
#pragma once

#include <QRadioButton>

#include "forms/widgets/control.h"

namespace qxd {

class OptionButton : public QRadioButton, public Control {
  Q_OBJECT
 public:
  explicit OptionButton(QWidget* parent);

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Value() const { return isChecked(); }
  void SetValue(bool value);

  void CopyDesign(const Control& from) override;

 signals:
  void Click(int index);

 private:
  std::string caption_;
};

}  // namespace qxd
