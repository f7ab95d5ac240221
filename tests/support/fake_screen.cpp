/*
 * Registers itself at the screen port, then fills the one record that Query hands out, work area
 * included.
 */
#include "tests/support/fake_screen.h"

namespace qxd::test {

FakeScreen::FakeScreen(int widthPx, int heightPx) : override_(ScreenPort(), *this) { SetSize(widthPx, heightPx); }
FakeScreen::~FakeScreen() = default;

void FakeScreen::SetSize(int widthPx, int heightPx) {
  info.widthPx = widthPx;
  info.heightPx = heightPx;
  info.workArea = {0, 0, widthPx, heightPx};
}

}  // namespace qxd::test
