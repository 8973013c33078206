/*
 * Checks the main window's start decision and placement sums as plain functions of numbers, with
 * no window or program started.
 */
#include "shell/main_window/main_window_logic.h"

#include <gtest/gtest.h>

#include "shell/startup/command_line.h"

using namespace qx::shell;

TEST(MainWindowLogic, FirstShowFollowsTheStartMode) {
  struct {
    std::int32_t mode;
    TFirstShow action;
  } cases[] = {
      {smNothing, TFirstShow::ShutDown},   {smNoWords, TFirstShow::ShutDown},
      {smLoad, TFirstShow::DeferredLoad},  {smRecallLast, TFirstShow::DeferredLoad},
      {smStartPage, TFirstShow::Wait},     {smSearch, TFirstShow::Wait},
      {smSetup, TFirstShow::Wait},         {smCreate, TFirstShow::Wait},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstShowAction(c.mode), c.action) << c.mode;
}

// Width and height each lose 4: 1024 gives 1020 and 700 gives 696. With 0 as the third argument
// the height loses 48 more, 696 - 48 = 648.
TEST(MainWindowLogic, ViewAreaIs48LowerWithTheToolBoxDocked) {
  EXPECT_EQ(ViewAreaOf(1024, 700, 2), (TViewAreaSize{1020, 696}));
  EXPECT_EQ(ViewAreaOf(1024, 700, 1), (TViewAreaSize{1020, 696}));
  EXPECT_EQ(ViewAreaOf(1024, 700, 0), (TViewAreaSize{1020, 648}));
}

TEST(MainWindowLogic, ViewBarAndBusyMarkerFollowTheWindow) {
  // Window at (100, 50), 800 wide, client area starting 4 pixels in.
  TPlace bar = DockedViewBarPlace(100, 50, 800, 104, 200);
  EXPECT_EQ(bar, (TPlace{100 + 800 - 4 - 200 - 60, 54}));
  // The bar's left edge is 636, so the marker stands at 636 + 170 = 806, and 54 + 24 + 2 = 80
  // down.
  EXPECT_EQ(BusyMarkerPlace(bar, 24, 170), (TPlace{bar.Left + 170, 54 + 24 + 2}));
}
