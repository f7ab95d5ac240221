/*
 * Sets up an editable combo box with window colours and sends each change of current index on as
 * Click with the array index.
 */
#include "forms/widgets/combo_box.h"

namespace qxd {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent), Control(static_cast<QWidget&>(*this)) {
  setEditable(true);
  SetBackColor(vbcolor::kWindowBackground);
  SetForeColor(vbcolor::kWindowText);
  connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Click(Index()); });
}

}  // namespace qxd
