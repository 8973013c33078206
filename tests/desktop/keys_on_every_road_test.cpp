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

// A user reads a question before he answers it: longer than any wait the
// program keeps for the window a click made active.
void ReadForAWhile() { std::this_thread::sleep_for(2s); }

std::optional<Window> HelpWindow() {
  return D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
}

}  // namespace

// Every road a window goes by, for each kind of window: the keys go back
// to the window the user was in (the time graph) and a key typed then lands
// there. The roads: the close box clicked slowly and quickly (press and
// release at once), Alt+F4, File > Exit, Escape, the minimise box (the
// window manager's where one runs, else the window's own), the help's Exit,
// and the end of the question a window holding unsaved text asks as it
// closes (answered after the user has read it).
TEST_F(EveryRoad, TheKeysGoBackToTheWindowTheUserWasInOnEveryRoadAWindowGoes) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  auto writer = [this]() -> std::optional<Window> {
    auto w = OpenReportWriter(barRect_);
    if (w && TakesTheKeys(w, "the report writer")) D().Type("q");
    return w;
  };
  auto chalkboard = [this] { return OpenChalkboard(barRect_); };
  auto help = [graph]() -> std::optional<Window> {
    const Rect g = D().RootRectOf(*graph);
    D().MoveTo(g.Right() - 120, g.y + 70);
    D().Key("F1");
    return HelpWindow();
  };
  auto setup = [this] {
    return OpenedBy(
        [&] {
          if (auto menu = OpenMenu(1, "Setup")) ChooseRow(*menu, 0, "Quorlix Setup");
        },
        "Setup");
  };
  auto toolBox = [this] { return ShownToolBox(); };
  // The roads.
  auto closeBox = [](bool quick) {
    return [quick](Window w) {
      std::vector<Rect> boxes = WindowManagerTitleBoxes(w);
      if (boxes.empty()) {
        const Rect r = D().RootRectOf(w);
        boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
      }
      ASSERT_FALSE(boxes.empty()) << "the window shows no close box";
      D().MoveTo(boxes.back().CentreX(), boxes.back().CentreY());
      if (quick)
        D().QuickClick(boxes.back().CentreX(), boxes.back().CentreY());
      else
        D().Click(boxes.back().CentreX(), boxes.back().CentreY());
    };
  };
  auto key = [](const std::string& keysym, std::vector<std::string> mods = {}) {
    return [keysym, mods](Window w) {
      const Rect r = D().RootRectOf(w);
      D().MoveTo(r.CentreX(), r.CentreY());
      D().Key(keysym, mods);
    };
  };
  auto fileExit = [this](Window w) { ChooseFileExit(w); };
  auto minimise = [](Window w) { MinimiseWindow(w); };
  auto helpExit = [](Window w) { HideHelpByItsExit(w, "help-exit"); };
  struct Road {
    std::string what;
    std::function<std::optional<Window>()> open;
    std::function<void(Window)> close;
    bool inactive = false;  // the user back in the time graph before the window goes
  };
  const std::vector<Road> roads{
      {"the report writer's close box", writer, closeBox(false)},
      {"the close box of the report writer, not the active window, clicked quickly", writer, closeBox(true), true},
      {"the report writer's minimise box", writer, minimise},
      {"the chalkboard's File > Exit", chalkboard, fileExit},
      {"the close box of the chalkboard, not the active window, clicked quickly", chalkboard, closeBox(true), true},
      {"Alt+F4 in the chalkboard", chalkboard, key("F4", {"Alt_L"})},
      {"the minimise box of the chalkboard, not the active window", chalkboard, minimise, true},
      {"the help's Exit", help, helpExit},
      {"Escape in the help", help, key("Escape")},
      {"Alt+F4 in the help", help, key("F4", {"Alt_L"})},
      {"the help's close box", help, closeBox(false)},
      {"Escape in Setup", setup, key("Escape")},
      {"Setup's close box clicked quickly", setup, closeBox(true)},
      {"Alt+F4 in Setup", setup, key("F4", {"Alt_L"})},
      {"the close box of the tool box, not the active window, clicked quickly", toolBox, closeBox(true), true},
      {"the tool box's minimise box", toolBox, minimise},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    ASSERT_TRUE(ClickGraph(*graph));
    auto w = road.open();
    ASSERT_TRUE(w) << road.what << ": the window did not open";
    WaitPaintedWindow(*w, true);
    ASSERT_TRUE(TakesTheKeys(w, "the window opened for " + road.what));
    if (road.inactive) {
      ASSERT_TRUE(ClickGraph(*graph));
    }
    const std::vector<Window> known = D().NamedWindows();
    road.close(*w);
    // (A window holding the text typed in it asks first: its question has
    // the keys, and the user answers "n" once he has read it.)
    if (auto ask = WaitGoneOrAsked(*w, known, 30s)) {
      EXPECT_TRUE(TakesTheKeys(ask, "the question as " + road.what + " closes the window"));
      ReadForAWhile();
      D().Key("n");
    }
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << road.what << " left the window on the screen";
    EXPECT_TRUE(KeyLandsIn(graph, "Shift_L", "the time graph after " + road.what));
    // A window minimised comes back by its button and closes.
    if (D().Exists(*w) && !D().Viewable(*w) && road.open() && D().Viewable(*w)) {
      const std::vector<Window> before = D().NamedWindows();
      D().SendDeleteWindow(*w);
      if (auto ask = WaitGoneOrAsked(*w, before, 30s)) D().Key("n");
      D().WaitGone(*w, 30s);
    }
  }
}

// The tool box the user works in, taken away by a window that comes up (the
// object editor, the help), comes back when that window goes, with the
// keys: on every road the window goes.
TEST_F(EveryRoad, TheToolBoxTheUserWasInComesBackWithTheKeys) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  // How the help goes.
  auto helpBy = [](const std::string& how) {
    return [how](Window help) {
      if (how == "Exit") {
        HideHelpByItsExit(help, "help-exit");
        return;
      }
      D().MoveTo(D().RootRectOf(help).CentreX(), D().RootRectOf(help).CentreY());
      if (how == "Escape")
        D().Key("Escape");
      else
        D().Key("F4", {"Alt_L"});
      EXPECT_TRUE(D().WaitGone(help, 30s)) << how << " did not close the help";
    };
  };
  struct Road {
    std::string what;
    std::function<void()> run;  // from the tool box with the keys to its window gone
  };
  auto editorThen = [&](bool closeBox) {
    return [this, closeBox] {
      const std::optional<Window> editor = OpenObjectEditor(barRect_).editor;
      ASSERT_TRUE(editor) << "the view bar's \"E\" showed no object editor";
      ASSERT_TRUE(TakesTheKeys(editor, "the object editor"));
      if (closeBox)
        ASSERT_TRUE(ClickCloseBox(*editor, "the object editor"));
      else
        D().Key("Escape");
      EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "the object editor did not close";
    };
  };
  auto dialogWithHelp = [&](size_t row, const std::string& item) {
    return [this, row, item] {
      const std::vector<Window> known = D().NamedWindows();
      auto setup = OpenMenu(1, "Setup");
      ASSERT_TRUE(setup);
      ChooseRow(*setup, row, item);
      auto dialog = WaitNewWindow(known, 30s);
      ASSERT_TRUE(dialog) << item << " opened no window";
      WaitPaintedWindow(*dialog, true);
      ASSERT_TRUE(TakesTheKeys(dialog, item));
      const Rect r = D().RootRectOf(*dialog);
      D().MoveTo(r.CentreX(), r.y + 30);
      D().Key("F1");
      auto help = HelpWindow();
      ASSERT_TRUE(help) << "F1 in " << item << " opened no help";
      ASSERT_TRUE(TakesTheKeys(help, "the help from " + item));
      D().Key("Escape");
      EXPECT_TRUE(D().WaitGone(*help, 30s));
      EXPECT_TRUE(TakesTheKeys(dialog, item + " after its help"));
      D().Key("Escape");
      EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "Escape did not close " << item;
    };
  };
  auto f1Then = [&](const std::string& how) {
    return [how, helpBy] {
      D().Key("F1");
      auto help = HelpWindow();
      ASSERT_TRUE(help) << "F1 in the tool box opened no help";
      WaitPaintedWindow(*help);
      ASSERT_TRUE(TakesTheKeys(help, "the help from the tool box"));
      helpBy(how)(*help);
    };
  };
  const std::vector<Road> roads{
      {"the object editor (\"E\") closed by Escape", editorThen(false)},
      {"the object editor (\"E\") closed by its close box", editorThen(true)},
      {"Setup > Lines Styles, F1, Escape, Escape", dialogWithHelp(6, "Lines Styles")},
      {"Setup > Main Screen Size, F1, Escape, Escape", dialogWithHelp(5, "Main Screen Size")},
      {"F1, the help left by its Exit", f1Then("Exit")},
      {"F1, the help left by Escape", f1Then("Escape")},
      {"F1, the help left by Alt+F4", f1Then("AltF4")},
      {"the tool box's \"Help\", the help left by Escape",
       [&] {
         auto box = ToolBoxShown();
         ASSERT_TRUE(box);
         ChooseToolBoxMenuRow(*box, 4, "Help");
         auto help = HelpWindow();
         ASSERT_TRUE(help) << "the tool box's \"Help\" opened no help";
         WaitPaintedWindow(*help);
         helpBy("Escape")(*help);
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    ASSERT_TRUE(ClickGraph(*graph));
    ASSERT_TRUE(UserInToolBox());
    road.run();
    EXPECT_TRUE(WaitFor([] { return ToolBoxShown().has_value(); }, 30s)) << "the tool box did not come back";
    EXPECT_TRUE(KeyLandsIn(ToolBoxShown(), "Shift_L", "the tool box after " + road.what));
  }
}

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

// The Lists window left open after the object editor closes stays on top
// of the program's windows: a click in the time graph, the chalkboard
// opened. Its "New List" asks for the name and gives the keys back to it,
// also when another window had them.
TEST_F(EveryRoad, TheListsWindowLeftOpenStaysOnTopAndNewListGivesItTheKeysBack) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  ObjectEditorSeen seen;
  std::optional<Window> lists;
  OpenListsOverTheObjectEditor(barRect_, seen, lists);
  ASSERT_TRUE(seen.editor && lists);
  D().SendDeleteWindow(*seen.editor);
  ASSERT_TRUE(D().WaitGone(*seen.editor, 30s));
  ASSERT_TRUE(D().Viewable(*lists)) << "the Lists window went with the object editor";
  ASSERT_TRUE(ClickGraph(*graph));
  EXPECT_TRUE(StaysAbove(*lists, *graph, "the Lists window after a click in the time graph"));
  auto board = OpenChalkboard(barRect_);
  ASSERT_TRUE(board);
  EXPECT_TRUE(StaysAbove(*lists, *board, "the Lists window after the chalkboard opened"));
  // "New List" from its own menu bar while the time graph has the keys.
  ASSERT_TRUE(ClickGraph(*graph));
  // (Its menu bar under its caption: the one it draws where no window
  // manager runs, else the window manager's.)
  const Rect lr = D().RootRectOf(*lists);
  const Image shown = D().WaitStill(lr, 30s);
  std::vector<Rect> titles;
  for (const Rect& c : Clusters(shown, {lr.x, ContentTop(shown, lr) + 1, std::min(lr.w, 200), 18}, true, 6, Dark))
    if (c.w >= 4) titles.push_back(c);
  ASSERT_FALSE(titles.empty()) << "the Lists window shows no menu titles";
  D().MoveTo(titles[0].CentreX(), titles[0].CentreY());
  D().Click(titles[0].CentreX(), titles[0].CentreY());
  auto menu = WaitNewPopup();
  ASSERT_TRUE(menu) << "the Lists window's \"Lists\" opened no menu";
  const std::vector<Window> known = D().NamedWindows();
  ChooseRow(*menu, 0, "New List");
  auto box = WaitNewWindow(known, 30s);
  ASSERT_TRUE(box) << "\"New List\" asked nothing";
  WaitPaintedWindow(*box);
  ASSERT_TRUE(TakesTheKeys(box, "the \"New List\" box"));
  D().Type("Mine");
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*box, 30s));
  EXPECT_TRUE(KeyLandsIn(lists, "Down", "the Lists window after its \"New List\""));
  D().SendDeleteWindow(*board);
  D().WaitGone(*board, 30s);
  D().SendDeleteWindow(*lists);
  D().WaitGone(*lists, 30s);
}

// The object editor closes while the Lists window it opened has the keys:
// the Lists window stays over every window of the program it meets (the
// time graph under it), with the keys, each time, by every road the editor
// closes by: its close box clicked slowly and quickly, and the request to
// close it that a task bar sends. (A window manager restacks the Lists
// window as it passes to the main window, at a moment of its own.)
TEST_F(EveryRoad, TheListsWindowStaysOnTopWithTheKeysWhenTheObjectEditorThatOpenedItCloses) {
  TCloseNewWindows leftovers;
  auto closeBox = [](bool quick) {
    return [quick](Window editor) {
      std::vector<Rect> boxes = WindowManagerTitleBoxes(editor);
      if (boxes.empty()) {
        const Rect r = D().RootRectOf(editor);
        boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
      }
      ASSERT_FALSE(boxes.empty()) << "the object editor shows no close box";
      D().MoveTo(boxes.back().CentreX(), boxes.back().CentreY());
      if (quick)
        D().QuickClick(boxes.back().CentreX(), boxes.back().CentreY());
      else
        D().Click(boxes.back().CentreX(), boxes.back().CentreY());
    };
  };
  struct Road {
    std::string what;
    std::function<void(Window editor)> close;
  };
  const std::vector<Road> roads{
      {"its close box", closeBox(false)},
      {"its close box clicked quickly", closeBox(true)},
      {"the request to close it", [](Window editor) { D().SendDeleteWindow(editor); }},
  };
  for (int round = 1; round <= 2; ++round)
    for (const Road& road : roads) {
      SCOPED_TRACE(road.what + ", round " + std::to_string(round));
      ObjectEditorSeen seen;
      std::optional<Window> lists;
      OpenListsOverTheObjectEditor(barRect_, seen, lists);
      ASSERT_TRUE(seen.editor && lists);
      ASSERT_TRUE(TakesTheKeys(lists, "the Lists window its button showed"));
      road.close(*seen.editor);
      ASSERT_TRUE(D().WaitGone(*seen.editor, 30s)) << "the object editor did not close";
      ASSERT_TRUE(D().Viewable(*lists)) << "the Lists window went with the object editor";
      EXPECT_TRUE(NoWindowOfTheProgramCovers(*lists, "the Lists window after the object editor closed"));
      EXPECT_TRUE(KeyLandsIn(lists, "Down", "the Lists window after the object editor closed"));
      D().SendDeleteWindow(*lists);
      ASSERT_TRUE(D().WaitGone(*lists, 30s)) << "the Lists window did not close";
    }
}

// The chalkboard opened by the view bar while the report writer shows
// comes up on top of it, with the keys.
TEST_F(EveryRoad, TheChalkboardOpenedOverTheReportWriterComesUpOnTopWithTheKeys) {
  TCloseNewWindows leftovers;
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(TakesTheKeys(writer, "the report writer"));
  auto board = OpenChalkboard(barRect_);
  ASSERT_TRUE(board);
  EXPECT_TRUE(TakesTheKeys(board, "the chalkboard"));
  EXPECT_TRUE(StaysAbove(*board, *writer, "the chalkboard opened while the report writer shows"));
  D().SendDeleteWindow(*board);
  D().WaitGone(*board, 30s);
  CloseNewWriter(leftovers, *writer);
}

namespace {

class CentreRoads : public CentreOnTheIndexPage {
 protected:
  static void SetUpTestSuite() { StartWithTheCentresLink("centre-roads"); }
};

}  // namespace

// A web window the communications centre's "News" opened stays open, and
// the user closes the centre (its caption clicked, then Escape): the keys
// go to a window he can see, the web window, not to the index page that
// lies wholly under it (where a Space typed would make it full screen).
TEST_F(CentreRoads, TheKeysGoToAWindowTheUserCanSeeWhenTheCentreCloses) {
  TCloseNewWindows leftovers;
  D().WaitStill(30s);
  ASSERT_TRUE(ShownToolBox()) << "no tool box";
  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(page);
  auto centre = OpenTheCentreByThePagesLink(*page);
  ASSERT_TRUE(centre);
  ASSERT_TRUE(TakesTheKeys(centre, "the communications centre"));
  const std::vector<Window> known = D().NamedWindows();
  ClickCentreButton(*centre, 3);
  auto news = WaitNewWindow(known, 30s);
  ASSERT_TRUE(news) << "\"News\" opened no web window";
  WaitPaintedWindow(*news);
  ASSERT_TRUE(TakesTheKeys(news, "the web window \"News\" opened"));
  // The index page lies wholly under the web window.
  const Rect pr = D().FrameRectOf(*page), nr = D().FrameRectOf(*news);
  ASSERT_TRUE(nr.x <= pr.x && nr.y <= pr.y && nr.Right() >= pr.Right() && nr.Bottom() >= pr.Bottom())
      << "the web window at " << nr.Text() << " does not cover the index page at " << pr.Text();
  // The centre's caption clicked, then Escape.
  const Rect cr = D().RootRectOf(*centre);
  D().MoveTo(cr.CentreX(), cr.y + 8);
  D().Click(cr.CentreX(), cr.y + 8);
  ASSERT_TRUE(TakesTheKeys(centre, "the communications centre clicked"));
  D().Key("Escape");
  ASSERT_TRUE(D().WaitGone(*centre, 30s)) << "Escape did not close the communications centre";
  EXPECT_TRUE(TakesTheKeys(news, "the web window after the centre closed"));
  const Rect before = D().RootRectOf(*page);
  D().Key("space");
  D().WaitStill(30s);
  EXPECT_EQ(D().RootRectOf(*page).Text(), before.Text()) << "the Space typed then reached the hidden index page";
  D().SendDeleteWindow(*news);
  D().WaitGone(*news, 30s);
}

namespace {

// The sample with a spreadsheet among its project's views, opened at the
// start, in a run of its own.
class SheetRoads : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    const fs::path sample = Session::SampleIn("sheet-roads");
    Session::Get().StartSample("sheet-roads", [sample](const fs::path&) { AddBudgetSheetTo(sample); });
  }
};

}  // namespace

// The tool box minimised (the window manager's box where one runs, else its
// own): one click on the spreadsheet's "Links" bar's "Tool Box" brings it
// back, with the keys, as one "T" on the view bar does.
TEST_F(SheetRoads, OneClickOnTheLinksBarsToolBoxBringsBackAMinimisedToolBox) {
  TCloseNewWindows leftovers;
  auto sheet = D().WaitNamed("Spreadsheet", 60s);
  auto links = D().WaitNamed("Links", 30s);
  ASSERT_TRUE(sheet && links) << "no spreadsheet with its \"Links\" bar; windows:\n" << D().WindowList();
  const Rect bar = D().RootRectOf(*links);
  const std::vector<Rect> tools = WordRow(D().WaitStill(bar, 30s), bar, 5);
  ASSERT_GE(tools.size(), 5u) << "the \"Links\" bar shows no row of five buttons";
  auto box = ShownToolBox();
  ASSERT_TRUE(box);
  ASSERT_TRUE(TakesTheKeys(box, "the tool box shown by \"T\""));
  MinimiseWindow(*box);
  EXPECT_TRUE(WaitFor([] { return !ToolBoxShown(); }, 30s)) << "the minimise box left the tool box on the screen";
  D().WaitStill(30s);
  D().MoveTo(tools.back().CentreX(), tools.back().CentreY());
  D().Click(tools.back().CentreX(), tools.back().CentreY());
  EXPECT_TRUE(WaitFor([] { return ToolBoxShown().has_value(); }, 30s))
      << "one click on the \"Links\" bar's \"Tool Box\" did not bring the minimised tool box back";
  EXPECT_TRUE(KeyLandsIn(ToolBoxShown(), "Shift_L", "the tool box brought back by the \"Links\" bar"));
}

namespace {

// Adds the XY view "Income-Consumption Path" to the end of the sample's
// project views, over the middle of the view area; false where the model
// file is not as the sample has it.
bool AddXYViewTo(const fs::path& modelFile) {
  return EditFile(modelFile, [](std::string& bytes) {
    const std::size_t project = bytes.find("PROJECT\r\n");
    const std::size_t sketch = bytes.find("Sketch\r\n  0.000000", project);
    if (project == std::string::npos || sketch == std::string::npos) return false;
    bytes.insert(bytes.find("\r\n\r\n", sketch) + 2,
                 "Income-Consumption Path\r\n  0.350000  0.150000  0.850000  0.600000\r\n");
    return true;
  });
}

// The sample with the Lists window switched on (feature 3), the spreadsheet
// "Budget Sheet" and the XY view among its project's views, in a run of its
// own: the view bar has a button for every kind of window a view shows.
class BarRoads : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    const fs::path sample = Session::SampleIn("bar-roads");
    Session::Get().StartSample("bar-roads", [sample](const fs::path& dir) {
      std::ofstream(dir / "quorlix.INI") << "[Setup]\nFeatures=001\n";
      prepared_ = AddBudgetSheetTo(sample) && AddXYViewTo(sample);
    });
  }
  static inline bool prepared_ = false;

  // The user works in the window: a click on its caption (the window
  // manager's title bar, or its own; right of the Lists window at the view
  // area's top left), or inside a view that has none.
  static ::testing::AssertionResult WorkIn(Window w, const std::string& what) {
    const Rect f = D().FrameRectOf(w), r = D().RootRectOf(w);
    D().WaitStill(30s);
    int x = r.x + r.w * 2 / 3, y = f.y < r.y ? f.y + (r.y - f.y) / 2 : r.y + 10;
    if (D().NameOf(w) == " ") x = r.Right() - 120, y = r.y + 70;
    D().MoveTo(x, y);
    D().Click(x, y);
    return TakesTheKeys(w, what + " clicked");
  }
};

}  // namespace

// Each kind of view-bar button brings its window to the front with the keys,
// the window open and lying under another (the sketch's chalkboard, which
// fills the view area, brought forward by its own button; under the time
// graph, the chalkboard itself): what the window showed is on the screen
// again, and a key typed lands in it. The Lists window left open stays over
// it all along, also when the user is in the window and clicks its own
// button (a window that is the active one already). The same for the views
// on a screen inside the main window and for the screen's own button, the
// main window covered by the chalkboard, the web browser and the report
// writer: the main window comes to the front with the screen, the keys in
// the view (the menu key opens its menu on it). The tool box the user
// minimised stays away all along.
TEST_F(BarRoads, EachViewBarButtonBringsItsWindowToTheFrontWithTheKeysUnderTheListsWindow) {
  TCloseNewWindows leftovers;
  ASSERT_TRUE(prepared_) << "the sample's project has no view list to add the views to";
  ObjectEditorSeen seen;
  std::optional<Window> lists;
  OpenListsOverTheObjectEditor(barRect_, seen, lists);
  ASSERT_TRUE(seen.editor && lists);
  D().SendDeleteWindow(*seen.editor);
  ASSERT_TRUE(D().WaitGone(*seen.editor, 30s));
  ASSERT_TRUE(D().Viewable(*lists)) << "the Lists window went with the object editor";
  leftovers.Keep(*lists);
  // "T"; the project's views: the time graph, the index page, the data
  // grid, the screen, the guide, the sketch, the spreadsheet, the XY graph;
  // the report writer, the chalkboard, the web browser.
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_EQ(buttons.size(), 12u) << "the view bar does not show the sample's buttons with the two views added";
  // The user minimises the tool box (by the window manager's minimise box
  // where one runs, else by its own): no button brings it back.
  {
    const std::optional<Window> box = ShownToolBox();
    ASSERT_TRUE(box) << "\"T\" showed no tool box";
    ASSERT_TRUE(TakesTheKeys(box, "the tool box"));
    std::optional<Rect> minimise;
    if (WithWm()) {
      WaitFor([&] { return (minimise = WindowManagerMinimiseBox(*box)).has_value(); }, 30s);
    } else {
      const Rect br = D().RootRectOf(*box);
      const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(br, 30s), br);
      if (boxes.size() >= 3) minimise = boxes[boxes.size() - 3];
    }
    ASSERT_TRUE(minimise) << "the tool box shows no minimise box" << Shot("tool-box-no-minimise-box");
    D().MoveTo(minimise->CentreX(), minimise->CentreY());
    D().Click(minimise->CentreX(), minimise->CentreY());
    ASSERT_TRUE(WaitFor([] { return !ToolBoxShown(); }, 30s)) << "the tool box stayed on the screen";
  }
  auto click = [&](size_t index) {
    D().MoveTo(buttons[index].CentreX(), buttons[index].CentreY());
    D().Click(buttons[index].CentreX(), buttons[index].CentreY());
  };
  // The window a button shows: found by its name (the captionless views by
  // their place: the time graph at the view area's top left, the XY graph
  // in its middle).
  auto named = [](const std::string& part) {
    return [part] { return D().WaitNamed([part](const std::string& n) { return NameHas(n, part); }, 30s); };
  };
  auto view = [this](bool topLeft) {
    return [this, topLeft] {
      std::optional<Window> found;
      WaitFor(
          [&] {
            for (Window w : CaptionlessViews()) {
              const Rect r = D().RootRectOf(w);
              if ((r.x < mainRect_.x + 60) == topLeft && r.w > 200) found = w;
            }
            return found.has_value();
          },
          30s);
      return found;
    };
  };
  auto sketch = [] {
    std::optional<Window> found;
    WaitFor([&] { return (found = Largest("VerazUroru")).has_value() && D().RootRectOf(*found).w > 1000; }, 30s);
    return found;
  };
  // The main window, and the part of its view area a view of the screen
  // fills (the time graph the left 0.6, the XY graph the rest; the whole
  // for the screen itself).
  auto mainWindow = [this] { return main_; };
  auto onScreen = [this](double left, double right) {
    return [this, left, right] {
      const Rect m = mainRect_, area{m.x, m.y + 60, m.w, m.h - 60};
      const int x = area.x + static_cast<int>(area.w * left);
      return Rect{x, area.y, area.x + static_cast<int>(area.w * right) - x, area.h};
    };
  };
  struct Row {
    std::string what;
    size_t button;
    std::function<std::optional<Window>()> window;
    // On a screen inside the main window: where the view shows (none: the
    // window is the view), the buttons of the windows that cover it, and
    // whether the view is one whose menu the menu key opens on it.
    std::function<Rect()> inside = {};
    std::vector<size_t> covers = {};
    bool menuKey = false;
  };
  const std::vector<size_t> sketchWebAndWriter{6, 11, 9};
  const std::vector<Row> rows{
      {"the time graph (\"V\")", 1, view(true)},
      {"the index page (\"W\", a web document)", 2, named("Index Page")},
      {"the guide (a title document)", 5, named("Tour")},
      {"the spreadsheet", 7, named("Spreadsheet")},
      {"the XY graph", 8, view(false)},
      {"the report writer", 9, named("DezoruReveza")},
      {"the sketch (a chalkboard)", 6, sketch},
      // The screen puts the time graph and the XY graph inside the main
      // window; the sketch, the web browser and the report writer cover it.
      {"the screen (\"Cycle Screen\")", 4, mainWindow, onScreen(0, 1), sketchWebAndWriter},
      {"the time graph on the screen", 1, mainWindow, onScreen(0, 0.6), sketchWebAndWriter, true},
      {"the XY graph on the screen", 8, mainWindow, onScreen(0.6, 1), sketchWebAndWriter, true},
  };
  // The sketch's chalkboard lies over the others; the time graph over it.
  click(6);
  const std::optional<Window> board = sketch();
  ASSERT_TRUE(board) << "the sketch's button showed no chalkboard over the view area";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    click(row.button);
    const std::optional<Window> w = row.window();
    ASSERT_TRUE(w) << "its button showed no window";
    WaitPaintedWindow(*w, true);
    ASSERT_TRUE(TakesTheKeys(w, row.what + " its button showed"));
    const Rect r = row.inside ? row.inside() : D().RootRectOf(*w);
    const Image shown = D().WaitStill(r, 30s);
    // Covered.
    if (row.covers.empty()) {
      click(*w == *board ? 1 : 6);
    } else {
      for (const size_t cover : row.covers) {
        click(cover);
        D().WaitStill(30s);
      }
    }
    const std::optional<Window> cover = *w == *board ? view(true)() : board;
    ASSERT_TRUE(cover);
    ASSERT_TRUE(StaysAbove(*cover, *w, row.what + " covered"));
    ASSERT_GT(DifferingShare(shown, D().WaitStill(r, 30s), r), 0.1)
        << "the window is not covered" << Shot("not-covered");
    // Its button: on the screen again as it was, with the keys.
    click(row.button);
    EXPECT_TRUE(WaitFor([&] { return DifferingShare(shown, D().Grab(), r) < 0.01; }, 30s))
        << "its button did not bring it to the front" << Shot("bar-button-under");
    EXPECT_TRUE(KeyLandsIn(w, "Shift_L", row.what + " brought forward by its button"));
    EXPECT_TRUE(StaysAbove(*lists, *w, "the Lists window over " + row.what + " brought forward"));
    if (row.menuKey) {
      // The keys are in the view: the menu key opens its menu on it, where
      // it lies inside the main window (not on the view beside it).
      const size_t before = D().Popups().size();
      D().Key("Menu");
      const std::optional<Window> menu = WaitNewPopup(before);
      EXPECT_TRUE(menu) << "the menu key opened no menu in " << row.what << Shot("no-view-menu");
      if (menu) {
        const Rect mr = D().RootRectOf(*menu);
        EXPECT_TRUE(mr.x >= r.x && mr.x < r.x + r.w && mr.y >= r.y && mr.y < r.y + r.h)
            << "the menu key opened a menu at " << mr.Text() << ", not on " << row.what << " " << r.Text();
        D().Key("Escape");
        EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= before; }, 30s)) << "Escape left the menu open";
      }
      EXPECT_TRUE(KeyLandsIn(w, "Shift_L", row.what + " after its menu closed"));
    }
    // The user in it clicks its own button.
    ASSERT_TRUE(WorkIn(*w, row.what));
    click(row.button);
    EXPECT_TRUE(StaysAbove(*lists, *w, "the Lists window after the user in " + row.what + " clicked its button"))
        << Shot("lists-under-own-button");
    EXPECT_TRUE(KeyLandsIn(w, "Shift_L", row.what + " after its own button"));
    EXPECT_FALSE(ToolBoxShown()) << "the tool box the user minimised came back with the button of " << row.what
                                 << Shot("tool-box-back-by-button");
  }
  // The main window the screen's button brought over the windows that
  // belong to it, minimised by its box, takes them along, and they come
  // back with it (under a window manager by its Alt+Tab, without one by the
  // screen's button, the view bar staying).
  click(4);
  ASSERT_TRUE(TakesTheKeys(main_, "the main window brought forward by the screen's button"));
  const std::optional<Window> web = named("Web Browser")(), writer = named("DezoruReveza")();
  ASSERT_TRUE(web && writer);
  const std::vector<std::pair<std::string, Window>> along{
      {"the main window", *main_}, {"the sketch", *board}, {"the web browser", *web}, {"the report writer", *writer}};
  // The windows of the list on the screen (mapped, not kept hidden by a
  // window manager), or not.
  auto listed = [&along](bool shown) {
    std::string out;
    for (const auto& [what, w] : along) {
      const std::vector<std::string> st = D().AtomsOf(w, "_NET_WM_STATE");
      const bool on = D().Viewable(w) && std::find(st.begin(), st.end(), "_NET_WM_STATE_HIDDEN") == st.end();
      if (on == shown) out += " " + what;
    }
    return out;
  };
  const Rect mr = D().RootRectOf(*main_);
  std::vector<Rect> boxes;
  for (int y = mr.y + 2; y < mr.y + 24; ++y) {
    std::vector<Rect> row;
    for (const Rect& c :
         Clusters(D().WaitStill(mr, 30s), {buttons.back().Right() + 80, y, mr.Right() - buttons.back().Right() - 80, 1},
                  true, 0, [](std::uint32_t px) { return Neutral(px) && Luma(px) > 200; }))
      if (c.w >= 10 && c.w <= 30) row.push_back(c);
    if (row.size() > boxes.size()) boxes = row;
  }
  ASSERT_EQ(boxes.size(), 4u) << "the main window's caption shows no minimise box to click" << Shot("main-boxes");
  D().MoveTo(boxes[1].CentreX(), boxes[1].CentreY());
  D().Click(boxes[1].CentreX(), boxes[1].CentreY());
  EXPECT_TRUE(WaitFor([&] { return listed(true).empty(); }, 30s))
      << "left on the screen by the main window's minimise box:" << listed(true) << Shot("minimise-main-left");
  if (WithWm())
    D().Key("Tab", {"Alt_L"});
  else
    click(4);
  EXPECT_TRUE(WaitFor([&] { return listed(false).empty(); }, 30s))
      << "not back with the main window:" << listed(false) << Shot("minimise-main-not-back");
}

// The user brings the main window over the windows that belong to it by the
// XY graph's button on its screen (the index page, the data grid, the
// sketch and the report writer shown before), shows the tool box, clicks in
// the XY graph and minimises the tool box by its minimise box: nothing else
// moves (a window manager that minimises the windows a window belongs to
// along with it has them back at once), the XY graph stays in front as it
// was and keeps the keys, and the menu key opens its menu on it.
TEST_F(BarRoads, TheToolBoxMinimisedOverTheMainWindowBroughtForwardLeavesTheOthersWhereTheyAre) {
  TCloseNewWindows leftovers;
  ASSERT_TRUE(prepared_) << "the sample's project has no view list to add the views to";
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_EQ(buttons.size(), 12u) << "the view bar does not show the sample's buttons with the two views added";
  auto click = [&](size_t index) {
    D().MoveTo(buttons[index].CentreX(), buttons[index].CentreY());
    D().Click(buttons[index].CentreX(), buttons[index].CentreY());
    D().WaitStill(30s);
  };
  // The index page, the data grid, the screen, the sketch, the report
  // writer, then the XY graph on the screen.
  for (const size_t b : {size_t{2}, size_t{3}, size_t{4}, size_t{6}, size_t{9}, size_t{8}}) click(b);
  ASSERT_TRUE(TakesTheKeys(main_, "the main window brought forward by the XY graph's button"));
  const std::optional<Window> box = ShownToolBox();
  ASSERT_TRUE(box) << "\"T\" showed no tool box";
  WaitPaintedWindow(*box);
  const Rect tb = D().FrameRectOf(*box);
  // The XY graph: the right 0.4 of the main window's view area.
  const Rect m = mainRect_;
  const Rect xy{m.x + static_cast<int>(m.w * 0.6), m.y + 60, m.w - static_cast<int>(m.w * 0.6), m.h - 60};
  auto inBox = [&tb](int x, int y) { return x >= tb.x && x < tb.Right() && y >= tb.y && y < tb.Bottom(); };
  int cx = xy.CentreX(), cy = xy.CentreY();
  if (inBox(cx, cy)) cx = xy.x + 30, cy = xy.Bottom() - 30;
  D().MoveTo(cx, cy);
  D().Click(cx, cy);
  ASSERT_TRUE(TakesTheKeys(main_, "the XY graph clicked"));
  const Image before = D().WaitStill(xy, 30s);
  // The share of the XY graph's pixels, but where the tool box was, that
  // differ from what it showed before.
  auto differing = [&](const Image& now) {
    int changed = 0, all = 0;
    for (int y = xy.y; y < xy.Bottom(); ++y)
      for (int x = xy.x; x < xy.Right(); ++x) {
        if (inBox(x, y) || x < 0 || y < 0 || x >= now.Width() || y >= now.Height()) continue;
        ++all;
        if (before.At(x, y) != now.At(x, y)) ++changed;
      }
    return all ? static_cast<double>(changed) / all : 1.0;
  };
  MinimiseWindow(*box);
  ASSERT_TRUE(WaitFor([] { return !ToolBoxShown(); }, 30s)) << "the minimise box left the tool box on the screen";
  EXPECT_LT(differing(D().WaitStill(xy, 30s)), 0.01)
      << "the windows that gave way to the main window came over it as the tool box was minimised"
      << Shot("gave-way-back-over-main");
  std::this_thread::sleep_for(1s);
  EXPECT_LT(differing(D().WaitStill(xy, 30s)), 0.01)
      << "the windows that gave way to the main window came over it after the tool box was minimised"
      << Shot("gave-way-back-over-main-later");
  EXPECT_TRUE(KeyLandsIn(main_, "Shift_L", "the XY graph after the tool box was minimised"));
  const size_t popups = D().Popups().size();
  D().Key("Menu");
  const std::optional<Window> menu = WaitNewPopup(popups);
  EXPECT_TRUE(menu) << "the menu key opened no menu in the XY graph" << Shot("no-xy-menu");
  if (menu) {
    const Rect mr = D().RootRectOf(*menu);
    EXPECT_TRUE(mr.x >= xy.x && mr.x < xy.Right() && mr.y >= xy.y && mr.y < xy.Bottom())
        << "the menu key opened a menu at " << mr.Text() << ", not on the XY graph " << xy.Text();
    D().Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return D().Popups().size() <= popups; }, 30s)) << "Escape left the menu open";
  }
  EXPECT_LT(differing(D().WaitStill(xy, 30s)), 0.01)
      << "the XY graph is not in front after its menu closed" << Shot("xy-under-after-menu");
}
