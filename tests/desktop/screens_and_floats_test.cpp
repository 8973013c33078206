// The desktop test: windows that fill the screen, floating tool bars and a smaller screen: the view bar stays over
// the full-screen help and the full-screen object editor, whose caption buttons stand together clear of it; a
// floating tool bar stays over the windows opened after it, comes up where it was dropped at the size its outline
// showed; the view bar keeps clear of the main window's caption boxes when the screen is made smaller.
#include "tests/desktop/desktop_fixture.h"

namespace {

// The sample in a run of its own, on a screen whose size a case may change
// (as a display's resolution changes) and gives back as the suite ends.
class ScreensAndFloats : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("screens-and-floats");
  }
  static void TearDownTestSuite() {
    if (Session::Get().Up() && (D().Screen().w != 1280 || D().Screen().h != 1024)) SetSize(1280, 1024);
    Session::Get().StopProgram();
  }
  static bool SetSize(int w, int h) {
    std::string why;
    if (D().SetScreenSize(w, h, why)) return true;
    ADD_FAILURE() << "the screen could not be made " << w << "x" << h << ": " << why;
    return false;
  }
};

}  // namespace

// However the closing screen is left (its "Return", Escape, Alt+F4), the
// view bar keeps to the main window's caption, left of its roll-up,
// minimise, maximise and close boxes: on a screen made smaller, where the
// full-screen main window follows the screen, and on the screen made large
// again. After each step a key typed lands in a window of the program.
TEST_F(ScreensAndFloats, TheViewBarKeepsClearOfTheMainCaptionsBoxesAfterTheClosingScreen) {
#ifndef QX_DESKTOP_RANDR
  GTEST_SKIP() << "the desktop test was built without RandR (libxrandr-dev)";
#endif
  ASSERT_EQ(D().Screen().w, 1280);
  const auto clearOfTheBoxes = [&](const std::string& when) -> ::testing::AssertionResult {
    const Image img = D().WaitStill(30s);
    const Rect mr = D().RootRectOf(*main_), bar = D().RootRectOf(*bar_);
    const std::vector<Rect> boxes = CaptionBoxesOf(img, mr);
    if (boxes.size() < 4)
      return ::testing::AssertionFailure() << "the main window's caption shows " << boxes.size() << " of its 4 boxes "
                                           << when << " (the view bar at " << bar.Text() << ")";
    for (const Rect& b : boxes)
      if (!b.Intersect(bar).Empty())
        return ::testing::AssertionFailure()
               << "the view bar at " << bar.Text() << " covers the main window's box at " << b.Text() << " " << when;
    return ::testing::AssertionSuccess();
  };
  struct Leave {
    const char* name;
    std::function<void(const ClosingScreen&)> act;
  };
  const std::vector<Leave> leaves = {
      {"its \"Return\"",
       [](const ClosingScreen& c) {
         D().MoveTo(c.buttons[1].CentreX(), c.buttons[1].CentreY());
         D().Click(c.buttons[1].CentreX(), c.buttons[1].CentreY());
       }},
      {"Escape", [](const ClosingScreen&) { D().Key("Escape"); }},
      {"Alt+F4", [](const ClosingScreen&) { D().Key("F4", {"Alt_L"}); }},
  };
  for (const Leave& leave : leaves) {
    SCOPED_TRACE(std::string("the closing screen left by ") + leave.name);
    const ClosingScreen closing = OpenClosingScreen();
    ASSERT_TRUE(closing.window) << "Alt+F4 on the main window showed no closing screen; windows:\n" << D().WindowList();
    ASSERT_EQ(closing.buttons.size(), 3u) << "the closing screen shows no Exit, Return and Help";
    ASSERT_TRUE(TakesTheKeys(closing.window, "the closing screen"));
    leave.act(closing);
    ASSERT_TRUE(D().WaitGone(*closing.window, 30s)) << leave.name << " did not put the closing screen away";
    EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", std::string("after the closing screen left by ") + leave.name));
    for (const std::pair<int, int>& size2 : {std::pair{1024, 768}, std::pair{1280, 1024}}) {
      const int w = size2.first, h = size2.second;
      const std::string size = "on the screen of " + std::to_string(w) + " x " + std::to_string(h);
      ASSERT_TRUE(SetSize(w, h));
      EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w == w && D().RootRectOf(*main_).h == h; }, 30s))
          << "the main window at " << D().RootRectOf(*main_).Text() << " does not fill the screen " << size;
      WaitFor([&] { return static_cast<bool>(clearOfTheBoxes(size)); }, 30s);
      EXPECT_TRUE(clearOfTheBoxes(size)) << Shot("view-bar-over-boxes");
      // (Beside them, not somewhere else on the caption.)
      const Rect bar = D().RootRectOf(*bar_);
      EXPECT_GT(bar.Right(), w - 160) << "the view bar at " << bar.Text() << " left the caption's right end " << size;
      EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", size));
    }
  }
}
