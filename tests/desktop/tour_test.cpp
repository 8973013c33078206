// The desktop test: the tour of the sample application: the windows at the start, the main window's caption, menus and closing
// screen, the views, the view bar and its buttons, the report writer, the chalkboard, printing and saving.
#include "tests/desktop/desktop_fixture.h"

namespace {

// ---- a spreadsheet view that its project opens at the start ------------------------------

// The sample application with a spreadsheet among its project's views,
// preloaded: the first time its window shows, its floating "Links" bar
// stands 40 pixels in from the window's lower right corner.
class SpreadsheetView : public ProgramPerTest {};

}  // namespace

TEST_F(SampleApplication, StartUpWindowsArePainted) {
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page) << "no \"Index Page\" window";
  auto graph = Largest(" ");
  ASSERT_TRUE(graph) << "no time graph window";
  // Each window is painted within a few seconds of its showing.
  for (Window w : {*main_, *bar_, *page, *graph}) WaitPaintedWindow(w);
  const Image img = D().WaitStill(30s);
  Shot("startup");
  EXPECT_TRUE(Painted(img, mainRect_, "the main window"));
  EXPECT_TRUE(Painted(img, barRect_, "the view bar"));
  EXPECT_TRUE(Painted(img, D().RootRectOf(*page), "the index page"));
  EXPECT_TRUE(Painted(img, D().RootRectOf(*graph), "the time graph"));
  EXPECT_GE(ViewBarButtons(img, barRect_).size(), 5u) << "the view bar shows too few view buttons";
  EXPECT_EQ(MenuTitles(img, mainRect_).size(), 4u) << "the main window's menu bar should show File, Setup, Views, Help";
}

// The main window's caption shows its four boxes (roll-up, minimise,
// maximise, close) whole, clear of the view bar that floats over its right
// end.
TEST_F(SampleApplication, TheMainCaptionsBoxesStandClearOfTheViewBar) {
  const Image img = D().WaitStill(30s);
  const std::vector<Rect> boxes = MainCaptionBoxes(img);
  std::string seen;
  for (const Rect& b : boxes) seen += " " + b.Text();
  ASSERT_EQ(boxes.size(), 4u) << "the main window's caption shows " << boxes.size()
                              << " whole boxes right of the view bar (which ends at x " << barRect_.Right()
                              << "):" << seen;
  EXPECT_GE(boxes.front().x, barRect_.Right()) << "the view bar covers the caption's roll-up box";
}

// A plain click on a caption the window draws itself, then a click
// elsewhere, leaves the window where it was (a move handed to a window
// manager starts only when the pointer moves with the button held).
TEST_F(SampleApplication, AClickOnACaptionMovesNothing) {
  // The index page brought forward by its view bar button, once the
  // program's start has settled.
  D().WaitStill(30s);
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 3u) << "the view bar is not seen whole on the screen";
  D().Click(buttons[2].CentreX(), buttons[2].CentreY());
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  TCloseNewWindows leftovers;
  struct Case {
    std::string what;
    std::function<std::optional<Window>()> window;  // shown for the check
    bool opened = false;                            // opened for it: closed after it
  };
  const Rect pr = D().RootRectOf(*page);
  const std::vector<Case> cases{
      {"the main window", [&] { return main_; }},
      {"the index page", [&] { return page; }},
      {"the time graph", [] { return Largest(" "); }},
      {"the tool box", [&] { return ShownToolBox(); }},
      {"the chalkboard", [&] { return OpenChalkboard(barRect_); }, true},
      {"the Default Size dialog",
       [&] {
         return OpenedBy(
             [&] {
               if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 5, "Main Screen Size");
             },
             "the Default Size dialog");
       },
       true},
      {"the object editor",
       [&] { return OpenedBy([&] { D().Click(barRect_.Right() - 57, barRect_.CentreY()); }, "the object editor"); },
       true},
  };
  for (const Case& c : cases) {
    D().WaitStill(30s);
    const std::optional<Window> w = c.window();
    if (!w) {
      ADD_FAILURE() << c.what << " is not on the screen";
      continue;
    }
    // The caption: the window manager's frame above the window, or the
    // window's own top rows.
    const Rect before = D().RootRectOf(*w), frame = D().FrameRectOf(*w);
    const int x = c.what == "the main window" ? mainRect_.x + 300 : frame.x + frame.w / 3;
    const int y = frame.y + (frame.y < before.y ? (before.y - frame.y) / 2 : 8);
    D().MoveTo(x, y);
    D().Click(x, y);
    // Elsewhere: the main window's grey area clear of the views, or the
    // middle of a window that covers it.
    int ex = mainRect_.x + mainRect_.w / 2, ey = mainRect_.Bottom() - 20;
    if (before.w >= mainRect_.w - 10 && *w != *main_) ex = before.CentreX(), ey = before.CentreY();
    D().MoveTo(ex, ey);
    D().Click(ex, ey);
    D().WaitStill(30s);
    EXPECT_EQ(D().RootRectOf(*w).Text(), before.Text())
        << "a click on " << c.what << "'s caption at (" << x << ", " << y << "), then one elsewhere, moved it";
    if (c.opened) {
      D().SendDeleteWindow(*w);
      EXPECT_TRUE(D().WaitGone(*w, 30s)) << c.what << " did not close";
      D().WaitStill(30s);
    }
  }
  // A press, a drag and a release still move a window by its caption.
  const Rect before = D().RootRectOf(*page);
  D().MoveTo(pr.x + pr.w / 3, pr.y + 8);
  D().Press(1);
  D().MoveTo(pr.x + pr.w / 3 + 10, pr.y + 18);
  D().MoveTo(pr.x + pr.w / 3 + 40, pr.y + 48);
  D().Release(1);
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*page).y >= before.y + 30; }, 30s))
      << "the index page did not follow a drag of its caption: " << D().RootRectOf(*page).Text();
  // Back where it was.
  const Rect now = D().RootRectOf(*page);
  D().MoveTo(now.x + now.w / 3, now.y + 8);
  D().Press(1);
  D().MoveTo(now.x + now.w / 3 - 10, now.y - 2);
  D().MoveTo(now.x + now.w / 3 - (now.x - before.x), now.y + 8 - (now.y - before.y));
  D().Release(1);
  SettleProgram();
}

// Without a window manager the main window's minimise box puts it away, and
// a click on the view bar brings it back.
TEST_F(SampleApplication, TheMinimiseBoxPutsTheMainWindowAwayAndTheViewBarBringsItBack) {
  if (WithWm()) GTEST_SKIP() << "the window manager keeps minimised windows";
  const Image img = D().WaitStill(30s);
  const std::vector<Rect> boxes = MainCaptionBoxes(img);
  ASSERT_EQ(boxes.size(), 4u) << "the main window's caption shows no minimise box to click";
  const Rect minimise = boxes[1];
  auto page = D().WaitNamed("Index Page", 30s);
  auto graph = Largest(" ");
  ASSERT_TRUE(page && graph);
  D().MoveTo(minimise.CentreX(), minimise.CentreY());
  D().Click(minimise.CentreX(), minimise.CentreY());
  EXPECT_TRUE(WaitFor([&] { return !D().Viewable(*main_); }, 30s))
      << "the minimise box left the main window on the screen";
  // The program's windows go away together; the view bar stays to bring
  // them back (no task bar does without a window manager).
  EXPECT_TRUE(WaitFor([&] { return !D().Viewable(*page) && !D().Viewable(*graph); }, 30s))
      << "the views stay on the screen without the main window";
  EXPECT_TRUE(D().Viewable(*bar_)) << "the view bar went with the main window";
  // The index page's button on the view bar (its third).
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 3u) << "the view bar is not seen whole on the screen";
  D().Click(buttons[2].CentreX(), buttons[2].CentreY());
  EXPECT_TRUE(WaitFor([&] { return D().Viewable(*main_); }, 30s)) << "the view bar did not bring the main window back";
  EXPECT_TRUE(WaitFor([&] { return D().Viewable(*page) && D().Viewable(*graph); }, 30s))
      << "the views did not come back with the main window";
  const Image back = WaitPaintedWindow(*main_);
  EXPECT_TRUE(Painted(back, mainRect_, "the main window after it came back"));
}

TEST_F(SampleApplication, MenusOpenPaintedWithASubMenu) {
  auto views = OpenMenu(2, "Views");
  ASSERT_TRUE(views);
  const Rect vr = D().RootRectOf(*views);
  const Image plain = D().WaitStill(vr, 30s);
  auto single = OpenSubMenu(*views, 1, "Single Views");
  const Image img = D().WaitStill(30s);
  Shot("menu-views-single-views");
  EXPECT_TRUE(Painted(img, D().RootRectOf(*views), "the Views menu"));
  if (single) {
    EXPECT_TRUE(Painted(img, D().RootRectOf(*single), "the Single Views sub-menu"));
  }
  // The items that open a sub-menu ("Single Views", "Multi-View Screen")
  // show an arrow at their right end; "Solve" does not.
  const std::vector<Rect> rows = MenuRows(plain, vr);
  ASSERT_GE(rows.size(), 4u) << "the Views menu shows too few items";
  auto arrow = [&](size_t row) {
    const Rect place{vr.Right() - 24, rows[row].y - 2, 20, rows[row].h + 4};
    return !Clusters(plain, place, true, 1, Dark).empty();
  };
  EXPECT_TRUE(arrow(1)) << "the Views menu's \"Single Views\" shows no sub-menu arrow at its right end";
  EXPECT_TRUE(arrow(2)) << "the Views menu's \"Multi-View Screen\" shows no sub-menu arrow at its right end";
  EXPECT_FALSE(arrow(3)) << "the Views menu's \"Solve\" shows an arrow but opens no sub-menu";
  CloseMenus();
}

TEST_F(SampleApplication, ClickOnTheMainWindowsGreyAreaKeepsTheViewsAbove) {
  const Image before = D().WaitStill(30s);
  auto page = D().WaitNamed("Index Page", 30s);
  auto graph = Largest(" ");
  ASSERT_TRUE(page && graph);
  // A point of the main window's own grey area, below the views.
  const Rect pageRect = D().RootRectOf(*page), graphRect = D().RootRectOf(*graph);
  // The views are on the screen before the click (an earlier click on the
  // main window's menu bar may have buried them already).
  ASSERT_GE(ViewBarButtons(before, barRect_).size(), 5u) << "the view bar is covered before the click";
  ASSERT_TRUE(Painted(before, graphRect, "the time graph before the click"));
  ASSERT_LT(ColoursOf(before, graphRect).DominantShare, 0.95) << "the time graph is covered before the click";
  const int x = mainRect_.x + mainRect_.w / 3, y = std::max(pageRect.Bottom(), graphRect.Bottom()) + 60;
  ASSERT_LT(y, mainRect_.Bottom() - 10);
  D().Click(x, y);
  // A window manager restacks a moment after the click.
  std::this_thread::sleep_for(1s);
  const Image after = D().WaitStill(30s);
  EXPECT_TRUE(Unchanged(before, after, graphRect.Inset(2, 20), "the time graph"));
  EXPECT_TRUE(Unchanged(before, after, pageRect.Inset(2, 20), "the index page"));
  EXPECT_TRUE(Unchanged(before, after, barRect_, "the view bar"));
  // Opening the Setup menu does not bury them either.
  if (auto setup = OpenMenu(1, "Setup")) {
    D().WaitStill(30s);
    CloseMenus();
    D().Click(x, y);
    std::this_thread::sleep_for(1s);
    const Image closed = D().WaitStill(30s);
    EXPECT_TRUE(Unchanged(before, closed, graphRect.Inset(2, 20), "the time graph after the Setup menu"));
    EXPECT_TRUE(Unchanged(before, closed, barRect_, "the view bar after the Setup menu"));
  }
}

// Alt+F4 on the main window (the window manager's, or the program's own
// without one) leads to the closing screen, which carries a title of its
// own; its "Return" goes back into the program for good: no credits run on
// and end the program afterwards.
TEST_F(SampleApplication, AltF4OnTheMainWindowOpensTheClosingScreenWhoseReturnGoesBack) {
  D().WaitStill(30s);
  auto page = D().WaitNamed("Index Page", 30s);
  auto graph = Largest(" ");
  ASSERT_TRUE(page && graph);
  const int x = mainRect_.x + mainRect_.w / 3;
  const int y = std::max(D().RootRectOf(*page).Bottom(), D().RootRectOf(*graph).Bottom()) + 60;
  const ClosingScreen closingScreen = AltF4ToTheClosingScreen(*main_, x, y);
  const std::optional<Window> closing = closingScreen.window;
  ASSERT_TRUE(closing) << "Alt+F4 on the main window showed no closing screen; windows:\n" << D().WindowList();
  EXPECT_NE(D().NameOf(*closing), D().NameOf(*main_)) << "the closing screen carries the main window's title";
  const Rect cr = closingScreen.rect;
  const std::vector<Rect>& buttons = closingScreen.buttons;
  Shot("closing-screen");
  ASSERT_EQ(buttons.size(), 3u) << "the closing screen shows no Exit, Return and Help buttons at its foot";
  D().MoveTo(buttons[1].CentreX(), cr.Bottom() - 24);
  D().Click(buttons[1].CentreX(), cr.Bottom() - 24);
  EXPECT_TRUE(D().WaitGone(*closing, 30s)) << "\"Return\" did not put the closing screen away";
  // Some seconds on (longer than the closing screen took to end the
  // program when its credits ran on), no closing screen shows and the
  // program goes on.
  std::this_thread::sleep_for(4s);
  for (Window w : D().NamedWindows())
    EXPECT_FALSE(CoversTheScreen(w, *main_)) << "a closing screen \"" << D().NameOf(w) << "\" shows again after \"Return\"";
  EXPECT_TRUE(Session::Get().ProgramRunning()) << "the program ended after \"Return\"";
  EXPECT_TRUE(D().Viewable(*main_));
}

TEST_F(SampleApplication, EscapeInANewXYViewsEditorAddsNoViewButton) {
  const Image before = D().WaitStill(30s);
  const size_t count = ViewBarButtons(before, barRect_).size();
  ASSERT_GE(count, 5u) << "the view bar is not seen whole on the screen (covered?)";
  auto views = OpenMenu(2, "Views");
  ASSERT_TRUE(views);
  auto single = OpenSubMenu(*views, 1, "Single Views");
  ASSERT_TRUE(single);
  auto createNew = OpenSubMenu(*single, 1, "Create New");
  ASSERT_TRUE(createNew);
  const std::vector<Window> known = D().NamedWindows();
  ChooseRow(*createNew, 1, "XY View");
  // The editor takes the new view's name.
  std::optional<Window> editor;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && D().RootRectOf(w).w > 200) editor = w;
        return editor.has_value();
      },
      30s);
  ASSERT_TRUE(editor) << "Views > Single Views > Create New > XY View showed no \"XY View\" editor";
  const Rect r = D().RootRectOf(*editor);
  WaitPainted(*editor);
  D().MoveTo(r.x + r.w - 8, r.y + r.h - 4);
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s))
      << "Escape did not close the XY view's editor \"" << D().NameOf(*editor) << "\"";
  if (D().Viewable(*editor)) D().SendDeleteWindow(*editor);
  const Image after = D().WaitStill(30s);
  barRect_ = D().RootRectOf(*bar_);
  EXPECT_EQ(ViewBarButtons(after, barRect_).size(), count) << "Escape in the new XY view's editor changed the view bar";
}

TEST_F(SampleApplication, MultiViewScreenKeepsTheViewBarAndToolBoxOnTop) {
  // The view-bar button that shows the multi-view screen gives the main window its name.
  // (The tool box shown by "T" where no earlier check left it shown.)
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the tool box is not shown";
  Image img = D().WaitStill(30s);
  const std::vector<Rect> buttons = ViewBarButtons(img, barRect_);
  const Image before = D().WaitStill(30s);
  // The tool box's button, then the project's views in their order:
  // "Income and Spending", "Index Page", "National Accounts" (each brought
  // forward or opened on the way), then "Cycle Screen".
  ASSERT_GE(buttons.size(), 5u) << "the view bar shows too few view buttons";
  for (size_t i = 1; i < 4; ++i) {
    D().Click(buttons[i].CentreX(), buttons[i].CentreY());
    D().WaitStill(30s);
  }
  D().Click(buttons[4].CentreX(), buttons[4].CentreY());
  const bool found = WaitFor([&] { return D().NameOf(*main_) == "Cycle Screen"; }, 30s);
  ASSERT_TRUE(found) << "no view-bar button showed the multi-view screen \"Cycle Screen\"";
  const Image after = D().WaitStill(30s);
  Shot("multi-view-screen");
  EXPECT_TRUE(Unchanged(before, after, barRect_, "the view bar over the multi-view screen", 0.2));
  const Rect boxRect = D().RootRectOf(*box);
  EXPECT_TRUE(Painted(after, boxRect, "the tool box over the multi-view screen"));
  EXPECT_TRUE(Unchanged(before, after, boxRect.Inset(2, 2), "the tool box over the multi-view screen", 0.2));
  // The screen's main window came over the project's other windows; their
  // buttons bring them back over it.
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  for (size_t i = 1; i < 4; ++i) {
    D().Click(buttons[i].CentreX(), buttons[i].CentreY());
    D().WaitStill(30s);
  }
  EXPECT_TRUE(WaitFor([&] { return StacksAbove(*page, *main_); }, 30s))
      << "the index page's button left it under the screen" << Shot("index-page-under-screen");
}

TEST_F(SampleApplication, SpreadsheetWithItsLinksBarThenPopupMenusArePainted) {
  // The multi-view screen is current since the earlier check.
  auto views = OpenMenu(2, "Views");
  ASSERT_TRUE(views);
  auto screen = OpenSubMenu(*views, 2, "Multi-View Screen");
  ASSERT_TRUE(screen);
  auto placeNew = OpenSubMenu(*screen, 1, "Create New View");
  ASSERT_TRUE(placeNew);
  ChooseRow(*placeNew, 2, "Spreadsheet");
  // The picker offers a new spreadsheet: its row, then "Pick".
  auto picker = D().WaitNamed("Pick Spreadsheet", 30s);
  ASSERT_TRUE(picker) << "Create New View > Spreadsheet showed no \"Pick Spreadsheet\" window";
  const Rect pr = D().RootRectOf(*picker);
  Image img = WaitPainted(*picker);
  const int top = ContentTop(img, pr);
  const std::vector<Rect> rows = Clusters(img, {pr.x + 4, top + 2, pr.w / 2, pr.Bottom() - top - 44}, false, 2, Dark);
  ASSERT_GE(rows.size(), 2u) << "the picker lists no new spreadsheet";
  D().Click(pr.x + 40, rows[1].CentreY());
  const std::vector<Rect> pick = Clusters(img, {pr.x + 4, pr.Bottom() - 40, pr.w / 2, 38}, true, 6, Dark);
  ASSERT_FALSE(pick.empty()) << "the picker shows no \"Pick\" button";
  D().Click(pick[0].CentreX(), pr.Bottom() - 20);
  // Then where on the screen it goes: "OK" takes the place offered.
  auto place = D().WaitNamed("Screen Location", 30s);
  ASSERT_TRUE(place) << "no \"Screen Location\" window after the pick";
  const Rect lr = D().RootRectOf(*place);
  img = WaitPainted(*place);
  const std::vector<Rect> ok = Clusters(img, {lr.Right() - 120, lr.Bottom() - 40, 116, 36}, true, 6, Dark);
  ASSERT_FALSE(ok.empty()) << "the \"Screen Location\" window shows no OK button";
  D().Click(ok.back().CentreX(), ok.back().CentreY());
  auto links = D().WaitNamed("Links", 30s);
  ASSERT_TRUE(links) << "the spreadsheet showed no floating \"Links\" bar";
  img = WaitPainted(*links);
  EXPECT_TRUE(Painted(img, D().RootRectOf(*links), "the spreadsheet's \"Links\" bar"));
  if (auto sheet = D().FindNamed([](const std::string& n) { return n.find("Spreadsheet") != std::string::npos; })) {
    EXPECT_TRUE(Painted(img, D().RootRectOf(*sheet), "the spreadsheet"));
  }
  Shot("spreadsheet-links");
  // Its Edit > Cut (Shift+Del) says "Not available." in a box short of text
  // whose title still shows whole in a window manager's title bar.
  {
    const Rect view{mainRect_.x + 4, mainRect_.y + 41, mainRect_.w / 2 - 8, (mainRect_.h - 41) / 2};
    D().Click(view.CentreX(), view.CentreY() + 40);
    const std::vector<Window> known = D().NamedWindows();
    D().Key("Delete", {"Shift_L"});
    auto box = WaitNew(known, "Quorlix", 30s);
    ASSERT_TRUE(box) << "Shift+Del on the spreadsheet showed no \"Not available.\" box";
    const Rect br = D().RootRectOf(*box);
    WaitPaintedWindow(*box);
    img = D().WaitStill(30s);
    Shot("spreadsheet-not-available");
    if (WithWm()) {
      EXPECT_FALSE(HasEllipsis(img, {br.x, br.y - 20, br.w, 20}, true))
          << "the box's title is cut short in its title bar";
    }
    D().MoveTo(br.CentreX(), br.CentreY());
    D().Key("Return");
    if (SettleProgram(); D().Viewable(*box)) D().SendDeleteWindow(*box);
    D().WaitGone(*box, 30s);
  }
  // A popup menu afterwards: the main window's Help menu.
  auto help = OpenMenu(3, "Help");
  ASSERT_TRUE(help);
  img = WaitPainted(*help);
  EXPECT_TRUE(Painted(img, D().RootRectOf(*help), "the Help menu after the spreadsheet"));
  CloseMenus();
}

// Every caption the program paints reads, in the look of an active window
// and of an inactive one: the main window and the index page, each clicked
// on its caption in turn, then the report writer over them.
TEST_F(SampleApplication, DecoratedCaptionsReadActiveAndInactive) {
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page) << "no \"Index Page\" window";
  auto activate = [](Window w) {
    const Rect r = D().RootRectOf(w);
    const Image before = D().WaitStill(30s);
    const auto band = CaptionBand(before, r);
    if (!band) return;
    const int y = (band->first + band->second) / 2;
    D().MoveTo(r.x + r.w / 2, y);
    D().Click(r.x + r.w / 2, y);
  };
  activate(*page);
  Image img = D().WaitStill(30s);
  Shot("captions-index-page-active");
  EXPECT_TRUE(CaptionReads(img, *page, "the index page, active"));
  EXPECT_TRUE(CaptionReads(img, *main_, "the main window, inactive"));
  const auto pageBand = CaptionBand(img, D().RootRectOf(*page));
  activate(*main_);
  const Image after = D().WaitStill(30s);
  Shot("captions-main-window-active");
  EXPECT_TRUE(CaptionReads(after, *main_, "the main window, active"));
  EXPECT_TRUE(CaptionReads(after, *page, "the index page, inactive"));
  // The index page's caption changed its look between the two.
  if (pageBand) {
    const Rect pr = D().RootRectOf(*page);
    EXPECT_GT(DifferingShare(img, after, {pr.x, pageBand->first, pr.w, pageBand->second - pageBand->first}), 0.3)
        << "the index page's caption looks the same active and inactive";
  }

  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  img = WaitPaintedWindow(*writer);
  EXPECT_TRUE(CaptionReads(img, *writer, "the report writer, active"));
  D().SendDeleteWindow(*writer);
  EXPECT_TRUE(D().WaitGone(*writer, 30s)) << "the report writer did not close";
}

TEST_F(SampleApplication, ReportWriterOpensFromTheViewBarWithItsMenuPainted) {
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  Image shot = WaitPaintedWindow(*writer);
  const Rect wr = D().RootRectOf(*writer);
  EXPECT_TRUE(Painted(shot, wr, "the report writer"));
  // Its own menu bar, under its caption: "File" opens the owner-drawn popup.
  const std::vector<Rect> titles = MenuTitles(shot, wr);
  EXPECT_GE(titles.size(), 4u) << "the report writer shows too few menu titles (File, Edit, Format, Insert, Help)";
  std::optional<Window> menu;
  if (!titles.empty()) {
    D().Click(titles[0].CentreX(), titles[0].CentreY());
    menu = WaitNewPopup();
    EXPECT_TRUE(menu) << "the report writer's File menu opened no popup";
  }
  Rect area = wr;
  if (menu) {
    shot = WaitPaintedWindow(*menu);
    EXPECT_TRUE(Painted(shot, D().RootRectOf(*menu), "the report writer's File menu"));
    EXPECT_GE(MenuRows(shot, D().RootRectOf(*menu)).size(), 5u) << "the File menu shows too few items";
    area = Union({wr, D().RootRectOf(*menu)});
  }
  ShotOf("report-writer", shot, area);
  for (int i = 0; i < 3 && !D().Popups().empty(); ++i) D().Key("Escape");
  WaitFor([] { return D().Popups().empty(); }, 30s);
  // A word typed, copied and pasted on the next line comes out as typed.
  const Rect page{wr.x + 20, wr.y + wr.h / 3, wr.w - 60, wr.h / 2};
  D().MoveTo(page.CentreX(), page.CentreY());
  D().Click(page.CentreX(), page.CentreY());
  D().Type("Wide");
  D().Key("a", {"Control_L"});
  D().Key("c", {"Control_L"});
  D().Key("End", {"Control_L"});
  D().Key("Return");
  D().Key("v", {"Control_L"});
  // The word of each line, from its first letter to its last: marks one
  // pixel wide (the editor's edge, the caret after the pasted word) are no
  // letters of it. (The caret blinks, and may touch the last letter: the
  // words are measured again until a picture shows them apart.)
  auto word = [&](const Image& img, const Rect& line) {
    std::vector<Rect> letters;
    for (const Rect& c : Clusters(img, {wr.x + 4, line.y, wr.w - 40, line.h}, true, 0, Dark))
      if (c.w >= 2) letters.push_back(c);
    if (letters.empty()) return Rect{};
    const Rect span{letters.front().x, line.y, letters.back().Right() - letters.front().x, line.h};
    const std::vector<Rect> ink = Clusters(img, span, false, 0, Dark);
    return Rect{span.x, ink.front().y, span.w, ink.back().Bottom() - ink.front().y};
  };
  size_t lineCount = 0;
  Rect typedWord, pastedWord;
  D().WaitPixels(
      [&](const Image& img) {
        std::vector<Rect> lines;
        for (const Rect& l : Clusters(img, {wr.x + 4, wr.y + 60, wr.w - 40, wr.h - 80}, false, 2, Dark))
          if (l.h >= 5) lines.push_back(l);
        lineCount = lines.size();
        if (lineCount < 2) return false;
        typedWord = word(img, lines[lines.size() - 2]), pastedWord = word(img, lines.back());
        return !typedWord.Empty() && !pastedWord.Empty() && pastedWord.h == typedWord.h &&
               std::abs(pastedWord.w - typedWord.w) <= 1;
      },
      30s);
  Shot("report-writer-pasted");
  ASSERT_GE(lineCount, 2u) << "the report writer shows no typed and pasted lines";
  ASSERT_FALSE(typedWord.Empty() || pastedWord.Empty()) << "the report writer shows no typed and pasted word";
  EXPECT_EQ(pastedWord.h, typedWord.h) << "the pasted text is not the size of the typed text";
  EXPECT_NEAR(pastedWord.w, typedWord.w, 1) << "the pasted text is not the size of the typed text";
  // Closing asks whether to save the changes: no.
  const std::vector<Window> known = D().NamedWindows();
  D().SendDeleteWindow(*writer);
  if (auto ask = WaitNewWindow(known, 30s)) {
    const Rect ar = D().RootRectOf(*ask);
    D().MoveTo(ar.CentreX(), ar.CentreY());
    D().Key("n");
  }
  EXPECT_TRUE(D().WaitGone(*writer, 30s)) << "the report writer did not close";
}

TEST_F(SampleApplication, ChalkboardOpensFromTheViewBarPainted) {
  auto board = OpenChalkboard(barRect_);
  ASSERT_TRUE(board);
  const Image shot = WaitPaintedWindow(*board, true);
  // The board is black with white and coloured tools around it.
  const Rect br = D().RootRectOf(*board);
  EXPECT_TRUE(Painted(shot, br, "the chalkboard", true));
  // Its bars may float beside it: they belong in the picture.
  std::vector<Rect> parts{br};
  for (Window w : D().NamedWindows()) {
    const std::string n = D().NameOf(w);
    if (n == "Drawing Tools" || n == "Input / Output") parts.push_back(D().RootRectOf(w));
  }
  ShotOf("chalkboard", shot, Union(parts));
  D().SendDeleteWindow(*board);
  EXPECT_TRUE(D().WaitGone(*board, 30s)) << "the chalkboard did not close";
}

// The object editor fills the screen: it shows within the screen, under
// the view bar (which stays over its caption) while it holds the input.
TEST_F(SampleApplication, TheObjectEditorShowsWholeOverTheViewBar) {
  // The tool box shows, and the user has clicked on it (its caption, the
  // window manager's above it or its own); it is on the screen again when
  // the editor closes.
  auto box = ClickedToolBox();
  ASSERT_TRUE(box) << "the view bar's \"T\" showed no tool box";
  const Image before = D().WaitStill(30s);
  const std::vector<Window> known = D().NamedWindows();
  // The bar's fixed buttons at its right end: Object Editor, Help, Exit.
  D().Click(barRect_.Right() - 57, barRect_.CentreY());
  std::optional<Window> editor;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && D().NameOf(w) == "Object Editor") editor = w;
        return editor.has_value();
      },
      30s);
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  const Image img = WaitPaintedWindow(*editor);
  Shot("object-editor");
  const Rect er = D().RootRectOf(*editor);
  EXPECT_TRUE(Painted(img, er, "the object editor"));
  EXPECT_GE(er.y, 0);
  EXPECT_LE(er.Bottom(), img.Height()) << "the object editor at " << er.Text() << " reaches below the screen";
  EXPECT_LE(er.Right(), img.Width()) << "the object editor at " << er.Text() << " reaches past the screen";
  EXPECT_LT(DifferingShare(before, D().WaitStill(30s), barRect_), 0.1)
      << "the view bar does not show over the object editor's caption";
  D().MoveTo(er.CentreX(), er.CentreY());
  D().Key("Escape");
  if (SettleProgram(); D().Viewable(*editor)) D().SendDeleteWindow(*editor);
  EXPECT_TRUE(D().WaitGone(*editor, 30s));
  // The view bar shows whole again.
  const Image after = D().WaitStill(30s);
  EXPECT_GE(ViewBarButtons(after, barRect_).size(), 5u) << "the view bar is covered after the object editor";
  EXPECT_TRUE(D().Viewable(*box)) << "the tool box is gone after the object editor closed";
}

// The about box scrolls its text at a pace that can be read and stays open
// until the text has passed.
TEST_F(SampleApplication, TheAboutBoxStaysOpenWhileItsTextScrolls) {
  TCloseNewWindows leftovers;
  auto help = OpenMenu(3, "Help");
  ASSERT_TRUE(help);
  ChooseRow(*help, 2, "About");
  auto about = D().WaitNamed("About", 30s);
  ASSERT_TRUE(about) << "Help > About showed no \"About\" window";
  const Rect ar = D().RootRectOf(*about);
  const Image first = D().Grab();
  const int top = ContentTop(first, ar);
  // The text scrolls under the box's upper panel, above its buttons.
  const Rect text{ar.x + 12, top + 128, ar.w - 24, 150};
  // (The box that closed itself did so before 2 s had passed; its text
  // takes far longer to scroll through.)
  std::this_thread::sleep_for(3s);
  ASSERT_TRUE(D().Viewable(*about)) << "the about box closed itself before its text had scrolled through";
  const Image a = D().Grab();
  bool scrolls = false;
  D().WaitPixels([&](const Image& b) { return DifferingShare(a, b, text) > 0.002; }, 30s, &scrolls);
  Shot("about-box");
  EXPECT_TRUE(D().Viewable(*about));
  EXPECT_TRUE(scrolls) << "the about box's text does not scroll";
  D().MoveTo(ar.CentreX(), ar.CentreY());
  D().Key("Escape");
  if (SettleProgram(); D().Viewable(*about)) D().SendDeleteWindow(*about);
  EXPECT_TRUE(D().WaitGone(*about, 30s));
}

// Print offers the print dialog; without a printer it prints to a PDF file,
// named after the page, in the user's folder.
TEST_F(SampleApplication, PrintOffersItsDialogAndPrintsToAPdfFile) {
  TCloseNewWindows leftovers;
  const fs::path home = Session::RunFolder("sample") / "home";
  auto pdfs = [&] {
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(home))
      if (e.path().extension() == ".pdf") found.push_back(e.path());
    return found;
  };
  for (const fs::path& p : pdfs()) fs::remove(p);
  auto help = OpenMenu(3, "Help");
  ASSERT_TRUE(help);
  ChooseRow(*help, 0, "Help System");
  auto window = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  ASSERT_TRUE(window) << "Help > Help System showed no help window";
  const Rect hr = D().RootRectOf(*window);
  const Image img = WaitPaintedWindow(*window);
  // The tool bar under the caption: New, Open, Previous, Next, Print, Exit.
  const int top = CaptionBottom(img, hr);
  std::vector<Rect> tools;
  for (const Rect& c : Clusters(img, {hr.x, top + 4, hr.w * 2 / 3, 22}, true, 10, Dark))
    if (c.w >= 8) tools.push_back(c);
  ASSERT_GE(tools.size(), 6u) << "the help window shows no tool bar with Print";
  // (A page's title may stand between Open and Previous.)
  const Rect print = tools[tools.size() - 2];
  const std::vector<Window> known = D().NamedWindows();
  D().Click(print.CentreX(), print.CentreY());
  auto dialog = WaitNewWindow(known, 10s, [](const std::string& n) { return n == "Print"; });
  ASSERT_TRUE(dialog) << "Print showed no print dialog; windows:\n" << D().WindowList();
  const Rect dr = D().RootRectOf(*dialog);
  EXPECT_TRUE(Painted(WaitPaintedWindow(*dialog), dr, "the print dialog"));
  EXPECT_TRUE(NoWindowOfTheProgramCovers(*dialog, "the print dialog"));
  Shot("print-dialog");
  D().MoveTo(dr.CentreX(), dr.CentreY());
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*dialog, 30s));
  bool written = WaitFor(
      [&] {
        for (const fs::path& p : pdfs()) {
          std::error_code ec;
          if (fs::file_size(p, ec) > 1000) return true;
        }
        return false;
      },
      30s);
  EXPECT_TRUE(written) << "no PDF file was written into " << home;
  EXPECT_TRUE(Session::Get().ProgramRunning());
  D().SendDeleteWindow(*window);
  D().WaitGone(*window, 30s);
}

// The data grid shows a typed number as its column's variable shows it, and
// a mouse user closes it by the square at the right end of its title.
TEST_F(SampleApplication, TheDataGridShowsTypedNumbersInItsFormatAndClosesByItsSquare) {
  TCloseNewWindows leftovers;
  // The tool box shows: it stays over the grid clicked into, and stays on
  // the screen when the grid closes.
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar's \"T\" showed no tool box";
  leftovers.Keep(*box);
  const Image before = D().WaitStill(30s);
  const std::vector<Rect> buttons = ViewBarButtons(before, barRect_);
  ASSERT_GE(buttons.size(), 4u) << "the view bar is not seen whole on the screen";
  // "National Accounts", the grid, is the view bar's fourth button; it
  // opens over the lower part of the main window.
  D().Click(buttons[3].CentreX(), buttons[3].CentreY());
  const std::optional<Window> grid = WaitDataGrid();
  ASSERT_TRUE(grid) << "the view bar's fourth button showed no data grid; windows:\n" << D().WindowList();
  const Rect gr = D().RootRectOf(*grid);
  DataGridSeen seen;
  ASSERT_TRUE(SeeDataGrid(WaitPaintedWindow(*grid), gr, seen));
  // The cells of "Govt" (100.00) in two periods; the lower one gets 111.
  const Rect typed = seen.TextArea(4, 10), reference = seen.TextArea(4, 9);
  auto toolBoxOverTheGrid = [&](const std::string& after) {
    D().WaitStill(30s);
    const std::vector<Window> stack = D().NamedWindows();
    const auto boxAt = std::find(stack.begin(), stack.end(), *box),
               gridAt = std::find(stack.begin(), stack.end(), *grid);
    EXPECT_TRUE(boxAt != stack.end() && gridAt != stack.end() && boxAt > gridAt)
        << after << " raised the grid over the tool box (the tool box belongs to 0x" << std::hex
        << D().TransientFor(*box) << ", the grid to 0x" << D().TransientFor(*grid) << std::dec << "; tool box state "
        << (D().AtomsOf(*box, "_NET_WM_STATE").empty() ? "" : D().AtomsOf(*box, "_NET_WM_STATE").front()) << ")";
  };
  D().MoveTo(typed.CentreX(), typed.CentreY());
  D().Click(typed.CentreX(), typed.CentreY());
  toolBoxOverTheGrid("a click in the grid");
  D().Type("111");
  D().Key("Return");
  const ::testing::AssertionResult asWide = DataGridSeen::WaitAsWide(typed, reference);
  Shot("data-grid-typed");
  toolBoxOverTheGrid("typing in the grid");
  EXPECT_TRUE(asWide) << "the typed number is not shown with its column's decimals (111.00 as 100.00 is)";
  // The square at the right end of the title closes the grid.
  D().MoveTo(gr.Right() - 9, gr.y + 9);
  D().Click(gr.Right() - 9, gr.y + 9);
  EXPECT_TRUE(D().WaitGone(*grid, 30s)) << "the square at the grid's title did not close it";
  EXPECT_TRUE(Session::Get().ProgramRunning());
  D().WaitStill(30s);
  EXPECT_TRUE(D().Viewable(*box)) << "the tool box went when the grid closed";
  // And it opens again, for the checks that follow.
  D().Click(buttons[3].CentreX(), buttons[3].CentreY());
  EXPECT_TRUE(WaitFor([] { return Largest(" ").has_value(); }, 30s)) << "the grid did not open again";
  if (auto again = Largest(" ")) leftovers.Keep(*again);
}

// Keys typed into the data grid faster than its editor opens all land in
// the cell, in the order typed, in place of its text; Tab ends the edit with
// the number shown in its column's format and takes the keys on to the
// control beside the grid (the repeat button the typed value brought up),
// the next Tab back to the grid, where a value typed lands in the cell the
// arrow key moved to.
TEST_F(SampleApplication, TheDataGridTakesKeysTypedQuicklyAndTabEndsTheEdit) {
  TCloseNewWindows leftovers;
  std::optional<Window> grid = DataGridShown();
  if (!grid) {
    const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
    ASSERT_GE(buttons.size(), 4u) << "the view bar is not seen whole on the screen";
    D().Click(buttons[3].CentreX(), buttons[3].CentreY());
    grid = WaitDataGrid();
    ASSERT_TRUE(grid) << "the view bar's fourth button showed no data grid; windows:\n" << D().WindowList();
  }
  leftovers.Keep(*grid);
  const Rect gr = D().RootRectOf(*grid);
  DataGridSeen seen;
  ASSERT_TRUE(SeeDataGrid(WaitPaintedWindow(*grid), gr, seen));
  // The cells of "Govt" (100.00) in three periods: 222 goes into the second,
  // 333 into the third.
  const Rect reference = seen.TextArea(4, 5), first = seen.TextArea(4, 6), below = seen.TextArea(4, 7);
  D().MoveTo(first.CentreX(), first.CentreY());
  D().Click(first.CentreX(), first.CentreY());
  ASSERT_TRUE(TakesTheKeys(grid, "the data grid clicked"));
  SettleProgram();
  ASSERT_TRUE(D().TypeTogether("222", Session::Get().ProgramPid())) << "the program could not be held";
  D().Key("Tab");
  Shot("data-grid-tab");
  EXPECT_TRUE(DataGridSeen::WaitAsWide(first, reference)) << "after 222 and Tab";
  D().Key("Tab");
  D().Key("Down");
  ASSERT_TRUE(D().TypeTogether("333", Session::Get().ProgramPid())) << "the program could not be held";
  D().Key("Return");
  EXPECT_TRUE(DataGridSeen::WaitAsWide(below, reference)) << "after Tab, Tab, Down, 333 and Return";
  EXPECT_TRUE(Session::Get().ProgramRunning());
  // The grid closed by its square and opened afresh, for the checks that
  // follow, as the check before this one leaves it.
  D().MoveTo(gr.Right() - 9, gr.y + 9);
  D().Click(gr.Right() - 9, gr.y + 9);
  EXPECT_TRUE(D().WaitGone(*grid, 30s)) << "the square at the grid's title did not close it";
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 4u) << "the view bar is not seen whole on the screen";
  D().Click(buttons[3].CentreX(), buttons[3].CentreY());
  EXPECT_TRUE(WaitFor([] { return Largest(" ").has_value(); }, 30s)) << "the grid did not open again";
  if (auto again = Largest(" ")) leftovers.Keep(*again);
}

// File > Save writes the model file without the documents every project
// makes again as it starts.
TEST_F(SampleApplication, SavingLeavesOutTheDocumentsEveryProjectMakesAgain) {
  TCloseNewWindows leftovers;
  const fs::path file = SampleFile();
  const auto written = fs::last_write_time(file);
  auto menu = OpenMenu(0, "File");
  ASSERT_TRUE(menu);
  // New and Open are greyed once the application runs; Save follows them.
  const Rect pr = D().RootRectOf(*menu);
  const Image img = D().WaitStill(pr, 30s);
  std::vector<Rect> rows;
  for (const Rect& r : Clusters(img, pr.Inset(3, 2), false, 3, [](std::uint32_t c) { return Luma(c) < 190; }))
    if (r.h >= 5) rows.push_back(r);
  ASSERT_GE(rows.size(), 4u) << "the File menu shows too few items";
  D().Click(pr.x + pr.w / 3, rows[2].CentreY());
  EXPECT_TRUE(WaitFor([&] { return fs::last_write_time(file) != written; }, 30s)) << "File > Save wrote nothing";
  // Read once the file holds its project.
  std::string text;
  WaitFor(
      [&] {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return text.find("PROJECT") != std::string::npos;
      },
      30s);
  EXPECT_NE(text.find("PROJECT"), std::string::npos);
  for (const char* builtIn : {"PopUp Browser", "DezoruReveza", "VerazUroru", "Web Browser"})
    EXPECT_EQ(text.find(builtIn), std::string::npos) << "the saved model file holds the built-in document " << builtIn;
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// The object editor's "Names" and "Edit Parameters" open filled: on the
// Variables page, "Names" lists each variable's names under its headers, and
// "Edit Parameters" lists every variable in a window over the whole screen.
TEST_F(SampleApplication, TheObjectEditorsNamesAndParametersOpenFilled) {
  CloseWhenDone done{{"Object Editor", "Names", "VarsForm"}};
  const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  auto editor = seen.editor;
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  const Rect er = seen.rect;
  Image img = seen.img;
  // The page buttons under the caption: " Projects" ... " File Views",
  // "Application"; then, on the right, "Names", "New", "Del".
  std::vector<Rect> words = seen.pages;
  ASSERT_GE(words.size(), 12u) << "the object editor shows no row of page buttons";
  // From the right: "Del", "New", "Names", then "Application".
  const Rect application = words[words.size() - 4], namesBefore = words[words.size() - 3];
  D().Click(words[4].CentreX(), words[4].CentreY());  // " Variables"
  // "Edit Parameters" comes in before "Names" and moves it to the right
  // (its caption may stand too close to "Application" to count apart).
  auto namesNow = [&](const Image& shot) {
    const std::vector<Rect> row = WordRow(shot, {er.x, er.y, er.w, 90}, 12);
    return row.size() >= 3 ? row[row.size() - 3] : Rect{};
  };
  WaitFor([&] { return namesNow(D().Grab()).x > namesBefore.x + 40; }, 30s);
  img = D().WaitStill(er, 30s);
  const Rect names = namesNow(img);
  ASSERT_GT(names.x, namesBefore.x + 40) << "the Variables page shows no \"Edit Parameters\" beside \"Names\"";
  // Its caption fills the room between "Application" and "Names".
  const Rect parameters{application.Right() + 4, names.y, names.x - application.Right() - 8, names.h};
  ASSERT_FALSE(Clusters(img, parameters, true, 8, Dark).empty()) << "no caption between \"Application\" and \"Names\"";

  // "Names": the header and one row per variable (seven in the sample).
  const NamesListSeen namesList = OpenNamesList(names);
  const std::optional<Window> list = namesList.list;
  ASSERT_TRUE(list);
  Shot("names-dialog");
  const std::vector<Rect>& nameRows = namesList.rows;
  EXPECT_GE(nameRows.size(), 8u) << "the names list shows " << nameRows.size() << " rows of text, not its header and "
                                 << "the sample's seven variables";
  CloseByWindowManager(*list);

  // "Edit Parameters": the variables on the whole screen.
  std::vector<Window> known = D().NamedWindows();
  D().Click(parameters.CentreX(), parameters.CentreY());
  auto vars = WaitNew(known, "VarsForm", 30s);
  ASSERT_TRUE(vars) << "\"Edit Parameters\" showed no \"VarsForm\" window";
  const Rect vr = D().RootRectOf(*vars);
  img = SeenWhole(*vars);
  Shot("variable-list");
  const Rect screen = D().Screen();
  EXPECT_GE(vr.w, screen.w - 20) << "\"VarsForm\" at " << vr.Text() << " does not take the screen's width";
  EXPECT_GE(vr.h, screen.h - 80) << "\"VarsForm\" at " << vr.Text() << " does not take the screen's height";
  EXPECT_TRUE(FrameInsideTheScreen(*vars, "\"VarsForm\""));
  EXPECT_TRUE(FrameInsideTheScreen(*editor, "the object editor"));
  const int varsTop = ContentTop(img, vr);
  const std::vector<Rect> varRows = TextRows(img, {vr.x + 8, varsTop + 1, vr.w / 3, vr.Bottom() - varsTop - 100});
  EXPECT_GE(varRows.size(), 8u) << "the variable list shows " << varRows.size() << " rows of text";
  CloseByWindowManager(*vars);

  D().MoveTo(er.CentreX(), er.CentreY());
  D().Key("Escape");
  if (!D().WaitGone(*editor, 30s)) CloseByWindowManager(*editor);
}

// The views without a caption of their own (the multi-view screen's time
// graph and data grid) close with Alt+F4, pointed at and clicked on their
// title first; the program goes on.
TEST_F(SampleApplication, CaptionlessViewsCloseWithAltF4) {
  D().WaitStill(30s);
  // A point of the view's title strip that no window above it covers.
  auto titlePoint = [](Window view) -> std::optional<std::pair<int, int>> {
    const std::vector<Window> stack = D().NamedWindows();
    const auto at = std::find(stack.begin(), stack.end(), view);
    const Rect vr = D().RootRectOf(view);
    for (int x = vr.x + 20; x < vr.Right() - 20; x += 20) {
      bool covered = false;
      for (auto above = at + 1; above < stack.end() && !covered; ++above) {
        const Rect ar = D().RootRectOf(*above);
        covered = x >= ar.x && x < ar.Right() && vr.y + 6 >= ar.y && vr.y + 6 < ar.Bottom();
      }
      if (!covered) return std::make_pair(x, vr.y + 6);
    }
    return std::nullopt;
  };
  int closed = 0;
  for (int round = 0; round < 8; ++round) {
    std::optional<Window> view;
    std::optional<std::pair<int, int>> point;
    for (Window w : D().NamedWindows())
      if (D().NameOf(w) == " " && !view)
        if ((point = titlePoint(w))) view = w;
    if (!view) break;
    const Rect vr = D().RootRectOf(*view);
    D().MoveTo(point->first, point->second);
    D().Click(point->first, point->second);
    D().Key("F4", {"Alt_L"});
    EXPECT_TRUE(D().WaitGone(*view, 30s)) << "Alt+F4 did not close the view at " << vr.Text();
    if (!D().WaitGone(*view, 1s)) break;
    ++closed;
  }
  EXPECT_GE(closed, 1) << "no caption-less view to close";
  for (Window w : D().NamedWindows())
    EXPECT_NE(D().NameOf(w), " ") << "a caption-less view is left that no Alt+F4 closed";
  EXPECT_TRUE(Session::Get().ProgramRunning()) << "Alt+F4 on a view ended the program";
}

TEST_F(SampleApplication, EveryViewBarButtonShowsPaintedWindows) {
  const Image first = D().WaitStill(30s);
  const std::vector<Rect> buttons = ViewBarButtons(first, barRect_);
  ASSERT_GE(buttons.size(), 5u) << "the view bar is not seen whole on the screen (covered?)";
  auto toolBox = [] { return D().FindNamed([](const std::string& n) { return n == "Multiplier-Accelerator"; }); };
  for (size_t i = 1; i < buttons.size(); ++i) {
    const std::vector<Window> known = D().NamedWindows();
    const auto box = toolBox();
    const Image boxBefore = D().WaitStill(30s);
    D().Click(buttons[i].CentreX(), buttons[i].CentreY());
    D().WaitStill(30s);
    // A message the view brings (an empty clipboard) is answered first.
    for (Window w : D().NamedWindows()) {
      const Rect wr = D().RootRectOf(w);
      if (std::find(known.begin(), known.end(), w) != known.end() || wr.w > 600 || wr.h > 300) continue;
      if (D().NameOf(w) != "Quorlix") continue;
      D().MoveTo(wr.CentreX(), wr.CentreY());
      D().Key("Return");
      if (SettleProgram(); D().Viewable(w)) D().SendDeleteWindow(w);
    }
    const Image img = D().WaitStill(30s);
    Shot("view-bar-button-" + std::to_string(i));
    // The tool box, where it still shows, stays over the views that open.
    bool newView = false;
    for (Window w : D().NamedWindows())
      newView = newView || (std::find(known.begin(), known.end(), w) == known.end() && D().NameOf(w) == " ");
    if (box && newView && D().Viewable(*box)) {
      const Rect boxRect = D().RootRectOf(*box);
      EXPECT_TRUE(Unchanged(boxBefore, img, boxRect.Inset(2, 2),
                            "the tool box after view-bar button " + std::to_string(i), 0.25));
    }
    EXPECT_EQ(ViewBarButtons(img, D().RootRectOf(*bar_)).size(), buttons.size())
        << "after view-bar button " << i << " the view bar is not seen whole on the screen";
    for (Window w : D().NamedWindows()) {
      const std::string name = D().NameOf(w);
      // A window mostly off the screen (a window manager's own hidden one)
      // is not judged here, nor the spreadsheet's "Links" bar from an
      // earlier check, which is judged there (it stands in its window's
      // corner, where the views opened here may cover it).
      const Rect wr = D().RootRectOf(w), seen = wr.Intersect(img.Width() > 0 ? Rect{0, 0, img.Width(), img.Height()} : wr);
      if (seen.w * seen.h * 2 < wr.w * wr.h || wr.w < 5 || wr.h < 5 || name == "Links") continue;
      // Views overlap here, and some draw on black (the chalkboards): a
      // window fails when it is one colour all over.
      EXPECT_TRUE(Painted(img, D().RootRectOf(w),
                          "after view-bar button " + std::to_string(i) + ", window \"" + name + "\"", true));
    }
    // A dialog a button opened goes with Escape.
    for (Window w : D().NamedWindows())
      if (D().RootRectOf(w).w < mainRect_.w && D().NameOf(w).find("Editor") != std::string::npos) D().Key("Escape");
    EXPECT_TRUE(Session::Get().ProgramRunning()) << "the program ended after view-bar button " << i;
    if (!Session::Get().ProgramRunning()) return;
  }
}

// Setup > Main Screen Size, "800 x 600" with the backdrop the whole screen:
// the main window takes that size at the screen's top left, and the view
// bar goes to the screen's top right, 75 pixels in. "Full Screen" then
// brings the main window back.
TEST_F(SampleApplication, MainScreenSizePutsTheViewBarAtTheScreensTopRight) {
  TCloseNewWindows leftovers;
  auto sizeTo = [&](size_t row, const std::string& size) {
    auto dialog = OpenDefaultSize();
    ASSERT_TRUE(dialog) << "Setup > Main Screen Size showed no \"Default Size\" window";
    const Rect dr = D().RootRectOf(*dialog);
    Image img = WaitPaintedWindow(*dialog);
    const int top = ContentTop(img, dr);
    // "Basic Size": its title, then "Full Screen", "1024 x 768", "800 x 600", ...
    std::vector<Rect> rows;
    for (const Rect& r : Clusters(img, {dr.x + 6, top + 4, 150, 178}, false, 2, Dark))
      if (r.h >= 5) rows.push_back(r);
    ASSERT_GE(rows.size(), 7u) << "the Default Size window shows no Basic Size choices";
    const std::vector<Rect> words = Clusters(img, rows[row], true, 8, Dark);
    ASSERT_FALSE(words.empty());
    D().Click(words.back().CentreX(), rows[row].CentreY());
    img = D().WaitStill(dr, 30s);
    // Its buttons at its foot: Project Restart, OK, Restore Default, Cancel.
    std::vector<Rect> buttons;
    for (const Rect& b : Clusters(img, {dr.x, dr.Bottom() - 44, dr.w, 40}, true, 10, Dark))
      if (b.w >= 8) buttons.push_back(b);
    ASSERT_GE(buttons.size(), 4u) << "the Default Size window shows no OK";
    D().Click(buttons[1].CentreX(), buttons[1].CentreY());
    EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "OK did not close the Default Size window for " << size;
  };
  sizeTo(3, "800 x 600");
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w == 800; }, 30s)) << "the main window is not 800 wide";
  const int barAt = D().Screen().w - D().RootRectOf(*bar_).w - 75;
  WaitFor([&] { return std::abs(D().RootRectOf(*bar_).x - barAt) <= 1; }, 30s);
  D().WaitStill(30s);
  Shot("main-screen-size-800x600");
  const Rect bar = D().RootRectOf(*bar_);
  EXPECT_NEAR(bar.x, D().Screen().w - bar.w - 75, 1) << "the view bar is not at the screen's top right after 800 x 600";
  // The caption's maximise box makes the 800 x 600 window fill the screen,
  // and shows the restore glyph; clicked again, it gives the window its size
  // back.
  {
    auto maximiseBox = [&](const Image& img) -> std::optional<Rect> {
      const Rect r = D().RootRectOf(*main_);
      std::vector<Rect> best;
      for (int y = r.y + 2; y < r.y + 24; ++y) {
        std::vector<Rect> boxes;
        for (const Rect& c : Clusters(img, {r.Right() - 120, y, 120, 1}, true, 0,
                                      [](std::uint32_t px) { return Neutral(px) && Luma(px) > 200; }))
          if (c.w >= 10 && c.w <= 30) boxes.push_back(c);
        if (boxes.size() > best.size()) best = boxes;
      }
      // Roll-up, minimise, maximise, close.
      if (best.size() < 3) return std::nullopt;
      const Rect b = best[best.size() - 2];
      return Rect{b.x, r.y + 2, b.w, 20};
    };
    // (The index page first brought forward by its view-bar button, over
    // windows of earlier checks.)
    {
      const Rect vb = D().RootRectOf(*bar_);
      const std::vector<Rect> icons = ViewBarButtons(D().WaitStill(vb, 30s), vb);
      EXPECT_GE(icons.size(), 3u) << "the view bar is not seen whole on the screen";
      if (icons.size() >= 3) {
        D().MoveTo(icons[2].CentreX(), icons[2].CentreY());
        D().Click(icons[2].CentreX(), icons[2].CentreY());
      }
    }
    const Rect small = D().RootRectOf(*main_);
    const Image before = D().WaitStill(30s);
    const auto box = maximiseBox(before);
    ASSERT_TRUE(box) << "the 800 x 600 main window's caption shows no maximise box";
    D().MoveTo(box->CentreX(), box->CentreY());
    D().Click(box->CentreX(), box->CentreY());
    EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w >= D().Screen().w - 10; }, 30s))
        << "the maximise box left the main window at " << D().RootRectOf(*main_).Text();
    const Image maximised = D().WaitStill(30s);
    Shot("main-window-maximised");
    const auto restore = maximiseBox(maximised);
    ASSERT_TRUE(restore) << "the maximised main window's caption shows no restore box";
    {
      const Image a = before.Crop(*box), b = maximised.Crop({restore->x, restore->y, box->w, box->h});
      int differ = 0;
      for (int y = 0; y < std::min(a.Height(), b.Height()); ++y)
        for (int x = 0; x < std::min(a.Width(), b.Width()); ++x) differ += a.At(x, y) != b.At(x, y);
      EXPECT_GE(differ, 4) << "the box of the maximised main window shows the same glyph as before";
    }
    // In the maximised main window a click in the index page (a part of it
    // no window covers, not its caption; the page was brought forward by
    // its view-bar button before the maximise box) raises it over the time
    // graph, and the page takes the keys.
    {
      auto page = D().FindNamed([](const std::string& n) { return n == "Index Page"; });
      auto graph = Largest(" ");
      EXPECT_TRUE(page && graph) << "no index page and time graph beside the maximised main window";
      std::optional<std::pair<int, int>> free;
      const Rect pr = page ? D().RootRectOf(*page) : Rect{}, gr = graph ? D().RootRectOf(*graph) : Rect{};
      if (page && graph) {
        // The stacking is read again until the view-bar button's raise has
        // reached the window system (a loaded machine may take a while).
        WaitFor([&] {
          std::vector<Rect> over;
          const std::vector<Window> stack = D().NamedWindows();
          for (auto it = std::find(stack.begin(), stack.end(), *page); it != stack.end() && ++it != stack.end();)
            if (D().Viewable(*it) && !OverrideRedirect(*it)) over.push_back(D().FrameRectOf(*it));
          for (int y = pr.Bottom() - 12; y > pr.y + 40 && !free; y -= 20)
            for (int x = pr.x + 12; x < pr.Right() - 12 && !free; x += 20)
              if (std::none_of(over.begin(), over.end(),
                               [&](const Rect& r) { return x >= r.x && x < r.Right() && y >= r.y && y < r.Bottom(); }))
                free = std::make_pair(x, y);
          return free.has_value();
        }, 30s);
        EXPECT_TRUE(free) << "windows cover the index page at " << pr.Text() << " whole" << Shot("maximised-page-covered");
      }
      if (free) {
        D().MoveTo(free->first, free->second);
        D().Click(free->first, free->second);
        EXPECT_TRUE(WaitFor([&] { return StacksAbove(*page, *graph); }, 30s))
            << "a click in the index page of the maximised main window left it under the time graph at "
            << gr.Text() << Shot("maximised-page-click");
        EXPECT_TRUE(WaitFor([&] { return D().HasInputFocus(*page); }, 30s))
            << "the index page clicked in the maximised main window does not have the keys";
      }
    }
    D().MoveTo(restore->CentreX(), restore->CentreY());
    D().Click(restore->CentreX(), restore->CentreY());
    EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).Text() == small.Text(); }, 30s))
        << "the restore box left the main window at " << D().RootRectOf(*main_).Text() << ", not at " << small.Text();
  }
  sizeTo(1, "Full Screen");
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w == mainRect_.w; }, 30s))
      << "Full Screen did not bring the main window back";
}

// The view bar's "MVS Size": "800 x 600" makes the main window that wide,
// and "Full Screen" brings it back with the view bar where it stood at the
// right end of the main window's caption.
TEST_F(SampleApplication, MvsSizeAndBackPutsTheViewBarBackOnTheCaption) {
  TCloseNewWindows leftovers;
  D().WaitStill(30s);
  const Rect start = D().RootRectOf(*bar_);
  MvsSize(2, "800 x 600");
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w == 800; }, 30s)) << "the main window is not 800 wide";
  D().WaitStill(30s);
  Shot("mvs-size-800x600");
  MvsSize(0, "Full Screen");
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w == mainRect_.w; }, 30s))
      << "Full Screen did not bring the main window back";
  // Within 100 pixels of the window's right end, as it started.
  auto atTheRightEnd = [&] { return D().RootRectOf(*bar_).Right() >= mainRect_.Right() - 100; };
  WaitFor(atTheRightEnd, 30s);
  const Image img = D().WaitStill(30s);
  Shot("mvs-size-full-screen");
  const Rect bar = D().RootRectOf(*bar_);
  EXPECT_TRUE(atTheRightEnd()) << "the view bar at " << bar.Text() << " did not go back to the caption's right end "
                               << "(it started at " << start.Text() << ")";
  EXPECT_NEAR(bar.y, start.y, 3);
  // Clear of the caption's boxes right of it.
  barRect_ = bar;
  EXPECT_EQ(MainCaptionBoxes(img).size(), 4u) << "the view bar covers boxes of the main window's caption";
}

TEST_F(SpreadsheetView, TheLinksBarFirstStandsAtTheWindowsLowerRight) {
  const fs::path sample = Session::SampleIn("spreadsheet");
  bool added = false;
  Session::Get().StartSample("spreadsheet", [&](const fs::path&) { added = AddBudgetSheetTo(sample); });
  ASSERT_TRUE(added) << "the sample's project has no view list to add the spreadsheet to";
  auto sheet = D().WaitNamed("Spreadsheet", 60s);
  ASSERT_TRUE(sheet) << "no \"Spreadsheet\" window; windows:\n" << D().WindowList();
  auto links = D().WaitNamed("Links", 30s);
  ASSERT_TRUE(links) << "no floating \"Links\" bar; windows:\n" << D().WindowList();
  // Its client area's lower right: without a window manager the window's own
  // frame (a few pixels) stands around it; with one, the window is its client.
  const int frame = WithWm() ? 0 : 4;
  auto placed = [&] {
    const Rect sr = D().RootRectOf(*sheet), lr = D().RootRectOf(*links);
    return std::abs(lr.Right() - (sr.Right() - frame - 40)) <= 8 &&
           std::abs(lr.Bottom() - (sr.Bottom() - frame - 40)) <= 8;
  };
  WaitFor(placed, 30s);
  const Rect sr = D().RootRectOf(*sheet), lr = D().RootRectOf(*links);
  Shot("spreadsheet-first-shown");
  EXPECT_TRUE(placed()) << "the \"Links\" bar at " << lr.Text() << " beside the spreadsheet at " << sr.Text()
                        << ": not 40 pixels in from its lower right";
  // It stays above the window it belongs to, and above the main window
  // under that one (the largest window).
  const std::optional<Window> main = MainWindow();
  ASSERT_TRUE(main);
  auto above = [&] { return StacksAbove(*links, *sheet) && StacksAbove(*links, *main); };
  WaitFor(above, 30s);
  D().WaitStill(30s);
  EXPECT_TRUE(above()) << "the \"Links\" bar lies under the spreadsheet or the main window; windows:\n"
                       << D().WindowList();
  // The tool box the view bar's "T" shows (the user's own choice, where the
  // start left it hidden): the bar's last button, "Tool Box", then hides it
  // and shows it again, click after click (the buttons: "Export", "Solve",
  // "Import", "Cold Link", "Tool Box").
  auto toolBoxShows = [] { return ToolBoxShown().has_value(); };
  auto viewBar = D().WaitNamed("View Bar", 30s);
  ASSERT_TRUE(viewBar) << "no \"View Bar\"";
  D().WaitStill(30s);
  if (!toolBoxShows()) {
    const Rect vr = D().RootRectOf(*viewBar);
    const std::vector<Rect> icons = ViewBarButtons(D().WaitStill(vr, 30s), vr);
    ASSERT_FALSE(icons.empty()) << "the view bar shows no buttons";
    D().MoveTo(icons[0].CentreX(), icons[0].CentreY());
    D().Click(icons[0].CentreX(), icons[0].CentreY());
    ASSERT_TRUE(WaitFor(toolBoxShows, 30s)) << "the view bar's \"T\" showed no tool box";
  }
  const Rect bar = D().RootRectOf(*links);
  const std::vector<Rect> tools = WordRow(D().WaitStill(bar, 30s), bar, 5);
  ASSERT_GE(tools.size(), 5u) << "the \"Links\" bar shows no row of five buttons" << Shot("links-bar-buttons");
  // (The tool box "T" showed has the keys: hidden by "Tool Box", it stays
  // hidden; the main window the keys go back to does not show it again.)
  const int pid = Session::Get().ProgramPid();
  bool shows = toolBoxShows();
  for (int click = 0; click < 3; ++click) {
    SCOPED_TRACE("click " + std::to_string(click + 1) + " on \"Tool Box\"");
    D().MoveTo(tools.back().CentreX(), tools.back().CentreY());
    D().Click(tools.back().CentreX(), tools.back().CentreY());
    EXPECT_TRUE(WaitFor([&] { return toolBoxShows() != shows; }, 30s))
        << "the \"Links\" bar's \"Tool Box\" left the tool box " << (shows ? "shown" : "hidden")
        << Shot("links-tool-box-" + std::to_string(click));
    shows = toolBoxShows();
    EXPECT_TRUE(WaitFor([&] { return KeysInTheProgram(pid); }, 30s)) << "no window of the program has the keys";
    D().WaitStill(30s);
    EXPECT_EQ(toolBoxShows(), shows) << "the tool box the \"Links\" bar's \"Tool Box\" "
                                     << (shows ? "showed went again" : "hid came back");
  }
  // Where no window manager runs, a quick click (press and release at once)
  // on the close box of the "Links" bar, while the main window is the one
  // the user is in, closes it and leaves the keys with the main window.
  if (!WithWm()) {
    const std::optional<Window> mainWindow = MainWindow();
    ASSERT_TRUE(mainWindow);
    ASSERT_TRUE(ClickMainWindow(*mainWindow, D().RootRectOf(*mainWindow)));
    const Rect lr = D().RootRectOf(*links);
    const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(lr, 30s), lr);
    ASSERT_FALSE(boxes.empty()) << "the \"Links\" bar shows no close box" << Shot("links-close-box");
    D().QuickClick(boxes.back().CentreX(), boxes.back().CentreY());
    EXPECT_TRUE(D().WaitGone(*links, 30s)) << "a quick click on its close box did not close the \"Links\" bar";
    EXPECT_TRUE(TakesTheKeys(mainWindow, "the main window after a quick click closed the \"Links\" bar"));
    EXPECT_TRUE(MainMenuOpensByItsKey("h", "after a quick click closed the \"Links\" bar"));
  }
}
