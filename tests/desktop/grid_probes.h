// The grid probes of the desktop test (grid_drag_probe.cpp, grid_editor_probe.cpp): the state each writes of what
// it shows, the fixture that starts them, and the way to the cells of the form of every editor kind.
#pragma once

#include "tests/desktop/desktop_fixture.h"

// A probe's state, as it writes it: texts by name ("c,r" for a cell), places
// ("at ..."), and events.
struct ProbeState {
  std::map<std::string, std::string> cells;  // "c,r" -> text
  std::map<std::string, std::pair<int, int>> at;
  std::vector<std::string> events;
};

inline ProbeState ReadProbeState(const fs::path& path) {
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

// The grid probes, started in a folder of their own and stopped when a check
// ends.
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
  // Starts the editors probe with the words after its place and state file,
  // and waits for its window, painted, and its first state.
  std::optional<Window> StartEditors(const std::vector<std::string>& words, const std::string& title, int x, int y,
                                     const fs::path& statePath) {
    fs::remove(statePath);
    std::vector<std::string> argv{QX_GRID_EDITOR_PROBE, std::to_string(x), std::to_string(y), statePath.string()};
    argv.insert(argv.end(), words.begin(), words.end());
    source_ = Child(argv, Session::Get().Environment(dir_), (dir_ / (title + ".log")).string(), dir_.string());
    const std::optional<Window> w = D().WaitNamed(title, 30s);
    if (!w) return w;
    WaitPaintedWindow(*w);
    WaitFor([&] { return !ReadProbeState(statePath).at.empty(); }, 30s);
    return w;
  }

  fs::path dir_;
  Child source_, target_;
};

// Every editor kind, one a row of the kinds form (row 1 + kind): the key a
// user opens it with (typed, or a key name in braces) and the cell's text
// (a rich cell's plain text) once the editor is left.
struct KindRow {
  int kind;
  std::string open, kept;
};

// The kinds probe's state and the way to its cells, with real keys and clicks.
struct ProbeForm {
  fs::path statePath;
  Rect r;
  int pid = 0;  // the probe's process, for keys typed together
  ProbeState State() const { return ReadProbeState(statePath); }
  bool Is(const std::string& key, const std::string& value) const {
    return WaitFor([&] { return State().cells[key] == value; }, 10s);
  }
  std::pair<int, int> OnScreen(const std::string& key) const {
    const auto at = State().at[key];
    return {r.x + at.first, r.y + at.second};
  }
  // The cell of a kind made current with the keys in the grid: its
  // neighbour clicked (where the text editor, left open by a Tab, opens
  // again, Escape leaves it), then Left.
  ::testing::AssertionResult Enter(int kind) const {
    const std::string row = std::to_string(kind + 1);
    const auto [x, y] = OnScreen("2," + row);
    D().MoveTo(x, y);
    D().Click(x, y);
    if (!Is("current", "2," + row))
      return ::testing::AssertionFailure() << "the click did not make 2," << row << " current";
    if (State().cells["focusName"] != "grid") D().Key("Escape");
    D().Key("Left");
    if (!Is("current", "1," + row) || !Is("focusName", "grid"))
      return ::testing::AssertionFailure()
             << "Left did not give the grid the keys on 1," << row << "; focus " << State().cells["focus"];
    return ::testing::AssertionSuccess();
  }
  // Opens the kind's editor as a user does, its keys typed together where
  // they are more than one; true when an editor has the keys.
  bool Open(const KindRow& k) const {
    if (k.open == "{F2}")
      D().Key("F2");
    else if (k.open.size() > 1 && pid > 0)
      EXPECT_TRUE(D().TypeTogether(k.open, pid)) << "the probe could not be held for keys typed together";
    else
      D().Type(k.open);
    if (k.kind == 10) return true;  // no editor at all
    return WaitFor([&] { return State().cells["focusName"] != "grid"; }, 10s);
  }
};
