// A one-line text box. GotFocus and LostFocus let a form recolour it while it
// has the focus; Change follows every edit.
#pragma once

#include <QLineEdit>

#include "forms/widgets/control.h"

namespace qxd {

class TextBox : public QLineEdit, public Control {
  Q_OBJECT
 public:
  explicit TextBox(QWidget* parent);

  std::string Text() const { return text().toStdString(); }
  void SetText(const std::string& text) { setText(QString::fromStdString(text)); }

  void CopyDesign(const Control& from) override;

 signals:
  void GotFocus(int index);
  void LostFocus(int index);
  void Change(int index);

 protected:
  QPalette::ColorRole BackRole() const override { return QPalette::Base; }
  QPalette::ColorRole ForeRole() const override { return QPalette::Text; }
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace qxd
