/*
 * Defines the four work-area values, which are zero until something assigns them.
 */
#include "settings/work_area.h"

namespace qxd {

long WorkLeft = 0;
long WorkTop = 0;
long WorkWidth = 0;
long WorkHeight = 0;

}  // namespace qxd
