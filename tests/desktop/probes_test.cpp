// The desktop test: small programs of the build on the desktop: the grid between two programs, its editors in a dialog
// and every editor kind on a program's form (Tab out of each, with and without goTabs and with the grid alone, Tab
// round the rows, a typed key in place of the text), its hints (at the screen's edge, clicks and drags under them, none
// over an open editor, gone by every road off their cell), a decorated window's task-bar entry.
#include "tests/desktop/grid_probes.h"

#include <X11/Xutil.h>

namespace {

// ---- a window's own entry in the task bar ---------------------------------------------


// Whether the window's state, as the window system keeps it, leaves it out
// of the task bar.
bool SkipsTaskbar(Window w) {
  const std::vector<std::string> state = D().AtomsOf(w, "_NET_WM_STATE");
  return std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR") != state.end();
}

// The decorator's task-bar option: on, the window has an entry of its own;
// turned off again, the window is left out of the task bar.
class TaskBarEntry : public ProgramPerTest {};

// ---- the persistence setup dialog as a program's first window ----------------------------

// The dialog stands in the screen's middle by its frame, also as the first
// window a window manager frames for its program, and Escape ends it as
// cancelled.
class SetupDialogFirst : public ProgramPerTest {};

}  // namespace

TEST_F(TaskBarEntry, TheDecoratorsOptionSetsTheWindowsTaskBarState) {
  Session::Get().StartProbe(QX_TASK_BAR_PROBE, "task-bar");
  const std::optional<Window> w = D().WaitNamed("Task Bar Probe", 30s);
  ASSERT_TRUE(w) << "the probe showed no window; windows:\n" << D().WindowList();
  EXPECT_FALSE(SkipsTaskbar(*w));
  // Each click on the window's button turns the option over; the window
  // leaves the screen and comes back meanwhile.
  for (const bool skips : {false, true, false}) {
    WaitPaintedWindow(*w);
    const Rect r = D().RootRectOf(*w);
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Click(r.CentreX(), r.CentreY());
    EXPECT_TRUE(WaitFor([&] { return D().Viewable(*w) && SkipsTaskbar(*w) == skips; }, 30s))
        << (skips ? "the window is not left out of the task bar" : "the window is still left out of the task bar");
  }
}

// ---- a grid cell dragged to a grid of another program ------------------------------------

// Two grids in two processes of their own (the probe): a cell dragged from
// the first onto a grid that takes pasted text arrives whole there, and
// leaves the first as a move; dragged onto a grid that stores nothing, the
// drop is refused and the first keeps its cell.

TEST_F(GridProbes, ACellArrivesWholeAndAGridThatStoresNothingRefusesIt) {
  for (const std::string role : {"target", "keeper"}) {
    SCOPED_TRACE(role);
    std::optional<Window> src, dst;
    source_ = Start("source", "Grid Source", 40, 100, src);
    ASSERT_TRUE(src) << "the source probe showed no window; windows:\n" << D().WindowList();
    target_ = Start(role, "Grid Target", 600, 100, dst);
    ASSERT_TRUE(dst) << "the target probe showed no window; windows:\n" << D().WindowList();
    WaitPaintedWindow(*src);
    WaitPaintedWindow(*dst);
    const auto from = CellOnScreen(*src, "source", "2,3");
    const auto to = CellOnScreen(*dst, role, "2,4");
    ASSERT_GE(from.first, 0);
    ASSERT_GE(to.first, 0);
    ASSERT_EQ(State("source").cells["2,3"], "23");
    Drag(from, to);
    if (role == "target") {
      EXPECT_TRUE(WaitFor([&] { return State(role).cells["2,4"] == "23"; }, 20s))
          << "the cell did not arrive whole; the target heard: "
          << (State(role).events.empty() ? std::string("nothing") : State(role).events.back());
      EXPECT_EQ(State(role).events, (std::vector<std::string>{"drop 2,4 23\\r\\n"}));
      // The source took the drop as a move.
      EXPECT_TRUE(WaitFor([&] { return State("source").cells["2,3"].empty(); }, 20s));
      EXPECT_EQ(State("source").events, (std::vector<std::string>{"stop 2"}));
    } else {
      // Nothing to wait for: the drop was refused. The source's drag end
      // would have come with the release.
      std::this_thread::sleep_for(1500ms);
      EXPECT_TRUE(State(role).events.empty()) << State(role).events.front();
      EXPECT_EQ(State(role).cells["2,4"], "");
      EXPECT_EQ(State("source").cells["2,3"], "23") << "the source lost the cell the other program refused";
      EXPECT_TRUE(State("source").events.empty()) << State("source").events.front();
    }
    source_.Stop();
    target_.Stop();
    D().WaitGone(*src, 10s);
    D().WaitGone(*dst, 10s);
  }
}

// ---- the grid's editors in a dialog, from the keyboard -----------------------------------

// A dialog whose grid opens the grid's editors (the probe), driven with the
// keys: F2 then Alt+Down on a list cell drops the list and the dialog stays;
// Down and Return choose, a second Return writes the cell and the dialog
// still stays; a pop-up custom editor takes the letter that opened it, in
// place of the cell's text, and those typed after it; F4 on a date cell drops the calendar, Escape closes it alone.
TEST_F(GridProbes, TheGridsEditorsInADialogTakeTheKeysAndKeepTheDialog) {
  const fs::path statePath = dir_ / "editors.state";
  source_ = Child({QX_GRID_EDITOR_PROBE, "300", "200", statePath.string()}, Session::Get().Environment(dir_),
                  (dir_ / "editors.log").string(), dir_.string());
  const std::optional<Window> w = D().WaitNamed("Grid Editors", 30s);
  ASSERT_TRUE(w) << "the editors probe showed no window; windows:\n" << D().WindowList();
  WaitPaintedWindow(*w);
  const auto state = [&] { return ReadProbeState(statePath); };
  const auto is = [&](const std::string& key, const std::string& value) {
    return WaitFor([&] { return state().cells[key] == value; }, 10s);
  };
  ASSERT_TRUE(WaitFor([&] { return !state().at.empty(); }, 30s));
  const Rect r = D().RootRectOf(*w);
  const auto click = [&](const std::string& cell) {
    const auto at = state().at[cell];
    D().MoveTo(r.x + at.first, r.y + at.second);
    D().Click(r.x + at.first, r.y + at.second);
  };

  // The list cell.
  click("1,1");
  D().Key("F2");
  ASSERT_TRUE(is("combo", "1")) << "F2 opened no list combo";
  EXPECT_TRUE(is("comboFocus", "1"));
  D().Key("Down", {"Alt_L"});
  EXPECT_TRUE(is("list", "1")) << "Alt+Down dropped no list";
  EXPECT_EQ(state().cells["combo"], "1") << "the combo closed as its list dropped";
  EXPECT_EQ(state().cells["okFocus"], "0");
  D().Key("Down");
  D().Key("Return");
  EXPECT_TRUE(is("list", "0"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(state().cells["dialog"], "1") << "the Return that chose from the list ended the dialog";
  EXPECT_EQ(state().cells["combo"], "1") << "choosing from the list ended the edit";
  EXPECT_EQ(state().cells["combo text"], "green");
  D().Key("Return");
  EXPECT_TRUE(is("1,1", "green"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(state().cells["dialog"], "1");
  EXPECT_EQ(state().cells["accepted"], "0");

  // The pop-up custom editor.
  click("2,1");
  D().Type("qrs");
  EXPECT_TRUE(is("link text", "qrs")) << "the pop-up editor holds \"" << state().cells["link text"] << "\"";
  EXPECT_EQ(state().cells["popupActive"], "1");
  // A click on the next cell: the pop-up goes inactive and its edit ends.
  click("3,1");
  EXPECT_TRUE(is("2,1", "qrs"));

  // The date cell.
  D().Key("F2");
  ASSERT_TRUE(is("picker", "1")) << "F2 opened no date picker; focus " << state().cells["focus"] << ", active "
                                 << state().cells["active"] << ", cell 3,1 " << state().cells["3,1"];
  D().Key("F4");
  EXPECT_TRUE(is("calendar", "1")) << "F4 dropped no calendar";
  D().Key("Escape");
  EXPECT_TRUE(is("calendar", "0"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(state().cells["picker"], "1") << "Escape in the calendar ended the edit";
  EXPECT_EQ(state().cells["dialog"], "1");
}

// ---- every editor kind of the grid on a program's form; hints over the cells -------------

namespace {

std::vector<KindRow> EveryKindRow(const std::string& date, const std::string& time) {
  // The kinds a typed key opens get several keys, typed faster than the
  // editor opens: each lands in it, in the order typed.
  return {{0, "xyz", "xyz"},  {1, "12", "12"},    {2, "bcd", "bcd"},     {3, "{F2}", "red"}, {4, "xyz", "xyz"},
          {5, "{F2}", "box"}, {6, "{F2}", date},  {7, "{F2}", date},     {8, "{F2}", time},  {9, "{F2}", "push"},
          {10, "x", "none"},  {11, "345", "345"}, {12, "345", "345"},    {13, "789", "789"}, {14, "xyz", "XYZ"},
          {15, "xyz", "Xyz"}, {16, "xyz", "xyz"}, {17, "987", "987 kg"}, {18, "XYZ", "xyz"}, {19, "xyz", "XYZ"},
          {20, "12", "12"},   {21, "{F2}", time}, {22, "{F2}", date},    {23, "345", "345"}, {24, "789", "789"},
          {25, "cde", "cde"}, {26, "xyz", "xyz"}};
}

}  // namespace

// A program's form whose grid (without goTabs) opens every editor kind, one
// a row, driven with real keys: letters typed on a cell, faster than the
// editor opens, open its editor with them in place of the cell's text, in
// the order typed (kinds that take no typed character open with F2), Tab
// leaves the editor for the line edit after
// the grid with the value in the cell, and the next letter typed arrives in
// that line edit.
TEST_F(GridProbes, EveryCellEditorTakesATypedKeyAndTabLeavesItForTheNextControl) {
  const fs::path statePath = dir_ / "kinds.state";
  const std::optional<Window> w = StartEditors({"kinds"}, "Grid Editor Kinds", 300, 100, statePath);
  ASSERT_TRUE(w) << "the kinds probe showed no window; windows:\n" << D().WindowList();
  const ProbeForm f{statePath, D().RootRectOf(*w), source_.Pid()};
  const ProbeState first = f.State();
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (const KindRow& k : EveryKindRow(first.cells.at("1,7"), first.cells.at("1,9"))) {
    SCOPED_TRACE("kind " + std::to_string(k.kind));
    const std::string cell = "1," + std::to_string(k.kind + 1);
    ASSERT_TRUE(f.Enter(k.kind));
    ASSERT_TRUE(f.Open(k)) << "no editor took the keys";
    D().Key("Tab");
    EXPECT_TRUE(f.Is("focusName", "next"))
        << "Tab left the keys on " << f.State().cells["focus"] << " \"" << f.State().cells["focusName"] << "\"";
    EXPECT_TRUE(f.Is(cell, k.kept)) << "the cell holds \"" << f.State().cells[cell] << "\"";
    EXPECT_TRUE(f.Is("editor", "0")) << "the editor stayed open";
    const std::string letter(1, letters[static_cast<std::size_t>(k.kind) % letters.size()]);
    D().Type(letter);
    EXPECT_TRUE(f.Is("next", letter)) << "the letter typed after Tab: the line edit holds \"" << f.State().cells["next"]
                                      << "\", the keys are on " << f.State().cells["focus"];
  }
}

// The same grid with goTabs, and alone on its form: Tab from the text
// editor, a spin, an editor link in place and the rich-text editor ends the
// edit with the value kept and leaves the keys with the grid: with goTabs on
// the next cell (a letter typed there is its new text; Tab there goes round
// to the next row, Shift+Tab back), alone on the cell (an arrow key then
// moves the grid's cursor).
TEST_F(GridProbes, TabFromAnEditorKeepsTheKeysInTheGridWithGoTabsAndAlone) {
  const std::vector<KindRow> kinds = {{0, "x", "x"}, {1, "7", "7"}, {25, "c", "c"}, {26, "x", "x"}};
  for (const std::string variant : {"tabs", "alone"}) {
    SCOPED_TRACE(variant);
    const fs::path statePath = dir_ / ("kinds-" + variant + ".state");
    const std::optional<Window> w = StartEditors({"kinds", variant}, "Grid Editor Kinds", 300, 100, statePath);
    ASSERT_TRUE(w) << "the kinds probe showed no window; windows:\n" << D().WindowList();
    const ProbeForm f{statePath, D().RootRectOf(*w)};
    for (const KindRow& k : kinds) {
      SCOPED_TRACE("kind " + std::to_string(k.kind));
      const std::string row = std::to_string(k.kind + 1);
      ASSERT_TRUE(f.Enter(k.kind));
      ASSERT_TRUE(f.Open(k)) << "no editor took the keys";
      D().Key("Tab");
      EXPECT_TRUE(f.Is("1," + row, k.kept)) << "the cell holds \"" << f.State().cells["1," + row] << "\"";
      if (variant == "tabs") {
        EXPECT_TRUE(f.Is("current", "2," + row));
        D().Type("w");
        D().Key("Return");
        EXPECT_TRUE(f.Is("2," + row, "w")) << "the letter typed after Tab; the keys are on " << f.State().cells["focus"]
                                           << ", the cell holds \"" << f.State().cells["2," + row] << "\"";
        // Tab on the row's last cell goes on to the next row's first (from
        // the last row round to the first), Shift+Tab back; the grid keeps
        // the keys.
        const std::string next = k.kind == 26 ? "1" : std::to_string(k.kind + 2);
        D().Key("Tab");
        EXPECT_TRUE(f.Is("current", "1," + next)) << "Tab on the last column went to " << f.State().cells["current"];
        D().Key("Tab", {"Shift_L"});
        EXPECT_TRUE(f.Is("current", "2," + row)) << "Shift+Tab went to " << f.State().cells["current"];
        EXPECT_TRUE(f.Is("focusName", "grid")) << "the keys went to " << f.State().cells["focus"];
      } else {
        EXPECT_TRUE(f.Is("focusName", "grid")) << "Tab left the keys on " << f.State().cells["focus"];
        EXPECT_TRUE(f.Is("editor", "0")) << "the editor stayed open";
        EXPECT_TRUE(f.Is("textEditor", "0")) << "the text editor stayed open";
        const bool last = k.kind == 26;
        D().Key(last ? "Up" : "Down");
        EXPECT_TRUE(f.Is("current", "1," + std::to_string(last ? k.kind : k.kind + 2)))
            << "the grid did not take the next key";
      }
    }
    source_.Stop();
    D().WaitGone(*w, 10s);
  }
}

namespace {

// The hints' colour (the system's hint background).
constexpr std::uint32_t kHintColour = 0xFFFFE1;

// The share of an area's pixels that show a colour.
double ShareOf(const Image& img, const Rect& area, std::uint32_t colour) {
  const Rect r = area.Intersect({0, 0, img.Width(), img.Height()});
  if (r.Empty()) return 0;
  int n = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) n += img.At(x, y) == colour ? 1 : 0;
  return static_cast<double>(n) / (r.w * r.h);
}

// Another window takes the keys, as a program that brings its window
// forward does (through the window manager where one runs).
void GiveTheKeysTo(Window w) {
  Display* dpy = D().Dpy();
  if (WithWm()) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // as a pager asks: the window manager obeys
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, D().Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
  }
  XFlush(dpy);
}

}  // namespace

// Hints over the cells under a resting pointer, on a form at the screen's
// right edge: the last column's long hint stands whole on the screen; a
// click under a hint enters the cell; a drag begun under one selects the
// cells it goes over; no hint comes up over an open editor (a long text's,
// or every cell's with the editor always open), so a click there places
// the caret and the letter typed next goes into the text; nor the long
// text's hint over an editor open on the next cell.
TEST_F(GridProbes, HintsStayOnTheScreenAndNeverStandOverAnOpenEditor) {
  const fs::path statePath = dir_ / "hints.state";
  const Rect screen = D().Screen();
  const std::optional<Window> w = StartEditors({"hints"}, "Grid Hints", screen.w - 420, 200, statePath);
  ASSERT_TRUE(w) << "the hints probe showed no window; windows:\n" << D().WindowList();
  ProbeForm f{statePath, D().RootRectOf(*w)};
  const std::string longText = f.State().cells["a 1,1"];
  // The pointer comes to rest at a point: a last step onto it, then the hint
  // event comes (counted by the probe) or a hint shows.
  const auto restAt = [&](const std::string& key, const std::string& grid) {
    const int before = std::atoi(f.State().cells["hint events " + grid].c_str());
    const auto [x, y] = f.OnScreen(key);
    D().MoveTo(x - 3, y);
    D().MoveTo(x, y);
    return WaitFor([&] { return std::atoi(f.State().cells["hint events " + grid].c_str()) > before; }, 10s);
  };

  // The last column's hint at the screen's edge.
  ASSERT_TRUE(restAt("top a 4,2", "a"));
  ASSERT_TRUE(f.Is("hint a", "1")) << "no hint over the last column's long text";
  {
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(f.State().cells["hint rect a"].c_str(), "%d %d %d %d", &x, &y, &width, &height), 4);
    ASSERT_GT(f.OnScreen("top a 4,2").first + width, screen.Right()) << "the hint would fit anyway";
    EXPECT_GE(x, 0);
    EXPECT_LE(x + width, screen.Right()) << "the hint runs past the screen's right edge";
  }

  // A click under a hint enters the cell.
  ASSERT_TRUE(restAt("top a 1,3", "a"));
  ASSERT_TRUE(f.Is("hint a", "1")) << "no hint over the long cell";
  ASSERT_NE(f.State().cells["current a"], "1,3");
  {
    const auto [x, y] = f.OnScreen("top a 1,3");
    D().Click(x, y);
  }
  EXPECT_TRUE(f.Is("current a", "1,3")) << "the click under the hint did not enter the cell; current "
                                        << f.State().cells["current a"];
  EXPECT_TRUE(f.Is("hint a", "0"));

  // A drag from under a hint.
  ASSERT_TRUE(restAt("top a 1,1", "a"));
  ASSERT_TRUE(f.Is("hint a", "1"));
  {
    const auto [x0, y0] = f.OnScreen("top a 1,1");
    const auto [x1, y1] = f.OnScreen("a 4,1");
    D().Press(1);
    for (int i = 1; i <= 10; ++i) {
      D().MoveTo(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10);
      std::this_thread::sleep_for(30ms);
    }
    D().Release(1);
  }
  EXPECT_TRUE(f.Is("selection a", "1,1,4,1"))
      << "the drag from under the hint selected " << f.State().cells["selection a"];

  // The long text's editor open under the pointer.
  {
    const auto [x, y] = f.OnScreen("a 2,3");
    D().MoveTo(x, y);
    D().Click(x, y);
  }
  ASSERT_TRUE(f.Is("current a", "2,3"));
  D().Key("Left");
  D().Key("F2");
  ASSERT_TRUE(f.Is("editor a", "1")) << "F2 opened no editor";
  D().Key("Home");
  // Each editor open under the resting pointer: the long text's, and grid
  // b's always open one; the click there and the letter typed after it.
  const struct {
    const char* grid;
    std::string cell, text, letter;
  } editors[] = {{"a", "1,3", longText, "Z"}, {"b", "1,1", "text", "W"}};
  for (const auto& e : editors) {
    SCOPED_TRACE(e.grid);
    const std::string g = e.grid;
    if (g == "b") {
      const auto [x, y] = f.OnScreen("b 1,1");
      D().MoveTo(x, y);
      D().Click(x, y);
      ASSERT_TRUE(f.Is("editor b", "1")) << "grid b shows no editor";
    }
    ASSERT_TRUE(restAt("top " + g + " " + e.cell, g)) << "no hint event came";
    EXPECT_EQ(f.State().cells["hint " + g], "0") << "a hint over the open editor";
    const auto [x, y] = f.OnScreen("top " + g + " " + e.cell);
    D().Click(x, y);
    D().Type(e.letter);
    D().Key("Return");
    EXPECT_TRUE(WaitFor([&] { return f.State().cells[g + " " + e.cell].size() == e.text.size() + 1; }, 10s))
        << "the cell holds \"" << f.State().cells[g + " " + e.cell] << "\"";
    EXPECT_NE(f.State().cells[g + " " + e.cell].find(e.letter), std::string::npos);
  }

  // An editor open beside the long text: the text's hint, which would run
  // over it, does not come, and the letter typed shows in the editor.
  {
    const auto [x, y] = f.OnScreen("a 2,3");
    D().MoveTo(x, y);
    D().Click(x, y);
  }
  ASSERT_TRUE(f.Is("current a", "2,3"));
  D().Key("F2");
  ASSERT_TRUE(f.Is("editor a", "1")) << "F2 opened no editor";
  ASSERT_TRUE(restAt("top a 1,3", "a")) << "no hint event came";
  EXPECT_EQ(f.State().cells["hint a"], "0") << "a hint over the open editor beside";
  {
    const auto [x, y] = f.OnScreen("a 2,3");
    const Rect editor{x - 30, y - 6, 60, 12};
    EXPECT_LT(ShareOf(D().WaitStill(editor, 10s), editor, kHintColour), 0.05)
        << "the hint covers the editor" << Shot("hint-over-editor");
  }
  D().Type("R");
  D().Key("Return");
  EXPECT_TRUE(f.Is("a 2,3", "R")) << "the cell holds \"" << f.State().cells["a 2,3"] << "\"";
}

namespace {

// A plain window of another program (the test's own), shown away from the
// probe's windows, beneath them, until a road brings it over a cell.
class AnotherProgramsWindow {
 public:
  AnotherProgramsWindow(int x, int y, int w, int h) {
    Display* dpy = D().Dpy();
    window_ =
        XCreateSimpleWindow(dpy, D().Root(), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, 0, 0x204060);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = w;
    hints.height = h;
    XSetWMNormalHints(dpy, window_, &hints);
    XStoreName(dpy, window_, "Another Program");
    XMapWindow(dpy, window_);
    XLowerWindow(dpy, window_);
    XSync(dpy, False);
  }
  ~AnotherProgramsWindow() {
    XDestroyWindow(D().Dpy(), window_);
    XSync(D().Dpy(), False);
  }
  AnotherProgramsWindow(const AnotherProgramsWindow&) = delete;
  AnotherProgramsWindow& operator=(const AnotherProgramsWindow&) = delete;
  Window Id() const { return window_; }

 private:
  Window window_ = 0;
};

// A window moved as its program asks (through the window manager where one
// runs).
void MoveWindowAsAsked(Window w, int x, int y) {
  XMoveWindow(D().Dpy(), w, x, y);
  XSync(D().Dpy(), False);
}

// A window moved back where it stood (Home: its rectangle there), and there
// once the window manager and the programs have handled the move. A window
// manager may take the place asked for as its frame's: then asked again,
// less the frame's offset.
void MoveWindowBack(Window w, const Rect& home) {
  const Rect away = D().RootRectOf(w);
  const auto movedFrom = [w](const Rect& from) {
    return [w, from] {
      const Rect r = D().RootRectOf(w);
      return r.x != from.x || r.y != from.y;
    };
  };
  MoveWindowAsAsked(w, home.x, home.y);
  WaitFor(movedFrom(away), 10s);
  const Rect landed = D().RootRectOf(w);
  if (landed.x != home.x || landed.y != home.y) {
    MoveWindowAsAsked(w, 2 * home.x - landed.x, 2 * home.y - landed.y);
    WaitFor(movedFrom(landed), 10s);
  }
  const Rect back = D().RootRectOf(w);
  EXPECT_TRUE(back.x == home.x && back.y == home.y)
      << "the window stands at " << back.Text() << ", not at " << home.Text();
  D().Settle();
}

// A window moved over a point of the screen, so that the point lies well
// inside it, near its right edge, and raised over the windows there.
void RaiseWindowOver(Window w, std::pair<int, int> p) {
  MoveWindowAsAsked(w, p.first - 150, p.second - 60);
  D().Raise(w);
}

}  // namespace

// A cell's hint goes whenever the pointer leaves its cell, by every road,
// also where the pointer leaves in one step from under the hint (so that
// the grid is not told): onto the open editor of the next cell, out of the
// window onto the desktop, into the other grid, into another window, along
// the hint onto the next cell; where the cell leaves the resting pointer:
// the window moved, the program's other window or another program's
// window raised over the cell; and as the user turns to something else
// with the pointer still on the cell: a key typed into an open editor, the
// wheel turned, a button pressed, another window taking the keys, the
// window minimised. Each road starts from the pointer resting on a long
// text until its hint shows; the hint is judged by the screen's pixels.
TEST_F(GridProbes, AHintGoesWhenThePointerLeavesItsCellByEveryRoad) {
  const fs::path statePath = dir_ / "hint-roads.state";
  const Rect screen = D().Screen();
  const std::optional<Window> w = StartEditors({"hints"}, "Grid Hints", screen.w - 420, 200, statePath);
  ASSERT_TRUE(w) << "the hints probe showed no window; windows:\n" << D().WindowList();
  const std::optional<Window> other = D().WaitNamed("Grid Hints Other", 30s);
  ASSERT_TRUE(other) << "the probe's other window did not show";
  const AnotherProgramsWindow foreign(20, 20, 200, 120);
  ASSERT_TRUE(D().WaitNamed("Another Program", 30s)) << "the other program's window did not show";
  const Rect home = D().RootRectOf(*w), otherHome = D().RootRectOf(*other);
  const Rect foreignHome = D().RootRectOf(foreign.Id());
  const ProbeForm f{statePath, home};
  const auto at = [&](const std::string& key) { return f.OnScreen(key); };
  const auto moveTo = [](std::pair<int, int> p) { D().MoveTo(p.first, p.second); };
  // The cell with the long text is entered once, so that its window has the
  // keys and grid a shows its hints.
  D().Click(at("a 4,4").first, at("a 4,4").second);
  ASSERT_TRUE(f.Is("focusName", "a"));

  Rect hint;
  std::uint32_t hintColour = 0;
  // The pointer comes to rest under the place of a(1,1)'s hint; the hint
  // shows on the screen.
  const auto restForHint = [&]() -> ::testing::AssertionResult {
    const auto [x, y] = at("top a 1,1");
    D().MoveTo(x - 3, y);
    D().MoveTo(x, y);
    if (!f.Is("hint a", "1")) return ::testing::AssertionFailure() << "no hint came over a(1,1)";
    if (std::sscanf(f.State().cells["hint rect a"].c_str(), "%d %d %d %d", &hint.x, &hint.y, &hint.w, &hint.h) != 4)
      return ::testing::AssertionFailure() << "the probe gave no hint rectangle";
    bool held = false;
    const Image img = D().WaitPixels(
        [&](const Image& i) {
          const AreaColours c = ColoursOf(i, hint.Inset(2, 2));
          return c.DominantShare > 0.5 && c.Dominant != 0xFFFFFF && Luma(c.Dominant) > 200;
        },
        10s, &held);
    if (!held) return ::testing::AssertionFailure() << "the hint does not show on the screen" << Shot("hint-not-drawn");
    hintColour = ColoursOf(img, hint.Inset(2, 2)).Dominant;
    return ::testing::AssertionSuccess();
  };

  const struct Road {
    const char* what;
    bool wmOnly;
    std::function<void()> go;
  } roads[] = {
      {"one step onto the open editor of the next cell", false, [&] { moveTo(at("a 1,2")); }},
      {"a key typed into that editor", false, [&] { D().Type("Q"); }},
      {"one step out of the window onto the desktop", false, [&] { D().MoveTo(100, screen.h - 100); }},
      {"one step into the other grid", false, [&] { moveTo(at("b 2,2")); }},
      {"one step into another window", false,
       [&] {
         const Rect o = D().RootRectOf(*other);
         D().MoveTo(o.CentreX(), o.CentreY() + 20);
       }},
      {"along the hint onto the next cell", false, [&] { moveTo(at("top a 3,1")); }},
      {"the window moved from under the resting pointer, which stays over the grid", false,
       [&] { MoveWindowAsAsked(*w, home.x, home.y - 100); }},
      {"the program's other window raised over the cell", false, [&] { RaiseWindowOver(*other, at("top a 1,1")); }},
      {"another program's window raised over the cell", false, [&] { RaiseWindowOver(foreign.Id(), at("top a 1,1")); }},
      {"the wheel turned", false, [&] { D().Click(at("top a 1,1").first, at("top a 1,1").second, 5); }},
      {"the right button pressed", false, [&] { D().Click(at("top a 1,1").first, at("top a 1,1").second, 3); }},
      {"another window taking the keys", false, [&] { GiveTheKeysTo(*other); }},
      {"the window minimised", true, [&] { D().Iconify(*w); }},
  };
  for (const Road& road : roads) {
    if (road.wmOnly && !WithWm()) continue;
    SCOPED_TRACE(road.what);
    const std::string name = road.what;
    if (name == "one step onto the open editor of the next cell") {
      // The editor of the cell below the long text, open.
      moveTo(at("a 1,2"));
      D().Click(at("a 1,2").first, at("a 1,2").second);
      ASSERT_TRUE(f.Is("current a", "1,2"));
      D().Key("F2");
      ASSERT_TRUE(f.Is("editor a", "1")) << "F2 opened no editor";
    }
    ASSERT_TRUE(restForHint());
    road.go();
    bool held = false;
    D().WaitPixels([&](const Image& i) { return ShareOf(i, hint, hintColour) < 0.05; }, 10s, &held);
    EXPECT_TRUE(held) << "the hint stays on the screen" << Shot("hint-stays");
    EXPECT_TRUE(f.Is("hint a", "0"));
    if (name == "a key typed into that editor") {
      // The key went into the editor the hint did not cover.
      D().Key("Return");
      EXPECT_TRUE(f.Is("a 1,2", "Q")) << "the cell holds \"" << f.State().cells["a 1,2"] << "\"";
    } else if (name == "the window moved from under the resting pointer, which stays over the grid") {
      // Back where it stood, for the roads after.
      MoveWindowBack(*w, home);
    } else if (name == "the program's other window raised over the cell") {
      MoveWindowBack(*other, otherHome);
    } else if (name == "another program's window raised over the cell") {
      MoveWindowBack(foreign.Id(), foreignHome);
    } else if (name == "another window taking the keys") {
      D().Type("k");
      EXPECT_TRUE(f.Is("other", "k")) << "the key went to " << f.State().cells["focusName"];
      D().Click(at("a 4,4").first, at("a 4,4").second);
      ASSERT_TRUE(f.Is("focusName", "a")) << "the click did not bring the keys back to grid a";
    }
  }
}

TEST_F(SetupDialogFirst, TheSetupDialogShownFirstStandsInTheScreensMiddle) {
  Session::Get().StartProbe(QX_SETUP_DIALOG_PROBE, "setup-dialog");
  const std::optional<Window> w = D().WaitNamed("Favourites Setup Dialog", 30s);
  ASSERT_TRUE(w) << "the probe showed no setup dialog; windows:\n" << D().WindowList();
  WaitPaintedWindow(*w);
  const Rect client = D().RootRectOf(*w), screen = D().Screen();
  // Framed by a window manager, the window is the dialog's client area; on
  // bare X it holds the frame the dialog draws itself.
  if (WithWm()) {
    EXPECT_EQ(client.w, 458);
    EXPECT_EQ(client.h, 324);
    EXPECT_TRUE(WaitFor([&] { return D().FrameRectOf(*w).h > client.h; }, 30s)) << "no frame came";
  }
  const Rect frame = D().FrameRectOf(*w);
  EXPECT_LE(std::abs(frame.CentreX() - screen.CentreX()), 2) << "frame " << frame.Text() << " on " << screen.Text();
  EXPECT_LE(std::abs(frame.CentreY() - screen.CentreY()), 2) << "frame " << frame.Text() << " on " << screen.Text();
  ASSERT_TRUE(TakesTheKeys(w, "the setup dialog"));
  D().Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return !Session::Get().ProgramRunning(); }, 30s)) << "Escape did not end the dialog";
  std::ifstream log(Session::RunFolder("setup-dialog") / "program.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("setup dialog ended: cancelled"), std::string::npos) << text;
}
