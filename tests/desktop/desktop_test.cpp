// The desktop test: the program as a desktop user meets it. An X server of its
// own (Xvfb, 1280x1024), without a window manager or under openbox
// (--wm=none, --wm=openbox), the program started on the sample application as
// scripts/run.sh starts it, driven only by XTest input and judged by the
// pixels of the root window. Each failing check leaves a picture of the
// screen in the output folder (build/desktop/<wm>/). A small probe program
// of the build shows a decorated window whose task-bar state, as the window
// system keeps it, is read.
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

namespace {

std::string g_wm = "none";                        // "none" or a window manager's program
std::string g_programDir = QX_PROGRAM_DIR;        // where the built program and its files are
std::string g_out = std::string(QX_DESKTOP_OUT);  // pictures and logs
std::string g_shots;                              // the screenshots for the documentation
bool WithWm() { return g_wm != "none"; }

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
  static fs::path SampleIn(const std::string& runName) {
    return RunFolder(runName) / "models" / "macro" / "macro.QX1";
  }
  // Starts the program on the sample in a folder of its own (see StartProgram).
  void StartSample(const std::string& runName, const std::function<void(const fs::path& dir)>& prepare = {},
                   const std::vector<std::string>& env = {}) {
    StartProgram({SampleIn(runName).string(), "+macro"}, runName, false, prepare, env);
  }
  // Starts another program of the build (a probe) as the program is started.
  void StartProbe(const std::string& path, const std::string& runName) {
    StopProgram();
    const fs::path dir = fs::path(g_out) / ("run-" + runName);
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    program_ = Child({path}, Environment(dir), (dir / "program.log").string(), dir.string());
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
  int ProgramPid() const { return program_.Pid(); }

 private:
  ~Session() { Stop(); }
  std::unique_ptr<XServer> server_;
  std::unique_ptr<Desktop> desktop_;
  Child program_;
  std::string error_;
};

Desktop& D() { return Session::Get().D(); }

std::string SafeName(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
  return s;
}

// Writes the screen into the output folder.
std::string Shot(const std::string& name) {
  if (!Session::Get().Up()) return {};
  const std::string path = g_out + "/" + SafeName(name) + ".png";
  D().Grab().WritePng(path);
  return path;
}

// Writes an area of a grab into the output folder under a stable name.
// The pictures for the documentation are chalkboard.png, start-page.png,
// help-window.png (with a menu open) and report-writer.png (with
// its File menu open), one set per window manager in build/desktop/<wm>/.
std::string ShotOf(const std::string& name, const Image& img, const Rect& area) {
  const Rect r = area.Intersect({0, 0, img.Width(), img.Height()});
  const std::string path = g_out + "/" + SafeName(name) + ".png";
  if (!r.Empty()) img.Crop(r).WritePng(path);
  return path;
}

// Bounds of several windows together.
Rect Union(const std::vector<Rect>& rects) {
  int l = 1 << 30, t = 1 << 30, r = -(1 << 30), b = -(1 << 30);
  for (const Rect& x : rects) {
    if (x.Empty()) continue;
    l = std::min(l, x.x), t = std::min(t, x.y), r = std::max(r, x.Right()), b = std::max(b, x.Bottom());
  }
  return r > l ? Rect{l, t, r - l, b - t} : Rect{};
}

// A picture of the screen for each failed check, and the windows then on it.
class FailureShots : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    test_ = std::string(info.test_suite_name()) + "-" + info.name();
  }
  void OnTestPartResult(const ::testing::TestPartResult& r) override {
    if (!r.failed() || !Session::Get().Up()) return;
    const std::string path = Shot("failed-" + test_ + "-" + std::to_string(++count_));
    std::cout << "  screen: " << path << "\n  windows:\n" << D().WindowList() << std::flush;
  }
  std::string test_;
  int count_ = 0;
};

// ---- what a window shows ----------------------------------------------------------------

// A window is painted when its area on the screen is not one colour where the
// program draws content, and is not mostly black.
::testing::AssertionResult Painted(const Image& img, const Rect& area, const std::string& what,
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
::testing::AssertionResult Unchanged(const Image& before, const Image& after, const Rect& area,
                                     const std::string& what, double allowed = 0.05) {
  const double d = DifferingShare(before, after, area);
  if (d <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " at " << area.Text() << ": " << int(d * 1000) / 10.0
                                       << "% of its pixels changed (covered or repainted wrongly)";
}

// Waits (bounded) until the window's area is painted and still; returns the
// screen. A dark page (the start page, the chalkboard) may be mostly black.
Image WaitPaintedWindow(Window w, bool darkPage = false, Clock::duration timeout = 30s) {
  bool held = false;
  D().WaitPixels([&](const Image& img) { return static_cast<bool>(Painted(img, D().RootRectOf(w), "", darkPage)); },
                 timeout, &held);
  return D().WaitStill(D().RootRectOf(w), 30s);
}

// ---- finding things on the screen by their pixels --------------------------------------

bool Neutral(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return std::abs(r - g) < 6 && std::abs(g - b) < 6;
}
bool Dark(std::uint32_t c) { return Luma(c) < 110; }

// Where a window's content starts: without a window manager a window with
// a border draws its own frame and caption at its top, a band of tinted
// rows (sampled right of the middle, where neither the caption's text nor
// its buttons are); with one, or for a window without a border, its top.
int CaptionBottom(const Image& img, const Rect& r);
int ContentTop(const Image& img, const Rect& r) {
  if (WithWm()) return r.y;
  return CaptionBottom(img, r);
}

// Where a window's content starts below a caption it draws itself (a
// decorated window draws one also under a window manager), else its top.
int CaptionBottom(const Image& img, const Rect& r) {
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
std::vector<Rect> Clusters(const Image& img, const Rect& area0, bool columns, int gap,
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
std::vector<Rect> MenuTitles(const Image& img, const Rect& main) {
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
std::vector<Rect> MenuRows(const Image& img, const Rect& popup) {
  std::vector<Rect> rows;
  for (const Rect& r : Clusters(img, popup.Inset(3, 2), false, 3, Dark))
    if (r.h >= 5) rows.push_back(r);
  return rows;
}

// The view bar's view buttons: the glyphs left of its own E, ? and X buttons.
std::vector<Rect> ViewBarButtons(const Image& img, const Rect& bar) {
  const Rect row{bar.x + 1, bar.y + 4, bar.w - 72, bar.h - 8};
  const std::uint32_t bg = ColoursOf(img, bar).Dominant;
  std::vector<Rect> out;
  for (const Rect& r : Clusters(img, row, true, 1, [bg](std::uint32_t c) { return c != bg && !Neutral(c); }))
    if (r.w >= 6) out.push_back(r);
  return out;
}

// The largest viewable window with this name (the views without a caption of
// their own carry a single space).
std::optional<Window> Largest(const std::string& name) {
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
bool EditFile(const fs::path& file, const std::function<bool(std::string& bytes)>& change) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!change(bytes)) return false;
  std::ofstream(file, std::ios::binary) << bytes;
  return true;
}

// The program's main window: the largest viewable window that is not one of
// the captionless views (they carry a single space).
std::optional<Window> MainWindow() {
  std::optional<Window> best;
  int area = 0;
  for (Window w : D().NamedWindows())
    if (const Rect r = D().RootRectOf(w); r.w * r.h > area && D().NameOf(w) != " ") area = r.w * r.h, best = w;
  return best;
}

// Menus and tips are not windows of the program's stacking.
bool OverrideRedirect(Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(D().Dpy(), w, &a) && a.override_redirect;
}

// The window lies above every other window of the program in the X
// server's stacking order (a window manager's frames included).
::testing::AssertionResult OnTopOfTheProgram(Window w, const std::string& what) {
  const std::vector<Window> stack = D().NamedWindows();
  const auto at = std::find(stack.begin(), stack.end(), w);
  if (at == stack.end()) return ::testing::AssertionFailure() << what << " is not on the screen";
  std::string above;
  for (auto it = at + 1; it != stack.end(); ++it)
    if (!OverrideRedirect(*it)) above += " \"" + D().NameOf(*it) + "\" " + D().RootRectOf(*it).Text();
  if (above.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " at " << D().RootRectOf(w).Text() << " lies below" << above;
}

// Whether window a lies above window b in the X server's stacking order.
bool StacksAbove(Window a, Window b) {
  const std::vector<Window> stack = D().NamedWindows();
  const auto at = std::find(stack.begin(), stack.end(), a), under = std::find(stack.begin(), stack.end(), b);
  return at != stack.end() && under != stack.end() && at > under;
}

// Waits (bounded) until the window lies on top, and again once the screen
// has settled: the window manager may restack a moment after the window
// shows, and a window that rises over it afterwards stays there.
::testing::AssertionResult StaysOnTop(Window w, const std::string& what) {
  const auto onTop = [&] { return static_cast<bool>(OnTopOfTheProgram(w, what)); };
  WaitFor(onTop, 30s);
  D().WaitStill(30s);
  WaitFor(onTop, 30s);
  return OnTopOfTheProgram(w, what);
}

// The window's frame (a window manager's included) lies inside the screen.
::testing::AssertionResult FrameInsideTheScreen(Window w, const std::string& what) {
  const Rect f = D().FrameRectOf(w), screen = D().Screen();
  if (f.x >= screen.x && f.y >= screen.y && f.Right() <= screen.Right() && f.Bottom() <= screen.Bottom())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << "'s frame at " << f.Text() << " reaches past the screen "
                                       << screen.Text();
}

// A window that was not among Known and whose name matches, once it shows.
std::optional<Window> WaitNewWindow(const std::vector<Window>& known, Clock::duration timeout,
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

// A window that opened for the user's act, new on the screen, once it is
// painted (the equation editor draws on black).
std::optional<Window> OpenedBy(const std::function<void()>& act, const std::string& what) {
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
bool HasEllipsis(const Image& img, const Rect& area0, bool lightText = false) {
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
std::vector<Rect> WordRow(const Image& img, const Rect& area, size_t minWords) {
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
std::vector<Rect> TextRows(const Image& img, const Rect& area) {
  std::vector<Rect> rows;
  for (const Rect& r : Clusters(img, area, false, 2, Dark))
    if (r.h >= 5) rows.push_back(r);
  return rows;
}

// Waits for a window of the name that was not on the screen before.
std::optional<Window> WaitNew(const std::vector<Window>& known, const std::string& name, Clock::duration timeout) {
  std::optional<Window> found;
  WaitFor([&] {
    for (Window w : D().NamedWindows())
      if (std::find(known.begin(), known.end(), w) == known.end() && D().NameOf(w) == name) found = w;
    return found.has_value();
  }, timeout);
  return found;
}

// A window that opened for the check, seen whole: where no window manager
// stacks it, it is put on top (what shows in it is judged here; the stacking
// of modal windows is checked on its own).
Image SeenWhole(Window w) {
  const std::vector<Window> stack = D().NamedWindows();
  if (!WithWm() && !stack.empty() && stack.back() != w) D().Raise(w);
  return WaitPaintedWindow(w);
}

// Closes a dialog as the window manager's close button does and waits.
void CloseByWindowManager(Window w) {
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
double Contrast(std::uint32_t a, std::uint32_t b) {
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
std::optional<std::pair<int, int>> CaptionBand(const Image& img, const Rect& r) {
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
::testing::AssertionResult CaptionReads(const Image& img, Window w, const std::string& what) {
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

bool CoversTheScreen(Window w, Window main) {
  const Rect r = D().RootRectOf(w), screen = D().Screen();
  return w != main && r.w >= screen.w - 10 && r.h >= screen.h - 10;
}

ClosingScreen AltF4ToTheClosingScreen(Window main, int x, int y) {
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

}  // namespace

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
      if (!D().WaitGone(*newest, 2s)) D().SendDeleteWindow(*newest);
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
std::vector<Window> MenuPopups();

class SampleApplication : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    // The sample as the build ships it beside the program, copied to the
    // run's folder: the program may save it and lose files of it there.
    Session::Get().StartProgram({SampleFile().string(), "+macro"}, "sample");
  }
  static void TearDownTestSuite() { Session::Get().StopProgram(); }
  // The model file the program runs on, in the run's copy of the sample.
  static fs::path SampleFile() { return Session::SampleIn("sample"); }
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
    ASSERT_TRUE(Session::Get().ProgramRunning()) << "the program is not running (see its program.log)";
    bar_ = D().WaitNamed("View Bar", 60s);
    ASSERT_TRUE(bar_) << "no \"View Bar\" window after 60 s; windows:\n" << D().WindowList();
    // The program's start is through once the views it preloads show: the
    // project has set the view bar up (its buttons, its place) before.
    static int settled = -1;
    if (settled != Session::Get().ProgramPid()) {
      ASSERT_TRUE(D().WaitNamed("Index Page", 60s) && D().WaitNamed(" ", 60s))
          << "the program's start showed no preloaded views; windows:\n"
          << D().WindowList();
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
    std::optional<Window> popup;
    WaitFor(
        [&] {
          auto p = D().Popups();
          if (!p.empty()) popup = p.back();
          return popup.has_value();
        },
        30s);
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
    std::optional<Window> sub;
    WaitFor(
        [&] {
          auto p = D().Popups();
          if (p.size() > before) sub = p.back();
          return sub.has_value();
        },
        30s);
    if (!sub) ADD_FAILURE() << "\"" << item << "\" opened no sub-menu";
    if (sub) WaitPainted(*sub);
    return sub;
  }
  // The view bar's "MVS Size" item of the given row, chosen from the menu
  // the right button opens on the bar's own face at its left end.
  void MvsSize(size_t row, const std::string& size) {
    const Rect bar = D().RootRectOf(*bar_);
    D().Click(bar.x + 1, bar.CentreY(), 3);
    std::optional<Window> popup;
    WaitFor(
        [&] {
          const std::vector<Window> menus = MenuPopups();
          if (!menus.empty()) popup = menus.back();
          return popup.has_value();
        },
        30s);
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
    auto find = [] { return D().FindNamed([](const std::string& n) { return n == "Multiplier-Accelerator"; }); };
    auto box = find();
    if (box && D().RootRectOf(*box).h < 300) return box;
    const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
    if (buttons.empty()) return std::nullopt;
    D().Click(buttons[0].CentreX(), buttons[0].CentreY());
    WaitFor(
        [&] {
          box = find();
          return box && D().RootRectOf(*box).h < 300;
        },
        30s);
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
    std::optional<Window> menu;
    WaitFor(
        [&] {
          auto p = D().Popups();
          if (p.size() > popups) menu = p.back();
          return menu.has_value();
        },
        30s);
    return menu;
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

std::optional<Window> OpenChalkboard(const Rect& barRect);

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
  WaitFor([&] { return std::abs(D().RootRectOf(*page).y - before.y) <= 2; }, 30s);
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

TEST_F(SampleApplication, ConvergenceClosesByEscapeAndByTheWindowManager) {
  for (int round = 0; round < 2; ++round) {
    auto setup = OpenMenu(1, "Setup");
    ASSERT_TRUE(setup);
    ChooseRow(*setup, 4, "Convergence");
    auto dialog = D().WaitNamed("Convergence Parameters", 30s);
    ASSERT_TRUE(dialog) << "Setup > Convergence showed no \"Convergence Parameters\" window";
    const Rect r = D().RootRectOf(*dialog);
    EXPECT_TRUE(Painted(WaitPainted(*dialog), r, "the convergence dialog"));
    // The pointer rests on the dialog, where the keys go without a window manager.
    D().MoveTo(r.x + r.w - 8, r.y + r.h - 4);
    if (round == 0) {
      D().Key("Escape");
      EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "Escape did not close \"Convergence Parameters\"";
    } else {
      // Alt+F4 of the window manager; without one, the close box at the
      // right end of the window's own caption.
      if (WithWm()) {
        D().Key("F4", {"Alt_L"});
      } else {
        D().MoveTo(r.Right() - 13, r.y + 12);
        D().Click(r.Right() - 13, r.y + 12);
      }
      EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "the close of \"Convergence Parameters\" did not close it";
      std::this_thread::sleep_for(500ms);
      EXPECT_FALSE(D().FindNamed([](const std::string& n) { return n == "Save / Exit Options"; }))
          << "the window manager's close reached the main window: its closing screen opened";
      if (auto closing = D().FindNamed([](const std::string& n) { return n == "Save / Exit Options"; })) D().Key("Escape");
    }
    if (D().Viewable(*dialog)) D().SendDeleteWindow(*dialog);
  }
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

TEST_F(SampleApplication, DialogButtonCaptionsAreCentred) {
  // The tool box shows; without a window manager it is moved (by its own
  // caption) to the middle of the screen, where the Setup window comes. The
  // Setup window, which holds the input, comes up over it and stays there.
  auto box = ShownToolBox();
  EXPECT_TRUE(box) << "the view bar's first button showed no tool box";
  const int lift = box ? D().RootRectOf(*box).y - (D().Screen().h / 2 - 60) : 0;
  if (box && !WithWm()) DragToolBox(*box, 0, -lift);
  auto setup = OpenMenu(1, "Setup");
  ASSERT_TRUE(setup);
  ChooseRow(*setup, 0, "Quorlix Setup");
  auto dialog = D().WaitNamed("Setup", 30s);
  ASSERT_TRUE(dialog) << "Setup > Quorlix Setup showed no \"Setup\" window";
  const Rect r = D().RootRectOf(*dialog);
  const Image img = WaitPaintedWindow(*dialog);
  Shot("setup-dialog");
  EXPECT_TRUE(StaysOnTop(*dialog, "the Setup window"));
  if (box && D().Viewable(*box)) {
    EXPECT_FALSE(OnTopOfTheProgram(*box, "the tool box")) << "the tool box is over the Setup window";
  }
  // It comes up over the main window, leaving the menu titles free.
  const Rect titleBand{mainRect_.x, mainRect_.y, 400, 60};
  EXPECT_TRUE(r.Intersect(titleBand).Empty())
      << "the Setup window at " << r.Text() << " covers the main window's menu titles";
  // "Refresh" under the file list: its caption's dark pixels, then the
  // button's face to either side of them along the caption's middle row.
  const Rect below{r.x + 20, r.y + r.h * 78 / 100, r.w / 2 - 20, r.h * 15 / 100};
  const std::vector<Rect> bands = Clusters(img, below, false, 2, Dark);
  ASSERT_FALSE(bands.empty()) << "no \"Refresh\" button under the Setup window's file list";
  const std::vector<Rect> words = Clusters(img, bands[0], true, 6, Dark);
  ASSERT_EQ(words.size(), 1u) << "the \"Refresh\" button's caption is not one word";
  const Rect text = words[0];
  const int y = text.CentreY();
  int left = text.x - 1;
  // Past the caption's smoothed edge to the face.
  while (left > r.x && Luma(img.At(left, y)) < 200) --left;
  const std::uint32_t face = img.At(left, y);
  while (left > r.x && img.At(left - 1, y) == face) --left;
  int right = text.Right();
  while (right < r.Right() - 1 && Luma(img.At(right, y)) < 200) ++right;
  while (right < r.Right() - 1 && img.At(right, y) == face) ++right;
  const int captionCentre = (text.x + text.Right()) / 2, buttonCentre = (left + right) / 2;
  EXPECT_LE(std::abs(captionCentre - buttonCentre), 4)
      << "the \"Refresh\" caption (x " << text.x << ".." << text.Right() << ") is not centred in its button (x " << left
      << ".." << right << ")";
  D().MoveTo(r.x + r.w - 8, r.y + r.h - 4);
  D().Key("Escape");
  if (!D().WaitGone(*dialog, 2s)) D().SendDeleteWindow(*dialog);
  D().WaitGone(*dialog, 30s);
  if (box && !WithWm()) DragToolBox(*box, 0, lift);
}

TEST_F(SampleApplication, MultiViewScreenKeepsTheViewBarAndToolBoxOnTop) {
  // The view-bar button that shows the multi-view screen gives the main window its name.
  Image img = D().WaitStill(30s);
  const std::vector<Rect> buttons = ViewBarButtons(img, barRect_);
  auto box = D().WaitNamed("Multiplier-Accelerator", 30s);
  ASSERT_TRUE(box) << "the tool box is not shown";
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
    if (!D().WaitGone(*box, 3s)) D().SendDeleteWindow(*box);
    D().WaitGone(*box, 30s);
  }
  // A popup menu afterwards: the main window's Help menu.
  auto help = OpenMenu(3, "Help");
  ASSERT_TRUE(help);
  img = WaitPainted(*help);
  EXPECT_TRUE(Painted(img, D().RootRectOf(*help), "the Help menu after the spreadsheet"));
  CloseMenus();
}

namespace {

// The built-in documents' buttons follow the project's views on the view
// bar: the last red glyph opens the report writer, the last green one the
// chalkboard.
bool Reddish(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return r > g + 60 && r > b + 60;
}
bool Greenish(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return g > r + 40 && g > b + 40;
}
std::optional<Rect> LastViewBarButton(const Image& img, const Rect& bar, bool (*hue)(std::uint32_t)) {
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

bool NameHas(const std::string& name, const std::string& part) { return name.find(part) != std::string::npos; }

}  // namespace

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

  const auto button = LastViewBarButton(after, barRect_, Reddish);
  ASSERT_TRUE(button) << "the view bar shows no red button of the report writer";
  D().Click(button->CentreX(), button->CentreY());
  auto writer = D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza"); }, 30s);
  ASSERT_TRUE(writer) << "the report writer's button showed no \"DezoruReveza\" window";
  img = WaitPaintedWindow(*writer);
  EXPECT_TRUE(CaptionReads(img, *writer, "the report writer, active"));
  D().SendDeleteWindow(*writer);
  EXPECT_TRUE(D().WaitGone(*writer, 30s)) << "the report writer did not close";
}

TEST_F(SampleApplication, ReportWriterOpensFromTheViewBarWithItsMenuPainted) {
  const Image img = D().WaitStill(30s);
  const auto button = LastViewBarButton(img, barRect_, Reddish);
  ASSERT_TRUE(button) << "the view bar shows no red button of the report writer";
  D().Click(button->CentreX(), button->CentreY());
  auto writer = D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza"); }, 30s);
  ASSERT_TRUE(writer) << "the report writer's button showed no \"DezoruReveza\" window";
  Image shot = WaitPaintedWindow(*writer);
  const Rect wr = D().RootRectOf(*writer);
  EXPECT_TRUE(Painted(shot, wr, "the report writer"));
  // Its own menu bar, under its caption: "File" opens the owner-drawn popup.
  const std::vector<Rect> titles = MenuTitles(shot, wr);
  EXPECT_GE(titles.size(), 4u) << "the report writer shows too few menu titles (File, Edit, Format, Insert, Help)";
  std::optional<Window> menu;
  if (!titles.empty()) {
    D().Click(titles[0].CentreX(), titles[0].CentreY());
    WaitFor(
        [&] {
          auto p = D().Popups();
          if (!p.empty()) menu = p.back();
          return menu.has_value();
        },
        30s);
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

}  // namespace

// The report writer's tool bar dragged off its place shows an outline of
// where it would go: dotted edges that show on any screen, and what lies
// inside stays to be seen. Dropped there it floats; narrowed by its side,
// its window takes rows and every button shows in them.
TEST_F(SampleApplication, ADraggedToolBarShowsItsOutlineAndNarrowedFloatingKeepsEveryButton) {
  const Image start = D().WaitStill(30s);
  const auto button = LastViewBarButton(start, barRect_, Reddish);
  ASSERT_TRUE(button) << "the view bar shows no red button of the report writer";
  D().Click(button->CentreX(), button->CentreY());
  auto writer =
      D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza") && !NameHas(n, "Tools"); }, 30s);
  ASSERT_TRUE(writer) << "the report writer's button showed no \"DezoruReveza\" window";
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
    EXPECT_TRUE(guideButton && guideButton->x < button->x) << "the view bar shows no button of the guide page";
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
      D().Click(button->CentreX(), button->CentreY());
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

// The chalkboard opened by its view bar button (the last green one). It
// opens on the clipboard's picture; with none there a message says so,
// answered as a user does (over the board).
std::optional<Window> OpenChalkboard(const Rect& barRect) {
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
  std::optional<Window> message;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && D().NameOf(w) == "Quorlix" &&
              D().RootRectOf(w).w < 600)
            message = w;
        return message.has_value();
      },
      30s);
  if (message) {
    const Rect mr = D().RootRectOf(*message);
    Shot("chalkboard-message");
    EXPECT_FALSE(mr.Intersect(D().RootRectOf(*board)).Empty())
        << "the message at " << mr.Text() << " is not over the chalkboard at " << D().RootRectOf(*board).Text();
    D().MoveTo(mr.CentreX(), mr.CentreY());
    D().Key("Return");
    if (!D().WaitGone(*message, 3s)) D().SendDeleteWindow(*message);
    D().WaitGone(*message, 30s);
  }
  return board;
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
  std::optional<Window> menu;
  WaitFor(
      [&] {
        auto p = D().Popups();
        if (p.size() > before) menu = p.back();
        return menu.has_value();
      },
      30s);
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
      WaitFor(
          [&] {
            auto p = D().Popups();
            if (p.size() > before) menu = p.back();
            return menu.has_value();
          },
          30s);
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

// A dialog that a window opens belongs to that window and comes up over it,
// placed over it and not over the main window's menu titles: the index
// page's "Screen Location".
TEST_F(SampleApplication, ADialogOfTheIndexPageComesUpOverIt) {
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  const Rect pr = D().RootRectOf(*page);
  const Image before = D().WaitStill(30s);
  const std::vector<Rect> titles = MenuTitles(before, mainRect_);
  auto menu = MenuAt(pr.CentreX(), pr.y + pr.h * 3 / 4);
  ASSERT_TRUE(menu) << "a right click on the index page opened no menu";
  ChooseRow(*menu, 3, "Screen Location");
  auto dialog = D().WaitNamed("Screen Location", 30s);
  ASSERT_TRUE(dialog) << "the index page's \"Screen Location\" showed no window";
  const Rect dr = D().RootRectOf(*dialog);
  const Image img = WaitPaintedWindow(*dialog);
  Shot("index-page-screen-location");
  EXPECT_TRUE(Painted(img, dr, "the index page's Screen Location dialog"));
  EXPECT_EQ(D().TransientFor(*dialog), *page) << "the dialog does not belong to the index page";
  const Rect overlap = dr.Intersect(pr);
  EXPECT_FALSE(overlap.Empty()) << "the dialog at " << dr.Text() << " is not over the index page at " << pr.Text();
  if (!overlap.Empty()) {
    EXPECT_GT(DifferingShare(before, img, overlap), 0.3) << "the index page covers its dialog";
  }
  for (const Rect& t : titles)
    EXPECT_TRUE(t.Intersect(dr).Empty()) << "the dialog covers the main window's menu titles";
  D().MoveTo(dr.CentreX(), dr.CentreY());
  D().Key("Escape");
  if (!D().WaitGone(*dialog, 3s)) D().SendDeleteWindow(*dialog);
  EXPECT_TRUE(D().WaitGone(*dialog, 30s));
}

// The object editor fills the screen: it shows whole, within the screen,
// with its caption's buttons over the view bar while it holds the input.
TEST_F(SampleApplication, TheObjectEditorShowsWholeOverTheViewBar) {
  // The tool box shows, and the user has clicked on it (its caption, the
  // window manager's above it or its own); it is on the screen again when
  // the editor closes.
  auto box = ShownToolBox();
  ASSERT_TRUE(box) << "the view bar's \"T\" showed no tool box";
  {
    const Rect r = D().RootRectOf(*box);
    D().WaitStill(30s);
    D().MoveTo(r.CentreX(), r.y + (WithWm() ? -10 : 8));
    D().Click(r.CentreX(), r.y + (WithWm() ? -10 : 8));
  }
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
  EXPECT_GT(DifferingShare(before, img, barRect_), 0.3) << "the view bar covers the object editor's caption";
  D().MoveTo(er.CentreX(), er.CentreY());
  D().Key("Escape");
  if (!D().WaitGone(*editor, 3s)) D().SendDeleteWindow(*editor);
  EXPECT_TRUE(D().WaitGone(*editor, 30s));
  // The view bar shows whole again.
  const Image after = D().WaitStill(30s);
  EXPECT_GE(ViewBarButtons(after, barRect_).size(), 5u) << "the view bar is covered after the object editor";
  EXPECT_TRUE(D().Viewable(*box)) << "the tool box is gone after the object editor closed";
}

// Windows that take the input come up above every window of the program and
// stay there while they hold it, also over the full-screen object editor and
// without a window manager: the project editor, the names table, the time
// view's editor, the equation editor and its "Enter value:" box, whose Ok
// and Cancel show whole.
// The windows a check opened go again, however it ended: the newest first,
// by Escape, else as a window manager closes them.

TEST_F(SampleApplication, ModalWindowsComeUpAboveTheObjectEditorAndStayThere) {
  D().WaitStill(30s);
  TCloseNewWindows leftovers;
  const std::vector<Window> known = leftovers.Known();
  D().Click(barRect_.Right() - 57, barRect_.CentreY());
  auto editor = WaitNewWindow(known, 10s, [](const std::string& n) { return n == "Object Editor"; });
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  const Rect er = D().RootRectOf(*editor);
  Image img = WaitPaintedWindow(*editor);
  EXPECT_TRUE(StaysOnTop(*editor, "the object editor"));
  const int top = CaptionBottom(img, er);
  // The page buttons in a row under the caption: " Projects" ... "Application", "Names", "New", "Del".
  std::vector<Rect> pages;
  for (const Rect& c : Clusters(img, {er.x, top + 6, er.w, 20}, true, 10, Dark))
    if (c.w >= 8) pages.push_back(c);
  ASSERT_GE(pages.size(), 13u) << "the object editor shows too few page buttons";
  // The first object of a page: the text of the tree's first row.
  auto firstNode = [&]() -> std::optional<Rect> {
    const Image now = D().WaitStill(er, 30s);
    for (const Rect& row : Clusters(now, {er.x + 8, top + 52, er.w / 2 - 24, 160}, false, 2, Dark)) {
      if (row.h < 6) continue;
      const std::vector<Rect> parts = Clusters(now, row, true, 6, Dark);
      if (!parts.empty()) return parts.back();
    }
    return std::nullopt;
  };
  auto open = [&](const std::string& what, const std::function<void()>& act) -> std::optional<Window> {
    const std::vector<Window> before = D().NamedWindows();
    act();
    auto w = WaitNewWindow(before, 30s);
    EXPECT_TRUE(w) << what << " did not open";
    if (!w) return w;
    // (The equation editor draws on black.)
    const Image shot = WaitPaintedWindow(*w, true);
    EXPECT_TRUE(Painted(shot, D().RootRectOf(*w), what, true));
    EXPECT_TRUE(StaysOnTop(*w, what));
    Shot("modal-" + what);
    return w;
  };
  auto close = [&](Window w, const std::string& what) {
    const Rect r = D().RootRectOf(w);
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Key("Escape");
    if (!D().WaitGone(w, 3s)) D().SendDeleteWindow(w);
    EXPECT_TRUE(D().WaitGone(w, 30s)) << what << " did not close";
  };
  auto openNode = [&](const std::string& what) -> std::optional<Window> {
    const auto node = firstNode();
    EXPECT_TRUE(node) << "the object editor's page shows no object for " << what;
    if (!node) return std::nullopt;
    return open(what, [&] {
      D().Click(node->CentreX(), node->CentreY());
      D().DoubleClick(node->CentreX(), node->CentreY());
    });
  };
  auto page = [&](size_t i) {
    D().Click(pages[i].CentreX(), pages[i].CentreY());
    D().WaitStill(er, 30s);
  };

  // (The boxes over the editors, and one Escape closing each alone, are
  // walked in ModalWindowsTheirHelpAndTheirBoxes.)
  if (auto w = openNode("the project editor")) close(*w, "the project editor");
  if (auto w = open("the names table", [&] { D().Click(pages[10].CentreX(), pages[10].CentreY()); }))
    close(*w, "the names table");
  page(5);  // Time Views
  if (auto w = openNode("the time view's editor")) close(*w, "the time view's editor");
  page(6);  // XY Views
  if (auto xy = openNode("the XY view's editor")) {
    // Its list under the two kind buttons: the "Variable" header, then the
    // trace row. A click on the header with the trace row selected asks for
    // the line label.
    const Rect xr = D().RootRectOf(*xy);
    const Image shot = D().WaitStill(xr, 30s);
    const std::vector<Rect> rows = TextRows(shot, {xr.x + 8, CaptionBottom(shot, xr) + 34, 120, 80});
    EXPECT_GE(rows.size(), 2u) << "the XY view's editor shows no trace row below its list's header";
    if (rows.size() >= 2) {
      D().Click(rows[1].CentreX(), rows[1].CentreY());
      if (auto label = open("the Line Label box", [&] { D().Click(rows[0].CentreX(), rows[0].CentreY()); })) {
        EXPECT_EQ(D().NameOf(*label), "Line Label");
        // One Escape closes the box alone: the editor stays.
        close(*label, "the Line Label box");
        D().WaitStill(30s);
        EXPECT_TRUE(D().Viewable(*xy)) << "the Escape that closed the Line Label box closed the XY view's editor too";
      }
    }
    close(*xy, "the XY view's editor");
  }
  page(3);  // Equations
  if (auto eq = openNode("the equation editor")) {
    const Rect qr = D().RootRectOf(*eq);
    const Image shot = D().WaitStill(qr, 30s);
    // The equation's lines, light on black: its second line holds the
    // constant 20; a click puts the cursor on it.
    std::vector<Rect> lines;
    for (const Rect& l : Clusters(shot, {qr.x + 16, CaptionBottom(shot, qr) + 12, qr.w / 2, 120}, false, 2,
                                  [](std::uint32_t c) { return Luma(c) > 150; }))
      if (l.h >= 5) lines.push_back(l);
    ASSERT_GE(lines.size(), 2u) << "the equation editor shows no equation";
    const std::vector<Rect> tokens = Clusters(shot, lines[1], true, 4, [](std::uint32_t c) { return Luma(c) > 150; });
    ASSERT_FALSE(tokens.empty());
    D().Click(tokens[0].CentreX(), tokens[0].CentreY());
    // The keypad at the foot, keys 54 pixels apart: the captions of its
    // first column ("+", "min", "coef", "|<"), inside the keys' edges; right
    // of "coef" is "value".
    std::vector<Rect> rows;
    for (const Rect& r : Clusters(shot, {qr.x + 24, qr.Bottom() - 130, 26, 126}, false, 1, Dark))
      if (r.h >= 5 && r.h <= 14) rows.push_back(r);
    // ("+" is too thin to count; "coef" stands above "|<", the last.)
    ASSERT_GE(rows.size(), 3u) << "the equation editor shows no keypad";
    const Rect coefRow = rows[rows.size() - 2];
    const std::vector<Rect> coef = Clusters(shot, {qr.x + 14, coefRow.y, 48, coefRow.h}, true, 6, Dark);
    ASSERT_EQ(coef.size(), 1u);
    if (auto value = open("the Enter value box", [&] { D().Click(coef[0].CentreX() + 54, coefRow.CentreY()); })) {
      EXPECT_EQ(D().NameOf(*value), "Enter value:");
      // Its Ok and Cancel show whole: their captions stand well above the
      // window's foot, with the buttons' lower halves below them.
      const Rect vr = D().RootRectOf(*value);
      const Image box = D().WaitStill(vr, 30s);
      std::vector<Rect> texts;
      for (const Rect& r : Clusters(box, {vr.x + 4, vr.y + vr.h / 2, vr.w - 8, vr.h / 2}, false, 2, Dark))
        if (r.h >= 4) texts.push_back(r);
      ASSERT_FALSE(texts.empty()) << "the Enter value box shows no Ok and Cancel";
      const Rect captions = texts.back();
      EXPECT_EQ(Clusters(box, captions, true, 8, Dark).size(), 2u) << "the Ok and Cancel captions";
      EXPECT_GE(vr.Bottom() - captions.Bottom(), 8) << "the Ok and Cancel buttons are cut at the window's foot";
      close(*value, "the Enter value box");
    }
    close(*eq, "the equation editor");
  }
  page(0);  // Projects again
  close(*editor, "the object editor");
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
  if (!D().WaitGone(*about, 3s)) D().SendDeleteWindow(*about);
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
  EXPECT_TRUE(StaysOnTop(*dialog, "the print dialog"));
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

// A VIEW: link brings its view up over the browser windows, the web
// browser that stays on top among them: the index page's "National
// Accounts" with the grid under the web browser.
TEST_F(SampleApplication, AViewLinkBringsItsViewOverTheBrowserWindows) {
  TCloseNewWindows leftovers;
  const Image before = D().WaitStill(30s);
  const std::vector<Rect> buttons = ViewBarButtons(before, barRect_);
  ASSERT_GE(buttons.size(), 6u) << "the view bar is not seen whole on the screen";
  auto stackIndex = [](Window w) {
    const std::vector<Window> stack = D().NamedWindows();
    return static_cast<int>(std::find(stack.begin(), stack.end(), w) - stack.begin());
  };
  // The grid (the fourth button), then the web browser (the last) over it,
  // then the index page (the third) brought forward.
  D().Click(buttons[3].CentreX(), buttons[3].CentreY());
  std::optional<Window> grid;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows()) {
          const Rect r = D().RootRectOf(w);
          if (D().NameOf(w) == " " && r.w > mainRect_.w / 2 && r.y > mainRect_.y + mainRect_.h / 3) grid = w;
        }
        return grid.has_value();
      },
      30s);
  ASSERT_TRUE(grid) << "the view bar's fourth button showed no data grid";
  D().Click(buttons.back().CentreX(), buttons.back().CentreY());
  auto browser = D().WaitNamed("Web Browser", 30s);
  ASSERT_TRUE(browser) << "the view bar's last button showed no web browser";
  WaitPaintedWindow(*browser);
  D().Click(buttons[2].CentreX(), buttons[2].CentreY());
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  WaitFor([&] { return stackIndex(*grid) < stackIndex(*browser) && stackIndex(*page) > stackIndex(*grid); }, 30s);
  ASSERT_LT(stackIndex(*grid), stackIndex(*browser)) << "the web browser does not cover the grid to begin with";
  // The page's end: its last link is "National Accounts" (links are red).
  const Rect pr = D().RootRectOf(*page);
  D().MoveTo(pr.CentreX(), pr.CentreY());
  for (int i = 0; i < 30; ++i) D().Click(pr.CentreX(), pr.CentreY(), 5);  // the wheel, down
  const Image img = D().WaitStill(pr, 30s);
  std::vector<Rect> links;
  for (const Rect& row : Clusters(img, pr.Inset(4, 30), false, 1, Reddish))
    if (row.h >= 5) links.push_back(row);
  ASSERT_FALSE(links.empty()) << "the index page shows no links";
  const std::vector<Rect> words = Clusters(img, links.back(), true, 10, Reddish);
  ASSERT_FALSE(words.empty());
  D().MoveTo(words[0].CentreX(), words[0].CentreY());
  D().Click(words[0].CentreX(), words[0].CentreY());
  WaitFor([&] { return stackIndex(*grid) > stackIndex(*browser) && stackIndex(*grid) > stackIndex(*page); }, 30s);
  D().WaitStill(30s);
  Shot("view-link-grid");
  EXPECT_GT(stackIndex(*grid), stackIndex(*browser)) << "the VIEW: link left the grid under the web browser";
  EXPECT_GT(stackIndex(*grid), stackIndex(*page)) << "the VIEW: link left the grid under the index page";
  D().SendDeleteWindow(*browser);
  D().WaitGone(*browser, 30s);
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
  std::optional<Window> grid;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows()) {
          const Rect r = D().RootRectOf(w);
          if (D().NameOf(w) == " " && r.w > mainRect_.w / 2 && r.y > mainRect_.y + mainRect_.h / 3) grid = w;
        }
        return grid.has_value();
      },
      30s);
  ASSERT_TRUE(grid) << "the view bar's fourth button showed no data grid; windows:\n" << D().WindowList();
  const Rect gr = D().RootRectOf(*grid);
  const Image img = WaitPaintedWindow(*grid);
  // The headers under the title strip (obs, Income, Consume, Invest, Govt,
  // ...), the periods down its first column.
  std::vector<Rect> headers;
  for (const Rect& h : Clusters(img, {gr.x, gr.y + 19, gr.w / 2, 13}, true, 6, Dark))
    if (h.w >= 6) headers.push_back(h);
  ASSERT_GE(headers.size(), 6u) << "the grid shows no headers";
  // The rows, by the numbers of the first series (its column's lines are light).
  std::vector<Rect> rows;
  for (const Rect& r : Clusters(img, {headers[1].x, gr.y + 34, headers[1].w, gr.h - 40}, false, 1, Dark))
    if (r.h >= 5) rows.push_back(r);
  ASSERT_GE(rows.size(), 12u) << "the grid shows too few periods";
  // The cells of "Govt" (100.00) in two periods; the lower one gets 111.
  auto cell = [&](const Rect& row) {
    return Rect{headers[4].x - 6, row.y - 2, headers[5].x - headers[4].x, row.h + 4};
  };
  // (The current cell's dotted frame, one pixel wide, is no text.)
  auto textOf = [](const Image& im, const Rect& c) {
    std::vector<Rect> parts;
    for (const Rect& p : Clusters(im, c, true, 3, Dark))
      if (p.w >= 2) parts.push_back(p);
    return parts.empty() ? Rect{} : Rect{parts.front().x, c.y, parts.back().Right() - parts.front().x, c.h};
  };
  const Rect typed = cell(rows[10]), reference = cell(rows[9]);
  auto inRow = [](const Rect& c, const Rect& row) { return Rect{c.x + 2, row.y, c.w - 4, row.h}; };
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
  Rect shown, other;
  D().WaitPixels(
      [&](const Image& after) {
        shown = textOf(after, inRow(typed, rows[10])), other = textOf(after, inRow(reference, rows[9]));
        return !shown.Empty() && std::abs(shown.w - other.w) <= 2;
      },
      30s);
  Shot("data-grid-typed");
  toolBoxOverTheGrid("typing in the grid");
  ASSERT_FALSE(shown.Empty()) << "the typed cell shows nothing";
  EXPECT_NEAR(shown.w, other.w, 2) << "the typed number is not shown with its column's decimals (111.00 as 100.00 is)";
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
    const Rect r = D().RootRectOf(*graph);
    D().WaitStill(30s);
    const size_t popups = D().Popups().size();
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Click(r.CentreX(), r.CentreY(), 3);
    std::optional<Window> menu;
    WaitFor(
        [&] {
          auto p = D().Popups();
          if (p.size() > popups) menu = p.back();
          return menu.has_value();
        },
        30s);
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
  if (!D().WaitGone(*message, 3s)) D().SendDeleteWindow(*message);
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

// Dialog texts show whole: the Style dialog's group titles, the file
// dialog's columns and, with a window manager, a question box's title.
TEST_F(SampleApplication, DialogTextsShowWhole) {
  TCloseNewWindows leftovers;
  auto setup = OpenMenu(1, "Setup");
  ASSERT_TRUE(setup);
  ChooseRow(*setup, 6, "Lines Styles");
  auto style = D().WaitNamed("Style", 30s);
  ASSERT_TRUE(style) << "Setup > Lines Styles showed no \"Style\" window";
  {
    const Rect r = D().RootRectOf(*style);
    const Image img = WaitPaintedWindow(*style);
    Shot("style-dialog");
    // The panel in the middle: the title "Style", then the groups' titles
    // in a row, each ending well before the next begins.
    std::vector<Rect> rows;
    for (const Rect& row : Clusters(img, {r.x + r.w / 4, r.y + r.h / 4, r.w / 2, r.h / 2}, false, 3, Dark))
      if (row.h >= 5) rows.push_back(row);
    ASSERT_GE(rows.size(), 2u) << "the Style dialog shows no groups";
    const std::vector<Rect> titles = Clusters(img, rows[1], true, 7, Dark);
    ASSERT_EQ(titles.size(), 3u)
        << "the Style dialog's group titles: Line Width, Graphics Background, Browser Background";
    for (size_t i = 0; i + 1 < titles.size(); ++i)
      EXPECT_GE(titles[i + 1].x - titles[i].Right(), 12)
          << "the title of the Style dialog's group " << i + 1 << " is cut where the next group begins";
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Key("Escape");
    if (!D().WaitGone(*style, 3s)) D().SendDeleteWindow(*style);
    D().WaitGone(*style, 30s);
  }

  // A view's "Copy Numbers to File" file dialog, in the application's folder.
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  {
    const Rect r = D().RootRectOf(*graph);
    D().WaitStill(30s);
    const size_t popups = D().Popups().size();
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Click(r.CentreX(), r.CentreY(), 3);
    std::optional<Window> menu;
    WaitFor(
        [&] {
          auto p = D().Popups();
          if (p.size() > popups) menu = p.back();
          return menu.has_value();
        },
        30s);
    ASSERT_TRUE(menu) << "a right click on the view opened no menu";
    auto copy = OpenSubMenu(*menu, 4, "Copy Information");
    ASSERT_TRUE(copy);
    const std::vector<Window> known = D().NamedWindows();
    ChooseRow(*copy, 3, "Copy Numbers to File");
    auto dialog = WaitNewWindow(known, 30s);
    ASSERT_TRUE(dialog) << "Copy Numbers to File showed no file dialog";
    const Rect dr = D().RootRectOf(*dialog);
    const Image img = WaitPaintedWindow(*dialog);
    Shot("file-dialog");
    EXPECT_FALSE(HasEllipsis(img, {dr.x + dr.w / 4, dr.y + 50, dr.w * 3 / 4 - 8, dr.h / 2}))
        << "the file dialog's list cuts its columns short";
    D().MoveTo(dr.CentreX(), dr.CentreY());
    D().Key("Escape");
    if (!D().WaitGone(*dialog, 3s)) D().SendDeleteWindow(*dialog);
    D().WaitGone(*dialog, 30s);
  }

  // The index page's "World Wide Web" asks for an address; a window
  // manager's title bar shows the box's title whole.
  if (WithWm()) {
    auto page = D().WaitNamed("Index Page", 30s);
    ASSERT_TRUE(page);
    const Rect pr = D().RootRectOf(*page);
    auto menu = MenuAt(pr.CentreX(), pr.y + pr.h * 3 / 4);
    ASSERT_TRUE(menu) << "a right click on the index page opened no menu";
    ChooseRow(*menu, 1, "World Wide Web");
    auto box = D().WaitNamed("World Wide Web", 30s);
    ASSERT_TRUE(box) << "\"World Wide Web\" asked nothing";
    const Rect br = D().RootRectOf(*box);
    WaitPaintedWindow(*box);
    const Image img = D().WaitStill(30s);
    Shot("world-wide-web");
    EXPECT_FALSE(HasEllipsis(img, {br.x, br.y - 20, br.w, 20}, true))
        << "the box's title is cut short in its title bar";
    D().MoveTo(br.CentreX(), br.CentreY());
    D().Key("Escape");
    if (!D().WaitGone(*box, 3s)) D().SendDeleteWindow(*box);
    D().WaitGone(*box, 30s);
  }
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

ObjectEditorSeen OpenObjectEditor(const Rect& barRect) {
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
  std::vector<Window> known = D().NamedWindows();
  D().Click(names.CentreX(), names.CentreY());
  auto list = WaitNew(known, "Names", 30s);
  ASSERT_TRUE(list) << "\"Names\" showed no window";
  const Rect lr = D().RootRectOf(*list);
  img = SeenWhole(*list);
  Shot("names-dialog");
  const int namesTop = ContentTop(img, lr);
  const std::vector<Rect> nameRows = TextRows(img, {lr.x + 8, namesTop + 1, lr.w / 2, lr.Bottom() - namesTop - 44});
  EXPECT_GE(nameRows.size(), 8u) << "the names list shows " << nameRows.size() << " rows of text, not its header and "
                                 << "the sample's seven variables";
  CloseByWindowManager(*list);

  // "Edit Parameters": the variables on the whole screen.
  known = D().NamedWindows();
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

// The project manager shows its column headers; a click on one opens the
// names dialog of the selected project (how a project is renamed).
TEST_F(SampleApplication, TheProjectManagersHeaderOpensTheNamesDialog) {
  CloseWhenDone done{{"Project Manager", "Names"}};
  auto setup = OpenMenu(1, "Setup");
  ASSERT_TRUE(setup);
  std::vector<Window> known = D().NamedWindows();
  ChooseRow(*setup, 2, "Project Manager");
  auto manager = WaitNew(known, "Project Manager", 30s);
  ASSERT_TRUE(manager) << "Setup > Project Manager showed no \"Project Manager\" window";
  const Rect mr = D().RootRectOf(*manager);
  const Image img = SeenWhole(*manager);
  Shot("project-manager");
  // The list's first band of text: the headers "Name" and "Description",
  // then the project's row below them.
  const int top = ContentTop(img, mr);
  const std::vector<Rect> rows = TextRows(img, {mr.x + 8, top + 4, mr.w - 16, mr.h - (top - mr.y) - 48});
  ASSERT_GE(rows.size(), 2u) << "the project manager shows no header above its project";
  known = D().NamedWindows();
  D().MoveTo(mr.x + 40, rows[0].CentreY());
  D().Click(mr.x + 40, rows[0].CentreY());
  auto names = WaitNew(known, "Names", 30s);
  EXPECT_TRUE(names) << "a click on the project manager's \"Name\" header opened no names dialog";
  if (names) {
    SeenWhole(*names);
    Shot("project-names");
    CloseByWindowManager(*names);
  }
  CloseByWindowManager(*manager);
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
      if (!D().WaitGone(w, 3s)) D().SendDeleteWindow(w);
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
// menu) and closes as the window manager closes it, and the window under it
// stays. Returns what it showed.
std::optional<HelpPicture> AboveAndTakesInput(Window w, Window over, const std::vector<Window>& known,
                                              const std::string& what) {
  WaitPaintedWindow(w);
  EXPECT_TRUE(StaysOnTop(w, what));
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
std::optional<HelpPicture> HelpComesUpAboveAndTakesInput(Window over, const std::string& what) {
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
  auto picture = AboveAndTakesInput(*help, over, known, "the help window opened from " + what);
  EXPECT_TRUE(WaitFor([&] { return D().HasInputFocus(over); }, 30s))
      << what << " does not have the keys again after its help closed";
  return picture;
}

// Two help windows show the same page: at the same place, their pictures
// differ in hardly any pixel.
::testing::AssertionResult SameHelpPage(const std::optional<HelpPicture>& a, const std::optional<HelpPicture>& b,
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

// The rows of the object editor's tree (their text), top first.
std::vector<Rect> TreeRows(Window editor) {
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

// The modal windows a user reaches and the boxes they open. In each modal
// window, F1 brings the help window up above it, where it takes the clicks;
// each box it opens comes up above it and one Escape closes the box, and it
// alone; windows it opens (the model editor's "Convergence Parameters") come
// up above it too and take F1 the same way; one Escape then closes the modal
// window, and it alone. After a modal window closes, F1 on the window under
// it opens that window's own page again.
// (What a window's frame offers against its border, read at the end.)
void ExpectFrameOffersOfItsBorder(Window w, const std::string& what);

TEST_F(SampleApplication, ModalWindowsTheirHelpAndTheirBoxes) {
  TCloseNewWindows leftovers;
  struct Row {
    using Opener = std::function<std::optional<Window>(Window under)>;  // Under: the window it opens from
    Row(std::string w, Opener o, std::vector<Row> in = {}, bool b = false, std::function<void(Window)> c = {},
        bool h = true)
        : what(std::move(w)), open(std::move(o)), inside(std::move(in)), box(b), check(std::move(c)), help(h) {}
    std::string what;
    Opener open;
    std::vector<Row> inside;            // windows and boxes it opens
    bool box = false;                   // a box: no F1, one Escape closes it
    std::function<void(Window)> check;  // what else to see on it
    bool help = true;                   // F1 in it shows the help window
  };
  // ---- openers -------------------------------------------------------------------------
  auto fromSetup = [&](size_t row, const std::string& item) {
    return [=, this](Window) -> std::optional<Window> {
      return OpenedBy(
          [&] {
            if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, row, item);
          },
          item);
    };
  };
  // A page button of the object editor ("Projects" ... "File Views").
  auto editorPage = [](Window editor, size_t index) {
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
  };
  // The node'th object of an object editor's page, opened by a double click.
  auto editorNode = [=](size_t page, size_t node, const std::string& what) {
    return [=](Window editor) -> std::optional<Window> {
      if (!editorPage(editor, page)) {
        ADD_FAILURE() << "the object editor shows no page button for " << what;
        return std::nullopt;
      }
      const std::vector<Rect> rows = TreeRows(editor);
      if (rows.size() <= node) {
        ADD_FAILURE() << "the object editor's page shows no object for " << what;
        return std::nullopt;
      }
      const Rect n = rows[node];
      return OpenedBy(
          [&] {
            D().Click(n.CentreX(), n.CentreY());
            D().DoubleClick(n.CentreX(), n.CentreY());
          },
          what);
    };
  };
  // A word of a row of words in a band of a window (a button's caption).
  auto clickWord = [](Window w, const Rect& band, size_t minWords, size_t index, const std::string& what) {
    const Image img = D().WaitStill(D().RootRectOf(w), 30s);
    const std::vector<Rect> words = WordRow(img, band, minWords);
    if (words.size() <= index) {
      ADD_FAILURE() << "no \"" << what << "\" found: " << words.size() << " words in " << band.Text();
      return;
    }
    D().MoveTo(words[index].CentreX(), words[index].CentreY());
    D().Click(words[index].CentreX(), words[index].CentreY());
  };
  // The project editor: its lists' headers (Name, L, R, ...) and rows.
  auto projectViews = [](Window editor) {
    const Rect pr = D().RootRectOf(editor);
    const Image img = D().WaitStill(pr, 30s);
    return TextRows(img, {pr.x + 8, ContentTop(img, pr) + 84, pr.w / 2 - 16, 200});
  };
  // The equation editor's keypad: the key right of "coef" by steps of 54 pixels.
  auto keypad = [](Window eq, int steps) {
    const Rect qr = D().RootRectOf(eq);
    const Image shot = D().WaitStill(qr, 30s);
    std::vector<Rect> rows;
    for (const Rect& r : Clusters(shot, {qr.x + 24, qr.Bottom() - 130, 26, 126}, false, 1, Dark))
      if (r.h >= 5 && r.h <= 14) rows.push_back(r);
    if (rows.size() < 3) {
      ADD_FAILURE() << "the equation editor shows no keypad";
      return;
    }
    const Rect coefRow = rows[rows.size() - 2];
    const std::vector<Rect> coef = Clusters(shot, {qr.x + 14, coefRow.y, 48, coefRow.h}, true, 6, Dark);
    if (coef.size() != 1) {
      ADD_FAILURE() << "the equation editor's keypad shows no \"coef\"";
      return;
    }
    // The cursor on the equation's constant first (its second line).
    std::vector<Rect> lines;
    for (const Rect& l : Clusters(shot, {qr.x + 16, CaptionBottom(shot, qr) + 12, qr.w / 2, 120}, false, 2,
                                  [](std::uint32_t c) { return Luma(c) > 150; }))
      if (l.h >= 5) lines.push_back(l);
    if (lines.size() >= 2) {
      const std::vector<Rect> tokens =
          Clusters(shot, lines[1], true, 4, [](std::uint32_t c) { return Luma(c) > 150; });
      if (!tokens.empty()) D().Click(tokens[0].CentreX(), tokens[0].CentreY());
    }
    D().Click(coef[0].CentreX() + 54 * steps, coefRow.CentreY());
  };
  // The model editor's buttons under its list: Models, Equations, Trash, Solve, ...
  auto modelButton = [=](Window editor, size_t index, const std::string& what) {
    const Rect mr = D().RootRectOf(editor);
    clickWord(editor, {mr.x, mr.y + mr.h * 3 / 4 - 40, mr.w * 2 / 3, mr.h / 4}, 6, index, what);
  };

  // ---- the table -----------------------------------------------------------------------
  const Row objectEditor{
      "the object editor",
      [&](Window) {
        return OpenedBy([&] { D().Click(barRect_.Right() - 57, barRect_.CentreY()); }, "the object editor");
      },
      {
          {
              "the project editor",
              editorNode(0, 0, "the project editor"),
              {
                  {"the project editor's Screen Location",
                   [&](Window pe) -> std::optional<Window> {
                     const std::vector<Rect> rows = projectViews(pe);
                     if (rows.size() < 2) return std::nullopt;
                     const int x = D().RootRectOf(pe).x + 40;
                     return OpenedBy([&] { D().MoveTo(x, rows[1].CentreY()), D().Click(x, rows[1].CentreY(), 3); },
                                     "Screen Location");
                   },
                   {},
                   true},
                  {"the project editor's L input box",
                   [&](Window pe) -> std::optional<Window> {
                     const std::vector<Rect> rows = projectViews(pe);
                     if (rows.empty()) return std::nullopt;
                     const std::vector<Rect> heads = Clusters(D().Grab(), rows[0], true, 6, Dark);
                     if (heads.size() < 2) return std::nullopt;
                     return OpenedBy(
                         [&] {
                           D().MoveTo(heads[1].CentreX(), heads[1].CentreY()),
                               D().Click(heads[1].CentreX(), heads[1].CentreY());
                         },
                         "the L input box");
                   },
                   {},
                   true},
                  {"Pick Experiment",
                   [&](Window pe) -> std::optional<Window> {
                     const Rect pr = D().RootRectOf(pe);
                     const int top = ContentTop(D().WaitStill(pr, 30s), pr);
                     // The second row of buttons: Time Views, XY Views, MV Screens,
                     // Delete, File Views, Experiments, Variables.
                     return OpenedBy(
                         [&] {
                           clickWord(pe, {pr.x, top + 32, pr.w, 30}, 7, 5, "Experiments");
                         },
                         "Pick Experiment");
                   },
                   {},
                   true,
                   [](Window w) { EXPECT_EQ(D().NameOf(w), "Pick Experiment"); }},
              },
          },
          {"the model editor",
           editorNode(2, 0, "the model editor"),
           {
               // It has no help page of its own: the clicks on its damping
               // bar's arrows reach it (a step left and a step right, back
               // where the damping was).
               {"the model editor's Convergence Parameters",
                [&](Window me) { return OpenedBy([&] { modelButton(me, 3, "Solve"); }, "Convergence Parameters"); },
                {},
                false,
                [](Window w) {
                  EXPECT_EQ(D().NameOf(w), "Convergence Parameters");
                  const Rect cr = D().RootRectOf(w);
                  const Image before = D().WaitStill(cr, 30s);
                  const int bar = ContentTop(before, cr) + 105;
                  for (int x : {cr.x + 14, cr.Right() - 14}) {
                    const Image was = D().WaitStill(cr, 30s);
                    D().MoveTo(x, bar);
                    D().Click(x, bar);
                    const bool changed = WaitFor([&] { return DifferingShare(was, D().Grab(), cr) > 0.002; }, 30s);
                    EXPECT_TRUE(changed) << "a click on Convergence Parameters' damping bar at (" << x << ", " << bar
                                         << ") did not reach it";
                  }
                  // The damping's edit, right of its label, above the bar.
                  const Rect edit{cr.x + 100, bar - 45, 120, 30};
                  EXPECT_LE(DifferingShare(before, D().WaitStill(cr, 30s), edit), 0.002)
                      << "a click left and a click right on the damping bar did not give the damping back";
                },
                false},
               {"the model editor's object picker",
                [&](Window me) { return OpenedBy([&] { modelButton(me, 1, "Equations"); }, "Pick Equation"); },
                {},
                true,
                [](Window w) { EXPECT_EQ(D().NameOf(w), "Pick Equation"); }},
           }},
          {"the equation editor",
           editorNode(3, 0, "the equation editor"),
           {
               {"the equation editor's Enter value box",
                [&](Window eq) { return OpenedBy([&] { keypad(eq, 1); }, "Enter value:"); },
                {},
                true,
                [](Window w) { EXPECT_EQ(D().NameOf(w), "Enter value:"); }},
               {"the equation editor's Choose Variable",
                [&](Window eq) { return OpenedBy([&] { keypad(eq, 2); }, "Choose Variable"); },
                {},
                true,
                [](Window w) { EXPECT_EQ(D().NameOf(w), "Choose Variable"); }},
           }},
          // The File Views: Index Page, Guide Steps, Sketch, DezoruReveza, ...
          {"the picture form", editorNode(8, 2, "the picture form")},
          {"the report specification form", editorNode(8, 3, "the report specification form")},
      }};
  std::vector<Row> rows{
      {"Style", fromSetup(6, "Lines Styles")},
      {"Default Size", fromSetup(5, "Main Screen Size"), {}, false,
       [](Window w) {
         // Placed at the screen's bottom right, clear of the views it sizes.
         const Rect f = D().FrameRectOf(w), screen = D().Screen();
         EXPECT_NEAR(f.Right(), screen.w - 40, 2) << "\"Default Size\" at " << f.Text() << " is not at the bottom right";
         EXPECT_NEAR(f.Bottom(), screen.h - 30, 2) << "\"Default Size\" at " << f.Text() << " is not at the bottom right";
       }},
      objectEditor,
      {"the index page's specification form",
       [&](Window) -> std::optional<Window> {
         // The index page brought forward by its view bar button, then its
         // menu's "Specify".
         const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
         if (buttons.size() < 3) return std::nullopt;
         D().Click(buttons[2].CentreX(), buttons[2].CentreY());
         auto page = D().WaitNamed("Index Page", 30s);
         if (!page) return std::nullopt;
         D().WaitStill(30s);
         const Rect pr = D().RootRectOf(*page);
         return OpenedBy(
             [&] {
               if (auto menu = MenuAt(pr.CentreX(), pr.y + pr.h * 3 / 4)) ChooseRow(*menu, 4, "Specify");
             },
             "the index page's specification form");
       }},
  };

  // ---- the walk ------------------------------------------------------------------------
  std::function<void(const Row&, Window)> walk = [&](const Row& row, Window under) {
    SCOPED_TRACE(row.what);
    auto w = row.open(under);
    if (!w) {
      ADD_FAILURE() << row.what << " did not open";
      return;
    }
    EXPECT_TRUE(StaysOnTop(*w, row.what));
    // Full-screen forms too keep their frames inside the screen.
    EXPECT_TRUE(FrameInsideTheScreen(*w, row.what));
    if (row.check) row.check(*w);
    ExpectFrameOffersOfItsBorder(*w, row.what);
    std::optional<HelpPicture> help;
    if (!row.box && row.help) help = HelpComesUpAboveAndTakesInput(*w, row.what);
    for (const Row& inner : row.inside) walk(inner, *w);
    if (!row.inside.empty() && !row.box && row.help) {
      // The window under a closed one has its own help page again.
      EXPECT_TRUE(SameHelpPage(help, HelpComesUpAboveAndTakesInput(*w, row.what + " again"),
                               "F1 in " + row.what + " after the windows it opened closed"));
    }
    const Rect r = D().RootRectOf(*w);
    D().MoveTo(r.CentreX(), r.y + std::min(40, r.h / 2));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << "one Escape did not close " << row.what;
    D().WaitStill(30s);
    EXPECT_TRUE(D().Exists(under) && D().Viewable(under)) << "the Escape that closed " << row.what
                                                          << " closed the window under it too";
    if (D().Viewable(*w)) CloseByWindowManager(*w);
  };
  // F1 on the main window (clicked on its grey area first), before and after.
  auto mainHelp = [&](const std::string& what) {
    D().WaitStill(30s);
    auto page = D().WaitNamed("Index Page", 30s);
    auto graph = Largest(" ");
    const int x = mainRect_.x + mainRect_.w / 3;
    const int y = std::max(page ? D().RootRectOf(*page).Bottom() : 0, graph ? D().RootRectOf(*graph).Bottom() : 0) + 60;
    D().MoveTo(x, y);
    D().Click(x, y);
    D().WaitStill(30s);
    std::optional<HelpPicture> out;
    D().Key("F1");
    auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
    if (!help) {
      ADD_FAILURE() << "F1 on the main window " << what << " opened no help window";
      return out;
    }
    WaitPaintedWindow(*help);
    out = HelpPicture{D().RootRectOf(*help), D().WaitStill(D().RootRectOf(*help), 30s)};
    D().SendDeleteWindow(*help);
    EXPECT_TRUE(D().WaitGone(*help, 30s));
    return out;
  };
  const std::optional<HelpPicture> mainPage = mainHelp("at first");
  for (const Row& row : rows) {
    walk(row, *main_);
    EXPECT_TRUE(D().Viewable(*main_)) << "closing " << row.what << " closed the main window";
    // (The main window active again may show the tool box, as it does.)
    for (Window w : D().NamedWindows())
      if (std::find(leftovers.Known().begin(), leftovers.Known().end(), w) == leftovers.Known().end() &&
          !OverrideRedirect(w) && D().NameOf(w) != "Multiplier-Accelerator")
        ADD_FAILURE() << "\"" << D().NameOf(w) << "\" stays after " << row.what << " closed";
    if (row.what == "Style") {
      EXPECT_TRUE(SameHelpPage(mainPage, mainHelp("after Style"), "F1 on the main window after Setup > Lines Styles"));
    }
  }
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// Setup and the Application Manager keep their pages centred by margins
// that read as the form's own face: the bands above and left of the pages
// show one colour, no empty boxes. Setup's tabs stand just under its
// caption, with no empty band above them.
TEST_F(SampleApplication, SetupAndTheApplicationManagerShowNoEmptyBands) {
  TCloseNewWindows leftovers;
  for (const auto& entry : std::vector<std::pair<size_t, std::string>>{{0, "Quorlix Setup"}, {1, "Application Manager"}}) {
    const size_t row = entry.first;
    const std::string item = entry.second;
    auto w = OpenedBy(
        [&] {
          if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, row, item);
        },
        item);
    if (!w) continue;
    const Rect r = D().RootRectOf(*w);
    const Image img = SeenWhole(*w);
    Shot("bands-" + item);
    const int top = ContentTop(img, r);
    // (Clear of a frame the window draws itself, and of the pages: they
    // begin some 20 pixels in.)
    const AreaColours above = ColoursOf(img, {r.x + 6, top + 1, r.w - 12, 5});
    const AreaColours left = ColoursOf(img, {r.x + 6, top + 60, 12, 300});
    if (row == 0) {
      const AreaColours tabs = ColoursOf(img, {r.x + 20, top + 8, r.w / 2, 16});
      EXPECT_GT(tabs.Distinct, 2) << "an empty band stands above Setup's tabs";
    }
    EXPECT_EQ(above.Distinct, 1) << item << " shows an edge in the band above its pages";
    EXPECT_EQ(left.Distinct, 1) << item << " shows an edge in the band left of its pages";
    EXPECT_EQ(above.Dominant, left.Dominant) << item << "'s bands differ in colour";
    D().MoveTo(r.CentreX(), r.CentreY());
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << "Escape did not close " << item;
  }
}

// Return on a focused button presses it: in the Project Manager (opened
// with "Start / Restart" focused), Tab and Return press "Edit", which opens
// the project editor; Tab, Tab and Return press "Cancel", which closes it.
TEST_F(SampleApplication, ReturnPressesTheProjectManagersFocusedButton) {
  TCloseNewWindows leftovers;
  auto openManager = [&]() -> std::optional<Window> {
    return OpenedBy(
        [&] {
          if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 2, "Project Manager");
        },
        "the Project Manager");
  };
  auto manager = openManager();
  ASSERT_TRUE(manager);
  EXPECT_EQ(D().NameOf(*manager), "Project Manager");
  const Rect mr = D().RootRectOf(*manager);
  D().MoveTo(mr.CentreX(), mr.CentreY());
  auto editor = OpenedBy(
      [] {
        D().Key("Tab");
        D().Key("Return");
      },
      "Return on \"Edit\"");
  ASSERT_TRUE(editor) << "Return on the focused \"Edit\" opened no project editor";
  EXPECT_TRUE(StaysOnTop(*editor, "the project editor opened by Return"));
  const Rect er = D().RootRectOf(*editor);
  D().MoveTo(er.CentreX(), er.CentreY());
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s));
  CloseByWindowManager(*manager);
  ASSERT_TRUE(D().WaitGone(*manager, 30s));
  manager = openManager();
  ASSERT_TRUE(manager);
  D().MoveTo(mr.CentreX(), mr.CentreY());
  D().Key("Tab");
  D().Key("Tab");
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*manager, 30s)) << "Return on the focused \"Cancel\" left the Project Manager open";
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// Setup > Main Screen Size, "800 x 600" with the backdrop the whole screen:
// the main window takes that size at the screen's top left, and the view
// bar goes to the screen's top right, 75 pixels in. "Full Screen" then
// brings the main window back.
TEST_F(SampleApplication, MainScreenSizePutsTheViewBarAtTheScreensTopRight) {
  TCloseNewWindows leftovers;
  auto sizeTo = [&](size_t row, const std::string& size) {
    auto setup = OpenMenu(1, "Setup");
    ASSERT_TRUE(setup);
    ChooseRow(*setup, 5, "Main Screen Size");
    auto dialog = D().WaitNamed("Default Size", 30s);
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

// The pop-up menus on the screen (not the tips, a single line each).
std::vector<Window> MenuPopups() {
  std::vector<Window> menus;
  for (Window w : D().Popups())
    if (D().RootRectOf(w).h > 40) menus.push_back(w);
  return menus;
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
  std::vector<Window> menus;
  WaitFor(
      [&] {
        menus = MenuPopups();
        return !menus.empty();
      },
      30s);
  ASSERT_FALSE(menus.empty()) << "the right button on the log opened no menu";
  D().WaitStill(30s);
  menus = MenuPopups();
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
  // Chooses a row of the tool box's menu, opened on its log.
  auto dock = [&](size_t row, const std::string& item) {
    const Rect r = D().RootRectOf(*box);
    const int top = ContentTop(WaitPainted(*box), r);
    // The log: right of the solve column, which starts at the middle when
    // docked and at the left when floating (then below the strips).
    D().Click(r.x + r.w / 2 + 120, top + (r.h > 100 ? 64 : 24), 3);
    std::optional<Window> menu;
    WaitFor(
        [&] {
          const std::vector<Window> menus = MenuPopups();
          if (!menus.empty()) menu = menus.back();
          return menu.has_value();
        },
        30s);
    ASSERT_TRUE(menu) << "the tool box opened no menu";
    ChooseRow(*menu, row, item);
    WaitFor([] { return MenuPopups().empty(); }, 30s);
  };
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
      dock(static_cast<size_t>(way.dockRow), way.dockedTo);
      WaitFor([&] { return D().RootRectOf(*box).w != floatingWidth; }, 30s);
      dock(2, "Floating");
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

// ---- the closing screen -------------------------------------------------------------------

// The closing screen in a run of its own (its "Exit" ends the program). Every
// way of putting it away other than "Exit" is "Return": the credits stop and
// the program runs on, its windows where they were; "Exit" ends the program.
class ClosingScreenRun : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("closing");
  }
};

TEST_F(ClosingScreenRun, AltF4AndReturnGoBackAndOnlyExitEndsTheProgram) {
  // Alt+F4 on the closing screen itself (the window manager's key, or the
  // program's own where none runs).
  ClosingScreen closing = OpenClosingScreen();
  ASSERT_TRUE(closing.window) << "Alt+F4 on the main window showed no closing screen; windows:\n" << D().WindowList();
  ASSERT_EQ(closing.buttons.size(), 3u) << "the closing screen shows no Exit, Return and Help";
  D().MoveTo(closing.rect.CentreX(), closing.rect.CentreY());
  D().Key("F4", {"Alt_L"});
  EXPECT_TRUE(D().WaitGone(*closing.window, 30s)) << "Alt+F4 did not put the closing screen away";
  // "Return".
  closing = OpenClosingScreen();
  ASSERT_TRUE(closing.window) << "the closing screen did not open a second time";
  ASSERT_EQ(closing.buttons.size(), 3u);
  D().MoveTo(closing.buttons[1].CentreX(), closing.buttons[1].CentreY());
  D().Click(closing.buttons[1].CentreX(), closing.buttons[1].CentreY());
  EXPECT_TRUE(D().WaitGone(*closing.window, 30s)) << "\"Return\" did not put the closing screen away";
  // 30 s on, longer than the credits run, the program still runs with its
  // main window where it was.
  std::this_thread::sleep_for(30s);
  EXPECT_TRUE(Session::Get().ProgramRunning()) << "the program ended after the closing screen went back";
  ASSERT_TRUE(D().Exists(*main_) && D().Viewable(*main_)) << "the main window went";
  EXPECT_EQ(D().RootRectOf(*main_).Text(), mainRect_.Text()) << "the main window moved";
  for (Window w : D().NamedWindows())
    EXPECT_FALSE(CoversTheScreen(w, *main_)) << "\"" << D().NameOf(w) << "\" covers the screen after going back";
  // "Exit" ends it.
  closing = OpenClosingScreen();
  ASSERT_TRUE(closing.window) << "the closing screen did not open a third time";
  ASSERT_EQ(closing.buttons.size(), 3u);
  D().MoveTo(closing.buttons[0].CentreX(), closing.buttons[0].CentreY());
  D().Click(closing.buttons[0].CentreX(), closing.buttons[0].CentreY());
  EXPECT_TRUE(WaitFor([] { return !Session::Get().ProgramRunning(); }, 90s)) << "\"Exit\" did not end the program";
}

// ---- the Lists window over the object editor -----------------------------------------------

// The sample with the Lists window switched on (feature 3 of the settings).
class ListsWindow : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("lists",
        [](const fs::path& dir) { std::ofstream(dir / "quorlix.INI") << "[Setup]\nFeatures=001\n"; });
  }
};

// The object editor's "Lists" button shows the Lists window over the
// full-screen editor, where it takes the clicks (a node clicked is selected),
// while the editor holds the input.
TEST_F(ListsWindow, TheObjectEditorsListsButtonShowsItAboveTheEditor) {
  TCloseNewWindows leftovers;
  const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  auto editor = seen.editor;
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  const Rect er = seen.rect;
  // The command buttons end the row of page buttons, 72 pixels apart:
  // "Application", "Lists", "Names", "New", "Del".
  const std::vector<Rect> words = seen.pages;
  ASSERT_GE(words.size(), 12u) << "the object editor shows no row of page buttons";
  const Rect del = words.back();
  const int listsX = del.CentreX() - 3 * 72;
  std::vector<Window> known = D().NamedWindows();
  D().MoveTo(listsX, del.CentreY());
  D().Click(listsX, del.CentreY());
  auto lists = WaitNew(known, "Lists", 30s);
  ASSERT_TRUE(lists) << "the object editor's \"Lists\" showed no \"Lists\" window";
  WaitPaintedWindow(*lists);
  EXPECT_TRUE(StaysOnTop(*lists, "the Lists window"));
  Shot("lists-over-the-object-editor");
  const Rect lr = D().RootRectOf(*lists);
  const Image shot = D().WaitStill(lr, 30s);
  const int top = ContentTop(shot, lr);
  const std::vector<Rect> rows = TextRows(shot, {lr.x + 4, top + 2, lr.w - 8, lr.Bottom() - top - 6});
  // (Its last row: the first may be selected already.)
  ASSERT_GE(rows.size(), 3u) << "the Lists window shows no lists";
  const Rect row = rows.back();
  D().MoveTo(row.CentreX(), row.CentreY());
  D().Click(row.CentreX(), row.CentreY());
  const Image after = D().WaitStill(lr, 30s);
  EXPECT_GT(DifferingShare(shot, after, {lr.x, top, lr.w, lr.Bottom() - top}), 0.005)
      << "a click on a node of the Lists window changed nothing: the click did not reach it";
  EXPECT_TRUE(D().Viewable(*editor));

  // A node of the editor's tree dragged onto a list of the Lists window is
  // copied into that list, as its last child. The Lists window goes aside
  // first, by its caption, clear of the editor's tree, and stays where the
  // user put it (under a window manager the first move of a window the
  // program placed went back to the place asked for).
  // (A window manager's title bar above it, or its own caption; where the
  // title bar lies above the screen, the window manager's Alt+drag.)
  const Rect frame = D().FrameRectOf(*lists);
  const bool altDrag = frame.y < 0;
  const int captionY = altDrag          ? lr.y + lr.h / 2
                       : frame.y < lr.y ? frame.y + (lr.y - frame.y) / 2
                                        : lr.y + (CaptionBottom(shot, lr) - lr.y) / 2;
  D().MoveTo(lr.x + 60, captionY);
  if (altDrag) D().KeyDown("Alt_L");
  D().Press(1);
  // (The steps paced as a hand moves, so that a window manager that takes
  // the move over follows them.)
  for (int step = 1; step <= 8; ++step) {
    D().MoveTo(lr.x + 60 + 90 * step, captionY + 40 * step);
    std::this_thread::sleep_for(50ms);
  }
  D().Release(1);
  if (altDrag) D().KeyUp("Alt_L");
  ASSERT_TRUE(WaitFor([&] { return D().RootRectOf(*lists).x >= lr.x + 600; }, 30s))
      << "the Lists window did not follow its caption: " << D().RootRectOf(*lists).Text();
  // The editor's "Equations" (its fourth page button).
  {
    const Image ed = D().WaitStill(er, 30s);
    const int edTop = CaptionBottom(ed, er);
    std::vector<Rect> pages;
    for (const Rect& c : Clusters(ed, {er.x, edTop + 6, er.w, 20}, true, 10, Dark))
      if (c.w >= 8) pages.push_back(c);
    ASSERT_GE(pages.size(), 4u) << "the object editor shows no page buttons";
    D().Click(pages[3].CentreX(), pages[3].CentreY());
  }
  const std::vector<Rect> nodes = TreeRows(*editor);
  ASSERT_FALSE(nodes.empty()) << "the object editor's \"Equations\" shows no equations";
  // The list: a root of the Lists window without children (no expander).
  const Rect lr2 = D().RootRectOf(*lists);
  const Image moved = D().WaitStill(lr2, 30s);
  const int top2 = ContentTop(moved, lr2);
  const auto expander = [&](const Image& im, const Rect& row) {
    return !Clusters(im, {lr2.x + 6, row.y, 14, row.h}, true, 1, [](std::uint32_t c) { return Luma(c) < 170; }).empty();
  };
  std::optional<Rect> list;
  for (const Rect& row : TextRows(moved, {lr2.x + 4, top2 + 2, lr2.w - 8, lr2.Bottom() - top2 - 6}))
    if (!list && !expander(moved, row)) list = row;
  ASSERT_TRUE(list) << "the Lists window shows no list without members";
  const Rect from = nodes[0];
  const int tx = lr2.x + 80, ty = list->CentreY();
  D().MoveTo(from.CentreX(), from.CentreY());
  D().Press(1);
  for (int step = 1; step <= 12; ++step)
    D().MoveTo(from.CentreX() + (tx - from.CentreX()) * step / 12, from.CentreY() + (ty - from.CentreY()) * step / 12);
  D().MoveTo(tx, ty);
  D().Release(1);
  EXPECT_TRUE(WaitFor([&] { return expander(D().Grab(), *list); }, 30s))
      << "the equation dragged onto a list of the Lists window was not added to it";
  Shot("lists-after-a-drop");
  EXPECT_TRUE(D().Viewable(*editor));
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

// ---- the web page's specification form ---------------------------------------------------

// The sample application from a copy of its own, so that folders and files
// may be made in it: the specification form of its index page shows the
// application's folder in a tree above the list of its pages.
class DocumentForm : public ::testing::Test {
 protected:
  static fs::path App() { return Session::RunFolder("document-form") / "models/macro"; }
  static void SetUpTestSuite() {
    if (Session::Get().Up()) Session::Get().StartProgram({(App() / "macro.QX1").string(), "+macro"}, "document-form");
  }
  static void TearDownTestSuite() { Session::Get().StopProgram(); }
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
    ASSERT_TRUE(Session::Get().ProgramRunning()) << "the program is not running (see its program.log)";
  }

  // The newest popup menu once one shows (none after 30 s).
  static std::optional<Window> WaitMenu() {
    std::optional<Window> menu;
    WaitFor(
        [&] {
          auto p = D().Popups();
          if (!p.empty()) menu = p.back();
          return menu.has_value();
        },
        30s);
    return menu;
  }

  // Opens the index page's specification form through its menu ("Specify").
  std::optional<Window> OpenForm() {
    auto page = D().WaitNamed("Index Page", 60s);
    if (!page) {
      ADD_FAILURE() << "no \"Index Page\" window; windows:\n" << D().WindowList();
      return std::nullopt;
    }
    const Rect pr = D().RootRectOf(*page);
    WaitPaintedWindow(*page);
    D().Click(pr.CentreX(), pr.y + pr.h * 3 / 4, 3);
    const std::optional<Window> menu = WaitMenu();
    if (!menu) {
      ADD_FAILURE() << "a right click on the index page opened no menu";
      return std::nullopt;
    }
    const Rect mr = D().RootRectOf(*menu);
    const std::vector<Rect> rows = MenuRows(D().WaitStill(mr, 30s), mr);
    if (rows.size() < 5) {
      ADD_FAILURE() << "the index page's menu shows " << rows.size() << " rows, not \"Specify\"";
      return std::nullopt;
    }
    D().Click(mr.x + mr.w / 3, rows[4].CentreY());
    auto form = D().WaitNamed([](const std::string& n) { return n.rfind("Browser:", 0) == 0; }, 30s);
    if (!form) ADD_FAILURE() << "\"Specify\" showed no specification form; windows:\n" << D().WindowList();
    return form;
  }
};

namespace {

bool White(std::uint32_t c) { return c == 0xFFFFFF; }

// The white areas down a column of a window, top first (the tree, then the
// list, in the left part of the form); a selected row's colour counts as
// part of its area, the grey frames around them do not.
std::vector<Rect> WhiteAreas(const Image& img, int x, int top, int bottom) {
  const auto ground = [](std::uint32_t c) { return White(c) || !Neutral(c); };
  std::vector<Rect> out;
  for (const Rect& r : Clusters(img, {x, top, 1, bottom - top}, false, 0, ground))
    if (r.h >= 30) {
      // As wide as the white runs at its bottom row.
      const int y = r.Bottom() - 2;
      int l = x, rt = x;
      while (l > 0 && White(img.At(l - 1, y))) --l;
      while (rt + 1 < img.Width() && White(img.At(rt + 1, y))) ++rt;
      out.push_back({l, r.y, rt - l + 1, r.h});
    }
  return out;
}

// The rows that show something in an area (a tree's nodes, a list's items).
std::vector<Rect> InkRows(const Image& img, const Rect& area) {
  std::vector<Rect> rows;
  for (const Rect& r : Clusters(img, area.Inset(2, 1), false, 1, [](std::uint32_t c) { return !White(c); }))
    if (r.h >= 6) rows.push_back(r);
  return rows;
}

// Drags with the right button from one point to another in steps.
void RightDrag(int x0, int y0, int x1, int y1, const std::function<void()>& midway = {}) {
  D().MoveTo(x0, y0);
  D().Press(3);
  for (int i = 1; i <= 10; ++i) {
    D().MoveTo(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10);
    if (i == 5 && midway) midway();
  }
  D().Release(3);
}

}  // namespace

// A folder made while the form shows appears in its tree under the
// application's folder, which had none; a page dragged onto it with the
// right button asks at the drop and is copied there by "Copy Here"; pressing
// the left button during such a drag cancels it.
TEST_F(DocumentForm, NewFoldersShowAndRightDragsAskAtTheDrop) {
  const std::optional<Window> form = OpenForm();
  ASSERT_TRUE(form);
  const Rect fr = D().RootRectOf(*form);
  const Image before = WaitPaintedWindow(*form);
  // Looked for right of the names, where only a selected row's colour is.
  std::vector<Rect> areas = WhiteAreas(before, fr.x + 200, ContentTop(before, fr) + 50, fr.Bottom());
  ASSERT_GE(areas.size(), 2u) << "no tree and list at the form's left";
  const Rect tree = areas[0], list = areas[1];
  ASSERT_EQ(InkRows(before, tree).size(), 1u) << "the tree shows more than the application's folder";
  const std::vector<Rect> items = InkRows(before, list);
  ASSERT_FALSE(items.empty()) << "the list shows no page";

  // Two folders made on disk show in the tree (sorted: "more", "pages").
  fs::create_directory(App() / "pages");
  fs::create_directory(App() / "more");
  std::vector<Rect> nodes;
  D().WaitPixels(
      [&](const Image& img) {
        nodes = InkRows(img, tree);
        return nodes.size() == 3;
      },
      30s);
  Shot("document-form-new-folders");
  ASSERT_EQ(nodes.size(), 3u) << "the folders made on disk do not show in the form's tree";

  // A page dragged with the right button onto "pages": the drop menu.
  const int pageX = list.x + 30, pageY = items[0].CentreY();
  const int pagesX = tree.x + 50, pagesY = nodes[2].CentreY();
  RightDrag(pageX, pageY, pagesX, pagesY);
  const std::optional<Window> menu = WaitMenu();
  ASSERT_TRUE(menu) << "a right-button drop showed no menu";
  const Rect mr = D().RootRectOf(*menu);
  const Image withMenu = D().WaitStill(mr, 30s);
  Shot("document-form-drop-menu");
  const std::vector<Rect> rows = MenuRows(withMenu, mr);
  ASSERT_GE(rows.size(), 4u) << "the drop menu shows " << rows.size() << " rows";
  D().Click(mr.x + mr.w / 3, rows[0].CentreY());  // "Copy Here"
  // The list's first page (its pages sorted by name): graphs.htm.
  EXPECT_TRUE(WaitFor([&] { return fs::exists(App() / "pages/graphs.htm"); }, 30s))
      << "\"Copy Here\" copied nothing into the folder";
  EXPECT_TRUE(fs::exists(App() / "graphs.htm"));

  // The left button pressed during a right-button drag cancels it.
  WaitFor([] { return D().Popups().empty(); }, 30s);
  RightDrag(pageX, pageY, pagesX, nodes[1].CentreY(), [] { D().Press(1); });
  D().Release(1);
  D().WaitStill(fr, 30s);
  EXPECT_TRUE(D().Popups().empty()) << "a cancelled drag showed the drop menu";
  EXPECT_TRUE(fs::is_empty(App() / "more")) << "a cancelled drag dropped";

  // A right click on "pages" opens its menu and leaves the list on the
  // application's pages (the rows below the first, whose selection may only
  // change its look as the focus goes, stay as they were); a left click
  // shows what "pages" holds: the one page copied there.
  ASSERT_GE(items.size(), 2u);
  const Rect below{list.x, items[0].Bottom() + 2, list.w, list.Bottom() - items[0].Bottom() - 2};
  const Image listBefore = D().WaitStill(fr, 30s);
  ASSERT_FALSE(InkRows(listBefore, below).empty());
  D().Click(pagesX, pagesY, 3);
  const std::optional<Window> folderMenu = WaitMenu();
  ASSERT_TRUE(folderMenu) << "a right click on a folder showed no menu";
  Shot("document-form-folder-menu");
  D().Key("Escape");
  EXPECT_TRUE(WaitFor([] { return D().Popups().empty(); }, 30s));
  EXPECT_EQ(DifferingShare(listBefore, D().WaitStill(fr, 30s), below), 0.0)
      << "a right click on a folder changed what the list shows";
  D().Click(pagesX, pagesY);
  bool changed = false;
  D().WaitPixels([&](const Image& img) { return InkRows(img, below).empty(); }, 30s, &changed);
  EXPECT_TRUE(changed) << "a click on \"pages\" did not show its one page alone";

  D().Key("Escape");
  for (auto p = D().Popups(); !p.empty(); p = D().Popups()) {
    D().Key("Escape");
    if (!WaitFor([&] { return D().Popups().size() < p.size(); }, 2s)) break;
  }
}

// ---- the start page ----------------------------------------------------------------------

class StartPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (Session::Get().Up()) Session::Get().StartProgram({}, "start-page");
  }
  static void TearDownTestSuite() { Session::Get().StopProgram(); }
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
  }
};

TEST_F(StartPage, CaptionButtonsStandBesideTheSystemButtons) {
  auto page = D().WaitNamed("Preface", 30s);
  ASSERT_TRUE(page) << "started without command words, the program showed no start page \"Preface\"";
  const Rect r = D().RootRectOf(*page);
  const Image img = WaitPaintedWindow(*page, true);
  Shot("start-page-screen");
  ShotOf("start-page", img, r);
  // The start page is white and yellow on black.
  EXPECT_TRUE(Painted(img, r, "the start page", true));
  // The painted caption: the tinted rows at its top (its shading runs from
  // black at the left to the caption's colour at the right).
  const int x = r.x + r.w * 3 / 4;
  int top = r.y;
  while (top < r.y + 60 && Neutral(img.At(x, top))) ++top;
  int bottom = top;
  while (bottom < r.y + 60 && !Neutral(img.At(x, bottom))) ++bottom;
  ASSERT_GT(bottom - top, 8) << "the start page shows no painted caption";
  // Dark marks on it: the caption's text at the left, then the buttons,
  // which line up leftwards from the system buttons at the right end.
  const std::vector<Rect> marks = Clusters(img, {r.x, top + 1, r.w, bottom - top - 2}, true, 6, Dark);
  ASSERT_GE(marks.size(), 2u) << "the start page's caption shows no buttons beside its text";
  // The five caption buttons and the three system buttons.
  int buttons = 0;
  for (size_t i = 1; i < marks.size(); ++i) buttons += marks[i].w;
  EXPECT_GE(buttons, 100) << "the start page's caption shows too few buttons";
  std::string stray;
  for (size_t i = 1; i + 1 < marks.size(); ++i)
    if (marks[i].x < r.Right() - 320) stray += " x " + std::to_string(marks[i].x) + ".." + std::to_string(marks[i].Right());
  EXPECT_TRUE(stray.empty()) << "caption buttons far from the system buttons (which end at x " << marks.back().Right()
                             << "):" << stray;
}

// The start page's caption runs from black: its text reads on it, the page
// active and while its history (F2) holds the input.
TEST_F(StartPage, TheCaptionReadsActiveAndInactive) {
  auto page = D().WaitNamed("Preface", 30s);
  ASSERT_TRUE(page) << "started without command words, the program showed no start page \"Preface\"";
  const Image active = WaitPaintedWindow(*page, true);
  EXPECT_TRUE(CaptionReads(active, *page, "the start page, active"));
  const Rect r = D().RootRectOf(*page);
  D().MoveTo(r.CentreX(), r.CentreY());
  D().Key("F2");
  auto history = D().WaitNamed("History", 30s);
  ASSERT_TRUE(history) << "F2 on the start page showed no \"History\"; windows:\n" << D().WindowList();
  WaitPaintedWindow(*history);
  // The history comes up over the start page's caption: it is dragged away
  // by its own caption (the window manager's, above it, where one runs).
  const Rect hr = D().RootRectOf(*history);
  const int x = hr.x + 40, y = WithWm() ? hr.y - 10 : hr.y + 8;
  D().MoveTo(x, y);
  D().Press();
  for (int step = 1; step <= 10; ++step) D().MoveTo(x + 40 * step, y + 30 * step);
  D().Release();
  WaitFor([&] { return D().RootRectOf(*history).y > hr.y + 100; }, 30s);
  const Image inactive = D().WaitStill(30s);
  Shot("start-page-inactive");
  EXPECT_TRUE(CaptionReads(inactive, *page, "the start page, inactive"));
  D().Key("Escape");
  if (!D().WaitGone(*history, 3s)) D().SendDeleteWindow(*history);
  EXPECT_TRUE(D().WaitGone(*history, 30s));
}

// ---- the start page's links, from a copy of the build ------------------------------------

namespace {

bool LinkInk(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return r > 180 && g > 180 && b < 110;
}

// The links of the page (yellow on black), top first: the first stretch of
// link text of each row.
std::vector<Rect> LinkRows(const Image& img, const Rect& page) {
  std::vector<Rect> links;
  for (const Rect& row : Clusters(img, page.Inset(4, 30), false, 1, LinkInk)) {
    if (row.h < 5) continue;
    const std::vector<Rect> words = Clusters(img, row, true, 12, LinkInk);
    if (!words.empty()) links.push_back({words[0].x, row.y, words[0].w, row.h});
  }
  return links;
}

// (Below, with the decorated windows' captions.)
std::vector<Rect> CaptionBoxesOf(const Image& img, const Rect& r);

}  // namespace

// Tests that start the program themselves, each in its own way, and end it
// when they end.
class ProgramPerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
  }
  void TearDown() override { Session::Get().StopProgram(); }
};

// The program copied with its files to a folder of its own, far from the
// source tree, and started without command words: the start page's links
// lead to the sample the build ships beside the program, then to the last
// application; a last application that cannot start says so and leaves an
// ordinary window with its start buttons.
class StartPageLinks : public ProgramPerTest {
 protected:
  // Starts the program without words and clicks the row'th link of its start page.
  void ClickStartLink(size_t row, const std::string& link, bool again) {
    Session::Get().StartProgram({}, "start-links", again);
    auto page = D().WaitNamed("Preface", 30s);
    ASSERT_TRUE(page) << "started without command words, the program showed no start page";
    const Rect r = D().RootRectOf(*page);
    const Image img = WaitPaintedWindow(*page, true);
    const std::vector<Rect> rows = LinkRows(img, r);
    ASSERT_EQ(rows.size(), 4u) << "the start page shows " << rows.size() << " links; \"" << link << "\" not found";
    D().MoveTo(rows[row].x + 10, rows[row].CentreY());
    D().Click(rows[row].x + 10, rows[row].CentreY());
  }
  // The sample has started: its view bar shows.
  void ExpectSampleLoaded(const std::string& after) {
    auto bar = D().WaitNamed("View Bar", 60s);
    EXPECT_TRUE(bar) << after << " did not load the sample application (no \"View Bar\"); windows:\n"
                     << D().WindowList();
    if (bar) {
      EXPECT_TRUE(Painted(WaitPaintedWindow(*bar), D().RootRectOf(*bar), "the view bar after " + after));
    }
  }
};

// Without a window manager nothing could bring a minimised start page back
// (it runs before any other window shows): its caption's minimise box takes
// nothing away, and the page's links still start the sample.
TEST_F(StartPageLinks, TheMinimiseBoxLeavesTheStartPageWhereNoWindowManagerRuns) {
  if (WithWm()) GTEST_SKIP() << "a window manager keeps a minimised start page";
  Session::Get().StartProgram({}, "start-links");
  auto page = D().WaitNamed("Preface", 30s);
  ASSERT_TRUE(page) << "started without command words, the program showed no start page";
  const Rect r = D().RootRectOf(*page);
  const Image img = WaitPaintedWindow(*page, true);
  const std::vector<Rect> boxes = CaptionBoxesOf(img, r);
  ASSERT_GE(boxes.size(), 3u) << "the start page's caption shows no minimise, maximise and close boxes";
  const Rect minimise = boxes[boxes.size() - 3];
  D().MoveTo(minimise.CentreX(), minimise.CentreY());
  D().Click(minimise.CentreX(), minimise.CentreY());
  D().WaitStill(30s);
  EXPECT_TRUE(Session::Get().ProgramRunning()) << "the program ended";
  ASSERT_TRUE(D().Exists(*page) && D().Viewable(*page)) << "the minimise box took the start page away for good";
  const Image after = WaitPaintedWindow(*page, true);
  const std::vector<Rect> rows = LinkRows(after, r);
  ASSERT_EQ(rows.size(), 4u) << "the start page shows " << rows.size() << " links after the minimise box";
  D().MoveTo(rows[0].x + 10, rows[0].CentreY());
  D().Click(rows[0].x + 10, rows[0].CentreY());
  ExpectSampleLoaded("\"Open the sample application\" after the minimise box");
}

TEST_F(StartPageLinks, SampleThenLastApplicationThenAFailedStart) {
  ClickStartLink(0, "Open the sample application", false);
  ExpectSampleLoaded("\"Open the sample application\"");
  Shot("start-link-sample");

  ClickStartLink(2, "Open the last application", true);
  ExpectSampleLoaded("\"Open the last application\"");

  // A last application that names no model file.
  Session::Get().StopProgram();
  {
    std::ofstream last(Session::RunFolder("start-links") / "lastup.ini", std::ios::binary);
    last << " \r\n";
  }
  ClickStartLink(2, "Open the last application", true);
  // The main window comes first, then the message over it.
  std::optional<Window> first = D().WaitNamed("Quorlix", 30s);
  ASSERT_TRUE(first) << "no main window after the link; windows:\n" << D().WindowList();
  // The messages over it: the missing model file, then that no project was
  // found. Each is answered with Return. (The main window may come again as
  // a window of its own, without the start picture: it is no message, and
  // taller than a message.)
  int messages = 0;
  for (int round = 0; round < 4; ++round) {
    std::optional<Window> message;
    WaitFor(
        [&] {
          for (Window w : D().NamedWindows())
            if (w != *first && D().NameOf(w) != "Preface" && D().RootRectOf(w).h < 300) message = w;
          return message.has_value();
        },
        round == 0 ? 30s : 3s);
    if (!message) break;
    ++messages;
    const Rect mr = D().RootRectOf(*message);
    WaitPaintedWindow(*message);
    if (round == 0) Shot("start-link-failed-last-message");
    D().MoveTo(mr.CentreX(), mr.CentreY());
    D().Key("Return");
    if (!D().WaitGone(*message, 3s)) D().SendDeleteWindow(*message);
  }
  ASSERT_GE(messages, 1) << "no message that the last application did not start; windows:\n" << D().WindowList();
  // The main window: an ordinary window with its start buttons, not the
  // black start picture.
  std::optional<Window> main;
  WaitFor(
      [&] {
        main = Largest("Quorlix");
        return main.has_value();
      },
      30s);
  ASSERT_TRUE(main) << "no main window after the failed start; windows:\n" << D().WindowList();
  const Image img = WaitPaintedWindow(*main);
  Shot("start-link-failed-last");
  const Rect wr = D().RootRectOf(*main);
  EXPECT_TRUE(Painted(img, wr, "the main window after a failed start"));
  EXPECT_GE(wr.w, 400) << "the main window after the failed start is still the small start picture";
  EXPECT_LT(ColoursOf(img, wr).BlackShare, 0.3) << "the main window after the failed start is mostly black";
  // Its start buttons answer. Their captions stand in one row 76 pixels
  // apart, "Start" last and "Search" before it; the caption and the menu bar
  // hold fewer words in that stretch.
  std::optional<Rect> start;
  for (int y = wr.y; y < wr.y + 160 && !start; y += 2) {
    std::vector<Rect> words;
    for (const Rect& c : Clusters(img, {wr.x, y, 480, 10}, true, 12, Dark))
      if (c.w >= 8) words.push_back(c);
    if (words.size() < 4) continue;
    bool spaced = true;
    for (size_t i = 1; i < words.size(); ++i) spaced = spaced && words[i].CentreX() - words[i - 1].CentreX() >= 50;
    if (spaced) start = Rect{words.back().x, y, words.back().w, 10};
  }
  ASSERT_TRUE(start) << "the main window shows no start buttons after the failed start";
  const int searchX = start->CentreX() - 76, searchY = start->y + 5;
  D().MoveTo(searchX, searchY);
  D().Click(searchX, searchY);
  auto search =
      D().WaitNamed([](const std::string& n) { return n.find("Search for Quorlix Files") != std::string::npos; }, 30s);
  EXPECT_TRUE(search) << "\"Search\" on the main window after the failed start showed no file dialog; windows:\n"
                      << D().WindowList();
  if (search) D().Key("Escape");
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// ---- a document view that its project opens maximised ---------------------------------

// The sample application whose project marks the index page "Maximize": the
// page opens maximised over the screen, and the Space key gives it back its
// place.
class MaximizedPage : public ProgramPerTest {};

TEST_F(MaximizedPage, TheIndexPageOpensMaximisedAndSpaceRestoresIt) {
  const fs::path sample = Session::SampleIn("maximized");
  bool marked = false;
  Session::Get().StartSample("maximized", [&](const fs::path&) {
    marked = EditFile(sample, [](std::string& bytes) {
      const std::size_t entry = bytes.find("Index Page\r\n  0.600000");
      if (entry == std::string::npos) return false;
      bytes.insert(bytes.find("\r\n", entry + 12), "  Maximize");
      return true;
    });
  });
  ASSERT_TRUE(marked) << "the sample's project has no entry for the index page";
  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(page) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  const Rect screen = D().Screen();
  // Maximised: as wide as the screen, and nearly as high (a window
  // manager's caption and any panel aside).
  EXPECT_TRUE(WaitFor([&] {
    const Rect r = D().RootRectOf(*page);
    return r.w >= screen.w - 10 && r.h >= screen.h - 80;
  }, 10s)) << "the index page at " << D().RootRectOf(*page).Text() << " is not maximised";
  Image img = WaitPaintedWindow(*page);
  Shot("index-page-maximized");
  EXPECT_TRUE(Painted(img, D().RootRectOf(*page), "the maximised index page"));
  // Space gives the page its place: the right part of the view area.
  // (A click low at the page's right, clear of its text and links and of
  // the views that stand over its left part.)
  const Rect r = D().RootRectOf(*page);
  const int x = r.Right() - 60, y = r.y + r.h * 3 / 4;
  D().MoveTo(x, y);
  D().Click(x, y);
  D().Key("space");
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*page).w < screen.w / 2; }, 30s))
      << "Space left the index page at " << D().RootRectOf(*page).Text();
  EXPECT_GT(D().RootRectOf(*page).x, screen.w / 2);
}

// ---- a spreadsheet view that its project opens at the start ------------------------------

// The sample application with a spreadsheet among its project's views,
// preloaded: the first time its window shows, its floating "Links" bar
// stands 40 pixels in from the window's lower right corner.
class SpreadsheetView : public ProgramPerTest {};

TEST_F(SpreadsheetView, TheLinksBarFirstStandsAtTheWindowsLowerRight) {
  const fs::path sample = Session::SampleIn("spreadsheet");
  bool added = false;
  Session::Get().StartSample("spreadsheet", [&](const fs::path&) {
    added = EditFile(sample, [](std::string& bytes) {
      const std::size_t project = bytes.find("PROJECT\r\n");
      const std::size_t sketch = bytes.find("Sketch\r\n  0.000000", project);
      if (project == std::string::npos || sketch == std::string::npos) return false;
      bytes.insert(bytes.find("\r\n\r\n", sketch) + 2,
                   "Budget Sheet\r\n  0.100000  0.250000  0.500000  0.650000  PreLoad\r\n");
      bytes.insert(project, "SPREADSHEET\r\nBudget Sheet,Budget\r\nindex.htm\r\n%MODEL%budget.xls\r\n\r\n\r\n");
      return true;
    });
  });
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
  auto toolBoxShows = [] {
    auto box = D().FindNamed([](const std::string& n) { return n == "Multiplier-Accelerator"; });
    return box && D().RootRectOf(*box).h < 300;
  };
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
  bool shows = toolBoxShows();
  for (int click = 0; click < 3; ++click) {
    SCOPED_TRACE("click " + std::to_string(click + 1) + " on \"Tool Box\"");
    D().MoveTo(tools.back().CentreX(), tools.back().CentreY());
    D().Click(tools.back().CentreX(), tools.back().CentreY());
    EXPECT_TRUE(WaitFor([&] { return toolBoxShows() != shows; }, 30s))
        << "the \"Links\" bar's \"Tool Box\" left the tool box " << (shows ? "shown" : "hidden")
        << Shot("links-tool-box-" + std::to_string(click));
    shows = toolBoxShows();
    D().WaitStill(30s);
  }
}

// ---- a long form on the index page ---------------------------------------------------------

// The sample application whose index page is a form of 150 one-line edits,
// right-aligned on a green page.
class LongFormPage : public ProgramPerTest {
 protected:
  static constexpr std::uint32_t kPage = 0xD0F0D0;
  static bool IsPage(std::uint32_t c) { return (c & 0xFFFFFF) == kPage; }
  // The topmost edit's white box in an area: a run of at least 30 white
  // pixels with the page's green just left of it.
  static std::optional<Rect> TopEdit(const Image& img, const Rect& area) {
    for (int y = area.y; y < area.Bottom(); ++y)
      for (int x = area.x + 6; x < area.Right(); ++x) {
        int run = 0;
        while (x + run < area.Right() && (img.At(x + run, y) & 0xFFFFFF) == 0xFFFFFF) ++run;
        bool green = false;
        for (int dx = 1; dx <= 6; ++dx) green = green || IsPage(img.At(x - dx, y));
        if (run >= 30 && green) {
          int h = 0;
          while (y + h < area.Bottom() && (img.At(x + run / 2, y + h) & 0xFFFFFF) == 0xFFFFFF) ++h;
          return Rect{x, y, run, h};
        }
        x += run;
      }
    return std::nullopt;
  }
};

// Tab goes through the edits in the page's order and brings each into
// view (only those in view have windows of their own), the text typed into
// one stays when it leaves the view, and back at the top the page is drawn
// as it was.
TEST_F(LongFormPage, TabGoesThroughEveryEditAndTypedTextStaysThroughTheScroll) {
  const fs::path sample = Session::SampleIn("longform");
  Session::Get().StartSample("longform", [](const fs::path& dir) {
    std::string page = "<html><body bgcolor=#D0F0D0><form>";
    for (int i = 0; i < 150; ++i)
      page += "<p align=right>Row " + std::to_string(i) + " <input name=e" + std::to_string(i) + " size=12></p>";
    std::ofstream(dir / "models" / "macro" / "index.htm", std::ios::binary) << page << "</form></body></html>";
  });
  auto window = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(window) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  WaitPaintedWindow(*window);
  const Rect r = D().RootRectOf(*window);
  // The page's right half, below the window's caption and bars: where the
  // edits stand, clear of the views over the window's left part.
  const Rect right{r.x + r.w / 2, r.y + 40, r.w / 2 - 4, r.h - 80};
  Image img = D().WaitStill(r, 30s);
  const std::optional<Rect> edit = TopEdit(img, right);
  ASSERT_TRUE(edit) << "no edit on the page; " << Shot("longform-no-edit");
  // A point of the page's green beside the first edit, above its text.
  const int bgX = edit->x - 4, bgY = edit->y - 4;
  ASSERT_TRUE(IsPage(img.At(bgX, bgY))) << Shot("longform-no-green");

  D().MoveTo(edit->CentreX(), edit->CentreY());
  D().Click(edit->CentreX(), edit->CentreY());
  D().Type("typed");
  D().Click(bgX, bgY);
  const Image typed = D().WaitStill(r, 30s);
  EXPECT_GT(DifferingShare(img, typed, *edit), 0.05) << "the typed text does not show in the first edit";

  // Tab from the first edit goes on row by row.
  D().Click(edit->CentreX(), edit->CentreY());
  for (int i = 0; i < 60; ++i) D().Key("Tab");
  const Image away = D().WaitStill(r, 30s);
  EXPECT_GT(DifferingShare(typed, away, right), 0.01) << "sixty Tabs on, the page did not scroll";
  D().Type("MMMM");
  const Image more = D().WaitStill(r, 30s);
  EXPECT_GT(DifferingShare(away, more, right), 0.0) << "the edit that took the focus is not in view";
  Shot("longform-row-60");

  // Shift+Tab back to the second edit: the page is at its top again, drawn
  // as it was, the typed text in the first edit.
  for (int i = 0; i < 59; ++i) D().Key("Tab", {"Shift_L"});
  D().Click(bgX, bgY);
  const Image back = D().WaitStill(r, 30s);
  EXPECT_LT(DifferingShare(typed, back, right), 0.002) << Shot("longform-back");
}

// ---- a page from a server that never answers, then Exit ------------------------------------

namespace {

// A server on 127.0.0.1 that reads each request and never answers nor closes,
// until it is destroyed. It counts the connections the other side has ended.
class SilentServer {
 public:
  SilentServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listen_, 4) != 0)
      return;
    socklen_t len = sizeof sa;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~SilentServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const Connection& c : connections_) ::close(c.fd);
    if (listen_ >= 0) ::close(listen_);
  }
  int Port() const { return port_; }
  int Ended() const { return ended_; }

 private:
  struct Connection {
    int fd;
    bool ended;
  };
  void Run() {
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      for (const Connection& c : connections_)
        if (!c.ended) fds.push_back({c.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) connections_.push_back({fd, false});
      }
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EAGAIN)) continue;
        // The other side ended the connection; this side keeps it open.
        for (Connection& c : connections_)
          if (c.fd == fds[i].fd) c.ended = true;
        ++ended_;
      }
    }
  }
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> ended_{0};
  std::vector<Connection> connections_;
};

}  // namespace

// The sample application whose index page is a frame set: one frame is a
// page of the application, the other a page of a server that takes the
// request and never answers nor closes. The request gives up after the wait
// the network settings allow (a second here) and the frame says so. Exit
// through the closing screen then ends the program within a few seconds,
// though the connection's end can never be completed.
class PageFromASilentServer : public ProgramPerTest {};

TEST_F(PageFromASilentServer, ExitEndsTheProgramThoughTheServerNeverClosed) {
  SilentServer server;
  ASSERT_NE(server.Port(), 0) << "no server";
  const fs::path sample = Session::SampleIn("silent-server");
  Session::Get().StartSample("silent-server", [&](const fs::path& dir) {
    std::ofstream(dir / "registry.ini", std::ios::binary)
        << "[HKEY_CURRENT_USER\\Software\\Quorlix\\Network]\r\nIdleTimeout=1\r\n";
    std::ofstream(dir / "models" / "macro" / "index.htm", std::ios::binary)
        << "<html><head><title>Index</title></head>\r\n<frameset cols=\"50%,50%\">\r\n"
           "<frame src=\"graphs.htm\">\r\n<frame src=\"http://127.0.0.1:"
        << server.Port() << "/never.htm\">\r\n</frameset></html>\r\n";
  });
  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(page) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  // The frame's request goes out, waits its second, gives up and ends its
  // connection; the server never ends its own side.
  ASSERT_TRUE(WaitFor([&] { return server.Ended() >= 1; }, 60s))
      << "the page's request to the silent server did not give up";
  WaitPaintedWindow(*page);
  Shot("silent-server-page");

  // Alt+F4 on the main window (the largest) leads to the closing screen.
  const std::optional<Window> main = MainWindow();
  ASSERT_TRUE(main);
  const Rect mainRect = D().RootRectOf(*main);
  int bottom = D().RootRectOf(*page).Bottom();
  for (Window w : D().NamedWindows())
    if (D().NameOf(w) == " ") bottom = std::max(bottom, D().RootRectOf(w).Bottom());
  const ClosingScreen closing =
      AltF4ToTheClosingScreen(*main, mainRect.x + mainRect.w / 3, std::min(bottom + 60, mainRect.Bottom() - 20));
  ASSERT_TRUE(closing.window) << "Alt+F4 on the main window showed no closing screen; windows:\n" << D().WindowList();
  ASSERT_EQ(closing.buttons.size(), 3u) << "the closing screen shows no Exit, Return and Help buttons at its foot";
  const std::vector<Rect>& buttons = closing.buttons;
  const Rect cr = closing.rect;
  // "Exit": the program ends within a few seconds (the bound only catches a
  // hang: the connection's own flush time is a minute).
  D().MoveTo(buttons[0].CentreX(), cr.Bottom() - 24);
  const Clock::time_point exitAt = Clock::now();
  D().Click(buttons[0].CentreX(), cr.Bottom() - 24);
  EXPECT_TRUE(WaitFor([] { return !Session::Get().ProgramRunning(); }, 30s))
      << "the program still runs 30 s after Exit";
  std::cout << "  the program ended "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exitAt).count()
            << " ms after Exit\n";
}

// ---- the communications centre ---------------------------------------------------------

// The sample application whose index page links to the communications
// centre, as a page of the application does ("DISCUSSION GROUP"). The
// centre runs modally over the whole screen; F1 in it brings the help window
// up above it, where it takes the clicks; its "Web Browser" asks where to go
// in a box that one Escape closes, it alone; the web windows its "Web
// Browser", "Home" and "News" open come up above it and take the clicks; one
// Escape then closes the centre, and it alone.
class CommunicationsCentre : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("centre",
        [](const fs::path& dir) {
          std::ofstream(dir / "models" / "macro" / "index.htm", std::ios::binary)
              << "<html><head><title>Index</title></head><body bgcolor=\"#FFFFFF\">\r\n"
                 "<h1><a href=\"CMD:DISCUSSION GROUP&&&&127.0.0.1/board&&&&Macro Group\">Discuss</a></h1>\r\n"
                 "</body></html>\r\n";
        });
  }
};

TEST_F(CommunicationsCentre, ItsHelpBoxAndPagesComeUpAboveItAndOneEscapeClosesOne) {
  // The page's command links run through the tool box: the program's start
  // settles, the tool box on the screen.
  D().WaitStill(30s);
  ASSERT_TRUE(ShownToolBox()) << "no tool box";
  D().WaitStill(30s);
  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(page) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  const Image shown = WaitPaintedWindow(*page);
  const Rect pr = D().RootRectOf(*page);
  // The link: the ink of the page's one line, below the page's caption.
  Shot("centre-index-page");
  const auto dark = [](std::uint32_t c) { return Luma(c) < 200; };
  const auto tallest = [](const Rect& a, const Rect& b) { return a.h < b.h; };
  const auto widest = [](const Rect& a, const Rect& b) { return a.w < b.w; };
  // The line: the tallest row of ink in the page's top left (inside its
  // frame, whose border lines are thin); the word: the widest ink in it.
  const std::vector<Rect> rows =
      Clusters(shown, {pr.x + 12, CaptionBottom(shown, pr) + 4, pr.w / 2, 120}, false, 4, dark);
  const auto line = std::max_element(rows.begin(), rows.end(), tallest);
  ASSERT_TRUE(line != rows.end() && line->h >= 10) << "the index page shows no link";
  const std::vector<Rect> words = Clusters(shown, *line, true, 12, dark);
  const auto word = std::max_element(words.begin(), words.end(), widest);
  ASSERT_TRUE(word != words.end() && word->w >= 30) << "the index page shows no link";
  const std::vector<Window> beforeCentre = D().NamedWindows();
  auto centre = OpenedBy(
      [&] {
        // (The page made the active window first, by a click beside the
        // link.)
        D().Click(pr.CentreX(), pr.y + pr.h * 3 / 4);
        D().WaitStill(30s);
        D().MoveTo(word->CentreX(), word->CentreY());
        D().Click(word->CentreX(), word->CentreY());
      },
      "the communications centre");
  ASSERT_TRUE(centre);
  EXPECT_EQ(D().NameOf(*centre), "Communications Center");
  EXPECT_TRUE(StaysOnTop(*centre, "the communications centre"));
  EXPECT_TRUE(FrameInsideTheScreen(*centre, "the communications centre"));
  // (The centre's own connection check runs a moment after it shows and
  // opens no window.)
  HelpComesUpAboveAndTakesInput(*centre, "the communications centre");
  // Its "Help" button (the last of its left column) opens the help window
  // as F1 does: above the centre, with the keys, which go back to the
  // centre when it closes.
  {
    const Rect cr = D().RootRectOf(*centre);
    const Image img = D().WaitStill(cr, 30s);
    const int top = ContentTop(img, cr);
    const std::vector<Rect> column = TextRows(img, {cr.x + 8, top + 4, 160, cr.Bottom() - top - 8});
    ASSERT_FALSE(column.empty()) << "the communications centre shows no left column" << Shot("centre-left-column");
    const std::vector<Window> known = D().NamedWindows();
    D().MoveTo(cr.x + 87, column.back().CentreY());
    D().Click(cr.x + 87, column.back().CentreY());
    auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
    ASSERT_TRUE(help) << "the communications centre's \"Help\" opened no help window" << Shot("centre-help-button");
    EXPECT_TRUE(WaitFor([&] { return D().HasInputFocus(*help); }, 30s))
        << "the help window the centre's \"Help\" opened does not have the keys";
    AboveAndTakesInput(*help, *centre, known, "the help window the centre's \"Help\" opened");
    EXPECT_TRUE(WaitFor([&] { return D().HasInputFocus(*centre); }, 30s))
        << "the communications centre does not have the keys again after its help closed";
  }

  // Its "Internet" page's buttons at the foot: "Web Browser", "File Open",
  // "Home", "News".
  const Rect cr = D().RootRectOf(*centre);
  auto button = [&](size_t index) {
    const Image img = D().WaitStill(cr, 30s);
    const std::vector<Rect> words = WordRow(img, {cr.x + 180, cr.Bottom() - 70, cr.w - 190, 68}, 4);
    if (words.size() != 4) {
      ADD_FAILURE() << "the communications centre shows " << words.size() << " buttons at its foot, not 4";
      return;
    }
    D().MoveTo(words[index].CentreX(), words[index].CentreY());
    D().Click(words[index].CentreX(), words[index].CentreY());
  };
  // A web window that a button opened over the centre.
  auto webWindow = [&](const std::vector<Window>& known, const std::string& what) {
    auto w = WaitNewWindow(known, 30s);
    if (!w) {
      ADD_FAILURE() << what << " opened no window; windows:\n" << D().WindowList();
      return;
    }
    AboveAndTakesInput(*w, *centre, known, "the page " + what + " opened");
  };

  // "Web Browser": its question in a box that one Escape closes alone; the
  // web window comes up then (for whatever answer the box had).
  std::vector<Window> known = D().NamedWindows();
  auto box = OpenedBy([&] { button(0); }, "the \"New Web Browser\" box");
  if (box) {
    EXPECT_EQ(D().NameOf(*box), "New Web Browser");
    EXPECT_TRUE(StaysOnTop(*box, "the \"New Web Browser\" box"));
    const Rect br = D().RootRectOf(*box);
    D().MoveTo(br.CentreX(), br.CentreY());
    known = D().NamedWindows();
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*box, 30s)) << "one Escape did not close the \"New Web Browser\" box";
    EXPECT_TRUE(D().Viewable(*centre)) << "the Escape that closed the box closed the communications centre too";
    webWindow(known, "\"Web Browser\"");
  }
  for (const auto& [index, what] : std::vector<std::pair<size_t, std::string>>{{2, "\"Home\""}, {3, "\"News\""}}) {
    known = D().NamedWindows();
    button(index);
    webWindow(known, what);
  }

  D().MoveTo(cr.CentreX(), cr.y + 40);
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*centre, 30s)) << "one Escape did not close the communications centre";
  D().WaitStill(30s);
  EXPECT_TRUE(D().Viewable(*page)) << "the Escape that closed the communications centre closed the index page too";
  for (Window w : D().NamedWindows())
    if (std::find(beforeCentre.begin(), beforeCentre.end(), w) == beforeCentre.end() && !OverrideRedirect(w) &&
        D().Viewable(w))
      ADD_FAILURE() << "\"" << D().NameOf(w) << "\" stays after the communications centre closed";
  EXPECT_TRUE(Session::Get().ProgramRunning());
}

// ---- a window's own entry in the task bar ---------------------------------------------

namespace {

// Whether the window's state, as the window system keeps it, leaves it out
// of the task bar.
bool SkipsTaskbar(Window w) {
  const std::vector<std::string> state = D().AtomsOf(w, "_NET_WM_STATE");
  return std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR") != state.end();
}

}  // namespace

// The decorator's task-bar option: on, the window has an entry of its own;
// turned off again, the window is left out of the task bar.
class TaskBarEntry : public ProgramPerTest {};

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

// The keyboard follows the user: the window the user opens (by F1, a menu
// item, a view-bar button) is the active one and takes the keys, with and
// without a window manager, and when it closes the keys go back to the
// window the user was in. After each step a key is typed where the user
// expects it to land; the program's first start is shared with the other
// cases of the sample.
namespace {

// Waits (bounded) until the window has the keyboard.
::testing::AssertionResult TakesTheKeys(std::optional<Window> w, const std::string& what) {
  if (!w) return ::testing::AssertionFailure() << "no window for " << what;
  if (WaitFor([&] { return D().HasInputFocus(*w); }, 30s)) return ::testing::AssertionSuccess();
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(D().Dpy(), &focus, &revert);
  return ::testing::AssertionFailure() << what << " does not have the keys; they go to \"" << D().NameOf(focus)
                                       << "\"";
}

}  // namespace

TEST_F(SampleApplication, TheWindowTheUserOpensTakesTheKeysAndGivesThemBack) {
  TCloseNewWindows leftovers;
  auto helpWindow = [] {
    return D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  };
  // The main window, clicked on its menu bar right of its titles.
  const std::vector<Rect> titles = MenuTitles(D().WaitStill(30s), mainRect_);
  ASSERT_FALSE(titles.empty()) << "the main window shows no menu titles";
  const int gx = titles.back().Right() + 150, gy = titles.back().CentreY();
  auto clickMain = [&] {
    D().WaitStill(30s);
    D().MoveTo(gx, gy);
    D().Click(gx, gy);
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after a click in it"));
  };
  struct Row {
    std::string what;
    std::function<std::optional<Window>()> open;  // the window that should take the keys
  };
  const std::vector<Row> rows{
      {"F1 in the main window",
       [&] {
         clickMain();
         D().Key("F1");
         return helpWindow();
       }},
      {"Help > Help System",
       [&]() -> std::optional<Window> {
         clickMain();
         auto menu = OpenMenu(3, "Help");
         if (!menu) return std::nullopt;
         ChooseRow(*menu, 0, "Help System");
         return helpWindow();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto w = row.open();
    ASSERT_TRUE(w) << row.what << " opened no window";
    WaitPaintedWindow(*w);
    EXPECT_TRUE(TakesTheKeys(w, "the window " + row.what + " opened"));
    // The key Escape typed now is the help window's, not the window under it.
    D().SendDeleteWindow(*w);
    EXPECT_TRUE(D().WaitGone(*w, 30s));
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after the window " + row.what + " opened closed"));
  }

  // The report writer opened by the view bar's red button takes the keys:
  // its F2 answers with its box; the box's Escape gives the keys back to the
  // writer, and the writer's F2 answers again.
  const Image img = D().WaitStill(30s);
  const auto button = LastViewBarButton(img, barRect_, Reddish);
  ASSERT_TRUE(button) << "the view bar shows no red button of the report writer";
  D().Click(button->CentreX(), button->CentreY());
  auto writer = D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza"); }, 30s);
  ASSERT_TRUE(writer) << "the report writer's button showed no \"DezoruReveza\" window";
  WaitPaintedWindow(*writer);
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer opened by the view bar"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "F2 typed after the view bar's click" : "F2 typed after the box closed");
    const std::vector<Window> known = D().NamedWindows();
    D().Key("F2");
    auto box = WaitNewWindow(known, 30s);
    ASSERT_TRUE(box) << "F2 typed for the report writer opened no box: the key went elsewhere";
    WaitPaintedWindow(*box);
    EXPECT_TRUE(TakesTheKeys(box, "the report writer's box"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*box, 30s)) << "Escape did not close the report writer's box";
    EXPECT_TRUE(D().Viewable(*writer)) << "the Escape meant for the box closed the report writer";
    EXPECT_TRUE(TakesTheKeys(writer, "the report writer after its box closed"));
  }
  // F1 in the writer: its help, and back.
  D().Key("F1");
  auto help = helpWindow();
  ASSERT_TRUE(help) << "F1 in the report writer opened no help window";
  WaitPaintedWindow(*help);
  EXPECT_TRUE(TakesTheKeys(help, "the help window opened from the report writer"));
  D().SendDeleteWindow(*help);
  EXPECT_TRUE(D().WaitGone(*help, 30s));
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer after its help closed"));
  // The writer's File Finder (its text's pop-up menu, "File Name"): it takes
  // the keys, its Escape closes it alone, and the keys go back to the
  // writer's text, not to a window the window manager picks: a Space typed
  // then is the writer's (the index page, Space's other taker, keeps its
  // size).
  {
    const Rect wr = D().RootRectOf(*writer);
    auto menu = MenuAt(wr.CentreX(), wr.y + wr.h * 2 / 3);
    ASSERT_TRUE(menu) << "a right click on the report writer's text opened no menu";
    const std::vector<Window> beforeFinder = D().NamedWindows();
    ChooseRow(*menu, 0, "File Name");
    auto finder = WaitNewWindow(beforeFinder, 30s, [](const std::string& n) { return n == "File Finder"; });
    ASSERT_TRUE(finder) << "the writer's \"File Name\" opened no \"File Finder\"";
    WaitPaintedWindow(*finder);
    EXPECT_TRUE(TakesTheKeys(finder, "the writer's File Finder"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*finder, 30s)) << "Escape did not close the File Finder";
    EXPECT_TRUE(D().Viewable(*writer)) << "the Escape meant for the File Finder closed the report writer";
    EXPECT_TRUE(TakesTheKeys(writer, "the report writer after its File Finder closed"));
    auto page = D().FindNamed([](const std::string& n) { return n == "Index Page"; });
    const std::optional<Rect> pageRect = page ? std::optional<Rect>(D().RootRectOf(*page)) : std::nullopt;
    D().Key("space");
    D().WaitStill(30s);
    if (page && pageRect) {
      EXPECT_EQ(D().RootRectOf(*page).Text(), pageRect->Text())
          << "the Space meant for the writer reached the index page";
    }
    EXPECT_TRUE(TakesTheKeys(writer, "the report writer after a Space typed in it"));
  }
  // The user goes to the main window, and back by the view bar's button
  // while the writer still shows: it takes the keys again.
  clickMain();
  D().Click(button->CentreX(), button->CentreY());
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer brought back by the view bar"));
  // The writer closes: the keys go to the main window it belongs to, not to
  // a window the window manager picks. (A report typed in by an earlier
  // case is asked about first: its box has the keys, and "n" answers it.)
  const std::vector<Window> known = D().NamedWindows();
  D().SendDeleteWindow(*writer);
  if (!D().WaitGone(*writer, 5s))
    if (auto ask = WaitNewWindow(known, 30s)) {
      EXPECT_TRUE(TakesTheKeys(ask, "the report writer's question as it closes"));
      D().Key("n");
    }
  EXPECT_TRUE(D().WaitGone(*writer, 30s)) << "the report writer did not close";
  EXPECT_TRUE(TakesTheKeys(main_, "the main window after the report writer closed"));

  // The tool box shown by the view bar's "T" takes the keys at once (no
  // click in it); the object editor the bar's "E" opens takes them next, and
  // when its Escape closes it the tool box comes back.
  auto toolBox = [] {
    auto box = D().FindNamed([](const std::string& n) { return n == "Multiplier-Accelerator"; });
    return box && D().RootRectOf(*box).h < 300 ? box : std::nullopt;
  };
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_FALSE(buttons.empty()) << "the view bar shows no buttons";
  if (toolBox()) {
    D().Click(buttons[0].CentreX(), buttons[0].CentreY());
    ASSERT_TRUE(WaitFor([&] { return !toolBox(); }, 30s)) << "the view bar's \"T\" did not hide the tool box";
  }
  D().Click(buttons[0].CentreX(), buttons[0].CentreY());
  ASSERT_TRUE(WaitFor([&] { return toolBox().has_value(); }, 30s)) << "the view bar's \"T\" showed no tool box";
  EXPECT_TRUE(TakesTheKeys(toolBox(), "the tool box shown by the view bar's T"));
  D().WaitStill(30s);
  const std::vector<Window> beforeEditor = D().NamedWindows();
  D().Click(barRect_.Right() - 57, barRect_.CentreY());
  auto editor = WaitNewWindow(beforeEditor, 30s, [](const std::string& n) { return n == "Object Editor"; });
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  WaitPaintedWindow(*editor);
  EXPECT_TRUE(TakesTheKeys(editor, "the object editor opened by the view bar"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the object editor";
  EXPECT_TRUE(WaitFor([&] { return toolBox().has_value(); }, 30s))
      << "the tool box did not come back when the object editor closed";
}

// ---- "Exit" while a computation runs ------------------------------------------------------

// The sample with a member that never converges and an iteration limit of
// two thousand million: each period of the project's start computes for
// minutes. Asked to exit all the same, the program stops the computation at
// once (not when the period's iterations are through), and the closing
// screen's "Exit" ends it.
class ExitDuringAComputation : public ProgramPerTest {};

TEST_F(ExitDuringAComputation, ExitStopsTheRunAndEndsTheProgram) {
  const fs::path sample = Session::SampleIn("long-run");
  bool changed = false;
  Session::Get().StartSample("long-run", [&](const fs::path&) {
    changed = EditFile(sample, [](std::string& bytes) {
      const std::string limit = "      1.00 50\r\n";
      const std::string member = "   + $C[        0.75000000] * YD[-1] ; \r\n";
      const std::size_t at = bytes.find(limit), eq = bytes.find(member);
      if (at == std::string::npos || eq == std::string::npos) return false;
      bytes.replace(eq, member.size(), "   + $C[        0.75000000] * YD[-1] - $C[        1.00000000] * C ; \r\n");
      bytes.replace(bytes.find(limit), limit.size(), "      1.00 2000000000\r\n");
      return true;
    });
  });
  ASSERT_TRUE(changed) << "the sample's model or its consumption equation is not as this test knows it";
  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(page) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  const std::optional<Window> main = MainWindow();
  ASSERT_TRUE(main);
  const Rect mainRect = D().RootRectOf(*main);
  // Alt+F4 while the model solves: the question whether to exit all the
  // same; "Yes", its default button, leads to the closing screen.
  const std::vector<Window> known = D().NamedWindows();
  const int x = mainRect.x + mainRect.w / 3, y = mainRect.Bottom() - 20;
  // (The program's first windows settle first: a loaded machine may still
  // be showing them, and the keys go where the click put them.)
  D().WaitStill(30s);
  D().MoveTo(x, y);
  D().Click(x, y);
  WaitFor([&] { return D().HasInputFocus(*main); }, 10s);
  D().Key("F4", {"Alt_L"});
  std::optional<Window> question;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && !CoversTheScreen(w, *main)) question = w;
        return question.has_value();
      },
      30s);
  ASSERT_TRUE(question) << "Alt+F4 during the computation asked nothing; windows:\n" << D().WindowList();
  WaitPaintedWindow(*question);
  D().Key("Return");
  ClosingScreen closing;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && CoversTheScreen(w, *main)) closing.window = w;
        return closing.window.has_value();
      },
      30s);
  ASSERT_TRUE(closing.window) << "\"Yes\" showed no closing screen; windows:\n" << D().WindowList();
  closing.rect = D().RootRectOf(*closing.window);
  D().WaitPixels(
      [&](const Image& img) {
        closing.buttons.clear();
        for (const Rect& b : Clusters(img, {closing.rect.x, closing.rect.Bottom() - 24, closing.rect.w, 1}, true, 4,
                                      [](std::uint32_t px) { return Luma(px) > 60; }))
          if (b.w >= 30) closing.buttons.push_back(b);
        return closing.buttons.size() == 3;
      },
      30s);
  ASSERT_EQ(closing.buttons.size(), 3u) << "the closing screen shows no Exit, Return and Help buttons at its foot";
  ASSERT_TRUE(Session::Get().ProgramRunning());
  const Rect cr = closing.rect;
  D().MoveTo(closing.buttons[0].CentreX(), cr.Bottom() - 24);
  const Clock::time_point exitAt = Clock::now();
  D().Click(closing.buttons[0].CentreX(), cr.Bottom() - 24);
  // The bound only catches a program that waits for the whole run.
  EXPECT_TRUE(WaitFor([] { return !Session::Get().ProgramRunning(); }, 30s))
      << "the program still runs 30 s after Exit: it waits for the computation";
  std::cout << "  the program ended "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exitAt).count()
            << " ms after Exit\n";
}

// The names row dialog takes the keys at every opening, in one run of the
// object editor and in the next: letters typed at once reach its field.
namespace {

// How many pixels of the area differ between two pictures of the screen.
int ChangedPixels(const Image& a, const Image& b, const Rect& r) {
  int changed = 0;
  for (int y = std::max(0, r.y); y < std::min({r.Bottom(), a.Height(), b.Height()}); ++y)
    for (int x = std::max(0, r.x); x < std::min({r.Right(), a.Width(), b.Width()}); ++x)
      if (a.At(x, y) != b.At(x, y)) ++changed;
  return changed;
}

}  // namespace

TEST_F(SampleApplication, TheNamesRowDialogTakesTheKeysAtEveryOpening) {
  CloseWhenDone done{{"Names", "Object Editor"}};
  // The Variables page's "Names" button, found in the first run (the next
  // run may open on the page it was left at).
  std::optional<Rect> namesButton;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the object editor's first run" : "the object editor's next run");
    const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
    auto editor = seen.editor;
    ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
    const Rect er = seen.rect;
    Image img = seen.img;
    const std::vector<Rect> words = seen.pages;
    ASSERT_GE(words.size(), 12u) << "the object editor shows no row of page buttons";
    Rect namesBefore = words[words.size() - 3];
    if (!namesButton) {
      // (The editor opens on the page it was left at, which may be the
      // Variables page: "Names" is measured on the Projects page first.)
      D().Click(words[0].CentreX(), words[0].CentreY());  // " Projects"
      const std::vector<Rect> row = WordRow(D().WaitStill(er, 30s), {er.x, er.y, er.w, 90}, 12);
      if (row.size() >= 3) namesBefore = row[row.size() - 3];
    }
    D().Click(words[4].CentreX(), words[4].CentreY());  // " Variables"
    auto namesNow = [&](const Image& shot) {
      const std::vector<Rect> row = WordRow(shot, {er.x, er.y, er.w, 90}, 12);
      return row.size() >= 3 ? row[row.size() - 3] : Rect{};
    };
    if (!namesButton) {
      WaitFor([&] { return namesNow(D().Grab()).x > namesBefore.x + 40; }, 30s);
      namesButton = namesNow(D().WaitStill(er, 30s));
      ASSERT_GT(namesButton->x, namesBefore.x + 40) << "the Variables page shows no \"Names\" button";
    }
    D().WaitStill(er, 30s);
    const Rect names = *namesButton;
    std::vector<Window> known = D().NamedWindows();
    D().Click(names.CentreX(), names.CentreY());
    auto list = WaitNew(known, "Names", 30s);
    ASSERT_TRUE(list) << "\"Names\" showed no window";
    const Rect lr = D().RootRectOf(*list);
    img = SeenWhole(*list);
    const int top = ContentTop(img, lr);
    const std::vector<Rect> rows = TextRows(img, {lr.x + 8, top + 1, lr.w / 2, lr.Bottom() - top - 44});
    ASSERT_GE(rows.size(), 2u) << "the names list shows no variable";
    for (int opening = 0; opening < 2; ++opening) {
      SCOPED_TRACE(opening == 0 ? "the row dialog's first opening" : "the row dialog's next opening");
      known = D().NamedWindows();
      D().DoubleClick(rows[1].CentreX(), rows[1].CentreY());
      auto row = WaitNew(known, "Names", 30s);
      ASSERT_TRUE(row) << "a double click on a name opened no row dialog";
      const Rect rr = D().RootRectOf(*row);
      WaitPaintedWindow(*row);
      EXPECT_TRUE(TakesTheKeys(row, "the names row dialog"));
      const Image before = D().WaitStill(rr, 30s);
      D().Type("qq");
      EXPECT_TRUE(WaitFor([&] { return ChangedPixels(before, D().Grab(), rr) > 0; }, 30s))
          << "letters typed into the names row dialog showed nowhere in it";
      Shot("names-row-typed");
      D().Key("Escape");
      EXPECT_TRUE(D().WaitGone(*row, 30s)) << "Escape did not close the names row dialog";
      EXPECT_TRUE(D().Viewable(*list)) << "the Escape meant for the row dialog closed the names list";
      EXPECT_TRUE(TakesTheKeys(list, "the names list after its row dialog closed"));
    }
    CloseByWindowManager(*list);
    D().MoveTo(er.CentreX(), er.CentreY());
    D().Key("Escape");
    if (!D().WaitGone(*editor, 30s)) CloseByWindowManager(*editor);
  }
}

// A click in the object editor leaves the stay-on-top Lists window it
// opened above it, with or without a window manager; the editor takes the
// keys (its Escape closes it, not the Lists window).
TEST_F(ListsWindow, AClickInTheObjectEditorLeavesTheListsWindowAboveIt) {
  TCloseNewWindows leftovers;
  const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  auto editor = seen.editor;
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  const Rect er = seen.rect;
  const std::vector<Rect> words = seen.pages;
  ASSERT_GE(words.size(), 12u) << "the object editor shows no row of page buttons";
  const Rect del = words.back();
  const int listsX = del.CentreX() - 3 * 72;
  std::vector<Window> known = D().NamedWindows();
  D().MoveTo(listsX, del.CentreY());
  D().Click(listsX, del.CentreY());
  auto lists = WaitNew(known, "Lists", 30s);
  ASSERT_TRUE(lists) << "the object editor's \"Lists\" showed no \"Lists\" window";
  WaitPaintedWindow(*lists);
  ASSERT_TRUE(StaysOnTop(*lists, "the Lists window"));
  // A point of the editor's lower part that the Lists window leaves free.
  const Rect lr = D().FrameRectOf(*lists);
  const Rect client = D().RootRectOf(*lists);
  int x = er.x + er.w * 3 / 4, y = er.y + er.h * 3 / 4;
  if (x >= lr.x && x < lr.Right() && y >= lr.y && y < lr.Bottom()) x = er.x + er.w / 8;
  // One click, then two in quick succession (the second a double click to
  // the window system). After the first the Lists window shows as it does
  // while the editor is active; it shows so after the next ones.
  std::optional<Image> shown;
  for (int clicks = 1; clicks <= 2; ++clicks) {
    SCOPED_TRACE(std::to_string(clicks) + " click(s)");
    D().MoveTo(x, y);
    for (int i = 0; i < clicks; ++i) D().Click(x, y);
    EXPECT_TRUE(TakesTheKeys(editor, "the object editor after a click in it"));
    EXPECT_TRUE(StaysOnTop(*lists, "the Lists window after a click in the object editor"));
    const Image now = D().WaitStill(client, 30s);
    if (shown)
      EXPECT_TRUE(Unchanged(*shown, now, client, "the Lists window after a click in the editor"));
    else
      shown = now;
  }
  // One click on a node of the Lists window reaches it: the node is
  // selected.
  {
    const int top = ContentTop(*shown, client);
    const std::vector<Rect> rows = TextRows(*shown, {client.x + 4, top + 2, client.w - 8, client.Bottom() - top - 6});
    ASSERT_GE(rows.size(), 3u) << "the Lists window shows no lists";
    const Rect row = rows[rows.size() - 2];
    D().MoveTo(row.CentreX(), row.CentreY());
    D().Click(row.CentreX(), row.CentreY());
    EXPECT_GT(DifferingShare(*shown, D().WaitStill(client, 30s), client), 0.005)
        << "one click on a node of the Lists window changed nothing: the click did not reach it";
  }
  D().MoveTo(x, y);
  D().Click(x, y);
  EXPECT_TRUE(TakesTheKeys(editor, "the object editor after a click in it"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape after a click in the object editor did not close it";
}

// The new application's directory choice: after the file dialog's
// "Directory not found" box the keys are the dialog's again, so the path
// typed then is the one chosen, and the new model file is written there
// (never to the root of the file system).
class NewApplication : public ProgramPerTest {};

TEST_F(NewApplication, ThePathTypedAfterTheNotFoundBoxIsTheOneWrittenTo) {
  Session::Get().StartProgram({}, "new-app");
  const fs::path chosen = Session::RunFolder("new-app") / "chosen";
  fs::create_directories(chosen);
  const bool rootHadOne = fs::exists("/qx.qx1") || fs::exists("/qx.QX1");
  auto preface = D().WaitNamed("Preface", 60s);
  ASSERT_TRUE(preface) << "started without command words, the program showed no start page";
  WaitPaintedWindow(*preface, true);
  D().SendDeleteWindow(*preface);
  ASSERT_TRUE(D().WaitGone(*preface, 30s));
  // The main window with its start buttons, its File menu, "New".
  const std::optional<Window> main = D().WaitNamed("Quorlix", 30s);
  ASSERT_TRUE(main) << "no main window after the start page closed; windows:\n" << D().WindowList();
  WaitPaintedWindow(*main);
  const std::vector<Rect> titles = MenuTitles(D().WaitStill(30s), D().RootRectOf(*main));
  ASSERT_FALSE(titles.empty()) << "the main window shows no menu titles";
  D().Click(titles[0].CentreX(), titles[0].CentreY());
  std::optional<Window> file;
  WaitFor([&] { return !D().Popups().empty() && (file = D().Popups().back()); }, 30s);
  ASSERT_TRUE(file) << "the File menu opened no popup";
  const Rect pr = D().RootRectOf(*file);
  const std::vector<Rect> rows = MenuRows(D().WaitStill(pr, 30s), pr);
  ASSERT_FALSE(rows.empty()) << "the File menu shows no rows";
  std::vector<Window> known = D().NamedWindows();
  D().Click(pr.x + pr.w / 3, rows[0].CentreY());
  auto dialog = WaitNew(known, "New Application", 30s);
  ASSERT_TRUE(dialog) << "File > New showed no \"New Application\" dialog";
  WaitPaintedWindow(*dialog);
  ExpectFrameOffersOfItsBorder(*dialog, "\"New Application\"");
  // Its OK button: the left one of the two at its foot.
  const Rect dr = D().RootRectOf(*dialog);
  const int okX = dr.x + (WithWm() ? 0 : 4) + 155, okY = dr.Bottom() - (WithWm() ? 0 : 4) - 26;
  known = D().NamedWindows();
  D().MoveTo(okX, okY);
  D().Click(okX, okY);
  auto choice = WaitNew(known, "Select Directory", 30s);
  ASSERT_TRUE(choice) << "OK showed no \"Select Directory\" dialog";
  WaitPaintedWindow(*choice);
  EXPECT_TRUE(TakesTheKeys(choice, "the directory choice"));
  // A path that does not exist: the dialog's box says so.
  D().Key("a", {"Control_L"});
  // (Names typed relative to the folder the dialog shows, the program's.)
  D().Type("missing");
  known = D().NamedWindows();
  D().Key("Return");
  auto box = WaitNewWindow(known, 30s);
  ASSERT_TRUE(box) << "a path that does not exist brought no box";
  WaitPaintedWindow(*box);
  EXPECT_TRUE(TakesTheKeys(box, "the \"Directory not found\" box"));
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*box, 30s)) << "Return did not close the box";
  EXPECT_TRUE(TakesTheKeys(choice, "the directory choice after its box closed"));
  // The path typed again is the one chosen; the boxes that follow are
  // answered with Return (the directory, then the new application's two).
  D().Key("a", {"Control_L"});
  D().Type("chosen");
  known = D().NamedWindows();
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*choice, 30s)) << "the directory typed after the box was not taken";
  for (int answered = 0; answered < 4 && Session::Get().ProgramRunning(); ++answered) {
    auto next = WaitNewWindow(known, 10s);
    if (!next) break;
    WaitPaintedWindow(*next);
    D().Key("Return");
    D().WaitGone(*next, 30s);
  }
  const auto written = [&] {
    for (const auto& e : fs::directory_iterator(chosen)) {
      std::string n = e.path().filename().string();
      std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
      if (n == "qx.qx1") return true;
    }
    return false;
  };
  EXPECT_TRUE(WaitFor(written, 30s)) << "no new model file in the directory typed after the box";
  if (!rootHadOne) {
    EXPECT_FALSE(fs::exists("/qx.qx1") || fs::exists("/qx.QX1")) << "the new model file went to the root";
  }
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--wm=", 0) == 0) g_wm = a.substr(5);
    if (a.rfind("--program-dir=", 0) == 0) g_programDir = a.substr(14);
    if (a.rfind("--out=", 0) == 0) g_out = a.substr(6);
  }
  g_out += "/" + SafeName(g_wm);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureShots);
  Session::Get().Start();
  if (!Session::Get().Up()) {
    std::cerr << "desktop test: " << Session::Get().StartError() << "\n";
    return 1;
  }
  const int rc = RUN_ALL_TESTS();
  Session::Get().Stop();
  return rc;
}

// ---- a grid cell dragged to a grid of another program ------------------------------------

// Two grids in two processes of their own (the probe): a cell dragged from
// the first onto a grid that takes pasted text arrives whole there, and
// leaves the first as a move; dragged onto a grid that stores nothing, the
// drop is refused and the first keeps its cell.
namespace {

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
// still stays; a pop-up custom editor takes the letters typed after it
// opened; F4 on a date cell drops the calendar, Escape closes it alone.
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
  EXPECT_TRUE(is("link text", "link2qrs")) << "the pop-up editor holds \"" << state().cells["link text"] << "\"";
  EXPECT_EQ(state().cells["popupActive"], "1");
  // A click on the next cell: the pop-up goes inactive and its edit ends.
  click("3,1");
  EXPECT_TRUE(is("2,1", "link2qrs"));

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

// ---- a menu opened while the index page waits for its server stays the user's ---------------

namespace {

// A server on 127.0.0.1 that answers each request with a small page after a
// wait, then closes. It counts the requests it took and the answers it sent.
class LateServer {
 public:
  explicit LateServer(std::chrono::milliseconds wait) : wait_(wait) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listen_, 4) != 0)
      return;
    socklen_t len = sizeof sa;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LateServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) ::close(listen_);
  }
  int Port() const { return port_; }
  int Taken() const { return taken_; }
  int Answered() const { return answered_; }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++taken_;
      const auto until = Clock::now() + wait_;
      while (!stop_ && Clock::now() < until) {
        pollfd r{fd, POLLIN, 0};
        if (::poll(&r, 1, 50) > 0) {
          char buffer[4096];
          if (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) == 0) break;
        }
      }
      static const std::string answer =
          "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
          "<html><head><title>Late</title></head><body><h1>Arrived</h1></body></html>\r\n";
      (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(fd);
      ++answered_;
    }
  }
  std::chrono::milliseconds wait_;
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> taken_{0};
  std::atomic<int> answered_{0};
};

}  // namespace

// The sample application whose index page holds a frame from a server that
// answers after a few seconds. The user opens the main window's File menu
// while the page waits: when the page arrives, the menu stays open, on top,
// and the keys stay with it (Down moves its highlight, Escape closes it).
class PageFromALateServer : public ProgramPerTest {};

TEST_F(PageFromALateServer, AMenuOpenedWhileThePageWaitsStaysOpenWithTheKeys) {
  LateServer server(6s);
  ASSERT_NE(server.Port(), 0) << "no server";
  const fs::path sample = Session::SampleIn("late-server");
  Session::Get().StartSample("late-server", [&](const fs::path& dir) {
    std::ofstream(dir / "models" / "macro" / "index.htm", std::ios::binary)
        << "<html><head><title>Index</title></head>\r\n<frameset cols=\"50%,50%\">\r\n"
           "<frame src=\"graphs.htm\">\r\n<frame src=\"http://127.0.0.1:"
        << server.Port() << "/late.htm\">\r\n</frameset></html>\r\n";
  });
  ASSERT_TRUE(WaitFor([&] { return server.Taken() >= 1; }, 60s)) << "the page asked the server for nothing";
  // The main window (the largest) with its menu titles.
  std::optional<Window> main;
  std::vector<Rect> titles;
  Rect mainRect;
  WaitFor(
      [&] {
        main = MainWindow();
        if (!main) return false;
        mainRect = D().RootRectOf(*main);
        titles = MenuTitles(D().Grab(), mainRect);
        return !titles.empty();
      },
      30s);
  ASSERT_TRUE(main && !titles.empty()) << "no main window with its menu; windows:\n" << D().WindowList();
  ASSERT_EQ(server.Answered(), 0) << "the server answered before the menu could open; the check proves nothing";
  D().MoveTo(titles[0].CentreX(), titles[0].CentreY());
  D().Click(titles[0].CentreX(), titles[0].CentreY());
  std::optional<Window> menu;
  WaitFor(
      [&] {
        auto p = D().Popups();
        if (!p.empty()) menu = p.back();
        return menu.has_value();
      },
      30s);
  ASSERT_TRUE(menu) << "File opened no menu";
  ASSERT_EQ(server.Answered(), 0) << "the server answered before the menu opened; the check proves nothing";
  WaitPaintedWindow(*menu);

  // The page arrives; the program's start goes on to its views.
  ASSERT_TRUE(WaitFor([&] { return server.Answered() >= 1; }, 60s)) << "the server never answered";
  EXPECT_TRUE(D().WaitNamed("Index Page", 60s)) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  D().WaitStill(30s);
  auto popups = D().Popups();
  ASSERT_TRUE(std::find(popups.begin(), popups.end(), *menu) != popups.end())
      << "the File menu closed when the page arrived" << Shot("late-page-menu-closed");
  const Rect mr = D().RootRectOf(*menu);
  // Nothing the start showed stands over the menu.
  {
    // No window (a window manager's frame included) lies above it.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(D().Dpy(), D().Root(), &root, &parent, &children, &count);
    std::vector<Window> stack(children, children + count);
    if (children) XFree(children);
    const auto at = std::find(stack.begin(), stack.end(), *menu);
    std::string above;
    for (auto it = at; at != stack.end() && ++it != stack.end();)
      if (D().Viewable(*it) && !OverrideRedirect(*it) && !D().RootRectOf(*it).Intersect(mr).Empty())
        above += " " + D().RootRectOf(*it).Text();
    EXPECT_TRUE(at != stack.end() && above.empty())
        << "windows cover the File menu after the page arrived:" << above << Shot("late-page-menu-covered");
  }
  const Image before = D().WaitStill(mr, 30s);
  D().Key("Down");
  const bool moved = WaitFor([&] { return DifferingShare(before, D().Grab(), mr) > 0.002; }, 10s);
  EXPECT_TRUE(moved) << "Down did not reach the File menu after the page arrived" << Shot("late-page-menu-down");
  D().Key("Escape");
  EXPECT_TRUE(WaitFor([] { return D().Popups().empty(); }, 10s))
      << "Escape did not reach the File menu after the page arrived" << Shot("late-page-menu-escape");
}

// ---- the keys go back to the window under a dock bar's "»" pop-up ------------------------

// The report writer narrowed until its tool bar's buttons do not fit shows
// "»" at the bar's end; the pop-up it opens takes the keys, and when Escape
// closes it the keys go back to the writer, the window the bar sits on.
TEST_F(SampleApplication, TheKeysGoBackToTheWindowUnderTheMorePopup) {
  const Image start = D().WaitStill(30s);
  const auto button = LastViewBarButton(start, barRect_, Reddish);
  ASSERT_TRUE(button) << "the view bar shows no red button of the report writer";
  D().Click(button->CentreX(), button->CentreY());
  auto writer =
      D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza") && !NameHas(n, "Tools"); }, 30s);
  ASSERT_TRUE(writer) << "the report writer's button showed no \"DezoruReveza\" window";
  CloseWhenDone done{{"DezoruReveza"}};
  const Image shot = WaitPaintedWindow(*writer);
  Rect wr = D().RootRectOf(*writer);
  const Rect wide = wr;
  const std::vector<Rect> titles = MenuTitles(shot, wr);
  ASSERT_FALSE(titles.empty()) << "the report writer shows no menu bar";
  const std::vector<Rect> words = WordRow(shot, {wr.x, titles[0].Bottom() + 2, std::min(wr.w, 1000), 60}, 8);
  ASSERT_GE(words.size(), 8u) << "the report writer shows no row of tool buttons under its menu";
  const int rowY = words.front().CentreY(), rowTop = words.front().y - 4, rowH = words.front().h + 8;
  // Narrowed to a few of its buttons, as a user drags its side.
  const int narrow = words[3].Right() + 30 - wr.x;
  XResizeWindow(D().Dpy(), *writer, static_cast<unsigned>(narrow), static_cast<unsigned>(wr.h));
  D().Sync();
  ASSERT_TRUE(WaitFor([&] { return D().RootRectOf(*writer).w <= narrow + 2; }, 30s))
      << "the report writer did not narrow; it is " << D().RootRectOf(*writer).Text();
  wr = D().RootRectOf(*writer);
  const Image narrowed = D().WaitStill({wr.x, rowTop, wr.w, rowH}, 30s);
  // "»": the last mark of ink at the bar's right end.
  std::optional<Rect> more;
  for (const Rect& c : Clusters(narrowed, {wr.Right() - 30, rowTop, 28, rowH}, true, 2, Dark)) more = c;
  ASSERT_TRUE(more) << "the narrowed report writer shows no \"»\" at its tool bar's end" << Shot("more-none");
  std::vector<Window> known = D().NamedWindows();
  D().MoveTo(more->CentreX(), rowY);
  D().Click(more->CentreX(), rowY);
  std::optional<Window> popup;
  WaitFor(
      [&] {
        for (Window w : D().NamedWindows())
          if (std::find(known.begin(), known.end(), w) == known.end() && !OverrideRedirect(w)) popup = w;
        return popup.has_value();
      },
      30s);
  ASSERT_TRUE(popup) << "\"»\" opened no pop-up" << Shot("more-no-popup");
  WaitPaintedWindow(*popup);
  EXPECT_TRUE(TakesTheKeys(popup, "the \"»\" pop-up"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*popup, 30s)) << "Escape left the \"»\" pop-up open";
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer after its \"»\" pop-up closed")) << Shot("more-closed");
  // The writer gets its width back and closes; a report typed in by an
  // earlier case is asked about first ("n": not kept), so no question is
  // left open for the cases after this one.
  XResizeWindow(D().Dpy(), *writer, static_cast<unsigned>(wide.w), static_cast<unsigned>(wide.h));
  D().Sync();
  WaitFor([&] { return D().RootRectOf(*writer).w >= wide.w - 2; }, 30s);
  const std::vector<Window> beforeClose = D().NamedWindows();
  D().SendDeleteWindow(*writer);
  if (!D().WaitGone(*writer, 5s))
    if (auto ask = WaitNewWindow(beforeClose, 30s)) D().Key("n");
  EXPECT_TRUE(D().WaitGone(*writer, 30s)) << "the report writer did not close";
}

// ---- the keys go back to the report writer's text after its pickers and boxes -------------

namespace {

// The boxes of a decorated window's own caption (the light faces on the
// tinted caption) that stand together at its right end, left to right: the
// row of the caption that shows most of them.
std::vector<Rect> CaptionBoxesOf(const Image& img, const Rect& r) {
  const auto band = CaptionBand(img, r);
  if (!band) return {};
  std::vector<Rect> best;
  for (int y = band->first + 1; y < band->second - 1; ++y) {
    std::vector<Rect> boxes;
    for (const Rect& c : Clusters(img, {r.x + r.w / 3, y, r.w * 2 / 3, 1}, true, 0,
                                  [](std::uint32_t px) { return Neutral(px) && Luma(px) > 200; }))
      if (c.w >= 8 && c.w <= 30) boxes.push_back(c);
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

// The dark pixels of an area: letters typed into a text add to them (the
// caret, one pixel wide, blinks: it moves the count by its height only).
int DarkPixels(const Image& img, const Rect& area) {
  const Rect r = area.Intersect({0, 0, img.Width(), img.Height()});
  int n = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) n += Dark(img.At(x, y));
  return n;
}

}  // namespace

// The report writer's formatting bar, shown as the user shows it (the "F"
// box of the writer's caption, beside "+" for its tools), holds "ab": the
// symbol picker. The picker takes the keys at each opening; when a symbol is
// picked or the picker closes unpicked, the keys are the writer's text's
// again. So after the writer's File Finder and its help. After each, a
// letter typed shows in the writer's text, and a Space is the writer's (the
// index page, Space's other taker, keeps its size).
TEST_F(SampleApplication, TheKeysGoBackToTheWritersTextAfterItsPickersAndBoxes) {
  TCloseNewWindows leftovers;
  const Image start = D().WaitStill(30s);
  const auto button = LastViewBarButton(start, barRect_, Reddish);
  ASSERT_TRUE(button) << "the view bar shows no red button of the report writer";
  D().Click(button->CentreX(), button->CentreY());
  auto writer =
      D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza") && !NameHas(n, "Tools"); }, 30s);
  ASSERT_TRUE(writer) << "the report writer's button showed no \"DezoruReveza\" window";
  Image shot = WaitPaintedWindow(*writer);
  const Rect wr = D().RootRectOf(*writer);
  EXPECT_TRUE(TakesTheKeys(writer, "the report writer opened by the view bar"));

  // The caption's boxes: "+", "F", "R", "S" (left to right), the roll-up
  // box and the system boxes.
  const std::vector<Rect> boxes = CaptionBoxesOf(shot, wr);
  ASSERT_GE(boxes.size(), 5u) << "the report writer's caption shows too few boxes" << Shot("writer-caption-boxes");
  const Rect formatting = boxes[1];
  const Image before = D().WaitStill(wr, 30s);
  D().MoveTo(formatting.CentreX(), formatting.CentreY());
  D().Click(formatting.CentreX(), formatting.CentreY());
  // The bar comes in under the writer's menu and tools: the first row of the
  // window that changed, under its caption.
  const int captionBottom = CaptionBand(before, wr) ? CaptionBand(before, wr)->second : wr.y + 20;
  int barTop = -1;
  D().WaitPixels(
      [&](const Image& now) {
        barTop = -1;
        for (int y = captionBottom + 2; y < wr.y + wr.h / 2 && barTop < 0; ++y) {
          int differs = 0;
          for (int x = wr.x + 200; x < wr.x + std::min(wr.w, 520); ++x) differs += now.At(x, y) != before.At(x, y);
          if (differs > 20) barTop = y;
        }
        return barTop >= 0;
      },
      30s);
  ASSERT_GE(barTop, 0) << "the writer's \"F\" box showed no formatting bar" << Shot("writer-no-formatting-bar");
  shot = D().WaitStill(wr, 30s);
  // Its small buttons right of the font's name and size: "sub", "sup", "n",
  // "ab", "dir".
  std::vector<Rect> small;
  for (const Rect& c : Clusters(shot, {wr.x + 200, barTop + 6, std::min(wr.w - 200, 200), 16}, true, 5, Dark))
    if (c.w >= 3) small.push_back(c);
  ASSERT_GE(small.size(), 5u) << "the formatting bar shows no row of small buttons (" << small.size() << ")"
                              << Shot("writer-formatting-bar");
  const Rect ab = small[3];
  const int textTop = barTop + 34;
  const Rect text{wr.x + 4, textTop, wr.w - 30, wr.Bottom() - textTop - 8};

  auto helpWindow = [] {
    return D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  };
  auto symbols = [&](const std::vector<Window>& known) {
    return WaitNew(known, "Symbols", 30s);
  };
  struct Row {
    std::string what;
    std::function<std::optional<Window>()> open;  // the window that should take the keys
    std::function<void(Window)> close;
  };
  const std::vector<Row> rows{
      {"the symbol picker, a symbol picked",
       [&] {
         const std::vector<Window> known = D().NamedWindows();
         D().MoveTo(ab.CentreX(), ab.CentreY());
         D().Click(ab.CentreX(), ab.CentreY());
         return symbols(known);
       },
       [&](Window picker) {
         // A cell of the grid's second row.
         const Rect pr = D().RootRectOf(picker);
         D().MoveTo(pr.x + 16 + 8, pr.y + 16 + 8);
         D().Click(pr.x + 16 + 8, pr.y + 16 + 8);
       }},
      {"the symbol picker, closed unpicked",
       [&] {
         const std::vector<Window> known = D().NamedWindows();
         D().MoveTo(ab.CentreX(), ab.CentreY());
         D().Click(ab.CentreX(), ab.CentreY());
         return symbols(known);
       },
       [&](Window picker) {
         D().Key("Escape");
         if (!D().WaitGone(picker, 3s)) D().SendDeleteWindow(picker);
       }},
      {"the File Finder",
       [&]() -> std::optional<Window> {
         auto menu = MenuAt(text.CentreX(), text.y + text.h * 2 / 3);
         if (!menu) return std::nullopt;
         const std::vector<Window> known = D().NamedWindows();
         ChooseRow(*menu, 0, "File Name");
         return WaitNewWindow(known, 30s, [](const std::string& n) { return n == "File Finder"; });
       },
       [&](Window) { D().Key("Escape"); }},
      {"the help by F1",
       [&] {
         D().Key("F1");
         return helpWindow();
       },
       [&](Window help) { D().SendDeleteWindow(help); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto w = row.open();
    ASSERT_TRUE(w) << row.what << " did not open";
    WaitPaintedWindow(*w);
    EXPECT_TRUE(TakesTheKeys(w, row.what));
    row.close(*w);
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << row.what << " did not close";
    EXPECT_TRUE(D().Viewable(*writer)) << "the report writer went with " << row.what;
    EXPECT_TRUE(TakesTheKeys(writer, "the report writer after " + row.what + " closed"));
    // A letter typed now shows in the writer's text (three of them: more
    // than the caret's blink).
    const int inkBefore = DarkPixels(D().WaitStill(text, 30s), text);
    auto page = D().FindNamed([](const std::string& n) { return n == "Index Page"; });
    const std::optional<Rect> pageRect = page ? std::optional<Rect>(D().RootRectOf(*page)) : std::nullopt;
    D().Type("WWW");
    D().Key("space");
    EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), text) > inkBefore + 40; }, 10s))
        << "letters typed after " << row.what << " closed did not show in the writer's text"
        << Shot("writer-typed-" + row.what);
    D().WaitStill(30s);
    if (page && pageRect) {
      EXPECT_EQ(D().RootRectOf(*page).Text(), pageRect->Text())
          << "the Space meant for the writer after " << row.what << " reached the index page";
    }
  }

  // A click on the writer's own caption (its empty part, left of its boxes)
  // leaves the keys with its text, whether the writer was active or the
  // user was in the main window before; so does a click on the title bar a
  // window manager puts above it.
  const auto band = CaptionBand(D().WaitStill(wr, 30s), wr);
  ASSERT_TRUE(band) << "the report writer shows no caption of its own";
  // (Under a window manager, its title bar above the writer too.)
  const Rect frame = D().FrameRectOf(*writer);
  const bool titleBar = WithWm() && frame.y < wr.y - 8;
  for (const int way : {0, 1, 2}) {
    if (way == 2 && !titleBar) break;
    const bool fromMain = way == 1;
    const std::string what = way == 0   ? "a click on the active writer's caption"
                             : way == 1 ? "a click on the writer's caption from the main window"
                                        : "a click on the window manager's title bar of the writer";
    const int cx = way == 2 ? frame.x + frame.w / 2 : boxes.front().x - 30;
    const int cy = way == 2 ? (frame.y + wr.y) / 2 : (band->first + band->second) / 2;
    SCOPED_TRACE(what);
    if (fromMain) {
      const std::vector<Rect> titles = MenuTitles(D().WaitStill(30s), mainRect_);
      ASSERT_FALSE(titles.empty()) << "the main window shows no menu titles";
      D().MoveTo(titles.back().Right() + 150, titles.back().CentreY());
      D().Click(titles.back().Right() + 150, titles.back().CentreY());
      EXPECT_TRUE(TakesTheKeys(main_, "the main window after a click in it"));
    }
    D().MoveTo(cx, cy);
    D().Click(cx, cy);
    EXPECT_TRUE(TakesTheKeys(writer, "the report writer after " + what));
    const int inkBefore = DarkPixels(D().WaitStill(text, 30s), text);
    D().Type("WWW");
    EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), text) > inkBefore + 40; }, 10s))
        << "letters typed after " << what << " did not show in the writer's text" << Shot("writer-caption-typed");
    EXPECT_EQ(D().RootRectOf(*writer).Text(), wr.Text()) << what << " moved the writer";
  }

  // The bar goes again by the same box; the writer closes, its changes not
  // kept.
  D().MoveTo(formatting.CentreX(), formatting.CentreY());
  D().Click(formatting.CentreX(), formatting.CentreY());
  D().WaitStill(wr, 30s);
  const std::vector<Window> known = D().NamedWindows();
  D().SendDeleteWindow(*writer);
  if (!D().WaitGone(*writer, 5s))
    if (auto ask = WaitNewWindow(known, 30s)) {
      EXPECT_TRUE(TakesTheKeys(ask, "the report writer's question as it closes"));
      D().Key("n");
    }
  EXPECT_TRUE(D().WaitGone(*writer, 30s)) << "the report writer did not close";
  EXPECT_TRUE(TakesTheKeys(main_, "the main window after the report writer closed"));
}

// "Create New Object" (the object editor's "New") takes the keys; what is
// typed into its comment stays there, and Tab goes on from the comment to
// its three buttons: the third, "Cancel", pressed by Space, closes it, and
// the keys are the editor's again.
TEST_F(SampleApplication, TabGoesFromTheNewObjectsCommentToItsButtons) {
  TCloseNewWindows leftovers;
  const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
  auto editor = seen.editor;
  ASSERT_TRUE(editor) << "the view bar's object editor button showed no \"Object Editor\"";
  ASSERT_GE(seen.pages.size(), 12u) << "the object editor shows no row of page buttons";
  // The Projects page (a page of files shows its kinds between the comment
  // and the buttons); "New" second from the right.
  // (Its command buttons move as the page changes: the row is read again.)
  D().Click(seen.pages[0].CentreX(), seen.pages[0].CentreY());
  const std::vector<Rect> row =
      WordRow(D().WaitStill(seen.rect, 30s), {seen.rect.x, seen.rect.y, seen.rect.w, 90}, 12);
  ASSERT_GE(row.size(), 12u) << "the object editor's Projects page shows no row of page buttons";
  const Rect newButton = row[row.size() - 2];
  const std::vector<Window> known = D().NamedWindows();
  D().MoveTo(newButton.CentreX(), newButton.CentreY());
  D().Click(newButton.CentreX(), newButton.CentreY());
  auto dialog = WaitNew(known, "Create New Object", 30s);
  ASSERT_TRUE(dialog) << "the object editor's \"New\" showed no \"Create New Object\"";
  const Rect dr = D().RootRectOf(*dialog);
  const Image img = WaitPaintedWindow(*dialog);
  EXPECT_TRUE(TakesTheKeys(dialog, "\"Create New Object\""));
  // The comment: 400 x 80 pixels, 122 below the top of the dialog's content.
  const int top = ContentTop(img, dr);
  const Rect comment{dr.x + 14, top + 126, 390, 72};
  D().MoveTo(comment.CentreX(), comment.CentreY());
  D().Click(comment.CentreX(), comment.CentreY());
  const int inkBefore = DarkPixels(D().WaitStill(comment, 30s), comment);
  D().Type("WWW");
  EXPECT_TRUE(WaitFor([&] { return DarkPixels(D().Grab(), comment) > inkBefore + 40; }, 10s))
      << "letters typed into the comment did not show in it" << Shot("new-object-comment");
  const Image typed = D().WaitStill(comment, 30s);
  for (int i = 0; i < 3; ++i) D().Key("Tab");
  D().Key("space");
  const bool gone = D().WaitGone(*dialog, 10s);
  EXPECT_TRUE(gone) << "Tab three times from the comment, then Space, did not press \"Cancel\""
                    << Shot("new-object-tab");
  if (!gone) {
    EXPECT_TRUE(Unchanged(typed, D().Grab(), comment, "the comment after Tab", 0.002))
        << "Tab was typed into the comment";
    return;
  }
  EXPECT_TRUE(TakesTheKeys(editor, "the object editor after \"Create New Object\" closed"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the object editor";
}

// The tool box shown by the view bar's "T" goes when the index page's
// button on the bar brings the page forward; a click in the main window
// brings it back (it was hidden by the page, not by the user).
TEST_F(SampleApplication, TheToolBoxAPageButtonHidComesBackWithTheMainWindow) {
  auto toolBox = [] {
    auto box = D().FindNamed([](const std::string& n) { return n == "Multiplier-Accelerator"; });
    return box && D().RootRectOf(*box).h < 300 ? box : std::nullopt;
  };
  D().WaitStill(30s);
  ASSERT_TRUE(ShownToolBox()) << "the view bar's \"T\" showed no tool box";
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 3u) << "the view bar is not seen whole on the screen";
  D().MoveTo(buttons[2].CentreX(), buttons[2].CentreY());
  D().Click(buttons[2].CentreX(), buttons[2].CentreY());
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page) << "the view bar's third button showed no index page";
  EXPECT_TRUE(WaitFor([&] { return !toolBox(); }, 30s)) << "the index page's button left the tool box on the screen";
  EXPECT_TRUE(TakesTheKeys(page, "the index page brought forward by its button"));
  const std::vector<Rect> titles = MenuTitles(D().WaitStill(30s), mainRect_);
  ASSERT_FALSE(titles.empty()) << "the main window shows no menu titles";
  const int gx = titles.back().Right() + 150, gy = titles.back().CentreY();
  D().MoveTo(gx, gy);
  D().Click(gx, gy);
  EXPECT_TRUE(TakesTheKeys(main_, "the main window after a click in it"));
  EXPECT_TRUE(WaitFor([&] { return toolBox().has_value(); }, 30s))
      << "a click in the main window did not bring back the tool box the page's button hid"
      << Shot("tool-box-not-back");
}

// The web window's help picture (at the right end of its tool bar, which the
// "+" box of its caption shows) opens the help window; shown a second time
// so, the help window again takes the keys and nothing of the program (the
// view bar) lies over its caption, where its boxes are.
TEST_F(SampleApplication, TheHelpFromTheWebWindowsPictureComesUpWholeEachTime) {
  TCloseNewWindows leftovers;
  D().WaitStill(30s);
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 3u) << "the view bar is not seen whole on the screen";
  D().MoveTo(buttons[2].CentreX(), buttons[2].CentreY());
  D().Click(buttons[2].CentreX(), buttons[2].CentreY());
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page) << "the view bar's third button showed no index page";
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
  // The tool bar comes in under the caption: the first rows that changed.
  int barTop = -1;
  D().WaitPixels(
      [&](const Image& now) {
        barTop = -1;
        for (int y = band->second; y < band->second + 60 && barTop < 0; ++y) {
          int differs = 0;
          for (int x = pr.x + 4; x < pr.Right() - 4; ++x) differs += now.At(x, y) != before.At(x, y);
          if (differs > 40) barTop = y;
        }
        return barTop >= 0;
      },
      30s);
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
    // covers them.
    const Rect hr = D().RootRectOf(*help);
    const Rect caption{hr.x, hr.y, hr.w, 24};
    auto covering = [&] {
      const std::vector<Window> stack = D().NamedWindows();
      std::string above;
      for (auto it = std::find(stack.begin(), stack.end(), *help); it != stack.end() && ++it != stack.end();)
        if (D().Viewable(*it) && !OverrideRedirect(*it) && !D().RootRectOf(*it).Intersect(caption).Empty())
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

// "Convergence Parameters" opened as the user opens it: the object editor
// from the view bar, its "Models" page (the third page button), its first
// model opened by a double click, then the model editor's "Solve" (the
// fourth button under the members list). Fails the test where a step
// shows nothing.
struct ConvergenceSeen {
  std::optional<Window> editor, model, convergence;
};

void OpenConvergenceParameters(const Rect& barRect, ConvergenceSeen& seen) {
  seen.editor = OpenedBy([&] { D().Click(barRect.Right() - 57, barRect.CentreY()); }, "the object editor");
  ASSERT_TRUE(seen.editor);
  const Rect er = D().RootRectOf(*seen.editor);
  {
    const Image img = D().WaitStill(er, 30s);
    const int top = CaptionBottom(img, er);
    std::vector<Rect> pages;
    for (const Rect& c : Clusters(img, {er.x, top + 6, er.w, 20}, true, 10, Dark))
      if (c.w >= 8) pages.push_back(c);
    ASSERT_GE(pages.size(), 3u) << "the object editor shows no page buttons";
    D().Click(pages[2].CentreX(), pages[2].CentreY());
    D().WaitStill(er, 30s);
  }
  const std::vector<Rect> models = TreeRows(*seen.editor);
  ASSERT_FALSE(models.empty()) << "the object editor's \"Models\" page shows no model";
  seen.model = OpenedBy(
      [&] {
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

// "Convergence Parameters", which the model editor's "Solve" shows above it,
// stays above the model editor when the user clicks in the editor (its
// members list, its caption), with or without a window manager: it shows
// whole, and the keys go to the list the user clicked, not to the dialog.
// (A program of its own: it starts with no window left by another check.)
class ModelEditorWindows : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("model-editor");
  }
};

TEST_F(ModelEditorWindows, AClickInTheModelEditorLeavesConvergenceParametersAboveIt) {
  TCloseNewWindows leftovers;
  ConvergenceSeen seen;
  ASSERT_NO_FATAL_FAILURE(OpenConvergenceParameters(barRect_, seen));
  const auto editor = seen.editor, model = seen.model, convergence = seen.convergence;
  const Rect er = D().RootRectOf(*editor), mr = D().RootRectOf(*model);
  ASSERT_TRUE(StaysOnTop(*convergence, "Convergence Parameters"));
  const Rect cr = D().RootRectOf(*convergence), cf = D().FrameRectOf(*convergence);
  // The members list: the rows of text in the editor's left part, below its
  // header, clear of the dialog.
  const Image img = D().WaitStill(mr, 30s);
  const int top = CaptionBottom(img, mr);
  const Rect list{mr.x + 8, top + 30, std::min(mr.w / 3, cf.x - mr.x - 16), mr.h * 3 / 4 - 60 - top};
  std::vector<Rect> rows = TextRows(img, list);
  ASSERT_GE(rows.size(), 3u) << "the model editor shows no members in " << list.Text();
  // A click on a member, one on the editor's caption (a window manager's
  // title bar, or its own), one on a member and one on another soon after
  // (a double click to the window system). After the first the dialog shows
  // as it does while the editor is active; it shows so after the next ones.
  const Rect mf = D().FrameRectOf(*model);
  const int captionY = mf.y < mr.y ? mf.y + (mr.y - mf.y) / 2 : mr.y + (top - mr.y) / 2;
  const struct {
    std::string what;
    std::vector<std::pair<int, int>> points;
  } steps[] = {{"a click on a member", {{list.x + 30, rows[rows.size() / 2].CentreY()}}},
               {"a click on the model editor's caption", {{mr.x + 200, captionY}}},
               {"two clicks in quick succession on two members",
                {{list.x + 30, rows[1].CentreY()}, {list.x + 30, rows[2].CentreY()}}}};
  std::optional<Image> shown;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    D().MoveTo(step.points[0].first, step.points[0].second);
    for (const auto& [x, y] : step.points) D().Click(x, y);
    EXPECT_TRUE(TakesTheKeys(model, "the model editor after a click in it"));
    EXPECT_TRUE(StaysOnTop(*convergence, "Convergence Parameters after a click in the model editor"));
    const Image now = D().WaitStill(cr, 30s);
    if (shown)
      EXPECT_TRUE(Unchanged(*shown, now, cr, "Convergence Parameters after a click in the model editor"));
    else
      shown = now;
  }
  Shot("convergence-over-the-model-editor");
  // A key moves the list's selection: it lands in the list, not in the
  // dialog, which stays as it was, above the editor.
  const Image before = D().WaitStill(30s);
  D().Key("Down");
  EXPECT_TRUE(WaitFor([&] { return DifferingShare(before, D().Grab(), list) > 0.0005; }, 30s))
      << "Down typed after a click in the members list did not move its selection";
  EXPECT_TRUE(Unchanged(*shown, D().WaitStill(cr, 30s), cr, "Convergence Parameters after Down in the members list"));
  EXPECT_TRUE(StaysOnTop(*convergence, "Convergence Parameters after a key in the model editor"));
  EXPECT_TRUE(TakesTheKeys(model, "the model editor after a key in its members list"));
  // Escape closes the model editor, and the dialog with it.
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*model, 30s)) << "Escape in the model editor did not close it";
  EXPECT_TRUE(D().WaitGone(*convergence, 30s)) << "\"Convergence Parameters\" stayed after the model editor closed";
  D().MoveTo(er.CentreX(), er.CentreY());
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*editor, 30s)) << "Escape did not close the object editor";
}

// A click in the main window, which raises the windows that belong to it
// where no window manager does, keeps their order among themselves: the
// report writer opened over the web browser stays over it.
namespace {

// Waits (bounded) until the stacking of the named windows stays as it is
// for a few reads in a row (a window manager's and the program's restacking
// after a click are through); the caret of a text blinking on the screen
// does not keep it waiting, as it keeps the screen's pixels changing.
void WaitStackingStill(Clock::duration timeout) {
  std::vector<Window> last = D().NamedWindows();
  int same = 0;
  WaitFor(
      [&] {
        std::this_thread::sleep_for(100ms);
        const std::vector<Window> now = D().NamedWindows();
        same = now == last ? same + 1 : 0;
        last = now;
        return same >= 3;
      },
      timeout);
}

// Closes a report writer the check opened as the user does, its text (which
// earlier checks typed) not saved when it asks; a writer that was open
// before the check stays.
void CloseNewWriter(const TCloseNewWindows& leftovers, Window writer) {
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

}  // namespace

TEST_F(SampleApplication, AClickInTheMainWindowKeepsItsWindowsInTheirOrder) {
  TCloseNewWindows leftovers;
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 3u) << "the view bar shows no buttons";
  D().MoveTo(buttons.back().CentreX(), buttons.back().CentreY());
  D().Click(buttons.back().CentreX(), buttons.back().CentreY());
  auto browser = D().WaitNamed("Web Browser", 30s);
  ASSERT_TRUE(browser) << "the view bar's last button showed no web browser";
  WaitPaintedWindow(*browser);
  const auto red = LastViewBarButton(D().WaitStill(barRect_, 30s), barRect_, Reddish);
  ASSERT_TRUE(red) << "the view bar shows no red button of the report writer";
  D().MoveTo(red->CentreX(), red->CentreY());
  D().Click(red->CentreX(), red->CentreY());
  auto writer =
      D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza") && !NameHas(n, "Tools"); }, 30s);
  ASSERT_TRUE(writer) << "the report writer's button showed no \"DezoruReveza\" window";
  WaitPaintedWindow(*writer);
  ASSERT_TRUE(WaitFor([&] { return StacksAbove(*writer, *browser); }, 30s))
      << "the report writer opened after the web browser is not over it";
  // The main window's caption and menu bar (the report writer's caret
  // blinks elsewhere on the screen).
  const Rect menuBand{mainRect_.x, mainRect_.y, std::min(mainRect_.w, 420), 100};
  const std::vector<Rect> titles = MenuTitles(D().WaitStill(menuBand, 30s), mainRect_);
  ASSERT_FALSE(titles.empty()) << "the main window shows no menu titles";
  for (int round = 0; round < 2; ++round) {
    D().MoveTo(titles.back().Right() + 150, titles.back().CentreY());
    D().Click(titles.back().Right() + 150, titles.back().CentreY());
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after a click in it"));
    // The windows that belong to the main window go back over it once the
    // click's restacking is through.
    WaitFor([&] { return StacksAbove(*writer, *main_) && StacksAbove(*browser, *main_); }, 30s);
    WaitStackingStill(30s);
    EXPECT_TRUE(StacksAbove(*writer, *browser))
        << "a click in the main window put the web browser over the report writer" << Shot("main-click-order");
  }
  CloseNewWriter(leftovers, *writer);
}

// ---- a window's minimise box takes that window alone; a maximised window rolls up and down maximised ----

namespace {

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

}  // namespace

// The minimise box of the report writer's caption and of a web window's
// takes that window away alone, with and without a window manager: the main
// window, the view bar and the other views stay on the screen, and the main
// window the window belongs to takes the keys. The view bar's button that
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
  const auto red = LastViewBarButton(bar, barRect_, Reddish);
  ASSERT_TRUE(red) << "the view bar shows no red button of the report writer";
  D().MoveTo(red->CentreX(), red->CentreY());
  D().Click(red->CentreX(), red->CentreY());
  auto writer =
      D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza") && !NameHas(n, "Tools"); }, 30s);
  ASSERT_TRUE(writer) << "the report writer's button showed no \"DezoruReveza\" window";
  WaitPaintedWindow(*writer);
  struct Case {
    std::string what;
    Window window;
    Rect button;  // the view bar's button that shows it
  };
  const std::vector<Case> cases{{"the report writer", *writer, *red}, {"the index page", *page, buttons[2]}};
  const std::vector<std::pair<std::string, Window>> all{{"the main window", *main_},
                                                        {"the view bar", *bar_},
                                                        {"the time graph", *graph},
                                                        {"the report writer", *writer},
                                                        {"the index page", *page}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Brought forward by its button, its caption whole on the screen.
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
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), 3u) << "the view bar is not seen whole on the screen";
  D().MoveTo(buttons[2].CentreX(), buttons[2].CentreY());
  D().Click(buttons[2].CentreX(), buttons[2].CentreY());
  ASSERT_TRUE(TakesTheKeys(page, "the index page brought forward by its button"));
  const Rect place = D().RootRectOf(*page);
  // Its caption's boxes from the right: close, maximise (restore), minimise, roll-up.
  auto boxes = [&](const char* shot) {
    const std::vector<Rect> b = CaptionBoxesOf(WaitPaintedWindow(*page), D().RootRectOf(*page));
    if (b.size() < 4)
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
  ASSERT_GE(b.size(), 4u);
  const Rect rollUp = b[b.size() - 4];
  click(rollUp);
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*page).h < 60; }, 30s))
      << "the roll-up box did not roll the maximised index page up: " << D().RootRectOf(*page).Text()
      << Shot("roll-not-up");
  D().WaitStill(D().RootRectOf(*page), 30s);
  click(rollUp);
  EXPECT_TRUE(WaitFor([&] { return SameRect(D().RootRectOf(*page), full) && maximised(); }, 30s))
      << "rolled down, the index page is not maximised as before: " << D().RootRectOf(*page).Text() << " (was "
      << full.Text() << ")" << Shot("roll-down-not-max");
  b = boxes("roll-restore-boxes");
  ASSERT_GE(b.size(), 4u);
  click(b[b.size() - 2]);
  EXPECT_TRUE(WaitFor([&] { return SameRect(D().RootRectOf(*page), place); }, 30s))
      << "the restore box did not give the index page its place back: " << D().RootRectOf(*page).Text() << " (was "
      << place.Text() << ")" << Shot("roll-restore-place");
  EXPECT_FALSE(HasState(*page, "_NET_WM_STATE_MAXIMIZED_VERT")) << "restored, the index page is still maximised";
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
namespace {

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

}  // namespace

TEST_F(BoxCaptions, EveryKindOfBoxShowsItsCaptionMovesByItAndClosesByItsCloseBox) {
  TCloseNewWindows leftovers;
  const auto red = LastViewBarButton(D().WaitStill(30s), barRect_, Reddish);
  ASSERT_TRUE(red) << "the view bar shows no red button of the report writer";
  D().MoveTo(red->CentreX(), red->CentreY());
  D().Click(red->CentreX(), red->CentreY());
  auto writer =
      D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza") && !NameHas(n, "Tools"); }, 30s);
  ASSERT_TRUE(writer) << "the report writer's button showed no \"DezoruReveza\" window";
  WaitPaintedWindow(*writer);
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
         EXPECT_FALSE(D().WaitNamed("Quorlix Documents", 2s)) << "the question's close box answered as Yes or No";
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
         EXPECT_FALSE(D().WaitNamed([](const std::string& n) { return NameHas(n, "http"); }, 2s))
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
  if (!D().WaitGone(*writer, 5s))
    if (auto ask = WaitNewWindow(known, 30s)) {
      WaitPaintedWindow(*ask);
      D().Key("n");
    }
  EXPECT_TRUE(D().WaitGone(*writer, 30s)) << "the report writer did not close";
}

// ---- fixed dialogs: the frame offers the boxes their forms ask for ------------------------
namespace {

// The program's windows by caption: the dialogs (a dialog border, so no
// minimise, no maximise and no sizing) and windows that keep all three.
enum class FrameKind { Fixed, Sizeable, Other };
FrameKind FrameKindOf(const std::string& name) {
  static const std::vector<std::string> fixed{
      "Names",           "Screen Location",          "Enter value:",      "About",           "Convergence Parameters",
      "New Application", "Variable Transformations", "Create New Object", "Project Manager", "Default Size"};
  static const std::vector<std::string> sizeable{"Pick Equation", "Pick Experiment", "Object Editor"};
  if (std::find(fixed.begin(), fixed.end(), name) != fixed.end()) return FrameKind::Fixed;
  if (std::find(sizeable.begin(), sizeable.end(), name) != sizeable.end()) return FrameKind::Sizeable;
  return FrameKind::Other;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

}  // namespace

// What the frame of a shown window offers, against its kind. Under a window
// manager: the actions it allows on the window (a fixed dialog neither
// minimised, maximised, made full-screen nor sized; a sizeable window all of
// them but full screen), and a drag of a fixed dialog's frame corner leaves
// its size. Without one: the boxes the window's own caption draws (a fixed
// dialog its close box or none, as its icons ask, a sizeable window its minimise, maximise
// and close boxes, beside the boxes a skin may add), and the same drag.
void ExpectFrameOffersOfItsBorder(Window w, const std::string& what) {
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
    // (The names row dialog and Screen Location ask for no box at all.)
    const std::string name = D().NameOf(w);
    const size_t closeBox = name == "Names" || name == "Screen Location" ? 0 : 1;
    if (kind == FrameKind::Fixed)
      EXPECT_EQ(boxes.size(), closeBox) << what << "'s caption shows other boxes than the ones it asks for"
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
  // (A window sized by the drag is so once its window manager has taken the
  // pointer's last move; the about box's text never stops moving.)
  D().Sync();
  Rect after = D().RootRectOf(w);
  WaitFor([&] { return D().Viewable(w) && (after = D().RootRectOf(w)).w != before.w; }, 2s);
  EXPECT_TRUE(D().Viewable(w)) << "a drag of " << what << "'s frame corner closed it";
  EXPECT_TRUE(after.w == before.w && after.h == before.h)
      << "a drag of " << what << "'s frame corner sized it from " << before.Text() << " to " << after.Text();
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
    auto setup = OpenMenu(1, "Setup");
    ASSERT_TRUE(setup);
    std::vector<Window> known = D().NamedWindows();
    ChooseRow(*setup, 2, "Project Manager");
    auto manager = WaitNew(known, "Project Manager", 30s);
    ASSERT_TRUE(manager) << "Setup > Project Manager showed no \"Project Manager\" window";
    const Rect mr = D().RootRectOf(*manager);
    const Image img = SeenWhole(*manager);
    ExpectFrameOffersOfItsBorder(*manager, "the project manager");
    const Rect mr2 = D().RootRectOf(*manager);
    const int top = ContentTop(img, mr);
    const std::vector<Rect> rows = TextRows(img, {mr.x + 8, top + 4, mr.w - 16, mr.h - (top - mr.y) - 48});
    ASSERT_GE(rows.size(), 2u) << "the project manager shows no header above its project";
    known = D().NamedWindows();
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
    D().Click(seen.pages[0].CentreX(), seen.pages[0].CentreY());
    const std::vector<Rect> row =
        WordRow(D().WaitStill(seen.rect, 30s), {seen.rect.x, seen.rect.y, seen.rect.w, 90}, 12);
    ASSERT_GE(row.size(), 12u) << "the object editor's Projects page shows no row of page buttons";
    const Rect newButton = row[row.size() - 2];
    const std::vector<Window> known = D().NamedWindows();
    D().MoveTo(newButton.CentreX(), newButton.CentreY());
    D().Click(newButton.CentreX(), newButton.CentreY());
    auto dialog = WaitNew(known, "Create New Object", 30s);
    ASSERT_TRUE(dialog) << "the object editor's \"New\" showed no \"Create New Object\"";
    WaitPaintedWindow(*dialog);
    ExpectFrameOffersOfItsBorder(*dialog, "\"Create New Object\"");
    CloseByWindowManager(*dialog);
    EXPECT_TRUE(D().WaitGone(*dialog, 30s));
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

// ---- windows placed by their frames and kept on the screen ---------------------------------

namespace {

// The sample in a run of its own, with the Lists window switched on: the
// windows it places first show where their frames belong (a window
// manager's frame included), and the main window moved and then given the
// full screen stays on the screen with its view bar.
class FramePlacement : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("frame-placement", [](const fs::path& dir) {
      std::ofstream(dir / "quorlix.INI") << "[Setup]\nFeatures=001\n";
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

}  // namespace

// Each window the program places stands with its frame where it is placed,
// within two pixels, with and without a window manager: the index page's
// specification form centred on the index page (the first window a window
// manager frames in the run, before any frame is known); the Lists window
// at the screen's top left, its caption on the screen; "Convergence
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
          std::optional<Window> menu;
          WaitFor(
              [&] {
                const std::vector<Window> menus = MenuPopups();
                if (!menus.empty()) menu = menus.back();
                return menu.has_value();
              },
              30s);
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
    const ObjectEditorSeen seen = OpenObjectEditor(barRect_);
    ASSERT_TRUE(seen.editor) << "the view bar's object editor button showed no \"Object Editor\"";
    ASSERT_GE(seen.pages.size(), 12u) << "the object editor shows no row of page buttons";
    const Rect del = seen.pages.back();
    const std::vector<Window> known = D().NamedWindows();
    D().MoveTo(del.CentreX() - 3 * 72, del.CentreY());
    D().Click(del.CentreX() - 3 * 72, del.CentreY());
    auto lists = WaitNew(known, "Lists", 30s);
    ASSERT_TRUE(lists) << "the object editor's \"Lists\" showed no \"Lists\" window";
    WaitPaintedWindow(*lists);
    D().WaitStill(30s);
    const Rect f = D().FrameRectOf(*lists);
    EXPECT_NEAR(f.x, 0, 2) << "the Lists window's frame at " << f.Text();
    EXPECT_NEAR(f.y, 0, 2) << "the Lists window's frame at " << f.Text();
    EXPECT_TRUE(FrameInsideTheScreen(*lists, "the Lists window"));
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
    closeByEscape(*seen.editor, "the object editor");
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

// ---- the screen's size changes ------------------------------------------------------------

namespace {

// The sample in a run of its own, on a screen whose size the case changes
// (as a display's resolution changes) and gives back as it ends.
class ScreenSize : public FramePlacement {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("screen-size");
  }
  static void TearDownTestSuite() {
    if (Session::Get().Up() && (D().Screen().w != 1280 || D().Screen().h != 1024)) SetSize(1280, 1024);
    Session::Get().StopProgram();
  }
  static bool SetSize(int w, int h) {
    std::string why;
    if (D().SetScreenSize(w, h, why)) return true;
    ADD_FAILURE() << "the screen could not be made " << w << "x" << h << ": " << why;
    return false;
  }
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
  // The report writer opened by the view bar's red button, once painted.
  std::optional<Window> OpenWriter() {
    const auto red = LastViewBarButton(D().WaitStill(30s), barRect_, Reddish);
    if (!red) {
      ADD_FAILURE() << "the view bar shows no red button of the report writer";
      return std::nullopt;
    }
    D().MoveTo(red->CentreX(), red->CentreY());
    D().Click(red->CentreX(), red->CentreY());
    auto writer =
        D().WaitNamed([](const std::string& n) { return NameHas(n, "DezoruReveza") && !NameHas(n, "Tools"); }, 30s);
    if (!writer) ADD_FAILURE() << "the report writer's button showed no \"DezoruReveza\" window";
    if (writer) WaitPaintedWindow(*writer);
    return writer;
  }
};

}  // namespace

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
  auto writer = OpenWriter();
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
  auto writer = OpenWriter();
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
// by the window manager's frame at each opening.
TEST_F(FramePlacement, AModalBoxOpenedAgainStandsWhereItStood) {
  TCloseNewWindows leftovers;
  std::optional<Rect> first;
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    auto about = OpenedBy(
        [&] {
          if (auto help = OpenMenu(3, "Help")) ChooseRow(*help, 2, "About");
        },
        "About");
    ASSERT_TRUE(about) << "Help > About showed no \"About\"";
    WaitPaintedWindow(*about);
    D().WaitStill(30s);
    const Rect f = D().FrameRectOf(*about);
    if (!first) first = f;
    EXPECT_EQ(f.Text(), first->Text()) << "the about box opened again stands elsewhere";
    EXPECT_TRUE(FrameInsideTheScreen(*about, "the about box"));
    D().Key("Escape");
    EXPECT_TRUE(D().WaitGone(*about, 30s)) << "Escape did not close the about box";
  }
}

namespace {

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

// ---- the keys given back on every road ------------------------------------------------------

namespace {

// The first view bar button of a hue (the guide page's red one, left of the
// report writer's).
std::optional<Rect> FirstViewBarButton(const Image& img, const Rect& bar, bool (*hue)(std::uint32_t)) {
  for (const Rect& b : ViewBarButtons(img, bar)) {
    int n = 0;
    for (int y = b.y; y < b.Bottom(); ++y)
      for (int x = b.x; x < b.Right(); ++x)
        if (hue(img.At(x, y))) ++n;
    if (n >= 20) return b;
  }
  return std::nullopt;
}

// A click on a spot of a window away from its caption, links and buttons
// (near its lower right corner), and the window then has the keys.
::testing::AssertionResult ClickInto(Window w, const std::string& what) {
  const Rect r = D().RootRectOf(w);
  D().WaitStill(30s);
  D().MoveTo(r.Right() - 40, r.Bottom() - 30);
  D().Click(r.Right() - 40, r.Bottom() - 30);
  return TakesTheKeys(w, what + " after a click in it");
}

}  // namespace

// The user works in the index page and opens a document window from the
// view bar (the chalkboard, the report writer, the guide's title
// document); however it closes (its File > Exit, its close box, Alt+F4) the
// keys come back to the index page, not to the main window, and a key typed
// then reaches it.
TEST_F(SampleApplication, ADocumentWindowFromTheViewBarGivesTheKeysBackToThePageTheUserWasIn) {
  TCloseNewWindows leftovers;
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  const Image start = D().WaitStill(30s);
  const auto writerButton = LastViewBarButton(start, barRect_, Reddish);
  const auto guideButton = FirstViewBarButton(start, barRect_, Reddish);
  ASSERT_TRUE(writerButton && guideButton) << "the view bar shows no red buttons of the guide and the report writer";
  auto openBy = [&](const Rect& button, const std::string& name) -> std::optional<Window> {
    const std::vector<Window> known = D().NamedWindows();
    D().Click(button.CentreX(), button.CentreY());
    auto w = WaitNewWindow(known, 30s, [&](const std::string& n) { return NameHas(n, name); });
    if (w) WaitPaintedWindow(*w, true);
    return w;
  };
  // How a window closes: its File menu's Exit (the chalkboard's), its close
  // box (the window manager's, or the one the program draws where none
  // runs), Alt+F4.
  auto byCloseBox = [&](Window w) {
    if (WithWm()) {
      D().SendDeleteWindow(w);
      return;
    }
    const Rect r = D().RootRectOf(w);
    const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
    ASSERT_FALSE(boxes.empty()) << "the window shows no caption boxes";
    D().MoveTo(boxes.back().CentreX(), boxes.back().CentreY());
    D().Click(boxes.back().CentreX(), boxes.back().CentreY());
  };
  auto byAltF4 = [&](Window) { D().Key("F4", {"Alt_L"}); };
  auto byFileExit = [&](Window w) {
    const Rect r = D().RootRectOf(w);
    const std::vector<Rect> titles = MenuTitles(D().WaitStill(r, 30s), r);
    ASSERT_FALSE(titles.empty()) << "\"" << D().NameOf(w) << "\" shows no menu titles";
    D().MoveTo(titles[0].CentreX(), titles[0].CentreY());
    D().Click(titles[0].CentreX(), titles[0].CentreY());
    std::optional<Window> menu;
    WaitFor(
        [&] {
          auto p = D().Popups();
          if (!p.empty()) menu = p.back();
          return menu.has_value();
        },
        30s);
    ASSERT_TRUE(menu) << "a click on its File title opened no menu in \"" << D().NameOf(w) << "\"";
    ChooseRow(*menu, 5, "Exit");
  };
  struct Road {
    std::string what;
    std::function<std::optional<Window>()> open;
    std::function<void(Window)> close;
  };
  const std::vector<Road> roads{
      {"the chalkboard closed by File > Exit", [&] { return OpenChalkboard(barRect_); }, byFileExit},
      {"the chalkboard closed by its close box", [&] { return OpenChalkboard(barRect_); }, byCloseBox},
      {"the chalkboard closed by Alt+F4", [&] { return OpenChalkboard(barRect_); }, byAltF4},
      {"the report writer closed by its close box", [&] { return openBy(*writerButton, "DezoruReveza"); },
       byCloseBox},
      {"the guide's title document closed by Alt+F4", [&] { return openBy(*guideButton, "Tour"); }, byAltF4},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    ASSERT_TRUE(ClickInto(*page, "the index page"));
    auto w = road.open();
    ASSERT_TRUE(w) << road.what << ": the window did not open";
    EXPECT_TRUE(TakesTheKeys(w, "the window opened for " + road.what));
    road.close(*w);
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << road.what << ": the window did not close";
    EXPECT_TRUE(TakesTheKeys(page, "the index page after " + road.what));
    D().Key("Down");
    EXPECT_TRUE(TakesTheKeys(page, "the index page after a key typed after " + road.what));
  }
}

namespace {

// The tool box on the screen (its caption names the project; the
// Message Center is larger).
std::optional<Window> ToolBoxShown() {
  auto box = D().FindNamed([](const std::string& n) { return n == "Multiplier-Accelerator"; });
  return box && D().RootRectOf(*box).h < 300 ? box : std::nullopt;
}

// A click on the main window's menu bar right of its titles: the user is in
// the main window.
::testing::AssertionResult ClickMainWindow(Window main, const Rect& mainRect) {
  const std::vector<Rect> titles = MenuTitles(D().WaitStill(30s), mainRect);
  if (titles.empty()) return ::testing::AssertionFailure() << "the main window shows no menu titles";
  const int x = titles.back().Right() + 150, y = titles.back().CentreY();
  D().MoveTo(x, y);
  D().Click(x, y);
  return TakesTheKeys(main, "the main window after a click in it");
}

}  // namespace

// The view bar's "T" shows the tool box with the keys (Space and Return
// press its focused Solve button) and hides it again: six clicks in a row,
// each answered (no click swallowed), and a tool box hidden while it had
// the keys stays hidden (the main window the keys go back to does not show
// it again). The tool box's minimise box (the one the program draws where
// no window manager runs, else the window manager's) takes it away for good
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
  // Its minimise box.
  auto box = ToolBoxShown();
  ASSERT_TRUE(box);
  ASSERT_TRUE(TakesTheKeys(box, "the tool box"));
  if (WithWm()) {
    D().Iconify(*box);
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

namespace {

// Opens the tool box's own menu (the right button on its log) and chooses a row.
void ChooseToolBoxMenuRow(Window box, size_t row, const std::string& item) {
  const Rect r = D().RootRectOf(box);
  const int top = ContentTop(WaitPaintedWindow(box), r);
  D().Click(r.x + r.w / 2 + 120, top + (r.h > 100 ? 64 : 24), 3);
  std::optional<Window> menu;
  WaitFor(
      [&] {
        const std::vector<Window> menus = MenuPopups();
        if (!menus.empty()) menu = menus.back();
        return menu.has_value();
      },
      30s);
  ASSERT_TRUE(menu) << "the tool box opened no menu";
  const Rect pr = D().RootRectOf(*menu);
  const std::vector<Rect> rows = MenuRows(D().WaitStill(pr, 30s), pr);
  ASSERT_GT(rows.size(), row) << "the tool box's menu shows " << rows.size() << " rows; \"" << item << "\" not found";
  D().Click(pr.x + pr.w / 3, rows[row].CentreY());
  WaitFor([] { return MenuPopups().empty(); }, 30s);
}

}  // namespace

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
// new XY view's editor), the tool box is back when the keys come back to
// the main window as the modal window closes.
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
      D().SendDeleteWindow(*help);
      EXPECT_TRUE(D().WaitGone(*help, 30s));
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

namespace {

// Whether a window of the program has the keyboard (not the root window, nor
// a window of the window manager's own).
bool KeysInTheProgram(int pid) {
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
::testing::AssertionResult MainMenuOpensByItsKey(const std::string& letter, const std::string& after) {
  const size_t before = D().Popups().size();
  D().Key(letter, {"Alt_L"});
  const bool opened = WaitFor([&] { return D().Popups().size() > before; }, 30s);
  for (int i = 0; i < 3 && D().Popups().size() > before; ++i) D().Key("Escape");
  WaitFor([&] { return D().Popups().size() <= before; }, 30s);
  if (opened) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "Alt+" << letter << " typed " << after << " opened no menu of the main window";
}

}  // namespace

// F1 in an open menu of the main window: the menu closes and the help comes
// up active (its caption painted as the active window's, as when F1 opens
// it from the main window) with the keys; Alt+F4 closes the help alone and
// the keys go back to the main window, where Alt+H opens the Help menu.
TEST_F(SampleApplication, F1InAnOpenMenuOpensTheHelpActiveAndAltF4GivesTheKeysBack) {
  TCloseNewWindows leftovers;
  auto helpWindow = [] { return D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s); };
  // The caption's colour halfway along, two rows down.
  auto captionColour = [](Window help) {
    const Rect r = D().RootRectOf(help);
    const Image img = D().WaitStill(r, 30s);
    const auto band = CaptionBand(img, r);
    const int y = band ? (band->first + band->second) / 2 : r.y + 8;
    return img.At(r.x + r.w * 5 / 8, y);
  };
  ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
  D().Key("F1");
  auto help = helpWindow();
  ASSERT_TRUE(help) << "F1 in the main window opened no help window";
  WaitPaintedWindow(*help);
  ASSERT_TRUE(TakesTheKeys(help, "the help opened by F1 in the main window"));
  const std::uint32_t active = captionColour(*help);
  D().Key("F4", {"Alt_L"});
  ASSERT_TRUE(D().WaitGone(*help, 30s));
  ASSERT_TRUE(TakesTheKeys(main_, "the main window after its help closed"));

  for (const auto& [index, title] : std::vector<std::pair<size_t, std::string>>{{2, "Views"}, {1, "Setup"}}) {
    SCOPED_TRACE("F1 in the open menu " + title);
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
    auto menu = OpenMenu(index, title);
    ASSERT_TRUE(menu);
    const Rect mr = D().RootRectOf(*menu);
    const std::vector<Rect> rows = MenuRows(D().WaitStill(mr, 30s), mr);
    ASSERT_FALSE(rows.empty());
    D().MoveTo(mr.x + mr.w / 3, rows[0].CentreY());
    const std::vector<Window> known = D().NamedWindows();
    D().Key("F1");
    help = helpWindow();
    ASSERT_TRUE(help) << "F1 in the open menu " << title << " opened no help window";
    WaitPaintedWindow(*help);
    EXPECT_TRUE(WaitFor([] { return D().Popups().empty(); }, 30s)) << "the menu stayed open under the help";
    EXPECT_TRUE(TakesTheKeys(help, "the help opened by F1 in the menu " + title));
    EXPECT_TRUE(WaitFor([&] { return captionColour(*help) == active; }, 30s))
        << "the help opened from the menu paints its caption " << std::hex << captionColour(*help)
        << ", not as the active window's " << active;
    D().Key("F4", {"Alt_L"});
    EXPECT_TRUE(D().WaitGone(*help, 30s)) << "Alt+F4 did not close the help";
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after the help from its menu closed"));
    D().WaitStill(30s);
    for (Window w : D().NamedWindows())
      EXPECT_TRUE(std::find(known.begin(), known.end(), w) != known.end() || w == *help)
          << "Alt+F4 meant for the help opened \"" << D().NameOf(w) << "\"";
    EXPECT_TRUE(MainMenuOpensByItsKey("h", "after the help closed"));
  }
}

// A right click in a window that is not the active one (the index page,
// the time graph active) opens its menu; Escape closes it and the keys are
// in the window clicked, with or without a window manager.
TEST_F(SampleApplication, EscapeOnAPopupMenuGivesTheKeysToTheWindowItWasOpenedIn) {
  TCloseNewWindows leftovers;
  auto page = D().WaitNamed("Index Page", 30s);
  auto graph = Largest(" ");
  ASSERT_TRUE(page && graph);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    ASSERT_TRUE(ClickInto(*graph, "the time graph"));
    const Rect pr = D().RootRectOf(*page);
    auto menu = MenuAt(pr.Right() - 60, pr.Bottom() - 40);
    ASSERT_TRUE(menu) << "a right click in the index page opened no menu";
    WaitPaintedWindow(*menu);
    D().Key("Escape");
    EXPECT_TRUE(WaitFor([] { return D().Popups().empty(); }, 30s)) << "Escape did not close the menu";
    EXPECT_TRUE(TakesTheKeys(page, "the index page after Escape closed its menu"));
    D().Key("Down");
    EXPECT_TRUE(TakesTheKeys(page, "the index page after a key typed in it"));
  }
}

// Where no window manager runs, a quick click (press and release at once) on
// the close box of a window that is not the active one closes it, and the
// keys stay with the window the user was in (the main window: its Alt+H
// opens its Help menu), not with the root window: the chalkboard, the
// report writer, the index page, the tool box.
TEST_F(SampleApplication, AQuickClickOnTheCloseBoxOfAnInactiveWindowLeavesTheKeysWhereTheyWere) {
  if (WithWm()) GTEST_SKIP() << "a window manager draws the close boxes and hands the keys on";
  TCloseNewWindows leftovers;
  const Image start = D().WaitStill(30s);
  const auto writerButton = LastViewBarButton(start, barRect_, Reddish);
  ASSERT_TRUE(writerButton);
  std::vector<Rect> buttons = ViewBarButtons(start, barRect_);
  ASSERT_GE(buttons.size(), 3u);
  const Rect webButton = buttons[2];  // T, V, W: the index page's
  struct Row {
    std::string what;
    std::function<std::optional<Window>()> open;
  };
  const std::vector<Row> rows{
      {"the chalkboard", [&] { return OpenChalkboard(barRect_); }},
      {"the report writer",
       [&]() -> std::optional<Window> {
         const std::vector<Window> known = D().NamedWindows();
         D().Click(writerButton->CentreX(), writerButton->CentreY());
         return WaitNewWindow(known, 30s, [](const std::string& n) { return NameHas(n, "DezoruReveza"); });
       }},
      {"the index page", [&] { return D().WaitNamed("Index Page", 30s); }},
      {"the tool box", [&] { return ShownToolBox(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto w = row.open();
    ASSERT_TRUE(w) << row.what << " did not show";
    WaitPaintedWindow(*w, true);
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
    const Rect r = D().RootRectOf(*w);
    const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
    ASSERT_FALSE(boxes.empty()) << row.what << " shows no caption boxes";
    D().QuickClick(boxes.back().CentreX(), boxes.back().CentreY());
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << "a quick click on its close box did not close " << row.what;
    EXPECT_TRUE(TakesTheKeys(main_, "the main window after a quick click closed " + row.what));
    EXPECT_TRUE(MainMenuOpensByItsKey("h", "after a quick click closed " + row.what));
  }
  // The index page back, by its view bar button.
  D().Click(webButton.CentreX(), webButton.CentreY());
  EXPECT_TRUE(D().WaitNamed("Index Page", 30s)) << "the view bar's \"W\" did not bring the index page back";
}

// Setup opened from the main window's menu while the user is in the time
// graph: when it closes, the keys are the time graph's again.
TEST_F(SampleApplication, SetupClosedGivesTheKeysBackToTheTimeGraphTheUserCameFrom) {
  TCloseNewWindows leftovers;
  auto graph = Largest(" ");
  ASSERT_TRUE(graph);
  ASSERT_TRUE(ClickInto(*graph, "the time graph"));
  auto setup = OpenedBy(
      [&] {
        if (auto menu = OpenMenu(1, "Setup")) ChooseRow(*menu, 0, "Quorlix Setup");
      },
      "Setup");
  ASSERT_TRUE(setup);
  EXPECT_TRUE(TakesTheKeys(setup, "Setup"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*setup, 30s)) << "Escape did not close Setup";
  EXPECT_TRUE(TakesTheKeys(graph, "the time graph after Setup closed"));
}

// F1 in "Convergence Parameters" (a dialog that stays on top): the help
// takes the keys; when it closes they are the dialog's again, and its
// Escape closes it.
TEST_F(SampleApplication, TheHelpFromConvergenceParametersGivesTheKeysBackToIt) {
  TCloseNewWindows leftovers;
  auto dialog = OpenedBy(
      [&] {
        if (auto setup = OpenMenu(1, "Setup")) ChooseRow(*setup, 4, "Convergence");
      },
      "Convergence Parameters");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(TakesTheKeys(dialog, "Convergence Parameters"));
  const Rect r = D().RootRectOf(*dialog);
  D().MoveTo(r.CentreX(), r.CentreY());
  D().Key("F1");
  auto help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
  ASSERT_TRUE(help) << "F1 in Convergence Parameters opened no help window";
  WaitPaintedWindow(*help);
  EXPECT_TRUE(TakesTheKeys(help, "the help opened from Convergence Parameters"));
  D().SendDeleteWindow(*help);
  EXPECT_TRUE(D().WaitGone(*help, 30s));
  EXPECT_TRUE(TakesTheKeys(dialog, "Convergence Parameters after its help closed"));
  D().Key("Escape");
  EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "Escape after the help closed did not close Convergence Parameters";
}

// Under a window manager: the Message Center (modal, sizeable) minimised by
// the window manager, brought back by Alt+Tab and closed by Escape: a
// window of the program has the keys.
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
  D().Iconify(*center);
  EXPECT_TRUE(WaitFor([&] { return !D().Viewable(*center); }, 30s)) << "the window manager left the Message Center";
  D().WaitStill(30s);
  D().Key("Tab", {"Alt_L"});
  EXPECT_TRUE(WaitFor([&] { return D().Viewable(*center); }, 30s)) << "Alt+Tab did not bring the Message Center back";
  EXPECT_TRUE(TakesTheKeys(center, "the Message Center brought back by Alt+Tab"));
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
