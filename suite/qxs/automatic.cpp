#include "suite/qxs/automatic.h"

namespace qxd::qxs {

int RunAutomatic(const Request&, const Behaviour&) { return 0; }

}  // namespace qxd::qxs
