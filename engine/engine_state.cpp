/*
 * Returns the engine to its starting state by calling the units' own resets in turn; the solver's
 * counters are zeroed here directly.
 */
#include "engine/engine_state.h"

#include "engine/directories.h"
#include "engine/load_request.h"
#include "engine/log_switch.h"
#include "engine/model_text.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solver.h"

namespace qx::engine {

void ResetEngineState() {
  ResetCounts();
  ResetPeriods();
  SolveCounters.fill(0);
  ResetLogSwitch();
  ResetModelText();
  ResetDirectories();
  ResetLoadRequest();
}

}  // namespace qx::engine
