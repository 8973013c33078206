// The desktop test: the page engine in the index page's window, as a user meets it: a preformatted line wider
// than the window scrolled into view by its bar, a double click on a link, boxes whose background pictures are
// missing, the titles of a box and a link shown as hints under the pointer, and the arrow keys on a focused check
// box. The sample application runs once for these checks, its index page a list of big coloured links to the
// pages they look at; each check starts from that page and goes back to it by a double click on a page's blank
// (the web window's Home Page).
#include "tests/desktop/desktop_fixture.h"

namespace {

// The pages' backgrounds, by which the checks tell which page shows, and the
// colours of the index page's links.
constexpr std::uint32_t kIndexPage = 0xF0F0FF, kPrePage = 0xFFFFE0, kSecondPage = 0xC0FFFF, kBackgroundsPage = 0xE8FFE8,
                        kFormPage = 0xE0E0FF;
constexpr std::uint32_t kPreLink = 0xFF00FF, kDoubleLink = 0x00A000, kBackgroundsLink = 0xFF8000, kFormLink = 0xA000A0;
// The box with a title, and the link with one, on the backgrounds page.
constexpr std::uint32_t kTitledBox = 0x8080FF, kTitledLink = 0xFF0000;
// The error picture's yellow, which a missing background was tiled with.
constexpr std::uint32_t kErrorYellow = 0xFFFF00;

std::string Link(const std::string& href, std::uint32_t colour, const std::string& text) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%06X", colour);
  return "<p><a href=" + href + "><font size=7 color=#" + hex + ">" + text + "</font></a></p>";
}

void WritePages(const fs::path& dir) {
  const fs::path app = dir / "models" / "macro";
  std::ofstream(app / "index.htm", std::ios::binary)
      << "<html><head><title>Engine pages</title></head><body bgcolor=#F0F0FF>" << Link("pre.htm", kPreLink, "PRE")
      << Link("two.htm", kDoubleLink, "DBL") << Link("bg.htm", kBackgroundsLink, "BG")
      << Link("form.htm", kFormLink, "FORM") << "</body></html>";
  std::string line;
  for (int i = 100; i < 400; ++i) line += std::to_string(i) + "=";
  std::ofstream(app / "pre.htm", std::ios::binary)
      << "<html><body bgcolor=#FFFFE0><pre>" << line << "END</pre><p>Below the line.</p></body></html>";
  std::ofstream(app / "two.htm", std::ios::binary)
      << "<html><body bgcolor=#C0FFFF><p>The second page.</p></body></html>";
  std::ofstream(app / "bg.htm", std::ios::binary)
      << "<html><body bgcolor=#E8FFE8><div background=nosuch1.png><p>A box whose picture is missing.</p></div>"
         "<p background=nosuch2.png>A paragraph whose picture is missing.</p>"
         "<table background=nosuch3.png><tr><td>A table</td><td background=nosuch4.png>and a cell whose pictures "
         "are missing</td></tr></table>"
         "<div title=\"Box hint\" style=\"background-color: #8080FF; height: 60px\">A box with a title</div>"
         "<p><a href=two.htm title=\"Link hint\"><font size=6 color=#FF0000>A titled link</font></a> and plain words"
         "</p></body></html>";
  std::string form =
      "<html><body bgcolor=#E0E0FF><p>Above the form.</p><p>And a second line above it.</p><form><p><input name=t "
      "size=8> <input type=checkbox name=c1> <input type=checkbox name=c2></p>";
  for (int i = 0; i < 80; ++i) form += "<p>Line " + std::to_string(i) + " of the form page</p>";
  std::ofstream(app / "form.htm", std::ios::binary) << form << "</form></body></html>";
}

// The white boxes (an edit's, check boxes') of the first row of form
// controls on a coloured page, left to right.
std::vector<Rect> WhiteBoxes(const Image& img, const Rect& area) {
  const auto white = [&](int x, int y) { return (img.At(x, y) & 0xFFFFFF) == 0xFFFFFF; };
  std::vector<Rect> boxes;
  const int bottom = std::min(area.Bottom(), img.Height());
  for (int y = area.y; y < bottom; ++y) {
    // The row ends below the first boxes found.
    if (!boxes.empty() && y > boxes.front().Bottom() + 4) break;
    for (const Rect& run :
         Clusters(img, {area.x, y, area.w, 1}, true, 0, [](std::uint32_t c) { return (c & 0xFFFFFF) == 0xFFFFFF; })) {
      if (run.w < 8) continue;
      bool known = false;
      for (const Rect& b : boxes) known = known || (run.x < b.Right() && b.x < run.Right());
      if (known) continue;
      int h = 0;
      while (y + h < bottom && white(run.CentreX(), y + h)) ++h;
      if (h >= 8) boxes.push_back({run.x, y, run.w, h});
    }
  }
  std::sort(boxes.begin(), boxes.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
  return boxes;
}

// The hint windows on the screen now: viewable windows of the tooltip type.
std::vector<Window> HintWindows() {
  return RootChildren([](Window w, const XWindowAttributes&) {
    return D().Viewable(w) && D().WindowTypeOf(w).find("TOOLTIP") != std::string::npos;
  });
}

class EnginePages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (Session::Get().Up()) Session::Get().StartSample("engine-pages", WritePages);
  }
  static void TearDownTestSuite() { Session::Get().StopProgram(); }
  void SetUp() override {
    if (!Session::Get().Up()) GTEST_SKIP() << Session::Get().StartError();
    ASSERT_TRUE(Session::Get().ProgramRunning()) << "the program is not running (see its program.log)";
    window_ = D().WaitNamed("Index Page", 60s);
    ASSERT_TRUE(window_) << "no \"Index Page\" window; windows:\n" << D().WindowList();
    WaitPaintedWindow(*window_);
    // The start shows views over the program: the page's window comes
    // forward with a click on its page.
    ASSERT_TRUE(GoHome()) << "the index page does not show" << Shot("engine-pages-no-index");
  }

  Rect WindowRect() const { return D().RootRectOf(*window_); }
  // The page's area: where its background colour shows, once the window
  // is still.
  Rect PageArea(std::uint32_t background) const {
    const Rect r = WindowRect();
    return ColourBounds(D().WaitStill(r, 30s), r, background);
  }
  // Whether the window shows the page of that background now (most of its
  // area in that colour), and a wait until it does.
  bool ShowsNow(std::uint32_t background) const {
    const Rect r = WindowRect();
    int n = 0;
    ColourBounds(D().Grab(), r, background, &n);
    return n > r.w * r.h / 4;
  }
  bool Shows(std::uint32_t background) const {
    return WaitFor([&] { return ShowsNow(background); }, 30s);
  }
  // Back to the index page: a double click on the blank of the page that
  // shows (the web window's Home Page).
  bool GoHome() const {
    if (ShowsNow(kIndexPage)) return true;
    const Rect r = WindowRect();
    const Image img = D().WaitStill(r, 30s);
    for (std::uint32_t page : {kPrePage, kSecondPage, kBackgroundsPage, kFormPage}) {
      const Rect area = ColourBounds(img, r, page);
      if (area.w < 60 || area.h < 60) continue;
      D().DoubleClick(area.x + 20, area.Bottom() - 20);
      break;
    }
    return Shows(kIndexPage);
  }
  // Follows the index page's link of that colour with a click.
  bool Follow(std::uint32_t link, std::uint32_t page) const {
    const Rect r = WindowRect();
    const Rect at = ColourBounds(D().WaitStill(r, 30s), r, link);
    if (at.Empty()) return false;
    D().MoveTo(at.CentreX(), at.CentreY());
    D().Click(at.CentreX(), at.CentreY());
    return Shows(page);
  }

  std::optional<Window> window_;
};

// A preformatted line thousands of pixels long: the window gets a
// horizontal bar, and paging right along it shows the rest of the line (it
// showed a blank panel).
TEST_F(EnginePages, APreformattedLineWiderThanTheWindowScrollsIntoView) {
  ASSERT_TRUE(Follow(kPreLink, kPrePage)) << "the PRE link did not open its page" << Shot("engine-pre-not-opened");
  const Rect area = PageArea(kPrePage);
  ASSERT_GT(area.w, 100) << Shot("engine-pre-no-page");
  const Image first = D().WaitStill(WindowRect(), 30s);
  // The line's band: the first rows of the page that hold text.
  const std::vector<Rect> rows = TextRows(first, area);
  ASSERT_FALSE(rows.empty()) << "the page shows no text" << Shot("engine-pre-no-text");
  const Rect band{area.x, rows.front().y, area.w, rows.front().h};
  ASSERT_GT(DarkPixels(first, band), 50) << Shot("engine-pre-no-line");
  // The horizontal bar lies under the page: three clicks in its trough,
  // right of its thumb, page the window right.
  const int barY = area.Bottom() + 7;
  for (int i = 0; i < 3; ++i) {
    D().Click(area.Right() - 30, barY);
    D().WaitStill(WindowRect(), 30s);
  }
  const Image paged = D().WaitStill(WindowRect(), 30s);
  EXPECT_GT(DifferingShare(first, paged, band), 0.05)
      << "the bar did not move the page" << Shot("engine-pre-not-paged");
  EXPECT_GT(DarkPixels(paged, band), 50) << "the rest of the line does not show" << Shot("engine-pre-blank");
}

// A double click on a link: the first click opens the link's page, and the
// page stays (the second press went on to the web window's Home Page); a
// double click on the page's blank still goes home.
TEST_F(EnginePages, ADoubleClickOnALinkLeavesItsPageOpen) {
  const Rect r = WindowRect();
  const Rect link = ColourBounds(D().WaitStill(r, 30s), r, kDoubleLink);
  ASSERT_FALSE(link.Empty()) << "no DBL link on the index page" << Shot("engine-double-no-link");
  D().MoveTo(link.CentreX(), link.CentreY());
  D().DoubleClick(link.CentreX(), link.CentreY());
  ASSERT_TRUE(Shows(kSecondPage)) << "the link's page does not show after the double click (it went on home?)"
                                  << Shot("engine-double-not-opened");
  D().WaitStill(r, 30s);
  EXPECT_TRUE(ShowsNow(kSecondPage)) << "the link's page went: the double click went on to the Home Page"
                                     << Shot("engine-double-went-home");
  EXPECT_TRUE(GoHome()) << "a double click on the page's blank did not go home" << Shot("engine-double-no-home");
}

// A page of boxes, a paragraph, a table and a cell whose background
// pictures are missing shows none of them (the error picture was tiled
// behind their text); the title of a box and of a link shows as the hint
// under the pointer, follows the pointer from one to the other and goes
// where there is none.
TEST_F(EnginePages, MissingBackgroundsAreDroppedAndTitlesShowAsHints) {
  ASSERT_TRUE(Follow(kBackgroundsLink, kBackgroundsPage)) << Shot("engine-bg-not-opened");
  const Rect area = PageArea(kBackgroundsPage);
  const Image img = D().WaitStill(WindowRect(), 30s);
  int yellow = 0;
  ColourBounds(img, area, kErrorYellow, &yellow);
  EXPECT_EQ(yellow, 0) << "missing background pictures show as error pictures" << Shot("engine-bg-error-tiles");

  const Rect box = ColourBounds(img, area, kTitledBox);
  const Rect link = ColourBounds(img, area, kTitledLink);
  ASSERT_FALSE(box.Empty()) << Shot("engine-bg-no-box");
  ASSERT_FALSE(link.Empty()) << Shot("engine-bg-no-link");
  // Hints show in the active window: a click on the page's blank first.
  D().Click(area.x + 10, area.Bottom() - 10);
  const std::vector<Window> before = HintWindows();
  const auto newHint = [&] {
    std::optional<Window> hint;
    for (Window w : HintWindows())
      if (std::find(before.begin(), before.end(), w) == before.end()) hint = w;
    return hint;
  };
  const int boxX = box.x + box.w * 3 / 4, boxY = box.CentreY();
  D().MoveTo(boxX, boxY);
  std::optional<Window> hint;
  ASSERT_TRUE(WaitFor([&] { return (hint = newHint()).has_value(); }, 30s))
      << "no hint under the pointer over the box with a title" << Shot("engine-bg-no-box-hint");
  const Rect hr = D().RootRectOf(*hint);
  EXPECT_GT(hr.y, boxY) << "the hint stands above the pointer";
  EXPECT_LT(hr.y - boxY, 60) << "the hint is not under the pointer";
  EXPECT_LT(std::abs(hr.x - boxX), 60) << "the hint is not under the pointer";
  const Image boxHint = WaitPaintedWindow(*hint);
  EXPECT_GT(DarkPixels(boxHint, hr), 20) << "the hint shows no text" << Shot("engine-bg-empty-hint");

  // Onto the link: the hint says the link's title.
  D().MoveTo(link.CentreX(), link.CentreY());
  EXPECT_TRUE(WaitFor(
      [&] {
        hint = newHint();
        return hint && DifferingShare(boxHint, D().Grab(), D().RootRectOf(*hint)) > 0.05;
      },
      30s))
      << "the hint does not say the link's title" << Shot("engine-bg-no-link-hint");

  // Over the page's blank the hint goes.
  D().MoveTo(area.x + 10, area.Bottom() - 10);
  EXPECT_TRUE(WaitFor([&] { return !newHint().has_value(); }, 30s))
      << "the hint stays where no title is" << Shot("engine-bg-hint-stays");
}

// Tab from the form's edit gives the first check box the focus; Down then
// scrolls the page by one step (once) and leaves the focus on the box, so
// that Space checks it (Down moved the focus to the second box).
TEST_F(EnginePages, TheArrowKeysOnAFocusedCheckBoxScrollThePage) {
  ASSERT_TRUE(Follow(kFormLink, kFormPage)) << Shot("engine-form-not-opened");
  const Rect area = PageArea(kFormPage);
  Image img = D().WaitStill(WindowRect(), 30s);
  std::vector<Rect> boxes = WhiteBoxes(img, area);
  ASSERT_EQ(boxes.size(), 3u) << "the form's edit and two check boxes not found" << Shot("engine-form-no-boxes");
  const Rect edit = boxes[0], first = boxes[1], second = boxes[2];
  D().Click(edit.CentreX(), edit.CentreY());
  D().Key("Tab");
  D().Key("Down");
  D().Key("space");
  img = D().WaitStill(WindowRect(), 30s);
  // The edit (white without the focus) tells how far the page moved; the
  // boxes moved with it.
  boxes = WhiteBoxes(img, area);
  ASSERT_FALSE(boxes.empty()) << Shot("engine-form-after");
  const int moved = boxes[0].y - edit.y;
  EXPECT_EQ(moved, -16) << "Down did not scroll the page one step" << Shot("engine-form-no-scroll");
  const auto inside = [&](const Rect& box) {
    return DarkPixels(img, Rect{box.x, box.y + moved, box.w, box.h}.Inset(2, 2));
  };
  EXPECT_GT(inside(first), 5) << "Space did not check the first box: the focus left it"
                              << Shot("engine-form-first-unchecked");
  EXPECT_EQ(inside(second), 0) << "the second box was checked" << Shot("engine-form-second");
}

}  // namespace
