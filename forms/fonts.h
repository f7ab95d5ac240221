// The user-interface font on the controls of a form. Each control is sorted
// into one of four classes, first match first:
//   0 skipped     the animation player, progress bars, vertical scroll bars,
//                 lines (QFrame::HLine/VLine);
//   1 check and option   check boxes and option buttons;
//   2 font object        the numeric input box (its caption font as well);
//   3 plain       every other control: labels, text boxes, buttons, combo and
//                 list boxes, panels.
// Controls are the widgets inside the form; the font routine looks inside
// containers (panels, group boxes, plain QWidget and QFrame) but not inside
// controls (the line edit inside a numeric box is part of that box).
#pragma once

#include <QFont>
#include <QWidget>
#include <string>

namespace qxd {

enum FontClass { kFontSkipped = 0, kFontCheckOption = 1, kFontObject = 2, kFontPlain = 3 };

int FontClassOf(const QWidget& control);

// The installed family for a font name of the settings: "ＭＳ ゴシック" (and
// "MS Gothic") is the IPA Gothic font the project installs, "ＭＳ Ｐゴシック"
// its proportional sibling; any other name is used as it is.
QString InstalledFontFamily(const std::string& name);

// The font of the font settings (TheFontSettings()): bold and italic when the
// whole-number value of the field is not 0, the name, the size in points.
// Throws RuntimeError 380 for a size no font can take (0 or less, above 2160).
QFont SettingsFont();

// Applies the font to every control of form. A failure shows the error in the
// error-convention box, and the remaining controls keep their fonts.
void Fonts(QWidget& form);

}  // namespace qxd
