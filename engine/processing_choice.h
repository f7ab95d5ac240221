// The second half of the maintenance data handler: what was found becomes a
// message, the user's choice on the selection form, or the unit-price revision
// taken directly; then the outcome, the continuation marker and the values a
// continued run needs in "Mainte.Shosai".
#pragma once

#include <string>

#include "engine/han_call.h"

namespace qxd {

// The kinds ticked on the selection form at first among those found.
KindSet TickedAtFirst(KindSet found);

void ProcessingChoice(HanCall& call, std::string& path, short& result, std::string& ren);

}  // namespace qxd
