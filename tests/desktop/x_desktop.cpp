/*
 * Runs a real X display for tests. XServer starts Xvfb and a window manager as child processes and
 * supplies the display name; a Desktop connects to that name, plays mouse and key input into it,
 * and reads the outcome back through window properties and screen grabs. A Desktop holds two
 * connections: dpy_ carries the requests and trip_ receives the events that show a round trip was
 * answered. After input, Settle uses those round trips to wait until the window manager and the
 * programs have caught up. Waiting time is booked in one shared WaitLedger, where only the
 * outermost of nested waits counts.
 */
#include "tests/desktop/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#ifdef QX_DESKTOP_RANDR
#include <X11/extensions/Xrandr.h>
#endif
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace qx::desktop {

// ---- geometry and pixels --------------------------------------------------------------

Rect Rect::Intersect(const Rect& o) const {
  const int l = std::max(x, o.x), t = std::max(y, o.y);
  const int r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
  // Clamping keeps the size from going negative when the two do not meet: (0,0 10x10) with (20,5
  // 10x10) gives l=20, r=10, b=10 and so (20,5 0x5).
  return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

std::string Rect::Text() const {
  std::ostringstream s;
  s << "(" << x << "," << y << " " << w << "x" << h << ")";
  return s.str();
}

// The area is clipped to the image first, so the result can be smaller than asked and its pixel
// (0,0) is the clipped corner. On a 100x100 image, (-5,0 20x10) yields a 15x10 picture.
Image Image::Crop(const Rect& r0) const {
  const Rect r = r0.Intersect({0, 0, w_, h_});
  Image out(r.w, r.h);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) out.Set(x, y, At(r.x + x, r.y + y));
  return out;
}

// Returns false for an empty image, a file that cannot be opened or any libpng failure. A failure
// after the open leaves whatever was written at the path.
bool Image::WritePng(const std::string& path) const {
  if (Empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // With no error handler given, libpng reports an error by jumping back to this setjmp, which
  // then returns non-zero. A failure in any png call below therefore ends in this branch, which
  // frees the structs and closes the file.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w_), static_cast<png_uint_32>(h_), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(w_) * 3);
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      const std::uint32_t c = At(x, y);
      // Pixels are 0xRRGGBB and the cast keeps the low eight bits, so 0x112233 is written as 0x11,
      // 0x22, 0x33.
      row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(c >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(c >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only here, so a full disk can still turn the result into
  // false.
  return std::fclose(f) == 0;
}

// Weighted brightness from 0 to 255. The weights add up to 1000, so white gives 255, while pure
// red gives 255 * 299 / 1000 = 76 after the integer division. Bits above the red byte are masked
// off.
int Luma(std::uint32_t c) {
  return static_cast<int>((((c >> 16) & 0xff) * 299 + ((c >> 8) & 0xff) * 587 + (c & 0xff) * 114) / 1000);
}

// Counts each exact colour inside the clipped area. With 70 white and 30 black pixels,
// DominantShare is 0.7, BlackShare 0.3 and Distinct 2. An area outside the image returns the
// default AreaColours.
AreaColours ColoursOf(const Image& img, const Rect& r0) {
  const Rect r = r0.Intersect({0, 0, img.Width(), img.Height()});
  AreaColours out;
  if (r.Empty()) return out;
  std::unordered_map<std::uint32_t, int> counts;
  int black = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) {
      const std::uint32_t c = img.At(x, y);
      ++counts[c];
      // Only the exact value 0 counts as black; a very dark grey does not.
      if (c == 0) ++black;
    }
  int best = 0;
  // The map has no fixed order, so when two colours tie for the highest count either may be
  // reported as Dominant. The share is the same for both.
  for (const auto& [c, n] : counts)
    if (n > best) best = n, out.Dominant = c;
  const double all = static_cast<double>(r.w) * r.h;
  out.DominantShare = best / all;
  out.BlackShare = black / all;
  out.Distinct = static_cast<int>(counts.size());
  return out;
}

// Compares only the part of the area that lies inside both images, so pictures of different sizes
// can be passed. 3 differing pixels in a 10x10 area give 0.03.
double DifferingShare(const Image& a, const Image& b, const Rect& r0) {
  const Rect r = r0.Intersect({0, 0, std::min(a.Width(), b.Width()), std::min(a.Height(), b.Height())});
  // No common area counts as no difference, which also avoids dividing by zero. WaitStill would
  // take such an area as still at once.
  if (r.Empty()) return 0.0;
  long differ = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x)
      if (a.At(x, y) != b.At(x, y)) ++differ;
  return static_cast<double>(differ) / (static_cast<double>(r.w) * r.h);
}

// Polls cond about every 50 ms. The condition is tested before the clock, so it runs at least once
// even with a zero timeout, and false is returned only after a test that failed. The call can
// overrun the timeout by one sleep and the time cond itself takes.
bool WaitFor(const std::function<bool()>& cond, Clock::duration timeout, const char* file, int line) {
  WaitLedger::Scope scope("WaitFor", file, line, timeout);
  const auto end = Clock::now() + timeout;
  for (;;) {
    if (cond()) return true;
    if (Clock::now() >= end) {
      scope.RanToLimit();
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
}

// ---- the wait ledger ---------------------------------------------------------------------

WaitLedger& WaitLedger::Get() {
  static WaitLedger ledger;
  return ledger;
}

// Clears the totals but leaves depth_ alone, because a scope that is still open will count it down
// when it ends.
void WaitLedger::Reset() {
  waited_ = input_ = {};
  limits_.clear();
  byKind_.clear();
}

// The scope that finds depth_ at 0 is the outer one and the only one to book time. When WaitStill
// calls Settle, the round trips inside open scopes of their own, and without this rule their time
// would be added twice.
WaitLedger::Scope::Scope(const char* kind, const char* file, int line, Clock::duration limit)
    : kind_(kind), file_(file), line_(line), limit_(limit), start_(Clock::now()),
      outer_(WaitLedger::Get().depth_++ == 0) {}

WaitLedger::Scope::~Scope() {
  WaitLedger& l = WaitLedger::Get();
  // Counted down for inner scopes too, before the early return; otherwise no later scope would
  // ever be the outer one again.
  --l.depth_;
  if (!outer_) return;
  const Clock::duration d = Clock::now() - start_;
  l.waited_ += d;
  // Per kind, first is the summed time and second the number of waits.
  auto& k = l.byKind_[kind_];
  k.first += d;
  ++k.second;
}

void WaitLedger::Scope::RanToLimit() {
  if (!outer_) return;
  std::string where = file_;
  if (const auto slash = where.rfind('/'); slash != std::string::npos) where = where.substr(slash + 1);
  WaitLedger::Get().limits_.push_back({kind_, where + ":" + std::to_string(line_), limit_});
}

// ---- processes -------------------------------------------------------------------------

namespace {

// Builds the null-terminated array that execvp expects. The pointers borrow the strings of v, so v
// must stay alive and unchanged as long as the result is used.
std::vector<char*> CStrings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Forks and runs argv with the extra environment; keepFd stays open in the child.
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
          const std::string& dir, int keepFd) {
  // Built before the fork, so the child already has its copy of the array.
  std::vector<char*> args = CStrings(argv);
  // Taken before the fork so the child can tell whether its parent is still the same process.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child dies with the test program, whatever ends it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after the prctl call. If the parent was gone
    // before that, the child has a new parent by now and must end by itself.
    if (getppid() != parent) _exit(127);
    setpgid(0, 0);
    // putenv keeps the pointer instead of copying. The strings live in the child's copy of env,
    // which lasts until execvp replaces the process.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    // The directory changes before the log is opened, so a relative log path is resolved inside
    // dir.
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    const int out = open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    // Keeps the child from holding the test's own descriptors, such as its X connections or a pipe
    // end whose closing the test waits for.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keepFd) close(fd);
    execvp(args[0], args.data());
    // Reached only when execvp fails. The parent sees it as exit status 127, and _exit skips the
    // exit handlers copied from the test program.
    _exit(127);
  }
  // Both sides set the group, since either may run first after the fork. Child::Stop signals the
  // group by -pid and needs it to exist by then.
  setpgid(pid, pid);
  return pid;
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
             const std::string& dir)
    : pid_(Spawn(argv, env, log, dir, -1)) {}

// Ends the process this object holds before taking over the other one. The source gets pid -1, so
// the process has one owner.
Child& Child::operator=(Child&& o) noexcept {
  if (this != &o) {
    Stop();
    pid_ = o.pid_;
    ended_ = o.ended_;
    status_ = o.status_;
    o.pid_ = -1;
  }
  return *this;
}

// Asks without blocking, and reaps the process if it has ended. The pid is dropped at that moment,
// because the system may give the number to another process, and the wait status is kept for
// HowItEnded.
bool Child::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    ended_ = true;
    status_ = status;
    return false;
  }
  return true;
}

// Says something only about an end that Running noticed. It is empty while the process runs, and
// also after Stop had to end it.
std::string Child::HowItEnded() const {
  if (!ended_) return {};
  if (WIFEXITED(status_)) return "exit status " + std::to_string(WEXITSTATUS(status_));
  if (WIFSIGNALED(status_))
    return "signal " + std::to_string(WTERMSIG(status_)) + " (" + strsignal(WTERMSIG(status_)) + ")";
  return "wait status " + std::to_string(status_);
}

// Asks politely with SIGTERM, waits up to 3 seconds, then kills and reaps with a blocking wait.
// Does nothing if the process was already reaped, and the record of how it ended is then kept.
void Child::Stop() {
  if (pid_ <= 0) return;
  ended_ = false;
  // The negative pid addresses the whole process group, which includes helpers the process started
  // and left in its group.
  kill(-pid_, SIGTERM);
  kill(pid_, SIGTERM);
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 3s);
  if (!ended) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

// ---- the X server ----------------------------------------------------------------------

XServer::XServer(int width, int height, const std::string& logDir) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The write end of the pipe is the one descriptor Spawn leaves open, as Xvfb is told its number.
  // With -noreset the server keeps its state when its last client disconnects.
  Child server = Child::Adopt(Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"},
                                    {}, logDir + "/xvfb.log", "", fds[1]));
  // The test must not keep a write end itself. With it closed, a server that dies makes read
  // return 0 and the loop ends at once instead of using up the 20 seconds.
  close(fds[1]);
  std::string number;
  const auto end = Clock::now() + 20s;
  while (Clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    // Waits in slices of 200 ms so the deadline is looked at between them. The number may arrive
    // in pieces and is complete at the newline.
    if (poll(&p, 1, 200) > 0) {
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (number.empty()) throw std::runtime_error("Xvfb did not start (is it installed? see " + logDir + "/xvfb.log)");
  // The server writes a line such as "99" and a newline; with the line end stripped, the display
  // name is ":99".
  name_ = ":" + number;
  server_ = std::move(server);
}

// The window manager is a client of the server, so it goes first; the other way round it would
// lose its connection while running.
XServer::~XServer() {
  wm_.Stop();
  server_.Stop();
}

// Returns once the window manager has set its check property on the root window, and throws if
// that takes over 15 seconds or the process is gone by then. The Desktop used for looking is
// closed on return.
void XServer::StartWindowManager(const std::string& wm, const std::string& logDir) {
  wm_ = Child({wm}, {"DISPLAY=" + name_}, logDir + "/" + wm + ".log");
  // A window manager announces itself on the root window.
  Desktop d(name_);
  const Atom check = XInternAtom(d.Dpy(), "_NET_SUPPORTING_WM_CHECK", False);
  const bool up = WaitFor(
      [&] {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(d.Dpy(), d.Root(), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                                              &after, &data) == Success &&
                           n == 1;
        if (data) XFree(data);
        return found;
      },
      15s);
  // Running is asked as well, since the property alone does not show that the process is still
  // alive.
  if (!up || !wm_.Running()) throw std::runtime_error(wm + " did not start (see " + logDir + "/" + wm + ".log)");
}

// ---- the client connection ---------------------------------------------------------------

namespace {
// Xlib's default handler ends the whole program on an error. With this one a failed request shows
// only in the return value of the call, which is why the queries below test theirs. The handler
// applies to the process, not to one connection.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

Desktop::Desktop(const std::string& displayName) {
  dpy_ = XOpenDisplay(displayName.c_str());
  if (!dpy_) throw std::runtime_error("cannot open display " + displayName);
  root_ = DefaultRootWindow(dpy_);
  // Windows come and go under the test; a request on a gone one is no fault of the test.
  XSetErrorHandler(IgnoreXErrors);
  int ev = 0, err = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor))
    throw std::runtime_error("the X server has no XTest extension");
  // A connection of its own keeps the events of the round trips out of the queue of dpy_, and
  // WaitEvent can drain it freely.
  trip_ = XOpenDisplay(displayName.c_str());
  if (!trip_) throw std::runtime_error("cannot open a second connection to " + displayName);
}

Desktop::~Desktop() {
  if (trip_) XCloseDisplay(trip_);
  if (dpy_) XCloseDisplay(dpy_);
}

// ---- round trips -------------------------------------------------------------------------

bool Desktop::WaitEvent(const std::function<bool(const XEvent&)>& match, Clock::duration timeout) const {
  const auto end = Clock::now() + timeout;
  const int fd = ConnectionNumber(trip_);
  for (;;) {
    // The queue is emptied before polling, because events Xlib has already read no longer make the
    // socket readable and poll would sleep past them.
    while (XPending(trip_)) {
      XEvent e;
      XNextEvent(trip_, &e);
      if (match(e)) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
  }
}

// Finds out whether the window manager has worked through its events by asking for something it
// must answer: the frame extents of a small probe window that is never mapped. The answer arrives
// as a property change on the probe. Without a window manager there is nothing to wait for and the
// result is true.
bool Desktop::WindowManagerRoundTrip(Clock::duration timeout) const {
  if (!ManagerCheckWindow()) return true;
  WaitLedger::Scope scope("WindowManagerRoundTrip", __FILE__, __LINE__, timeout);
  const Window root = DefaultRootWindow(trip_);
  XSetWindowAttributes a{};
  // Selected when the window is created, so the property change cannot come before the test
  // listens for it.
  a.event_mask = PropertyChangeMask;
  const Window probe = XCreateWindow(trip_, root, -10, -10, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWEventMask, &a);
  const Atom extents = XInternAtom(trip_, "_NET_FRAME_EXTENTS", False);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = probe;
  e.xclient.message_type = XInternAtom(trip_, "_NET_REQUEST_FRAME_EXTENTS", False);
  e.xclient.format = 32;
  XSendEvent(trip_, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XFlush(trip_);
  const bool answered = WaitEvent(
      [&](const XEvent& ev) {
        return ev.type == PropertyNotify && ev.xproperty.window == probe && ev.xproperty.atom == extents;
      },
      timeout);
  XDestroyWindow(trip_, probe);
  // Makes sure the probe is gone on the server before the caller lists windows again.
  XSync(trip_, False);
  if (!answered) scope.RanToLimit();
  return answered;
}

// Pings the program twice; the second ping leaves only after the first was answered. False means
// the window does not exist or a ping went unanswered for the whole timeout, which applies to each
// ping separately.
bool Desktop::ProgramRoundTrip(Window programWindow, Clock::duration timeout) const {
  if (!Exists(programWindow)) return false;
  WaitLedger::Scope scope("ProgramRoundTrip", __FILE__, __LINE__, timeout);
  const Window root = DefaultRootWindow(trip_);
  // The program answers a ping to the root window, for the window manager,
  // under the masks of a window manager's selection (the toolkit's answer
  // goes to StructureNotify listeners); the test listens there for the time
  // of the trip.
  XSelectInput(trip_, root, StructureNotifyMask | SubstructureNotifyMask);
  const Atom protocols = XInternAtom(trip_, "WM_PROTOCOLS", False), ping = XInternAtom(trip_, "_NET_WM_PING", False);
  static long serial = 1;
  bool answered = true;
  for (int trip = 0; trip < 2 && answered; ++trip) {
    // Each ping carries a fresh number, and the answer must bring it back. A late answer to an
    // earlier ping that timed out is not mistaken for this one.
    const long mark = ++serial;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = programWindow;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping);
    e.xclient.data.l[1] = mark;
    e.xclient.data.l[2] = static_cast<long>(programWindow);
    XSendEvent(trip_, programWindow, False, NoEventMask, &e);
    XFlush(trip_);
    answered = WaitEvent(
        [&](const XEvent& ev) {
          return ev.type == ClientMessage && ev.xclient.message_type == protocols &&
                 static_cast<Atom>(ev.xclient.data.l[0]) == ping && ev.xclient.data.l[1] == mark;
        },
        timeout);
  }
  XSelectInput(trip_, root, NoEventMask);
  // After the listening stops, True discards the events still queued, so none of them reaches the
  // next round trip.
  XSync(trip_, True);
  if (!answered) scope.RanToLimit();
  return answered;
}

// Returns one window for each client that supports the ping, looking at the children of the root
// and one level below them.
std::vector<Window> Desktop::PingableWindows() const {
  const Atom ping = XInternAtom(dpy_, "_NET_WM_PING", False);
  auto pings = [&](Window w) {
    Atom* protocols = nullptr;
    int n = 0;
    bool has = false;
    if (XGetWMProtocols(dpy_, w, &protocols, &n)) {
      has = std::find(protocols, protocols + n, ping) != protocols + n;
      XFree(protocols);
    }
    return has;
  };
  // (A window's id carries its client's number in its top bits.)
  std::vector<Window> out;
  std::vector<unsigned long> clients;
  auto take = [&](Window w) {
    // Windows of one client share the bits above the low 21: 0x400003 and 0x400010 both give 2,
    // while 0x600001 gives 3. One ping per client is enough, so later windows with the same number
    // are skipped.
    const unsigned long client = w >> 21;
    if (std::find(clients.begin(), clients.end(), client) != clients.end() || !pings(w)) return false;
    clients.push_back(client);
    out.push_back(w);
    return true;
  };
  Window rootRet = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, root_, &rootRet, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    if (take(children[i])) continue;
    // A window manager's frame holds the client window.
    Window* inner = nullptr;
    unsigned m = 0;
    if (XQueryTree(dpy_, children[i], &rootRet, &parent, &inner, &m))
      for (unsigned j = 0; j < m; ++j) take(inner[j]);
    if (inner) XFree(inner);
  }
  if (children) XFree(children);
  return out;
}

// Returns true only if every trip was answered. The timeout limits each answer, not the whole
// call, so with several silent programs it can take several times as long.
bool Desktop::Settle(Clock::duration timeout) const {
  XSync(dpy_, False);
  // Input may reach a program through the window manager (its frame's
  // boxes) and the program's answer may go back through it (a window it
  // maps): both, twice.
  bool answered = true;
  for (int turn = 0; turn < 2; ++turn) {
    // The trip stands before the && so that it still runs after an earlier one failed. The windows
    // are listed anew in each turn, since the first turn may have mapped or closed some.
    answered = WindowManagerRoundTrip(timeout) && answered;
    for (Window w : PingableWindows()) answered = ProgramRoundTrip(w, timeout) && answered;
  }
  return answered;
}

Rect Desktop::Screen() const {
  // (Xlib's own record of the screen's size keeps the size it first had.)
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(dpy_, root_, &root, &x, &y, &w, &h, &border, &depth))
    return {0, 0, DisplayWidth(dpy_, DefaultScreen(dpy_)), DisplayHeight(dpy_, DefaultScreen(dpy_))};
  return {0, 0, static_cast<int>(w), static_cast<int>(h)};
}

// Makes the screen exactly this size by giving the first output a mode of that size. On failure it
// returns false and puts the reason in why.
bool Desktop::SetScreenSize(int width, int height, std::string& why) {
#ifdef QX_DESKTOP_RANDR
  int event = 0, error = 0, major = 0, minor = 0;
  // Version 1.2 becomes 1 * 100 + 2 = 102, so a plain number comparison covers both parts.
  if (!XRRQueryExtension(dpy_, &event, &error) || !XRRQueryVersion(dpy_, &major, &minor) ||
      major * 100 + minor < 102) {
    why = "the X server offers no RandR 1.2";
    return false;
  }
  XRRScreenResources* res = XRRGetScreenResources(dpy_, root_);
  if (!res || res->ncrtc < 1 || res->noutput < 1) {
    if (res) XRRFreeScreenResources(res);
    why = "the X server's RandR shows no output";
    return false;
  }
  const RRCrtc crtc = res->crtcs[0];
  RROutput output = res->outputs[0];
  // The output's mode of that size, made where it has none.
  RRMode mode = 0;
  for (int i = 0; i < res->nmode; ++i)
    if (static_cast<int>(res->modes[i].width) == width && static_cast<int>(res->modes[i].height) == height)
      mode = res->modes[i].id;
  if (!mode) {
    std::string name = std::to_string(width) + "x" + std::to_string(height);
    XRRModeInfo info{};
    info.width = static_cast<unsigned>(width);
    info.height = static_cast<unsigned>(height);
    // The mode has no blanking, so its totals equal the visible size and 60 * width * height is 60
    // frames a second: 800x600 needs 28800000.
    info.dotClock = 60ul * static_cast<unsigned long>(width) * static_cast<unsigned long>(height);
    info.hSyncStart = info.hSyncEnd = info.hTotal = info.width;
    info.vSyncStart = info.vSyncEnd = info.vTotal = info.height;
    info.name = name.data();
    info.nameLength = static_cast<unsigned>(name.size());
    mode = XRRCreateMode(dpy_, root_, &info);
    XRRAddOutputMode(dpy_, output, mode);
    XSync(dpy_, False);
    XRRFreeScreenResources(res);
    // Read again because setMode passes these resources to the server, and the list fetched
    // earlier is from before the new mode.
    res = XRRGetScreenResources(dpy_, root_);
  }
  const Rect now = Screen();
  // (A screen is never smaller than its output's mode: a smaller size takes
  // the mode first, a larger one the size first; 96 dots an inch.)
  const auto setSize = [&] {
    // The last two values are millimetres: 1920 dots at 96 an inch are 20 inches, and 1920 * 254 /
    // 960 = 508.
    XRRSetScreenSize(dpy_, root_, width, height, width * 254 / 960, height * 254 / 960);
  };
  const auto setMode = [&] {
    return XRRSetCrtcConfig(dpy_, res, crtc, CurrentTime, 0, 0, mode, RR_Rotate_0, &output, 1);
  };
  Status status = RRSetConfigSuccess;
  if (width <= now.w && height <= now.h) {
    status = setMode();
    if (status == RRSetConfigSuccess) setSize();
  } else {
    setSize();
    XSync(dpy_, False);
    status = setMode();
  }
  XSync(dpy_, False);
  XRRFreeScreenResources(res);
  if (status != RRSetConfigSuccess) {
    why = "the X server refused the mode " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  // Asks the server for the real size instead of relying on the status alone.
  if (Screen().w != width || Screen().h != height) {
    why = "the screen stays " + Screen().Text();
    return false;
  }
  return true;
#else
  (void)width, (void)height;
  why = "the desktop test was built without RandR (libxrandr-dev)";
  return false;
#endif
}

Window Desktop::TransientFor(Window w) const {
  Window owner = 0;
  if (!XGetTransientForHint(dpy_, w, &owner)) return 0;
  return owner;
}

// Walks from the focused window up through its parents until it meets w or the root. A focus of
// none or PointerRoot belongs to no window and gives false.
bool Desktop::HasInputFocus(Window w) const {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  // (The focus may sit on a window inside it.)
  for (Window at = focus; at != 0 && at != PointerRoot && at != root_;) {
    if (at == w) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy_, at, &root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    at = parent;
  }
  return false;
}

std::string Desktop::NameOf(Window w) const {
  const Atom netName = XInternAtom(dpy_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  // The length is counted in units of four bytes, so up to 4096 bytes of the name are read. A
  // window without a UTF-8 name falls through to the older WM_NAME below.
  if (XGetWindowProperty(dpy_, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success &&
      data && n > 0)
    out.assign(reinterpret_cast<char*>(data), n);
  if (data) XFree(data);
  if (!out.empty()) return out;
  char* name = nullptr;
  if (XFetchName(dpy_, w, &name) && name) {
    out = name;
    XFree(name);
  }
  return out;
}

// Returns the names of the atoms stored in the property, or an empty list if it is missing or
// holds another type.
std::vector<std::string> Desktop::AtomsOf(Window w, const std::string& property) const {
  const Atom name = XInternAtom(dpy_, property.c_str(), False);
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<std::string> out;
  if (XGetWindowProperty(dpy_, w, name, 0, 64, False, XA_ATOM, &type, &format, &n, &after, &data) == Success && data &&
      format == 32)
    for (unsigned long i = 0; i < n; ++i) {
      // Xlib delivers 32-bit property items as an array of long, which is 8 bytes an item on
      // 64-bit systems. Reading through Atom matches that, while a 4-byte type would not.
      char* atom = XGetAtomName(dpy_, reinterpret_cast<Atom*>(data)[i]);
      if (!atom) continue;
      out.emplace_back(atom);
      XFree(atom);
    }
  if (data) XFree(data);
  return out;
}

std::string Desktop::WindowTypeOf(Window w) const {
  const std::vector<std::string> types = AtomsOf(w, "_NET_WM_WINDOW_TYPE");
  return types.empty() ? std::string() : types.front();
}

bool Desktop::Exists(Window w) const {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy_, w, &a) != 0;
}

bool Desktop::Viewable(Window w) const {
  XWindowAttributes a;
  // IsViewable also requires every ancestor to be mapped, so a window inside an unmapped frame
  // does not count.
  return XGetWindowAttributes(dpy_, w, &a) != 0 && a.map_state == IsViewable;
}

// The window's own area in root coordinates, without the frame. It is translated because a.x and
// a.y are relative to the parent, which may be a frame. A window that is gone gives the default
// Rect.
Rect Desktop::RootRectOf(Window w) const {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy_, w, &a)) return {};
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(dpy_, w, root_, 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

Rect Desktop::FrameRectOf(Window w) const {
  Rect r = RootRectOf(w);
  const Atom name = XInternAtom(dpy_, "_NET_FRAME_EXTENTS", False);
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy_, w, name, 0, 4, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
      data && format == 32 && n == 4) {
    const long* e = reinterpret_cast<const long*>(data);  // left, right, top, bottom
    // Grows the client area by the frame: (100,120 800x600) with extents 4, 4, 24, 4 becomes
    // (96,96 808x628). Without the property the client area is returned as it is.
    r = {r.x - static_cast<int>(e[0]), r.y - static_cast<int>(e[2]), r.w + static_cast<int>(e[0] + e[1]),
         r.h + static_cast<int>(e[2] + e[3])};
  }
  if (data) XFree(data);
  return r;
}

// The window a window manager names on the root to say that it runs: a
// named, mapped 1x1 window of its own, never one of the program's.
Window Desktop::ManagerCheckWindow() const {
  const Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  Window out = 0;
  if (XGetWindowProperty(dpy_, root_, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
      data && n == 1 && format == 32)
    out = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return out;
}

// Adds viewable windows with a name, bottom to top as XQueryTree lists them, a parent before its
// children. An unmapped window is passed over with all that lies in it, and so is skip. Starting
// at the root, the search reaches three levels down.
void Desktop::CollectNamed(Window w, std::vector<Window>& out, Window skip) const {
  Window rootRet = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, w, &rootRet, &parent, &children, &n)) return;
  for (unsigned i = 0; i < n; ++i) {
    const Window c = children[i];
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, c, &a) || a.map_state != IsViewable) continue;
    if (c == skip) continue;
    if (!NameOf(c).empty()) out.push_back(c);
    // Client windows lie one or two levels below a window manager's frames.
    if (w == root_ || parent == root_) CollectNamed(c, out, skip);
  }
  if (children) XFree(children);
}

std::vector<Window> Desktop::NamedWindows() const {
  std::vector<Window> out;
  CollectNamed(root_, out, ManagerCheckWindow());
  return out;
}

// Finds popups by what the server knows: viewable children of the root that bypass the window
// manager through override_redirect.
std::vector<Window> Desktop::Popups() const {
  std::vector<Window> out;
  Window rootRet = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, root_, &rootRet, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, children[i], &a) || a.map_state != IsViewable || !a.override_redirect) continue;
    // Popup menus, whatever type they carry; not the tooltips, nor a window
    // manager's own hidden windows.
    if (a.width < 5 || a.height < 5 || a.x + a.width <= 0 || a.y + a.height <= 0) continue;
    const std::string type = WindowTypeOf(children[i]);
    if (type.find("TOOLTIP") == std::string::npos && type.find("NOTIFICATION") == std::string::npos)
      out.push_back(children[i]);
  }
  if (children) XFree(children);
  return out;
}

std::optional<Window> Desktop::FindNamed(const std::function<bool(const std::string&)>& match) const {
  std::optional<Window> found;
  // The topmost match wins.
  for (Window w : NamedWindows())
    if (match(NameOf(w))) found = w;
  return found;
}

// Returns nothing if no window matched in time. The caller's file and line are passed on, so the
// ledger names the place in the test.
std::optional<Window> Desktop::WaitNamed(const std::function<bool(const std::string&)>& match,
                                         Clock::duration timeout, const char* file, int line) const {
  std::optional<Window> found;
  WaitFor(
      [&] {
        found = FindNamed(match);
        return found.has_value();
      },
      timeout, file, line);
  return found;
}

std::optional<Window> Desktop::WaitNamed(const std::string& exact, Clock::duration timeout, const char* file,
                                         int line) const {
  return WaitNamed([&](const std::string& n) { return n == exact; }, timeout, file, line);
}

// Gone means no longer viewable, so an unmapped or iconified window satisfies it as well as a
// destroyed one.
bool Desktop::WaitGone(Window w, Clock::duration timeout, const char* file, int line) const {
  return WaitFor([&] { return !Viewable(w); }, timeout, file, line);
}

std::string Desktop::WindowList() const {
  std::ostringstream s;
  for (Window w : NamedWindows()) {
    // Zeroed because the window may vanish after it was listed; the query then fails and leaves
    // the attributes untouched.
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, w, &a);
    // The stream stays in hex until told otherwise, so each id is followed by std::dec.
    s << "  0x" << std::hex << w << std::dec << " \"" << NameOf(w) << "\" " << RootRectOf(w).Text() << " "
      << WindowTypeOf(w) << (a.override_redirect ? " override-redirect" : "");
    if (const Window owner = TransientFor(w)) s << " transient for 0x" << std::hex << owner << std::dec;
    s << "\n";
  }
  for (Window w : Popups()) s << "  popup 0x" << std::hex << w << std::dec << " " << RootRectOf(w).Text() << "\n";
  return s.str();
}

// ---- input -------------------------------------------------------------------------------

// Each input action ends once the window manager and the programs on the
// screen have taken it (Settle), so the next acts on what it did.

namespace {

// A button or key held down as a hand holds it, before it is let go.
void InputPause(Clock::duration d) {
  std::this_thread::sleep_for(d);
  // Booked apart from the waits, since this time is spent on purpose and not on an answer.
  WaitLedger::Get().AddInputPause(d);
}

}  // namespace

// Presses a button so that it cannot be read as the second half of a double click. Only the same
// button within 8 pixels in both directions counts as near. If the last such press was 120 ms ago,
// it waits 380 ms first.
void Desktop::PressApart(unsigned button) {
  // Longer than the double-click time of the toolkit (400 ms) and of the
  // window managers the test runs under.
  constexpr auto kDoubleClickTime = 500ms;
  const bool near = std::abs(pointerX_ - lastPress_.x) <= 8 && std::abs(pointerY_ - lastPress_.y) <= 8;
  const auto since = Clock::now() - lastPress_.at;
  if (near && button == lastPress_.button && since < kDoubleClickTime) InputPause(kDoubleClickTime - since);
  XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
  lastPress_ = {Clock::now(), pointerX_, pointerY_, button};
}

void Desktop::MoveTo(int x, int y) {
  // PressApart compares positions by this record, so the pointer has to be moved through this
  // method for the record to be true.
  pointerX_ = x;
  pointerY_ = y;
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
  XSync(dpy_, False);
  Settle();
}

void Desktop::Click(int x, int y, unsigned button) {
  MoveTo(x, y);
  PressApart(button);
  // Sends the press out before the pause. Left in Xlib's buffer, it would reach the server
  // together with the release, and the button would not be seen held.
  XSync(dpy_, False);
  InputPause(40ms);
  XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
  XSync(dpy_, False);
  Settle();
}

// Press and release go out together with no time between them, and the method returns after a
// fixed 60 ms without Settle. A caller can therefore look at the screen before the programs have
// finished with the click.
void Desktop::QuickClick(int x, int y, unsigned button) {
  MoveTo(x, y);
  PressApart(button);
  XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
  XSync(dpy_, False);
  std::this_thread::sleep_for(60ms);
}

void Desktop::Click(int x, int y, unsigned button, const std::vector<std::string>& modifiers) {
  std::vector<KeyCode> mods;
  for (const std::string& m : modifiers) mods.push_back(XKeysymToKeycode(dpy_, XStringToKeysym(m.c_str())));
  for (KeyCode m : mods) XTestFakeKeyEvent(dpy_, m, True, CurrentTime);
  XSync(dpy_, False);
  // The programs take the modifiers before the click starts.
  Settle();
  Click(x, y, button);
  // Let go in the reverse order of pressing, as nested keys are.
  for (auto it = mods.rbegin(); it != mods.rend(); ++it) XTestFakeKeyEvent(dpy_, *it, False, CurrentTime);
  XSync(dpy_, False);
  Settle();
}

// Leaves the button down. Release ends it, and MoveTo calls in between make a drag.
void Desktop::Press(unsigned button) {
  PressApart(button);
  XSync(dpy_, False);
  Settle();
}

void Desktop::Release(unsigned button) {
  XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
  XSync(dpy_, False);
  Settle();
}

void Desktop::DoubleClick(int x, int y) {
  MoveTo(x, y);
  for (int i = 0; i < 2; ++i) {
    // Only the first press keeps its distance from earlier clicks. The second skips PressApart,
    // whose wait would pull the pair apart; it follows about 60 ms after the first, from the 20 ms
    // hold and the 40 ms gap.
    if (i == 0)
      PressApart(1);
    else
      XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XSync(dpy_, False);
    InputPause(20ms);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
    InputPause(40ms);
  }
  Settle();
}

// Presses and releases one key with its modifiers around it. A keysym that the keyboard lacks is
// first bound to a free keycode, and that binding stays in place afterwards.
void Desktop::Key(const std::string& keysym, const std::vector<std::string>& modifiers) {
  std::vector<KeyCode> mods;
  for (const std::string& m : modifiers) mods.push_back(XKeysymToKeycode(dpy_, XStringToKeysym(m.c_str())));
  const KeySym sym = XStringToKeysym(keysym.c_str());
  KeyCode code = XKeysymToKeycode(dpy_, sym);
  if (code == 0 && sym != NoSymbol) {
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(dpy_, &low, &high);
    if (KeySym* map = XGetKeyboardMapping(dpy_, static_cast<KeyCode>(low), high - low + 1, &per)) {
      // Searches from the highest keycode down for one without any symbol. The table holds per
      // symbols for each keycode, starting at low: with low 8 and per 7, keycode 10 starts at
      // index 14.
      for (int k = high; k >= low && code == 0; --k) {
        const KeySym* syms = map + static_cast<std::ptrdiff_t>(k - low) * per;
        if (std::all_of(syms, syms + per, [](KeySym s) { return s == NoSymbol; })) {
          // The symbol is set for the plain and the shifted level, so the key gives the same
          // result with Shift held.
          KeySym both[2] = {sym, sym};
          XChangeKeyboardMapping(dpy_, k, 2, both, 1);
          XSync(dpy_, False);
          code = static_cast<KeyCode>(k);
        }
      }
      XFree(map);
    }
    // Lets the programs take in the changed keyboard mapping before the key arrives.
    Settle();
  }
  // Thrown before any key goes down, so no modifier is left held.
  if (code == 0) throw std::runtime_error("no key for " + keysym);
  for (KeyCode m : mods) XTestFakeKeyEvent(dpy_, m, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XSync(dpy_, False);
  InputPause(30ms);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  for (auto it = mods.rbegin(); it != mods.rend(); ++it) XTestFakeKeyEvent(dpy_, *it, False, CurrentTime);
  XSync(dpy_, False);
  Settle();
}

// Holds the key down until KeyUp is called with the same keysym.
void Desktop::KeyDown(const std::string& keysym) {
  XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XStringToKeysym(keysym.c_str())), True, CurrentTime);
  XSync(dpy_, False);
  Settle();
}

void Desktop::KeyUp(const std::string& keysym) {
  XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XStringToKeysym(keysym.c_str())), False, CurrentTime);
  XSync(dpy_, False);
  Settle();
}

// Passes each character to Key as a keysym name. That fits ASCII letters and digits, whose keysym
// name is the character itself; others have names such as space or minus and are typed by calling
// Key with that name.
void Desktop::Type(const std::string& text) {
  for (char c : text) {
    const std::string name(1, c);
    // "A" and "a" sit on the same key, so without Shift the capital would come out small.
    const bool upper = c >= 'A' && c <= 'Z';
    if (upper)
      Key(name, {"Shift_L"});
    else
      Key(name);
  }
}

namespace {

// Whether the process is stopped (held by a signal).
bool Stopped(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The state follows the program's name in brackets, which may hold blanks.
  const std::size_t close = stat.rfind(')');
  // In "7 (a b) T 1" the last bracket is at index 6 and the state at 8. T is a stop by a signal, t
  // a stop by a tracer. If the process is gone the text is empty and the answer is false.
  return close != std::string::npos && close + 2 < stat.size() && (stat[close + 2] == 'T' || stat[close + 2] == 't');
}

}  // namespace

// Holds the program still while all the keys are sent, so that it finds them queued together when
// it goes on. Returns false, with nothing typed, if the process cannot be stopped.
bool Desktop::TypeTogether(const std::string& text, int pid) {
  // Zero and negative numbers would make kill address whole process groups.
  if (pid <= 0 || kill(pid, SIGSTOP) != 0) return false;
  // The signal takes effect some time after kill returns, so the state is polled.
  const bool held = WaitFor([&] { return Stopped(pid); }, 10s);
  if (held) {
    for (char c : text) {
      const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(std::string(1, c).c_str()));
      const KeyCode shift = XKeysymToKeycode(dpy_, XStringToKeysym("Shift_L"));
      const bool upper = c >= 'A' && c <= 'Z';
      if (upper) XTestFakeKeyEvent(dpy_, shift, True, CurrentTime);
      XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
      XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
      if (upper) XTestFakeKeyEvent(dpy_, shift, False, CurrentTime);
    }
    // The server has made the key events once it answers the first round
    // trip, and has written them out to the program before the second.
    XSync(dpy_, False);
    XSync(dpy_, False);
  }
  // Sent even if the stop was never seen, so the program is not left frozen, and before Settle,
  // because a stopped program cannot answer a ping.
  kill(pid, SIGCONT);
  Settle();
  return held;
}

// ---- pixels ------------------------------------------------------------------------------

Image Desktop::Grab() const {
  const Rect s = Screen();
  XImage* x = XGetImage(dpy_, root_, 0, 0, static_cast<unsigned>(s.w), static_cast<unsigned>(s.h), AllPlanes, ZPixmap);
  if (!x) throw std::runtime_error("XGetImage of the root window failed");
  Image out(s.w, s.h);
  const unsigned long rm = x->red_mask, gm = x->green_mask, bm = x->blue_mask;
  // Counts the zero bits below the mask: 0xff0000 gives 16. A mask of 0 gives 0 and does not loop
  // forever.
  auto shift = [](unsigned long m) {
    int n = 0;
    while (m && !(m & 1)) m >>= 1, ++n;
    return n;
  };
  const int rs = shift(rm), gs = shift(gm), bs = shift(bm);
  auto rgb = [&](unsigned long p) {
    const std::uint32_t r = static_cast<std::uint32_t>((p & rm) >> rs) & 0xff;
    const std::uint32_t g = static_cast<std::uint32_t>((p & gm) >> gs) & 0xff;
    const std::uint32_t b = static_cast<std::uint32_t>((p & bm) >> bs) & 0xff;
    return (r << 16) | (g << 8) | b;
  };
  // A screen of 32-bit pixels in this machine's byte order is read row by
  // row (a grab is taken many times a second while a check waits); any
  // other through the pixel call.
  const std::uint32_t one = 1;
  // The first byte of a stored 1 is 1 only on a little-endian machine.
  const bool hostLsb = *reinterpret_cast<const unsigned char*>(&one) == 1;
  if (x->bits_per_pixel == 32 && (x->byte_order == LSBFirst) == hostLsb) {
    std::vector<std::uint32_t> row(static_cast<size_t>(s.w));
    for (int y = 0; y < s.h; ++y) {
      // Steps by bytes_per_line and not by the width, since rows may be padded.
      std::memcpy(row.data(), x->data + static_cast<size_t>(y) * static_cast<size_t>(x->bytes_per_line),
                  row.size() * sizeof(std::uint32_t));
      for (int xx = 0; xx < s.w; ++xx) out.Set(xx, y, rgb(row[static_cast<size_t>(xx)]));
    }
  } else {
    for (int y = 0; y < s.h; ++y)
      for (int xx = 0; xx < s.w; ++xx) out.Set(xx, y, rgb(XGetPixel(x, xx, y)));
  }
  XDestroyImage(x);
  return out;
}

// Returns the whole screen once two grabs in a row agree inside area. After the timeout it returns
// the last grab anyway, and only the ledger shows that the picture was still changing.
Image Desktop::WaitStill(const Rect& area, Clock::duration timeout, const char* file, int line) const {
  WaitLedger::Scope scope("WaitStill", file, line, timeout);
  const auto end = Clock::now() + timeout;
  Image last = Grab();
  for (;;) {
    // (What the programs drew before they answered is on the screen.)
    if (!Settle(timeout)) std::this_thread::sleep_for(150ms);
    Image next = Grab();
    const bool still = DifferingShare(last, next, area) == 0.0;
    last = std::move(next);
    if (still) return last;
    if (Clock::now() >= end) {
      scope.RanToLimit();
      return last;
    }
    // (Something moves on its own: a timer's or a thread's drawing.)
    std::this_thread::sleep_for(50ms);
  }
}

// Returns the very picture pred last judged, so the caller can examine or save what passed or
// failed. held may be null if the outcome does not matter.
Image Desktop::WaitPixels(const std::function<bool(const Image&)>& pred, Clock::duration timeout, bool* held,
                          const char* file, int line) const {
  Image img;
  const bool ok = WaitFor(
      [&] {
        img = Grab();
        return pred(img);
      },
      timeout, file, line);
  if (held) *held = ok;
  return img;
}

void Desktop::Sync() const { XSync(dpy_, False); }

// Asks the program to close the window, as a window manager's close button does; the program
// decides what to do. The call returns once the server has the message, so the effect has to be
// waited for, for example with WaitGone.
void Desktop::SendDeleteWindow(Window w) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy_, w, False, NoEventMask, &e);
  XSync(dpy_, False);
}

// Sends a request that the window manager carries out, so the window may still be viewable on
// return.
void Desktop::Iconify(Window w) const {
  XIconifyWindow(dpy_, w, DefaultScreen(dpy_));
  XSync(dpy_, False);
}

void Desktop::Raise(Window w) const {
  XRaiseWindow(dpy_, w);
  XSync(dpy_, False);
}

}  // namespace qx::desktop
