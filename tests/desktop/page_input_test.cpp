// The desktop test: the mouse and the keys on pages as a user meets them. A double click on a link whose page has
// a link of its own under the same point follows the first link only: in the web window (a page alone, a frame's
// link into its own frame, into the whole window, and one that puts a frame set into the frame) and in the start
// page, judged by a loopback site's log. A page of form controls moved one step by the keys on the page and on a
// focused check box, by the bar's arrows, and moved by the wheel, shows every control at its new place, judged by
// the screen's pixels. After every road that shows a page in the web window (a link, the location box, Left and
// Right, the caption's boxes, the History form, a frame set put into a frame, where only that frame's page moves)
// End and Home move the page shown, and so they do in the help F1 shows there. Pictures and a link named with a
// blank or a "%" are asked for by their escaped addresses, judged by the site's log.
#include "tests/desktop/desktop_fixture.h"
#include "tests/net/loopback_site.h"

namespace {

// The pages' backgrounds and links, by which the checks find them.
constexpr std::uint32_t kFirstPage = 0xFFFFE0, kSecondPage = 0xC0FFFF, kMainFrame = 0xE8E8E8, kFence = 0xFFE0E0,
                        kFormPage = 0xE0E0FF, kBoxCell = 0x00C0C0;
constexpr std::uint32_t kFirstLink = 0xFF00FF, kSecondLink = 0x008000, kCafePage = 0xFFD0A0;

std::string Hex(std::uint32_t colour) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%06X", colour);
  return hex;
}

std::string Plain(std::uint32_t background, const std::string& text) {
  return "<html><body bgcolor=#" + Hex(background) + "><p>" + text + "</p></body></html>";
}

// A page whose first line is its link to Href: one big word.
std::string FirstPage(const std::string& href, const std::string& target = "") {
  return "<html><body bgcolor=#" + Hex(kFirstPage) + "><p><a href=" + href +
         (target.empty() ? "" : " target=" + target) + "><font size=7 color=#" + Hex(kFirstLink) +
         ">DBL</font></a></p></body></html>";
}

// A page whose top is one link of big words to Href: it lies under the
// point of the first page's link wherever this page comes to stand.
std::string SecondPage(const std::string& href) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "SAME ";
  return "<html><body bgcolor=#" + Hex(kSecondPage) + "><p><a href=" + href + "><font size=7 color=#" +
         Hex(kSecondLink) + ">" + words + "</font></a></p></body></html>";
}

// Whether the area shows at least Minimum pixels of the colour.
bool ShowsColour(const Image& img, const Rect& area, std::uint32_t colour, int minimum) {
  int n = 0;
  ColourBounds(img, area, colour, &n);
  return n >= minimum;
}

// The web window of the sample's index page, and a loopback site whose
// pages it opens by "World Wide Web" of its page's menu, as a user does.
class PageInput : public SampleApplication {
 protected:
  // The sample with a help book of plain pages in place of the packed one:
  // the web window's help page runs three screens down, so that the keys
  // that move a page show where they land in the help as well.
  static void SetUpTestSuite() {
    if (Session::Get().Up())
      Session::Get().StartSample("page-input", [](const fs::path& dir) {
        fs::remove(dir / "qx.hlp");
        fs::create_directories(dir / "help");
        std::string lines;
        for (int i = 0; i < 200; ++i) lines += "Line " + std::to_string(i) + " of the help<br>";
        std::ofstream(dir / "help" / "webbrowser.htm", std::ios::binary)
            << "<html><head><title>The web browser</title></head><body><p>" << lines
            << "</p><table width=100% bgcolor=#00C000><tr><td height=80>end</td></tr></table></body></html>";
        // A page of the application's folder named with a letter beyond
        // ASCII, as the system writes names (UTF-8).
        std::ofstream(dir / "models" / "macro" / "caf\xC3\xA9.htm", std::ios::binary)
            << Plain(kCafePage, "The page of the caf&eacute;.");
      });
    site_ = std::make_unique<qx::test::LoopbackSite>();
  }
  static void TearDownTestSuite() {
    site_.reset();
    SampleApplication::TearDownTestSuite();
  }
  void SetUp() override {
    SampleApplication::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    page_ = D().WaitNamed("Index Page", 60s);
    ASSERT_TRUE(page_) << "no \"Index Page\" window; windows:\n" << D().WindowList();
    WaitPaintedWindow(*page_);
  }
  static qx::test::LoopbackSite& Site() { return *site_; }
  Rect PageRect() const { return D().RootRectOf(*page_); }
  // Opens the site's page at Path in the window and waits until it shows
  // Minimum pixels of Colour.
  ::testing::AssertionResult Open(const std::string& path, std::uint32_t colour, int minimum = 200) {
    const Rect r = PageRect();
    // (A quarter across: inside the first frame where the page is a frame set.)
    auto menu = MenuAt(r.x + r.w / 4, r.y + r.h * 3 / 4);
    if (!menu) return ::testing::AssertionFailure() << "a right click on the page opened no menu";
    ChooseRow(*menu, 1, "World Wide Web");
    auto box = D().WaitNamed("World Wide Web", 30s);
    if (!box) return ::testing::AssertionFailure() << "\"World Wide Web\" asked nothing";
    WaitPaintedWindow(*box);
    TypeAddress(Site().Address(path));
    D().Key("Return");
    if (!D().WaitGone(*box, 30s)) return ::testing::AssertionFailure() << "the address box stays";
    return Shows(colour, minimum, path);
  }
  ::testing::AssertionResult Shows(std::uint32_t colour, int minimum, const std::string& what) const {
    if (WaitFor([&] { return ShowsColour(D().Grab(), PageRect(), colour, minimum); }, 30s))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " does not show; the site was asked for:" << Site().LogText()
                                         << Shot("page-input-" + what);
  }

  std::optional<Window> page_;
  inline static std::unique_ptr<qx::test::LoopbackSite> site_;
};

// A double click on a link: its first click opens the link's page, which
// has a link under the same point; the second press of the pair follows no
// link there. The site is asked for each first link's page once and never
// for a second link's; a page opened after each double click shows that
// nothing was asked between.
TEST_F(PageInput, ADoubleClickOnALinkFollowsThatLinkAndNoLinkOfThePageItOpens) {
  qx::test::LoopbackSite& site = Site();
  site.Put("/dbl/main.htm", Plain(kMainFrame, "The main frame."));
  site.Put("/dbl/fence.htm", Plain(kFence, "After the double clicks."));
  const auto frameSet = [&](const std::string& path, const std::string& left) {
    site.Put(path, "<html><frameset cols=\"50%,*\"><frame src=" + left +
                       " name=left><frame src=main.htm name=main>"
                       "</frameset></html>");
  };
  site.Put("/dbl/one.htm", FirstPage("two.htm"));
  site.Put("/dbl/two.htm", SecondPage("z1.htm"));
  frameSet("/dbl/fs1.htm", "l1.htm");
  site.Put("/dbl/l1.htm", FirstPage("t1.htm"));
  site.Put("/dbl/t1.htm", SecondPage("z2.htm"));
  frameSet("/dbl/fs2.htm", "l2.htm");
  site.Put("/dbl/l2.htm", FirstPage("t2.htm", "_top"));
  site.Put("/dbl/t2.htm", SecondPage("z3.htm"));
  frameSet("/dbl/fs3.htm", "l3.htm");
  site.Put("/dbl/l3.htm", FirstPage("nest.htm"));
  site.Put("/dbl/nest.htm", "<html><frameset rows=\"*\"><frame src=t3.htm></frameset></html>");
  site.Put("/dbl/t3.htm", SecondPage("z4.htm"));
  struct Road {
    const char* name;
    std::string address, first, second;
  };
  const std::vector<Road> roads = {
      {"a page alone", "/dbl/one.htm", "/dbl/two.htm", "/dbl/z1.htm"},
      {"a frame's link into its own frame", "/dbl/fs1.htm", "/dbl/t1.htm", "/dbl/z2.htm"},
      {"a frame's link into the whole window", "/dbl/fs2.htm", "/dbl/t2.htm", "/dbl/z3.htm"},
      {"a frame's link that puts a frame set into the frame", "/dbl/fs3.htm", "/dbl/t3.htm", "/dbl/z4.htm"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    ASSERT_TRUE(Open(road.address, kFirstLink));
    const Rect r = PageRect();
    const Rect link = ColourBounds(D().WaitStill(r, 30s), r, kFirstLink);
    ASSERT_FALSE(link.Empty()) << Shot("page-input-no-link");
    D().MoveTo(link.CentreX(), link.CentreY());
    D().DoubleClick(link.CentreX(), link.CentreY());
    EXPECT_TRUE(Shows(kSecondPage, 5000, "the first link's page"));
    D().WaitStill(r, 30s);
    EXPECT_TRUE(ShowsColour(D().Grab(), r, kSecondPage, 5000))
        << "the first link's page went" << Shot("page-input-double-went-on");
    EXPECT_TRUE(TakesTheKeys(page_, "the web window after the double click"));
  }
  ASSERT_TRUE(Open("/dbl/fence.htm", kFence, 5000));
  for (const Road& road : roads) {
    EXPECT_EQ(site.Asked(road.first), 1) << road.name << "; the site was asked for:" << site.LogText();
    EXPECT_EQ(site.Asked(road.second), 0) << road.name << ": the second press followed the new page's link; the site "
                                          << "was asked for:" << site.LogText();
  }
}

// Where two pictures of an area differ, the second taken after the page
// moved up by Shift pixels (down for a negative one): the bounds of the
// pixels of the rows both show that differ, and how many there are.
std::pair<Rect, int> MovedDifference(const Image& before, const Image& after, const Rect& area, int shift) {
  int l = 1 << 30, t = 1 << 30, r = -1, b = -1, n = 0;
  for (int y = area.y + std::max(0, -shift); y < area.Bottom() - std::max(0, shift); ++y)
    for (int x = area.x; x < area.Right(); ++x)
      if (before.At(x, y + shift) != after.At(x, y)) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        ++n;
      }
  return {r < 0 ? Rect{} : Rect{l, t, r - l + 1, b - t + 1}, n};
}

// A page of form controls (an edit, check boxes, radio buttons, lists, a
// memo) moved one step by the keys on the page and on a focused check box
// and by the bar's arrows, and moved by the wheel: afterwards the window
// shows what it showed before, moved by the step. A one-step move lost the
// radio buttons it moved and showed what had lain below them there.
TEST_F(PageInput, APageOfFormControlsMovedByAStepShowsEveryControlMoved) {
  std::string form = "<html><body bgcolor=#" + Hex(kFormPage) +
                     "><form><table cellspacing=0 cellpadding=3><tr><td bgcolor=#" + Hex(kBoxCell) +
                     "><input type=checkbox name=c0></td></tr></table>"
                     "<p>Name <input name=nm value=typed> Pw <input type=password name=pw></p>"
                     "<p><input type=checkbox name=c1 checked> check1 <input type=checkbox name=c2> check2</p>"
                     "<p><input type=radio name=r value=1 checked> one <input type=radio name=r value=2> two "
                     "<input type=radio name=r value=3> three</p>"
                     "<p><select name=s><option>a<option>b</select> <select name=l size=3><option>x<option>y"
                     "<option>z</select></p><p><textarea name=m rows=3 cols=20>memo</textarea></p>";
  for (int i = 0; i < 80; ++i) form += "<p>Line " + std::to_string(i) + " of the form page</p>";
  Site().Put("/scroll/forms.htm", form + "</form></body></html>");
  ASSERT_TRUE(Open("/scroll/forms.htm", kFormPage, 20000));
  const Rect r = PageRect();
  const Rect area = ColourBounds(D().WaitStill(r, 30s), r, kFormPage);
  ASSERT_GT(area.h, 150) << Shot("page-input-form-no-page");
  const Rect cell = ColourBounds(D().Grab(), area, kBoxCell);
  ASSERT_FALSE(cell.Empty()) << "the check box's cell does not show" << Shot("page-input-form-no-box");
  // A blank place of the page, right of its lines, where the pointer rests.
  const int blankX = area.Right() - 20, blankY = area.CentreY();
  // The vertical bar stands right of the page, its arrows at its ends.
  const int barX = area.Right() + 7;
  struct Road {
    const char* name;
    bool checkBox;   // the check box in the teal cell has the focus
    bool fromBelow;  // the move starts a wheel's notch down the page
    std::function<void()> move;
    int shift;
  };
  const std::vector<Road> roads = {
      {"Down on the page", false, false, [] { D().Key("Down"); }, 16},
      {"Up on the page", false, true, [] { D().Key("Up"); }, -16},
      {"the bar's down arrow", false, false, [&] { D().Click(barX, area.Bottom() - 7); }, 16},
      {"the bar's up arrow", false, true, [&] { D().Click(barX, area.y + 7); }, -16},
      {"Down on a focused check box", true, false, [] { D().Key("Down"); }, 16},
      {"Up on a focused check box", true, true, [] { D().Key("Up"); }, -16},
      {"the wheel", false, false, [&] { D().Click(blankX, blankY, 5); }, 60},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    // Each move starts from the page painted whole: End and Home move it
    // further than a step, and so does the wheel.
    D().Click(blankX, blankY);
    D().Key("End");
    D().Key("Home");
    if (road.checkBox) D().Click(cell.CentreX(), cell.CentreY());
    if (road.fromBelow) D().Click(blankX, blankY, 5);
    D().MoveTo(blankX, blankY);
    const Image before = D().WaitStill(area, 30s);
    road.move();
    const Image after = D().WaitStill(area, 30s);
    // (The page is drawn from the panel's second row down.)
    const auto [where, differing] =
        MovedDifference(before, after, {area.x, area.y + 1, area.w, area.h - 1}, road.shift);
    EXPECT_EQ(differing, 0) << "the page does not show what it showed moved by " << road.shift
                            << " pixels: " << where.Text() << " differs"
                            << Shot(std::string("page-input-moved-") + road.name);
  }
}

// ---- the keys after every road that shows a page ---------------------------------------------

// A page whose top is its link of big words to Href and whose lines run
// three screens down to a green band.
std::string TallPage(std::uint32_t background, const std::string& title, const std::string& href,
                     const std::string& word) {
  std::string lines;
  for (int i = 0; i < 150; ++i) lines += "Line " + std::to_string(i) + " of " + title + "<br>";
  return "<html><head><title>" + title + "</title></head><body bgcolor=#" + Hex(background) + "><p><a href=" + href +
         "><font size=7 color=#" + Hex(kFirstLink) + ">" + word + "</font></a></p><p>" + lines +
         "</p><table width=100% bgcolor=#00C000><tr><td height=80>end</td></tr></table></body></html>";
}

// After every road that shows a page in the web window, End typed moves the
// page shown and Home brings its top back: the page has the keys, also when
// the road replaced the page that had them (a history step by the keys, the
// caption's boxes or the History form, the home box, a frame set put into a
// frame). Where the road shows one page beside another (a frame set put into
// the left frame), the page it showed moves and the one beside it stays. F1
// in the web window shows its help page, which moves by the keys as well:
// the first time, and again after the help's Exit put it away.
TEST_F(PageInput, ThePageShownTakesTheKeysAfterEveryRoadThatShowsIt) {
  constexpr std::uint32_t kOne = 0xFFF0D0, kTwo = 0xD0F0FF, kFrameA = 0xF0D0FF;
  qx::test::LoopbackSite& site = Site();
  site.Put("/k/one.htm", TallPage(kOne, "One", "two.htm", "TWO"));
  site.Put("/k/two.htm", TallPage(kTwo, "Two", "one.htm", "ONE"));
  site.Put("/k/fs.htm",
           "<html><frameset cols=\"50%,*\"><frame name=a src=fa.htm><frame name=b src=two.htm>"
           "</frameset></html>");
  site.Put("/k/fa.htm", TallPage(kFrameA, "FA", "inner.htm", "INNER"));
  site.Put("/k/inner.htm", "<html><frameset rows=\"*\"><frame src=one.htm></frameset></html>");
  const Rect r = PageRect();
  std::optional<Window> help;
  // Where the keys must land: the whole page of the window, the left frame
  // only (the right one stays), or the help window's page.
  enum class Moves { kPage, kLeftFrame, kHelp };
  // End, then Home, typed where the keys go: the page moves and comes back.
  const auto endAndHomeMoveThePage = [&](const std::string& road, Moves moves) -> ::testing::AssertionResult {
    const Rect w = moves == Moves::kHelp && help ? D().RootRectOf(*help) : r;
    const Image before = D().WaitStill(w, 30s);
    const int top = ContentTop(before, w);
    const Rect content{w.x + 4, top + 4, w.w - 8, w.Bottom() - top - 8};
    // (The frames meet in the middle, with their bars and borders there.)
    const Rect left{content.x, content.y, content.w / 2 - 30, content.h};
    const Rect right{content.x + content.w / 2 + 10, content.y, content.w / 2 - 30, content.h};
    const Rect& moving = moves == Moves::kLeftFrame ? left : content;
    D().Key("End");
    const auto moved = [&](const Image& img) { return ChangedPixels(before, img, moving) > 2000; };
    if (!moved(D().WaitPixels(moved, 10s)))
      return ::testing::AssertionFailure()
             << "End did not move the page shown after " << road << Shot("page-keys-end-" + road);
    if (moves == Moves::kLeftFrame) {
      const int beside = ChangedPixels(before, D().WaitStill(w, 30s), right);
      if (beside > 200)
        return ::testing::AssertionFailure() << "End moved the page beside the one shown after " << road << " ("
                                             << beside << " pixels)" << Shot("page-keys-beside-" + road);
    }
    D().Key("Home");
    const auto back = [&](const Image& img) { return ChangedPixels(before, img, content) < 400; };
    if (!back(D().WaitPixels(back, 10s)))
      return ::testing::AssertionFailure()
             << "Home did not bring the page's top back after " << road << Shot("page-keys-home-" + road);
    return ::testing::AssertionSuccess();
  };
  const auto clickLink = [&](std::uint32_t page) {
    const Image img = D().WaitStill(r, 30s);
    const Rect area = ColourBounds(img, r, page);
    const Rect link = ColourBounds(img, area, kFirstLink);
    ASSERT_FALSE(link.Empty()) << "no link shows" << Shot("page-keys-no-link");
    D().MoveTo(link.CentreX(), link.CentreY());
    D().Click(link.CentreX(), link.CentreY());
  };
  // The caption's boxes, left to right: "M", "<", ">", "+", "@", "H".
  const auto caption = [&](size_t index) {
    const std::vector<Rect> boxes = CaptionBoxesOf(D().WaitStill(r, 30s), r);
    ASSERT_GE(boxes.size(), 6u) << "the web window's caption shows too few boxes" << Shot("page-keys-caption");
    D().MoveTo(boxes[index].CentreX(), boxes[index].CentreY());
    D().Click(boxes[index].CentreX(), boxes[index].CentreY());
  };
  const auto shows = [&](std::uint32_t colour, const std::string& what) { EXPECT_TRUE(Shows(colour, 20000, what)); };
  // F1 typed in the web window (its page has the keys): the help comes up
  // on its page for the web window, with the keys.
  const auto helpByF1 = [&] {
    D().Key("F1");
    help = D().WaitNamed([](const std::string& n) { return NameHas(n, "Help System"); }, 30s);
    ASSERT_TRUE(help) << "F1 in the web window opened no help window";
    WaitPaintedWindow(*help);
    ASSERT_TRUE(TakesTheKeys(help, "the help opened by F1 in the web window"));
  };
  struct Road {
    const char* name;
    std::function<void()> take;
    Moves moves = Moves::kPage;
  };
  const std::vector<Road> roads = {
      {"the location box", [&] { ASSERT_TRUE(Open("/k/one.htm", kOne, 20000)); }},
      {"a link", [&] { clickLink(kOne), shows(kTwo, "two"); }},
      {"the Left key", [&] { D().Key("Left"), shows(kOne, "one"); }},
      {"the Right key", [&] { D().Key("Right"), shows(kTwo, "two"); }},
      {"the caption's back box", [&] { caption(1), shows(kOne, "one"); }},
      {"the caption's forward box", [&] { caption(2), shows(kTwo, "two"); }},
      {"a choice in the History form",
       [&] {
         caption(5);
         auto history = D().WaitNamed("History", 30s);
         ASSERT_TRUE(history) << "\"H\" showed no \"History\"; windows:\n" << D().WindowList();
         const Rect hr = D().RootRectOf(*history);
         const Image img = WaitPaintedWindow(*history);
         const int top = ContentTop(img, hr);
         // The titles, newest first: "Two", "One", the index page's.
         const std::vector<Rect> rows = TextRows(img, {hr.x + 4, top + 4, hr.w - 24, hr.Bottom() - top - 8});
         ASSERT_GE(rows.size(), 2u) << "the History form lists " << rows.size() << " titles"
                                    << Shot("page-keys-history");
         D().DoubleClick(rows[1].x + 4, rows[1].CentreY());
         EXPECT_TRUE(D().WaitGone(*history, 30s)) << "the History form stays";
         shows(kOne, "one");
       }},
      {"the caption's home box",
       [&] {
         caption(0);
         EXPECT_TRUE(WaitFor([&] { return !ShowsColour(D().Grab(), r, kOne, 200); }, 30s))
             << "the home box did not bring the index page";
       }},
      {"the location box to a frame set", [&] { ASSERT_TRUE(Open("/k/fs.htm", kFrameA, 20000)); }},
      {"a link that puts a frame set into its frame",
       [&] {
         clickLink(kFrameA);
         EXPECT_TRUE(WaitFor([&] { return !ShowsColour(D().Grab(), r, kFrameA, 200); }, 30s) &&
                     Shows(kOne, 20000, "the inner frame set"));
       },
       Moves::kLeftFrame},
      {"the Left key out of the frame set",
       [&] {
         D().Key("Left");
         EXPECT_TRUE(WaitFor(
             [&] {
               const Image img = D().Grab();
               return !ShowsColour(img, r, kOne, 200) && !ShowsColour(img, r, kTwo, 200);
             },
             30s))
             << "Left did not bring the index page back" << Shot("page-keys-left-out");
       }},
      {"F1 in the web window", helpByF1, Moves::kHelp},
      {"F1 again after the help's Exit",
       [&] {
         HideHelpByItsExit(*help, "page-keys-help-exit");
         ASSERT_TRUE(TakesTheKeys(page_, "the web window after the help's Exit"));
         helpByF1();
       },
       Moves::kHelp},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    road.take();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(endAndHomeMoveThePage(road.name, road.moves));
  }
  if (help) HideHelpByItsExit(*help, "page-keys-help-last-exit");
}

// ---- names with a blank over HTTP ------------------------------------------------------------

// A page of the site names its pictures "my pic.png" and "100% pic.png" and
// links "next page.htm": the site is asked for "/n/my%20pic.png" and
// "/n/100%25%20pic.png" (the pictures show) and, when the user clicks the
// link, for "/n/next%20page.htm" (its page shows); never for a name cut at
// its blank, nor with a bare "%".
TEST_F(PageInput, NamesWithABlankAreAskedForByTheirEscapedAddresses) {
  constexpr std::uint32_t kNames = 0xE0FFE0, kNext = 0xFFE0F0, kPicture = 0xC83C14;
  qx::test::LoopbackSite& site = Site();
  Image picture(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) picture.Set(x, y, kPicture);
  const std::string file = g_out + "/names-picture.png";
  ASSERT_TRUE(picture.WritePng(file));
  std::ifstream in(file, std::ios::binary);
  const std::string png(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  site.Put("/n/my%20pic.png", png, "image/png");
  site.Put("/n/100%25%20pic.png", png, "image/png");
  site.Put("/n/names.htm", "<html><body bgcolor=#" + Hex(kNames) +
                               "><p><a href=\"next page.htm\"><font size=7 color=#" + Hex(kFirstLink) +
                               ">NEXT</font></a></p><p><img src=\"my pic.png\"> <img src=\"100% pic.png\"></p>"
                               "</body></html>");
  site.Put("/n/next%20page.htm", Plain(kNext, "The next page."));
  ASSERT_TRUE(Open("/n/names.htm", kNames));
  EXPECT_TRUE(Shows(kPicture, 2 * 48 * 48, "the pictures named with a blank and a \"%\""));
  const Rect r = PageRect();
  const Rect link = ColourBounds(D().WaitStill(r, 30s), r, kFirstLink);
  ASSERT_FALSE(link.Empty()) << Shot("page-input-names-no-link");
  D().MoveTo(link.CentreX(), link.CentreY());
  D().Click(link.CentreX(), link.CentreY());
  EXPECT_TRUE(Shows(kNext, 5000, "the page linked with a blank"));
  EXPECT_EQ(site.Asked("/n/my%20pic.png"), 1) << "the site was asked for:" << site.LogText();
  EXPECT_EQ(site.Asked("/n/100%25%20pic.png"), 1) << "the site was asked for:" << site.LogText();
  EXPECT_EQ(site.Asked("/n/100%%20pic.png"), 0) << "the site was asked for:" << site.LogText();
  EXPECT_EQ(site.Asked("/n/next%20page.htm"), 1) << "the site was asked for:" << site.LogText();
  EXPECT_EQ(site.Asked("/n/my"), 0) << "the site was asked for:" << site.LogText();
  EXPECT_EQ(site.Asked("/n/next"), 0) << "the site was asked for:" << site.LogText();
}

// "Local Disk File" of the web window's pop-up menu: the name "café.htm"
// typed in its file dialog opens that file of the application's folder (its
// name on the disk in UTF-8), with no message that it cannot be found.
TEST_F(PageInput, AFileNamedWithALetterBeyondAsciiOpensByTheLocalDiskFileDialog) {
  const Rect r = PageRect();
  auto menu = MenuAt(r.x + r.w / 4, r.y + r.h * 3 / 4);
  ASSERT_TRUE(menu) << "a right click on the page opened no menu";
  const std::vector<Window> known = D().NamedWindows();
  ChooseRow(*menu, 2, "Local Disk File");
  auto dialog = WaitNewWindow(known, 30s);
  ASSERT_TRUE(dialog) << "\"Local Disk File\" opened no file dialog";
  WaitPaintedWindow(*dialog);
  ASSERT_TRUE(TakesTheKeys(dialog, "the file dialog of \"Local Disk File\""));
  D().Type("caf");
  D().Key("eacute");
  D().Key("period");
  D().Type("htm");
  D().Key("Return");
  EXPECT_TRUE(D().WaitGone(*dialog, 30s)) << "the file dialog stays" << Shot("page-input-cafe-dialog");
  EXPECT_TRUE(Shows(kCafePage, 20000, "the page named with a letter beyond ASCII"));
  for (Window w : D().NamedWindows())
    EXPECT_TRUE(std::find(known.begin(), known.end(), w) != known.end())
        << "\"" << D().NameOf(w) << "\" opened" << Shot("page-input-cafe-message");
}

// The start page opens a page of the site by its tool bar's web location
// (Control shows the bar): a double click on its link opens the link's page,
// and the second press follows no link of it.
class StartPageInput : public ProgramPerTest {};

TEST_F(StartPageInput, ADoubleClickOnALinkFollowsThatLinkOnly) {
  qx::test::LoopbackSite site;
  site.Put("/dbl/sp1.htm", FirstPage("sp2.htm"));
  site.Put("/dbl/sp2.htm", SecondPage("z5.htm"));
  site.Put("/dbl/fence.htm", Plain(kFence, "After the double click."));
  Session::Get().StartProgram({}, "start-page-input");
  auto page = D().WaitNamed("Preface", 30s);
  ASSERT_TRUE(page) << "started without command words, the program showed no start page";
  const Image img = WaitPaintedWindow(*page, true);
  const Rect r = D().RootRectOf(*page);
  const auto band = CaptionBand(img, r);
  ASSERT_TRUE(band) << "the start page shows no caption of its own";
  D().MoveTo(r.CentreX(), r.CentreY());
  D().Key("Control_L");
  // The tool bar comes in under the caption.
  const int barTop = NewBarTop(img, r, band->second);
  ASSERT_GE(barTop, 0) << "Control showed no tool bar" << Shot("start-input-no-bar");
  // Its pictures left to right: back, forward, history, web location.
  const Image bar = D().WaitStill(r, 30s);
  std::vector<Rect> pictures;
  for (const Rect& c : Clusters(bar, {r.x + 2, barTop + 6, r.w / 2, 12}, true, 3,
                                [](std::uint32_t c) { return !Neutral(c) || Dark(c); }))
    if (c.w >= 6) pictures.push_back(c);
  ASSERT_GE(pictures.size(), 4u) << "the tool bar shows too few pictures" << Shot("start-input-bar");
  const auto open = [&](const std::string& path) {
    D().MoveTo(pictures[3].CentreX(), barTop + 12);
    D().Click(pictures[3].CentreX(), barTop + 12);
    auto box = D().WaitNamed("Word Wide Web Location", 30s);
    ASSERT_TRUE(box) << "the web location picture asked nothing" << Shot("start-input-no-box");
    WaitPaintedWindow(*box);
    TypeAddress(site.Address(path));
    D().Key("Return");
    EXPECT_TRUE(D().WaitGone(*box, 30s)) << "the address box stays";
  };
  open("/dbl/sp1.htm");
  ASSERT_TRUE(WaitFor([&] { return ShowsColour(D().Grab(), r, kFirstLink, 200); }, 30s))
      << "the site's page does not show; the site was asked for:" << site.LogText() << Shot("start-input-no-page");
  const Rect link = ColourBounds(D().WaitStill(r, 30s), r, kFirstLink);
  D().MoveTo(link.CentreX(), link.CentreY());
  D().DoubleClick(link.CentreX(), link.CentreY());
  EXPECT_TRUE(WaitFor([&] { return ShowsColour(D().Grab(), r, kSecondPage, 5000); }, 30s))
      << "the link's page does not show" << Shot("start-input-not-followed");
  D().WaitStill(r, 30s);
  EXPECT_TRUE(TakesTheKeys(page, "the start page after the double click"));
  open("/dbl/fence.htm");
  EXPECT_TRUE(WaitFor([&] { return ShowsColour(D().Grab(), r, kFence, 5000); }, 30s)) << Shot("start-input-fence");
  EXPECT_EQ(site.Asked("/dbl/sp2.htm"), 1) << site.LogText();
  EXPECT_EQ(site.Asked("/dbl/z5.htm"), 0)
      << "the second press followed the new page's link; the site was asked for:" << site.LogText();
}

}  // namespace

// A text field of a page in the web window, clicked: the right button, the
// menu key and Shift+F10 each open one menu, the field's own (the one the
// right button opens), not the window's; Escape puts it away.
TEST_F(PageInput, ATextFieldsOwnMenuComesByTheRightButtonAndByTheKeys) {
  Site().Put("/field.htm", "<html><body bgcolor=#" + Hex(kFormPage) +
                               "><form><p><input name=nm value=typed size=30></p></form><p>after</p></body></html>");
  ASSERT_TRUE(Open("/field.htm", kFormPage, 20000));
  const Rect r = PageRect();
  const Rect area = ColourBounds(D().WaitStill(r, 30s), r, kFormPage);
  const Rect field = ColourBounds(D().Grab(), area, 0xFFFFFF);
  ASSERT_FALSE(field.Empty()) << "the text field does not show" << Shot("field-none");
  std::optional<Rect> own;  // the menu the right button opens
  for (const std::string way : {"the right button", "the menu key", "Shift+F10"}) {
    SCOPED_TRACE(way);
    D().MoveTo(field.CentreX(), field.CentreY());
    D().Click(field.CentreX(), field.CentreY());
    D().Key("End");
    D().WaitStill(30s);
    const size_t before = D().Popups().size();
    if (way == "the right button")
      D().Click(field.CentreX(), field.CentreY(), 3);
    else if (way == "the menu key")
      D().Key("Menu");
    else
      D().Key("F10", {"Shift_L"});
    const auto menu = WaitNewPopup(before);
    ASSERT_TRUE(menu) << way << " in the field opened no menu" << Shot("field-no-menu-" + way);
    WaitPaintedWindow(*menu);
    D().WaitStill(30s);
    EXPECT_EQ(D().Popups().size(), before + 1) << way << " opened more than one menu";
    const Rect mr = D().RootRectOf(*menu);
    if (!own) own = mr;
    EXPECT_TRUE(mr.w == own->w && mr.h == own->h)
        << way << " opened a menu of " << mr.w << " x " << mr.h << ", not the field's own of " << own->w << " x "
        << own->h << Shot("field-menu-" + way);
    for (int i = 0; i < 3 && D().Popups().size() > before; ++i) D().Key("Escape");
    WaitFor([&] { return D().Popups().size() <= before; }, 30s);
  }
}
