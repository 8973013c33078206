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
    GiveTheScreenBack();
    Session::Get().StopProgram();
  }
};

// Whether faces stand side by side, each at most 8 pixels from the next.
bool SideBySide(const std::vector<Rect>& faces) {
  for (size_t i = 1; i < faces.size(); ++i)
    if (faces[i].x - faces[i - 1].Right() > 8) return false;
  return true;
}

// The program's override-redirect windows on the screen now (menus, tips,
// the edges of a drag's outline), whatever their size.
std::vector<Window> OverrideRedirectWindows() {
  return RootChildren(
      [](Window, const XWindowAttributes& a) { return a.map_state == IsViewable && a.override_redirect; });
}

// A tool bar dragged by a spot of it to a point, in paced steps, and let go
// there: the outline the drag showed just before the release (the bounds of
// its edges' windows; empty when it showed none).
Rect DragBarTo(int x, int y, int toX, int toY) {
  const std::vector<Window> before = OverrideRedirectWindows();
  D().MoveTo(x, y);
  D().Press(1);
  for (int step = 1; step <= 10; ++step) {
    D().MoveTo(x + (toX - x) * step / 10, y + (toY - y) * step / 10);
    std::this_thread::sleep_for(30ms);
  }
  Rect outline;
  const auto edges = [&] {
    std::vector<Rect> r;
    for (Window w : OverrideRedirectWindows())
      if (std::find(before.begin(), before.end(), w) == before.end()) r.push_back(D().RootRectOf(w));
    return r;
  };
  // (Once the outline stands still at the pointer's last place.)
  Rect last;
  WaitFor(
      [&] {
        const std::vector<Rect> e = edges();
        outline = e.size() >= 4 ? Union(e) : Rect{};
        const bool still = !outline.Empty() && outline.Text() == last.Text();
        last = outline;
        return still;
      },
      10s);
  D().Release(1);
  return outline;
}

}  // namespace

// The chalkboard's tool bars float as the user puts them: "Drawing Tools",
// dragged by its empty foot from the board's left edge into the middle of
// the board and let go, comes up where its outline stood, at the outline's
// size (each time: it goes back by a double click on its caption, and is
// dragged out again); "Input / Output", floated by a double click, and
// "Drawing Tools" stay over the report writer opened after them, which has
// the keys.
TEST_F(ScreensAndFloats, TheChalkboardsBarsFloatWhereDroppedAndStayOverAWindowOpenedLater) {
  TCloseNewWindows leftovers;
  auto board = OpenChalkboard(barRect_);
  ASSERT_TRUE(board);
  WaitPaintedWindow(*board, true);
  const Rect br = D().RootRectOf(*board);
  const int border = WithWm() ? 0 : 4;
  std::optional<Window> tools;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("drop " + std::to_string(round));
    D().WaitStill(30s);
    // The bar's foot, under its last tool, 15 pixels in from the board's
    // left edge.
    const Rect outline = DragBarTo(br.x + border + 15, br.Bottom() - border - 20, br.CentreX(), br.CentreY());
    ASSERT_FALSE(outline.Empty()) << "the drag showed no outline" << Shot("no-outline");
    tools = D().WaitNamed("Drawing Tools", 30s);
    ASSERT_TRUE(tools) << "\"Drawing Tools\" did not float; windows:\n" << D().WindowList();
    WaitPaintedWindow(*tools);
    // (Its place as the window system keeps it, once the program and the
    // window manager are through.)
    SettleProgram();
    const Rect f = D().FrameRectOf(*tools);
    EXPECT_TRUE(std::abs(f.x - outline.x) <= 2 && std::abs(f.y - outline.y) <= 2)
        << "\"Drawing Tools\" came up at " << f.Text() << ", its outline stood at " << outline.Text()
        << Shot("float-elsewhere");
    EXPECT_TRUE(std::abs(f.w - outline.w) <= 2 && std::abs(f.h - outline.h) <= 2)
        << "\"Drawing Tools\" came up " << f.w << " x " << f.h << ", its outline was " << outline.w << " x "
        << outline.h << Shot("float-other-size");
    EXPECT_TRUE(KeyLandsIn(board, "Shift_L", "the chalkboard after its bar floated"));
    if (round == 2) break;
    // Back to its place by a double click on its caption.
    D().DoubleClick(f.CentreX(), f.y + (D().RootRectOf(*tools).y - f.y) / 2 + 4);
    EXPECT_TRUE(D().WaitGone(*tools, 30s)) << "a double click on its caption did not dock \"Drawing Tools\"";
  }
  // "Input / Output", docked along the board's top under its menu: a double
  // click on its empty right end.
  const Image img = D().WaitStill(br, 30s);
  const int menuBottom = CaptionBottom(img, br) + 20;
  D().DoubleClick(br.Right() - border - 40, menuBottom + 15);
  auto io = D().WaitNamed("Input / Output", 30s);
  ASSERT_TRUE(io) << "a double click did not float \"Input / Output\"; windows:\n" << D().WindowList();
  WaitPaintedWindow(*io);
  const Image before = D().WaitStill(30s);
  // The writer over the board (it opens over the lower right of the main
  // window: over the middle of the board, where "Drawing Tools" floats).
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer"));
  const Image after = D().WaitStill(30s);
  for (const auto& [w, name] : {std::pair{*tools, "\"Drawing Tools\""}, std::pair{*io, "\"Input / Output\""}}) {
    EXPECT_TRUE(StaysAbove(w, *writer, name + std::string(" under the report writer")));
    EXPECT_TRUE(Unchanged(before, after, D().RootRectOf(w), name + std::string(" with the writer opened"), 0.02))
        << Shot("float-covered");
  }
  EXPECT_TRUE(KeyLandsIn(writer, "Shift_L", "the report writer"));
  CloseNewWriter(leftovers, *writer);
}

// The help window and the object editor fill the screen; whichever road
// opens them (F1, the view bar's buttons, the main window's menu), the view
// bar stays over their captions and shows whole, and their caption buttons
// stand together left of it (the help's "F", "@" and "+", the editor's "S"
// and roll-up), their minimise, maximise and close boxes right of it. The
// window has the keys; Escape (the help) or the window manager's close (the
// editor) gives them back to the main window.
TEST_F(ScreensAndFloats, TheViewBarStaysOverTheFullScreenHelpAndObjectEditor) {
  TCloseNewWindows leftovers;
  const Image barBefore = D().WaitStill(barRect_, 30s);
  const size_t barButtons = ViewBarButtons(barBefore, barRect_).size();
  ASSERT_GE(barButtons, 5u) << "the view bar is not seen whole on the screen";
  struct Road {
    const char* name;
    std::function<void()> open;
    std::function<bool(const std::string&)> is;
    size_t buttons;  // the caption buttons besides the three boxes
  };
  const auto isHelp = [](const std::string& n) { return NameHas(n, "Help System"); };
  const auto isEditor = [](const std::string& n) { return n == "Object Editor"; };
  const std::vector<Road> roads = {
      {"the help by F1 in the main window",
       [&] {
         ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
         D().Key("F1");
       },
       isHelp, 3},
      {"the help by the view bar's \"?\"", [&] { D().Click(barRect_.Right() - 37, barRect_.CentreY()); }, isHelp, 3},
      {"the object editor by the view bar's \"E\"", [&] { D().Click(barRect_.Right() - 57, barRect_.CentreY()); },
       isEditor, 2},
      {"the object editor by the view bar's \"E\" after a click on the tool box",
       [&] {
         ASSERT_TRUE(ClickedToolBox()) << "the view bar's \"T\" showed no tool box";
         D().WaitStill(30s);
         D().Click(barRect_.Right() - 57, barRect_.CentreY());
       },
       isEditor, 2},
      {"the object editor by Setup > Object Editor",
       [&] {
         auto setup = OpenMenu(1, "Setup");
         ASSERT_TRUE(setup);
         ChooseRow(*setup, 3, "Object Editor");
       },
       isEditor, 2},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    D().WaitStill(30s);
    road.open();
    if (HasFatalFailure()) return;
    auto w = D().WaitNamed(road.is, 30s);
    ASSERT_TRUE(w) << road.name << " showed nothing; windows:\n" << D().WindowList();
    WaitPaintedWindow(*w);
    EXPECT_TRUE(TakesTheKeys(w, road.name));
    const Rect r = D().RootRectOf(*w);
    ASSERT_TRUE(r.w >= D().Screen().w && r.h >= D().Screen().h)
        << road.name << " at " << r.Text() << " does not fill the screen";
    // The view bar over the window: its buttons show, as before.
    Image img;
    WaitFor(
        [&] {
          img = D().WaitStill(30s);
          return ViewBarButtons(img, barRect_).size() == barButtons;
        },
        30s);
    EXPECT_EQ(ViewBarButtons(img, barRect_).size(), barButtons)
        << "the view bar does not show over " << road.name << Shot("view-bar-under");
    EXPECT_TRUE(StacksAbove(*bar_, *w)) << "the view bar lies under " << road.name << "; windows:\n"
                                        << D().WindowList();
    // The caption's buttons together left of it, its three boxes right of it.
    const std::vector<Rect> faces = CaptionBoxesBesideTheBar(img, r, barRect_);
    std::vector<Rect> left, right;
    for (const Rect& f : faces) (f.x < barRect_.x ? left : right).push_back(f);
    EXPECT_EQ(right.size(), 3u) << road.name << ": " << right.size()
                                << " faces right of the view bar, not its minimise, maximise and close boxes alone"
                                << Shot("caption-right-of-bar");
    EXPECT_TRUE(SideBySide(right)) << Shot("caption-boxes-apart");
    ASSERT_GE(left.size(), road.buttons) << road.name << ": its caption buttons are not left of the view bar"
                                         << Shot("caption-buttons-missing");
    const std::vector<Rect> row(left.end() - static_cast<std::ptrdiff_t>(road.buttons), left.end());
    EXPECT_TRUE(SideBySide(row)) << road.name << ": its caption buttons stand apart" << Shot("caption-buttons-apart");
    EXPECT_LT(barRect_.x - row.back().Right(), 12) << road.name << ": its caption buttons stand away from the view bar";
    // It goes; the keys go back to the main window.
    if (NameHas(D().NameOf(*w), "Help"))
      D().Key("Escape");
    else
      D().SendDeleteWindow(*w);
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << road.name << " did not go";
    EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", "after " + std::string(road.name) + " went"));
  }
}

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
      ASSERT_TRUE(MakeScreenSize(w, h));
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
