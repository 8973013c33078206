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

// A window's caption under the view bar, in a picture of the screen: its
// minimise, maximise and close boxes right of the bar, side by side, and its
// own buttons (so many) together left of it, next to the bar.
::testing::AssertionResult CaptionButtonsBesideTheBar(const Image& img, const Rect& r, const Rect& bar, size_t buttons,
                                                      const std::string& what) {
  const std::vector<Rect> faces = CaptionBoxesBesideTheBar(img, r, bar);
  std::vector<Rect> left, right;
  for (const Rect& f : faces) (f.x < bar.x ? left : right).push_back(f);
  if (right.size() != 3u)
    return ::testing::AssertionFailure()
           << what << ": " << right.size()
           << " faces right of the view bar, not its minimise, maximise and close boxes alone"
           << Shot("caption-right-of-bar");
  if (!SideBySide(right))
    return ::testing::AssertionFailure() << what << ": its boxes stand apart" << Shot("caption-boxes-apart");
  if (left.size() < buttons)
    return ::testing::AssertionFailure() << what << ": its caption buttons are not left of the view bar"
                                         << Shot("caption-buttons-missing");
  const std::vector<Rect> row(left.end() - static_cast<std::ptrdiff_t>(buttons), left.end());
  if (!SideBySide(row))
    return ::testing::AssertionFailure() << what << ": its caption buttons stand apart"
                                         << Shot("caption-buttons-apart");
  if (bar.x - row.back().Right() >= 12)
    return ::testing::AssertionFailure() << what << ": its caption buttons stand away from the view bar"
                                         << Shot("caption-buttons-away");
  return ::testing::AssertionSuccess();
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
    EXPECT_TRUE(CaptionButtonsBesideTheBar(img, r, barRect_, road.buttons, road.name));
    // It goes; the keys go back to the main window.
    if (NameHas(D().NameOf(*w), "Help"))
      D().Key("Escape");
    else
      D().SendDeleteWindow(*w);
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << road.name << " did not go";
    EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", "after " + std::string(road.name) + " went"));
  }
}

// While the full-screen object editor runs (modal), the view bar stays over
// the windows the run leaves under it, whatever the user does: F1 in the
// editor's tree brings the full-screen help under the view bar, with its
// caption buttons together beside the bar; a click on the view bar's "?" or a
// view button while the editor runs leaves the bar over the editor. After
// each step a key typed lands in the window on top that holds the input.
TEST_F(ScreensAndFloats, TheViewBarStaysOverTheWindowsOfTheObjectEditorsRun) {
  TCloseNewWindows leftovers;
  const Image barBefore = D().WaitStill(barRect_, 30s);
  const size_t barButtons = ViewBarButtons(barBefore, barRect_).size();
  ASSERT_GE(barButtons, 5u) << "the view bar is not seen whole on the screen";
  // The view bar over the window and seen whole.
  const auto barOver = [&](Window w, const std::string& what) -> ::testing::AssertionResult {
    auto above = StaysAbove(*bar_, w, "the view bar over " + what);
    if (!above) return above << "; windows:\n" << D().WindowList() << Shot("view-bar-under-" + SafeName(what));
    Image img;
    WaitFor(
        [&] {
          img = D().WaitStill(30s);
          return ViewBarButtons(img, barRect_).size() == barButtons;
        },
        10s);
    if (ViewBarButtons(img, barRect_).size() != barButtons)
      return ::testing::AssertionFailure()
             << "the view bar is not seen whole over " << what << Shot("view-bar-hidden-" + SafeName(what));
    return ::testing::AssertionSuccess();
  };
  const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  ASSERT_TRUE(seen.editor) << "the view bar's \"E\" showed no \"Object Editor\"";
  const Window editor = *seen.editor;
  EXPECT_TRUE(barOver(editor, "the object editor"));
  {
    SCOPED_TRACE("F1 in the object editor's tree");
    const std::vector<Rect> rows = TreeRows(editor);
    ASSERT_FALSE(rows.empty()) << "the object editor's tree shows no rows" << Shot("editor-no-tree");
    D().Click(rows.front().CentreX(), rows.front().CentreY());
    ASSERT_TRUE(KeyLandsIn(editor, "Shift_L", "the object editor after a click in its tree"));
    D().Key("F1");
    auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
    ASSERT_TRUE(help) << "F1 in the object editor's tree showed no help; windows:\n" << D().WindowList();
    WaitPaintedWindow(*help);
    EXPECT_TRUE(barOver(*help, "the help opened from the object editor"));
    const Rect r = D().RootRectOf(*help);
    EXPECT_TRUE(CaptionButtonsBesideTheBar(D().WaitStill(30s), r, barRect_, 3, "the help from the object editor"));
    EXPECT_TRUE(StaysAbove(*help, editor, "the help over the object editor"));
    EXPECT_TRUE(KeyLandsIn(help, "Shift_L", "the help opened from the object editor"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*help, 30s)) << "Escape did not put the help away";
    EXPECT_TRUE(KeyLandsIn(editor, "Shift_L", "the object editor after the help went"));
    EXPECT_TRUE(barOver(editor, "the object editor after the help went"));
  }
  // The bar's buttons act on nothing while the editor holds the input; the
  // bar stays where it was, over it.
  struct Click {
    const char* name;
    int x;
  };
  const std::vector<Rect> views = ViewBarButtons(barBefore, barRect_);
  for (const Click& click : {Click{"the view bar's \"?\"", barRect_.Right() - 37},
                             Click{"the view bar's first view button", views.front().CentreX()}}) {
    SCOPED_TRACE(std::string(click.name) + " clicked while the object editor runs");
    D().MoveTo(click.x, barRect_.CentreY());
    D().Click(click.x, barRect_.CentreY());
    SettleProgram();
    EXPECT_TRUE(barOver(editor, std::string("the object editor after a click on ") + click.name));
    EXPECT_TRUE(KeyLandsIn(editor, "Shift_L", std::string("the object editor after a click on ") + click.name));
  }
  D().SendDeleteWindow(editor);
  ASSERT_TRUE(D().WaitGone(editor, 30s)) << "the object editor did not go";
  EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", "after the object editor went"));
}

// The chalkboard's "Drawing Tools" floating over the report writer, which
// holds words typed in it; Views > Restart Project has the writer ask
// whether to save them: while the question shows, the float and the view
// bar stay over the writer, and no window of the program covers the
// question, which has the keys. Cancel keeps the writer with its words, under
// the float.
TEST_F(ScreensAndFloats, TheFloatsAndTheViewBarStayOverTheReportWriterAskingItsQuestion) {
  // (The chalkboard's bars as a fresh start docks them, not as the cases
  // before left them.)
  Session::Get().StartSample("floats-over-a-question");
  SampleApplication::SetUp();
  TCloseNewWindows leftovers;
  // "Drawing Tools" dragged by its foot from the board's left edge into the
  // middle of the board, the report writer over both.
  auto board = OpenChalkboard(barRect_);
  ASSERT_TRUE(board);
  WaitPaintedWindow(*board, true);
  const Rect br = D().RootRectOf(*board);
  const int border = WithWm() ? 0 : 4;
  D().WaitStill(30s);
  DragBarTo(br.x + border + 15, br.Bottom() - border - 20, br.CentreX(), br.CentreY());
  auto tools = D().WaitNamed("Drawing Tools", 30s);
  ASSERT_TRUE(tools) << "\"Drawing Tools\" did not float; windows:\n" << D().WindowList();
  WaitPaintedWindow(*tools);
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(TakesTheKeys(writer, "the report writer"));
  D().Type("words");
  EXPECT_TRUE(StaysAbove(*tools, *writer, "\"Drawing Tools\" over the report writer"));
  {
    SCOPED_TRACE("the report writer's question as Views > Restart Project closes it");
    const std::vector<Window> known = D().NamedWindows();
    auto menu = OpenMenu(2, "Views");
    ASSERT_TRUE(menu);
    ChooseRow(*menu, 0, "Restart Project");
    auto ask = WaitNew(known, "Confirm", 30s);
    ASSERT_TRUE(ask) << "Restart Project asked nothing of the report writer; windows:\n" << D().WindowList();
    WaitPaintedWindow(*ask);
    SettleProgram();
    EXPECT_TRUE(StaysAbove(*tools, *writer, "\"Drawing Tools\" over the report writer while it asks"))
        << "; windows:\n"
        << D().WindowList() << Shot("float-under-asking-writer");
    // (The view bar stays over the writer where the two meet; apart, either
    // may lie higher in the stacking.)
    if (!D().FrameRectOf(*bar_).Intersect(D().FrameRectOf(*writer)).Empty()) {
      EXPECT_TRUE(StaysAbove(*bar_, *writer, "the view bar over the report writer while it asks")) << "; windows:\n"
                                                                                                   << D().WindowList();
    }
    EXPECT_TRUE(NoWindowOfTheProgramCovers(*ask, "the report writer's question"));
    EXPECT_TRUE(KeyLandsIn(ask, "Shift_L", "the report writer's question"));
    // Cancel keeps the writer with its words.
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*ask, 30s)) << "Escape did not answer the question";
    EXPECT_TRUE(D().Viewable(*writer)) << "Cancel did not keep the report writer";
    EXPECT_TRUE(KeyLandsIn(writer, "Shift_L", "the report writer after Cancel"));
    EXPECT_TRUE(StaysAbove(*tools, *writer, "\"Drawing Tools\" over the report writer after Cancel"));
  }
  CloseNewWriter(leftovers, *writer);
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
