/*
 * Translates Qt mouse buttons, keyboard modifiers and keys into the small integers that the forms'
 * handlers take. The three functions are plain lookups without shared state, so they can be called
 * in any order. A button or key without a counterpart gives 0, while a modifier without one is
 * simply left out of the sum.
 */
#include "forms/widgets/vb_events.h"

namespace qxd {

int VbMouseButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return vbmouse::kLeft;
    case Qt::RightButton:
      return vbmouse::kRight;
    case Qt::MiddleButton:
      return vbmouse::kMiddle;
    default:
      return 0;
  }
}

int VbShift(Qt::KeyboardModifiers modifiers) {
  int shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= vbshift::kShift;
  if (modifiers & Qt::ControlModifier) shift |= vbshift::kControl;
  if (modifiers & Qt::AltModifier) shift |= vbshift::kAlt;
  return shift;
}

int VbKeyCode(int qtKey) {
  // Both sides number these ranges without gaps, so an offset is enough: Qt::Key_C lies 2 above
  // Key_A and gives 'A' + 2 = 67, and Qt::Key_F5 gives 112 + 4 = 116.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace:
      return vbkey::kBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; handlers get the same code as for Tab and tell the
    // two apart by the shift state.
    case Qt::Key_Backtab:
      return vbkey::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vbkey::kReturn;
    case Qt::Key_Shift:
      return vbkey::kShift;
    case Qt::Key_Control:
      return vbkey::kControl;
    case Qt::Key_Alt:
      return vbkey::kMenu;
    case Qt::Key_Pause:
      return 19;
    case Qt::Key_CapsLock:
      return 20;
    case Qt::Key_Escape:
      return vbkey::kEscape;
    case Qt::Key_Space:
      return vbkey::kSpace;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    default:
      return 0;
  }
}

}  // namespace qxd
