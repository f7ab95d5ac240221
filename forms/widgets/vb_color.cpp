/*
 * Turns a design-time colour value into a QColor, either by unpacking its bytes or by asking the
 * application's palette.
 */
#include "forms/widgets/vb_color.h"

#include <QApplication>
#include <QPalette>

namespace qxd {

QColor VbColor(VbColorValue value) {
  // The top bit marks a system colour. Without it red is the lowest byte: 0x0080FFFF gives red
  // 255, green 255, blue 128.
  if ((value & 0x80000000u) == 0)
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
  // Read anew on each call, so a palette change shows in later calls but not in colours already
  // handed out.
  const QPalette p = QApplication::palette();
  // Only the low byte selects: 0x80000011 reaches case 0x11, the disabled text colour. Several
  // indexes share a role, such as 0x00 and 0x0F, so a colour cannot be turned back into its index.
  switch (value & 0xFF) {
    case 0x00:
      return p.color(QPalette::Button);  // scroll bar
    case 0x01:
      return p.color(QPalette::Dark);  // desktop
    case 0x02:
      return p.color(QPalette::Active, QPalette::Highlight);  // active caption
    case 0x03:
      // Differs from the active caption only in the colour group.
      return p.color(QPalette::Inactive, QPalette::Highlight);
    case 0x04:
      return p.color(QPalette::Window);  // menu
    case 0x05:
      return p.color(QPalette::Base);  // window background
    case 0x06:
      return p.color(QPalette::Shadow);  // window frame
    case 0x07:
      return p.color(QPalette::WindowText);  // menu text
    case 0x08:
      return p.color(QPalette::Text);  // window text
    case 0x09:
      return p.color(QPalette::HighlightedText);  // caption text
    case 0x0A:
    case 0x0B:
      return p.color(QPalette::Mid);  // borders
    case 0x0C:
      return p.color(QPalette::Dark);  // application workspace
    case 0x0D:
      return p.color(QPalette::Highlight);
    case 0x0E:
      return p.color(QPalette::HighlightedText);
    case 0x0F:
      return p.color(QPalette::Button);  // button face
    case 0x10:
      return p.color(QPalette::Dark);  // button shadow
    case 0x11:
      return p.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 0x12:
      return p.color(QPalette::ButtonText);
    case 0x13:
      return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case 0x14:
      return p.color(QPalette::Light);  // button highlight
    case 0x15:
      return p.color(QPalette::Shadow);  // 3D dark shadow
    case 0x16:
      return p.color(QPalette::Midlight);  // 3D light
    case 0x17:
      return p.color(QPalette::ToolTipText);
    case 0x18:
      return p.color(QPalette::ToolTipBase);
    default:
      return p.color(QPalette::Base);
  }
}

}  // namespace qxd
