/*
 * Converts screen pixels to twips and keeps forms inside the resulting work area. ScreenTooSmall
 * fills the shared Work values that FormL compares against, so it has to run before a form loads.
 * FormL and FormU hand the form and its section to Registry in read or write mode and report a
 * nonzero erc without stopping.
 */
#include "settings/geometry.h"

#include <cmath>

#include "log/messages.h"
#include "platform/screen.h"
#include "settings/registry.h"
#include "settings/work_area.h"

namespace qxd {
namespace {

long WholeTwips(double twips) {
  return std::lround(twips);
}

}  // namespace

bool ScreenTooSmall() {
  const ScreenInfo s = TheScreen().Query();
  const long height = WholeTwips(s.heightPx * s.twipsPerPixelY);
  const long width = WholeTwips(s.widthPx * s.twipsPerPixelX);

  WorkLeft = WholeTwips(s.workArea.left * s.twipsPerPixelX);
  WorkTop = WholeTwips(s.workArea.top * s.twipsPerPixelY);
  // The work area comes as edges, so sizes are differences: left 0 and right 1920 at 15 twips per
  // pixel give 28800.
  WorkWidth = WholeTwips((s.workArea.right - s.workArea.left) * s.twipsPerPixelX);
  WorkHeight = WholeTwips((s.workArea.bottom - s.workArea.top) * s.twipsPerPixelY);

  return width == 9600 && (height == 7200 || height == 6000);
}

void FormL(LoadingForm& form, const std::string& section) {
  ErrorTriple e(true, "");
  Registry(&form, section, "", kRegistryRead, e);
  if (e.erc != 0) ReportUnexpectedErc("qxdmodu", 1, "forml", "erc", std::to_string(e.erc));

  form.ApplyFonts();
  form.ApplyToolIcon();

  if (form.WindowState() != kWindowNormal) return;
  if (form.Height() + form.Top() > WorkHeight) {
    // A top edge in the upper half is kept. With WorkTop 0 and WorkHeight 10000, top 4000 and
    // height 8000 become height 6000; top 7000 moves to 0 and the height becomes 10000.
    if (!(form.Top() <= WorkHeight / 2.0 && form.Top() >= WorkTop)) form.SetTop(WorkTop);
    form.SetHeight(WorkHeight - form.Top());
  }
  if (form.Width() + form.Left() > WorkWidth) {
    if (!(form.Left() <= WorkWidth / 2.0 && form.Left() >= WorkLeft)) form.SetLeft(WorkLeft);
    form.SetWidth(WorkWidth - form.Left());
  }
}

void FormU(FormGeometry& form, const std::string& section) {
  ErrorTriple e(true, "");
  Registry(&form, section, "", kRegistryWrite, e);
  if (e.erc != 0) ReportUnexpectedErc("qxdmodu", 2, "formu", "erc", std::to_string(e.erc));
}

void FormMinSize(FormGeometry& form, double minHeight, double minWidth) {
  if (form.WindowState() != kWindowNormal) return;
  if (form.Height() < minHeight) form.SetHeight(minHeight);
  if (form.Width() < minWidth) form.SetWidth(minWidth);
}

}  // namespace qxd
