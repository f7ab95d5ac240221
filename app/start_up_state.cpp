/*
 * Holds the one start-up state, built on first use.
 */
#include "app/start_up_state.h"

namespace qxd {

StartUpState& TheStartUp() {
  static StartUpState state;
  return state;
}

void ResetStartUpState() { TheStartUp() = StartUpState{}; }

}  // namespace qxd
