// A real X desktop for the desktop test: its own X server (Xvfb), an optional
// window manager, the program under test as a child process, input through
// XTest and the screen's pixels through the root window's image.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qx::desktop {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int Right() const { return x + w; }
  int Bottom() const { return y + h; }
  int CentreX() const { return x + w / 2; }
  int CentreY() const { return y + h / 2; }
  bool Empty() const { return w <= 0 || h <= 0; }
  Rect Inset(int dx, int dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
  Rect Intersect(const Rect& o) const;
  std::string Text() const;
};

// Pixels as 0xRRGGBB.
class Image {
 public:
  Image() = default;
  Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
  int Width() const { return w_; }
  int Height() const { return h_; }
  std::uint32_t At(int x, int y) const { return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)]; }
  void Set(int x, int y, std::uint32_t c) { px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)] = c; }
  bool Empty() const { return px_.empty(); }
  Image Crop(const Rect& r) const;
  // Writes the image as a PNG file; false when it cannot.
  bool WritePng(const std::string& path) const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<std::uint32_t> px_;
};

// What the pixels of an area say.
struct AreaColours {
  std::uint32_t Dominant = 0;  // the commonest colour
  double DominantShare = 1.0;  // its share of the area
  double BlackShare = 0.0;     // share of pure black pixels
  int Distinct = 0;            // number of distinct colours
};
AreaColours ColoursOf(const Image& img, const Rect& r);
// Share of the pixels of r that differ between two images of the same screen.
double DifferingShare(const Image& a, const Image& b, const Rect& r);
// Brightness 0..255.
int Luma(std::uint32_t c);

// A child process; killed (the whole process group) when it goes.
class Child {
 public:
  Child() = default;
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
        const std::string& dir = "");
  Child(Child&& o) noexcept : pid_(o.pid_), ended_(o.ended_), status_(o.status_) { o.pid_ = -1; }
  Child& operator=(Child&& o) noexcept;
  ~Child() { Stop(); }
  // Takes over a process started elsewhere.
  static Child Adopt(int pid) {
    Child c;
    c.pid_ = pid;
    return c;
  }
  bool Running();
  int Pid() const { return pid_; }
  void Stop();
  // How the process ended by itself (seen by Running): "exit status 0",
  // "exit status 3", "signal 11 (Segmentation fault)"; empty while it runs
  // or when Stop ended it.
  std::string HowItEnded() const;

 private:
  int pid_ = -1;
  bool ended_ = false;  // it ended by itself
  int status_ = 0;      // as waitpid gave it
};

// The X server with an optional window manager.
class XServer {
 public:
  // Starts Xvfb on a free display; throws std::runtime_error when it cannot.
  XServer(int width, int height, const std::string& logDir);
  ~XServer();
  const std::string& DisplayName() const { return name_; }
  // Starts the window manager and waits until it manages the screen.
  void StartWindowManager(const std::string& wm, const std::string& logDir);
  bool HasWindowManager() const { return wm_.Pid() > 0; }

 private:
  Child server_;
  Child wm_;
  std::string name_;
};

// One client connection to the server: window look-up, input and pixels.
class Desktop {
 public:
  explicit Desktop(const std::string& displayName);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  Display* Dpy() const { return dpy_; }
  Window Root() const { return root_; }
  // The screen's rectangle now (the root window's: it follows a change of
  // the screen's size).
  Rect Screen() const;
  // Changes the screen's size as a display's resolution changes (RandR: the
  // output's mode and the root window's size, in the order a smaller or a
  // larger size needs); false, with the reason in why, where the server or
  // this build cannot.
  bool SetScreenSize(int width, int height, std::string& why);

  // ---- windows ----
  std::string NameOf(Window w) const;
  std::string WindowTypeOf(Window w) const;
  // The names of the atoms a window's property holds (its window type, its
  // state), empty when it has none.
  std::vector<std::string> AtomsOf(Window w, const std::string& property) const;
  bool Viewable(Window w) const;
  // The window this one is transient for (WM_TRANSIENT_FOR), or 0.
  Window TransientFor(Window w) const;
  bool Exists(Window w) const;
  // Whether the keyboard's focus is on the window (or a window inside it).
  bool HasInputFocus(Window w) const;
  // The window's rectangle in root coordinates (its client area, without a
  // window manager's frame).
  Rect RootRectOf(Window w) const;
  // The same with the window manager's frame around it (_NET_FRAME_EXTENTS);
  // without a window manager the window's own rectangle.
  Rect FrameRectOf(Window w) const;
  // Every viewable window that carries a name (client windows, also below a
  // window manager's frames), in stacking order, bottom first; not the
  // window manager's own check window.
  std::vector<Window> NamedWindows() const;
  // Viewable override-redirect popups (menus) on the screen, bottom first.
  std::vector<Window> Popups() const;
  std::optional<Window> FindNamed(const std::function<bool(const std::string&)>& match) const;
  // (Each wait notes the caller's place, for the wait ledger below.)
  std::optional<Window> WaitNamed(const std::function<bool(const std::string&)>& match, Clock::duration timeout,
                                  const char* file = __builtin_FILE(), int line = __builtin_LINE()) const;
  std::optional<Window> WaitNamed(const std::string& exact, Clock::duration timeout, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const;
  // Waits until the window is no longer viewable (or gone).
  bool WaitGone(Window w, Clock::duration timeout, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const;
  std::string WindowList() const;

  // ---- input (XTest) ----
  void MoveTo(int x, int y);
  void Click(int x, int y, unsigned button = 1);
  // A click whose press and release arrive together (no time between).
  void QuickClick(int x, int y, unsigned button = 1);
  // A click with these keys held (such as "Control_L").
  void Click(int x, int y, unsigned button, const std::vector<std::string>& modifiers);
  // A button held down and let go where the pointer is (a drag between).
  void Press(unsigned button = 1);
  void Release(unsigned button = 1);
  void DoubleClick(int x, int y);
  // A keysym the keyboard has no key for (a letter such as "eacute") is put
  // on a key the keyboard leaves free first, as a user's layout has it.
  void Key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
  void Type(const std::string& text);
  // Types the text as keys that come in together, faster than any program
  // takes them: the program of that process is held still (stopped) while
  // they are sent, so that all of them wait for it before it handles the
  // first. False when the program could not be held.
  bool TypeTogether(const std::string& text, int pid);
  // A key held down, and let go.
  void KeyDown(const std::string& keysym);
  void KeyUp(const std::string& keysym);

  // ---- pixels ----
  Image Grab() const;
  // Waits until the area stops changing (two grabs agree, one before and
  // one after the window manager and the programs on the screen have
  // handled all that was sent them; see Settle) and returns the last grab.
  Image WaitStill(const Rect& area, Clock::duration timeout, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const;
  Image WaitStill(Clock::duration timeout, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const {
    return WaitStill(Screen(), timeout, file, line);
  }
  // Waits until pred holds for a grab of the screen; returns the last grab.
  Image WaitPixels(const std::function<bool(const Image&)>& pred, Clock::duration timeout, bool* held = nullptr,
                   const char* file = __builtin_FILE(), int line = __builtin_LINE()) const;

  void Sync() const;
  // Round trips that end waits by construction, not by the clock: once one
  // answers, what was asked before it has been handled. The window manager
  // answers a frame-extents request for a window of the test's own (at once
  // true without a window manager); the program of the window answers the
  // window manager's ping twice, so that what its first events posted has
  // run too. Settle does both. Each is false when no answer came in time (a
  // hang guard, not a pause).
  // Settle asks every program on the screen that answers pings (one window
  // of each).
  bool WindowManagerRoundTrip(Clock::duration timeout = 10s) const;
  bool ProgramRoundTrip(Window programWindow, Clock::duration timeout = 10s) const;
  bool Settle(Clock::duration timeout = 10s) const;
  // Sends the window manager's close request (WM_DELETE_WINDOW) as a window manager does.
  void SendDeleteWindow(Window w) const;
  // Asks the window manager to minimise the window (WM_CHANGE_STATE), as its
  // minimise box does.
  void Iconify(Window w) const;
  // Puts the window on top of its siblings, as a window manager may.
  void Raise(Window w) const;

 private:
  void CollectNamed(Window w, std::vector<Window>& out, Window skip) const;
  Window ManagerCheckWindow() const;
  // A top-level window of each program that answers the window manager's
  // ping, shown or hidden.
  std::vector<Window> PingableWindows() const;
  // Waits on the round-trip connection for an event that match takes.
  bool WaitEvent(const std::function<bool(const XEvent&)>& match, Clock::duration timeout) const;
  // A press meant as a click of its own is held back until the program can
  // no longer take it for the second click of a double-click with the last
  // press (the same button near the same place): cases follow each other
  // quicker than a user clicks, and two cases may click one caption.
  void PressApart(unsigned button);
  Display* dpy_ = nullptr;
  Display* trip_ = nullptr;  // a connection of its own for the round trips' answers
  Window root_ = 0;
  struct LastPress {
    Clock::time_point at{};
    int x = -1000, y = -1000;
    unsigned button = 0;
  };
  LastPress lastPress_;
  int pointerX_ = -1000, pointerY_ = -1000;
};

// Polls cond every 50 ms until it holds or the time is up.
bool WaitFor(const std::function<bool()>& cond, Clock::duration timeout, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// What the checks spend waiting, kept for each check's line in the log: the
// time inside waits (a wait inside another counts once), the pauses that
// input takes to reach the program, and every wait that ran to its limit,
// with the place that asked for it.
class WaitLedger {
 public:
  struct Limit {
    std::string kind;   // "WaitFor", "WaitStill", ...
    std::string where;  // file:line of the caller
    Clock::duration limit{};
  };
  static WaitLedger& Get();
  void Reset();
  Clock::duration Waited() const { return waited_; }
  Clock::duration InputPauses() const { return input_; }
  const std::vector<Limit>& Limits() const { return limits_; }
  // The time of the outermost waits of each kind, and their number.
  const std::map<std::string, std::pair<Clock::duration, int>>& ByKind() const { return byKind_; }
  void AddInputPause(Clock::duration d) { input_ += d; }

  // One wait, from its start to its end; only the outermost counts.
  class Scope {
   public:
    Scope(const char* kind, const char* file, int line, Clock::duration limit);
    ~Scope();
    // The wait ran to its limit without what it waited for.
    void RanToLimit();

   private:
    const char* kind_;
    const char* file_;
    int line_;
    Clock::duration limit_;
    Clock::time_point start_;
    bool outer_;
  };

 private:
  Clock::duration waited_{}, input_{};
  std::vector<Limit> limits_;
  std::map<std::string, std::pair<Clock::duration, int>> byKind_;
  int depth_ = 0;
};

}  // namespace qx::desktop
