// The desktop test: the program as a desktop user meets it. An X server of its
// own (Xvfb, 1280x1024), without a window manager or under openbox
// (--wm=none, --wm=openbox), the program started on the sample application as
// scripts/run.sh starts it, driven only by XTest input and judged by the
// pixels of the root window. Each failing check leaves a picture of the
// screen in the output folder (build/desktop/<wm>/). A small probe program
// of the build shows a decorated window whose task-bar state, as the window
// system keeps it, is read.
//
// This header is the tests' shared ground: the session, what a window shows and where it stands, read from
// the screen's pixels, and the fixtures of the checks on the sample application; each *_test.cpp of this
// folder holds the checks of one subject.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

#include <X11/Xatom.h>

#include "tests/desktop/x_desktop.h"

namespace fs = std::filesystem;

using namespace qx::desktop;

inline std::string g_wm = "none";                        // "none" or a window manager's program
inline std::string g_programDir = QX_PROGRAM_DIR;        // where the built program and its files are
inline std::string g_out = std::string(QX_DESKTOP_OUT);  // pictures and logs
inline std::string g_shots;                              // the screenshots for the documentation
inline bool WithWm() { return g_wm != "none"; }

// ---- the session: X server, window manager, program -------------------------------------

class Session {
 public:
  static Session& Get() {
    static Session s;
    return s;
  }
  XServer& Server() { return *server_; }
  Desktop& D() { return *desktop_; }
  bool Up() const { return desktop_ != nullptr; }
  std::string StartError() const { return error_; }

  void Start() {
    try {
      fs::create_directories(g_out);
      // The pictures of an earlier run's failures go.
      for (const auto& e : fs::directory_iterator(g_out))
        if (e.path().filename().string().rfind("failed-", 0) == 0) fs::remove(e.path());
      server_ = std::make_unique<XServer>(1280, 1024, g_out);
      if (WithWm()) server_->StartWindowManager(g_wm, g_out);
      desktop_ = std::make_unique<Desktop>(server_->DisplayName());
    } catch (const std::exception& e) {
      error_ = e.what();
    }
  }
  void Stop() {
    StopProgram();
    desktop_.reset();
    server_.reset();
  }

  // Starts the program with the given command words in a folder of its own
  // (a copy of the built program with its files), so that no settings of an
  // earlier run change what it shows.
  // With Again the folder of an earlier start of that name is used as it
  // was left (its settings and last application). Prepare, when given, may
  // change the folder's files before the program starts.
  // Env: more variables of its environment (NAME=value).
  void StartProgram(const std::vector<std::string>& words, const std::string& runName, bool again = false,
                    const std::function<void(const fs::path& dir)>& prepare = {},
                    const std::vector<std::string>& env = {}) {
    StopProgram();
    const fs::path dir = fs::path(g_out) / ("run-" + runName);
    if (!again || !fs::exists(dir / "quorlix")) {
      fs::remove_all(dir);
      fs::create_directories(dir / "home");
      for (const char* f : {"quorlix", "preface.arc", "qx.hlp", "toc.txt", "about.txt"}) {
        const fs::path from = fs::path(g_programDir) / f;
        if (fs::exists(from)) fs::copy_file(from, dir / f, fs::copy_options::overwrite_existing);
      }
      // The sample application the build puts beside the program.
      if (fs::exists(fs::path(g_programDir) / "models"))
        fs::copy(fs::path(g_programDir) / "models", dir / "models", fs::copy_options::recursive);
    }
    if (prepare) prepare(dir);
    std::vector<std::string> argv{(dir / "quorlix").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<std::string> environment = Environment(dir);
    environment.insert(environment.end(), env.begin(), env.end());
    program_ = Child(argv, environment, (dir / "program.log").string(), dir.string());
  }
  // The sample's model file in the folder of the run of that name.
  static fs::path SampleIn(const std::string& runName) { return RunFolder(runName) / "models" / "macro" / "macro.QX1"; }
  // Starts the program on the sample in a folder of its own (see StartProgram).
  void StartSample(const std::string& runName, const std::function<void(const fs::path& dir)>& prepare = {},
                   const std::vector<std::string>& env = {}) {
    StartProgram({SampleIn(runName).string(), "+macro"}, runName, false, prepare, env);
  }
  // Starts another program of the build (a probe) as the program is started,
  // with the command words given.
  void StartProbe(const std::string& path, const std::string& runName, const std::vector<std::string>& words = {}) {
    StopProgram();
    const fs::path dir = fs::path(g_out) / ("run-" + runName);
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), words.begin(), words.end());
    program_ = Child(argv, Environment(dir), (dir / "program.log").string(), dir.string());
  }
  void StopProgram() { program_.Stop(); }
  std::vector<std::string> Environment(const fs::path& dir) const {
    return {"DISPLAY=" + server_->DisplayName(),
            "QT_QPA_PLATFORM=xcb",
            "HOME=" + (dir / "home").string(),
            "XDG_CONFIG_HOME=" + (dir / "home/.config").string(),
            "QT_ACCESSIBILITY=0",
            "ASAN_OPTIONS=detect_leaks=0"};
  }
  static fs::path RunFolder(const std::string& runName) { return fs::path(g_out) / ("run-" + runName); }
  bool ProgramRunning() { return program_.Running(); }
  // How the program ended by itself ("exit status 0", "signal 11 (...)"),
  // empty while it runs.
  std::string HowTheProgramEnded() const { return program_.HowItEnded(); }
  int ProgramPid() const { return program_.Pid(); }

 private:
  ~Session() { Stop(); }
  std::unique_ptr<XServer> server_;
  std::unique_ptr<Desktop> desktop_;
  Child program_;
  std::string error_;
};

inline Desktop& D() { return Session::Get().D(); }

inline std::string SafeName(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
  return s;
}

// Writes the screen into the output folder.
inline std::string Shot(const std::string& name) {
  if (!Session::Get().Up()) return {};
  const std::string path = g_out + "/" + SafeName(name) + ".png";
  D().Grab().WritePng(path);
  return path;
}

// Writes an area of a grab into the output folder under a stable name.
// The pictures for the documentation are chalkboard.png, start-page.png,
// help-window.png (with a menu open) and report-writer.png (with
// its File menu open), one set per window manager in build/desktop/<wm>/.
inline std::string ShotOf(const std::string& name, const Image& img, const Rect& area) {
  const Rect r = area.Intersect({0, 0, img.Width(), img.Height()});
  const std::string path = g_out + "/" + SafeName(name) + ".png";
  if (!r.Empty()) img.Crop(r).WritePng(path);
  return path;
}

// Bounds of several windows together.
inline Rect Union(const std::vector<Rect>& rects) {
  int l = 1 << 30, t = 1 << 30, r = -(1 << 30), b = -(1 << 30);
  for (const Rect& x : rects) {
    if (x.Empty()) continue;
    l = std::min(l, x.x), t = std::min(t, x.y), r = std::max(r, x.Right()), b = std::max(b, x.Bottom());
  }
  return r > l ? Rect{l, t, r - l, b - t} : Rect{};
}

// The screen made W x H, as a display's resolution changes (false, and the
// check fails saying why, where it cannot be).
inline bool MakeScreenSize(int w, int h) {
  std::string why;
  if (D().SetScreenSize(w, h, why)) return true;
  ADD_FAILURE() << "the screen could not be made " << w << "x" << h << ": " << why;
  return false;
}

// The session's screen (1280 x 1024) given back, as a suite that changed it
// ends.
inline void GiveTheScreenBack() {
  if (Session::Get().Up() && (D().Screen().w != 1280 || D().Screen().h != 1024)) MakeScreenSize(1280, 1024);
}

// ---- what a window shows ----------------------------------------------------------------

// A window is painted when its area on the screen is not one colour where the
// program draws content, and is not mostly black.
inline ::testing::AssertionResult Painted(const Image& img, const Rect& area, const std::string& what,
                                          bool darkPage = false) {
  if (area.Empty()) return ::testing::AssertionFailure() << what << " has no area on the screen";
  const Rect seen = area.Intersect({0, 0, img.Width(), img.Height()});
  if (seen.w * seen.h * 2 < area.w * area.h)
    return ::testing::AssertionFailure() << what << " at " << area.Text() << " lies off the screen";
  const AreaColours c = ColoursOf(img, area);
  if (c.DominantShare > 0.995)
    return ::testing::AssertionFailure() << what << " at " << area.Text() << " is a single colour (#" << std::hex
                                         << c.Dominant << std::dec << ", " << int(c.DominantShare * 1000) / 10.0
                                         << "% of it): not painted";
  if (!darkPage && c.BlackShare > 0.6)
    return ::testing::AssertionFailure() << what << " at " << area.Text() << " is " << int(c.BlackShare * 100)
                                         << "% black: not painted";
  return ::testing::AssertionSuccess();
}

// The window's area shows what it showed before (nothing has covered it).
inline ::testing::AssertionResult Unchanged(const Image& before, const Image& after, const Rect& area,
                                            const std::string& what, double allowed = 0.05) {
  const double d = DifferingShare(before, after, area);
  if (d <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " at " << area.Text() << ": " << int(d * 1000) / 10.0
                                       << "% of its pixels changed (covered or repainted wrongly)";
}

// Waits (bounded) until the window's area is painted and still; returns the
// screen. A dark page (the start page, the chalkboard) may be mostly black.
inline Image WaitPaintedWindow(Window w, bool darkPage = false, Clock::duration timeout = 30s,
                               const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  bool held = false;
  D().WaitPixels([&](const Image& img) { return static_cast<bool>(Painted(img, D().RootRectOf(w), "", darkPage)); },
                 timeout, &held, file, line);
  return D().WaitStill(D().RootRectOf(w), 30s, file, line);
}

// ---- finding things on the screen by their pixels --------------------------------------

inline bool Neutral(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return std::abs(r - g) < 6 && std::abs(g - b) < 6;
}

inline bool Dark(std::uint32_t c) { return Luma(c) < 110; }

inline int CaptionBottom(const Image& img, const Rect& r);

// Where a window's content starts: without a window manager a window with
// a border draws its own frame and caption at its top, a band of tinted
// rows (sampled right of the middle, where neither the caption's text nor
// its buttons are); with one, or for a window without a border, its top.
inline int ContentTop(const Image& img, const Rect& r) {
  if (WithWm()) return r.y;
  return CaptionBottom(img, r);
}

// Where a window's content starts below a caption it draws itself (a
// decorated window draws one also under a window manager), else its top.
inline int CaptionBottom(const Image& img, const Rect& r) {
  const int x = r.x + r.w * 5 / 8;
  int y = r.y;
  while (y < r.y + 6 && Neutral(img.At(x, y))) ++y;
  if (y >= r.y + 6) return r.y;
  const int caption = y;
  while (y < r.y + 40 && !Neutral(img.At(x, y))) ++y;
  return y - caption >= 12 ? y : r.y;
}

// Runs of columns (or rows) of an area that hold a pixel for which ink holds,
// split where at least gap columns hold none.
inline std::vector<Rect> Clusters(const Image& img, const Rect& area0, bool columns, int gap,
                                  const std::function<bool(std::uint32_t)>& ink) {
  const Rect area = area0.Intersect({0, 0, img.Width(), img.Height()});
  std::vector<Rect> out;
  const int n = columns ? area.w : area.h;
  int start = -1, last = -1;
  for (int i = 0; i <= n; ++i) {
    bool any = false;
    if (i < n) {
      const int m = columns ? area.h : area.w;
      for (int j = 0; j < m && !any; ++j)
        any = columns ? ink(img.At(area.x + i, area.y + j)) : ink(img.At(area.x + j, area.y + i));
    }
    if (any) {
      if (start < 0) start = i;
      last = i;
    } else if (start >= 0 && (i - last > gap || i == n)) {
      if (columns)
        out.push_back({area.x + start, area.y, last - start + 1, area.h});
      else
        out.push_back({area.x, area.y + start, area.w, last - start + 1});
      start = -1;
    }
  }
  return out;
}

// The main window's menu titles: the band of dark text right below its
// painted caption (whose colour is tinted, where the menu bar is grey).
inline std::vector<Rect> MenuTitles(const Image& img, const Rect& main) {
  const int x = main.x + 100;
  int y = main.y;
  const int end = main.y + 80;
  while (y < end && Neutral(img.At(x, y))) ++y;
  while (y < end && !Neutral(img.At(x, y))) ++y;
  if (y >= end) return {};
  std::vector<Rect> titles;
  for (const Rect& r : Clusters(img, {main.x, y + 1, std::min(main.w, 400), 18}, true, 6, Dark))
    if (r.w >= 4) titles.push_back(r);
  return titles;
}

// The rows of text of a popup menu, top first.
inline std::vector<Rect> MenuRows(const Image& img, const Rect& popup) {
  std::vector<Rect> rows;
  for (const Rect& r : Clusters(img, popup.Inset(3, 2), false, 3, Dark))
    if (r.h >= 5) rows.push_back(r);
  // A highlighted item shows light text on the selection's blue (a menu
  // opened by the keys highlights its first): the band is its row.
  const auto blue = [](std::uint32_t c) { return (c & 0xff) > ((c >> 16) & 0xff) + 60 && (c & 0xff) > 120; };
  int top = -1, bottom = -1;
  for (int y = popup.y + 2; y < popup.Bottom() - 2; ++y) {
    int n = 0;
    for (int x = popup.x + 3; x < popup.Right() - 3; ++x) n += blue(img.At(x, y)) ? 1 : 0;
    if (n > popup.w / 2) {
      if (top < 0) top = y;
      bottom = y;
    } else if (top >= 0) {
      break;
    }
  }
  if (top >= 0 && bottom - top >= 4) {
    const Rect band{popup.x + 3, top, popup.w - 6, bottom - top + 1};
    const bool shown = std::any_of(rows.begin(), rows.end(),
                                   [&](const Rect& r) { return r.y < band.Bottom() && band.y < r.Bottom(); });
    if (!shown) rows.insert(std::find_if(rows.begin(), rows.end(), [&](const Rect& r) { return r.y > band.y; }), band);
  }
  return rows;
}

// The view bar's view buttons: the glyphs left of its own E, ? and X buttons.
inline std::vector<Rect> ViewBarButtons(const Image& img, const Rect& bar) {
  const Rect row{bar.x + 1, bar.y + 4, bar.w - 72, bar.h - 8};
  const std::uint32_t bg = ColoursOf(img, bar).Dominant;
  std::vector<Rect> out;
  for (const Rect& r : Clusters(img, row, true, 1, [bg](std::uint32_t c) { return c != bg && !Neutral(c); }))
    if (r.w >= 6) out.push_back(r);
  return out;
}

// The largest viewable window with this name (the views without a caption of
// their own carry a single space).
inline std::optional<Window> Largest(const std::string& name) {
  std::optional<Window> best;
  int area = 0;
  for (Window w : D().NamedWindows())
    if (D().NameOf(w) == name) {
      const Rect r = D().RootRectOf(w);
      if (r.w * r.h > area) area = r.w * r.h, best = w;
    }
  return best;
}

// Changes a file of a run's folder in place; Change returns false where the
// file is not as the caller knows it, and the file is then left alone.
inline bool EditFile(const fs::path& file, const std::function<bool(std::string& bytes)>& change) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!change(bytes)) return false;
  std::ofstream(file, std::ios::binary) << bytes;
  return true;
}

// Adds a spreadsheet "Budget Sheet" to the sample's project among the views
// it opens as it starts (a window with a menu bar of its own); false where
// the model file is not as the sample has it.
inline bool AddBudgetSheetTo(const fs::path& modelFile) {
  return EditFile(modelFile, [](std::string& bytes) {
    const std::size_t project = bytes.find("PROJECT\r\n");
    const std::size_t sketch = bytes.find("Sketch\r\n  0.000000", project);
    if (project == std::string::npos || sketch == std::string::npos) return false;
    bytes.insert(bytes.find("\r\n\r\n", sketch) + 2,
                 "Budget Sheet\r\n  0.100000  0.250000  0.500000  0.650000  PreLoad\r\n");
    bytes.insert(project, "SPREADSHEET\r\nBudget Sheet,Budget\r\nindex.htm\r\n%MODEL%budget.xls\r\n\r\n\r\n");
    return true;
  });
}
// The same as a run's preparation (StartSample), for the run's own copy.
inline void AddBudgetSheetToTheSample(const fs::path& dir) {
  EXPECT_TRUE(AddBudgetSheetTo(dir / "models" / "macro" / "macro.QX1"))
      << "the sample's project has no view list to add the spreadsheet to";
}

// The program's main window: the largest viewable window that is not one of
// the captionless views (they carry a single space).
inline std::optional<Window> MainWindow() {
  std::optional<Window> best;
  int area = 0;
  for (Window w : D().NamedWindows())
    if (const Rect r = D().RootRectOf(w); r.w * r.h > area && D().NameOf(w) != " ") area = r.w * r.h, best = w;
  return best;
}

// The window manager and the program have handled what the test sent them
// and what followed from it (see Desktop::Settle).
inline bool SettleProgram() { return D().Settle(); }

// The root window's children that Keep takes, bottom first.
inline std::vector<Window> RootChildren(const std::function<bool(Window, const XWindowAttributes&)>& keep) {
  std::vector<Window> out;
  Window rootRet = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(D().Dpy(), D().Root(), &rootRet, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(D().Dpy(), children[i], &a) && keep(children[i], a)) out.push_back(children[i]);
  }
  if (children) XFree(children);
  return out;
}

// Menus and tips are not windows of the program's stacking.
inline bool OverrideRedirect(Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(D().Dpy(), w, &a) && a.override_redirect;
}

// The view bar stays over the caption of a window under it whole (one that
// fills the screen: the help, the object editor), whose caption buttons keep
// clear of it.
inline bool ViewBarOverTheCaptionOf(Window bar, Window w) {
  const Rect b = D().RootRectOf(bar), f = D().FrameRectOf(w);
  return D().NameOf(bar) == "View Bar" && b.x >= f.x && b.y >= f.y && b.Right() <= f.Right() &&
         b.Bottom() <= f.Bottom();
}

// The window lies above every other window of the program in the X
// server's stacking order (a window manager's frames included), but the
// view bar over its caption.
// (Windows that stay always on top, given, may lie above it.)
inline ::testing::AssertionResult OnTopOfTheProgram(Window w, const std::string& what,
                                                    const std::vector<Window>& alwaysOnTop = {}) {
  const std::vector<Window> stack = D().NamedWindows();
  const auto at = std::find(stack.begin(), stack.end(), w);
  if (at == stack.end()) return ::testing::AssertionFailure() << what << " is not on the screen";
  std::string above;
  for (auto it = at + 1; it != stack.end(); ++it)
    if (!OverrideRedirect(*it) && !ViewBarOverTheCaptionOf(*it, w) &&
        std::find(alwaysOnTop.begin(), alwaysOnTop.end(), *it) == alwaysOnTop.end())
      above += " \"" + D().NameOf(*it) + "\" " + D().RootRectOf(*it).Text();
  if (above.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " at " << D().RootRectOf(w).Text() << " lies below" << above;
}

// Whether window a lies above window b in the X server's stacking order.
inline bool StacksAbove(Window a, Window b) {
  const std::vector<Window> stack = D().NamedWindows();
  const auto at = std::find(stack.begin(), stack.end(), a), under = std::find(stack.begin(), stack.end(), b);
  return at != stack.end() && under != stack.end() && at > under;
}

// Waits (bounded) until the window lies on top, and again once the screen
// has settled: the window manager may restack a moment after the window
// shows, and a window that rises over it afterwards stays there.
inline ::testing::AssertionResult StaysOnTop(Window w, const std::string& what,
                                             const std::vector<Window>& alwaysOnTop = {}) {
  const auto onTop = [&] { return static_cast<bool>(OnTopOfTheProgram(w, what, alwaysOnTop)); };
  WaitFor(onTop, 30s);
  D().WaitStill(30s);
  WaitFor(onTop, 30s);
  return OnTopOfTheProgram(w, what, alwaysOnTop);
}

// Whether no window of the program that covers a part of the window lies
// above it (a float or the view bar beside it may), once the screen has
// settled: a modal box stays over every window it meets, while the program's
// tool windows elsewhere on the screen may stay where the user put them.
inline ::testing::AssertionResult NoWindowOfTheProgramCovers(Window w, const std::string& what) {
  // The windows over it that cover a part of it, named.
  const auto over = [&] {
    const std::vector<Window> stack = D().NamedWindows();
    const auto at = std::find(stack.begin(), stack.end(), w);
    if (at == stack.end()) return std::string(" (it is not on the screen)");
    const Rect r = D().FrameRectOf(w);
    std::string above;
    for (auto it = at + 1; it != stack.end(); ++it)
      if (!OverrideRedirect(*it) && !ViewBarOverTheCaptionOf(*it, w) && !D().FrameRectOf(*it).Intersect(r).Empty())
        above += " \"" + D().NameOf(*it) + "\" " + D().RootRectOf(*it).Text();
    return above;
  };
  WaitFor([&] { return over().empty(); }, 30s);
  D().WaitStill(30s);
  WaitFor([&] { return over().empty(); }, 30s);
  const std::string above = over();
  if (above.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " at " << D().FrameRectOf(w).Text() << " lies under" << above
                                       << "; windows:\n"
                                       << D().WindowList() << Shot("covered-" + SafeName(what));
}

// The boxes of the title bar a window manager draws over the window, left to
// right: they stand at its right end, from the right close, maximise (greyed
// where the window offers none), minimise. None without such a title bar.
inline std::vector<Rect> WindowManagerTitleBoxes(Window w) {
  const Rect frame = D().FrameRectOf(w), client = D().RootRectOf(w);
  if (client.y - frame.y <= 8) return {};
  const Rect right{frame.Right() - 90, frame.y + 2, 86, client.y - frame.y - 4};
  std::vector<Rect> boxes;
  for (const Rect& g : Clusters(D().WaitStill(right, 30s), right, true, 2, Dark))
    boxes.push_back({g.x, right.y, g.w, right.h});
  return boxes;
}
inline std::optional<Rect> WindowManagerMinimiseBox(Window w) {
  const std::vector<Rect> boxes = WindowManagerTitleBoxes(w);
  if (boxes.size() < 3) return std::nullopt;
  return boxes[boxes.size() - 3];
}

// The window's frame (a window manager's included) lies inside the screen.
inline ::testing::AssertionResult FrameInsideTheScreen(Window w, const std::string& what) {
  const Rect f = D().FrameRectOf(w), screen = D().Screen();
  if (f.x >= screen.x && f.y >= screen.y && f.Right() <= screen.Right() && f.Bottom() <= screen.Bottom())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << "'s frame at " << f.Text() << " reaches past the screen "
                                       << screen.Text();
}

// A window that was not among Known and whose name matches, once it shows.
inline std::optional<Window> WaitNewWindow(const std::vector<Window>& known, Clock::duration timeout,
                                           const std::function<bool(const std::string&)>& match = {}) {
  std::optional<Window> found;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && !OverrideRedirect(w) &&
              (!match || match(D().NameOf(w))))
            found = w;
        return found.has_value();
      },
      timeout);
  return found;
}

// Waits until the window goes, or a window new since Known shows first (a
// question the window asks as it closes): that window, if one came.
inline std::optional<Window> WaitGoneOrAsked(Window w, const std::vector<Window>& known, Clock::duration timeout) {
  std::optional<Window> asked;
  WaitFor(
      [&] {
        if (!D().Viewable(w)) return true;
        for (Window n : D().NamedWindows())
          if (std::find(known.begin(), known.end(), n) == known.end() && !OverrideRedirect(n)) asked = n;
        return asked.has_value();
      },
      timeout);
  return asked;
}

// The newest pop-up (a menu or a tip) once more than Before show; none
// after 30 s.
inline std::optional<Window> WaitNewPopup(size_t before = 0) {
  std::optional<Window> popup;
  WaitFor(
      [&] {
        auto p = D().Popups();
        if (p.size() > before) popup = p.back();
        return popup.has_value();
      },
      30s);
  return popup;
}

// A window that opened for the user's act, new on the screen, once it is
// painted (the equation editor draws on black).
inline std::optional<Window> OpenedBy(const std::function<void()>& act, const std::string& what) {
  D().WaitStill(30s);
  const std::vector<Window> before = D().NamedWindows();
  act();
  auto w = WaitNewWindow(before, 30s);
  if (!w) {
    ADD_FAILURE() << what << " did not open; windows:\n" << D().WindowList();
    return w;
  }
  WaitPaintedWindow(*w, true);
  return w;
}

// Small marks of ink (each at most 3 x 3 pixels, more than one pixel)
// three in a row on one line, 1 to 5 pixels apart: an ellipsis, where text was cut short. Dark
// text by default; light text (a title bar's) with lightText.
inline bool HasEllipsis(const Image& img, const Rect& area0, bool lightText = false) {
  const Rect area = area0.Intersect({0, 0, img.Width(), img.Height()});
  if (area.Empty()) return false;
  // Smoothed dots are grey rather than black (or white).
  auto ink = [&](int x, int y) {
    const int l = Luma(img.At(x, y));
    return lightText ? l > 200 : l < 170;
  };
  // The connected marks of ink that are small enough to be dots.
  std::vector<Rect> dots;
  std::vector<char> seen(static_cast<size_t>(area.w) * static_cast<size_t>(area.h), 0);
  auto at = [&](int x, int y) -> char& {
    return seen[static_cast<size_t>(y - area.y) * static_cast<size_t>(area.w) + static_cast<size_t>(x - area.x)];
  };
  for (int y = area.y; y < area.Bottom(); ++y)
    for (int x = area.x; x < area.Right(); ++x) {
      if (at(x, y) || !ink(x, y)) continue;
      int l = x, r = x, t = y, b = y, count = 0;
      std::vector<std::pair<int, int>> todo{{x, y}};
      at(x, y) = 1;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        ++count;
        l = std::min(l, px), r = std::max(r, px), t = std::min(t, py), b = std::max(b, py);
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = px + dx, ny = py + dy;
          if (nx < area.x || ny < area.y || nx >= area.Right() || ny >= area.Bottom() || at(nx, ny) || !ink(nx, ny))
            continue;
          at(nx, ny) = 1;
          todo.emplace_back(nx, ny);
        }
      }
      // (Single pixels are a dotted line's, no letters' dots.)
      if (r - l < 3 && b - t < 3 && count >= 2) dots.push_back({l, t, r - l + 1, b - t + 1});
    }
  for (const Rect& a : dots)
    for (const Rect& b : dots) {
      if (b.x - a.Right() < 1 || b.x - a.Right() > 5 || std::abs(b.Bottom() - a.Bottom()) > 1) continue;
      for (const Rect& c : dots)
        if (c.x - b.Right() >= 1 && c.x - b.Right() <= 5 && std::abs(c.Bottom() - b.Bottom()) <= 1) return true;
    }
  return false;
}

// A row of words (button captions, say) in an area: scanning down from its
// top, the first band of rows where at least minWords clusters of dark ink
// stand side by side, and those clusters (left to right).
inline std::vector<Rect> WordRow(const Image& img, const Rect& area, size_t minWords) {
  auto words = [&](int y, int h) {
    std::vector<Rect> out;
    for (const Rect& c : Clusters(img, {area.x, y, area.w, h}, true, 8, Dark))
      if (c.w >= 6) out.push_back(c);
    return out;
  };
  for (int y = area.y; y + 6 < area.Bottom(); ++y)
    if (words(y, 6).size() >= minWords) return words(y, 14);  // the captions' whole height
  return {};
}

// The rows of text in an area, top first (a list's header and its rows).
inline std::vector<Rect> TextRows(const Image& img, const Rect& area) {
  std::vector<Rect> rows;
  for (const Rect& r : Clusters(img, area, false, 2, Dark))
    if (r.h >= 5) rows.push_back(r);
  return rows;
}

// The web window's History form, shown by its caption's "H": checks it lists
// `titles` titles (or more, with `orMore`), newest first, chooses the one at
// `row` by a double click and waits for the form to go. False, with the
// failure said, where it did not show or listed other titles.
inline bool ChooseInHistory(size_t row, size_t titles, bool orMore, const std::string& shot) {
  auto history = D().WaitNamed("History", 30s);
  EXPECT_TRUE(history) << "\"H\" showed no \"History\"; windows:\n" << D().WindowList();
  if (!history) return false;
  const Rect hr = D().RootRectOf(*history);
  const Image img = WaitPaintedWindow(*history);
  const int top = ContentTop(img, hr);
  const std::vector<Rect> rows = TextRows(img, {hr.x + 4, top + 4, hr.w - 24, hr.Bottom() - top - 8});
  const bool listed = orMore ? rows.size() >= titles : rows.size() == titles;
  EXPECT_TRUE(listed && row < rows.size()) << "the History form lists " << rows.size() << " titles" << Shot(shot);
  if (!listed || row >= rows.size()) return false;
  D().DoubleClick(rows[row].x + 4, rows[row].CentreY());
  EXPECT_TRUE(D().WaitGone(*history, 30s)) << "the History form stays";
  return true;
}

// Waits for a window of the name that was not on the screen before.
inline std::optional<Window> WaitNew(const std::vector<Window>& known, const std::string& name,
                                     Clock::duration timeout) {
  std::optional<Window> found;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && D().NameOf(w) == name) found = w;
        return found.has_value();
      },
      timeout);
  return found;
}

// A window that opened for the check, seen whole: where no window manager
// stacks it, it is put on top (what shows in it is judged here; the stacking
// of modal windows is checked on its own).
inline Image SeenWhole(Window w) {
  const std::vector<Window> stack = D().NamedWindows();
  if (!WithWm() && !stack.empty() && stack.back() != w) D().Raise(w);
  return WaitPaintedWindow(w);
}

// Closes a dialog as the window manager's close button does and waits.
inline void CloseByWindowManager(Window w) {
  if (!D().Exists(w) || !D().Viewable(w)) return;
  D().SendDeleteWindow(w);
  D().WaitGone(w, 30s);
}

// Closes the windows of these names that a check opened, the last opened
// first, however the check ended.
struct CloseWhenDone {
  std::vector<std::string> names;
  ~CloseWhenDone() {
    for (int round = 0; round < 3; ++round) {
      const std::vector<Window> stack = D().NamedWindows();
      for (auto w = stack.rbegin(); w != stack.rend(); ++w)
        if (std::find(names.begin(), names.end(), D().NameOf(*w)) != names.end()) CloseByWindowManager(*w);
    }
  }
};

// How well two colours read on each other: the ratio of their relative
// luminances (each plus 0.05), 1 for one colour up to 21 for black on white.
inline double Contrast(std::uint32_t a, std::uint32_t b) {
  auto luminance = [](std::uint32_t c) {
    auto channel = [](std::uint32_t v) {
      const double s = static_cast<double>(v & 0xff) / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The rows of a decorated window's own caption: the first band of tinted
// rows at its top (sampled where neither its text nor its buttons are).
inline std::optional<std::pair<int, int>> CaptionBand(const Image& img, const Rect& r) {
  for (const int x : {r.x + r.w / 2, r.x + r.w * 5 / 8, r.x + r.w * 3 / 4}) {
    if (x < 0 || x >= img.Width()) continue;
    int top = std::max(r.y, 0);
    while (top < r.y + 12 && Neutral(img.At(x, top))) ++top;
    int bottom = top;
    while (bottom < r.y + 60 && bottom < img.Height() && !Neutral(img.At(x, bottom))) ++bottom;
    if (bottom - top >= 12) return std::make_pair(top, bottom);
  }
  return std::nullopt;
}

// A decorated window's caption text reads on its caption: its text area
// (right of the caption's icon, in its left half) holds pixels that stand
// out from the caption's colour in the same column, as the caption's first
// row shows it, by a contrast of at least 4.5 to 1.
inline ::testing::AssertionResult CaptionReads(const Image& img, Window w, const std::string& what) {
  const Rect r = D().RootRectOf(w);
  const auto band = CaptionBand(img, r);
  if (!band) return ::testing::AssertionFailure() << what << " at " << r.Text() << " shows no painted caption";
  const auto [top, bottom] = *band;
  const Rect text{r.x + 24, top, std::min(r.w / 2, 320) - 24, bottom - top};
  // Nothing above the window covers its text.
  const std::vector<Window> stack = D().NamedWindows();
  for (auto above = std::find(stack.begin(), stack.end(), w); above != stack.end() && ++above != stack.end();)
    if (!D().RootRectOf(*above).Intersect(text).Empty())
      return ::testing::AssertionFailure()
             << what << ": its caption's text at " << text.Text() << " is covered by \"" << D().NameOf(*above) << "\"";
  int readable = 0;
  for (int x = text.x; x < text.Right() && x < img.Width(); ++x) {
    const std::uint32_t ground = img.At(x, top);
    for (int y = top + 1; y < bottom - 1; ++y) readable += Contrast(img.At(x, y), ground) >= 4.5;
  }
  if (readable >= 20) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": the caption's text in rows " << top << ".." << bottom
                                       << " does not read on it (" << readable << " pixels stand out)";
}

// The closing screen that Alt+F4 on the main window leads to (the main
// window clicked first at a point of its own): a full-screen window that was
// not on the screen before, and the three buttons at its foot (Exit, Return,
// Help) once they show.
struct ClosingScreen {
  std::optional<Window> window;
  Rect rect;
  std::vector<Rect> buttons;
};

inline bool CoversTheScreen(Window w, Window main) {
  const Rect r = D().RootRectOf(w), screen = D().Screen();
  return w != main && r.w >= screen.w - 10 && r.h >= screen.h - 10;
}

inline ClosingScreen AltF4ToTheClosingScreen(Window main, int x, int y) {
  ClosingScreen c;
  const std::vector<Window> known = D().NamedWindows();
  D().MoveTo(x, y);
  D().Click(x, y);
  D().Key("F4", {"Alt_L"});
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && CoversTheScreen(w, main)) c.window = w;
        return c.window.has_value();
      },
      30s);
  if (!c.window) return c;
  c.rect = D().RootRectOf(*c.window);
  D().WaitPixels(
      [&](const Image& img) {
        c.buttons.clear();
        for (const Rect& b : Clusters(img, {c.rect.x, c.rect.Bottom() - 24, c.rect.w, 1}, true, 4,
                                      [](std::uint32_t px) { return Luma(px) > 60; }))
          if (b.w >= 30) c.buttons.push_back(b);
        return c.buttons.size() == 3;
      },
      30s);
  return c;
}

// ---- the tour on the sample application ------------------------------------------------

class TCloseNewWindows {
 public:
  TCloseNewWindows() : known_(D().NamedWindows()) {}
  ~TCloseNewWindows() {
    for (int i = 0; i < 4 && !D().Popups().empty(); ++i) D().Key("Escape");
    for (int round = 0; round < 6; ++round) {
      std::optional<Window> newest;
      for (Window w : D().NamedWindows())
        if (std::find(known_.begin(), known_.end(), w) == known_.end() && !OverrideRedirect(w)) newest = w;
      if (!newest) return;
      const Rect r = D().RootRectOf(*newest);
      D().MoveTo(r.CentreX(), r.CentreY());
      D().Key("Escape");
      // (Escape closes most windows; the others go by the window manager's
      // close request once the program has taken the key.)
      SettleProgram();
      if (D().Viewable(*newest)) D().SendDeleteWindow(*newest);
      D().WaitGone(*newest, 30s);
    }
  }
  const std::vector<Window>& Known() const { return known_; }
  // A window the check leaves open on purpose.
  void Keep(Window w) { known_.push_back(w); }

 private:
  std::vector<Window> known_;
};

// (Below, with the menus.)
inline std::vector<Window> MenuPopups();

// The newest pop-up menu (not a tip) once one shows; none after 30 s.
inline std::optional<Window> WaitMenuPopup() {
  std::optional<Window> menu;
  WaitFor(
      [&] {
        const std::vector<Window> menus = MenuPopups();
        if (!menus.empty()) menu = menus.back();
        return menu.has_value();
      },
      30s);
  return menu;
}

// The data grid "National Accounts" as the screen shows it: its column
// headers under the title strip (obs, Income, Consume, Invest, Govt, ...) and
// its rows, found by the numbers of the first series (its column's lines
// are light).
struct DataGridSeen {
  std::vector<Rect> headers, rows;
  // Where a column's text stands in a row: from a little before its header
  // to a little before the next header.
  Rect TextArea(size_t column, size_t row) const {
    return {headers[column].x - 4, rows[row].y, headers[column + 1].x - headers[column].x - 4, rows[row].h};
  }
  // The ink of the text in such an area, from its first mark to its last;
  // empty where it shows none (the current cell's dotted frame, one pixel
  // wide, is no text).
  static Rect TextIn(const Image& img, const Rect& area) {
    std::vector<Rect> parts;
    for (const Rect& p : Clusters(img, area, true, 3, Dark))
      if (p.w >= 2) parts.push_back(p);
    return parts.empty() ? Rect{} : Rect{parts.front().x, area.y, parts.back().Right() - parts.front().x, area.h};
  }
  // Waits (bounded) until a cell's area shows a number as wide as the
  // reference area's (111.00 as 100.00, where 111 would be narrower).
  static ::testing::AssertionResult WaitAsWide(const Rect& cell, const Rect& reference) {
    Rect shown, other;
    D().WaitPixels(
        [&](const Image& img) {
          shown = TextIn(img, cell), other = TextIn(img, reference);
          return !shown.Empty() && std::abs(shown.w - other.w) <= 2;
        },
        30s);
    if (!shown.Empty() && std::abs(shown.w - other.w) <= 2) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the cell shows text " << shown.w << " px wide, its column's numbers "
                                         << other.w << " px";
  }
};
// The headers and rows in the picture of the grid's window; a failure where
// it shows too few of them.
inline ::testing::AssertionResult SeeDataGrid(const Image& img, const Rect& gr, DataGridSeen& seen) {
  seen = {};
  for (const Rect& h : Clusters(img, {gr.x, gr.y + 19, gr.w / 2, 13}, true, 6, Dark))
    if (h.w >= 6) seen.headers.push_back(h);
  if (seen.headers.size() < 6) return ::testing::AssertionFailure() << "the grid shows no headers";
  const Rect first = seen.headers[1];
  for (const Rect& r : Clusters(img, {first.x, gr.y + 34, first.w, gr.h - 40}, false, 1, Dark))
    if (r.h >= 5) seen.rows.push_back(r);
  if (seen.rows.size() < 12) return ::testing::AssertionFailure() << "the grid shows too few periods";
  return ::testing::AssertionSuccess();
}

// (Below, with the tool box.)
inline std::optional<Window> ToolBoxShown();
// (Below, with the keys' checks.)
inline ::testing::AssertionResult TakesTheKeys(std::optional<Window> w, const std::string& what);

class SampleApplication : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    StartTheSample();
  }
  // The sample as the build ships it beside the program, copied to the
  // run's folder: the program may save it and lose files of it there.
  static void StartTheSample() { Session::Get().StartProgram({SampleFile().string(), "+macro"}, "sample"); }
  static void TearDownTestSuite() { Session::Get().StopProgram(); }
  // The model file the program runs on, in the run's copy of the sample.
  static fs::path SampleFile() { return Session::SampleIn("sample"); }
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
    // The checks on the sample share its program one subject (one file of
    // this folder) at a time: the first check of the next subject starts it
    // afresh, so that no subject meets the windows another left open.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    static std::string subject;
    if (std::string(info->test_suite_name()) == "SampleApplication") {
      if (!subject.empty() && subject != info->file()) StartTheSample();
      subject = info->file();
    }
    ASSERT_TRUE(Session::Get().ProgramRunning()) << "the program is not running (see its program.log)";
    bar_ = D().WaitNamed("View Bar", 60s);
    ASSERT_TRUE(bar_) << "no \"View Bar\" window after 60 s; windows:\n" << D().WindowList();
    // The program's start is through once the views it preloads show: the
    // project has set the view bar up (its buttons, its place) before.
    static int settled = -1;
    if (settled != Session::Get().ProgramPid()) {
      const auto page = D().WaitNamed("Index Page", 60s), graph = D().WaitNamed(" ", 60s);
      ASSERT_TRUE(page && graph) << "the program's start showed no preloaded views; windows:\n" << D().WindowList();
      // (The index page is black until its page is laid out; the view bar
      // shows its buttons once the project has set it up.)
      WaitPaintedWindow(*page);
      D().WaitPixels([&](const Image& img) { return !ViewBarButtons(img, D().RootRectOf(*bar_)).empty(); }, 60s);
      SettleProgram();
      settled = Session::Get().ProgramPid();
    }
    // The main window fills the screen; it is the largest window.
    main_ = MainWindow();
    ASSERT_TRUE(main_);
    mainRect_ = D().RootRectOf(*main_);
    barRect_ = D().RootRectOf(*bar_);
  }

  // Clicks a menu title of the main window and waits for its popup.
  std::optional<Window> OpenMenu(size_t index, const std::string& title) {
    const Image img = D().WaitStill(30s);
    const std::vector<Rect> titles = MenuTitles(img, mainRect_);
    if (titles.size() <= index) {
      ADD_FAILURE() << "the main window shows " << titles.size() << " menu titles; \"" << title << "\" not found";
      return std::nullopt;
    }
    D().Click(titles[index].CentreX(), titles[index].CentreY());
    const std::optional<Window> popup = WaitNewPopup();
    if (!popup) ADD_FAILURE() << "the menu \"" << title << "\" opened no popup";
    if (popup) WaitPainted(*popup);
    return popup;
  }
  // Opens the row'th item's sub-menu of a popup (by pointing at it) and waits for it.
  std::optional<Window> OpenSubMenu(Window popup, size_t row, const std::string& item) {
    const Rect pr = D().RootRectOf(popup);
    const Image img = D().WaitStill(pr, 30s);
    const std::vector<Rect> rows = MenuRows(img, pr);
    if (rows.size() <= row) {
      ADD_FAILURE() << "the popup shows " << rows.size() << " rows; \"" << item << "\" not found";
      return std::nullopt;
    }
    const size_t before = D().Popups().size();
    D().MoveTo(pr.x + pr.w / 3, rows[row].CentreY());
    D().Click(pr.x + pr.w / 3, rows[row].CentreY());
    const std::optional<Window> sub = WaitNewPopup(before);
    if (!sub) ADD_FAILURE() << "\"" << item << "\" opened no sub-menu";
    if (sub) WaitPainted(*sub);
    return sub;
  }
  // The view bar's "MVS Size" item of the given row, chosen from the menu
  // the right button opens on the bar's own face at its left end.
  void MvsSize(size_t row, const std::string& size) {
    const Rect bar = D().RootRectOf(*bar_);
    D().Click(bar.x + 1, bar.CentreY(), 3);
    const std::optional<Window> popup = WaitMenuPopup();
    ASSERT_TRUE(popup) << "the right button on the view bar opened no menu";
    auto sub = OpenSubMenu(*popup, 1, "MVS Size");
    ASSERT_TRUE(sub);
    ChooseRow(*sub, row, size);
    WaitFor([] { return MenuPopups().empty(); }, 30s);
  }
  // Clicks the row'th item of a popup.
  void ChooseRow(Window popup, size_t row, const std::string& item) {
    const Rect pr = D().RootRectOf(popup);
    const Image img = D().WaitStill(pr, 30s);
    const std::vector<Rect> rows = MenuRows(img, pr);
    ASSERT_GT(rows.size(), row) << "the popup shows " << rows.size() << " rows; \"" << item << "\" not found";
    D().Click(pr.x + pr.w / 3, rows[row].CentreY());
  }
  // "Screen Location" from the time graph's pop-up menu: the graph clicked
  // in its middle, the menu key, the menu's fourth row; shown, with the
  // keys. Nothing, with the failure said, where a step failed.
  std::optional<Window> OpenScreenLocation(Window graph) {
    const Rect gr = D().RootRectOf(graph);
    D().MoveTo(gr.CentreX(), gr.CentreY());
    D().Click(gr.CentreX(), gr.CentreY());
    EXPECT_TRUE(TakesTheKeys(graph, "the time graph clicked"));
    const size_t menus = MenuPopups().size();
    D().Key("Menu");
    if (!WaitFor([&] { return MenuPopups().size() > menus; }, 30s)) {
      ADD_FAILURE() << "the menu key in the time graph opened no pop-up menu";
      return std::nullopt;
    }
    ChooseRow(MenuPopups().back(), 3, "Screen Location");
    auto place = D().WaitNamed("Screen Location", 30s);
    if (!place) {
      ADD_FAILURE() << "\"Screen Location\" did not open";
      return place;
    }
    WaitPaintedWindow(*place);
    EXPECT_TRUE(TakesTheKeys(place, "\"Screen Location\""));
    return place;
  }
  // Opens the main window's File menu and gives where its Exit stands
  // (New, Open, Save, Exit), or nothing, with the failure said.
  std::optional<Rect> FileExitOfTheMainWindow() {
    auto menu = OpenMenu(0, "File");
    if (!menu) return std::nullopt;
    const Rect pr = D().RootRectOf(*menu);
    const Image shot = D().WaitStill(pr, 30s);
    std::vector<Rect> items;
    for (const Rect& r : Clusters(shot, pr.Inset(3, 2), false, 3, [](std::uint32_t c) { return Luma(c) < 190; }))
      if (r.h >= 5) items.push_back(r);
    if (items.size() < 4) {
      ADD_FAILURE() << "the File menu shows too few items";
      return std::nullopt;
    }
    return Rect{pr.x + pr.w / 3, items[3].CentreY(), 1, 1};
  }
  // Where the view bar's X (the dark mark at its right end) stands, or
  // nothing, with the failure said.
  std::optional<Rect> ViewBarsX() {
    const Rect bar = D().RootRectOf(*bar_);
    const std::vector<Rect> marks =
        Clusters(D().WaitStill(bar, 30s), {bar.Right() - 24, bar.y + 4, 24, bar.h - 8}, true, 1, Dark);
    if (marks.empty()) {
      ADD_FAILURE() << "the view bar shows no X at its right end";
      return std::nullopt;
    }
    return Rect{marks.back().CentreX(), bar.CentreY(), 1, 1};
  }
  // A window's File > Exit (the sixth row of its File menu, the first
  // title of the menu bar under its caption).
  void ChooseFileExit(Window w) {
    const Rect r = D().RootRectOf(w);
    const std::vector<Rect> titles = MenuTitles(D().WaitStill(r, 30s), r);
    ASSERT_FALSE(titles.empty()) << "\"" << D().NameOf(w) << "\" shows no menu titles";
    D().MoveTo(titles[0].CentreX(), titles[0].CentreY());
    D().Click(titles[0].CentreX(), titles[0].CentreY());
    const std::optional<Window> menu = WaitNewPopup();
    ASSERT_TRUE(menu) << "a click on its File title opened no menu in \"" << D().NameOf(w) << "\"";
    ChooseRow(*menu, 5, "Exit");
  }
  static Image WaitPainted(Window w) { return WaitPaintedWindow(w); }
  void CloseMenus() {
    for (int i = 0; i < 4 && !D().Popups().empty(); ++i) D().Key("Escape");
    WaitFor([] { return D().Popups().empty(); }, 30s);
    // The menu bar stays in its keyboard mode after Escape; a click on its
    // empty end leaves that.
    const Image img = D().Grab();
    const std::vector<Rect> titles = MenuTitles(img, mainRect_);
    if (!titles.empty()) D().Click(titles.back().Right() + 150, titles.back().CentreY());
    WaitFor([] { return D().Popups().empty(); }, 30s);
  }

  // The boxes of the main window's caption right of the view bar (the light
  // faces on the tinted caption), left to right: the row of the caption
  // that shows most of them whole.
  std::vector<Rect> MainCaptionBoxes(const Image& img) const {
    std::vector<Rect> best;
    for (int y = mainRect_.y + 2; y < mainRect_.y + 24; ++y) {
      std::vector<Rect> boxes;
      for (const Rect& c : Clusters(img, {barRect_.Right(), y, mainRect_.Right() - barRect_.Right(), 1}, true, 0,
                                    [](std::uint32_t px) { return Neutral(px) && Luma(px) > 200; }))
        if (c.w >= 10 && c.w <= 30) boxes.push_back(c);
      if (boxes.size() > best.size()) best = boxes;
    }
    return best;
  }
  // The tool box, shown by the view bar's first button when it is hidden.
  std::optional<Window> ShownToolBox() {
    auto box = ToolBoxShown();
    if (box) return box;
    const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
    if (buttons.empty()) return std::nullopt;
    D().Click(buttons[0].CentreX(), buttons[0].CentreY());
    WaitFor([&] { return (box = ToolBoxShown()).has_value(); }, 30s);
    return box;
  }
  // The tool box shown, and clicked on its caption (the window manager's
  // above it, or its own): the user was in it. None where "T" showed none.
  std::optional<Window> ClickedToolBox() {
    auto box = ShownToolBox();
    if (!box) return box;
    const Rect r = D().RootRectOf(*box);
    D().WaitStill(30s);
    D().MoveTo(r.CentreX(), r.y + (WithWm() ? -10 : 8));
    D().Click(r.CentreX(), r.y + (WithWm() ? -10 : 8));
    return box;
  }
  // Without a window manager: moves the tool box by its own caption.
  void DragToolBox(Window box, int dx, int dy) {
    const Rect r = D().RootRectOf(box);
    const Image img = D().WaitStill(r, 30s);
    const int y = r.y + (ContentTop(img, r) - r.y) / 2;
    D().MoveTo(r.CentreX(), y);
    D().Press(1);
    D().MoveTo(r.CentreX() + dx / 3, y + dy / 3);
    D().MoveTo(r.CentreX() + dx, y + dy);
    D().Release(1);
    WaitFor([&] { return D().RootRectOf(box).y == r.y + dy; }, 30s);
  }

  // A right click at a spot, and the popup menu it opens (none: nullopt).
  static std::optional<Window> MenuAt(int x, int y) {
    const size_t popups = D().Popups().size();
    D().MoveTo(x, y);
    D().Click(x, y, 3);
    return WaitNewPopup(popups);
  }
  // A view's own menu: a right click at its middle once the screen is
  // still (none: nullopt).
  static std::optional<Window> ViewMenu(Window view) {
    const Rect r = D().RootRectOf(view);
    D().WaitStill(30s);
    return MenuAt(r.CentreX(), r.CentreY());
  }
  // Setup > Project Manager: the "Project Manager" window it shows (none:
  // nullopt).
  std::optional<Window> OpenProjectManager() {
    auto setup = OpenMenu(1, "Setup");
    if (!setup) return std::nullopt;
    const std::vector<Window> known = D().NamedWindows();
    ChooseRow(*setup, 2, "Project Manager");
    return WaitNew(known, "Project Manager", 30s);
  }
  // Setup > Main Screen Size: the "Default Size" window it shows (none:
  // nullopt).
  std::optional<Window> OpenDefaultSize() {
    auto setup = OpenMenu(1, "Setup");
    if (!setup) return std::nullopt;
    ChooseRow(*setup, 5, "Main Screen Size");
    return D().WaitNamed("Default Size", 30s);
  }
  // The index page brought forward by the view bar's third button (none:
  // nullopt, and the check fails saying why).
  std::optional<Window> ShowIndexPageByItsButton() {
    const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
    if (buttons.size() < 3) {
      ADD_FAILURE() << "the view bar is not seen whole on the screen";
      return std::nullopt;
    }
    D().MoveTo(buttons[2].CentreX(), buttons[2].CentreY());
    D().Click(buttons[2].CentreX(), buttons[2].CentreY());
    auto page = D().WaitNamed("Index Page", 30s);
    if (!page) ADD_FAILURE() << "the view bar's third button showed no index page";
    return page;
  }
  // The data grid view once it shows (the view bar's fourth button opens
  // it): a captionless view as wide as half the main window or more, over
  // its lower part. None after 30 s.
  std::optional<Window> WaitDataGrid() const {
    std::optional<Window> grid;
    WaitFor([&] { return (grid = DataGridShown()).has_value(); }, 30s);
    return grid;
  }
  // The data grid "National Accounts" where it shows now: the wide window
  // without a caption over the lower part of the main window.
  std::optional<Window> DataGridShown() const {
    std::optional<Window> grid;
    for (Window w : D().NamedWindows()) {
      const Rect r = D().RootRectOf(w);
      if (D().NameOf(w) == " " && r.w > mainRect_.w / 2 && r.y > mainRect_.y + mainRect_.h / 3) grid = w;
    }
    return grid;
  }
  // Alt+F4 on the main window, clicked on its grey area below the views
  // first: the closing screen.
  ClosingScreen OpenClosingScreen() {
    D().WaitStill(30s);
    auto page = D().WaitNamed("Index Page", 30s);
    auto graph = Largest(" ");
    if (!page || !graph) return {};
    const int x = mainRect_.x + mainRect_.w / 3;
    const int y = std::max(D().RootRectOf(*page).Bottom(), D().RootRectOf(*graph).Bottom()) + 60;
    return AltF4ToTheClosingScreen(*main_, x, y);
  }

  std::optional<Window> main_, bar_;
  Rect mainRect_, barRect_;
};

// Starts the sample in a run of its own with the Lists window switched on
// (feature 3 of the settings).
inline void StartSampleWithTheListsWindow(const std::string& runName) {
  if (!Session::Get().Up()) return;
  Session::Get().StartSample(
      runName, [](const fs::path& dir) { std::ofstream(dir / "quorlix.INI") << "[Setup]\nFeatures=001\n"; });
}

// The sample application whose index page links to the communications
// centre, as a page of the application does ("DISCUSSION GROUP"), started
// in a run of its own.
class CentreOnTheIndexPage : public SampleApplication {
 protected:
  static void StartWithTheCentresLink(const std::string& runName, const std::vector<std::string>& env = {}) {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample(
        runName,
        [](const fs::path& dir) {
          std::ofstream(dir / "models" / "macro" / "index.htm", std::ios::binary)
              << "<html><head><title>Index</title></head><body bgcolor=\"#FFFFFF\">\r\n"
                 "<h1><a href=\"CMD:DISCUSSION GROUP&&&&127.0.0.1/board&&&&Macro Group\">Discuss</a></h1>\r\n"
                 "</body></html>\r\n";
        },
        env);
  }
  // The centre opened by the page's link (the page clicked beside it
  // first), once it is painted; none where it did not open (the check
  // fails saying why).
  static std::optional<Window> OpenTheCentreByThePagesLink(Window page) {
    const Image shown = WaitPaintedWindow(page);
    const Rect pr = D().RootRectOf(page);
    const auto dark = [](std::uint32_t c) { return Luma(c) < 200; };
    const auto tallest = [](const Rect& a, const Rect& b) { return a.h < b.h; };
    const auto widest = [](const Rect& a, const Rect& b) { return a.w < b.w; };
    // The line: the tallest row of ink in the page's top left (inside its
    // frame, whose border lines are thin); the word: the widest ink in it.
    const std::vector<Rect> rows =
        Clusters(shown, {pr.x + 12, CaptionBottom(shown, pr) + 4, pr.w / 2, 120}, false, 4, dark);
    const auto line = std::max_element(rows.begin(), rows.end(), tallest);
    if (line == rows.end() || line->h < 10) {
      ADD_FAILURE() << "the index page shows no link";
      return std::nullopt;
    }
    const std::vector<Rect> words = Clusters(shown, *line, true, 12, dark);
    const auto word = std::max_element(words.begin(), words.end(), widest);
    if (word == words.end() || word->w < 30) {
      ADD_FAILURE() << "the index page shows no link";
      return std::nullopt;
    }
    return OpenedBy(
        [&] {
          D().Click(pr.CentreX(), pr.y + pr.h * 3 / 4);
          D().WaitStill(30s);
          D().MoveTo(word->CentreX(), word->CentreY());
          D().Click(word->CentreX(), word->CentreY());
        },
        "the communications centre");
  }
  // One of the buttons at the foot of the centre's "Internet" page: "Web
  // Browser", "File Open", "Home", "News".
  static void ClickCentreButton(Window centre, size_t index) {
    const Rect cr = D().RootRectOf(centre);
    const Image img = D().WaitStill(cr, 30s);
    const std::vector<Rect> words = WordRow(img, {cr.x + 180, cr.Bottom() - 70, cr.w - 190, 68}, 4);
    if (words.size() != 4) {
      ADD_FAILURE() << "the communications centre shows " << words.size() << " buttons at its foot, not 4";
      return;
    }
    D().MoveTo(words[index].CentreX(), words[index].CentreY());
    D().Click(words[index].CentreX(), words[index].CentreY());
  }
};

// The built-in documents' buttons follow the project's views on the view
// bar: the last red glyph opens the report writer, the last green one the
// chalkboard.
inline bool Reddish(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return r > g + 60 && r > b + 60;
}

inline std::optional<Rect> LastViewBarButton(const Image& img, const Rect& bar, bool (*hue)(std::uint32_t)) {
  std::optional<Rect> found;
  for (const Rect& b : ViewBarButtons(img, bar)) {
    int n = 0;
    for (int y = b.y; y < b.Bottom(); ++y)
      for (int x = b.x; x < b.Right(); ++x)
        if (hue(img.At(x, y))) ++n;
    if (n >= 20) found = b;
  }
  return found;
}

inline bool NameHas(const std::string& name, const std::string& part) { return name.find(part) != std::string::npos; }

inline bool Greenish(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return g > r + 40 && g > b + 40;
}

// The chalkboard opened by its view bar button (the last green one). It
// opens on the clipboard's picture, or its own where the clipboard holds
// none, and says nothing: a message as it opens fails the check (it is
// answered as a user does, over the board).
inline std::optional<Window> OpenChalkboard(const Rect& barRect) {
  const Image img = D().WaitStill(30s);
  const auto button = LastViewBarButton(img, barRect, Greenish);
  if (!button) {
    ADD_FAILURE() << "the view bar shows no green button of the chalkboard";
    return std::nullopt;
  }
  const std::vector<Window> known = D().NamedWindows();
  D().Click(button->CentreX(), button->CentreY());
  auto board = D().WaitNamed([](const std::string& n) { return NameHas(n, "VerazUroru"); }, 30s);
  if (!board) {
    ADD_FAILURE() << "the chalkboard's button showed no \"VerazUroru\" window";
    return board;
  }
  // (The message shows as the board opens, or none: the program has
  // done either once it has handled the click and what followed.)
  std::optional<Window> message;
  SettleProgram();
  for (Window w : D().NamedWindows())
    if (std::find(known.begin(), known.end(), w) == known.end() && D().NameOf(w) == "Quorlix" &&
        D().RootRectOf(w).w < 600)
      message = w;
  if (message) {
    const Rect mr = D().RootRectOf(*message);
    ADD_FAILURE() << "a message came as the chalkboard opened, though the user pasted nothing"
                  << Shot("chalkboard-message");
    D().MoveTo(mr.CentreX(), mr.CentreY());
    D().Key("Return");
    if (SettleProgram(); D().Viewable(*message)) D().SendDeleteWindow(*message);
    D().WaitGone(*message, 30s);
  }
  return board;
}

// The report writer opened by its view bar button (the last red one), once
// it is painted; none where it did not show (the check fails saying why).
// Button, when given, is where that button stands.
inline std::optional<Window> OpenReportWriter(const Rect& barRect, Rect* button = nullptr) {
  const auto red = LastViewBarButton(D().WaitStill(30s), barRect, Reddish);
  if (!red) {
    ADD_FAILURE() << "the view bar shows no red button of the report writer";
    return std::nullopt;
  }
  if (button) *button = *red;
  D().MoveTo(red->CentreX(), red->CentreY());
  D().Click(red->CentreX(), red->CentreY());
  auto writer =
      D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza") && !NameHas(n, "Tools"); }, 30s);
  if (!writer) ADD_FAILURE() << "the report writer's button showed no \"DezoruReveza\" window";
  if (writer) WaitPaintedWindow(*writer);
  return writer;
}

// The object editor opened as the user opens it, by the view bar's button
// (the bar's fixed buttons at its right end: Object Editor, Help, Exit),
// once the screen is still; painted, with its row of page buttons under the
// caption: " Projects" ... "Application", then the command buttons on the
// right ("Names", "New", "Del"; "Lists" before them where it is switched on).
struct ObjectEditorSeen {
  std::optional<Window> editor;  // none: the button showed no "Object Editor"
  Rect rect;
  Image img;
  std::vector<Rect> pages;  // the row of page buttons, left to right
};

inline ObjectEditorSeen OpenObjectEditor(const Rect& barRect) {
  ObjectEditorSeen seen;
  D().WaitStill(30s);
  const std::vector<Window> known = D().NamedWindows();
  D().Click(barRect.Right() - 57, barRect.CentreY());
  seen.editor = WaitNew(known, "Object Editor", 30s);
  if (!seen.editor) return seen;
  seen.rect = D().RootRectOf(*seen.editor);
  seen.img = WaitPaintedWindow(*seen.editor);
  seen.pages = WordRow(seen.img, {seen.rect.x, seen.rect.y, seen.rect.w, 90}, 12);
  return seen;
}

// The object editor's "Lists" button clicked (its command buttons end the
// row of page buttons, 72 pixels apart: "Application", "Lists", "Names",
// "New", "Del"): the Lists window it shows, painted; none where it showed
// none.
inline std::optional<Window> OpenListsWindow(const ObjectEditorSeen& seen) {
  if (seen.pages.size() < 12) return std::nullopt;
  const Rect del = seen.pages.back();
  const std::vector<Window> known = D().NamedWindows();
  D().MoveTo(del.CentreX() - 3 * 72, del.CentreY());
  D().Click(del.CentreX() - 3 * 72, del.CentreY());
  auto lists = WaitNew(known, "Lists", 30s);
  if (lists) WaitPaintedWindow(*lists);
  return lists;
}

// The object editor opened by the view bar, and the Lists window its
// "Lists" shows over it, painted (the check stops where either shows none).
inline void OpenListsOverTheObjectEditor(const Rect& barRect, ObjectEditorSeen& seen, std::optional<Window>& lists) {
  seen = OpenObjectEditor(barRect);
  ASSERT_TRUE(seen.editor) << "the view bar's object editor button showed no \"Object Editor\"";
  ASSERT_GE(seen.pages.size(), 12u) << "the object editor shows no row of page buttons";
  lists = OpenListsWindow(seen);
  ASSERT_TRUE(lists) << "the object editor's \"Lists\" showed no \"Lists\" window";
}

// "Create New Object" opened by the object editor's "New" on its Projects
// page (the first page button; "New" second from the right of the row,
// read again as the page changes); none where it did not show (the check
// fails saying why).
inline std::optional<Window> OpenCreateNewObject(const ObjectEditorSeen& seen) {
  D().Click(seen.pages[0].CentreX(), seen.pages[0].CentreY());
  const std::vector<Rect> row = WordRow(D().WaitStill(seen.rect, 30s), {seen.rect.x, seen.rect.y, seen.rect.w, 90}, 12);
  if (row.size() < 12) {
    ADD_FAILURE() << "the object editor's Projects page shows no row of page buttons";
    return std::nullopt;
  }
  const Rect newButton = row[row.size() - 2];
  const std::vector<Window> known = D().NamedWindows();
  D().MoveTo(newButton.CentreX(), newButton.CentreY());
  D().Click(newButton.CentreX(), newButton.CentreY());
  auto dialog = WaitNew(known, "Create New Object", 30s);
  if (!dialog) ADD_FAILURE() << "the object editor's \"New\" showed no \"Create New Object\"";
  return dialog;
}

// The names list opened by the object editor's "Names" button, seen whole:
// the rows of text of its list (its header first, then a row a variable).
struct NamesListSeen {
  std::optional<Window> list;  // none: the button showed no "Names" (the check fails saying so)
  Rect rect;
  Image img;
  std::vector<Rect> rows;
};

inline NamesListSeen OpenNamesList(const Rect& namesButton) {
  NamesListSeen seen;
  const std::vector<Window> known = D().NamedWindows();
  D().Click(namesButton.CentreX(), namesButton.CentreY());
  seen.list = WaitNew(known, "Names", 30s);
  if (!seen.list) {
    ADD_FAILURE() << "\"Names\" showed no window";
    return seen;
  }
  seen.rect = D().RootRectOf(*seen.list);
  seen.img = SeenWhole(*seen.list);
  const int top = ContentTop(seen.img, seen.rect);
  seen.rows = TextRows(seen.img, {seen.rect.x + 8, top + 1, seen.rect.w / 2, seen.rect.Bottom() - top - 44});
  return seen;
}

// F1 over a window: the help window comes up above it, a right click on its
// page reaches it (the page's menu opens) and the window manager's close puts
// it away (a window that another holds the input from refuses both); the
// window it came from stays. Nothing else opens (no box saying a page
// cannot be loaded).
// What the help window that F1 opened over a window shows: its rectangle
// and its picture, taken once it is painted.
struct HelpPicture {
  Rect rect;
  Image image;
};

// A window that came up over another while that one runs modally: it lies
// above it, opens nothing else, takes a click (a right click opens its
// menu, and so does the menu key where asked) and closes as the window
// manager closes it, and the window under it stays. Returns what it showed.
inline std::optional<HelpPicture> AboveAndTakesInput(Window w, Window over, const std::vector<Window>& known,
                                                     const std::string& what,
                                                     const std::vector<Window>& alwaysOnTop = {},
                                                     bool menuKey = false) {
  WaitPaintedWindow(w);
  EXPECT_TRUE(StaysOnTop(w, what, alwaysOnTop));
  Shot(what);
  const HelpPicture picture{D().RootRectOf(w), D().WaitStill(D().RootRectOf(w), 30s)};
  for (Window o : D().NamedWindows())
    if (o != w && std::find(known.begin(), known.end(), o) == known.end() && !OverrideRedirect(o))
      ADD_FAILURE() << what << ": \"" << D().NameOf(o) << "\" opened too";
  const Rect hr = D().RootRectOf(w);
  const size_t popups = D().Popups().size();
  D().MoveTo(hr.CentreX(), hr.y + hr.h * 2 / 3);
  D().Click(hr.CentreX(), hr.y + hr.h * 2 / 3, 3);
  const bool menu = WaitFor([&] { return D().Popups().size() > popups; }, 30s);
  EXPECT_TRUE(menu) << "a right click in " << what << " did not reach it";
  for (int i = 0; i < 3 && D().Popups().size() > popups; ++i) D().Key("Escape");
  WaitFor([&] { return D().Popups().size() <= popups; }, 30s);
  if (menuKey) {
    D().Key("Menu");
    EXPECT_TRUE(WaitFor([&] { return D().Popups().size() > popups; }, 30s))
        << "the menu key in " << what << " opened no menu" << Shot("no-menu-by-key-" + SafeName(what));
    for (int i = 0; i < 3 && D().Popups().size() > popups; ++i) D().Key("Escape");
    WaitFor([&] { return D().Popups().size() <= popups; }, 30s);
  }
  D().SendDeleteWindow(w);
  EXPECT_TRUE(D().WaitGone(w, 30s)) << what << " did not close";
  D().WaitStill(30s);
  EXPECT_TRUE(D().Viewable(over)) << "the window under " << what << " went with it";
  return picture;
}

// F1 in a window (the pointer over it): the help window comes up above it,
// opens nothing else and takes a click (a right click opens its menu); it
// closes as the window manager closes it, and the window stays. Returns
// what the help window showed.
// (A window that stays always on top, the Lists window, stays over its help.)
inline std::optional<HelpPicture> HelpComesUpAboveAndTakesInput(Window over, const std::string& what,
                                                                const std::vector<Window>& alwaysOnTop = {}) {
  const Rect r = D().RootRectOf(over);
  const std::vector<Window> known = D().NamedWindows();
  D().MoveTo(r.CentreX(), r.CentreY());
  D().Key("F1");
  auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  if (!help) {
    ADD_FAILURE() << "F1 in " << what << " opened no help window";
    return std::nullopt;
  }
  // The help window has the keys at once (no click needed), and gives them
  // back to the window under it when it closes.
  EXPECT_TRUE(WaitFor([&] { return D().HasInputFocus(*help); }, 30s))
      << "the help window opened from " << what << " does not have the keys";
  auto picture = AboveAndTakesInput(*help, over, known, "the help window opened from " + what, alwaysOnTop, true);
  EXPECT_TRUE(WaitFor([&] { return D().HasInputFocus(over); }, 30s))
      << what << " does not have the keys again after its help closed";
  return picture;
}

// Two help windows show the same page: at the same place, their pictures
// differ in hardly any pixel.
inline ::testing::AssertionResult SameHelpPage(const std::optional<HelpPicture>& a, const std::optional<HelpPicture>& b,
                                               const std::string& what) {
  if (!a || !b) return ::testing::AssertionFailure() << what << ": no help window to compare";
  if (a->rect.Text() != b->rect.Text())
    return ::testing::AssertionFailure() << what << ": the help window stood at " << a->rect.Text() << ", now at "
                                         << b->rect.Text();
  const double differs = DifferingShare(a->image, b->image, a->rect);
  if (differs <= 0.02) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": the help window shows another page (" << differs * 100
                                       << "% of its pixels differ)";
}

// The help window's Exit button: the last coloured picture of its tool bar
// (after the arrows and the printer), in the left half of the rows under its
// caption (and under the developer's tools bar).
inline std::optional<Rect> HelpExitButton(Window help) {
  const Rect r = D().RootRectOf(help);
  const Image img = WaitPaintedWindow(help);
  const int top = ContentTop(img, r);
  std::optional<Rect> exit;
  for (const Rect& c : Clusters(img, {r.x, top + 2, r.w / 2, 70}, true, 2, [](std::uint32_t px) {
         const int red = (px >> 16) & 0xff, green = (px >> 8) & 0xff, blue = px & 0xff;
         return std::max({red, green, blue}) - std::min({red, green, blue}) > 80;
       }))
    if (c.w >= 6) exit = c;
  if (!exit) return exit;
  // Its height: the coloured rows of that column.
  const std::vector<Rect> rows = Clusters(img, {exit->x, top + 2, exit->w, 70}, false, 2, [](std::uint32_t px) {
    const int red = (px >> 16) & 0xff, green = (px >> 8) & 0xff, blue = px & 0xff;
    return std::max({red, green, blue}) - std::min({red, green, blue}) > 80;
  });
  if (!rows.empty()) exit = Rect{exit->x, rows.front().y, exit->w, rows.front().h};
  return exit;
}

// The help window's Exit clicked: it hides the help. (A missing button
// leaves a picture under the name given.)
inline void HideHelpByItsExit(Window help, const std::string& shotName) {
  const auto exit = HelpExitButton(help);
  ASSERT_TRUE(exit) << "the help shows no Exit button" << Shot(shotName);
  D().MoveTo(exit->CentreX(), exit->CentreY());
  D().Click(exit->CentreX(), exit->CentreY());
  EXPECT_TRUE(D().WaitGone(help, 30s)) << "the help's Exit did not hide it";
}

// The rows of the object editor's tree (their text), top first.
inline std::vector<Rect> TreeRows(Window editor) {
  const Rect er = D().RootRectOf(editor);
  const Image img = D().WaitStill(er, 30s);
  const int top = CaptionBottom(img, er);
  std::vector<Rect> out;
  for (const Rect& row : Clusters(img, {er.x + 8, top + 52, er.w / 2 - 24, 300}, false, 2, Dark)) {
    if (row.h < 6) continue;
    const std::vector<Rect> parts = Clusters(img, row, true, 6, Dark);
    if (!parts.empty()) out.push_back(parts.back());
  }
  return out;
}

// (What a window's frame offers against its border, read at the end.)
inline void ExpectFrameOffersOfItsBorder(Window w, const std::string& what);

// The pop-up menus on the screen (not the tips, a single line each).
inline std::vector<Window> MenuPopups() {
  std::vector<Window> menus;
  for (Window w : D().Popups())
    if (D().RootRectOf(w).h > 40) menus.push_back(w);
  return menus;
}

// (Below, with the decorated windows' captions.)
inline std::vector<Rect> CaptionBoxesOf(const Image& img, const Rect& r);

// A click on the window's close box: the one on the window manager's title
// bar where it draws one, else the one of the caption the window draws.
inline ::testing::AssertionResult ClickCloseBox(Window w, const std::string& what) {
  std::vector<Rect> boxes = WindowManagerTitleBoxes(w);
  if (boxes.empty()) {
    const Rect r = D().RootRectOf(w);
    boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
  }
  if (boxes.empty()) return ::testing::AssertionFailure() << what << " shows no close box";
  D().MoveTo(boxes.back().CentreX(), boxes.back().CentreY());
  D().Click(boxes.back().CentreX(), boxes.back().CentreY());
  return ::testing::AssertionSuccess();
}

// Tests that start the program themselves, each in its own way, and end it
// when they end.
class ProgramPerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
  }
  void TearDown() override { Session::Get().StopProgram(); }
};

// The keyboard follows the user: the window the user opens (by F1, a menu
// item, a view-bar button) is the active one and takes the keys, with and
// without a window manager, and when it closes the keys go back to the
// window the user was in. After each step a key is typed where the user
// expects it to land; the program's first start is shared with the other
// cases of the sample.

// Waits (bounded) until the window has the keyboard.
inline ::testing::AssertionResult TakesTheKeys(std::optional<Window> w, const std::string& what) {
  if (!w) return ::testing::AssertionFailure() << "no window for " << what;
  if (WaitFor([&] { return D().HasInputFocus(*w); }, 30s)) return ::testing::AssertionSuccess();
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(D().Dpy(), &focus, &revert);
  return ::testing::AssertionFailure() << what << " does not have the keys; they go to \"" << D().NameOf(focus) << "\"";
}

// Whether a window of the program has the keyboard (not the root window, nor
// a window of the window manager's own).
inline bool KeysInTheProgram(int pid) {
  for (Window w : D().NamedWindows()) {
    if (!D().HasInputFocus(w)) continue;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool ours = false;
    if (XGetWindowProperty(D().Dpy(), w, XInternAtom(D().Dpy(), "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &n, &after, &data) == Success &&
        data && n == 1)
      ours = static_cast<int>(*reinterpret_cast<unsigned long*>(data)) == pid;
    if (data) XFree(data);
    if (ours) return true;
  }
  return false;
}

// Opens a menu of the main window by the keyboard (Alt and its letter): the
// main window has the keys. The menu closes again.
inline ::testing::AssertionResult MainMenuOpensByItsKey(const std::string& letter, const std::string& after) {
  const size_t before = D().Popups().size();
  D().Key(letter, {"Alt_L"});
  const bool opened = WaitFor([&] { return D().Popups().size() > before; }, 30s);
  for (int i = 0; i < 3 && D().Popups().size() > before; ++i) D().Key("Escape");
  WaitFor([&] { return D().Popups().size() <= before; }, 30s);
  if (opened) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "Alt+" << letter << " typed " << after
                                       << " opened no menu of the main window";
}

// A click on a spot of a window away from its caption, links and buttons
// (near its lower right corner), and the window then has the keys.
inline ::testing::AssertionResult ClickInto(Window w, const std::string& what) {
  const Rect r = D().RootRectOf(w);
  D().WaitStill(30s);
  D().MoveTo(r.Right() - 40, r.Bottom() - 30);
  D().Click(r.Right() - 40, r.Bottom() - 30);
  return TakesTheKeys(w, what + " after a click in it");
}

// A click on the main window's menu bar right of its titles: the user is in
// the main window.
inline ::testing::AssertionResult ClickMainWindow(Window main, const Rect& mainRect) {
  const std::vector<Rect> titles = MenuTitles(D().WaitStill(30s), mainRect);
  if (titles.empty()) return ::testing::AssertionFailure() << "the main window shows no menu titles";
  const int x = titles.back().Right() + 150, y = titles.back().CentreY();
  D().MoveTo(x, y);
  D().Click(x, y);
  return TakesTheKeys(main, "the main window after a click in it");
}

// The tool box on the screen (its caption names the project; the Message
// Center is larger).
inline std::optional<Window> ToolBoxShown() {
  auto box = D().FindNamed([](const std::string& n) { return n == "Multiplier-Accelerator"; });
  return box && D().RootRectOf(*box).h < 300 ? box : std::nullopt;
}

// Opens the tool box's own menu (the right button on its log) and chooses a row.
inline void ChooseToolBoxMenuRow(Window box, size_t row, const std::string& item) {
  const Rect r = D().RootRectOf(box);
  const int top = ContentTop(WaitPaintedWindow(box), r);
  // The log: right of the solve column, which starts at the middle when
  // docked and at the left when floating (then below the strips).
  D().Click(r.x + r.w / 2 + 120, top + (r.h > 100 ? 64 : 24), 3);
  const std::optional<Window> menu = WaitMenuPopup();
  ASSERT_TRUE(menu) << "the tool box opened no menu";
  const Rect pr = D().RootRectOf(*menu);
  const std::vector<Rect> rows = MenuRows(D().WaitStill(pr, 30s), pr);
  ASSERT_GT(rows.size(), row) << "the tool box's menu shows " << rows.size() << " rows; \"" << item << "\" not found";
  D().Click(pr.x + pr.w / 3, rows[row].CentreY());
  WaitFor([] { return MenuPopups().empty(); }, 30s);
}

// The names row dialog takes the keys at every opening, in one run of the
// object editor and in the next: letters typed at once reach its field.

// A key typed reaches the window: it has the keyboard before and after
// (a key that closed it or moved the keys elsewhere shows).
inline ::testing::AssertionResult KeyLandsIn(std::optional<Window> w, const std::string& key, const std::string& what) {
  auto before = TakesTheKeys(w, what);
  if (!before) return before;
  D().Key(key);
  D().WaitStill(30s);
  return TakesTheKeys(w, what + " after \"" + key + "\" typed");
}

// A key typed reaches a window of the program (not the root window, not
// none).
inline ::testing::AssertionResult KeyLandsInTheProgram(const std::string& key, const std::string& what) {
  const auto focused = [] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(D().Dpy(), &focus, &revert);
    for (Window w : D().NamedWindows())
      if (D().HasInputFocus(w)) return std::optional<Window>(w);
    return std::optional<Window>();
  };
  if (!WaitFor([&] { return focused().has_value(); }, 30s))
    return ::testing::AssertionFailure() << "no window of the program has the keys " << what;
  D().Key(key);
  D().WaitStill(30s);
  if (focused()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no window of the program has the keys " << what << " after \"" << key
                                       << "\" typed";
}

// The window stays over another in the X server's stacking (waited for,
// bounded: a window manager restacks a moment after a click).
inline ::testing::AssertionResult StaysAbove(Window a, Window b, const std::string& what) {
  WaitFor([&] { return StacksAbove(a, b); }, 10s);
  D().WaitStill(30s);
  // (Read again some rounds later: a window that went back under stays there.)
  std::this_thread::sleep_for(300ms);
  if (StacksAbove(a, b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": \"" << D().NameOf(a) << "\" at " << D().RootRectOf(a).Text()
                                       << " lies under \"" << D().NameOf(b) << "\"";
}

// How many pixels of the area differ between two pictures of the screen.
inline int ChangedPixels(const Image& a, const Image& b, const Rect& r) {
  int changed = 0;
  for (int y = std::max(0, r.y); y < std::min({r.Bottom(), a.Height(), b.Height()}); ++y)
    for (int x = std::max(0, r.x); x < std::min({r.Right(), a.Width(), b.Width()}); ++x)
      if (a.At(x, y) != b.At(x, y)) ++changed;
  return changed;
}

// ---- the keys go back to the report writer's text after its pickers and boxes -------------

// The light faces on a decorated window's own caption (its boxes and
// buttons on the tinted caption) in one of its rows, right of its first
// third, left to right.
inline std::vector<Rect> CaptionFacesInRow(const Image& img, const Rect& r, int y) {
  std::vector<Rect> faces;
  for (const Rect& c : Clusters(img, {r.x + r.w / 3, y, r.w * 2 / 3, 1}, true, 0,
                                [](std::uint32_t px) { return Neutral(px) && Luma(px) > 200; }))
    if (c.w >= 8 && c.w <= 30) faces.push_back(c);
  return faces;
}

// The boxes of a decorated window's own caption that stand together at its
// right end, left to right: the row of the caption that shows most of them.
inline std::vector<Rect> CaptionBoxesOf(const Image& img, const Rect& r) {
  const auto band = CaptionBand(img, r);
  if (!band) return {};
  std::vector<Rect> best;
  for (int y = band->first + 1; y < band->second - 1; ++y) {
    const std::vector<Rect> boxes = CaptionFacesInRow(img, r, y);
    // The group at the right end: each box close beside the next.
    std::vector<Rect> group;
    for (auto b = boxes.rbegin(); b != boxes.rend(); ++b) {
      if (!group.empty() && group.front().x - b->Right() > 8) break;
      group.insert(group.begin(), *b);
    }
    if (group.size() > best.size()) best = group;
  }
  return best;
}

// The boxes and buttons of a decorated window's own caption right of its
// first third, clear of the view bar, left to right: the row of the caption
// that shows most of them.
inline std::vector<Rect> CaptionBoxesBesideTheBar(const Image& img, const Rect& r, const Rect& bar) {
  const auto band = CaptionBand(img, r);
  if (!band) return {};
  std::vector<Rect> best;
  for (int y = band->first + 1; y < band->second - 1; ++y) {
    std::vector<Rect> boxes;
    for (const Rect& c : CaptionFacesInRow(img, r, y))
      if (c.Right() <= bar.x || c.x >= bar.Right() || y >= bar.Bottom()) boxes.push_back(c);
    if (boxes.size() > best.size()) best = boxes;
  }
  return best;
}

// The dark pixels of an area: letters typed into a text add to them (the
// caret, one pixel wide, blinks: it moves the count by its height only).
inline int DarkPixels(const Image& img, const Rect& area) {
  const Rect r = area.Intersect({0, 0, img.Width(), img.Height()});
  int n = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) n += Dark(img.At(x, y));
  return n;
}

// The bounds of the pixels of one colour in an area (and how many there
// are); empty where none is.
inline Rect ColourBounds(const Image& img, const Rect& area0, std::uint32_t colour, int* count = nullptr) {
  const Rect area = area0.Intersect({0, 0, img.Width(), img.Height()});
  int l = 1 << 30, t = 1 << 30, r = -1, b = -1, n = 0;
  for (int y = area.y; y < area.Bottom(); ++y)
    for (int x = area.x; x < area.Right(); ++x)
      if ((img.At(x, y) & 0xFFFFFF) == colour) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        ++n;
      }
  if (count) *count = n;
  return r < 0 ? Rect{} : Rect{l, t, r - l + 1, b - t + 1};
}

// The top of a bar that comes in under a window's caption (a tool bar its
// box or key shows): the first row below the caption's bottom that changes
// from Before; -1 when none does.
inline int NewBarTop(const Image& before, const Rect& r, int captionBottom) {
  int barTop = -1;
  D().WaitPixels(
      [&](const Image& now) {
        barTop = -1;
        for (int y = captionBottom; y < captionBottom + 60 && barTop < 0; ++y) {
          int differs = 0;
          for (int x = r.x + 4; x < r.Right() - 4; ++x) differs += now.At(x, y) != before.At(x, y);
          if (differs > 40) barTop = y;
        }
        return barTop >= 0;
      },
      30s);
  return barTop;
}

// Types a web address (letters, digits, ".", ":" and "/") as the keys that
// give each character.
inline void TypeAddress(const std::string& address) {
  for (char c : address) {
    if (c == '.')
      D().Key("period");
    else if (c == '/')
      D().Key("slash");
    else if (c == ':')
      D().Key("colon", {"Shift_L"});
    else
      D().Type(std::string(1, c));
  }
}

// "Convergence Parameters" opened as the user opens it: the object editor
// from the view bar, its "Models" page (the third page button), its first
// model opened by a double click, then the model editor's "Solve" (the
// fourth button under the members list). Fails the test where a step
// shows nothing.
struct ConvergenceSeen {
  std::optional<Window> editor, model, convergence;
};

// An object editor's page shown by its page button ("Projects" ... "File
// Views", the index'th from the left); false where the editor shows no such
// button.
inline bool ShowObjectEditorPage(Window editor, size_t index) {
  const Rect er = D().RootRectOf(editor);
  const Image img = D().WaitStill(er, 30s);
  const int top = CaptionBottom(img, er);
  std::vector<Rect> pages;
  for (const Rect& c : Clusters(img, {er.x, top + 6, er.w, 20}, true, 10, Dark))
    if (c.w >= 8) pages.push_back(c);
  if (pages.size() <= index) return false;
  D().Click(pages[index].CentreX(), pages[index].CentreY());
  D().WaitStill(er, 30s);
  return true;
}

// From an object editor on the screen: its "Models" page, its first model's
// editor and that editor's "Solve".
inline void OpenConvergenceParametersFrom(Window editor, ConvergenceSeen& seen) {
  ASSERT_TRUE(ShowObjectEditorPage(editor, 2)) << "the object editor shows no page buttons";
  const std::vector<Rect> models = TreeRows(editor);
  ASSERT_FALSE(models.empty()) << "the object editor's \"Models\" page shows no model";
  seen.model = OpenedBy(
      [&] {
        D().MoveTo(models[0].CentreX(), models[0].CentreY());
        D().Click(models[0].CentreX(), models[0].CentreY());
        D().DoubleClick(models[0].CentreX(), models[0].CentreY());
      },
      "the model editor");
  ASSERT_TRUE(seen.model);
  const Rect mr = D().RootRectOf(*seen.model);
  seen.convergence = OpenedBy(
      [&] {
        const Image img = D().WaitStill(mr, 30s);
        const std::vector<Rect> words = WordRow(img, {mr.x, mr.y + mr.h * 3 / 4 - 40, mr.w * 2 / 3, mr.h / 4}, 6);
        if (words.size() < 4) return;
        D().MoveTo(words[3].CentreX(), words[3].CentreY());
        D().Click(words[3].CentreX(), words[3].CentreY());
      },
      "Convergence Parameters");
  ASSERT_TRUE(seen.convergence);
  ASSERT_EQ(D().NameOf(*seen.convergence), "Convergence Parameters");
}

inline void OpenConvergenceParameters(const Rect& barRect, ConvergenceSeen& seen) {
  seen.editor = OpenedBy([&] { D().Click(barRect.Right() - 57, barRect.CentreY()); }, "the object editor");
  ASSERT_TRUE(seen.editor);
  OpenConvergenceParametersFrom(*seen.editor, seen);
}

// Closes a report writer the check opened as the user does, its text (which
// earlier checks typed) not saved when it asks; a writer that was open
// before the check stays.
inline void CloseNewWriter(const TCloseNewWindows& leftovers, Window writer) {
  const std::vector<Window>& known = leftovers.Known();
  if (std::find(known.begin(), known.end(), writer) != known.end() || !D().Exists(writer)) return;
  const std::vector<Window> before = D().NamedWindows();
  D().SendDeleteWindow(writer);
  std::optional<Window> ask;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(before.begin(), before.end(), w) == before.end() && D().NameOf(w) == "Confirm") ask = w;
        return ask || !D().Viewable(writer);
      },
      30s);
  if (ask) {
    WaitPaintedWindow(*ask);
    D().Key("n");
  }
  EXPECT_TRUE(D().WaitGone(writer, 30s)) << "the report writer did not close";
}

// ---- fixed dialogs: the frame offers the boxes their forms ask for ------------------------

// The program's windows by caption: the dialogs (a dialog border, so no
// minimise, no maximise and no sizing) and windows that keep all three.
enum class FrameKind { Fixed, Sizeable, Other };

inline FrameKind FrameKindOf(const std::string& name) {
  static const std::vector<std::string> fixed{
      "Names",           "Screen Location",          "Enter value:",      "About",           "Convergence Parameters",
      "New Application", "Variable Transformations", "Create New Object", "Project Manager", "Default Size"};
  static const std::vector<std::string> sizeable{"Pick Equation", "Pick Experiment", "Object Editor"};
  if (std::find(fixed.begin(), fixed.end(), name) != fixed.end()) return FrameKind::Fixed;
  if (std::find(sizeable.begin(), sizeable.end(), name) != sizeable.end()) return FrameKind::Sizeable;
  return FrameKind::Other;
}

inline std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

// What the frame of a shown window offers, against its kind. Under a window
// manager: the actions it allows on the window (a fixed dialog neither
// minimised, maximised, made full-screen nor sized; a sizeable window all of
// them but full screen), and a drag of a fixed dialog's frame corner leaves
// its size. Without one: the boxes the window's own caption draws (a fixed
// dialog its close box, a sizeable window its minimise, maximise
// and close boxes, beside the boxes a skin may add), and the same drag.
inline void ExpectFrameOffersOfItsBorder(Window w, const std::string& what) {
  const FrameKind kind = FrameKindOf(D().NameOf(w));
  if (kind == FrameKind::Other) return;
  SCOPED_TRACE("the frame of " + what);
  if (WithWm()) {
    std::vector<std::string> actions;
    WaitFor([&] { return !(actions = D().AtomsOf(w, "_NET_WM_ALLOWED_ACTIONS")).empty(); }, 30s);
    auto has = [&](const std::string& a) {
      return std::find(actions.begin(), actions.end(), "_NET_WM_ACTION_" + a) != actions.end();
    };
    const std::string seen = " (it allows " + Joined(actions) + ")";
    if (kind == FrameKind::Fixed) {
      for (const char* a : {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE", "FULLSCREEN"})
        EXPECT_FALSE(has(a)) << "the window manager offers " << a << " on " << what << seen;
      EXPECT_TRUE(has("CLOSE") && has("MOVE")) << what << " cannot be moved or closed by its frame" << seen;
      // Its title whole in the frame's title bar (no boxes it does not ask for take its room).
      const Rect client = D().RootRectOf(w), frame = D().FrameRectOf(w);
      EXPECT_FALSE(HasEllipsis(D().WaitStill({frame.x, frame.y, frame.w, client.y - frame.y}, 30s),
                               {frame.x, frame.y, frame.w, client.y - frame.y}, true))
          << what << "'s title is cut short in its title bar" << Shot("frame-title-" + SafeName(what));
    } else {
      for (const char* a : {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"})
        EXPECT_TRUE(has(a)) << "the window manager does not offer " << a << " on " << what << seen;
    }
  } else {
    // (Its caption, which keeps still while a text in it may scroll.)
    const Rect r = D().RootRectOf(w);
    D().WaitStill({r.x, r.y, r.w, 40}, 30s);
    const std::vector<Rect> boxes = CaptionBoxesOf(D().Grab(), r);
    // (Every fixed dialog shows its close box, the names row dialog and
    // Screen Location too: it leaves them as Cancel does.)
    if (kind == FrameKind::Fixed)
      EXPECT_EQ(boxes.size(), 1u) << what << "'s caption shows other boxes than its close box"
                                  << Shot("frame-boxes-" + SafeName(what));
    else
      EXPECT_GE(boxes.size(), 3u) << what << "'s caption does not show its minimise, maximise and close boxes"
                                  << Shot("frame-boxes-" + SafeName(what));
  }
  if (kind != FrameKind::Fixed) return;
  // The frame's bottom right corner dragged down and right.
  const Rect before = D().RootRectOf(w), frame = D().FrameRectOf(w);
  const int x = frame.Right() - 1, y = frame.Bottom() - 1;
  D().MoveTo(x, y);
  D().Press();
  for (int step = 1; step <= 4; ++step) {
    D().MoveTo(x + 15 * step, y + 15 * step);
    std::this_thread::sleep_for(50ms);
  }
  D().Release();
  // (A window sized by the drag is so once its window manager and the
  // program have taken the pointer's last move and what followed from it.)
  EXPECT_TRUE(SettleProgram()) << "the window manager or the program did not answer after a drag of " << what
                               << "'s frame corner";
  const Rect after = D().RootRectOf(w);
  EXPECT_TRUE(D().Viewable(w)) << "a drag of " << what << "'s frame corner closed it";
  EXPECT_TRUE(after.w == before.w && after.h == before.h)
      << "a drag of " << what << "'s frame corner sized it from " << before.Text() << " to " << after.Text();
}

// Another program's clipboard (qx_desktop_clipboard_probe): it takes the
// clipboard (or the selection named: "PRIMARY" is the text the user last
// selected, which a middle click pastes) with a text offered as one type,
// answers so many requests (its list of types counts as one) and quits.
class ClipboardOwner {
 public:
  ClipboardOwner(const std::string& text, const std::string& type, int requests,
                 const std::string& selection = "CLIPBOARD") {
    const Atom atom = XInternAtom(D().Dpy(), selection.c_str(), False);
    const Window before = XGetSelectionOwner(D().Dpy(), atom);
    owner_ = Child({QX_CLIPBOARD_PROBE, text, type, std::to_string(requests), selection},
                   {"DISPLAY=" + Session::Get().Server().DisplayName()}, g_out + "/clipboard-probe.log");
    // It holds the clipboard, or has already served and gone.
    took_ = WaitFor(
        [&] {
          const Window now = XGetSelectionOwner(D().Dpy(), atom);
          return (now != None && now != before) || !owner_.Running();
        },
        30s);
  }
  bool Took() const { return took_; }
  bool WaitGone(Clock::duration timeout) {
    return WaitFor([&] { return !owner_.Running(); }, timeout);
  }

 private:
  Child owner_;
  bool took_ = false;
};

// The views that carry no caption of their own, smallest first.
inline std::vector<Window> CaptionlessViews() {
  std::vector<Window> views;
  for (Window w : D().NamedWindows())
    if (D().NameOf(w) == " ") views.push_back(w);
  std::sort(views.begin(), views.end(), [](Window a, Window b) {
    const Rect ra = D().RootRectOf(a), rb = D().RootRectOf(b);
    return ra.w * ra.h < rb.w * rb.h;
  });
  return views;
}

// The sample whose project opens a one-period table ("One Period": Income,
// Consumption, the tax rate and Govt in two columns) beside the data grid
// "National Accounts", under the index page, started in a run of its own;
// the table and the grid once they show (failures added where they do not).
struct OnePeriodTableSeen {
  std::optional<Window> table, grid;
  // A point in the table's Govt cell (its right column, last row), whose
  // click asks "Enter value:".
  Rect GovtCell() const {
    const Rect tr = D().RootRectOf(*table);
    return {tr.x + tr.w * 3 / 4, tr.y + 18 + (tr.h - 22) * 3 / 4, 1, 1};
  }
};
inline OnePeriodTableSeen StartOnePeriodTableSample(const std::string& runName) {
  OnePeriodTableSeen seen;
  const fs::path sample = Session::SampleIn(runName);
  bool added = false;
  Session::Get().StartSample(runName, [&](const fs::path&) {
    added = EditFile(sample, [](std::string& bytes) {
      const std::size_t project = bytes.find("PROJECT\r\n");
      const std::string grid = "National Accounts\r\n  0.000000  0.550000  1.000000  1.000000\r\n";
      const std::size_t at = bytes.find(grid, project);
      if (project == std::string::npos || at == std::string::npos) return false;
      bytes.replace(at, grid.size(),
                    "National Accounts\r\n  0.000000  0.550000  0.600000  1.000000  PreLoad\r\n"
                    "One Period\r\n  0.600000  0.550000  1.000000  1.000000  PreLoad\r\n");
      bytes.insert(project,
                   "TABLE\r\nOne Period,OnePer\r\ngraphs.htm\r\nAbsolute      1    40\r\nPeriod\r\n\r\nT \r\nA\r\n\r\n"
                   "Y\r\nC\r\nTaxRate\r\nG\r\n\r\n");
      return true;
    });
  });
  if (!added) {
    ADD_FAILURE() << "the sample's project is not as this test knows it";
    return seen;
  }
  if (!D().WaitNamed("View Bar", 60s) || !D().WaitNamed("Index Page", 60s)) {
    ADD_FAILURE() << "the program's start showed no view bar and index page; windows:\n" << D().WindowList();
    return seen;
  }
  if (!WaitFor([] { return CaptionlessViews().size() >= 3; }, 60s)) {
    ADD_FAILURE() << "the project opened no table and grid; windows:\n" << D().WindowList();
    return seen;
  }
  D().WaitStill(30s);
  const std::vector<Window> views = CaptionlessViews();
  seen.table = views.front();
  // The grid: the other view in the lower half.
  for (Window w : views)
    if (w != *seen.table && D().RootRectOf(w).y > D().Screen().h / 3) seen.grid = w;
  if (!seen.grid) ADD_FAILURE() << "no data grid below the time graph; windows:\n" << D().WindowList();
  return seen;
}
