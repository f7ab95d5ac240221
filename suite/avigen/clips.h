// The two clips the tool ships, drawn by program: "Wait.avi" (a ring of dots
// going round, shown while the maintenance is being prepared) and
// "Filecopy.avi" (a sheet flying from one folder to another). Both are RLE8
// with delta frames on the button-face grey, so the player's transparent mode
// can let the form show through.
#pragma once

#include "suite/avigen/avi_writer.h"

namespace qxd::avi {

Clip WaitClip();
Clip FileCopyClip();

}  // namespace qxd::avi
