// The run driver the start form's OK button starts: M000Main(folder) of the
// maintenance engine. The engine lies above the forms, so start-up hands the
// driver to the forms through this callback instead of the forms calling the
// engine; until it is set, OK starts nothing.
#pragma once

#include <functional>
#include <string>

namespace qxd {

using RunDriverFn = std::function<void(const std::string& folder)>;

// The driver of the process (empty until start-up sets it).
RunDriverFn& RunDriver();

// Runs the driver with folder; does nothing while none is set.
void CallRunDriver(const std::string& folder);

}  // namespace qxd
