// The beat of the scrolling while something is dragged over a shell view and
// held near its edge: one step per 100 ms however the calls that ask for it
// come (the drag's moves, and the ticks of a timer that runs while the drag is
// held still), with no window.
#pragma once

#include <cstdint>

namespace qx {

inline constexpr int kAutoScrollMs = 100;

// A call takes the beat that is due, also a little before its time: a coarse
// timer of 100 ms ticks up to a few milliseconds early, and a tick that came
// early must not lose its step. The next beat falls 100 ms after the one
// taken, so an early or a late tick loses no step and a stream of calls makes
// no more than one step a beat; after a whole beat without a call, the beats
// start again from the call that comes.
class TDragScrollBeat {
 public:
  // How early a call may take the beat.
  static constexpr int kEarlyMs = 25;
  // The drag came in at Now (milliseconds): the first beat falls 100 ms later.
  void Start(std::int64_t now) { due_ = now + kAutoScrollMs; }
  // Whether a beat falls at Now; it is taken.
  bool Take(std::int64_t now);

 private:
  std::int64_t due_ = 0;
};

}  // namespace qx
