/*
 * Keeps one process-wide state, built on first use, and tests edition numbers against fixed
 * groups.
 */
#include "log/run_state.h"

namespace qxd {

RunState& Run() {
  static RunState state;
  return state;
}

// Assigns in place, so references from Run() stay valid.
void ResetRunState() { Run() = RunState{}; }

bool IsVqMaintenanceEdition(int e) { return e == 3 || e == 9 || e == 15 || e == 18; }
bool IsZephEdition(int e) { return e == 15 || e == 18; }
bool IsUwEdition(int e) { return e == 6 || e == 10 || e == 19; }

}  // namespace qxd
