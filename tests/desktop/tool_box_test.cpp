// The desktop test: the tool box: its experiments, its bars dragged and floating, its log and menu, its boxes.
#include "tests/desktop/desktop_fixture.h"

namespace {

// The longest run of pixels along row y that alternate between black and
// white (a dotted outline's edge); its first column in start.
int DottedRun(const Image& img, int y, int& start) {
  int best = 0, run = 0;
  for (int x = 0; x < img.Width(); ++x) {
    const std::uint32_t c = img.At(x, y);
    const bool dot = c == 0 || c == 0xFFFFFF;
    run = dot && run > 0 && img.At(x - 1, y) != c ? run + 1 : (dot ? 1 : 0);
    if (run > best) best = run, start = x - run + 1;
  }
  return best;
}

// ---- the tool box and the boxes it opens -----------------------------------------------

// The sample in a run of its own: the checks change the Model Date and the
// values of a variable.
class ToolBoxBoxes : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("tool-box");
  }
};

}  // namespace

TEST_F(SampleApplication, ToolBoxRunsAnExperimentAndTheGraphFollows) {
  Image img = D().WaitStill(30s);
  const std::vector<Rect> buttons = ViewBarButtons(img, barRect_);
  ASSERT_FALSE(buttons.empty());
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  const Rect graphRect = D().RootRectOf(*graph);
  // The first view button ("T") puts the tool box away where an earlier
  // check left it on the screen, and shows it, captioned with the project's
  // name.
  if (auto shown = D().FindNamed([](const std::string& n) { return n == "Multiplier-Accelerator"; })) {
    D().Click(buttons[0].CentreX(), buttons[0].CentreY());
    EXPECT_TRUE(D().WaitGone(*shown, 30s)) << "the view bar's \"T\" left the tool box on the screen";
    D().WaitStill(30s);
  }
  D().Click(buttons[0].CentreX(), buttons[0].CentreY());
  auto box = D().WaitNamed("Multiplier-Accelerator", 30s);
  ASSERT_TRUE(box) << "the view bar's \"T\" showed no tool box";
  const Rect boxRect = D().RootRectOf(*box);
  // It shows whole, its frame's foot (a window manager's, a few pixels)
  // within the screen.
  EXPECT_LE(boxRect.Bottom() + (WithWm() ? 5 : 0), D().Screen().h)
      << "the tool box at " << boxRect.Text() << " reaches below the screen";
  const Image before = WaitPainted(*box);
  EXPECT_TRUE(Painted(before, boxRect, "the tool box"));
  // Its top strip lists the experiments: "Baseline", "Shock", "TaxRange".
  const int top = ContentTop(before, boxRect);
  const std::vector<Rect> experiments = Clusters(before, {boxRect.x + 30, top + 1, boxRect.w / 2, 16}, true, 6, Dark);
  ASSERT_GE(experiments.size(), 2u) << "the tool box shows no experiment strip";
  D().Click(experiments[1].CentreX(), experiments[1].CentreY());
  bool changed = false;
  const Image after = D().WaitPixels(
      [&](const Image& i) { return DifferingShare(before, i, graphRect.Inset(30, 30)) > 0.002; }, 15s, &changed);
  EXPECT_TRUE(changed) << "the time graph's pixels did not change after the experiment \"Shock\"";
  const Image still = D().WaitStill(30s);
  EXPECT_TRUE(Painted(still, graphRect, "the time graph after the experiment"));
  EXPECT_TRUE(Painted(still, boxRect, "the tool box after the experiment"));
  EXPECT_TRUE(Painted(still, barRect_, "the view bar after the experiment"));
  if (auto page = D().FindNamed([](const std::string& n) { return n == "Index Page"; })) {
    EXPECT_TRUE(Painted(still, D().RootRectOf(*page), "the index page after the experiment"));
  }
  Shot("sample-after-experiment");
  if (!WithWm()) {
    // Without a window manager the tool box moves by its own caption.
    const int y = boxRect.y + (ContentTop(still, boxRect) - boxRect.y) / 2;
    D().MoveTo(boxRect.CentreX(), y);
    D().Press(1);
    D().MoveTo(boxRect.CentreX() + 10, y - 10);
    D().MoveTo(boxRect.CentreX() + 30, y - 40);
    D().Release(1);
    WaitFor([&] { return D().RootRectOf(*box).y != boxRect.y; }, 30s);
    const Rect moved = D().RootRectOf(*box);
    EXPECT_EQ(moved.x - boxRect.x, 30) << "the tool box's caption did not move it";
    EXPECT_EQ(moved.y - boxRect.y, -40) << "the tool box's caption did not move it";
    // And back where it was, for the checks that follow.
    D().MoveTo(boxRect.CentreX() + 30, y - 40);
    D().Press(1);
    D().MoveTo(boxRect.CentreX() + 10, y - 10);
    D().MoveTo(boxRect.CentreX(), y);
    D().Release(1);
    WaitFor([&] { return D().RootRectOf(*box).y == boxRect.y; }, 30s);
  }
}

// The report writer's tool bar dragged off its place shows an outline of
// where it would go: dotted edges that show on any screen, and what lies
// inside stays to be seen. Dropped there it floats; narrowed by its side,
// its window takes rows and every button shows in them.
TEST_F(SampleApplication, ADraggedToolBarShowsItsOutlineAndNarrowedFloatingKeepsEveryButton) {
  const Image start = D().WaitStill(30s);
  Rect button;
  auto writer = OpenReportWriter(barRect_, &button);
  ASSERT_TRUE(writer);
  CloseWhenDone done{{"DezoruReveza Tools"}};
  const Image shot = WaitPaintedWindow(*writer);
  const Rect wr = D().RootRectOf(*writer);
  const std::vector<Rect> titles = MenuTitles(shot, wr);
  ASSERT_FALSE(titles.empty()) << "the report writer shows no menu bar";
  const std::vector<Rect> words = WordRow(shot, {wr.x, titles[0].Bottom() + 2, std::min(wr.w, 1000), 60}, 8);
  ASSERT_GE(words.size(), 8u) << "the report writer shows no row of tool buttons under its menu";
  // An empty spot of the bar, right of its last button.
  const int x = words.back().Right() + 80, y = words.front().CentreY();
  ASSERT_LT(x, wr.Right() - 60);

  // The drag: the outline follows the pointer, well below the docking zones.
  D().MoveTo(x, y);
  const Image before = D().WaitStill(30s);
  D().Press(1);
  for (int step = 1; step <= 8; ++step) D().MoveTo(x - 10 * step, y + 30 * step);
  const int px = x - 80, py = y + 240;
  int top = -1, bottom = -1, left = 0, length = 0;
  const Image during = D().WaitPixels(
      [&](const Image& img) {
        top = bottom = -1;
        for (int row = std::max(0, py - 200); row < std::min(img.Height(), py + 200); ++row) {
          int at = 0;
          const int run = DottedRun(img, row, at);
          if (run < 100 || at > px || at + run < px) continue;
          if (top < 0 || row < top) top = row, left = at, length = run;
          bottom = std::max(bottom, row);
        }
        return top >= 0 && top < py && bottom > py;
      },
      30s);
  Shot("tool-bar-drag-outline");
  D().Release(1);
  ASSERT_GE(top, 0) << "no dotted outline around the pointer at (" << px << ", " << py << ") while dragging";
  EXPECT_GT(bottom - top, 20) << "the outline has no bottom edge below its top";
  // The inside shows what was there: no box covers it.
  const Rect inside{left + 6, top + 6, length - 12, bottom - top - 12};
  EXPECT_TRUE(Unchanged(before, during, inside, "the inside of the drag outline"));
  EXPECT_LT(ColoursOf(during, inside).BlackShare, 0.3) << "the outline is filled";

  // Dropped there, the bar floats in a window of its own, one row long.
  auto tools = D().WaitNamed("DezoruReveza Tools", 30s);
  ASSERT_TRUE(tools) << "the tool bar dropped away from the edges does not float; windows:\n" << D().WindowList();
  D().MoveTo(wr.x + 40, wr.Bottom() - 40);  // the pointer off the buttons
  Image img = WaitPaintedWindow(*tools);
  Rect fr = D().RootRectOf(*tools);
  // The captions of the buttons, row by row, inside the window's frame.
  auto captions = [&](const Image& im, const Rect& r, int& rows) {
    const int content = CaptionBottom(im, r);
    const Rect area{r.x + 6, content + 1, r.w - 12, r.Bottom() - 6 - content - 1};
    int n = 0;
    rows = 0;
    for (const Rect& row : TextRows(im, area)) {
      ++rows;
      n += static_cast<int>(Clusters(im, row, true, 5, Dark).size());
    }
    return n;
  };
  int rows = 0;
  const int all = captions(img, fr, rows);
  ShotOf("tool-bar-floating", img, fr);
  EXPECT_EQ(rows, 1) << "the floating bar shows its buttons in one row at first";
  EXPECT_GE(all, 12) << "the floating bar shows too few button captions";

  // Narrowed by its right side to about half: rows, and every caption.
  const int ex = fr.Right() - 2, ey = fr.CentreY() + 4;
  D().MoveTo(ex, ey);
  D().Press(1);
  for (int step = 1; step <= 6; ++step) D().MoveTo(ex - fr.w / 12 * step, ey);
  D().Release(1);
  WaitFor([&] { return D().RootRectOf(*tools).h > fr.h + 10; }, 30s);
  D().MoveTo(wr.x + 40, wr.Bottom() - 40);
  img = WaitPaintedWindow(*tools);
  const Rect narrowed = D().RootRectOf(*tools);
  ShotOf("tool-bar-floating-narrowed", img, narrowed);
  EXPECT_LT(narrowed.w, fr.w * 3 / 4) << "the floating bar did not narrow: " << narrowed.Text();
  const int shown = captions(img, narrowed, rows);
  EXPECT_GE(rows, 2) << "the narrowed bar at " << narrowed.Text() << " shows its buttons in " << rows << " row(s)";
  EXPECT_EQ(shown, all) << "the narrowed bar at " << narrowed.Text() << " shows " << shown << " of its " << all
                        << " button captions";

  // The floating bar stays above the windows that come forward and is drawn
  // over them: a guide page opened by its view bar button (the first red
  // one); the bar dragged by its caption over the page, and the page
  // brought forward again by its button after the writer's button put the
  // writer over it; and the writer clicked.
  Rect floating = narrowed;
  {
    const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
    std::optional<Rect> guideButton;
    for (const Rect& b : buttons) {
      int n = 0;
      for (int y = b.y; y < b.Bottom(); ++y)
        for (int x0 = b.x; x0 < b.Right(); ++x0) n += Reddish(start.At(x0, y));
      if (n >= 20 && !guideButton) guideButton = b;
    }
    EXPECT_TRUE(guideButton && guideButton->x < button.x) << "the view bar shows no button of the guide page";
    auto guide = guideButton
                     ? OpenedBy([&] { D().Click(guideButton->CentreX(), guideButton->CentreY()); }, "the guide page")
                     : std::nullopt;
    if (guide) {
      EXPECT_TRUE(WaitFor([&] { return StacksAbove(*tools, *guide); }, 30s))
          << "the floating bar lies under the guide page opened by its button";
      // Dragged by its caption, the bar's left edge goes to the page's middle.
      const Rect gr = D().RootRectOf(*guide);
      const int grip = (narrowed.y + CaptionBottom(img, narrowed)) / 2;
      const int gx = narrowed.x + 20, gy = grip > narrowed.y ? grip : narrowed.y + 6;
      const int dx = gr.CentreX() - narrowed.x, dy = gr.CentreY() - narrowed.y;
      D().MoveTo(gx, gy);
      D().Press(1);
      for (int step = 1; step <= 8; ++step) D().MoveTo(gx + dx * step / 8, gy + dy * step / 8);
      D().Release(1);
      EXPECT_TRUE(WaitFor(
          [&] {
            const Rect r = D().RootRectOf(*tools);
            return std::abs(r.x - gr.CentreX()) <= 10 && std::abs(r.y - gr.CentreY()) <= 10;
          },
          30s))
          << "the floating bar dragged to " << gr.CentreX() << ", " << gr.CentreY() << " lies at "
          << D().RootRectOf(*tools).Text();
      D().MoveTo(wr.x + 40, wr.Bottom() - 40);  // the pointer off the bar
      floating = D().RootRectOf(*tools);
      // Its buttons as they show over the page (its caption reads active or
      // inactive as the focus moves).
      const Image bar = WaitPaintedWindow(*tools);
      const int below = CaptionBottom(bar, floating);
      const Rect overPage = Rect{floating.x, below, floating.w, floating.Bottom() - below}.Intersect(gr);
      EXPECT_FALSE(overPage.Empty()) << "the floating bar at " << floating.Text() << " is not over the guide page at "
                                     << gr.Text();
      // The writer's button shows the writer over the page; the page's
      // button brings the page over the writer again.
      D().Click(button.CentreX(), button.CentreY());
      EXPECT_TRUE(WaitFor([&] { return StacksAbove(*writer, *guide); }, 30s))
          << "the writer's button did not show the writer over the guide page";
      D().Click(guideButton->CentreX(), guideButton->CentreY());
      EXPECT_TRUE(WaitFor([&] { return StacksAbove(*guide, *writer) && D().HasInputFocus(*guide); }, 30s))
          << "the guide page's button did not bring the page forward";
      EXPECT_TRUE(WaitFor([&] { return StacksAbove(*tools, *guide); }, 30s))
          << "the floating bar lies under the guide page brought forward by its button";
      const Image now = WaitPaintedWindow(*guide);
      if (!overPage.Empty()) {
        EXPECT_TRUE(Unchanged(bar, now, overPage, "the floating bar over the guide page brought forward"));
      }
      CloseByWindowManager(*guide);
    }
    D().MoveTo(wr.x + 40, wr.Bottom() - 40);
    D().Click(wr.x + 40, wr.Bottom() - 40);
    D().WaitStill(30s);
    EXPECT_TRUE(WaitFor([&] { return StacksAbove(*tools, *writer); }, 30s))
        << "the floating bar lies under the writer clicked";
    // The writer made active by a click on its caption (the point clicked
    // above may lie under a window over the writer); a click into the
    // floating bar (its caption) then keeps the caption of the writer that
    // holds it active.
    const Rect writerNow = D().RootRectOf(*writer), barFrame = D().FrameRectOf(*tools);
    const auto writerBand = CaptionBand(D().WaitStill(30s), writerNow);
    EXPECT_TRUE(writerBand) << "the report writer shows no caption of its own";
    if (writerBand) {
      const int my = (writerBand->first + writerBand->second) / 2;
      int mx = writerNow.x + writerNow.w / 2;
      for (const int x : {writerNow.x + 150, writerNow.Right() - 250})
        if (mx >= barFrame.x && mx < barFrame.Right() && my >= barFrame.y && my < barFrame.Bottom()) mx = x;
      D().MoveTo(mx, my);
      D().Click(mx, my);
      EXPECT_TRUE(WaitFor([&] { return D().HasInputFocus(*writer); }, 30s))
          << "a click on the writer's caption left it without the keys";
    }
    const Image active = D().WaitStill(30s);
    if (writerBand) {
      const Rect barNow = D().RootRectOf(*tools);
      const int grip = (barNow.y + CaptionBottom(active, barNow)) / 2;
      D().MoveTo(barNow.x + 20, grip > barNow.y ? grip : barNow.y + 6);
      D().Click(barNow.x + 20, grip > barNow.y ? grip : barNow.y + 6);
      D().MoveTo(wr.x + 40, wr.Bottom() - 40);
      const Image after = D().WaitStill(30s);
      // (Where the bar lies over the caption, the part left of it.)
      Rect captionRows{writerNow.x, writerBand->first, writerNow.w, writerBand->second - writerBand->first};
      if (!captionRows.Intersect(D().FrameRectOf(*tools)).Empty())
        captionRows.w = std::max(0, D().FrameRectOf(*tools).x - writerNow.x);
      EXPECT_TRUE(Unchanged(active, after, captionRows.Intersect({0, 0, after.Width(), after.Height()}),
                            "the writer's caption after a click into its floating bar", 0.02))
          << Shot("floating-bar-click-caption");
    }
  }

  // A double click on its caption docks it again; the writer closes.
  img = D().WaitStill(floating, 30s);
  const int caption = (floating.y + CaptionBottom(img, floating)) / 2;
  D().DoubleClick(floating.x + 20, caption > floating.y ? caption : floating.y + 6);
  EXPECT_TRUE(D().WaitGone(*tools, 30s)) << "the floating bar did not dock again";
  // Closing may ask whether to save what an earlier check typed: no.
  const std::vector<Window> known = D().NamedWindows();
  D().SendDeleteWindow(*writer);
  std::optional<Window> ask;
  WaitFor(
      [&] {
        if (!D().Viewable(*writer)) return true;
        ask = WaitNewWindow(known, 0s);
        return ask.has_value();
      },
      30s);
  if (ask) {
    const Rect ar = D().RootRectOf(*ask);
    D().MoveTo(ar.CentreX(), ar.CentreY());
    D().Key("n");
  }
  EXPECT_TRUE(D().WaitGone(*writer, 30s)) << "the report writer did not close";
}

// The right button on the tool box's log opens the tool box's own menu (its
// docking places, "Hide" and "Help"), and no second menu of the log's own.
TEST_F(SampleApplication, TheToolBoxsLogOpensTheToolBoxsMenuAlone) {
  D().WaitStill(30s);
  TCloseNewWindows leftovers;
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar showed no tool box";
  const Rect r = D().RootRectOf(*box);
  const int top = ContentTop(WaitPainted(*box), r);
  // The floating tool box's log: right of the solve buttons, below the strips.
  D().Click(r.x + r.w / 2, top + 64, 3);
  ASSERT_TRUE(WaitMenuPopup()) << "the right button on the log opened no menu";
  D().WaitStill(30s);
  const std::vector<Window> menus = MenuPopups();
  Shot("tool-box-log-menu");
  EXPECT_EQ(menus.size(), 1u) << "the right button on the log opened " << menus.size() << " menus";
  const Rect mr = D().RootRectOf(menus.back());
  EXPECT_EQ(MenuRows(D().WaitStill(mr, 30s), mr).size(), 5u)
      << "the menu is not the tool box's (Docked to Multi-View Screens, Docked to Screen Bottom, Floating, Hide, "
         "Help)";
  for (int i = 0; i < 3 && !D().Popups().empty(); ++i) D().Key("Escape");
  WaitFor([] { return MenuPopups().empty(); }, 30s);
}

// The floating tool box shows its rows whole, its own caption allowed for:
// the button at the log's lower right corner ("Expand Model Solution Log",
// the only way to the Message Center) is there to click, also after the
// tool box's menu docked it and made it float again.
TEST_F(SampleApplication, TheFloatingToolBoxShowsTheLogsExpandButton) {
  D().WaitStill(30s);
  TCloseNewWindows leftovers;
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar showed no tool box";
  const struct {
    int dockRow;  // -1: as it first shows
    const char* dockedTo;
  } ways[] = {{-1, "nowhere"}, {1, "Docked to Screen Bottom"}, {0, "Docked to Multi-View Screens"}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.dockedTo);
    // The caption the tool box draws itself is the one without a window
    // manager; under one, where the window manager frames it, the first
    // showing is checked.
    if (way.dockRow >= 0 && WithWm()) break;
    if (way.dockRow >= 0) {
      const int floatingWidth = D().RootRectOf(*box).w;
      ChooseToolBoxMenuRow(*box, static_cast<size_t>(way.dockRow), way.dockedTo);
      WaitFor([&] { return D().RootRectOf(*box).w != floatingWidth; }, 30s);
      ChooseToolBoxMenuRow(*box, 2, "Floating");
      WaitFor([&] { return D().RootRectOf(*box).w == floatingWidth; }, 30s);
    }
    D().WaitStill(30s);
    const Rect r = D().RootRectOf(*box);
    const std::vector<Window> known = D().NamedWindows();
    // 16 x 16, 20 pixels in from the log's right end and 16 up from its
    // foot, which is the client area's; the log ends 74 pixels left of the
    // client's right edge (the spin edit and three buttons).
    D().Click(r.Right() - 90, r.Bottom() - 12);
    auto center = WaitNew(known, "Message Center", 30s);
    EXPECT_TRUE(center) << "a click on the log's lower right corner opened no \"Message Center\"";
    if (!center) {
      Shot("tool-box-without-expand-button");
      return;
    }
    CloseByWindowManager(*center);
    // (Under a window manager the tool box may step away as the Message
    // Center goes: the view bar's first button brings it back.)
    D().WaitStill(30s);
    box = ShownToolBox();
    ASSERT_TRUE(box) << "no tool box after the Message Center";
  }
}

// The floating tool box asks to stay above the program's windows. Each box
// it opens comes up above it; once the box is answered the tool box is still
// there, above the main window and the views: the Model Date's "You need
// room for 2 lags.", Ctrl+Up's value box, Ctrl+Reset's "What file?" and the
// Message Center.
TEST_F(ToolBoxBoxes, TheToolBoxStaysAfterTheBoxesItOpensAreAnswered) {
  // (The program's start settles first: it shows the tool box itself.)
  D().WaitStill(30s);
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar's \"T\" showed no tool box";
  const Rect r = D().RootRectOf(*box);
  const Image img = WaitPaintedWindow(*box);
  // Its clear button (a red cross) at the right, 24 pixels a button: the
  // reset button two to its left, the up button two rows above it, the
  // Model Date's spin edit under it (ending with its right edge), the
  // Message Center's button at the log's foot, left of the reset button.
  const std::vector<Rect> red = Clusters(img, {r.Right() - 120, r.y, 120, r.h}, true, 4, Reddish);
  ASSERT_FALSE(red.empty()) << "the tool box shows no clear button";
  const Rect clearGlyph = Clusters(img, red.back(), false, 4, Reddish).front();
  const int cx = red.back().CentreX(), cy = clearGlyph.CentreY();
  const int spinRight = cx + 12, spinTop = cy + 12;
  struct Case {
    std::string what;
    std::function<void()> act;  // opens the box
    std::string name;           // the box's caption ("" where any)
    std::string answer;         // the key that answers it
    std::function<void()> after = {};
  };
  auto spin = [&](bool up, int times) {
    for (int i = 0; i < times; ++i) {
      D().MoveTo(spinRight - 6, spinTop + (up ? 6 : 16));
      D().Click(spinRight - 6, spinTop + (up ? 6 : 16));
      D().WaitStill(r, 30s);
    }
  };
  // A variable of the strip selected (its first, "Income"), the up and
  // down buttons are on.
  // The Message Center's button: the dark arrow lowest in its column.
  const std::vector<Rect> arrows = Clusters(img, {cx - 84, cy + 14, 20, r.Bottom() - cy - 14}, false, 2, Dark);
  const int openY = arrows.empty() ? r.Bottom() - 8 : arrows.back().CentreY();
  // (The variables' strip ends 12 pixels above the clear button.)
  const std::vector<Rect> variables = Clusters(img, {r.x + 28, cy - 27, r.w / 2 - 28, 12}, true, 6, Dark);
  std::vector<Case> cases{
      // The Model Date down from 5 to 2, below the room the lags need; back
      // to 5 after.
      {"the Model Date's message", [&] { spin(false, 3); }, "", "Return", [&] { spin(true, 2); }},
      {"Ctrl+Up's value box",
       [&] {
         if (!variables.empty()) D().Click(variables[0].CentreX(), variables[0].CentreY());
         D().WaitStill(r, 30s);
         D().Click(cx, cy - 48, 1, {"Control_L"});
       },
       "Quorlix", "Escape"},
      {"Ctrl+Reset's \"What file?\"", [&] { D().Click(cx - 48, cy, 1, {"Control_L"}); }, "", "Return"},
  };
  // The Message Center's button shows where a window manager frames the
  // tool box (the caption the floating tool box draws itself without one
  // takes the height of the log's foot).
  if (WithWm()) cases.push_back({"the Message Center", [&] { D().Click(cx - 74, openY); }, "Message Center", ""});
  auto graph = Largest(" ");
  auto page = D().FindNamed([](const std::string& n) { return n == "Index Page"; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto opened = OpenedBy(c.act, c.what);
    if (!opened) continue;
    if (!c.name.empty()) {
      EXPECT_EQ(D().NameOf(*opened), c.name);
    }
    EXPECT_TRUE(StaysOnTop(*opened, c.what));
    const Rect br = D().RootRectOf(*opened);
    D().MoveTo(br.CentreX(), br.CentreY());
    if (c.answer.empty())
      D().SendDeleteWindow(*opened);
    else
      D().Key(c.answer);
    EXPECT_TRUE(D().WaitGone(*opened, 30s)) << c.what << " did not close";
    D().WaitStill(30s);
    EXPECT_TRUE(D().Viewable(*box)) << "the tool box went after " << c.what << " closed";
    for (const auto& [other, name] : std::vector<std::pair<std::optional<Window>, std::string>>{
             {main_, "the main window"}, {graph, "the time graph"}, {page, "the index page"}})
      if (other) {
        EXPECT_TRUE(StacksAbove(*box, *other))
            << "the tool box lies under " << name << " after " << c.what << " closed";
      }
    if (c.after) c.after();
  }
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// The tool box shown by the view bar's "T" goes when the index page's
// button on the bar brings the page forward; a click in the main window
// brings it back (it was hidden by the page, not by the user).
TEST_F(SampleApplication, TheToolBoxAPageButtonHidComesBackWithTheMainWindow) {
  D().WaitStill(30s);
  ASSERT_TRUE(ShownToolBox()) << "the view bar's \"T\" showed no tool box";
  auto page = ShowIndexPageByItsButton();
  ASSERT_TRUE(page);
  EXPECT_TRUE(WaitFor([&] { return !ToolBoxShown(); }, 30s)) << "the index page's button left the tool box on the screen";
  EXPECT_TRUE(TakesTheKeys(page, "the index page brought forward by its button"));
  const std::vector<Rect> titles = MenuTitles(D().WaitStill(30s), mainRect_);
  ASSERT_FALSE(titles.empty()) << "the main window shows no menu titles";
  const int gx = titles.back().Right() + 150, gy = titles.back().CentreY();
  D().MoveTo(gx, gy);
  D().Click(gx, gy);
  EXPECT_TRUE(TakesTheKeys(main_, "the main window after a click in it"));
  EXPECT_TRUE(WaitFor([&] { return ToolBoxShown().has_value(); }, 30s))
      << "a click in the main window did not bring back the tool box the page's button hid"
      << Shot("tool-box-not-back");
}

// The view bar's "T" shows the tool box with the keys (Space and Return
// press its focused Solve button) and hides it again: six clicks in a row,
// each answered (no click swallowed), six more with nothing typed between
// answered too, and a tool box hidden while it had
// the keys stays hidden (the main window the keys go back to does not show
// it again). The tool box's minimise box (the one the program draws where
// no window manager runs, else the one the window manager draws, clicked)
// takes it away for good
// too, the keys back in the main window, and one "T" brings it back.
TEST_F(SampleApplication, TheToolBoxHiddenOrMinimisedStaysAwayAndTShowsItAtOneClick) {
  TCloseNewWindows leftovers;
  std::vector<Rect> buttons;
  WaitFor(
      [&] {
        buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
        return !buttons.empty();
      },
      30s);
  ASSERT_FALSE(buttons.empty()) << "the view bar shows no buttons";
  const Rect t = buttons[0];
  auto clickT = [&] {
    D().MoveTo(t.CentreX(), t.CentreY());
    D().Click(t.CentreX(), t.CentreY());
  };
  ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
  if (ToolBoxShown()) {
    clickT();
    ASSERT_TRUE(WaitFor([] { return !ToolBoxShown(); }, 30s)) << "the view bar's \"T\" did not hide the tool box";
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
  }
  clickT();
  ASSERT_TRUE(WaitFor([] { return ToolBoxShown().has_value(); }, 30s)) << "\"T\" showed no tool box";
  ASSERT_TRUE(TakesTheKeys(ToolBoxShown(), "the tool box shown by \"T\""));
  // Six clicks: hide, show, hide, show, hide, show.
  for (int click = 1; click <= 6; ++click) {
    SCOPED_TRACE("\"T\" clicked " + std::to_string(click) + " times");
    clickT();
    if (click % 2 == 0) {
      ASSERT_TRUE(WaitFor([] { return ToolBoxShown().has_value(); }, 30s)) << "\"T\" showed no tool box";
      const auto box = ToolBoxShown();
      ASSERT_TRUE(box);
      EXPECT_TRUE(TakesTheKeys(box, "the tool box shown by \"T\""));
      // Its focused Solve button takes Space (Return the second time): the
      // solve writes its line at the top of the log.
      const Rect br = D().RootRectOf(*box);
      const Image before = WaitPaintedWindow(*box);
      D().Key(click == 4 ? "Return" : "space");
      EXPECT_TRUE(WaitFor([&] { return DifferingShare(before, D().Grab(), br) > 0.001; }, 30s))
          << (click == 4 ? "Return" : "Space") << " typed in the tool box pressed no Solve button";
      EXPECT_TRUE(TakesTheKeys(box, "the tool box after its Solve button was pressed"));
    } else {
      EXPECT_TRUE(WaitFor([] { return !ToolBoxShown(); }, 30s)) << "\"T\" did not hide the tool box";
      EXPECT_TRUE(TakesTheKeys(main_, "the main window after \"T\" hid the tool box"));
      D().WaitStill(30s);
      EXPECT_FALSE(ToolBoxShown()) << "the tool box \"T\" hid came back with the main window's activation";
    }
  }
  // Six clicks more with nothing typed between: each is answered.
  for (int click = 1; click <= 6; ++click) {
    SCOPED_TRACE("\"T\" clicked " + std::to_string(click) + " times with nothing typed between");
    clickT();
    const bool shows = click % 2 == 0;
    EXPECT_TRUE(WaitFor([&] { return ToolBoxShown().has_value() == shows; }, 30s))
        << "\"T\" did not " << (shows ? "show" : "hide") << " the tool box";
    D().WaitStill(30s);
    EXPECT_EQ(ToolBoxShown().has_value(), shows) << "the tool box did not stay " << (shows ? "shown" : "hidden");
  }
  EXPECT_TRUE(KeyLandsIn(ToolBoxShown(), "Shift_L", "the tool box after six more clicks on \"T\""));
  // Its minimise box.
  auto box = ToolBoxShown();
  ASSERT_TRUE(box);
  ASSERT_TRUE(TakesTheKeys(box, "the tool box"));
  if (WithWm()) {
    const std::optional<Rect> minimise = WindowManagerMinimiseBox(*box);
    ASSERT_TRUE(minimise) << "the tool box's title bar shows no minimise box" << Shot("tool-box-wm-boxes");
    D().MoveTo(minimise->CentreX(), minimise->CentreY());
    D().Click(minimise->CentreX(), minimise->CentreY());
  } else {
    const Rect br = D().RootRectOf(*box);
    const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(br, 30s), br);
    // (Minimise, a greyed maximise, close.)
    ASSERT_GE(boxes.size(), 3u) << "the tool box's caption shows no minimise box" << Shot("tool-box-caption");
    const Rect minimise = boxes[boxes.size() - 3];
    D().MoveTo(minimise.CentreX(), minimise.CentreY());
    D().Click(minimise.CentreX(), minimise.CentreY());
  }
  EXPECT_TRUE(WaitFor([] { return !ToolBoxShown(); }, 30s)) << "the minimise box left the tool box on the screen";
  EXPECT_TRUE(TakesTheKeys(main_, "the main window after the tool box was minimised"));
  D().WaitStill(30s);
  EXPECT_FALSE(ToolBoxShown()) << "the minimised tool box came back with the main window's activation";
  clickT();
  EXPECT_TRUE(WaitFor([] { return ToolBoxShown().has_value(); }, 30s))
      << "one \"T\" did not bring the minimised tool box back";
  EXPECT_TRUE(TakesTheKeys(ToolBoxShown(), "the tool box brought back by \"T\""));
}

// A tool box the user put away (by the view bar's "T", its own menu's
// "Hide", Alt+F4 in it, its close box, its minimise box: the window
// manager's where one runs, else its own) stays away when a dialog the user
// opens from the main window or the view bar closes (the new XY view's
// editor, the object editor, "Convergence Parameters", "Default Size", left
// by Escape, Alt+F4 or "OK"), and when the time graph's button ("V") brings the graph
// forward (and, minimised, while every other view's button brings its
// window): the keys go back to the main window, then to the graph, and the
// tool box comes back only by "T", with the keys.
TEST_F(SampleApplication, AToolBoxTheUserPutAwayStaysAwayWhenADialogCloses) {
  TCloseNewWindows leftovers;
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_FALSE(buttons.empty()) << "the view bar shows no buttons";
  const Rect t = buttons[0];
  auto byT = [&](Window) {
    D().MoveTo(t.CentreX(), t.CentreY());
    D().Click(t.CentreX(), t.CentreY());
  };
  auto byHide = [](Window box) { ChooseToolBoxMenuRow(box, 3, "Hide"); };
  auto byAltF4 = [](Window box) {
    ASSERT_TRUE(TakesTheKeys(box, "the tool box"));
    D().Key("F4", {"Alt_L"});
  };
  auto byCloseBox = [](Window box) { ASSERT_TRUE(ClickCloseBox(box, "the tool box")); };
  auto byMinimise = [](Window box) {
    ASSERT_TRUE(TakesTheKeys(box, "the tool box"));
    std::optional<Rect> minimise;
    // (The window manager's title bar as it is drawn once the box shows,
    // and stands still: one coming back from minimised is drawn moving.)
    if (WithWm()) {
      D().WaitStill(D().FrameRectOf(box), 30s);
      WaitFor([&] { return (minimise = WindowManagerMinimiseBox(box)).has_value(); }, 30s);
    } else {
      // (Minimise, a greyed maximise, close.)
      const Rect br = D().RootRectOf(box);
      const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(br, 30s), br);
      if (boxes.size() >= 3) minimise = boxes[boxes.size() - 3];
    }
    ASSERT_TRUE(minimise) << "the tool box shows no minimise box" << Shot("tool-box-no-minimise-box");
    D().MoveTo(minimise->CentreX(), minimise->CentreY());
    D().Click(minimise->CentreX(), minimise->CentreY());
  };
  auto createXYView = [&] {
    auto views = OpenMenu(2, "Views");
    ASSERT_TRUE(views);
    auto single = OpenSubMenu(*views, 1, "Single Views");
    ASSERT_TRUE(single);
    auto createNew = OpenSubMenu(*single, 1, "Create New");
    ASSERT_TRUE(createNew);
    ChooseRow(*createNew, 1, "XY View");
  };
  auto objectEditor = [&] { D().Click(barRect_.Right() - 57, barRect_.CentreY()); };
  auto convergence = [&] {
    auto setup = OpenMenu(1, "Setup");
    ASSERT_TRUE(setup);
    ChooseRow(*setup, 4, "Convergence");
  };
  auto mainScreenSize = [&] {
    auto setup = OpenMenu(1, "Setup");
    ASSERT_TRUE(setup);
    ChooseRow(*setup, 5, "Main Screen Size");
  };
  // The dialog closes by Escape, by Alt+F4, or by its "OK" ("Default Size":
  // the button under its radio groups, the sizes left as they are).
  auto byEscape = [](Window) { D().Key("Escape"); };
  auto closeByAltF4 = [](Window) { D().Key("F4", {"Alt_L"}); };
  auto byOK = [](Window dialog) {
    const Rect r = D().RootRectOf(dialog);
    const int top = ContentTop(D().WaitStill(r, 30s), r);
    D().MoveTo(r.x + 136 + 45, top + 290 + 12);
    D().Click(r.x + 136 + 45, top + 290 + 12);
  };
  struct Row {
    std::string what;
    std::function<void(Window box)> putAway;
    std::function<void()> open;  // the dialog, from the main window
    std::function<void(Window dialog)> close = {};
  };
  const std::vector<Row> rows{
      {"\"T\", then Create New > XY View", byT, createXYView},
      {"\"T\", then the view bar's \"E\"", byT, objectEditor},
      {"\"T\", then Setup > Convergence", byT, convergence},
      {"its menu's \"Hide\", then the view bar's \"E\"", byHide, objectEditor},
      {"Alt+F4, then Setup > Convergence", byAltF4, convergence},
      {"its close box, then Create New > XY View", byCloseBox, createXYView},
      {"its minimise box, then the view bar's \"E\"", byMinimise, objectEditor},
      {"its minimise box, then Setup > Convergence", byMinimise, convergence},
      {"its minimise box, then Create New > XY View", byMinimise, createXYView},
      {"its minimise box, then the view bar's \"E\" left by Alt+F4", byMinimise, objectEditor, closeByAltF4},
      {"its minimise box, then Setup > Convergence left by Alt+F4", byMinimise, convergence, closeByAltF4},
      {"\"T\", then Setup > Main Screen Size left by OK", byT, mainScreenSize, byOK},
      {"its minimise box, then Setup > Main Screen Size left by OK", byMinimise, mainScreenSize, byOK},
  };
  // The time graph: the captionless view at the view area's top left.
  auto graph = [this] {
    std::optional<Window> found;
    for (Window w : CaptionlessViews())
      if (const Rect r = D().RootRectOf(w); r.x < mainRect_.x + 60 && r.w > 200) found = w;
    return found;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto box = ShownToolBox();
    ASSERT_TRUE(box) << "\"T\" showed no tool box";
    ASSERT_TRUE(TakesTheKeys(box, "the tool box shown by \"T\""));
    row.putAway(*box);
    ASSERT_TRUE(WaitFor([] { return !ToolBoxShown(); }, 30s)) << "the tool box stayed on the screen";
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
    const std::vector<Window> known = D().NamedWindows();
    row.open();
    auto dialog = WaitNewWindow(known, 30s);
    ASSERT_TRUE(dialog) << "no dialog opened";
    WaitPaintedWindow(*dialog, true);
    ASSERT_TRUE(TakesTheKeys(dialog, "the dialog"));
    (row.close ? row.close : byEscape)(*dialog);
    EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "the dialog did not close";
    EXPECT_TRUE(KeyLandsIn(main_, "Shift_L", "the main window after the dialog closed"));
    EXPECT_FALSE(ToolBoxShown()) << "the tool box the user put away came back as the dialog closed"
                                 << Shot("tool-box-back-after-dialog");
    // "V": the time graph comes forward with the keys, the tool box stays
    // away.
    // (Read again: a view the row made may have a button of its own now.)
    const Rect bar = D().RootRectOf(*bar_);
    const std::vector<Rect> now = ViewBarButtons(D().WaitStill(bar, 30s), bar);
    ASSERT_GT(now.size(), 1u) << "the view bar shows no \"V\"";
    D().MoveTo(now[1].CentreX(), now[1].CentreY());
    D().Click(now[1].CentreX(), now[1].CentreY());
    EXPECT_TRUE(KeyLandsIn(graph(), "Shift_L", "the time graph its button brought forward"));
    EXPECT_FALSE(ToolBoxShown()) << "the tool box the user put away came back with the time graph's button"
                                 << Shot("tool-box-back-after-v");
  }
  // Minimised by the last row: every other view button (the views, the
  // documents) leaves it away.  (The screen's, and the views' on a screen:
  // the bar's own test, where the tool box is minimised as well.)
  {
    const Rect bar = D().RootRectOf(*bar_);
    const std::vector<Rect> now = ViewBarButtons(D().WaitStill(bar, 30s), bar);
    EXPECT_GE(now.size(), 5u) << "the view bar shows fewer buttons than the sample has views";
    for (size_t i = 2; i < now.size(); ++i) {
      if (i == 4) continue;
      SCOPED_TRACE("view-bar button " + std::to_string(i));
      D().MoveTo(now[i].CentreX(), now[i].CentreY());
      D().Click(now[i].CentreX(), now[i].CentreY());
      D().WaitStill(30s);
      EXPECT_FALSE(ToolBoxShown()) << "the tool box the user minimised came back with a view's button"
                                   << Shot("tool-box-back-after-view-button");
    }
  }
  // "T" brings it back with the keys.
  const std::optional<Window> box = ShownToolBox();
  ASSERT_TRUE(box) << "\"T\" did not bring the tool box back";
  EXPECT_TRUE(KeyLandsIn(box, "Shift_L", "the tool box \"T\" brought back"));
}

// The floating tool box has one size and place however it came to float:
// first shown floating by "T", or made to float again from a docked place
// by its own menu.
TEST_F(SampleApplication, TheFloatingToolBoxHasOneSizeByEveryRoad) {
  TCloseNewWindows leftovers;
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar showed no tool box";
  D().WaitStill(30s);
  const Rect first = D().FrameRectOf(*box);
  for (const auto& [row, item] : std::vector<std::pair<size_t, std::string>>{{1, "Docked to Screen Bottom"},
                                                                           {0, "Docked to Multi-View Screens"}}) {
    SCOPED_TRACE("floating again after " + item);
    ChooseToolBoxMenuRow(*box, row, item);
    EXPECT_TRUE(WaitFor([&] { return D().FrameRectOf(*box).w != first.w; }, 30s)) << item << " did not dock the tool box";
    box = ShownToolBox();
    ASSERT_TRUE(box);
    ChooseToolBoxMenuRow(*box, 2, "Floating");
    WaitFor([&] { return D().FrameRectOf(*box).w == first.w; }, 30s);
    D().WaitStill(30s);
    const Rect again = D().FrameRectOf(*box);
    EXPECT_EQ(again.Text(), first.Text()) << "the tool box made to float again stands at " << again.Text()
                                          << ", first shown floating at " << first.Text();
  }
}

// F1 in the tool box opens the help on the tool box's page, the one its
// menu's "Help" opens, not the page of the window the user was in before
// (the time graph's). (The help takes the tool box away as it shows.)
TEST_F(SampleApplication, F1InTheToolBoxOpensTheToolBoxsHelpPage) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  ASSERT_TRUE(ClickInto(*graph, "the time graph"));
  const auto timeViews = HelpComesUpAboveAndTakesInput(*graph, "the time graph");
  auto helpBy = [&](const std::string& what, const std::function<void(Window box)>& ask) -> std::optional<HelpPicture> {
    auto box = ShownToolBox();
    if (!box) {
      ADD_FAILURE() << "the view bar showed no tool box";
      return std::nullopt;
    }
    const Rect br = D().RootRectOf(*box);
    D().MoveTo(br.x + 40, br.Bottom() - 10);
    D().Click(br.x + 40, br.Bottom() - 10);
    EXPECT_TRUE(TakesTheKeys(box, "the tool box after a click in it"));
    const std::vector<Window> known = D().NamedWindows();
    ask(*box);
    auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
    if (!help) {
      ADD_FAILURE() << what << " opened no help window";
      return std::nullopt;
    }
    EXPECT_TRUE(TakesTheKeys(help, "the help opened by " + what));
    return AboveAndTakesInput(*help, *main_, known, "the help opened by " + what);
  };
  const auto byF1 = helpBy("F1 in the tool box", [](Window) { D().Key("F1"); });
  const auto byItem = helpBy("the tool box's \"Help\"", [](Window box) { ChooseToolBoxMenuRow(box, 4, "Help"); });
  EXPECT_TRUE(SameHelpPage(byF1, byItem, "F1 in the tool box and its \"Help\""));
  EXPECT_FALSE(SameHelpPage(byF1, timeViews, "F1 in the tool box and in the time graph"))
      << "F1 in the tool box showed the time graph's help page";
}

// Where a modal window took the tool box away (the Application Manager as
// it shows, the help opened by F1 in "Default Size", "Lines Styles" or the
// new XY view's editor, the help then left by its Exit), the tool box is
// back when the keys come back to the main window as the modal window
// closes.
TEST_F(SampleApplication, TheToolBoxComesBackWhenAModalWindowThatTookItAwayCloses) {
  TCloseNewWindows leftovers;
  struct Road {
    std::string what;
    std::function<void()> open;  // opens the modal window
    bool help;                   // F1 in it, then the help's close
  };
  const std::vector<Road> roads{
      {"Setup > Application Manager",
       [&] {
         if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 1, "Application Manager");
       },
       false},
      {"Setup > Main Screen Size with F1",
       [&] {
         if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 5, "Main Screen Size");
       },
       true},
      {"Setup > Lines Styles with F1",
       [&] {
         if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 6, "Lines Styles");
       },
       true},
      {"Views > Single Views > Create New > XY View with F1",
       [&] {
         auto views = OpenMenu(2, "Views");
         if (!views) return;
         auto single = OpenSubMenu(*views, 1, "Single Views");
         if (!single) return;
         if (auto createNew = OpenSubMenu(*single, 1, "Create New")) ChooseRow(*createNew, 1, "XY View");
       },
       true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    ASSERT_TRUE(ShownToolBox()) << "the view bar showed no tool box";
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
    D().WaitStill(30s);
    const std::vector<Window> known = D().NamedWindows();
    road.open();
    auto modal = WaitNewWindow(known, 30s, [](const std::string& n) { return !NameHas(n, "Help System"); });
    ASSERT_TRUE(modal) << road.what << " opened no window";
    WaitPaintedWindow(*modal, true);
    EXPECT_TRUE(TakesTheKeys(modal, road.what));
    if (road.help) {
      const Rect r = D().RootRectOf(*modal);
      D().MoveTo(r.CentreX(), r.y + 30);
      D().Key("F1");
      auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
      ASSERT_TRUE(help) << "F1 in " << road.what << " opened no help window";
      EXPECT_TRUE(TakesTheKeys(help, "the help opened by F1 in " + road.what));
      EXPECT_TRUE(WaitFor([] { return !ToolBoxShown(); }, 30s)) << "the help did not take the tool box away";
      ASSERT_NO_FATAL_FAILURE(HideHelpByItsExit(*help, "tool-box-road-help"));
      EXPECT_TRUE(TakesTheKeys(modal, road.what + " after its help closed"));
    } else {
      EXPECT_TRUE(WaitFor([] { return !ToolBoxShown(); }, 30s)) << road.what << " did not take the tool box away";
    }
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*modal, 30s)) << "Escape did not close " << road.what;
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after " + road.what + " closed"));
    EXPECT_TRUE(WaitFor([] { return ToolBoxShown().has_value(); }, 30s))
        << "the tool box did not come back with the keys after " << road.what;
  }
}

// Under a window manager: the Message Center (modal, sizeable) minimised by
// the window manager's own box (and brought back by Alt+Tab where it went),
// then closed by Escape: a window of the program has the keys.
TEST_F(SampleApplication, TheMessageCenterMinimisedAndBackLeavesTheKeysInTheProgram) {
  if (!WithWm()) GTEST_SKIP() << "only a window manager minimises the Message Center";
  TCloseNewWindows leftovers;
  auto box = ShownToolBox();
  ASSERT_TRUE(box);
  D().WaitStill(30s);
  const Rect r = D().RootRectOf(*box);
  const std::vector<Window> known = D().NamedWindows();
  D().Click(r.Right() - 90, r.Bottom() - 12);
  auto center = WaitNew(known, "Message Center", 30s);
  ASSERT_TRUE(center) << "the log's expand button opened no \"Message Center\"";
  WaitPaintedWindow(*center);
  ASSERT_TRUE(TakesTheKeys(center, "the Message Center"));
  // The window manager's minimise box, at the right end of its title bar
  // before the maximise and close boxes.
  const Rect frame = D().FrameRectOf(*center), client = D().RootRectOf(*center);
  ASSERT_GT(client.y - frame.y, 8) << "the window manager draws no title bar over the Message Center";
  const std::optional<Rect> minimise = WindowManagerMinimiseBox(*center);
  ASSERT_TRUE(minimise) << "the Message Center's title bar shows no minimise box" << Shot("mc-boxes");
  D().MoveTo(minimise->CentreX(), minimise->CentreY());
  D().Click(minimise->CentreX(), minimise->CentreY());
  // (The program may keep a window that holds the input on the screen, or
  // have it back at once; where it went, Alt+Tab brings it back.)
  SettleProgram();
  if (!D().Viewable(*center)) {
    D().Key("Tab", {"Alt_L"});
    EXPECT_TRUE(WaitFor([&] { return D().Viewable(*center); }, 30s))
        << "Alt+Tab did not bring the Message Center back";
  }
  EXPECT_TRUE(TakesTheKeys(center, "the Message Center after its minimise box"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*center, 30s)) << "Escape did not close the Message Center";
  const int pid = Session::Get().ProgramPid();
  EXPECT_TRUE(WaitFor([&] { return KeysInTheProgram(pid); }, 30s))
      << "no window of the program has the keys after the Message Center closed";
  // Whatever went away with it comes back with the main window.
  if (!D().Viewable(*main_)) {
    D().Key("Tab", {"Alt_L"});
    WaitFor([&] { return D().Viewable(*main_); }, 30s);
  }
}
