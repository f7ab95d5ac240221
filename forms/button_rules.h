// When a press of one of the forms' elastic buttons (VSEBtn) counts. The start
// form and the selection form follow the same rules: a mouse-up acts only for
// the left button (or none, as the key handlers and the replayed OK pass it)
// released inside the button, its edges included; Enter going down and Space
// coming up, without a shift key, act as a mouse-up at (0, 0).
#pragma once

#include <QWidget>

#include "forms/widgets/control_array.h"
#include "forms/widgets/elastic_button.h"

namespace qxd {

// Whether a mouse-up of VSEBtn(index) with button at (x, y) twips acts. An
// index without a button passes, so that the handler reports it.
bool ButtonReleaseActs(const ControlArray<ElasticButton>& buttons, int index, int button, double x, double y);
// Whether a key-down (Enter) or a key-up (Space) acts as a press.
bool KeyDownPresses(int keyCode, int shift);
bool KeyUpPresses(int keyCode, int shift);

}  // namespace qxd
