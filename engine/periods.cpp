/*
 * Puts the period numbers and the running computation's switches back to their declared starting
 * values.
 */
#include "engine/periods.h"

namespace qx::engine {

void ResetPeriods() {
  Nobs = 0;
  ModelDate = 1;
  SavedModelDate = 1;
  GlobalSampleBegin = 1;
  GlobalSampleEnd = 0;
  SolvePeriod = 0;
  ActiveFirst = 0;
  ActiveLast = 0;
  LargestLag = 0;
  ExpRunning = false;
  StopIterations = 0;
  NoRedraw = false;
}

}  // namespace qx::engine
