// The desktop test: windows that set their bounds as they show, under a window manager that is late to frame them
// (a window manager of the test's own on the screen without one, which holds each window in a frame not yet sized
// for it until the program has handled what the window system told it): each comes up with its frame where it put
// it, the first time and again.
#include "tests/desktop/desktop_fixture.h"

#include <X11/Xutil.h>

namespace {

// ---- a window manager late to frame ------------------------------------------------------

// Takes each window on as a window manager does that is slow to finish
// (Openbox on a loaded machine): the window joins a frame the size of a
// pixel off the screen's corner, and the size it last asked for while it was
// hidden reaches it only then, in one grab of the server with the joining,
// so that the program learns of it with the window in that frame. The
// frame is sized around the window, and said (_NET_FRAME_EXTENTS), once the
// program has answered two pings: what it did on the way, sizing its window
// again among it, has happened. Requests of a framed window are done at
// once, its place taken as the window's own (not the frame's).
class LateFramingManager {
 public:
  static constexpr int kLeft = 1, kRight = 1, kTop = 20, kBottom = 5;

  ~LateFramingManager() { Stop(); }

  // Takes the screen's windows over; false, with the reason, where it
  // cannot (another window manager runs).
  bool Start(const std::string& display, std::string& why) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_) {
      why = "cannot open display " + display;
      return false;
    }
    root_ = DefaultRootWindow(dpy_);
    XSelectInput(dpy_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(dpy_, False);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, root_, &a) || !(a.your_event_mask & SubstructureRedirectMask)) {
      why = "another window manager holds the screen";
      XCloseDisplay(dpy_);
      dpy_ = nullptr;
      return false;
    }
    const Atom check = Intern("_NET_SUPPORTING_WM_CHECK");
    check_ = XCreateSimpleWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, 0);
    XChangeProperty(dpy_, check_, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check_), 1);
    const std::string name = "Late Frames";
    XChangeProperty(dpy_, check_, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    Atom supported[] = {check, Intern("_NET_FRAME_EXTENTS"), Intern("_NET_REQUEST_FRAME_EXTENTS")};
    XChangeProperty(dpy_, root_, Intern("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(supported), 3);
    XChangeProperty(dpy_, root_, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check_), 1);
    XSync(dpy_, False);
    if (pipe(wake_) != 0) {
      why = "no pipe";
      return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  // Gives the screen back: the windows it framed go back to the root.
  void Stop() {
    if (thread_.joinable()) {
      stop_ = true;
      const char c = 0;
      (void)!write(wake_[1], &c, 1);
      thread_.join();
      close(wake_[0]);
      close(wake_[1]);
    }
    if (!dpy_) return;
    XDeleteProperty(dpy_, root_, Intern("_NET_SUPPORTING_WM_CHECK"));
    XDeleteProperty(dpy_, root_, Intern("_NET_SUPPORTED"));
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
  }

 private:
  struct Managed {
    Window frame = 0;
    bool framed = false;
    int x = 0, y = 0;  // where the window itself stands on the screen
    long ping = 0;     // the ping it is to answer
    int pingsLeft = 0;
  };
  // A request of a window not taken on, kept until it shows.
  struct Asked {
    unsigned long mask = 0;
    XWindowChanges changes{};
  };

  Atom Intern(const char* name) { return XInternAtom(dpy_, name, False); }

  void Run() {
    const int fd = ConnectionNumber(dpy_);
    while (!stop_) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        Handle(e);
      }
      XFlush(dpy_);
      pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      poll(p, 2, -1);
    }
  }

  void Handle(const XEvent& e) {
    switch (e.type) {
      case MapRequest: TakeOn(e.xmaprequest.window); break;
      case ConfigureRequest: Configure(e.xconfigurerequest); break;
      case UnmapNotify: GiveUp(e.xunmap.window, false); break;
      case DestroyNotify:
        GiveUp(e.xdestroywindow.window, true);
        asked_.erase(e.xdestroywindow.window);
        break;
      case ClientMessage: Message(e.xclient); break;
      default: break;
    }
  }

  void TakeOn(Window w) {
    if (managed_.count(w)) return;
    Managed m;
    XGrabServer(dpy_);
    if (auto it = asked_.find(w); it != asked_.end()) {
      XConfigureWindow(dpy_, w, static_cast<unsigned>(it->second.mask), &it->second.changes);
      asked_.erase(it);
    }
    Window rootRet = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(dpy_, w, &rootRet, &x, &y, &width, &height, &border, &depth);
    m.x = x;
    m.y = y;
    XSetWindowAttributes a{};
    a.event_mask = SubstructureRedirectMask | SubstructureNotifyMask;
    a.background_pixel = 0x808080;
    m.frame = XCreateWindow(dpy_, root_, -1, -1, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWEventMask | CWBackPixel, &a);
    XAddToSaveSet(dpy_, w);
    XReparentWindow(dpy_, w, m.frame, 0, 0);
    XUngrabServer(dpy_);
    if (AnswersPings(w)) {
      m.pingsLeft = 2;
      managed_[w] = m;
      Ping(w);
    } else {
      managed_[w] = m;
      Frame(w);
    }
  }

  bool AnswersPings(Window w) {
    Atom* protocols = nullptr;
    int n = 0;
    bool answers = false;
    if (XGetWMProtocols(dpy_, w, &protocols, &n))
      for (int i = 0; i < n; ++i) answers = answers || protocols[i] == Intern("_NET_WM_PING");
    if (protocols) XFree(protocols);
    return answers;
  }

  void Ping(Window w) {
    Managed& m = managed_[w];
    m.ping = ++pings_;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = Intern("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(Intern("_NET_WM_PING"));
    e.xclient.data.l[1] = m.ping;
    e.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(dpy_, w, False, NoEventMask, &e);
  }

  // The frame sized around the window, said and shown.
  void Frame(Window w) {
    Managed& m = managed_[w];
    Window rootRet = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(dpy_, w, &rootRet, &x, &y, &width, &height, &border, &depth);
    SetExtents(w);
    XMoveResizeWindow(dpy_, m.frame, m.x - kLeft, m.y - kTop, width + kLeft + kRight, height + kTop + kBottom);
    XMoveWindow(dpy_, w, kLeft, kTop);
    XMapWindow(dpy_, w);
    XMapRaised(dpy_, m.frame);
    long state[2] = {NormalState, None};
    XChangeProperty(dpy_, w, Intern("WM_STATE"), Intern("WM_STATE"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state), 2);
    m.framed = true;
    TellPlace(w, width, height);
  }

  void SetExtents(Window w) {
    long extents[4] = {kLeft, kRight, kTop, kBottom};
    XChangeProperty(dpy_, w, Intern("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(extents), 4);
  }

  // The window's place on the screen, as a window manager tells it.
  void TellPlace(Window w, unsigned width, unsigned height) {
    const Managed& m = managed_[w];
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = w;
    e.xconfigure.window = w;
    e.xconfigure.x = m.x;
    e.xconfigure.y = m.y;
    e.xconfigure.width = static_cast<int>(width);
    e.xconfigure.height = static_cast<int>(height);
    XSendEvent(dpy_, w, False, StructureNotifyMask, &e);
  }

  void Configure(const XConfigureRequestEvent& r) {
    const auto it = managed_.find(r.window);
    if (it == managed_.end()) {
      // Kept until the window shows.
      Asked& a = asked_[r.window];
      a.mask |= r.value_mask;
      if (r.value_mask & CWX) a.changes.x = r.x;
      if (r.value_mask & CWY) a.changes.y = r.y;
      if (r.value_mask & CWWidth) a.changes.width = r.width;
      if (r.value_mask & CWHeight) a.changes.height = r.height;
      if (r.value_mask & CWBorderWidth) a.changes.border_width = r.border_width;
      a.mask &= ~static_cast<unsigned long>(CWSibling | CWStackMode);
      return;
    }
    Managed& m = it->second;
    Window rootRet = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(dpy_, r.window, &rootRet, &x, &y, &width, &height, &border, &depth);
    if (r.value_mask & CWX) m.x = r.x;
    if (r.value_mask & CWY) m.y = r.y;
    if (r.value_mask & CWWidth) width = static_cast<unsigned>(std::max(r.width, 1));
    if (r.value_mask & CWHeight) height = static_cast<unsigned>(std::max(r.height, 1));
    XResizeWindow(dpy_, r.window, width, height);
    if (!m.framed) return;
    XMoveResizeWindow(dpy_, m.frame, m.x - kLeft, m.y - kTop, width + kLeft + kRight, height + kTop + kBottom);
    if ((r.value_mask & CWStackMode) && r.detail == Above) XRaiseWindow(dpy_, m.frame);
    TellPlace(r.window, width, height);
  }

  // The window went away (or withdrew): back to the root where it stood.
  void GiveUp(Window w, bool destroyed) {
    const auto it = managed_.find(w);
    if (it == managed_.end()) return;
    const Managed m = it->second;
    managed_.erase(it);
    if (!destroyed) {
      XReparentWindow(dpy_, w, root_, m.x, m.y);
      XRemoveFromSaveSet(dpy_, w);
      XDeleteProperty(dpy_, w, Intern("_NET_FRAME_EXTENTS"));
      XDeleteProperty(dpy_, w, Intern("WM_STATE"));
    }
    XDestroyWindow(dpy_, m.frame);
  }

  void Message(const XClientMessageEvent& c) {
    if (c.message_type == Intern("_NET_REQUEST_FRAME_EXTENTS")) {
      SetExtents(c.window);
      return;
    }
    if (c.message_type != Intern("WM_PROTOCOLS") || static_cast<Atom>(c.data.l[0]) != Intern("_NET_WM_PING")) return;
    for (auto& [w, m] : managed_) {
      if (m.framed || m.pingsLeft == 0 || c.data.l[1] != m.ping) continue;
      if (--m.pingsLeft > 0)
        Ping(w);
      else
        Frame(w);
      return;
    }
  }

  Display* dpy_ = nullptr;
  Window root_ = 0, check_ = 0;
  std::map<Window, Managed> managed_;
  std::map<Window, Asked> asked_;
  long pings_ = 0x40000000;  // apart from the test's own pings
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int wake_[2] = {-1, -1};
};

// ---- the checks -----------------------------------------------------------------------------

class FramedLate : public ProgramPerTest {
 protected:
  void SetUp() override {
    ProgramPerTest::SetUp();
    if (IsSkipped()) return;
    if (WithWm()) GTEST_SKIP() << "the window manager of these checks is the test's own, on the screen without one";
    std::string why;
    ASSERT_TRUE(manager_.Start(Session::Get().Server().DisplayName(), why)) << why;
  }
  void TearDown() override {
    ProgramPerTest::TearDown();
    manager_.Stop();
  }

  // Opens the probe's window by its main window's button, again and again,
  // and expects its frame where it put it each time.
  void ExpectFrameEachTime(const std::string& step, const Rect& expected) {
    Session::Get().StartProbe(QX_BOUNDS_ON_SHOW_PROBE, "bounds-on-show", {step});
    const std::optional<Window> main = D().WaitNamed("Bounds Probe", 30s);
    ASSERT_TRUE(main) << "the probe showed no window; windows:\n" << D().WindowList();
    for (int time = 1; time <= 2; ++time) {
      SCOPED_TRACE("time " + std::to_string(time));
      WaitPaintedWindow(*main);
      const Rect r = D().RootRectOf(*main);
      D().MoveTo(r.CentreX(), r.CentreY());
      D().Click(r.CentreX(), r.CentreY());
      const std::optional<Window> placed = D().WaitNamed("Placed As It Shows", 30s);
      ASSERT_TRUE(placed) << "the probe's button opened no window; windows:\n" << D().WindowList();
      Rect frame;
      const bool there = WaitFor(
          [&] {
            D().Settle();
            frame = D().FrameRectOf(*placed);
            return frame.x == expected.x && frame.y == expected.y && frame.w == expected.w && frame.h == expected.h;
          },
          30s);
      EXPECT_TRUE(there) << "the window's frame is at " << frame.Text() << ", not where it put itself, "
                         << expected.Text();
      EXPECT_TRUE(FrameInsideTheScreen(*placed, "the window placed as it shows"));
      D().SendDeleteWindow(*placed);
      ASSERT_TRUE(D().WaitGone(*placed, 30s)) << "the window did not close";
    }
  }

  LateFramingManager manager_;
};

TEST_F(FramedLate, BoundsSetInTheActivationStepAreTheFramesEachTime) {
  // The screen's right half below its top fifth (1280 x 1024).
  ExpectFrameEachTime("activation", {640, 205, 640, 819});
}

TEST_F(FramedLate, BoundsSetInTheShowStepAreTheFramesEachTime) {
  // The whole screen.
  ExpectFrameEachTime("show", {0, 0, 1280, 1024});
}

}  // namespace
