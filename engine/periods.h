// The period numbers of the engine: the number of observations, the model
// date and its saved copy, the global sample bounds, the period being solved,
// the active range and the largest lag; and the switches of the running
// computation (busy flag, stop request, redraw suppression).
//
// Used from the application thread only.
#pragma once

#include <cstdint>

namespace qx::engine {

inline constexpr int kMaxObservations = 8000;

// The number of observations. Assigning it makes room for Nobs + 1 values in
// the series of every variable (registry and scratch variable); series never
// shrink. The value is kept at 0..kMaxObservations. (The assignment is
// defined with the variables, engine/variable.cpp, whose series it grows.)
class ObservationCount {
 public:
  constexpr ObservationCount() = default;
  operator std::int32_t() const { return value_; }
  ObservationCount& operator=(std::int32_t n);

 private:
  std::int32_t value_ = 0;
};

// ---- periods --------------------------------------------------------------------

inline ObservationCount Nobs;
inline std::int32_t ModelDate = 1;
inline std::int32_t SavedModelDate = 1;
inline std::int32_t GlobalSampleBegin = 1;
inline std::int32_t GlobalSampleEnd = 0;
inline std::int32_t SolvePeriod = 0;
inline std::int32_t ActiveFirst = 0;
inline std::int32_t ActiveLast = 0;
inline std::int32_t LargestLag = 0;
// Makes LargestLag cover a variable's Lag (a negative lag reaches back; a
// lead never lowers it). Every way a lag is set goes through here.
inline void RaiseLargestLag(std::int32_t lag) {
  const std::int64_t back = -static_cast<std::int64_t>(lag);
  if (back > LargestLag) LargestLag = back > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(back);
}

// ---- the running computation ------------------------------------------------------

inline bool ExpRunning = false;
inline std::int32_t StopIterations = 0;  // 2 user stop, 1 minimiser runaway guard
inline bool NoRedraw = false;

// Puts every global of this unit back to its initial value (Nobs := 0 sizes
// no series down: series never shrink).
void ResetPeriods();

}  // namespace qx::engine
