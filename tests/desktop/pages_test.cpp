// The desktop test: pages: the web window's links and dialogs, the start page and its links, a maximised page, a long
// form, pages from silent and late servers, a frame set over HTTP, the communications centre, the web page's
// specification form, the start page's keys after every road that shows one of its pages.
#include "tests/desktop/desktop_fixture.h"
#include "tests/net/loopback_site.h"

namespace {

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
    const std::optional<Window> menu = WaitNewPopup();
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
  // The rows of the page's painted caption (top, and the first row below
  // it): the tinted rows at its top, read three quarters across, where its
  // shading has left black behind.
  static std::pair<int, int> CaptionRows(const Image& img, const Rect& r) {
    const int x = r.x + r.w * 3 / 4;
    int top = r.y;
    while (top < r.y + 60 && Neutral(img.At(x, top))) ++top;
    int bottom = top;
    while (bottom < r.y + 60 && !Neutral(img.At(x, bottom))) ++bottom;
    return {top, bottom};
  }
};

// ---- the start page's links, from a copy of the build ------------------------------------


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

// ---- a document view that its project opens maximised ---------------------------------

// The sample application whose project marks the index page "Maximize": the
// page opens maximised over the screen, and the Space key gives it back its
// place.
class MaximizedPage : public ProgramPerTest {};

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

// ---- a page from a server that never answers, then Exit ------------------------------------

// A socket on 127.0.0.1 listening at a port the system picks (Port); Port
// stays 0 where it could not be made to listen (the socket, if one was
// made, is still the caller's to close).
int ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 4) != 0) return fd;
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  port = ntohs(sa.sin_port);
  return fd;
}

// A server on 127.0.0.1 that reads each request and never answers nor closes,
// until it is destroyed. It counts the connections the other side has ended.
class SilentServer {
 public:
  SilentServer() {
    listen_ = ListenOnLoopback(port_);
    if (port_ != 0) thread_ = std::thread([this] { Run(); });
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

// The sample application whose index page is a frame set: one frame is a
// page of the application, the other a page of a server that takes the
// request and never answers nor closes. The request gives up after the wait
// the network settings allow (a second here) and the frame says so. Exit
// through the closing screen then ends the program within a few seconds,
// though the connection's end can never be completed.
class PageFromASilentServer : public ProgramPerTest {};

// ---- the communications centre ---------------------------------------------------------

// The sample application whose index page links to the communications
// centre (see CentreOnTheIndexPage). The
// centre runs modally over the whole screen; F1 in it brings the help window
// up above it, where it takes the clicks; its "Web Browser" asks where to go
// in a box that one Escape closes, it alone; the web windows its "Web
// Browser", "Home" and "News" open come up above it and take the clicks; one
// Escape then closes the centre, and it alone.
class CommunicationsCentre : public CentreOnTheIndexPage {
 protected:
  static void SetUpTestSuite() { StartWithTheCentresLink("centre"); }
};

// ---- a menu opened while the index page waits for its server stays the user's ---------------


// A server on 127.0.0.1 that answers each request with a small page after a
// wait, then closes. It counts the requests it took and the answers it sent.
class LateServer {
 public:
  explicit LateServer(std::chrono::milliseconds wait) : wait_(wait) {
    listen_ = ListenOnLoopback(port_);
    if (port_ != 0) thread_ = std::thread([this] { Run(); });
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

// The sample application whose index page holds a frame from a server that
// answers after a few seconds. The user opens the main window's File menu
// while the page waits: when the page arrives, the menu stays open, on top,
// and the keys stay with it (Down moves its highlight, Escape closes it).
class PageFromALateServer : public ProgramPerTest {};

}  // namespace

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
  const std::optional<Window> grid = WaitDataGrid();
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
  const std::optional<Window> menu = WaitNewPopup();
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
  const std::optional<Window> folderMenu = WaitNewPopup();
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
  const auto [top, bottom] = CaptionRows(img, r);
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
  if (SettleProgram(); D().Viewable(*history)) D().SendDeleteWindow(*history);
  EXPECT_TRUE(D().WaitGone(*history, 30s));
}

// F2 shows the history form as it stands: the trace of the web requests
// made since a history was last listed (none here: the list is empty), not
// the pages' titles; Escape closes it and the keys are the start page's
// again.
TEST_F(StartPage, F2ShowsTheHistoryFormAsItStands) {
  auto page = D().WaitNamed("Preface", 30s);
  ASSERT_TRUE(page) << "started without command words, the program showed no start page \"Preface\"";
  WaitPaintedWindow(*page, true);
  const Rect r = D().RootRectOf(*page);
  D().MoveTo(r.CentreX(), r.CentreY());
  ASSERT_TRUE(TakesTheKeys(page, "the start page"));
  D().Key("F2");
  auto history = D().WaitNamed("History", 30s);
  ASSERT_TRUE(history) << "F2 on the start page showed no \"History\"; windows:\n" << D().WindowList();
  ASSERT_TRUE(TakesTheKeys(history, "the history form"));
  const Rect hr = D().RootRectOf(*history);
  const Image img = WaitPaintedWindow(*history);
  const int top = ContentTop(img, hr);
  const std::vector<Rect> rows = TextRows(img, {hr.x + 4, top + 4, hr.w - 24, hr.Bottom() - top - 8});
  EXPECT_TRUE(rows.empty()) << "the history form lists " << rows.size() << " rows before any web request"
                            << Shot("start-page-f2");
  D().Key("Escape");
  if (!D().WaitGone(*history, 3s)) D().SendDeleteWindow(*history);
  EXPECT_TRUE(D().WaitGone(*history, 30s));
  EXPECT_TRUE(TakesTheKeys(page, "the start page after its history"));
}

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
    auto find = [&] {
      for (Window w : D().NamedWindows())
        if (w != *first && D().NameOf(w) != "Preface" && D().RootRectOf(w).h < 300) message = w;
      return message.has_value();
    };
    // (The first message comes; after each answer, the next is on the
    // screen once the program has taken the answer, or none comes.)
    if (round == 0)
      WaitFor(find, 30s);
    else if (D().Settle())
      find();
    if (!message) break;
    ++messages;
    const Rect mr = D().RootRectOf(*message);
    WaitPaintedWindow(*message);
    if (round == 0) Shot("start-link-failed-last-message");
    D().MoveTo(mr.CentreX(), mr.CentreY());
    D().Key("Return");
    if (SettleProgram(); D().Viewable(*message)) D().SendDeleteWindow(*message);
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

TEST_F(CommunicationsCentre, ItsHelpBoxAndPagesComeUpAboveItAndOneEscapeClosesOne) {
  // The page's command links run through the tool box: the program's start
  // settles, the tool box on the screen.
  D().WaitStill(30s);
  ASSERT_TRUE(ShownToolBox()) << "no tool box";
  D().WaitStill(30s);
  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(page) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  Shot("centre-index-page");
  const std::vector<Window> beforeCentre = D().NamedWindows();
  auto centre = OpenTheCentreByThePagesLink(*page);
  ASSERT_TRUE(centre);
  EXPECT_EQ(D().NameOf(*centre), "Communications Center");
  // Its first page, "Internet": the picture (a blue globe in a net of
  // yellow links) in the middle of the page's black panel.
  {
    const Rect cr = D().RootRectOf(*centre);
    const Image img = D().WaitStill(cr, 30s);
    const int top = ContentTop(img, cr) + 30;
    const auto picture = [](std::uint32_t c) {
      const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
      return (b > 150 && r < 120) || (r > 200 && g > 150 && b < 140);
    };
    const Rect area{cr.x + 180, top, cr.w - 180, cr.Bottom() - top};
    const std::vector<Rect> across = Clusters(img, area, true, 40, picture);
    const std::vector<Rect> down = Clusters(img, area, false, 40, picture);
    const auto widest = [](const Rect& a, const Rect& b) { return a.w < b.w; };
    const auto tallest = [](const Rect& a, const Rect& b) { return a.h < b.h; };
    ASSERT_FALSE(across.empty() || down.empty()) << "the Internet page shows no picture" << Shot("centre-internet");
    const Rect cols = *std::max_element(across.begin(), across.end(), widest);
    const Rect rows = *std::max_element(down.begin(), down.end(), tallest);
    EXPECT_GT(cols.w, 100) << Shot("centre-internet");
    // From the picture out to the panel's edges the page is black.
    const auto black = [&](int x, int y) { return Luma(img.At(x, y)) < 16; };
    const int cy = rows.CentreY(), cx = cols.CentreX();
    int l = cols.x - 1, rt = cols.Right(), t = rows.y - 1, b = rows.Bottom();
    while (l > cr.x && black(l, cy)) --l;
    while (rt < cr.Right() - 1 && black(rt, cy)) ++rt;
    while (t > top - 30 && black(cx, t)) --t;
    while (b < cr.Bottom() - 1 && black(cx, b)) ++b;
    EXPECT_LE(std::abs((cols.x - l) - (rt - cols.Right())), 8)
        << "the picture is not centred across its black panel (" << cols.x - l << " left, " << rt - cols.Right()
        << " right)" << Shot("centre-internet");
    EXPECT_LE(std::abs((rows.y - t) - (b - rows.Bottom())), 8)
        << "the picture is not centred down its black panel (" << rows.y - t << " above, " << b - rows.Bottom()
        << " below)" << Shot("centre-internet");
    EXPECT_GT(std::min(cols.x - l, rt - cols.Right()), 20) << "no black panel around the picture";
  }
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
  auto button = [&](size_t index) { ClickCentreButton(*centre, index); };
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

// The centre's buttons that open a web window ("News", "Home", "Web
// Browser" after its question) open it over the centre; the centre, clicked
// on its caption, takes the keys back and Escape closes it: the keys go to
// the web window, and Space there maximises it under the view bar, as every
// full-screen window lies under it (the windows of the centre's modal run
// no longer stand over the bar once the run is over). A key typed then
// lands in it.
TEST_F(CommunicationsCentre, AWebWindowLeftByTheCentreMaximisesUnderTheViewBar) {
  D().WaitStill(30s);
  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(page) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  struct Button {
    const char* name;
    size_t index;
    bool asks;  // its question ("New Web Browser") comes first; Escape puts it away
  };
  for (const Button& b : {Button{"News", 3, false}, Button{"Home", 2, false}, Button{"Web Browser", 0, true}}) {
    SCOPED_TRACE(b.name);
    auto centre = OpenTheCentreByThePagesLink(*page);
    ASSERT_TRUE(centre);
    std::vector<Window> known = D().NamedWindows();
    ClickCentreButton(*centre, b.index);
    if (b.asks) {
      auto box = D().WaitNamed("New Web Browser", 30s);
      ASSERT_TRUE(box) << "\"Web Browser\" asked nothing";
      WaitPaintedWindow(*box);
      known = D().NamedWindows();
      D().Key("Escape");
      ASSERT_TRUE(D().WaitGone(*box, 30s));
    }
    auto web = WaitNewWindow(known, 30s);
    ASSERT_TRUE(web) << "\"" << b.name << "\" opened no window; windows:\n" << D().WindowList();
    WaitPaintedWindow(*web);
    ASSERT_TRUE(TakesTheKeys(web, "the web window"));
    // A part of the centre the web window leaves free (its caption, else a
    // strip at its edge).
    const Rect cr = D().RootRectOf(*centre), wr = D().FrameRectOf(*web);
    std::optional<std::pair<int, int>> spot;
    for (const auto& [x, y] : {std::pair{cr.x + 300, cr.y + (WithWm() ? -10 : 8)}, std::pair{cr.x + 300, cr.y + 3},
                               std::pair{cr.x + 300, cr.Bottom() - 3}, std::pair{cr.Right() - 3, cr.CentreY()},
                               std::pair{cr.x + 2, cr.CentreY()}})
      if (!spot && y >= 0 && (x < wr.x - 2 || x >= wr.Right() + 2 || y < wr.y - 2 || y >= wr.Bottom() + 2))
        spot = std::pair{x, y};
    ASSERT_TRUE(spot) << "the web window covers the communications centre whole";
    // (A while after the web window came up: the program keeps the keys in
    // a window it just brought forward for a moment against an activation
    // the window manager hands elsewhere, as a click on a frame is.)
    std::this_thread::sleep_for(2s);
    D().MoveTo(spot->first, spot->second);
    D().Click(spot->first, spot->second);
    ASSERT_TRUE(TakesTheKeys(centre, "the communications centre clicked beside the web window"));
    D().Key("Escape");
    ASSERT_TRUE(D().WaitGone(*centre, 30s)) << "Escape did not close the communications centre";
    ASSERT_TRUE(TakesTheKeys(web, "the web window after the communications centre closed"));
    const Rect place = D().RootRectOf(*web);
    // (The bar gains a button for each web window.)
    const Rect bar = D().RootRectOf(*bar_);
    const Image barBefore = D().WaitStill(bar, 30s);
    D().Key("space");
    ASSERT_TRUE(WaitFor([&] { return D().RootRectOf(*web).Text() != place.Text(); }, 30s))
        << "Space did not maximise the web window" << Shot("web-not-maximised");
    D().WaitStill(30s);
    EXPECT_TRUE(StaysAbove(*bar_, *web, "the view bar over the maximised web window"));
    EXPECT_TRUE(Unchanged(barBefore, D().WaitStill(bar, 30s), bar.Inset(2, 2),
                          "the view bar over the maximised web window", 0.02))
        << Shot("web-over-the-bar");
    EXPECT_TRUE(KeyLandsIn(web, "Shift_L", "the maximised web window"));
    CloseByWindowManager(*web);
    ASSERT_TRUE(D().WaitGone(*web, 30s));
  }
}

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
  const std::optional<Window> menu = WaitNewPopup();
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

// ---- the start page's caption icon -------------------------------------------------------

// The start page "Preface" (the program started without command words)
// shows the program's icon at its caption's left end, as every caption
// does: light strokes on the caption's near-black left end.
TEST_F(StartPage, TheCaptionShowsTheProgramsIcon) {
  auto page = D().WaitNamed("Preface", 30s);
  ASSERT_TRUE(page) << "started without command words, the program showed no start page \"Preface\"";
  const Rect r = D().RootRectOf(*page);
  const Image img = WaitPaintedWindow(*page, true);
  const auto [top, bottom] = CaptionRows(img, r);
  ASSERT_GT(bottom - top, 8) << "the start page shows no painted caption";
  // (Inside the frame's light edge at the left.)
  const int h = bottom - top;
  const Rect icon{r.x + 6, top + 3, h - 8, h - 6};
  ShotOf("start-page-icon", img, {r.x, top, 200, bottom - top});
  // (The caption's shading is near black there: the icon's strokes are light.)
  int light = 0;
  for (int y = icon.y; y < icon.Bottom(); ++y)
    for (int x = icon.x; x < icon.Right(); ++x) light += Luma(img.At(x, y)) > 80;
  EXPECT_GE(light, 6) << "the start page's caption shows no icon at " << icon.Text();
}

// ---- a frame set over HTTP ----------------------------------------------------------------

namespace {

// A picture of one colour as a PNG file's bytes (written through a file).
std::string PngBytes(std::uint32_t colour, int side, const std::string& name) {
  Image picture(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) picture.Set(x, y, colour);
  const std::string path = g_out + "/" + name;
  if (!picture.WritePng(path)) return {};
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pixels of the colour in the area.
int PixelsOf(const Image& img, const Rect& area0, std::uint32_t colour) {
  const Rect area = area0.Intersect({0, 0, img.Width(), img.Height()});
  int n = 0;
  for (int y = area.y; y < area.Bottom(); ++y)
    for (int x = area.x; x < area.Right(); ++x) n += (img.At(x, y) & 0xFFFFFF) == colour;
  return n;
}

}  // namespace

// The index page's "World Wide Web" opens a frame set from a web site: two
// frames, one of them from a sub folder, each page with its pictures and a
// sheet. Every page, sheet and picture is asked of the site by the address
// its page gives it (the site's log shows each request) and every picture is
// drawn; a picture of the first frame that links to a big picture, clicked,
// shows the big picture in that frame, asked for once. "Home Page" then
// brings the index page back.
TEST_F(SampleApplication, AFrameSetFromTheWebShowsEveryPictureAndAPictureLinkShowsThePicture) {
  qx::test::LoopbackSite site;
  const std::vector<std::pair<std::string, std::uint32_t>> pictures = {
      {"/fs/a.png", 0xC81E1E}, {"/o.png", 0x1EC81E}, {"/fs/sub/b.png", 0x1E1EC8}, {"/fs/r.png", 0xC8C81E}};
  const std::uint32_t big = 0x0DB163;
  site.Put("/fs/frames.htm",
           "<html><head><title>Frames</title></head><frameset cols=\"50%,50%\">"
           "<frame src=\"one.htm\"><frame src=\"sub/two.htm\"></frameset></html>");
  site.Put("/fs/one.htm",
           "<html><head><link rel=stylesheet href=\"sub/s.css\"></head><body bgcolor=white>"
           "<p>One</p><p><img src=\"a.png\" width=40 height=40> <img src=\"/o.png\" width=40 "
           "height=40></p><p><a href=\"big.png\"><img src=\"a.png\" width=20 height=20 border=0></a>"
           "</p></body></html>");
  site.Put("/fs/sub/two.htm",
           "<html><body bgcolor=white><p>Two</p><img src=\"b.png\" width=40 height=40> "
           "<img src=\"../r.png\" width=40 height=40></body></html>");
  site.Put("/fs/sub/s.css", "p { margin-left: 4px }", "text/css");
  for (const auto& [path, colour] : pictures)
    site.Put(path, PngBytes(colour, 40, "over-http" + std::to_string(colour) + ".png"), "image/png");
  site.Put("/fs/big.png", PngBytes(big, 150, "over-http-big.png"), "image/png");

  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(page) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  WaitPaintedWindow(*page);
  Rect pr = D().RootRectOf(*page);
  auto menu = MenuAt(pr.CentreX(), pr.y + pr.h * 3 / 4);
  ASSERT_TRUE(menu) << "a right click on the index page opened no menu";
  ChooseRow(*menu, 1, "World Wide Web");
  auto box = D().WaitNamed("World Wide Web", 30s);
  ASSERT_TRUE(box) << "\"World Wide Web\" asked nothing";
  WaitPaintedWindow(*box);
  TypeAddress(site.Address("/fs/frames.htm"));
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*box, 30s)) << "the address box stays";

  const std::vector<std::string> documents = {"/fs/frames.htm", "/fs/one.htm", "/fs/sub/s.css", "/fs/sub/two.htm"};
  const bool asked = WaitFor(
      [&] {
        for (const std::string& p : documents)
          if (site.Asked(p) == 0) return false;
        for (const auto& [path, colour] : pictures)
          if (site.Asked(path) == 0) return false;
        return true;
      },
      60s);
  EXPECT_TRUE(asked) << "the site was asked for:" << site.LogText() << Shot("over-http-asked");
  pr = D().RootRectOf(*page);
  const Image shown = D().WaitPixels(
      [&](const Image& img) {
        for (const auto& [path, colour] : pictures)
          if (PixelsOf(img, pr, colour) < 40 * 40) return false;
        return true;
      },
      60s);
  Shot("over-http-frame-set");
  for (const auto& [path, colour] : pictures)
    EXPECT_GE(PixelsOf(shown, pr, colour), 40 * 40) << path << " is not drawn" << Shot("over-http-pictures");
  for (const std::string& p : site.Log()) {
    const bool known = std::find(documents.begin(), documents.end(), p) != documents.end() ||
                       std::any_of(pictures.begin(), pictures.end(), [&](const auto& e) { return e.first == p; });
    EXPECT_TRUE(known) << p << " is no address the pages give; the site was asked for:" << site.LogText();
  }

  // The small picture that links to the big one: the cluster of its colour
  // 20 pixels across.
  std::optional<Rect> link;
  for (const Rect& r :
       Clusters(shown, pr, false, 2, [&](std::uint32_t c) { return (c & 0xFFFFFF) == pictures[0].second; }))
    for (const Rect& c :
         Clusters(shown, r, true, 2, [&](std::uint32_t p) { return (p & 0xFFFFFF) == pictures[0].second; }))
      if (c.w <= 24 && c.h <= 24 && c.w >= 16) link = c;
  ASSERT_TRUE(link) << "the first frame shows no picture link" << Shot("over-http-no-link");
  D().MoveTo(link->CentreX(), link->CentreY());
  D().Click(link->CentreX(), link->CentreY());
  const Image bigShown = D().WaitPixels([&](const Image& img) { return PixelsOf(img, pr, big) >= 150 * 150; }, 60s);
  EXPECT_GE(PixelsOf(bigShown, pr, big), 150 * 150)
      << "the picture link did not show the picture" << Shot("over-http-picture-link");
  EXPECT_EQ(site.Asked("/fs/big.png"), 1) << site.LogText();
  EXPECT_GE(PixelsOf(bigShown, pr, pictures[2].second), 40 * 40) << "the second frame changed";

  // Home again, for the cases after this one.
  menu = MenuAt(pr.x + pr.w / 4, pr.y + pr.h * 3 / 4);
  ASSERT_TRUE(menu) << "a right click on the page opened no menu";
  ChooseRow(*menu, 0, "Home Page");
  EXPECT_TRUE(WaitFor([&] { return site.Asked("/fs/frames.htm") >= 1 && D().Popups().empty(); }, 30s));
  D().WaitPixels([&](const Image& img) { return PixelsOf(img, pr, pictures[2].second) == 0; }, 30s);
  D().WaitStill(30s);
}

// ---- pages by address, and back to the application's own page ------------------------------

namespace {

// The web site of the two cases below: a frame set whose first frame is a
// frame set in a sub folder, whose two pages, in two folders, each name a
// picture "x.png" (red in one folder, blue in the other); the outer set's
// later frame, named beside the outer set, shows a green picture.
constexpr std::uint32_t kFolderA = 0xC81E1E, kFolderB = 0x1E1EC8, kOuterFrame = 0x1EB41E;
void PutNestedFrames(qx::test::LoopbackSite& site) {
  const auto page = [](const std::string& body) { return "<html><body bgcolor=white>" + body + "</body></html>"; };
  site.Put("/v/top.htm",
           "<html><frameset cols=\"50%,50%\"><frame src=\"sub/fs.htm\"><frame src=\"links.htm\">"
           "</frameset></html>");
  site.Put("/v/sub/fs.htm",
           "<html><frameset rows=\"50%,50%\"><frame src=\"ca/p.htm\"><frame src=\"cb/p.htm\"></frameset></html>");
  site.Put("/v/sub/ca/p.htm", page("<p>A</p><img src=\"x.png\" width=40 height=40>"));
  site.Put("/v/sub/cb/p.htm", page("<p>B</p><img src=\"x.png\" width=40 height=40>"));
  site.Put("/v/links.htm", page("<p>Links</p><img src=\"g.png\" width=40 height=40>"));
  site.Put("/v/sub/ca/x.png", PngBytes(kFolderA, 40, "address-a.png"), "image/png");
  site.Put("/v/sub/cb/x.png", PngBytes(kFolderB, 40, "address-b.png"), "image/png");
  site.Put("/v/g.png", PngBytes(kOuterFrame, 40, "address-g.png"), "image/png");
}

// Every page and picture of the frame set asked for, and the three pictures
// drawn in their own colours.
bool NestedFramesShow(const Image& img, const Rect& area) {
  return PixelsOf(img, area, kFolderA) >= 40 * 40 && PixelsOf(img, area, kFolderB) >= 40 * 40 &&
         PixelsOf(img, area, kOuterFrame) >= 40 * 40;
}
bool NoNestedFrames(const Image& img, const Rect& area) {
  return PixelsOf(img, area, kFolderA) == 0 && PixelsOf(img, area, kFolderB) == 0 &&
         PixelsOf(img, area, kOuterFrame) == 0;
}
// What the site was asked for that is no address of the frame set's pages.
std::string StrayRequests(qx::test::LoopbackSite& site) {
  static const std::vector<std::string> known = {"/v/top.htm",      "/v/sub/fs.htm", "/v/sub/ca/p.htm",
                                                 "/v/sub/cb/p.htm", "/v/links.htm",  "/v/sub/ca/x.png",
                                                 "/v/sub/cb/x.png", "/v/g.png"};
  std::string stray;
  for (const std::string& p : site.Log())
    if (std::find(known.begin(), known.end(), p) == known.end()) stray += " " + p;
  return stray;
}

using Roads = std::vector<std::pair<std::string, std::function<void()>>>;

// The frame set shows in the window, every picture in its colour, asked for
// by its pages' addresses only; the window has the keys.
void ExpectNestedFramesShown(qx::test::LoopbackSite& site, Window page, const Rect& r, const std::string& shot) {
  const auto frames = [&](const Image& img) { return NestedFramesShow(img, r); };
  EXPECT_TRUE(frames(D().WaitPixels(frames, 60s)))
      << "the frame set's pictures are not all drawn; the site was asked for:" << site.LogText() << Shot(shot);
  EXPECT_EQ(StrayRequests(site), "") << "asked for:" << site.LogText();
  EXPECT_TRUE(TakesTheKeys(page, "the window on the web page"));
}

// Each road back from the frame set, with Right typed between to go forward
// to it again: the window's own page (Own tells it) shows as Before showed it
// in Content, the site is asked for nothing but the frame set's addresses,
// and the window keeps the keys.
void EveryRoadBackShowsTheOwnPage(qx::test::LoopbackSite& site, Window page, const Rect& r, const Image& before,
                                  const Rect& content, const std::function<bool(const Image&)>& own,
                                  const Roads& roads) {
  for (size_t i = 0; i < roads.size(); ++i) {
    SCOPED_TRACE(roads[i].first);
    if (i > 0) {
      D().Key("Right");
      const auto frames = [&](const Image& img) { return NestedFramesShow(img, r); };
      EXPECT_TRUE(frames(D().WaitPixels(frames, 60s)))
          << "Right did not go forward to the frame set again" << Shot("address-forward");
    }
    roads[i].second();
    const auto back = [&](const Image& img) {
      return NoNestedFrames(img, r) && own(img) && static_cast<bool>(Unchanged(before, img, content, ""));
    };
    const Image shown = D().WaitPixels(back, 60s);
    EXPECT_TRUE(NoNestedFrames(shown, r) && own(shown)) << "the own page does not show" << Shot("address-back");
    EXPECT_TRUE(Unchanged(before, shown, content, "the own page after " + roads[i].first));
    EXPECT_EQ(StrayRequests(site), "") << "the site was asked for:" << site.LogText();
    EXPECT_TRUE(TakesTheKeys(page, "the own page after " + roads[i].first));
  }
}

}  // namespace

// The index page's "World Wide Web" opens the nested frame set: every frame
// from the address its page gives it, both folders' "x.png" in their own
// colours, the outer set's later frame whole. Then the index page comes back
// from the web by the Left key, the caption's "<" box and the tool bar's
// Backward button (Right, typed on the page, goes forward again between):
// it shows as it did, and the site is never asked for it.
TEST_F(SampleApplication, AWebFrameSetShowsEachFrameByItsAddressAndEveryRoadBackShowsTheIndexPage) {
  qx::test::LoopbackSite site;
  PutNestedFrames(site);
  auto page = D().WaitNamed("Index Page", 60s);
  ASSERT_TRUE(page) << "no \"Index Page\" window; windows:\n" << D().WindowList();
  const Image before = WaitPaintedWindow(*page);
  Rect pr = D().RootRectOf(*page);
  const Rect content{pr.x + 4, ContentTop(before, pr) + 4, pr.w - 8, pr.Bottom() - ContentTop(before, pr) - 8};
  auto menu = MenuAt(pr.CentreX(), pr.y + pr.h * 3 / 4);
  ASSERT_TRUE(menu) << "a right click on the index page opened no menu";
  ChooseRow(*menu, 1, "World Wide Web");
  auto box = D().WaitNamed("World Wide Web", 30s);
  ASSERT_TRUE(box) << "\"World Wide Web\" asked nothing";
  WaitPaintedWindow(*box);
  TypeAddress(site.Address("/v/top.htm"));
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*box, 30s)) << "the address box stays";
  ExpectNestedFramesShown(site, *page, pr, "address-frames");

  const auto caption = [&](size_t index) {
    const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(pr, 30s), pr);
    ASSERT_GE(boxes.size(), 6u) << "the web window's caption shows too few boxes" << Shot("address-caption");
    D().MoveTo(boxes[index].CentreX(), boxes[index].CentreY());
    D().Click(boxes[index].CentreX(), boxes[index].CentreY());
  };
  // The caption's boxes, left to right: "M", "<", ">", "+", "@", "H".
  const Roads roads = {
      {"the Left key", [] { D().Key("Left"); }},
      {"the \"<\" box", [&] { caption(1); }},
      {"the tool bar's Backward button",
       [&] {
         caption(3);  // "+": the tool bar
         const Image bar = D().WaitStill(pr, 30s);
         // Its first green arrow is Backward's.
         std::optional<Rect> back;
         for (const Rect& c : Clusters(bar, {pr.x + 2, pr.y, pr.w / 2, 90}, true, 2,
                                       [](std::uint32_t c) { return (c & 0xFFFFFF) == 0x008000; }))
           if (!back && c.w >= 4) back = c;
         ASSERT_TRUE(back) << "the tool bar shows no Backward arrow" << Shot("address-tool-bar");
         D().MoveTo(back->CentreX(), back->CentreY());
         D().Click(back->CentreX(), back->CentreY());
         D().WaitPixels([&](const Image& img) { return NoNestedFrames(img, pr); }, 60s);
         caption(3);  // the tool bar put away again
       }},
  };
  EveryRoadBackShowsTheOwnPage(
      site, *page, pr, before, content, [](const Image&) { return true; }, roads);
  D().WaitStill(30s);
}

// The start page (the program started to browse, on a page of its own folder
// with a link to the web site) follows its link to the nested frame set:
// every frame by its address, both folders' pictures in their own colours.
// Its own page comes back by the Left key, the caption's "<" box and a
// choice in the History form ("H"), shown as it was and never asked of the
// site.
class StartPageOverHttp : public ProgramPerTest {};

TEST_F(StartPageOverHttp, ItsFramesByTheirAddressesAndEveryRoadBackShowItsOwnPage) {
  qx::test::LoopbackSite site;
  PutNestedFrames(site);
  constexpr std::uint32_t kOwn = 0xE08020;
  Session::Get().StartProgram({"BROWSE"}, "start-over-http", false, [&](const fs::path& dir) {
    fs::remove(dir / "preface.arc");
    std::ofstream(dir / "index.htm") << "<html><head><title>Own</title></head><body><p><a href=\""
                                     << site.Url("/v/top.htm") << "\">To the web</a></p><p><img src=\"dot.png\" "
                                     << "width=40 height=40></p></body></html>";
    const std::string dot = PngBytes(kOwn, 40, "address-own.png");
    std::ofstream(dir / "dot.png", std::ios::binary) << dot;
  });
  auto page = D().WaitNamed("Preface", 60s);
  ASSERT_TRUE(page) << "started to browse, the program showed no start page; windows:\n" << D().WindowList();
  const Rect r = D().RootRectOf(*page);
  const Image before = D().WaitPixels([&](const Image& img) { return PixelsOf(img, r, kOwn) >= 40 * 40; }, 60s);
  ASSERT_GE(PixelsOf(before, r, kOwn), 40 * 40) << "the start page shows not its own page" << Shot("start-own");
  const Rect content{r.x + 4, ContentTop(before, r) + 4, r.w - 8, r.Bottom() - ContentTop(before, r) - 8};
  const std::vector<Rect> links = LinkRows(before, r);
  ASSERT_EQ(links.size(), 1u) << "the start page shows " << links.size() << " links" << Shot("start-own-links");
  D().MoveTo(links[0].x + 10, links[0].CentreY());
  D().Click(links[0].x + 10, links[0].CentreY());
  ExpectNestedFramesShown(site, *page, r, "start-frames");

  // The caption's boxes, left to right: "+", "@", "H", "<", ">".
  const auto caption = [&](size_t index) {
    const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
    ASSERT_GE(boxes.size(), 5u) << "the start page's caption shows too few boxes" << Shot("start-caption");
    D().MoveTo(boxes[index].CentreX(), boxes[index].CentreY());
    D().Click(boxes[index].CentreX(), boxes[index].CentreY());
  };
  const Roads roads = {
      {"the Left key", [] { D().Key("Left"); }},
      {"the \"<\" box", [&] { caption(3); }},
      {"a choice in the History form",
       [&] {
         caption(2);
         auto history = D().WaitNamed("History", 30s);
         ASSERT_TRUE(history) << "\"H\" showed no \"History\"; windows:\n" << D().WindowList();
         const Rect hr = D().RootRectOf(*history);
         const Image img = WaitPaintedWindow(*history);
         const int top = ContentTop(img, hr);
         const std::vector<Rect> rows = TextRows(img, {hr.x + 4, top + 4, hr.w - 24, hr.Bottom() - top - 8});
         // The lines: the frame set (it has no title), then the page before,
         // "Own": chosen by a double click.
         ASSERT_EQ(rows.size(), 1u) << "the History form lists " << rows.size() << " titles" << Shot("start-history");
         D().DoubleClick(rows[0].x + 4, rows[0].CentreY());
         EXPECT_TRUE(D().WaitGone(*history, 30s)) << "the History form stays";
       }},
  };
  EveryRoadBackShowsTheOwnPage(
      site, *page, r, before, content, [&](const Image& img) { return PixelsOf(img, r, kOwn) >= 40 * 40; }, roads);
}

// ---- the keys after every road that shows a start page ---------------------------------------

// The start page (the program started to browse) on two pages of its own
// folder, each three screens tall: after each road that shows one (its
// link, Left, Right, the caption's "<" and ">", a choice in the History
// form) End moves the page shown and Home brings its top back.
class StartPageKeys : public ProgramPerTest {};

TEST_F(StartPageKeys, ThePageShownTakesTheKeysAfterEveryRoad) {
  constexpr std::uint32_t kOwn = 0x202060, kNext = 0x206020;
  const auto tall = [](std::uint32_t background, const std::string& title, const std::string& link) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", background);
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "Line " + std::to_string(i) + " of " + title + "<br>";
    return "<html><head><title>" + title + "</title></head><body bgcolor=#" + hex + "><p>" + link + "</p><p>" + lines +
           "</p></body></html>";
  };
  Session::Get().StartProgram({"BROWSE"}, "start-keys", false, [&](const fs::path& dir) {
    fs::remove(dir / "preface.arc");
    std::ofstream(dir / "index.htm") << tall(kOwn, "Own", "<a href=\"next.htm\">To the next page</a>");
    std::ofstream(dir / "next.htm") << tall(kNext, "Next", "The next page");
  });
  auto page = D().WaitNamed("Preface", 60s);
  ASSERT_TRUE(page) << "started to browse, the program showed no start page; windows:\n" << D().WindowList();
  const Rect r = D().RootRectOf(*page);
  const auto showing = [&](std::uint32_t colour, const std::string& what) {
    const auto shown = [&](const Image& img) { return PixelsOf(img, r, colour) >= 200 * 200; };
    EXPECT_TRUE(shown(D().WaitPixels(shown, 30s))) << what << " does not show" << Shot("start-keys-" + what);
  };
  showing(kOwn, "own");
  const auto endAndHomeMoveThePage = [&](const std::string& road) -> ::testing::AssertionResult {
    const Image before = D().WaitStill(r, 30s);
    const int top = ContentTop(before, r);
    const Rect content{r.x + 4, top + 4, r.w - 8, r.Bottom() - top - 8};
    D().Key("End");
    const auto moved = [&](const Image& img) { return ChangedPixels(before, img, content) > 2000; };
    if (!moved(D().WaitPixels(moved, 10s)))
      return ::testing::AssertionFailure()
             << "End did not move the page after " << road << Shot("start-keys-end-" + road);
    D().Key("Home");
    const auto back = [&](const Image& img) { return ChangedPixels(before, img, content) < 400; };
    if (!back(D().WaitPixels(back, 10s)))
      return ::testing::AssertionFailure()
             << "Home did not bring the page's top back after " << road << Shot("start-keys-home-" + road);
    return ::testing::AssertionSuccess();
  };
  // The caption's boxes, left to right: "+", "@", "H", "<", ">".
  const auto caption = [&](size_t index) {
    const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
    ASSERT_GE(boxes.size(), 5u) << "the start page's caption shows too few boxes" << Shot("start-keys-caption");
    D().MoveTo(boxes[index].CentreX(), boxes[index].CentreY());
    D().Click(boxes[index].CentreX(), boxes[index].CentreY());
  };
  const Roads roads = {
      {"its link",
       [&] {
         const std::vector<Rect> links = LinkRows(D().WaitStill(r, 30s), r);
         ASSERT_FALSE(links.empty()) << "the start page shows no link" << Shot("start-keys-links");
         D().MoveTo(links[0].x + 10, links[0].CentreY());
         D().Click(links[0].x + 10, links[0].CentreY());
         showing(kNext, "next");
       }},
      {"the Left key", [&] { D().Key("Left"), showing(kOwn, "own"); }},
      {"the Right key", [&] { D().Key("Right"), showing(kNext, "next"); }},
      {"the caption's back box", [&] { caption(3), showing(kOwn, "own"); }},
      {"the caption's forward box", [&] { caption(4), showing(kNext, "next"); }},
      {"a choice in the History form",
       [&] {
         caption(2);
         auto history = D().WaitNamed("History", 30s);
         ASSERT_TRUE(history) << "\"H\" showed no \"History\"; windows:\n" << D().WindowList();
         const Rect hr = D().RootRectOf(*history);
         const Image img = WaitPaintedWindow(*history);
         const int top = ContentTop(img, hr);
         // The titles, newest first: "Next", "Own".
         const std::vector<Rect> rows = TextRows(img, {hr.x + 4, top + 4, hr.w - 24, hr.Bottom() - top - 8});
         ASSERT_EQ(rows.size(), 2u) << "the History form lists " << rows.size() << " titles"
                                    << Shot("start-keys-history");
         D().DoubleClick(rows[1].x + 4, rows[1].CentreY());
         EXPECT_TRUE(D().WaitGone(*history, 30s)) << "the History form stays";
         showing(kOwn, "own");
       }},
  };
  for (const auto& [name, take] : roads) {
    SCOPED_TRACE(name);
    take();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(endAndHomeMoveThePage(name));
  }
}
