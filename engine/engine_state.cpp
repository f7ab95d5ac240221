/*
 * Holds the process's single engine state, created on first use.
 */
#include "engine/engine_state.h"

namespace qxd {

EngineState& Engine() {
  static EngineState state;
  return state;
}

void ResetEngineState() { Engine() = EngineState{}; }

}  // namespace qxd
