// The forms as the engine sees them (engine/views.h): the start form M000F,
// the selection form M002F, the generic dialog FModu for the completion and
// the transfer window M001F.
#pragma once

namespace qxd {

// Puts the forms in place as the engine's views (start-up; tests of the forms with the engine).
void UseFormViews();

}  // namespace qxd
