/*
 * Turns the diagnostic log switch back on, its initial state.
 */
#include "engine/log_switch.h"

namespace qx::engine {

void ResetLogSwitch() { LogEnabled = true; }

}  // namespace qx::engine
