// The desktop test: frames and boxes: minimise and maximise, the size grip, every kind of box's caption, fixed dialogs, where
// placed windows stand by their frames, a smaller screen, the first window a window manager frames.
#include <signal.h>

#include "tests/desktop/desktop_fixture.h"

namespace {

// ---- a window's minimise box takes that window alone; a maximised window rolls up and down maximised ----


bool HasState(Window w, const std::string& state) {
  const std::vector<std::string> s = D().AtomsOf(w, "_NET_WM_STATE");
  return std::find(s.begin(), s.end(), state) != s.end();
}

// The named windows that are not on the screen (unmapped, or kept hidden
// by a window manager).
std::string NotShown(const std::vector<std::pair<std::string, Window>>& windows) {
  std::string gone;
  for (const auto& [what, w] : windows)
    if (!D().Viewable(w) || HasState(w, "_NET_WM_STATE_HIDDEN")) gone += " " + what;
  return gone;
}

bool SameRect(const Rect& a, const Rect& b, int slack = 2) {
  return std::abs(a.x - b.x) <= slack && std::abs(a.y - b.y) <= slack && std::abs(a.w - b.w) <= slack &&
         std::abs(a.h - b.h) <= slack;
}

// ---- every box shows its caption, moves by it and closes by its close box ---------------

// Each kind of box the user meets (a message, a question, a file dialog, an
// input box, and what the toolkit's dialogs raise by themselves: the file
// dialog's question before deleting a file, the print dialog's before
// printing over one and its choice of the file), opened the way the user
// opens it: its title shows in its caption (without a window manager the
// box draws its own, tinted, with the title reading on it; with one, the
// window manager's title bar stands above it and the box draws none); a
// drag of its caption with the button held moves it by as much; its close
// box closes it and answers as Cancel or No would (the file is neither
// deleted nor printed over); the keys are back in the window the user came
// from: letters typed in the report writer show in its text, Escape closes
// the toolkit's dialog that raised the box.

// The point of a box's caption to drag it by, and the middle of its close
// box: its own caption's (a band of 18 rows under a 3-pixel edge, the close
// box 16 pixels wide, 2 in from the right edge), or the window manager's
// title bar above it (its close box the last button at its right end).
struct BoxCaptionPoints {
  int dragX = 0, dragY = 0, closeX = 0, closeY = 0;
};

BoxCaptionPoints CaptionPointsOf(Window box) {
  const Rect r = D().RootRectOf(box), f = D().FrameRectOf(box);
  if (!WithWm()) return {r.x + r.w / 3, r.y + 12, r.Right() - 3 - 2 - 8, r.y + 3 + 2 + 7};
  return {f.x + f.w / 3, (f.y + r.y) / 2, f.Right() - 13, (f.y + r.y) / 2};
}

// A start of its own: no window or question an earlier case left. The
// model's folder holds a file for the file dialog to offer for deletion
// (the only one its filter shows), and the home folder the file the print
// dialog first offers to print to.
class BoxCaptions : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("boxes", [](const fs::path& dir) {
      std::ofstream(dir / "models" / "macro" / kToDelete) << "{\\rtf1 kept}";
      std::ofstream(dir / "home" / kPrinted) << "printed before";
    });
  }
  static constexpr const char* kToDelete = "Throwaway.rtf";
  static constexpr const char* kPrinted = "Untitled.pdf";  // the writer's report not yet named
  static fs::path Folder() { return Session::RunFolder("boxes"); }
};

// The band of a list's chosen row (the style's blue behind it) in an area,
// the first from the top.
std::optional<Rect> ChosenRow(const Image& img, const Rect& area) {
  const Rect a = area.Intersect({0, 0, img.Width(), img.Height()});
  auto blue = [](std::uint32_t c) {
    const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
    return b >= 140 && b > r + 70 && b > g + 20;
  };
  int top = -1;
  for (int y = a.y; y < a.Bottom(); ++y) {
    int n = 0;
    for (int x = a.x; x < a.Right(); ++x) n += blue(img.At(x, y));
    const bool band = n >= a.w / 5;
    if (band && top < 0) top = y;
    if (!band && top >= 0) {
      if (y - top >= 10) {
        int left = a.Right(), right = a.x;
        for (int x = a.x; x < a.Right(); ++x)
          if (blue(img.At(x, (top + y) / 2))) left = std::min(left, x), right = std::max(right, x);
        return Rect{left, top, right - left + 1, y - top};
      }
      top = -1;
    }
  }
  return std::nullopt;
}

// Each fixed dialog opened from the button or menu a user takes offers no
// minimise, maximise or sizing, in both desktops; a sizeable window keeps
// them. (The modal windows' walk, the new application's test read the
// others: Screen Location, Convergence Parameters, Enter value:, Default
// Size, the pickers, New Application.)
// (A program of its own: the windows and boxes earlier tests leave with the
// shared one must not stand in the way of its menus.)
class FixedDialogs : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("fixed-dialogs");
  }
};

// ---- windows placed by their frames and kept on the screen ---------------------------------


// The sample in a run of its own, with the Lists window switched on: the
// windows it places first show where their frames belong (a window
// manager's frame included), and the main window moved and then given the
// full screen stays on the screen with its view bar. The program has no
// "about.txt": its about box has no credits to scroll, so it never closes
// by itself while it is judged.
class FramePlacement : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("frame-placement", [](const fs::path& dir) {
      std::ofstream(dir / "quorlix.INI") << "[Setup]\nFeatures=001\n";
      fs::remove(dir / "about.txt");
    });
  }

  // Presses at a point, moves in paced steps (a window manager that takes
  // the move over follows them) and lets go.
  static void DragBy(int x, int y, int dx, int dy) {
    D().MoveTo(x, y);
    D().Press(1);
    for (int step = 1; step <= 8; ++step) {
      D().MoveTo(x + dx * step / 8, y + dy * step / 8);
      std::this_thread::sleep_for(50ms);
    }
    D().Release(1);
  }
  // A height in the caption: the window manager's title bar above the
  // client, or the middle of the window's own caption (below its frame's
  // sizing edge).
  static int CaptionY(Window w) {
    const Rect f = D().FrameRectOf(w), r = D().RootRectOf(w);
    if (f.y < r.y) return f.y + (r.y - f.y) / 2;
    return r.y + 12;
  }
};

// ---- the screen's size changes ------------------------------------------------------------


// The sample in a run of its own, on a screen whose size the case changes
// (as a display's resolution changes) and gives back as it ends.
class ScreenSize : public FramePlacement {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("screen-size");
  }
  static void TearDownTestSuite() {
    GiveTheScreenBack();
    Session::Get().StopProgram();
  }
  static bool SetSize(int w, int h) { return MakeScreenSize(w, h); }
  // A window's caption reads and lies on the screen: the window manager's
  // title bar above it, or the caption it draws itself (every window where
  // no window manager runs, a decorated one under one too).
  static ::testing::AssertionResult CaptionOnTheScreen(Window w, const std::string& what) {
    const Rect r = D().RootRectOf(w), f = D().FrameRectOf(w), screen = D().Screen();
    if (f.y < 0 || f.x < 0 || f.x + 60 > screen.w)
      return ::testing::AssertionFailure() << what << "'s caption at " << f.Text() << " is off the screen "
                                           << screen.Text();
    if (r.y - f.y >= 12) return ::testing::AssertionSuccess();
    return CaptionReads(D().WaitStill(30s), w, what);
  }
};

// The program held still (stopped) for as long as a picture of the screen
// is judged: the closing screen's credits, which end the program when they
// run out, do not run on meanwhile, however long the judging takes.
class HeldProgram {
 public:
  HeldProgram() : pid_(Session::Get().ProgramPid()) {
    if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return;
    held_ = WaitFor([this] { return Stopped(); }, 10s);
  }
  ~HeldProgram() {
    if (pid_ > 0) kill(pid_, SIGCONT);
  }
  HeldProgram(const HeldProgram&) = delete;
  HeldProgram& operator=(const HeldProgram&) = delete;
  bool Held() const { return held_; }

 private:
  bool Stopped() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The state follows the program's name in brackets, which may hold blanks.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && (stat[close + 2] == 'T' || stat[close + 2] == 't');
  }
  int pid_;
  bool held_ = false;
};

// The closing screen's credits on the screen as they stand, laid out for a
// screen of Screen's size as when the closing screen opens at that size:
// their panel's frame 20 pixels inside the panel above the buttons' 48
// pixels, and the names scrolling inside it centred across its width.
::testing::AssertionResult CreditsLaidOutFor(const Image& img, const Rect& screen) {
  const Rect panel{screen.x + 20, screen.y + 20, screen.w - 40, screen.h - 48 - 40};
  const auto black = [](std::uint32_t c) { return Luma(c) < 24; };
  // The frame: each edge a line of light and shade, black on its outer side.
  const auto edge = [&](int x0, int y0, int dx, int dy, int n, int ox, int oy) {
    int line = 0, outside = 0;
    for (int i = 2; i < n - 2; ++i) {
      const int x = x0 + dx * i, y = y0 + dy * i;
      line += !black(img.At(x, y));
      outside += black(img.At(x + ox, y + oy));
    }
    return line >= (n - 4) * 9 / 10 && outside >= (n - 4) * 9 / 10;
  };
  const bool framed =
      edge(panel.x, panel.y, 0, 1, panel.h, -2, 0) && edge(panel.Right() - 1, panel.y, 0, 1, panel.h, 2, 0) &&
      edge(panel.x, panel.y, 1, 0, panel.w, 0, -2) && edge(panel.x, panel.Bottom() - 1, 1, 0, panel.w, 0, 2);
  if (!framed) return ::testing::AssertionFailure() << "the credits' panel shows no frame at " << panel.Text();
  // The names: the lines of light ink inside the frame.
  const Rect inside{panel.x + 4, panel.y + 4, panel.w - 8, panel.h - 8};
  const auto ink = [](std::uint32_t c) { return Luma(c) > 128; };
  const int centre = panel.x + panel.w / 2;
  int names = 0;
  for (const Rect& row : Clusters(img, inside, false, 1, ink)) {
    const Rect name = Union(Clusters(img, row, true, 12, ink));
    if (name.Empty() || row.h < 3) continue;
    ++names;
    if (std::abs(name.CentreX() - centre) > 6)
      return ::testing::AssertionFailure()
             << "a name at " << name.Text() << " is not centred across the credits' panel " << panel.Text();
  }
  if (names == 0) return ::testing::AssertionFailure() << "the credits' panel " << panel.Text() << " shows no names";
  return ::testing::AssertionSuccess();
}

// The sample in a run of its own whose first window framed by a window
// manager is "Convergence Parameters" (the program's first windows draw
// their own frames): no frame is known when it is placed.
class FirstFramedWindow : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("first-framed-window", {});
  }
};

}  // namespace

// ---- a status bar's size grip sizes its window ----------------------------------------------
// The names dialog's status bar grip, pressed and dragged, sizes the dialog
// from its bottom-right corner, on a bare screen (the form sizes itself) as
// under a window manager.
TEST_F(SampleApplication, TheStatusBarsSizeGripSizesItsWindow) {
  CloseWhenDone done{{"Object Editor", "Names"}};
  const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  auto editor = seen.editor;
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  const Rect er = seen.rect;
  // The page buttons under the caption; "Names" third from the right.
  const std::vector<Rect> words = seen.pages;
  ASSERT_GE(words.size(), 12u) << "the object editor shows no row of page buttons";
  const Rect namesButton = words[words.size() - 3];
  std::vector<Window> known = D().NamedWindows();
  D().Click(namesButton.CentreX(), namesButton.CentreY());
  auto names = WaitNew(known, "Names", 30s);
  ASSERT_TRUE(names) << "the object editor's \"Names\" showed no window";
  SeenWhole(*names);
  const Rect before = D().RootRectOf(*names);
  // Inside the grip: the last 13 pixels of the status bar at the window's
  // foot (within a frame the form draws itself on a bare screen).
  const int gx = before.Right() - 10, gy = before.Bottom() - 10;
  D().MoveTo(gx, gy);
  D().Press();
  for (int step = 1; step <= 8; ++step) D().MoveTo(gx + 15 * step, gy + 10 * step);
  D().Release();
  const bool grown = WaitFor(
      [&] {
        const Rect now = D().RootRectOf(*names);
        return now.w >= before.w + 100 && now.h >= before.h + 60;
      },
      30s);
  const Rect after = D().RootRectOf(*names);
  EXPECT_TRUE(grown) << "the grip dragged by 120 x 80 left the names dialog at " << after.Text() << " (it was "
                     << before.Text() << ")";
  EXPECT_EQ(after.x, before.x) << "the left edge stays";
  EXPECT_EQ(after.y, before.y) << "the top edge stays";
  Shot("names-grip-sized");
  CloseByWindowManager(*names);
  D().MoveTo(er.CentreX(), er.CentreY());
  D().Key("Escape");
  if (!D().WaitGone(*editor, 30s)) CloseByWindowManager(*editor);
}

// The minimise box of the report writer's caption and of a web window's
// takes that window away alone, with and without a window manager: the main
// window, the view bar and the other views stay on the screen, and the main
// window the user was in before takes the keys. The view bar's button that
// shows the window brings it back, over the main window it still belongs
// to, with the keys. The main window's minimise box still takes every
// window of the program along, and they come back with it (under a window
// manager by its Alt+Tab, without one by the view bar, which stays).
TEST_F(SampleApplication, AWindowsMinimiseBoxTakesThatWindowAloneAndItsButtonBringsItBack) {
  TCloseNewWindows leftovers;
  auto page = D().WaitNamed("Index Page", 30s);
  auto graph = Largest(" ");
  ASSERT_TRUE(page && graph);
  const Image bar = D().WaitStill(barRect_, 30s);
  const std::vector<Rect> buttons = ViewBarButtons(bar, barRect_);
  ASSERT_GE(buttons.size(), 3u) << "the view bar is not seen whole on the screen";
  Rect red;
  auto writer = OpenReportWriter(barRect_, &red);
  ASSERT_TRUE(writer);
  struct Case {
    std::string what;
    Window window;
    Rect button;  // the view bar's button that shows it
  };
  const std::vector<Case> cases{{"the report writer", *writer, red}, {"the index page", *page, buttons[2]}};
  const std::vector<std::pair<std::string, Window>> all{{"the main window", *main_},
                                                        {"the view bar", *bar_},
                                                        {"the time graph", *graph},
                                                        {"the report writer", *writer},
                                                        {"the index page", *page}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The user is in the main window, and brings the window forward by its
    // button, its caption whole on the screen: when it is minimised, the
    // keys go back to the main window he was in.
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
    D().MoveTo(c.button.CentreX(), c.button.CentreY());
    D().Click(c.button.CentreX(), c.button.CentreY());
    ASSERT_TRUE(TakesTheKeys(c.window, c.what + " brought forward by its button"));
    const Rect r = D().RootRectOf(c.window);
    const std::vector<Rect> boxes = CaptionBoxesOf(WaitPaintedWindow(c.window), r);
    ASSERT_GE(boxes.size(), 4u) << c.what << "'s caption shows too few boxes" << Shot("minimise-one-boxes");
    const Rect minimise = boxes[boxes.size() - 3];
    D().MoveTo(minimise.CentreX(), minimise.CentreY());
    D().Click(minimise.CentreX(), minimise.CentreY());
    EXPECT_TRUE(WaitFor([&] { return !D().Viewable(c.window); }, 30s))
        << c.what << "'s minimise box left it on the screen";
    // (A window manager takes a family of windows away at once: what shows
    // as the window goes is what stays.)
    std::vector<std::pair<std::string, Window>> others;
    for (const auto& o : all)
      if (o.second != c.window) others.push_back(o);
    EXPECT_EQ(NotShown(others), "") << "went with " << c.what << Shot("minimise-one-took-others");
    EXPECT_TRUE(Painted(D().WaitStill(mainRect_, 30s), mainRect_, "the main window"));
    EXPECT_TRUE(TakesTheKeys(main_, "the main window once " + c.what + " was minimised"));
    // Back by its button.
    D().MoveTo(c.button.CentreX(), c.button.CentreY());
    D().Click(c.button.CentreX(), c.button.CentreY());
    EXPECT_TRUE(WaitFor(
        [&] {
          return NotShown({{c.what, c.window}}).empty();
        },
        30s))
        << "its view bar button did not bring " << c.what << " back" << Shot("minimise-one-not-back");
    WaitPaintedWindow(c.window);
    EXPECT_TRUE(TakesTheKeys(c.window, c.what + " brought back by its button"));
    EXPECT_TRUE(WaitFor([&] { return StacksAbove(c.window, *main_); }, 30s))
        << c.what << " came back under the main window";
    EXPECT_EQ(D().TransientFor(c.window), *main_) << c.what << " came back not belonging to the main window";
    EXPECT_EQ(NotShown(all), "") << "not on the screen once " << c.what << " came back";
  }

  // The main window takes them all along, and they come back with it.
  const std::vector<Rect> mainBoxes = MainCaptionBoxes(D().WaitStill(mainRect_, 30s));
  ASSERT_EQ(mainBoxes.size(), 4u) << "the main window's caption shows no minimise box to click";
  D().MoveTo(mainBoxes[1].CentreX(), mainBoxes[1].CentreY());
  D().Click(mainBoxes[1].CentreX(), mainBoxes[1].CentreY());
  std::vector<std::pair<std::string, Window>> withMain;
  for (const auto& o : all)
    if (WithWm() || o.second != *bar_) withMain.push_back(o);
  auto allGone = [&] {
    for (const auto& [what, w] : withMain)
      if (D().Viewable(w)) return false;
    return true;
  };
  EXPECT_TRUE(WaitFor(allGone, 30s)) << "the main window's minimise box left windows on the screen"
                                     << Shot("minimise-main-left");
  if (WithWm()) {
    D().Key("Tab", {"Alt_L"});
  } else {
    D().MoveTo(buttons[2].CentreX(), buttons[2].CentreY());
    D().Click(buttons[2].CentreX(), buttons[2].CentreY());
  }
  EXPECT_TRUE(WaitFor([&] { return NotShown(all).empty(); }, 30s))
      << "not back with the main window:" << NotShown(all) << Shot("minimise-main-not-back");
  for (const auto& [what, w] : all) {
    if (w == *main_) continue;
    const Window window = w;
    EXPECT_TRUE(WaitFor([&] { return StacksAbove(window, *main_); }, 30s))
        << what << " came back under the main window";
  }
  EXPECT_TRUE(Painted(WaitPaintedWindow(*main_), mainRect_, "the main window back"));
  CloseNewWriter(leftovers, *writer);
}

// Under a window manager, its own minimise box on a window it frames (the
// guide page) takes that window away alone as well: the main window, the
// view bar and the views stay, the main window takes the keys, and the
// guide's view bar button brings it back over the main window.
TEST_F(SampleApplication, TheWindowManagersMinimiseBoxTakesItsWindowAlone) {
  if (!WithWm()) GTEST_SKIP() << "without a window manager the program draws every caption (checked above)";
  TCloseNewWindows leftovers;
  auto page = D().WaitNamed("Index Page", 30s);
  auto graph = Largest(" ");
  ASSERT_TRUE(page && graph);
  const Image bar = D().WaitStill(barRect_, 30s);
  // The guide's button: the view bar's first red one.
  std::optional<Rect> guideButton;
  for (const Rect& b : ViewBarButtons(bar, barRect_)) {
    int n = 0;
    for (int y = b.y; y < b.Bottom(); ++y)
      for (int x = b.x; x < b.Right(); ++x) n += Reddish(bar.At(x, y));
    if (n >= 20 && !guideButton) guideButton = b;
  }
  ASSERT_TRUE(guideButton) << "the view bar shows no button of the guide page";
  D().MoveTo(guideButton->CentreX(), guideButton->CentreY());
  D().Click(guideButton->CentreX(), guideButton->CentreY());
  auto guide = D().WaitNamed([](const std::string& n) { return NameHas(n, "Tour of the Macro Model"); }, 30s);
  ASSERT_TRUE(guide) << "the guide's button showed no guide page";
  ASSERT_TRUE(TakesTheKeys(guide, "the guide page shown by its button"));
  WaitPaintedWindow(*guide);
  // The window manager's boxes at the right end of its title bar, from the
  // right: close, maximise, minimise.
  const Rect frame = D().FrameRectOf(*guide), client = D().RootRectOf(*guide);
  ASSERT_GT(client.y - frame.y, 8) << "the window manager draws no title bar over the guide page";
  const Rect right{frame.Right() - 90, frame.y + 2, 86, client.y - frame.y - 4};
  const std::vector<Rect> glyphs = Clusters(D().WaitStill(right, 30s), right, true, 2, Dark);
  ASSERT_GE(glyphs.size(), 3u) << "the guide's title bar shows no minimise box" << Shot("wm-minimise-boxes");
  const Rect minimise = glyphs[glyphs.size() - 3];
  D().MoveTo(minimise.CentreX(), right.CentreY());
  D().Click(minimise.CentreX(), right.CentreY());
  EXPECT_TRUE(WaitFor([&] { return !D().Viewable(*guide); }, 30s)) << "the minimise box left the guide on the screen";
  const std::vector<std::pair<std::string, Window>> others{
      {"the main window", *main_}, {"the view bar", *bar_}, {"the time graph", *graph}, {"the index page", *page}};
  EXPECT_TRUE(WaitFor([&] { return NotShown(others).empty(); }, 30s))
      << "not back on the screen:" << NotShown(others) << Shot("wm-minimise-took-others");
  EXPECT_TRUE(TakesTheKeys(main_, "the main window once the guide was minimised"));
  EXPECT_FALSE(D().Viewable(*guide)) << "the guide came back with the main window";
  D().MoveTo(guideButton->CentreX(), guideButton->CentreY());
  D().Click(guideButton->CentreX(), guideButton->CentreY());
  EXPECT_TRUE(WaitFor([&] { return NotShown({{"the guide", *guide}}).empty(); }, 30s))
      << "its view bar button did not bring the guide back" << Shot("wm-minimise-not-back");
  EXPECT_TRUE(TakesTheKeys(guide, "the guide brought back by its button"));
  EXPECT_TRUE(WaitFor([&] { return StacksAbove(*guide, *main_); }, 30s)) << "the guide came back under the main window";
  EXPECT_EQ(D().TransientFor(*guide), *main_) << "the guide came back not belonging to the main window";
}

// A maximised web window rolled up by its caption's roll-up box and down
// again is maximised as before (a window manager says so too), and its
// caption's restore box gives it back the place it had before it was
// maximised.
TEST_F(SampleApplication, AMaximisedWindowRolledUpAndDownStaysMaximisedAndRestoresItsPlace) {
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  ASSERT_TRUE(ShowIndexPageByItsButton());
  ASSERT_TRUE(TakesTheKeys(page, "the index page brought forward by its button"));
  const Rect place = D().RootRectOf(*page);
  // Its caption's boxes from the right: close, maximise (restore), minimise,
  // and beside them its roll-up (maximised, under the view bar, the roll-up
  // stands left of the bar with its other buttons).
  auto boxes = [&](const char* shot) {
    const std::vector<Rect> b = CaptionBoxesOf(WaitPaintedWindow(*page), D().RootRectOf(*page));
    if (b.size() < 3)
      ADD_FAILURE() << "the index page's caption shows too few boxes at " << D().RootRectOf(*page).Text() << Shot(shot);
    return b;
  };
  auto click = [](const Rect& box) {
    D().MoveTo(box.CentreX(), box.CentreY());
    D().Click(box.CentreX(), box.CentreY());
  };
  auto maximised = [&] {
    return !WithWm() ||
           (HasState(*page, "_NET_WM_STATE_MAXIMIZED_VERT") && HasState(*page, "_NET_WM_STATE_MAXIMIZED_HORZ"));
  };
  std::vector<Rect> b = boxes("roll-max-boxes");
  ASSERT_GE(b.size(), 4u);
  click(b[b.size() - 2]);
  ASSERT_TRUE(WaitFor([&] { return D().RootRectOf(*page).w > place.w + 50 && maximised(); }, 30s))
      << "the maximise box did not maximise the index page: " << D().RootRectOf(*page).Text() << Shot("roll-not-max");
  WaitFor([&] { return D().RootRectOf(*page).h > place.h; }, 30s);
  const Rect full = D().RootRectOf(*page);
  b = boxes("roll-up-boxes");
  ASSERT_GE(b.size(), 3u);
  std::optional<Rect> rollUp;
  for (const Rect& c : CaptionBoxesBesideTheBar(WaitPaintedWindow(*page), full, barRect_))
    if (c.Right() <= barRect_.x) rollUp = c;
  ASSERT_TRUE(rollUp) << "the maximised index page shows no roll-up box left of the view bar" << Shot("roll-no-box");
  click(*rollUp);
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*page).h < 60; }, 30s))
      << "the roll-up box did not roll the maximised index page up: " << D().RootRectOf(*page).Text()
      << Shot("roll-not-up");
  D().WaitStill(D().RootRectOf(*page), 30s);
  click(*rollUp);
  EXPECT_TRUE(WaitFor([&] { return SameRect(D().RootRectOf(*page), full) && maximised(); }, 30s))
      << "rolled down, the index page is not maximised as before: " << D().RootRectOf(*page).Text() << " (was "
      << full.Text() << ")" << Shot("roll-down-not-max");
  b = boxes("roll-restore-boxes");
  ASSERT_GE(b.size(), 3u);
  click(b[b.size() - 2]);
  EXPECT_TRUE(WaitFor([&] { return SameRect(D().RootRectOf(*page), place); }, 30s))
      << "the restore box did not give the index page its place back: " << D().RootRectOf(*page).Text() << " (was "
      << place.Text() << ")" << Shot("roll-restore-place");
  EXPECT_FALSE(HasState(*page, "_NET_WM_STATE_MAXIMIZED_VERT")) << "restored, the index page is still maximised";
}

TEST_F(BoxCaptions, EveryKindOfBoxShowsItsCaptionMovesByItAndClosesByItsCloseBox) {
  TCloseNewWindows leftovers;
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  const Rect wr = D().RootRectOf(*writer);
  const Rect text{wr.x + 4, wr.y + 60, wr.w - 40, wr.h - 80};
  D().MoveTo(text.CentreX(), text.CentreY());
  D().Click(text.CentreX(), text.CentreY());
  ASSERT_TRUE(TakesTheKeys(writer, "the report writer opened by the view bar"));
  // A change, so that opening another file asks first.
  D().Type("WWW");
  D().WaitStill(30s);

  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  const auto typedInWriter = [&](const std::string& after) {
    const int inkBefore = DarkPixels(D().WaitStill(text, 30s), text);
    D().Type("WWW");
    EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), text) > inkBefore + 40; }, 10s))
        << "letters typed after " << after << " did not show in the writer's text" << Shot("box-typed-" + after);
  };
  const auto ctrlO = [] {
    const std::vector<Window> known = D().NamedWindows();
    D().Key("o", {"Control_L"});
    return WaitNew(known, "Confirm", 30s);
  };
  std::optional<Window> raiser;  // the toolkit's dialog that raised the box
  const auto inWriter = [&] { return *writer; };
  const auto openFileDialog = [&]() -> std::optional<Window> {
    auto ask = ctrlO();
    if (!ask) return std::nullopt;
    WaitPaintedWindow(*ask);
    D().Key("n");
    auto dialog = D().WaitNamed("Quorlix Documents", 30s);
    if (dialog) WaitPaintedWindow(*dialog);
    return dialog;
  };
  struct Row {
    std::string what, title;
    std::function<std::optional<Window>()> open;
    std::function<Window()> from;      // the window the user came from
    std::function<void()> afterClose;  // what the close box answered
  };
  const std::vector<Row> rows{
      {"the writer's message (F2)", "Quorlix",
       [] {
         const std::vector<Window> known = D().NamedWindows();
         D().Key("F2");
         return WaitNew(known, "Quorlix", 30s);
       },
       inWriter, [&] { typedInWriter("the message"); }},
      {"the writer's question (Ctrl+O with changes)", "Confirm", ctrlO, inWriter,
       [&] {
         // Cancel: no file dialog follows.
         SettleProgram();
         EXPECT_FALSE(D().FindNamed([](const std::string& n) { return n == "Quorlix Documents"; }))
             << "the question's close box answered as Yes or No";
         typedInWriter("the question");
       }},
      {"the writer's file dialog (Ctrl+O, not saved)", "Quorlix Documents",
       [&]() -> std::optional<Window> {
         return openFileDialog();
       },
       inWriter, [&] { typedInWriter("the file dialog"); }},
      {"the index page's input box (World Wide Web)", "World Wide Web",
       [&]() -> std::optional<Window> {
         const Rect pr = D().RootRectOf(*page);
         auto menu = MenuAt(pr.CentreX(), pr.y + pr.h * 3 / 4);
         if (!menu) return std::nullopt;
         const std::vector<Window> known = D().NamedWindows();
         ChooseRow(*menu, 1, "World Wide Web");
         return WaitNew(known, "World Wide Web", 30s);
       },
       [&] { return *page; },
       [] {
         // Cancel: no web window opens.
         SettleProgram();
         EXPECT_FALSE(D().FindNamed([](const std::string& n) { return NameHas(n, "http"); }))
             << "the input box's close box answered as OK";
       }},
      // Boxes the toolkit's dialogs raise by themselves.
      {"the file dialog's delete question (right-click on a file > Delete)", "Delete",
       [&]() -> std::optional<Window> {
         D().MoveTo(text.CentreX(), text.CentreY());
         D().Click(text.CentreX(), text.CentreY());
         if (!TakesTheKeys(writer, "the report writer clicked")) return std::nullopt;
         raiser = openFileDialog();
         if (!raiser) return std::nullopt;
         // A click in the list's empty part, the first row chosen by the
         // keys (the file made for the test, the only one listed), and a
         // right-click on it.
         const Rect dr = D().RootRectOf(*raiser);
         D().MoveTo(dr.x + dr.w * 3 / 5, dr.y + dr.h / 2);
         D().Click(dr.x + dr.w * 3 / 5, dr.y + dr.h / 2);
         D().Key("Home");
         const Rect list{dr.x + dr.w / 4, dr.y + 40, dr.w * 3 / 4 - 8, dr.h - 120};
         std::optional<Rect> chosen;
         WaitFor([&] { return (chosen = ChosenRow(D().Grab(), list)).has_value(); }, 10s);
         if (!chosen) {
           ADD_FAILURE() << "no row of the file dialog's list is chosen" << Shot("box-delete-no-row");
           return std::nullopt;
         }
         auto menu = MenuAt(chosen->x + 40, chosen->CentreY());
         if (!menu) return std::nullopt;
         const std::vector<Window> known = D().NamedWindows();
         ChooseRow(*menu, 1, "Delete");
         return WaitNew(known, "Delete", 30s);
       },
       [&] { return raiser.value_or(0); },
       [&] {
         EXPECT_TRUE(fs::exists(Folder() / "models" / "macro" / kToDelete))
             << "the delete question's close box answered as Yes: the file is gone";
         // Escape reaches the file dialog: it closes.
         D().Key("Escape");
         EXPECT_TRUE(D().WaitGone(*raiser, 30s)) << "Escape after the delete question did not close the file dialog"
                                                 << Shot("box-delete-escape");
         typedInWriter("the file dialog's delete question");
       }},
      {"the print dialog's question on printing over a file (Ctrl+P, Print)", "Print",
       [&]() -> std::optional<Window> {
         std::vector<Window> known = D().NamedWindows();
         D().Key("p", {"Control_L"});
         raiser = WaitNew(known, "Print", 30s);
         if (!raiser) return std::nullopt;
         WaitPaintedWindow(*raiser);
         known = D().NamedWindows();
         D().Key("Return");
         return WaitNew(known, "Print", 30s);
       },
       [&] { return raiser.value_or(0); },
       [&] {
         std::ifstream in(Folder() / "home" / kPrinted);
         const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         EXPECT_EQ(kept, "printed before") << "the question's close box answered as Yes: the file was printed over";
         D().Key("Escape");
         EXPECT_TRUE(D().WaitGone(*raiser, 30s))
             << "Escape after the print question did not close the print dialog" << Shot("box-print-escape");
         typedInWriter("the print dialog's question");
       }},
      {"the print dialog's file choice (Ctrl+P, the output file's ... button)", "Print To File ...",
       [&]() -> std::optional<Window> {
         std::vector<Window> known = D().NamedWindows();
         D().Key("p", {"Control_L"});
         raiser = WaitNew(known, "Print", 30s);
         if (!raiser) return std::nullopt;
         // The button's three dots: the lowest ink at the dialog's right
         // above its row of buttons.
         const Rect r = D().RootRectOf(*raiser);
         const Rect strip{r.Right() - 50, r.y + 30, 46, r.h - 75};
         std::optional<Rect> dots;
         for (const Rect& c : Clusters(WaitPaintedWindow(*raiser), strip, false, 2, Dark))
           if (c.h <= 4) dots = c;
         if (!dots) {
           ADD_FAILURE() << "the print dialog shows no ... button" << Shot("box-print-no-dots");
           return std::nullopt;
         }
         known = D().NamedWindows();
         D().MoveTo(dots->CentreX(), dots->CentreY());
         D().Click(dots->CentreX(), dots->CentreY());
         return WaitNew(known, "Print To File ...", 30s);
       },
       [&] { return raiser.value_or(0); },
       [&] {
         D().Key("Escape");
         EXPECT_TRUE(D().WaitGone(*raiser, 30s))
             << "Escape after the print dialog's file choice did not close the print dialog"
             << Shot("box-print-file-escape");
         typedInWriter("the print dialog's file choice");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto box = row.open();
    ASSERT_TRUE(box) << row.what << " did not open" << Shot("box-open-" + row.what);
    EXPECT_EQ(D().NameOf(*box), row.title);
    Image img = WaitPaintedWindow(*box);
    EXPECT_TRUE(TakesTheKeys(box, row.what));
    Rect r = D().RootRectOf(*box);
    const Rect f = D().FrameRectOf(*box);
    if (!WithWm()) {
      EXPECT_TRUE(CaptionReads(img, *box, row.what)) << Shot("box-caption-" + row.what);
    } else {
      EXPECT_GE(r.y - f.y, 12) << row.what << " has no title bar of the window manager above it";
      EXPECT_FALSE(CaptionBand(img, r)) << row.what << " draws a caption of its own under the window manager";
    }
    // Dragged by its caption (towards the screen's middle: it stays whole on it).
    BoxCaptionPoints at = CaptionPointsOf(*box);
    const int dx = r.CentreX() > D().Screen().CentreX() ? -60 : 60;
    const int dy = r.CentreY() > D().Screen().CentreY() ? -45 : 45;
    D().MoveTo(at.dragX, at.dragY);
    D().Press(1);
    D().MoveTo(at.dragX + dx / 3, at.dragY + dy / 3);
    D().MoveTo(at.dragX + dx, at.dragY + dy);
    D().Release(1);
    EXPECT_TRUE(WaitFor(
        [&] {
          const Rect now = D().RootRectOf(*box);
          return now.x == r.x + dx && now.y == r.y + dy;
        },
        10s))
        << row.what << " at " << r.Text() << " dragged by its caption by (" << dx << ", " << dy << ") stands at "
        << D().RootRectOf(*box).Text() << Shot("box-drag-" + row.what);
    D().WaitStill(30s);
    // Closed by its close box.
    at = CaptionPointsOf(*box);
    D().MoveTo(at.closeX, at.closeY);
    D().Click(at.closeX, at.closeY);
    EXPECT_TRUE(D().WaitGone(*box, 30s)) << row.what << "'s close box did not close it" << Shot("box-close-" + row.what);
    if (D().Viewable(*box)) CloseByWindowManager(*box);
    EXPECT_TRUE(D().Viewable(*writer)) << "the report writer went with " << row.what;
    EXPECT_TRUE(TakesTheKeys(row.from(), "the window " + row.what + " was opened from, after it closed"));
    row.afterClose();
  }

  // The writer closes, its changes not kept.
  const std::vector<Window> known = D().NamedWindows();
  D().SendDeleteWindow(*writer);
  if (SettleProgram(); D().Viewable(*writer))
    if (auto ask = WaitNewWindow(known, 30s)) {
      WaitPaintedWindow(*ask);
      D().Key("n");
    }
  EXPECT_TRUE(D().WaitGone(*writer, 30s)) << "the report writer did not close";
}

TEST_F(FixedDialogs, OfferNoMinimiseMaximiseOrSizing) {
  TCloseNewWindows leftovers;
  {
    SCOPED_TRACE("Help > About");
    auto help = OpenMenu(3, "Help");
    ASSERT_TRUE(help);
    ChooseRow(*help, 2, "About");
    auto about = D().WaitNamed("About", 30s);
    ASSERT_TRUE(about) << "Help > About showed no \"About\" window";
    // (The window it first showed in may have been made anew as it came up;
    // its text scrolls until the box closes: only its caption keeps still.)
    const Rect first = D().RootRectOf(*about);
    D().WaitStill({first.x, first.y, first.w, 40}, 30s);
    about = D().WaitNamed("About", 30s);
    ASSERT_TRUE(about) << "the about box went as it came up";
    ExpectFrameOffersOfItsBorder(*about, "the about box");
    D().SendDeleteWindow(*about);
    EXPECT_TRUE(D().WaitGone(*about, 30s));
  }
  {
    SCOPED_TRACE("Setup > Project Manager, its header");
    auto manager = OpenProjectManager();
    ASSERT_TRUE(manager) << "Setup > Project Manager showed no \"Project Manager\" window";
    const Rect mr = D().RootRectOf(*manager);
    const Image img = SeenWhole(*manager);
    ExpectFrameOffersOfItsBorder(*manager, "the project manager");
    const Rect mr2 = D().RootRectOf(*manager);
    const int top = ContentTop(img, mr);
    const std::vector<Rect> rows = TextRows(img, {mr.x + 8, top + 4, mr.w - 16, mr.h - (top - mr.y) - 48});
    ASSERT_GE(rows.size(), 2u) << "the project manager shows no header above its project";
    const std::vector<Window> known = D().NamedWindows();
    const int hy = rows[0].CentreY() + (mr2.y - mr.y);
    D().MoveTo(mr2.x + 40, hy);
    D().Click(mr2.x + 40, hy);
    auto names = WaitNew(known, "Names", 30s);
    EXPECT_TRUE(names) << "a click on the project manager's \"Name\" header opened no names dialog";
    if (names) {
      SeenWhole(*names);
      ExpectFrameOffersOfItsBorder(*names, "the names row dialog");
      CloseByWindowManager(*names);
      EXPECT_TRUE(D().WaitGone(*names, 30s));
    }
    CloseByWindowManager(*manager);
    EXPECT_TRUE(D().WaitGone(*manager, 30s));
  }
  {
    SCOPED_TRACE("the object editor's New");
    const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
    auto editor = seen.editor;
    ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
    ExpectFrameOffersOfItsBorder(*editor, "the object editor");
    ASSERT_GE(seen.pages.size(), 12u) << "the object editor shows no row of page buttons";
    auto dialog = OpenCreateNewObject(seen);
    ASSERT_TRUE(dialog);
    WaitPaintedWindow(*dialog);
    ExpectFrameOffersOfItsBorder(*dialog, "\"Create New Object\"");
    CloseByWindowManager(*dialog);
    EXPECT_TRUE(D().WaitGone(*dialog, 30s));
    // (The keys come back to the editor once the dialog is gone, as the
    // user sees its caption turn active: the Escape is typed then.)
    EXPECT_TRUE(TakesTheKeys(editor, "the object editor after \"Create New Object\" closed"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the object editor";
  }
  {
    // The time view's editor (the object editor's Time Views, its first
    // view): its first series selected, a click on its list's "Fcn" header
    // opens "Variable Transformations". Its title shows, its frame offers
    // no minimise, maximise or sizing, the arrow keys move its radio
    // buttons; Cancel closes it (the second time Escape) and the keys go
    // back to the time view's editor, where Escape closes that one.
    SCOPED_TRACE("the time view editor's Fcn");
    const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
    auto editor = seen.editor;
    ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
    ASSERT_GE(seen.pages.size(), 12u) << "the object editor shows no row of page buttons";
    D().Click(seen.pages[5].CentreX(), seen.pages[5].CentreY());
    D().WaitStill(seen.rect, 30s);
    const std::vector<Rect> views = TreeRows(*editor);
    ASSERT_FALSE(views.empty()) << "the object editor's Time Views page shows no view";
    auto timeEditor = OpenedBy(
        [&] {
          D().Click(views[0].CentreX(), views[0].CentreY());
          D().DoubleClick(views[0].CentreX(), views[0].CentreY());
        },
        "the time view's editor");
    ASSERT_TRUE(timeEditor);
    const Rect tr = D().RootRectOf(*timeEditor);
    const Image timg = D().WaitStill(tr, 30s);
    const int ttop = CaptionBottom(timg, tr);
    // The series list under the kind buttons: its header, then its rows.
    const Rect list{tr.x + 4, ttop + 34, tr.w - 8, 200};
    const std::vector<Rect> heads = WordRow(timg, {list.x, list.y, list.w, 30}, 8);
    ASSERT_GE(heads.size(), 8u) << "the time view's editor shows no column headers" << Shot("time-editor-headers");
    const Rect fcn = heads[2];
    const std::vector<Rect> rows = TextRows(timg, {list.x + 4, fcn.Bottom() + 4, 120, 60});
    ASSERT_FALSE(rows.empty()) << "the time view's editor lists no series" << Shot("time-editor-rows");
    const auto openTransforms = [&]() -> std::optional<Window> {
      return OpenedBy(
          [&] {
            D().MoveTo(rows[0].CentreX(), rows[0].CentreY());
            D().Click(rows[0].CentreX(), rows[0].CentreY());
            D().WaitStill(tr, 30s);
            D().MoveTo(fcn.CentreX(), fcn.CentreY());
            D().Click(fcn.CentreX(), fcn.CentreY());
          },
          "Variable Transformations");
    };
    auto dialog = openTransforms();
    ASSERT_TRUE(dialog) << "the \"Fcn\" header showed no \"Variable Transformations\"";
    EXPECT_EQ(D().NameOf(*dialog), "Variable Transformations");
    Image img = SeenWhole(*dialog);
    EXPECT_TRUE(TakesTheKeys(dialog, "Variable Transformations"));
    if (!WithWm()) {
      EXPECT_TRUE(CaptionReads(img, *dialog, "Variable Transformations"));
    } else {
      const Rect r = D().RootRectOf(*dialog), f = D().FrameRectOf(*dialog);
      EXPECT_GE(r.y - f.y, 12) << "Variable Transformations has no title bar of the window manager above it";
    }
    ExpectFrameOffersOfItsBorder(*dialog, "\"Variable Transformations\"");
    // The formula under the radio groups follows the arrow keys: down a
    // scale, and up again to where it was (the series keeps its own).
    const Rect dr = D().RootRectOf(*dialog);
    img = D().WaitStill(dr, 30s);
    const int dtop = ContentTop(img, dr);
    const Rect formula{dr.x + 8, dtop + 262, dr.w - 16, 30};
    D().Key("Down");
    EXPECT_TRUE(WaitFor([&] { return DifferingShare(img, D().Grab(), formula) > 0.002; }, 10s))
        << "the Down key changed nothing in Variable Transformations' formula" << Shot("transforms-down");
    D().Key("Up");
    EXPECT_TRUE(WaitFor([&] { return DifferingShare(img, D().Grab(), formula) < 0.0005; }, 10s))
        << "the Up key did not bring Variable Transformations' formula back" << Shot("transforms-up");
    // Cancel, the second of its buttons at its foot.
    const std::vector<Rect> buttons = WordRow(D().WaitStill(dr, 30s), {dr.x + dr.w / 2, dr.Bottom() - 40, dr.w / 2, 40}, 3);
    ASSERT_GE(buttons.size(), 3u) << "Variable Transformations shows no OK, Cancel and Help" << Shot("transforms-buttons");
    D().MoveTo(buttons[1].CentreX(), buttons[1].CentreY());
    D().Click(buttons[1].CentreX(), buttons[1].CentreY());
    EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "Cancel did not close Variable Transformations";
    if (D().Viewable(*dialog)) CloseByWindowManager(*dialog);
    EXPECT_TRUE(TakesTheKeys(timeEditor, "the time view's editor after Variable Transformations' Cancel"));
    // Again, closed by Escape.
    dialog = openTransforms();
    ASSERT_TRUE(dialog) << "the \"Fcn\" header showed no \"Variable Transformations\" the second time";
    SeenWhole(*dialog);
    EXPECT_TRUE(TakesTheKeys(dialog, "Variable Transformations, again"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "Escape did not close Variable Transformations";
    if (D().Viewable(*dialog)) CloseByWindowManager(*dialog);
    EXPECT_TRUE(D().Viewable(*timeEditor)) << "the Escape that closed Variable Transformations closed its editor";
    EXPECT_TRUE(TakesTheKeys(timeEditor, "the time view's editor after Variable Transformations' Escape"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*timeEditor, 30s)) << "Escape did not close the time view's editor";
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the object editor";
  }
}

// Each window the program places stands with its frame where it is placed,
// within two pixels, with and without a window manager: the index page's
// specification form centred on the index page (the first window a window
// manager frames in the run, before any frame is known); the Lists window
// at the view area's top left, where the time graph stands, under the main
// window's menu bar (a click on "Setup" opens the main window's menu, not
// the Lists window's), its caption on the screen; "Convergence
// Parameters" from the model editor's "Solve" 40 from the screen's top;
// "Default Size", the first fixed dialog (framed otherwise than the
// sizeable windows), at the screen's bottom right less 40 and 30.
TEST_F(FramePlacement, PlacedWindowsStandByTheirFrames) {
  TCloseNewWindows leftovers;
  const Rect screen = D().Screen();
  const auto closeByEscape = [](Window w, const std::string& what) {
    const Rect r = D().RootRectOf(w);
    D().MoveTo(r.CentreX(), r.y + std::min(40, r.h / 2));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(w, 30s)) << "Escape did not close " << what;
    if (D().Viewable(w)) CloseByWindowManager(w);
  };
  {
    SCOPED_TRACE("the index page's specification form");
    auto page = D().WaitNamed("Index Page", 30s);
    ASSERT_TRUE(page);
    const Rect pr = D().RootRectOf(*page);
    WaitPaintedWindow(*page);
    auto form = OpenedBy(
        [&] {
          D().Click(pr.CentreX(), pr.y + pr.h * 3 / 4, 3);
          const std::optional<Window> menu = WaitMenuPopup();
          if (menu) ChooseRow(*menu, 4, "Specify");
        },
        "the specification form");
    ASSERT_TRUE(form);
    D().WaitStill(30s);
    const Rect f = D().FrameRectOf(*form), owner = D().FrameRectOf(*page);
    const int x = std::clamp(owner.CentreX() - f.w / 2, 0, screen.w - f.w);
    const int y = std::clamp(owner.CentreY() - f.h / 2, 0, screen.h - f.h);
    EXPECT_NEAR(f.x, x, 2) << "the specification form's frame at " << f.Text() << " over the index page at "
                           << owner.Text();
    EXPECT_NEAR(f.y, y, 2) << "the specification form's frame at " << f.Text() << " over the index page at "
                           << owner.Text();
    EXPECT_NEAR(f.w, 640, 2) << "the specification form's frame is " << f.Text();
    EXPECT_NEAR(f.h, 480, 2) << "the specification form's frame is " << f.Text();
    closeByEscape(*form, "the specification form");
  }
  {
    SCOPED_TRACE("the Lists window");
    ObjectEditorSeen seen;
    std::optional<Window> lists;
    ASSERT_NO_FATAL_FAILURE(OpenListsOverTheObjectEditor(barRect_, seen, lists));
    D().WaitStill(30s);
    const Rect f = D().FrameRectOf(*lists);
    std::optional<Window> graph;
    for (Window w : CaptionlessViews())
      if (D().RootRectOf(w).x < mainRect_.x + 40) graph = w;
    ASSERT_TRUE(graph) << "no time graph at the view area's left";
    const Rect g = D().FrameRectOf(*graph);
    EXPECT_NEAR(f.x, g.x, 2) << "the Lists window's frame at " << f.Text() << ", the time graph's at " << g.Text();
    EXPECT_NEAR(f.y, g.y, 2) << "the Lists window's frame at " << f.Text() << ", the time graph's at " << g.Text();
    EXPECT_TRUE(FrameInsideTheScreen(*lists, "the Lists window"));
    // Left open as the object editor goes, it leaves the main window's menu
    // bar free: "Setup" opens the main window's Setup menu (seven items),
    // and a key typed then reaches the menu.
    D().SendDeleteWindow(*seen.editor);
    ASSERT_TRUE(D().WaitGone(*seen.editor, 30s)) << "the object editor did not close";
    ASSERT_TRUE(D().Viewable(*lists)) << "the Lists window went with the object editor";
    if (auto setup = OpenMenu(1, "Setup")) {
      const Rect pr = D().RootRectOf(*setup);
      EXPECT_EQ(MenuRows(D().WaitStill(pr, 30s), pr).size(), 7u)
          << "a click on \"Setup\" did not open the main window's Setup menu" << Shot("setup-under-lists");
      const Image before = D().WaitStill(pr, 30s);
      D().Key("Down");
      EXPECT_TRUE(WaitFor([&] { return ChangedPixels(before, D().Grab(), pr) > 0; }, 30s))
          << "Down typed in the Setup menu moved nothing in it";
    }
    CloseMenus();
    // Its caption takes the user's move, and the window stays where it went.
    DragBy(f.x + 60, CaptionY(*lists), 300, 200);
    EXPECT_TRUE(WaitFor([&] { return std::abs(D().FrameRectOf(*lists).x - (f.x + 300)) <= 3; }, 30s))
        << "the Lists window did not follow its caption: " << D().FrameRectOf(*lists).Text();
    std::this_thread::sleep_for(1s);
    D().WaitStill(30s);
    const Rect moved = D().FrameRectOf(*lists);
    EXPECT_NEAR(moved.x, f.x + 300, 3) << "the Lists window went back from where the user put it: " << moved.Text();
    EXPECT_NEAR(moved.y, f.y + 200, 3) << "the Lists window went back from where the user put it: " << moved.Text();
    CloseByWindowManager(*lists);
    D().WaitGone(*lists, 30s);
  }
  {
    SCOPED_TRACE("Convergence Parameters");
    ConvergenceSeen seen;
    ASSERT_NO_FATAL_FAILURE(OpenConvergenceParameters(barRect_, seen));
    const auto editor = seen.editor, model = seen.model, convergence = seen.convergence;
    D().WaitStill(30s);
    const Rect f = D().FrameRectOf(*convergence);
    EXPECT_NEAR(f.y, 40, 2) << "\"Convergence Parameters\" first shows with its frame at " << f.Text();
    EXPECT_TRUE(FrameInsideTheScreen(*convergence, "Convergence Parameters"));
    closeByEscape(*convergence, "Convergence Parameters");
    closeByEscape(*model, "the model editor");
    closeByEscape(*editor, "the object editor");
  }
  {
    SCOPED_TRACE("Default Size");
    auto dialog = OpenedBy(
        [&] {
          if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 5, "Main Screen Size");
        },
        "Default Size");
    ASSERT_TRUE(dialog);
    ASSERT_EQ(D().NameOf(*dialog), "Default Size");
    D().WaitStill(30s);
    const Rect f = D().FrameRectOf(*dialog);
    EXPECT_NEAR(f.x, screen.w - f.w - 40, 2) << "\"Default Size\"'s frame at " << f.Text();
    EXPECT_NEAR(f.y, screen.h - f.h - 30, 2) << "\"Default Size\"'s frame at " << f.Text();
    closeByEscape(*dialog, "Default Size");
  }
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// The main window made smaller by the view bar's "MVS Size", moved by its
// caption, then given the full screen by "MVS Size > Full Screen": it and
// every window of the program stay on the screen, with the view bar's
// buttons (its exit button last) on it.
TEST_F(FramePlacement, FullScreenFromAMovedMainWindowKeepsEveryWindowOnTheScreen) {
  TCloseNewWindows leftovers;
  D().WaitStill(30s);
  MvsSize(2, "800 x 600");
  ASSERT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w <= 800; }, 30s)) << "the main window is not 800 wide";
  D().WaitStill(30s);
  const Rect small = D().FrameRectOf(*main_);
  DragBy(small.x + 150, CaptionY(*main_), 240, 212);
  ASSERT_TRUE(WaitFor([&] { return D().FrameRectOf(*main_).x >= small.x + 200; }, 30s))
      << "the main window did not follow its caption: " << D().FrameRectOf(*main_).Text();
  D().WaitStill(30s);
  MvsSize(0, "Full Screen");
  ASSERT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w > 800; }, 30s))
      << "Full Screen did not make the main window larger";
  D().WaitStill(30s);
  std::this_thread::sleep_for(500ms);
  const Image img = D().WaitStill(30s);
  Shot("full-screen-from-a-moved-main-window");
  for (Window w : D().NamedWindows())
    if (!OverrideRedirect(w)) {
      EXPECT_TRUE(FrameInsideTheScreen(w, "\"" + D().NameOf(w) + "\""));
    }
  const Rect bar = D().RootRectOf(*bar_);
  const std::vector<Rect> buttons = ViewBarButtons(img, bar);
  EXPECT_GE(buttons.size(), 3u) << "the view bar at " << bar.Text() << " is not seen whole";
  EXPECT_LE(bar.Right(), D().Screen().Right()) << "the view bar's exit button at " << bar.Text() << " is off the screen";
  barRect_ = bar;
  mainRect_ = D().RootRectOf(*main_);
}

// A window that draws its own frame (without a window manager every window
// does), sized by its corner as small as the mouse can make it, keeps its
// caption with its boxes, takes a click on its caption and stays on the
// screen, and grows again by its corner.
TEST_F(FramePlacement, AWindowSizedByItsCornerKeepsACaptionToUse) {
  TCloseNewWindows leftovers;
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  WaitPaintedWindow(*page);
  const Rect r = D().RootRectOf(*page);
  DragBy(r.Right() - 2, r.Bottom() - 2, -(r.w + 50), -(r.h + 50));
  D().WaitStill(30s);
  const Rect small = D().RootRectOf(*page);
  EXPECT_GE(small.w, 140) << "the index page sized by its corner to " << small.Text();
  EXPECT_GE(small.h, 20) << "the index page sized by its corner to " << small.Text();
  Shot("a-window-sized-small");
  // A click on its caption's left part leaves it on the screen.
  D().MoveTo(small.x + 30, small.y + 8);
  D().Click(small.x + 30, small.y + 8);
  D().WaitStill(30s);
  EXPECT_TRUE(D().Viewable(*page)) << "a click on the small index page's caption took it away";
  // It can be sized back by its corner.
  const Rect now = D().RootRectOf(*page);
  DragBy(now.Right() - 2, now.Bottom() - 2, 300, 300);
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*page).w >= now.w + 200 && D().RootRectOf(*page).h >= now.h + 200; }, 30s))
      << "the small index page did not grow by its corner: " << D().RootRectOf(*page).Text();
}

// "Convergence Parameters", a stay-on-top dialog opened from the main menu,
// stays over the time graph when the user clicks in the graph beside it: the
// graph takes the click, the dialog still shows whole over it.
TEST_F(FramePlacement, AStayOnTopDialogStaysOverTheWindowClickedBesideIt) {
  TCloseNewWindows leftovers;
  auto dialog = OpenedBy(
      [&] {
        if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 4, "Convergence");
      },
      "Convergence Parameters");
  ASSERT_TRUE(dialog) << "Setup > Convergence showed no \"Convergence Parameters\"";
  ASSERT_EQ(D().NameOf(*dialog), "Convergence Parameters");
  WaitPaintedWindow(*dialog);
  std::optional<Window> graph;
  int area = 0;
  for (Window w : D().NamedWindows())
    if (const Rect r = D().RootRectOf(w); D().NameOf(w) == " " && r.w * r.h > area) area = r.w * r.h, graph = w;
  ASSERT_TRUE(graph) << "no time graph on the screen";
  const Rect d = D().FrameRectOf(*dialog), g = D().RootRectOf(*graph);
  // A point in the graph clear of the dialog.
  int x = g.x + g.w / 4, y = g.y + g.h / 2;
  if (x >= d.x && x < d.Right() && y >= d.y && y < d.Bottom()) x = d.x > g.x + 40 ? d.x - 20 : d.Right() + 20;
  const Rect r = D().RootRectOf(*dialog);
  // Its lower part: no caption whose colours follow the activation, no
  // blinking text cursor.
  const Rect lower{r.x + 4, r.y + r.h * 3 / 5, r.w - 8, r.h * 2 / 5 - 4};
  const Image before = D().WaitStill(30s);
  D().MoveTo(x, y);
  D().Click(x, y);
  std::this_thread::sleep_for(500ms);
  const Image after = D().WaitStill(30s);
  EXPECT_TRUE(StacksAbove(*dialog, *graph)) << "the time graph clicked at (" << x << ", " << y
                                            << ") rose over \"Convergence Parameters\"";
  EXPECT_LT(ChangedPixels(before, after, lower), 20)
      << "\"Convergence Parameters\" at " << r.Text() << " is covered after a click in the graph"
      << Shot("stay-on-top-dialog-after-click");
  // A click on it gives it the keys again: Escape closes it.
  D().MoveTo(r.CentreX(), r.Bottom() - 8);
  D().Click(r.CentreX(), r.Bottom() - 8);
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "Escape did not close \"Convergence Parameters\"";
}

// The report writer and the index page moved by their captions to the
// screen's bottom right, and the screen made smaller (1024 x 768): each
// comes back onto it whole, its caption on it and still taking a drag; the
// main window and the view bar stay on it with the view bar's buttons.
// With the screen its old size again, the windows stay where they came.
TEST_F(ScreenSize, WindowsAtTheBottomRightComeBackOnASmallerScreen) {
#ifndef QX_DESKTOP_RANDR
  GTEST_SKIP() << "the desktop test was built without RandR (libxrandr-dev)";
#endif
  TCloseNewWindows leftovers;
  const Rect screen = D().Screen();
  ASSERT_EQ(screen.w, 1280);
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  const std::vector<std::pair<Window, std::string>> windows{{*writer, "the report writer"}, {*page, "the index page"}};
  // Each moved by its caption till its frame's bottom right is 40 pixels
  // from the screen's (clear of a window manager's pull to the edge).
  for (const auto& [w, what] : windows) {
    SCOPED_TRACE(what + " moved");
    // (A move the program hands to a window manager starts past the drag
    // distance, and a window manager pulls a window to the edges of others
    // near it: the window may stop some pixels from the pointer's aim, and
    // the user drags again.)
    for (int drag = 0; drag < 3; ++drag) {
      D().WaitStill(30s);
      const Rect f = D().FrameRectOf(w);
      const int dx = screen.w - 40 - f.Right(), dy = screen.h - 40 - f.Bottom();
      if (std::abs(dx) <= 12 && std::abs(dy) <= 12) break;
      DragBy(f.x + std::min(f.w / 3, 150), CaptionY(w), dx, dy);
    }
    D().WaitStill(30s);
    const Rect f = D().FrameRectOf(w);
    EXPECT_TRUE(std::abs(f.Right() - (screen.w - 40)) <= 12 && std::abs(f.Bottom() - (screen.h - 40)) <= 12)
        << what << " did not follow its caption to the bottom right: " << f.Text()
        << Shot("screen-size-moved-" + SafeName(what));
  }
  D().WaitStill(30s);
  std::map<Window, Rect> before;
  for (const auto& [w, what] : windows) before[w] = D().FrameRectOf(w);

  ASSERT_TRUE(SetSize(1024, 768));
  const Rect small = D().Screen();
  for (const auto& [w, what] : windows) {
    SCOPED_TRACE(what + " on the smaller screen");
    EXPECT_TRUE(WaitFor([&, w = w, what = what] { return static_cast<bool>(FrameInsideTheScreen(w, what)); }, 30s))
        << FrameInsideTheScreen(w, what) << Shot("screen-size-small-" + SafeName(what));
    D().WaitStill(30s);
    const Rect f = D().FrameRectOf(w), was = before[w];
    // Moved back no further than it needs, its size kept where it fits.
    if (was.w <= small.w) {
      EXPECT_NEAR(f.Right(), small.w, 3) << what << " stands at " << f.Text();
      EXPECT_NEAR(f.w, was.w, 3) << what << " stands at " << f.Text() << ", was " << was.Text();
    }
    if (was.h <= small.h) {
      EXPECT_NEAR(f.Bottom(), small.h, 3) << what << " stands at " << f.Text();
      EXPECT_NEAR(f.h, was.h, 3) << what << " stands at " << f.Text() << ", was " << was.Text();
    }
    // Brought forward by a click on its caption (the other may cover it).
    D().MoveTo(f.x + 60, CaptionY(w));
    D().Click(f.x + 60, CaptionY(w));
    D().WaitStill(30s);
    EXPECT_TRUE(CaptionOnTheScreen(w, what)) << Shot("screen-size-caption-" + SafeName(what));
  }
  Shot("screen-size-smaller");
  // The main window and the view bar with its buttons, the exit button last.
  EXPECT_TRUE(WaitFor([&] { return static_cast<bool>(FrameInsideTheScreen(*main_, "the main window")); }, 30s))
      << FrameInsideTheScreen(*main_, "the main window");
  EXPECT_TRUE(WaitFor([&] { return static_cast<bool>(FrameInsideTheScreen(*bar_, "the view bar")); }, 30s))
      << FrameInsideTheScreen(*bar_, "the view bar");
  const Rect bar = D().RootRectOf(*bar_);
  EXPECT_GE(ViewBarButtons(D().WaitStill(30s), bar).size(), 3u)
      << "the view bar at " << bar.Text() << " is not seen whole" << Shot("screen-size-view-bar");
  for (Window w : D().NamedWindows())
    if (!OverrideRedirect(w)) {
      EXPECT_TRUE(FrameInsideTheScreen(w, "\"" + D().NameOf(w) + "\""));
    }
  // The writer's caption takes a drag on the smaller screen.
  {
    const Rect f = D().FrameRectOf(*writer);
    DragBy(f.x + std::min(f.w / 3, 150), CaptionY(*writer), -100, -80);
    EXPECT_TRUE(WaitFor(
        [&] {
          const Rect now = D().FrameRectOf(*writer);
          return std::abs(now.x - (f.x - 100)) <= 15 && std::abs(now.y - (f.y - 80)) <= 15;
        },
        30s))
        << "the report writer at " << f.Text() << " did not follow its caption on the smaller screen: "
        << D().FrameRectOf(*writer).Text();
  }
  // The old size again: the windows stay where they are.
  D().WaitStill(30s);
  std::map<Window, Rect> onSmall;
  for (const auto& [w, what] : windows) onSmall[w] = D().FrameRectOf(w);
  ASSERT_TRUE(SetSize(1280, 1024));
  std::this_thread::sleep_for(500ms);
  D().WaitStill(30s);
  for (const auto& [w, what] : windows)
    EXPECT_TRUE(SameRect(D().FrameRectOf(w), onSmall[w], 3))
        << what << " moved from " << onSmall[w].Text() << " to " << D().FrameRectOf(w).Text()
        << " as the screen grew";
  CloseNewWriter(leftovers, *writer);
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// The report writer sized by its frame's corner as small as the mouse can
// make it, in both modes, keeps its caption: every box it showed, and left
// of them its icon and a part of its title, by which it moves; it grows
// again by its corner. (The index page, a web window, is sized so in
// FramePlacement.)
TEST_F(ScreenSize, TheReportWriterSizedByItsCornerKeepsACaptionToUse) {
  TCloseNewWindows leftovers;
  auto writer = OpenReportWriter(barRect_);
  ASSERT_TRUE(writer);
  D().WaitStill(30s);
  const Rect r = D().RootRectOf(*writer);
  const Image big = D().WaitStill(30s);
  const std::vector<Rect> boxes = CaptionBoxesOf(big, r);
  ASSERT_GE(boxes.size(), 3u) << "the report writer's caption shows no minimise, maximise and close boxes"
                              << Shot("writer-caption-boxes");
  DragBy(r.Right() - 2, r.Bottom() - 2, -(r.w + 50), -(r.h + 50));
  D().WaitStill(30s);
  const Rect small = D().RootRectOf(*writer);
  EXPECT_LT(small.w, r.w) << "the report writer's corner did not size it";
  const Image img = D().WaitStill(30s);
  Shot("writer-sized-small");
  // Each box as it was, as far from the right end of the caption.
  const auto box = [&](const Rect& b) {
    return Rect{small.Right() - (r.Right() - b.x), small.y + (b.y - r.y), b.w, b.h};
  };
  for (const Rect& b : boxes) {
    const Rect now = box(b);
    int differ = 0;
    for (int y = 0; y < b.h; ++y)
      for (int x = 0; x < b.w; ++x)
        if (now.x + x < 0 || now.y + y < 0 || now.x + x >= img.Width() || now.y + y >= img.Height() ||
            big.At(b.x + x, b.y + y) != img.At(now.x + x, now.y + y))
          ++differ;
    EXPECT_LE(differ, b.w * b.h / 10) << "the report writer sized by its corner to " << small.Text()
                                      << " does not show its caption box at " << now.Text() << " whole";
  }
  // Its icon (a caption's height) and two boxes' width of title.
  const Rect first = box(boxes.front());
  const int title = first.x - small.x;
  EXPECT_GE(title, 16 + 2 * first.w) << "the report writer sized to " << small.Text() << " keeps only " << title
                                     << " pixels of its caption left of its boxes";
  EXPECT_GE(small.h, 20) << "the report writer sized by its corner to " << small.Text();
  EXPECT_TRUE(FrameInsideTheScreen(*writer, "the small report writer"));
  // Moved by what is left of its title.
  const int grip = small.x + title * 3 / 4;
  DragBy(grip, first.CentreY(), 120, 90);
  EXPECT_TRUE(WaitFor(
      [&] {
        const Rect moved = D().RootRectOf(*writer);
        return std::abs(moved.x - (small.x + 120)) <= 15 && std::abs(moved.y - (small.y + 90)) <= 15;
      },
      30s))
      << "the small report writer at " << small.Text() << " did not follow its caption: "
      << D().RootRectOf(*writer).Text();
  EXPECT_TRUE(D().Viewable(*writer)) << "a drag of the small report writer's caption took it away";
  // Sized back by its corner.
  D().WaitStill(30s);
  const Rect moved = D().RootRectOf(*writer);
  DragBy(moved.Right() - 2, moved.Bottom() - 2, 300, 300);
  EXPECT_TRUE(WaitFor(
      [&] {
        const Rect grown = D().RootRectOf(*writer);
        return grown.w >= moved.w + 200 && grown.h >= moved.h + 200;
      },
      30s))
      << "the small report writer did not grow by its corner: " << D().RootRectOf(*writer).Text();
  CloseNewWriter(leftovers, *writer);
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// The about box, run modally (lifted over the windows that stay on top),
// opened again stands where it stood, each time: its frame does not creep
// by the window manager's frame at each opening. (Without credits to
// scroll, in this run, it stays until the user closes it, however long the
// judging takes.)
TEST_F(FramePlacement, AModalBoxOpenedAgainStandsWhereItStood) {
  TCloseNewWindows leftovers;
  std::optional<Rect> first;
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    auto help = OpenMenu(3, "Help");
    ASSERT_TRUE(help);
    const std::vector<Window> known = D().NamedWindows();
    ChooseRow(*help, 2, "About");
    auto about = WaitNewWindow(known, 30s, [](const std::string& n) { return n == "About"; });
    ASSERT_TRUE(about) << "Help > About showed no \"About\"";
    D().WaitPixels([&](const Image& img) { return static_cast<bool>(Painted(img, D().RootRectOf(*about), "")); },
                   30s);
    SettleProgram();
    ASSERT_TRUE(D().Viewable(*about)) << "the about box went before it was judged";
    const Rect f = D().FrameRectOf(*about);
    if (!first) first = f;
    EXPECT_EQ(f.Text(), first->Text()) << "the about box opened again stands elsewhere";
    EXPECT_TRUE(FrameInsideTheScreen(*about, "the about box"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*about, 30s)) << "Escape did not close the about box";
  }
}

// Placed before any frame was seen, it keeps the client size it was made
// with (its rows whole), at its first opening and the next.
TEST_F(FirstFramedWindow, ADialogPlacedBeforeAnyFrameWasSeenKeepsItsSize) {
  if (!WithWm()) GTEST_SKIP() << "without a window manager the form draws its own frame, known from the start";
  TCloseNewWindows leftovers;
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    auto dialog = OpenedBy(
        [&] {
          if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 4, "Convergence");
        },
        "Convergence Parameters");
    ASSERT_TRUE(dialog) << "Setup > Convergence showed no \"Convergence Parameters\"";
    WaitPaintedWindow(*dialog);
    D().WaitStill(30s);
    const Rect r = D().RootRectOf(*dialog);
    EXPECT_EQ(r.w, 260) << "\"Convergence Parameters\" at " << r.Text();
    EXPECT_EQ(r.h, 170) << "\"Convergence Parameters\" at " << r.Text();
    EXPECT_TRUE(FrameInsideTheScreen(*dialog, "Convergence Parameters"));
    D().MoveTo(r.CentreX(), r.Bottom() - 8);
    D().Click(r.CentreX(), r.Bottom() - 8);
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "Escape did not close \"Convergence Parameters\"";
  }
}

// ---- the screen made smaller and larger ------------------------------------------------

// The screen made smaller (1024 x 768) and its old size again: the main
// window that filled the screen fills it at each size, the view bar stays
// clear of the main window's caption boxes, the index page stays over the
// time graph as it stood, and the keys stay where they were.
TEST_F(ScreenSize, TheFullScreenMainWindowFollowsTheScreenAndTheViewBarKeepsClearOfItsBoxes) {
#ifndef QX_DESKTOP_RANDR
  GTEST_SKIP() << "the desktop test was built without RandR (libxrandr-dev)";
#endif
  TCloseNewWindows leftovers;
  ASSERT_EQ(D().Screen().w, 1280);
  auto page = D().WaitNamed("Index Page", 30s);
  auto graph = Largest(" ");
  ASSERT_TRUE(page && graph);
  // The index page brought forward by its view-bar button, with the keys.
  const std::vector<Rect> icons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(icons.size(), 3u) << "the view bar is not seen whole on the screen";
  D().MoveTo(icons[2].CentreX(), icons[2].CentreY());
  D().Click(icons[2].CentreX(), icons[2].CentreY());
  ASSERT_TRUE(TakesTheKeys(page, "the index page brought forward by its button"));
  ASSERT_TRUE(WaitFor([&] { return StacksAbove(*page, *graph); }, 30s));
  const Rect full = D().RootRectOf(*main_);
  ASSERT_EQ(full.w, 1280) << "the main window does not fill the screen at first";
  const auto clearOfTheBoxes = [&](const std::string& when) -> ::testing::AssertionResult {
    const Image img = D().WaitStill(30s);
    const Rect mr = D().RootRectOf(*main_), bar = D().RootRectOf(*bar_);
    const std::vector<Rect> boxes = CaptionBoxesOf(img, mr);
    // Roll-up, minimise, maximise, close: each in sight.
    if (boxes.size() < 4)
      return ::testing::AssertionFailure()
             << "the main window's caption shows " << boxes.size() << " of its 4 boxes " << when << " (the view bar at "
             << bar.Text() << ")" << Shot("view-bar-over-boxes");
    for (const Rect& b : boxes)
      if (!b.Intersect(bar).Empty())
        return ::testing::AssertionFailure() << "the view bar at " << bar.Text() << " covers the main window's box at "
                                             << b.Text() << " " << when << Shot("view-bar-over-boxes");
    return ::testing::AssertionSuccess();
  };
  for (const std::pair<int, int>& size2 : {std::pair{1024, 768}, std::pair{1280, 1024}}) {
    // (Copies: a lambda takes no structured binding with clang 14.)
    const int w = size2.first, h = size2.second;
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    SCOPED_TRACE("the screen " + size);
    ASSERT_TRUE(SetSize(w, h));
    EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w == w && D().RootRectOf(*main_).h == h; }, 30s))
        << "the main window at " << D().RootRectOf(*main_).Text() << " does not fill the screen of " << size;
    EXPECT_TRUE(WaitFor([&] { return static_cast<bool>(clearOfTheBoxes(size)); }, 30s));
    EXPECT_TRUE(clearOfTheBoxes("on the screen of " + size));
    EXPECT_TRUE(StaysAbove(*page, *graph, "the index page on the screen of " + size))
        << Shot("index-page-under-the-graph");
    EXPECT_TRUE(KeyLandsIn(page, "Shift_L", "the index page on the screen of " + size));
  }
}

// The closing screen, Style and the help, each made on the screen of 1280 x
// 1024, shown again after the screen was made 1024 x 768, and once more
// after it was made 1280 x 1024 again: each is sized for the screen it shows
// on, every time. The closing screen and Style cover the screen, the closing
// screen's Exit, Return and Help stand at its foot on the screen, Style's
// panel stands in its middle, and the help fills the screen. The view bar
// does not lie over the closing screen (its buttons would do nothing
// there): its place shows the closing screen, and a click there opens
// nothing. After each step a key lands in the window shown, and in the
// program once it goes.
TEST_F(ScreenSize, WindowsShownAgainAreSizedForTheScreenTheyShowOn) {
#ifndef QX_DESKTOP_RANDR
  GTEST_SKIP() << "the desktop test was built without RandR (libxrandr-dev)";
#endif
  TCloseNewWindows leftovers;
  ASSERT_EQ(D().Screen().w, 1280);
  const auto covers = [](Window w, const Rect& screen, const std::string& what) -> ::testing::AssertionResult {
    // (Bounded: a window manager frames and places a window a moment after it maps.)
    WaitFor([&] { return SameRect(D().FrameRectOf(w), screen, 0); }, 10s);
    const Rect f = D().FrameRectOf(w);
    if (SameRect(f, screen, 0)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " at " << f.Text() << " does not cover the screen " << screen.Text()
                                         << Shot("sized-" + SafeName(what));
  };
  struct Shown {
    std::string what;
    std::function<std::optional<Window>()> open;
    std::function<void(Window, const Rect& screen)> check;
  };
  const std::vector<Shown> windows{
      {"the closing screen", [&] { return OpenClosingScreen().window; },
       [&](Window w, const Rect& screen) {
         EXPECT_TRUE(covers(w, screen, "the closing screen"));
         // Exit, Return and Help at its foot, on the screen.
         std::vector<Rect> buttons;
         D().WaitPixels(
             [&](const Image& img) {
               buttons.clear();
               for (const Rect& b : Clusters(img, {screen.x, screen.Bottom() - 24, screen.w, 1}, true, 4,
                                             [](std::uint32_t px) { return Luma(px) > 60; }))
                 if (b.w >= 30) buttons.push_back(b);
               return buttons.size() == 3;
             },
             30s);
         EXPECT_EQ(buttons.size(), 3u) << "the closing screen's Exit, Return and Help are not at the screen's foot"
                                       << Shot("closing-screen-buttons");
         // No view bar over it; a click where the bar's object editor
         // button stood opens nothing.
         const Rect bar = D().RootRectOf(*bar_);
         // (Its credits scroll: the screen is read as it is, never waited
         // still.)
         EXPECT_FALSE(StacksAbove(*bar_, w)) << "the view bar lies over the closing screen";
         EXPECT_TRUE(ViewBarButtons(D().Grab(), bar).empty())
             << "the view bar's buttons show over the closing screen" << Shot("closing-screen-view-bar");
         D().MoveTo(bar.Right() - 57, bar.CentreY());
         D().Click(bar.Right() - 57, bar.CentreY());
         SettleProgram();
         EXPECT_FALSE(D().FindNamed([](const std::string& n) { return n == "Object Editor"; }))
             << "a click where the view bar stood opened the object editor";
         EXPECT_TRUE(D().Viewable(w)) << "a click where the view bar stood put the closing screen away";
       }},
      {"Style",
       [&]() -> std::optional<Window> {
         auto setup = OpenMenu(1, "Setup");
         if (!setup) return std::nullopt;
         const std::vector<Window> known = D().NamedWindows();
         ChooseRow(*setup, 6, "Lines Styles");
         return WaitNew(known, "Style", 30s);
       },
       [&](Window w, const Rect& screen) {
         EXPECT_TRUE(covers(w, screen, "Style"));
         // Its panel (its edges and what it holds) in the middle of the screen.
         const Image img = WaitPaintedWindow(w);
         const Rect area{screen.x, screen.y + 40, screen.w, screen.h - 40};
         const Rect xs = Union(Clusters(img, area, true, 400, Dark)), ys = Union(Clusters(img, area, false, 400, Dark));
         const Rect panel{xs.x, ys.y, xs.w, ys.h};
         EXPECT_NEAR(panel.CentreX(), screen.CentreX(), 12) << "Style's panel at " << panel.Text() << Shot("style-off");
         EXPECT_NEAR(panel.CentreY(), screen.CentreY(), 12) << "Style's panel at " << panel.Text() << Shot("style-off");
       }},
      {"the help (F1 on the main window)",
       [&]() -> std::optional<Window> {
         if (!ClickMainWindow(*main_, mainRect_)) return std::nullopt;
         const std::vector<Window> known = D().NamedWindows();
         D().Key("F1");
         return WaitNewWindow(known, 30s, [](const std::string& n) { return NameHas(n, "Help System"); });
       },
       [&](Window w, const Rect& screen) { EXPECT_TRUE(covers(w, screen, "the help")); }},
  };
  for (const std::pair<int, int>& size2 : {std::pair{1280, 1024}, std::pair{1024, 768}, std::pair{1280, 1024}}) {
    const int sw = size2.first, sh = size2.second;
    const std::string size = std::to_string(sw) + " x " + std::to_string(sh);
    SCOPED_TRACE("the screen " + size);
    if (D().Screen().w != sw) {
      ASSERT_TRUE(SetSize(sw, sh));
      EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w == sw && D().RootRectOf(*main_).h == sh; }, 30s));
      D().WaitStill(30s);
      mainRect_ = D().RootRectOf(*main_);
      barRect_ = D().RootRectOf(*bar_);
    }
    const Rect screen = D().Screen();
    for (const Shown& shown : windows) {
      SCOPED_TRACE(shown.what);
      const std::optional<Window> w = shown.open();
      ASSERT_TRUE(w) << shown.what << " did not show; windows:\n" << D().WindowList();
      ASSERT_TRUE(TakesTheKeys(w, shown.what));
      shown.check(*w, screen);
      D().Key("Shift_L");
      SettleProgram();
      EXPECT_TRUE(TakesTheKeys(w, shown.what + " after a key typed"));
      D().Key("Escape");
      EXPECT_TRUE(D().WaitGone(*w, 30s)) << "Escape did not put " << shown.what << " away";
      EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", "after " + shown.what + " went"));
    }
  }
}

// The screen made smaller (1024 x 768) and larger again (1280 x 1024) while
// the closing screen or Style shows, each laid out for the new size as when
// it opens at that size, over the program's other windows: the closing
// screen's credits, having first scrolled at the old size, their panel
// framed and the names scrolling centred across its width (judged with the
// program held, so that the credits do not run out meanwhile), its Exit,
// Return and Help at its new foot, its exit options (its Help) showing as
// the screen changes 50 pixels inside the credits' new panel; Style's panel
// in its middle. Each road
// back into the program (the closing screen's "Return", Escape and Alt+F4,
// which act as it, and Style's Escape) finds the view bar on the main
// window's caption as the screen is now: at its right end, clear of its
// roll-up, minimise, maximise and close boxes; its index-page button brings
// the index page forward with the keys. After each step a key lands where
// it belongs.
TEST_F(ScreenSize, WhatShowsAsTheScreenChangesFollowsItAndEveryRoadBackFindsTheViewBarOnTheMainCaption) {
#ifndef QX_DESKTOP_RANDR
  GTEST_SKIP() << "the desktop test was built without RandR (libxrandr-dev)";
#endif
  TCloseNewWindows leftovers;
  ASSERT_EQ(D().Screen().w, 1280);
  // The credits laid out for the screen, judged on pictures taken with the
  // program held; it runs on between them.
  const auto credits = [](Window, const Rect& screen) {
    ::testing::AssertionResult laidOut = ::testing::AssertionFailure() << "not judged";
    Image last;
    WaitFor(
        [&] {
          const HeldProgram held;
          if (!held.Held()) return false;
          last = D().Grab();
          laidOut = CreditsLaidOutFor(last, screen);
          return static_cast<bool>(laidOut);
        },
        30s);
    if (!laidOut) {
      const std::string name = "credits-" + std::to_string(screen.w) + "x" + std::to_string(screen.h);
      last.WritePng(g_out + "/" + name + ".png");
      laidOut << " (the screen as judged: " << name << ".png)";
    }
    EXPECT_TRUE(laidOut);
  };
  const auto closingScreen = [&]() -> std::optional<Window> {
    const ClosingScreen closing = OpenClosingScreen();
    if (closing.buttons.size() != 3) return std::nullopt;
    return closing.window;
  };
  // The closing screen's Exit, Return or Help (0, 1, 2) clicked where it
  // stands now, at the closing screen's foot.
  const auto click = [](Window w, std::size_t which) {
    const Rect r = D().RootRectOf(w);
    std::vector<Rect> buttons;
    D().WaitPixels(
        [&](const Image& img) {
          buttons.clear();
          for (const Rect& b :
               Clusters(img, {r.x, r.Bottom() - 24, r.w, 1}, true, 4, [](std::uint32_t px) { return Luma(px) > 60; }))
            if (b.w >= 30) buttons.push_back(b);
          return buttons.size() == 3;
        },
        30s);
    ASSERT_EQ(buttons.size(), 3u) << "the closing screen shows no Exit, Return and Help at its foot "
                                  << Shot("closing-screen-buttons");
    D().MoveTo(buttons[which].CentreX(), buttons[which].CentreY());
    D().Click(buttons[which].CentreX(), buttons[which].CentreY());
  };
  struct Road {
    std::string name;
    std::function<std::optional<Window>()> open;
    // What shows judged at the screen's old size and at its new size.
    std::function<void(Window, const Rect& screen)> before, after;
    std::function<void(Window)> leave;
    // The closing screen's exit options show (by its Help) while the screen
    // changes, and go by Escape before it is judged.
    bool options = false;
  };
  const std::vector<Road> roads{
      {"the closing screen's \"Return\", the exit options shown as the screen changed", closingScreen, credits, credits,
       [&](Window w) { click(w, 1); }, true},
      {"Escape on the closing screen", closingScreen, credits, credits, [](Window) { D().Key("Escape"); }},
      {"Alt+F4 on the closing screen", closingScreen, {}, {}, [](Window) { D().Key("F4", {"Alt_L"}); }},
      {"Style's Escape",
       [&]() -> std::optional<Window> {
         auto setup = OpenMenu(1, "Setup");
         if (!setup) return std::nullopt;
         const std::vector<Window> known = D().NamedWindows();
         ChooseRow(*setup, 6, "Lines Styles");
         return WaitNew(known, "Style", 30s);
       },
       {},
       [](Window, const Rect& screen) {
         // Its panel (its edges and what it holds) in the middle of the
         // screen, nothing over it.
         Rect panel;
         const bool centred = WaitFor(
             [&] {
               const Image img = D().WaitStill(30s);
               const Rect area{screen.x, screen.y + 40, screen.w, screen.h - 40};
               const Rect xs = Union(Clusters(img, area, true, 400, Dark));
               const Rect ys = Union(Clusters(img, area, false, 400, Dark));
               panel = Rect{xs.x, ys.y, xs.w, ys.h};
               return std::abs(panel.CentreX() - screen.CentreX()) <= 12 &&
                      std::abs(panel.CentreY() - screen.CentreY()) <= 12;
             },
             30s);
         EXPECT_TRUE(centred) << "Style's panel at " << panel.Text() << " on the screen " << screen.Text()
                              << Shot("style-after-the-change");
       },
       [](Window) { D().Key("Escape"); }},
  };
  for (const Road& road : roads)
    for (const std::pair<int, int>& size2 : {std::pair{1024, 768}, std::pair{1280, 1024}}) {
      const int sw = size2.first, sh = size2.second;
      const std::string size = std::to_string(sw) + " x " + std::to_string(sh);
      SCOPED_TRACE(road.name + ", the screen made " + size);
      const std::optional<Window> w = road.open();
      ASSERT_TRUE(w) << "did not show; windows:\n" << D().WindowList();
      ASSERT_TRUE(TakesTheKeys(w, "before the screen changed"));
      if (road.before) road.before(*w, D().Screen());
      ASSERT_FALSE(HasFailure());
      std::optional<Window> options;
      if (road.options) {
        const std::vector<Window> known = D().NamedWindows();
        click(*w, 2);
        options = WaitNew(known, "Save / Exit Options", 30s);
        ASSERT_TRUE(TakesTheKeys(options, "the exit options"));
      }
      ASSERT_TRUE(SetSize(sw, sh));
      const Rect screen = D().Screen();
      if (options) {
        // 50 pixels inside the credits' panel (above the buttons' 48) on
        // each side.
        const Rect place{screen.x + 50, screen.y + 50, screen.w - 100, screen.h - 48 - 100};
        EXPECT_TRUE(WaitFor([&] { return SameRect(D().FrameRectOf(*options), place, 0); }, 10s))
            << "the exit options at " << D().FrameRectOf(*options).Text() << ", not at " << place.Text()
            << Shot("exit-options-" + std::to_string(sw));
        D().Key("Shift_L");
        SettleProgram();
        EXPECT_TRUE(TakesTheKeys(options, "the exit options after a key typed"));
        D().Key("Escape");
        ASSERT_TRUE(D().WaitGone(*options, 30s)) << "Escape did not put the exit options away";
        ASSERT_TRUE(TakesTheKeys(w, "the closing screen after the exit options went"));
      }
      EXPECT_TRUE(WaitFor([&] { return SameRect(D().FrameRectOf(*w), screen, 0); }, 30s))
          << "at " << D().FrameRectOf(*w).Text() << ", not over the screen " << screen.Text();
      if (road.after) road.after(*w, screen);
      ASSERT_TRUE(D().Viewable(*w)) << "went before it was left";
      // (The credits scroll: the program is settled, the screen never
      // waited still.)
      D().Key("Shift_L");
      SettleProgram();
      EXPECT_TRUE(TakesTheKeys(w, "after a key typed on the screen of " + size));
      road.leave(*w);
      ASSERT_TRUE(D().WaitGone(*w, 30s)) << "did not go";
      EXPECT_TRUE(KeyLandsInTheProgram("Shift_L", "back in the program"));
      EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*main_).w == sw && D().RootRectOf(*main_).h == sh; }, 30s));
      mainRect_ = D().RootRectOf(*main_);
      // The view bar at the right end of the main window's caption, clear
      // of its four boxes.
      const auto onTheCaption = [&]() -> ::testing::AssertionResult {
        const Image img = D().WaitStill(30s);
        const Rect bar = D().RootRectOf(*bar_);
        const std::vector<Rect> boxes = CaptionBoxesOf(img, mainRect_);
        if (boxes.size() < 4)
          return ::testing::AssertionFailure() << "the main window's caption shows " << boxes.size()
                                               << " of its 4 boxes (the view bar at " << bar.Text() << ")";
        for (const Rect& b : boxes)
          if (!b.Intersect(bar).Empty())
            return ::testing::AssertionFailure()
                   << "the view bar at " << bar.Text() << " covers the caption's box at " << b.Text();
        if (bar.Right() < boxes.front().x - 60 || bar.y > mainRect_.y + 30)
          return ::testing::AssertionFailure() << "the view bar at " << bar.Text()
                                               << " stands away from the caption's boxes at " << boxes.front().Text();
        return ::testing::AssertionSuccess();
      };
      WaitFor([&] { return static_cast<bool>(onTheCaption()); }, 10s);
      EXPECT_TRUE(onTheCaption()) << Shot("view-bar-after-" + SafeName(road.name) + "-" + std::to_string(sw));
      // Its index-page button answers.
      barRect_ = D().RootRectOf(*bar_);
      auto page = ShowIndexPageByItsButton();
      EXPECT_TRUE(TakesTheKeys(page, "the index page brought forward by the view bar's button"));
      EXPECT_TRUE(KeyLandsIn(page, "Shift_L", "the index page"));
    }
}
