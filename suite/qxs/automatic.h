// The automatic mode ("r" or no letter before the kind digit): the program
// applies the kind's maintenance data from the folder and hands back to the
// tool.
#pragma once

#include "suite/qxs/behaviour.h"
#include "suite/qxs/request.h"

namespace qxd::qxs {

// The exit status of the run. This stand-in applies nothing and ends at once
// with success.
int RunAutomatic(const Request& request, const Behaviour& behaviour);

}  // namespace qxd::qxs
