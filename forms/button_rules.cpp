/*
 * Both key tests and the release test change nothing and report nothing, so a handler can ask
 * first and act afterwards.
 */
#include "forms/button_rules.h"

#include "forms/widgets/vb_events.h"

namespace qxd {

bool ButtonReleaseActs(const ControlArray<ElasticButton>& buttons, int index, int button, double x, double y) {
  if (button != 0 && button != vbmouse::kLeft) return false;
  if (!buttons.Exists(index)) return true;
  const ElasticButton& pressed = buttons(index);
  // A button 1200 twips wide accepts x = 1200 and rejects x = 1201.
  return x >= 0 && x <= pressed.Width() && y >= 0 && y <= pressed.Height();
}

bool KeyDownPresses(int keyCode, int shift) { return keyCode == vbkey::kReturn && shift == 0; }

bool KeyUpPresses(int keyCode, int shift) { return keyCode == vbkey::kSpace && shift == 0; }

}  // namespace qxd
