// Colour values as the forms were designed with them: 0x00BBGGRR for a plain
// colour, 0x800000nn for system colour nn (button face, grey text, ...).
#pragma once

#include <QColor>
#include <cstdint>

namespace qxd {

using VbColorValue = std::uint32_t;

namespace vbcolor {
constexpr VbColorValue kPaleYellow = 0x0080FFFF;  // in-house mode
constexpr VbColorValue kWhite = 0x00FFFFFF;
constexpr VbColorValue kWindowBackground = 0x80000005;
constexpr VbColorValue kWindowText = 0x80000008;
constexpr VbColorValue kHighlight = 0x8000000D;
constexpr VbColorValue kHighlightText = 0x8000000E;
constexpr VbColorValue kButtonFace = 0x8000000F;
constexpr VbColorValue kButtonShadow = 0x80000010;
constexpr VbColorValue kGrayText = 0x80000011;
constexpr VbColorValue kButtonText = 0x80000012;
}  // namespace vbcolor

// The colour a value stands for; system colours come from the application's
// palette (an unknown system colour index gives the window background).
QColor VbColor(VbColorValue value);

}  // namespace qxd
