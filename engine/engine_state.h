// The reset of the engine's whole global state, unit by unit; tests start
// from it. Each unit's globals live in the header named for what they hold
// (engine/object_registry.h, engine/periods.h, engine/directories.h,
// engine/load_request.h, engine/log_switch.h, engine/model_text.h, the
// solver's counters in engine/solver.h).
#pragma once

namespace qx::engine {

// Runs ResetCounts, then puts every global of the engine's units back to its
// initial value: periods and the computation's switches, the solver's
// counters, the log switch, the model text binding, names and directories,
// and the load request.
void ResetEngineState();

}  // namespace qx::engine
