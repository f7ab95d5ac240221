// A drop-down combo box with an editable text. Click follows a change of the
// selected entry, by the user or by the program.
#pragma once

#include <QComboBox>

#include "forms/widgets/control.h"

namespace qxd {

class ComboBox : public QComboBox, public Control {
  Q_OBJECT
 public:
  explicit ComboBox(QWidget* parent);

  std::string Text() const { return currentText().toStdString(); }
  void SetText(const std::string& text) { setEditText(QString::fromStdString(text)); }
  void AddItem(const std::string& item) { addItem(QString::fromStdString(item)); }

 signals:
  void Click(int index);

 protected:
  QPalette::ColorRole BackRole() const override { return QPalette::Base; }
  QPalette::ColorRole ForeRole() const override { return QPalette::Text; }
};

}  // namespace qxd
