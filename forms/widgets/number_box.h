// The numeric input box: a whole number typed by the user, right-aligned,
// between Min and Max (0..9999 unless set), without spin buttons unless asked.
// Besides its own font it has the font of its caption part, which the
// forms' font routine sets as well.
#pragma once

#include <QFont>
#include <QSpinBox>

#include "forms/widgets/control.h"

namespace qxd {

class NumberBox : public QSpinBox, public Control {
  Q_OBJECT
 public:
  explicit NumberBox(QWidget* parent);

  long Value() const { return value(); }
  void SetValue(long value) { setValue(static_cast<int>(value)); }
  void SetRange(long min, long max) { setRange(static_cast<int>(min), static_cast<int>(max)); }
  void SetSpinButtons(bool on) { setButtonSymbols(on ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons); }

  const QFont& CaptionFont() const { return captionFont_; }
  void SetCaptionFont(const QFont& font) { captionFont_ = font; }

  void CopyDesign(const Control& from) override;

 signals:
  void Change(int index);

 protected:
  QPalette::ColorRole BackRole() const override { return QPalette::Base; }
  QPalette::ColorRole ForeRole() const override { return QPalette::Text; }

 private:
  QFont captionFont_;
};

}  // namespace qxd
