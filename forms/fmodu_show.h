// FModuShow, the builder of the generic dialog (FModu): fills the form from a
// message and four item lists, shows it with the modal emulation and hands
// back what the user did.
//
// Item lists are separated by CR; everything after the last CR is the last
// item (a list ending in CR has an empty last item, which still gets a
// control). A leading "-" marks the text box / button that comes first in the
// tab order, the option that is selected, a check box that starts ticked; a
// leading "_" makes an option or check item a heading label. An empty list
// leaves that kind out.
//
// Mode arguments: tens digit = the kind's behaviour mode (FModu::int*Mode),
// units digit = layout: 0 all in one row (a row of buttons is centred), 1 one
// per row, n = 2..9 rows of n items.
//
// Layout in twips: character width w = Int(FontSize * 20 / 2) - 8 * FontBold
// of the font settings; every control is ItemHeight high and (B + 8) * w + 2 *
// ColumnGap wide, B being the CP932 byte length of its text; rows are RowGap
// apart, items ColumnGap; the window is (right edge + 120) by (y + 510).
//
// Errors (a layout value beyond 32 bits is an overflow, 6; an icon resource
// that does not exist, 326) pass to the caller.
#pragma once

#include <string>

#include "forms/fmodu.h"

namespace qxd {

// The thirteen arguments, in order. After the dialog:
// ButtonMode = intCmd (-1 when the window was closed), Texts = strTxt,
// OptionMode = intOpt, CheckMode = strChk; the return value is intCmd.
short FModuShow(std::string& Message, std::string& Buttons, short& ButtonMode, std::string& Texts, short& TextMode,
                std::string& Options, short& OptionMode, std::string& Checks, std::string& CheckMode,
                std::string& Title, long& ItemHeight, long& RowGap, long& ColumnGap);

// The same arguments as values, for FModuBuild.
struct FModuRequest {
  std::string message{};
  std::string buttons{};
  short buttonMode = 0;
  std::string texts{};
  short textMode = 0;
  std::string options{};
  short optionMode = 0;
  std::string checks{};
  std::string checkMode = "0";
  std::string title{};
  long itemHeight = 400;
  long rowGap = 120;
  long columnGap = 120;
};

// Loads form and builds the dialog without showing it (what FModuShow does
// before the modal emulation): fonts, icon, controls, size, caption.
void FModuBuild(FModu& form, const FModuRequest& request);

}  // namespace qxd
