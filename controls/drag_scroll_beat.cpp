/*
 * Lets a step through when due: with 1000 due, 980 passes and sets 1100.
 */
#include "controls/drag_scroll_beat.h"

namespace qx {

bool TDragScrollBeat::Take(std::int64_t now) {
  if (now < due_ - kEarlyMs) return false;
  due_ = now - due_ >= kAutoScrollMs ? now + kAutoScrollMs : due_ + kAutoScrollMs;
  return true;
}

}  // namespace qx
