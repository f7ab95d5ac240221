// Mouse buttons, shift states and key codes as the forms' handlers take them.
#pragma once

#include <Qt>

namespace qxd {

namespace vbmouse {
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kMiddle = 4;
}  // namespace vbmouse

namespace vbshift {
constexpr int kShift = 1;
constexpr int kControl = 2;
constexpr int kAlt = 4;
}  // namespace vbshift

namespace vbkey {
constexpr int kBack = 8;
constexpr int kTab = 9;
constexpr int kReturn = 13;
constexpr int kShift = 16;
constexpr int kControl = 17;
constexpr int kMenu = 18;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
}  // namespace vbkey

// 1 left, 2 right, 4 middle, 0 any other button.
int VbMouseButton(Qt::MouseButton button);
// Sum of 1 shift, 2 control, 4 alt.
int VbShift(Qt::KeyboardModifiers modifiers);
// The key code of a Qt key: 13 Enter (both keys), 32 Space, 27 Escape, 48..57
// digits, 65..90 letters, 37..40 arrows, 112.. function keys; 0 for keys without one.
int VbKeyCode(int qtKey);

}  // namespace qxd
