// The switch of the diagnostic log: while it is off, LogLine
// (engine/engine_host.h) and LogDirectories write nothing.
#pragma once

namespace qx::engine {

inline bool LogEnabled = true;

// Puts the switch back to its initial value (on).
void ResetLogSwitch();

}  // namespace qx::engine
