// The desktop test: small programs of the build on the desktop: the grid between two programs, its editors in a dialog
// and every editor kind on a program's form (Tab out of each, a typed key in place of the text, a click under a hint),
// a decorated window's task-bar entry.
#include "tests/desktop/desktop_fixture.h"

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

// ---- a grid cell dragged to a grid of another program ------------------------------------

// Two grids in two processes of their own (the probe): a cell dragged from
// the first onto a grid that takes pasted text arrives whole there, and
// leaves the first as a move; dragged onto a grid that stores nothing, the
// drop is refused and the first keeps its cell.

struct ProbeState {
  std::map<std::string, std::string> cells;  // "c,r" -> text
  std::map<std::string, std::pair<int, int>> at;
  std::vector<std::string> events;
};

ProbeState ReadProbeState(const fs::path& path) {
  ProbeState s;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("event ", 0) == 0) {
      s.events.push_back(line.substr(6));
    } else if (line.rfind("at ", 0) == 0) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      int x = 0, y = 0;
      if (std::sscanf(line.c_str() + eq + 1, "%d %d", &x, &y) == 2) s.at[line.substr(3, eq - 3)] = {x, y};
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      s.cells[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return s;
}

class GridProbes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
    dir_ = fs::path(g_out) / "run-grid-drag";
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "home");
  }
  void TearDown() override {
    source_.Stop();
    target_.Stop();
  }
  // Starts a probe and waits for its window and its first state.
  Child Start(const std::string& role, const std::string& title, int x, int y, std::optional<Window>& w) {
    const fs::path state = dir_ / (role + ".state");
    fs::remove(state);
    Child c({QX_GRID_DRAG_PROBE, role, title, std::to_string(x), std::to_string(y), state.string()},
            Session::Get().Environment(dir_), (dir_ / (role + ".log")).string(), dir_.string());
    w = D().WaitNamed(title, 30s);
    if (w) WaitFor([&] { return !ReadProbeState(state).at.empty(); }, 30s);
    return c;
  }
  // The screen point of a cell's centre in a probe's window.
  std::pair<int, int> CellOnScreen(Window w, const std::string& role, const std::string& cell) {
    const ProbeState s = ReadProbeState(dir_ / (role + ".state"));
    const auto it = s.at.find(cell);
    const Rect r = D().RootRectOf(w);
    if (it == s.at.end()) return {-1, -1};
    return {r.x + it->second.first, r.y + it->second.second};
  }
  void Drag(std::pair<int, int> from, std::pair<int, int> to) {
    D().MoveTo(from.first, from.second);
    D().Click(from.first, from.second);  // the cell is selected first
    std::this_thread::sleep_for(400ms);  // no double click of the next press
    D().MoveTo(from.first, from.second);
    D().Press(1);
    for (int i = 1; i <= 20; ++i) {
      D().MoveTo(from.first + (to.first - from.first) * i / 20, from.second + (to.second - from.second) * i / 20);
      std::this_thread::sleep_for(40ms);
    }
    // A few moves over the target, as a hand that stops there makes.
    for (int i = 0; i < 4; ++i) {
      D().MoveTo(to.first + (i % 2), to.second);
      std::this_thread::sleep_for(80ms);
    }
    D().Release(1);
  }
  ProbeState State(const std::string& role) { return ReadProbeState(dir_ / (role + ".state")); }

  fs::path dir_;
  Child source_, target_;
};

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

// ---- every editor kind of the grid on a program's form, and a click under a hint ---------

// A program's form whose grid (without goTabs) opens one editor kind per
// column, driven with real keys: a letter typed on a cell opens its editor
// with the letter in place of the cell's text (a drop-down list opens with
// F2), Tab leaves the editor for the line edit after the grid with the value
// in the cell, and the next letter typed arrives in that line edit. Then a
// long cell's hint, shown at the cell's top under the resting pointer: a
// click there enters the cell.
TEST_F(GridProbes, EveryCellEditorTakesATypedKeyAndTabLeavesItForTheNextControl) {
  const fs::path statePath = dir_ / "kinds.state";
  source_ = Child({QX_GRID_EDITOR_PROBE, "300", "200", statePath.string(), "kinds"}, Session::Get().Environment(dir_),
                  (dir_ / "kinds.log").string(), dir_.string());
  const std::optional<Window> w = D().WaitNamed("Grid Editor Kinds", 30s);
  ASSERT_TRUE(w) << "the kinds probe showed no window; windows:\n" << D().WindowList();
  WaitPaintedWindow(*w);
  const auto state = [&] { return ReadProbeState(statePath); };
  const auto is = [&](const std::string& key, const std::string& value) {
    return WaitFor([&] { return state().cells[key] == value; }, 10s);
  };
  ASSERT_TRUE(WaitFor([&] { return !state().at.empty(); }, 30s));
  const Rect r = D().RootRectOf(*w);
  const auto onScreen = [&](const std::string& key) {
    const auto at = state().at[key];
    return std::pair<int, int>{r.x + at.first, r.y + at.second};
  };

  struct Kind {
    const char* name;
    std::string cell;
    std::string open;  // typed, or a key name in braces
    std::string after;
    std::string letter;
  };
  // (The text editor last: it stays in its grid's edit mode when Tab takes
  // the keys away, and opens again on the next cell the grid goes to.)
  const Kind kinds[] = {
      {"spin", "2,1", "7", "7", "b"},
      {"combo with an edit", "3,1", "b", "b", "c"},
      {"drop-down list", "4,1", "{F2}", "red", "d"},
      {"ellipsis", "5,1", "x", "x", "e"},
      {"unit edit", "6,1", "9", "9 kg", "f"},
      {"text editor", "1,1", "x", "x", "a"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    // The cell below is clicked (a click on the current cell would open its
    // editor), then Up goes to the cell.
    const std::string below = k.cell.substr(0, k.cell.find(',')) + ",2";
    const auto [x, y] = onScreen(below);
    D().MoveTo(x, y);
    D().Click(x, y);
    ASSERT_TRUE(is("current", below)) << "the click did not make " << below << " current";
    D().Key("Up");
    ASSERT_TRUE(is("current", k.cell));
    ASSERT_TRUE(is("focusName", "grid")) << "focus " << state().cells["focus"];
    if (k.open == "{F2}")
      D().Key("F2");
    else
      D().Type(k.open);
    ASSERT_TRUE(WaitFor([&] { return state().cells["focusName"] != "grid"; }, 10s)) << "no editor took the keys";
    D().Key("Tab");
    EXPECT_TRUE(is("focusName", "next")) << "Tab left the keys on " << state().cells["focus"] << " \""
                                         << state().cells["focusName"] << "\"";
    EXPECT_TRUE(is(k.cell, k.after)) << "the cell holds \"" << state().cells[k.cell] << "\"";
    D().Type(k.letter);
    EXPECT_TRUE(is("next", k.letter)) << "the letter typed after Tab: the line edit holds \"" << state().cells["next"]
                                      << "\", the keys are on " << state().cells["focus"];
  }

  // The hint of a long text in a narrow column, under the resting pointer.
  const auto [hx, hy] = [&] {
    const auto at = state().at["top 7,2"];
    return std::pair<int, int>{r.x + at.first, r.y + at.second};
  }();
  D().MoveTo(hx - 3, hy);
  D().MoveTo(hx, hy);
  ASSERT_TRUE(is("hint", "1")) << "no hint showed over the long cell";
  ASSERT_NE(state().cells["current"], "7,2");
  D().Click(hx, hy);
  EXPECT_TRUE(is("current", "7,2")) << "the click under the hint did not enter the cell; current "
                                    << state().cells["current"];
  EXPECT_TRUE(is("hint", "0"));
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
