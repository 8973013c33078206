// The Model Date clamp. (The busy rule is tested through the tool box's
// commands in toolbox_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/engine_state.h"
#include "engine/periods.h"
#include "shell/toolbox/busy_rule.h"

namespace qx::shell {
namespace {

// Each row runs ClampModelDate on a freshly reset engine. The lowest date is LargestLag + 1, so
// with 3 lags a wish for -5 becomes 4. The highest is Nobs itself: 40 of 40 passes silently, while
// 41 comes back as 40 with a message.
TEST(ModelDateClampTest, KeepsRoomForTheLagsAndStaysWithinTheObservations) {
  struct Case {
    std::int32_t lag, nobs, wanted, date;
    const char* message;
  };
  const Case cases[] = {
      {0, 40, 0, 1, "You need room for 0 lags."},
      {1, 40, 1, 2, "You need room for 1 lag."},
      {3, 40, -5, 4, "You need room for 3 lags."},
      {2, 40, 41, 40, "You cannot go past the maximum observation number."},
      {2, 40, 40, 40, ""},
      {2, 40, 3, 3, ""},
  };
  for (const Case& c : cases) {
    engine::ResetEngineState();
    engine::LargestLag = c.lag;
    engine::Nobs = c.nobs;
    // Declared inside the loop, so a row expecting no message starts from an empty one.
    std::string message;
    EXPECT_EQ(ClampModelDate(c.wanted, message), c.date) << c.wanted;
    EXPECT_EQ(message, c.message) << c.wanted;
  }
  engine::ResetEngineState();
}

}  // namespace
}  // namespace qx::shell
