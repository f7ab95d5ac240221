// Window geometry of the tool's forms and the screen check: the desktop work
// area recorded at start-up, the restore of a form's size and position when it
// loads (FormL) and their save when it unloads (FormU), and the minimum size of
// a resizable form (FormMinSize). All values are twips.
//
// This code knows a form only through FormGeometry; the two steps of a load
// that need the widgets (fonts and icon) are the form's own (LoadingForm).
#pragma once

#include <string>

#include "settings/form_geometry.h"

namespace qxd {

// A form as its load handler passes it to FormL.
class LoadingForm : public FormGeometry {
 public:
  // The user-interface font on every control of the form (Fonts).
  virtual void ApplyFonts() = 0;
  // The tool's icon (the first picture of the start form's image list).
  virtual void ApplyToolIcon() = 0;
};

// True when the screen is 640 x 480 or 640 x 400 pixels at 15 twips per pixel
// (9600 x 7200 or 9600 x 6000 twips); no other size is refused. Always records
// the work area (WorkLeft, WorkTop, WorkWidth, WorkHeight of work_area.h).
bool ScreenTooSmall();

// Restores the geometry stored in section ("Down.M000", "Down.M002"), applies
// fonts and icon, and in the normal window state fits the form into the work
// area. Settings errors are shown (by the dispatcher and as an unexpected erc)
// and the form loads regardless.
void FormL(LoadingForm& form, const std::string& section);
// Stores the geometry in section (a minimised or maximised form stores only its
// window state). Errors are shown; the form unloads regardless.
void FormU(FormGeometry& form, const std::string& section);
// In the normal window state: height at least minHeight, then width at least minWidth.
void FormMinSize(FormGeometry& form, double minHeight, double minWidth);

}  // namespace qxd
