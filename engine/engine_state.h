// Flags of the maintenance engine that outlive one call of the data handler.
#pragma once

namespace qxd {

struct EngineState {
  // The data folder carried a list database (set by the data handler).
  bool ListPresent = false;
  // The last run found no maintenance data; start-up reads it at its end step.
  bool NoMainteData = false;
};

EngineState& Engine();
void ResetEngineState();

}  // namespace qxd
