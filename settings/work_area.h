// The desktop work area (desktop without task bar) in whole twips, recorded
// once at start-up by the screen check and read by the geometry code.
#pragma once

namespace qxd {

extern long WorkLeft;
extern long WorkTop;
extern long WorkWidth;
extern long WorkHeight;

}  // namespace qxd
