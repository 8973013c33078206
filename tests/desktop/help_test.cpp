// The desktop test: the help window: from the Help menu, by F1 from windows without a menu bar, the economics help, the help
// from the web window's picture.
#include "tests/desktop/desktop_fixture.h"

TEST_F(SampleApplication, HelpWindowOpensFromTheHelpMenuWithItsContentsMenu) {
  auto help = OpenMenu(3, "Help");
  ASSERT_TRUE(help);
  ChooseRow(*help, 0, "Help System");
  auto window = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  ASSERT_TRUE(window) << "Help > Help System showed no \"Quorlix Help System\" window";
  Image shot = WaitPaintedWindow(*window);
  const Rect hr = D().RootRectOf(*window);
  EXPECT_TRUE(Painted(shot, hr, "the help window"));
  // A right click on the page opens the tab's contents menu; the caption's
  // "F" button the font menu.
  D().WaitStill(hr, 30s);
  const size_t before = D().Popups().size();
  D().Click(hr.x + hr.w / 2, hr.y + hr.h * 2 / 3, 3);
  std::optional<Window> menu = WaitNewPopup(before);
  if (!menu) {
    // Without a page to click on, the caption's "F" button opens the font
    // menu. The caption's own buttons "+", "@" and "F" stand side by side in
    // their dark frames left of the minimise, maximise and close buttons.
    const Image now = D().WaitStill(hr, 30s);
    int top = hr.y;
    while (top < hr.y + 40 && Neutral(now.At(hr.CentreX(), top))) ++top;
    int bottom = top;
    while (bottom < hr.y + 40 && !Neutral(now.At(hr.CentreX(), bottom))) ++bottom;
    std::optional<Rect> trio;
    for (const Rect& m : Clusters(now, {hr.CentreX(), top + 1, hr.w / 2, bottom - top - 2}, true, 1, Dark))
      if (!trio && m.w >= 36) trio = m;
    if (trio) {
      D().Click(trio->Right() - trio->w / 6, (top + bottom) / 2);
      menu = WaitNewPopup(before);
    }
  }
  EXPECT_TRUE(menu) << "neither a right click on the help page nor the caption's F button opened a menu";
  Rect area = hr;
  if (menu) {
    shot = WaitPaintedWindow(*menu);
    EXPECT_TRUE(Painted(shot, D().RootRectOf(*menu), "the help window's contents menu"));
    area = Union({hr, D().RootRectOf(*menu)});
  }
  ShotOf("help-window", shot, area);
  for (int i = 0; i < 3 && !D().Popups().empty(); ++i) D().Key("Escape");
  WaitFor([] { return D().Popups().empty(); }, 30s);
  D().SendDeleteWindow(*window);
  D().WaitGone(*window, 30s);
}

// F1 opens the help window from every window, also from those without a
// menu bar of their own: the time graph, the index page and the tool box.
// Each is clicked on an inert spot (its title) first, as a user points at it.
TEST_F(SampleApplication, F1OpensTheHelpFromWindowsWithoutAMenuBar) {
  struct Target {
    std::string what;
    std::optional<Window> window;
    int dy;  // where to click, from the window's top
  };
  std::vector<Target> targets{{"the time graph", Largest(" "), 6},
                              {"the index page", D().WaitNamed("Index Page", 30s), 8}};
  // The tool box's caption is the window manager's, above it, or its own.
  if (auto box = D().FindNamed([](const std::string& n) { return n == "Multiplier-Accelerator"; }))
    targets.push_back({"the tool box", box, WithWm() ? -10 : 8});
  for (const Target& t : targets) {
    ASSERT_TRUE(t.window) << "no window for " << t.what;
    const Rect r = D().RootRectOf(*t.window);
    D().WaitStill(30s);
    D().MoveTo(r.CentreX(), r.y + t.dy);
    D().Click(r.CentreX(), r.y + t.dy);
    D().Key("F1");
    auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
    EXPECT_TRUE(help) << "F1 in " << t.what << " opened no help window";
    if (!help) continue;
    WaitPaintedWindow(*help);
    D().SendDeleteWindow(*help);
    EXPECT_TRUE(D().WaitGone(*help, 30s)) << "the help window did not close";
  }
}

// Escape puts the help window away as its Exit button does: F1 on the index
// page brings it up with the keys, one Escape takes it away, and the keys
// are the page's again: Space typed then maximises the page (and again gives
// it back its place).
TEST_F(SampleApplication, EscapeHidesTheHelpWindowAndTheKeysGoBack) {
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  const Rect r = D().RootRectOf(*page);
  D().WaitStill(30s);
  D().MoveTo(r.CentreX(), r.y + 8);
  D().Click(r.CentreX(), r.y + 8);
  ASSERT_TRUE(TakesTheKeys(page, "the index page"));
  D().Key("F1");
  auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  ASSERT_TRUE(help) << "F1 in the index page opened no help window";
  WaitPaintedWindow(*help);
  ASSERT_TRUE(TakesTheKeys(help, "the help window"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*help, 30s)) << "Escape left the help window on the screen" << Shot("help-escape");
  if (D().Viewable(*help)) {
    D().SendDeleteWindow(*help);
    D().WaitGone(*help, 30s);
  }
  ASSERT_TRUE(TakesTheKeys(page, "the index page after Escape in its help"));
  D().Key("space");
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*page).w > r.w + 100; }, 30s))
      << "Space after the help went did not reach the index page" << Shot("help-escape-space");
  D().Key("space");
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*page).w <= r.w + 2; }, 30s));
}

// A view's "Economics Help" shows the page its view names, from the
// application's folder; without the page one message says so, over the
// painted view, and no empty help window comes.
TEST_F(SampleApplication, EconomicsHelpShowsTheViewsPageOrOneMessageWhenItIsMissing) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph) << "no view on the screen";
  const fs::path page = SampleFile().parent_path() / "graphs.htm";
  const fs::path away = fs::path(page.string() + ".away");
  ASSERT_TRUE(fs::exists(page)) << "the sample does not ship the help page its views name";
  auto economicsHelp = [&] {
    auto menu = ViewMenu(*graph);
    ASSERT_TRUE(menu) << "a right click on the view opened no menu";
    ChooseRow(*menu, 2, "Economics Help");
  };
  auto helpWindow = [] { return D().FindNamed([](const std::string& n) { return NameHas(n, "Help System"); }); };
  if (auto h = helpWindow()) {
    D().SendDeleteWindow(*h);
    D().WaitGone(*h, 30s);
  }

  fs::rename(page, away);
  std::vector<Window> known = D().NamedWindows();
  economicsHelp();
  auto message = WaitNewWindow(known, 30s);
  fs::rename(away, page);
  ASSERT_TRUE(message) << "Economics Help without its page said nothing";
  D().WaitPixels(
      [&](const Image& img) {
        return Painted(img, D().RootRectOf(*message), "") && Painted(img, D().RootRectOf(*graph), "", true);
      },
      30s);
  const Image shot = D().WaitStill(30s);
  Shot("economics-help-missing");
  const Rect mr = D().RootRectOf(*message);
  EXPECT_LT(mr.w, mainRect_.w / 2) << "not a message box: \"" << D().NameOf(*message) << "\"";
  EXPECT_FALSE(helpWindow()) << "an empty help window came with the message";
  EXPECT_TRUE(Painted(shot, mr, "the message"));
  EXPECT_TRUE(Painted(shot, D().RootRectOf(*graph), "the view under the message", true));
  int boxes = 0;
  for (Window w : D().NamedWindows())
    if (std::find(known.begin(), known.end(), w) == known.end() && !OverrideRedirect(w)) ++boxes;
  EXPECT_EQ(boxes, 1) << "more than one box for the missing page; windows:\n" << D().WindowList();
  D().MoveTo(mr.CentreX(), mr.CentreY());
  D().Key("Return");
  if (SettleProgram(); D().Viewable(*message)) D().SendDeleteWindow(*message);
  D().WaitGone(*message, 30s);

  known = D().NamedWindows();
  economicsHelp();
  auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  ASSERT_TRUE(help) << "Economics Help showed no help window";
  const Image page2 = WaitPaintedWindow(*help);
  EXPECT_TRUE(Painted(page2, D().RootRectOf(*help), "the help window with the views' page"));
  for (Window w : D().NamedWindows())
    if (std::find(known.begin(), known.end(), w) == known.end() && w != *help && !OverrideRedirect(w))
      ADD_FAILURE() << "a box \"" << D().NameOf(w) << "\" came with the help page";
  D().SendDeleteWindow(*help);
  D().WaitGone(*help, 30s);
}

// The web window's help picture (at the right end of its tool bar, which the
// "+" box of its caption shows) opens the help window; shown a second time
// so, the help window again takes the keys and nothing of the program (the
// view bar) lies over its caption, where its boxes are.
TEST_F(SampleApplication, TheHelpFromTheWebWindowsPictureComesUpWholeEachTime) {
  TCloseNewWindows leftovers;
  D().WaitStill(30s);
  auto page = ShowIndexPageByItsButton();
  ASSERT_TRUE(page);
  const Image before = WaitPaintedWindow(*page);
  const Rect pr = D().RootRectOf(*page);
  // The caption's boxes: "M", "<", ">", "+", "@", "H" (left to right), the
  // roll-up box and the system boxes.
  const std::vector<Rect> boxes = CaptionBoxesOf(before, pr);
  ASSERT_GE(boxes.size(), 7u) << "the web window's caption shows too few boxes" << Shot("web-caption-boxes");
  const Rect plus = boxes[3];
  const auto band = CaptionBand(before, pr);
  ASSERT_TRUE(band) << "the web window shows no caption of its own";
  D().MoveTo(plus.CentreX(), plus.CentreY());
  D().Click(plus.CentreX(), plus.CentreY());
  // The tool bar comes in under the caption.
  const int barTop = NewBarTop(before, pr, band->second);
  ASSERT_GE(barTop, 0) << "the web window's \"+\" showed no tool bar" << Shot("web-no-tool-bar");
  const Image shown = D().WaitStill(pr, 30s);
  // The help picture: the last picture at the bar's right end.
  std::optional<Rect> picture;
  for (const Rect& c : Clusters(shown, {pr.x + pr.w / 2, barTop + 3, pr.w / 2 - 6, 20}, true, 3,
                                [](std::uint32_t c) { return !Neutral(c) || Dark(c); }))
    if (c.w >= 8) picture = c;
  ASSERT_TRUE(picture) << "the web window's tool bar shows no help picture at its right end"
                       << Shot("web-tool-bar");
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time == 0 ? "the help picture's first click" : "the help picture's second click");
    D().WaitStill(30s);
    const std::vector<Window> known = D().NamedWindows();
    D().MoveTo(picture->CentreX(), barTop + 13);
    D().Click(picture->CentreX(), barTop + 13);
    auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
    ASSERT_TRUE(help) << "the web window's help picture opened no help window";
    WaitPaintedWindow(*help);
    EXPECT_TRUE(TakesTheKeys(help, "the help window the web window's picture opened"));
    // Its caption's rows (its own, drawn at its top): no window above it
    // covers them, but the view bar that stays over its caption.
    const Rect hr = D().RootRectOf(*help);
    const Rect caption{hr.x, hr.y, hr.w, 24};
    auto covering = [&] {
      const std::vector<Window> stack = D().NamedWindows();
      std::string above;
      for (auto it = std::find(stack.begin(), stack.end(), *help); it != stack.end() && ++it != stack.end();)
        if (D().Viewable(*it) && !OverrideRedirect(*it) && !ViewBarOverTheCaptionOf(*it, *help) &&
            !D().RootRectOf(*it).Intersect(caption).Empty())
          above += " \"" + D().NameOf(*it) + "\"";
      return above;
    };
    WaitFor([&] { return covering().empty(); }, 30s);
    D().WaitStill(30s);
    EXPECT_EQ(covering(), "") << "windows lie over the help window's caption" << Shot("web-help-covered");
    D().SendDeleteWindow(*help);
    EXPECT_TRUE(D().WaitGone(*help, 30s)) << "the help window did not close";
    EXPECT_TRUE(TakesTheKeys(page, "the web window after its help closed"));
  }
  // The tool bar goes again by the same box.
  D().MoveTo(plus.CentreX(), plus.CentreY());
  D().Click(plus.CentreX(), plus.CentreY());
  D().WaitStill(30s);
}

// ---- the developer's help tools ------------------------------------------------------------

namespace {

// The sample on a developer's machine: the help window shows its tools bar
// ("New TOC", "Index", ... "Load Local File", ...).
class DeveloperHelp : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("developer-help", {}, {"QX_DEVELOPER_MACHINE=1"});
  }
};

}  // namespace

// The help opened by F1 over "Default Size" (a modal dialog): its tools
// bar's "Load Local File" opens the file dialog; cancelled, the keys are the
// help window's again (not the dialog's under it), and when the help closes
// they go to "Default Size".
TEST_F(DeveloperHelp, TheHelpsLoadLocalFileCancelledGivesTheKeysBackToTheHelp) {
  TCloseNewWindows leftovers;
  ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
  auto sizeDialog = OpenedBy(
      [&] {
        if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 5, "Main Screen Size");
      },
      "Default Size");
  ASSERT_TRUE(sizeDialog);
  ASSERT_TRUE(TakesTheKeys(sizeDialog, "\"Default Size\""));
  const Rect dr = D().RootRectOf(*sizeDialog);
  D().MoveTo(dr.CentreX(), dr.y + 30);
  D().Key("F1");
  auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  ASSERT_TRUE(help) << "F1 in \"Default Size\" opened no help window";
  const Rect hr = D().RootRectOf(*help);
  const Image img = WaitPaintedWindow(*help);
  ASSERT_TRUE(TakesTheKeys(help, "the help opened over \"Default Size\""));
  // The tools bar's captions under the help's own caption (the first row of
  // many words): "Load Local File" is the first one wider than "New TOC".
  std::optional<Rect> load;
  for (int y = hr.y; y < hr.y + 60 && !load; y += 2) {
    const std::vector<Rect> words = Clusters(img, {hr.x + 20, y, hr.w * 2 / 3, 14}, true, 6, Dark);
    if (words.size() < 10) continue;
    for (const Rect& c : words)
      if (!load && c.w > 60) load = c;
  }
  ASSERT_TRUE(load) << "the help shows no \"Load Local File\" tool" << Shot("developer-help-tools");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const std::vector<Window> known = D().NamedWindows();
    D().MoveTo(load->CentreX(), load->CentreY());
    D().Click(load->CentreX(), load->CentreY());
    auto files = WaitNewWindow(known, 30s);
    ASSERT_TRUE(files) << "\"Load Local File\" opened no file dialog";
    WaitPaintedWindow(*files);
    EXPECT_TRUE(TakesTheKeys(files, "the file dialog of \"Load Local File\""));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*files, 30s)) << "Escape did not cancel the file dialog";
    EXPECT_TRUE(TakesTheKeys(help, "the help after its file dialog was cancelled"));
  }
  // The help's own Exit (the last picture of its tool bar) hides it: the
  // keys go to "Default Size", which Escape then closes.
  ASSERT_NO_FATAL_FAILURE(HideHelpByItsExit(*help, "developer-help-exit"));
  EXPECT_TRUE(TakesTheKeys(sizeDialog, "\"Default Size\" after the help closed"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*sizeDialog, 30s)) << "Escape did not close \"Default Size\"";
  EXPECT_TRUE(TakesTheKeys(main_, "the main window after \"Default Size\" closed"));
}
