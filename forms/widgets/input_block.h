// Input blocking of a disabled form. A form whose Enabled is false takes no
// mouse, key, wheel or touch input, but keeps its look: its labels and
// buttons are not greyed, as the platform the suite comes from shows a
// disabled form (Qt's own disabled state greys every child and disables the
// boxes it owns).
#pragma once

class QWidget;

namespace qxd {

// Blocks or lets through the input of window and all its child widgets.
void BlockInput(QWidget* window, bool blocked);
bool InputBlocked(const QWidget* window);

}  // namespace qxd
