// The desktop test: the keys on every road a window goes by.
#include "tests/desktop/desktop_fixture.h"

namespace {

// The sample with the Lists window switched on (feature 3), in a run of its
// own.
class EveryRoad : public SampleApplication {
 protected:
  static void SetUpTestSuite() { StartSampleWithTheListsWindow("every-road"); }
  // A click on the time graph away from its lines and labels (and from the
  // Lists window at the main window's top left): the user is in it.
  static ::testing::AssertionResult ClickGraph(Window graph) {
    const Rect g = D().RootRectOf(graph);
    D().WaitStill(30s);
    D().MoveTo(g.Right() - 120, g.y + 70);
    D().Click(g.Right() - 120, g.y + 70);
    return TakesTheKeys(graph, "the time graph after a click in it");
  }
  // The tool box shown and clicked in: the user is in it.
  std::optional<Window> UserInToolBox() {
    auto box = ShownToolBox();
    if (!box) {
      ADD_FAILURE() << "the view bar showed no tool box";
      return box;
    }
    const Rect br = D().RootRectOf(*box);
    D().WaitStill(30s);
    D().MoveTo(br.x + 40, br.Bottom() - 10);
    D().Click(br.x + 40, br.Bottom() - 10);
    if (!TakesTheKeys(box, "the tool box after a click in it")) {
      ADD_FAILURE() << "the tool box does not take the keys at a click";
      return std::nullopt;
    }
    return box;
  }
};

// Minimises a window as the user does: by the window manager's minimise
// box where it draws a title bar over the window, else by the box the
// window draws on its own caption (minimise, maximise, close at its right
// end).
void MinimiseWindow(Window w) {
  if (const std::optional<Rect> minimise = WindowManagerMinimiseBox(w)) {
    D().MoveTo(minimise->CentreX(), minimise->CentreY());
    D().Click(minimise->CentreX(), minimise->CentreY());
    return;
  }
  const Rect r = D().RootRectOf(w);
  const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
  ASSERT_GE(boxes.size(), 3u) << "\"" << D().NameOf(w) << "\" shows no minimise box";
  const Rect minimise = boxes[boxes.size() - 3];
  D().MoveTo(minimise.CentreX(), minimise.CentreY());
  D().Click(minimise.CentreX(), minimise.CentreY());
}

}  // namespace

// The tool box the user minimises (the window manager's minimise box where
// one runs, else its own) goes, and the keys go back to the window the user
// was in before it: the data grid, where a "7" typed then edits a cell.
TEST_F(EveryRoad, TheToolBoxMinimisedGivesTheKeysToTheWindowTheUserWasIn) {
  TCloseNewWindows leftovers;
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 4u);
  D().Click(buttons[3].CentreX(), buttons[3].CentreY());
  auto grid = WaitDataGrid();
  ASSERT_TRUE(grid) << "the view bar's fourth button showed no data grid";
  WaitPaintedWindow(*grid);
  const Rect gr = D().RootRectOf(*grid);
  D().MoveTo(gr.x + 80, gr.y + 60);
  D().Click(gr.x + 80, gr.y + 60);
  ASSERT_TRUE(TakesTheKeys(grid, "the data grid after a click in a cell"));
  auto box = ShownToolBox();
  ASSERT_TRUE(box);
  ASSERT_TRUE(TakesTheKeys(box, "the tool box shown by \"T\""));
  MinimiseWindow(*box);
  EXPECT_TRUE(WaitFor([] { return !ToolBoxShown(); }, 30s)) << "the minimise box left the tool box on the screen";
  EXPECT_TRUE(TakesTheKeys(grid, "the data grid after the tool box was minimised"));
  const Image before = D().WaitStill(gr, 30s);
  D().Key("7");
  EXPECT_TRUE(WaitFor([&] { return ChangedPixels(before, D().Grab(), gr) > 5; }, 30s))
      << "the \"7\" typed after the tool box was minimised did not reach the grid";
  D().Key("Escape");
  EXPECT_TRUE(TakesTheKeys(grid, "the data grid after its edit was left"));
}
