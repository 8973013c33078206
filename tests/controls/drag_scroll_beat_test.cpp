// The beat of the scrolling near a shell view's edge during a drag: one step
// per 100 ms whatever the timer's jitter, and no more however many moves come.
#include "controls/drag_scroll_beat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qx {
namespace {

// The calls that take a beat, of calls made at the times given.
int BeatsTaken(TDragScrollBeat& beat, const std::vector<std::int64_t>& calls) {
  int taken = 0;
  for (std::int64_t t : calls) taken += beat.Take(t) ? 1 : 0;
  return taken;
}

// A 100-ms timer's ticks, each off its time by the offsets in turn: a coarse
// timer comes a few milliseconds early, a busy program late.
std::vector<std::int64_t> Ticks(std::int64_t start, int count, const std::vector<int>& offsets) {
  std::vector<std::int64_t> out;
  for (int k = 1; k <= count; ++k)
    out.push_back(start + k * kAutoScrollMs + offsets[static_cast<size_t>(k) % offsets.size()]);
  return out;
}

TEST(DragScrollBeat, EveryTickOfAJitteringTimerTakesItsStep) {
  struct Case {
    const char* timer;
    std::vector<int> offsets;
  };
  const Case cases[] = {
      {"on time", {0}},
      {"a coarse timer, up to 5% early", {-5, -1, 0, -4, -3, 0, -5, -2}},
      {"early and late", {-5, 3, -2, 40, -5, 0, 12, -4}},
      {"always early by 20 ms", {-20}},
      {"late by up to 90 ms", {0, 90, 10, 85, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timer);
    TDragScrollBeat beat;
    beat.Start(1000);
    EXPECT_EQ(BeatsTaken(beat, Ticks(1000, 40, c.offsets)), 40) << "a tick lost its step";
  }
}

TEST(DragScrollBeat, AStreamOfMovesTakesOneStepABeat) {
  TDragScrollBeat beat;
  beat.Start(0);
  std::vector<std::int64_t> moves;
  for (std::int64_t t = 1; t <= 1000; ++t) moves.push_back(t);
  EXPECT_EQ(BeatsTaken(beat, moves), 10);
  // Moves and the timer's ticks together: still one step a beat.
  beat.Start(0);
  std::vector<std::int64_t> both;
  for (std::int64_t t = 1; t <= 1000; t += 7) both.push_back(t);
  for (std::int64_t t : Ticks(0, 10, {-3, 2})) both.push_back(t);
  std::sort(both.begin(), both.end());
  EXPECT_EQ(BeatsTaken(beat, both), 10);
}

TEST(DragScrollBeat, NoStepBeforeTheFirstBeatAndNoBurstAfterAPause) {
  TDragScrollBeat beat;
  beat.Start(0);
  EXPECT_FALSE(beat.Take(10));
  EXPECT_FALSE(beat.Take(kAutoScrollMs - TDragScrollBeat::kEarlyMs - 1));
  EXPECT_TRUE(beat.Take(kAutoScrollMs));
  // Five seconds without a call (the pointer away from the edges and still):
  // the beats start again from the next call, not with the ones missed.
  std::vector<std::int64_t> moves;
  for (std::int64_t t = 5000; t < 5300; ++t) moves.push_back(t);
  EXPECT_EQ(BeatsTaken(beat, moves), 4);  // at 5000, then one a beat
}

}  // namespace
}  // namespace qx
