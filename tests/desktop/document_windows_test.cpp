// The desktop test: the document windows of the sample on a run of their own: a step of the guide whose picture
// is a TIFF opens the chalkboard, whose File menu shows it; maximised, the web window's and the chalkboard's
// caption buttons stand left of the view bar, where they are clicked, and the keys stay with the window.
#include "tests/desktop/desktop_fixture.h"

#include <array>

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// An uncompressed TIFF of 8-bit red, green and blue samples, as a scanner or
// a paint program writes one: the left half in one colour, the right half in
// another.
std::string TwoColourTiff(int w, int h, Rgb left, Rgb right) {
  std::string s = "II";
  auto u16 = [&](unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  constexpr unsigned kEntries = 10;
  constexpr std::uint32_t kIfd = 8;
  constexpr std::uint32_t kBitsPerSample = kIfd + 2 + kEntries * 12 + 4;
  constexpr std::uint32_t kPixels = kBitsPerSample + 6;
  u16(42);
  u32(kIfd);
  u16(kEntries);
  // A short (3) with one value stands in the entry, a long (4) too.
  auto entry = [&](unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    if (type == 3 && count == 1) {
      u16(value);
      u16(0);
    } else {
      u32(value);
    }
  };
  const auto uw = static_cast<std::uint32_t>(w), uh = static_cast<std::uint32_t>(h);
  entry(256, 3, 1, uw);              // ImageWidth
  entry(257, 3, 1, uh);              // ImageLength
  entry(258, 3, 3, kBitsPerSample);  // BitsPerSample 8, 8, 8
  entry(259, 3, 1, 1);               // no compression
  entry(262, 3, 1, 2);               // RGB
  entry(273, 4, 1, kPixels);         // StripOffsets
  entry(277, 3, 1, 3);               // SamplesPerPixel
  entry(278, 3, 1, uh);              // RowsPerStrip: one strip
  entry(279, 4, 1, uw * uh * 3);     // StripByteCounts
  entry(284, 3, 1, 1);               // contiguous
  u32(0);
  u16(8);
  u16(8);
  u16(8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (std::uint8_t c : x < w / 2 ? left : right) s += static_cast<char>(c);
  return s;
}

constexpr Rgb kTiffLeft{220, 40, 200}, kTiffRight{40, 200, 220};

// The view bar's buttons: the tool box's, then the project's views in the
// order of its list (the time graph, the index page, two more views, the
// guide, the sketch), then the built-in documents.
constexpr std::size_t kGuideButton = 5, kSketchButton = 6;

int PixelsOf(const Image& img, const Rect& area0, Rgb colour) {
  const Rect area = area0.Intersect({0, 0, img.Width(), img.Height()});
  const std::uint32_t want = (std::uint32_t{colour[0]} << 16) | (std::uint32_t{colour[1]} << 8) | colour[2];
  int n = 0;
  for (int y = area.y; y < area.Bottom(); ++y)
    for (int x = area.x; x < area.Right(); ++x) n += img.At(x, y) == want ? 1 : 0;
  return n;
}

// The caption's boxes that stand together right before the view bar's left
// edge, nearest the bar first.
std::vector<Rect> BoxesLeftOfTheBar(const std::vector<Rect>& boxes, const Rect& bar) {
  std::vector<Rect> group;
  for (auto b = boxes.rbegin(); b != boxes.rend(); ++b) {
    if (b->Right() > bar.x) continue;
    if (!group.empty() && group.back().x - b->Right() > 8) break;
    group.push_back(*b);
  }
  return group;
}

void ClickBox(const Rect& box) {
  D().MoveTo(box.CentreX(), box.CentreY());
  D().Click(box.CentreX(), box.CentreY());
}

}  // namespace

// The sample with its guide's first picture step showing a TIFF: an 8-bit
// RGB picture beside the model (which the toolkit's own readers do not
// read).
class DocumentWindows : public SampleApplication {
 protected:
  static void SetUpTestSuite() {
    if (!Session::Get().Up()) return;
    Session::Get().StartSample("documents", [](const fs::path& dir) {
      const fs::path folder = dir / "models" / "macro";
      std::ofstream(folder / "c8.tif", std::ios::binary) << TwoColourTiff(120, 80, kTiffLeft, kTiffRight);
      EditFile(folder / "guide.qxc", [](std::string& bytes) {
        const std::size_t at = bytes.find("sketch.png,");
        if (at == std::string::npos) return false;
        bytes.replace(at, 11, "c8.tif,");
        return true;
      });
    });
  }
  static void TearDownTestSuite() { Session::Get().StopProgram(); }
};

// The guide's "pic" on its "Start" page opens the chalkboard on the step's
// picture file; the board's File menu, "Paste from Clipboard", reads it: the
// TIFF's two colours show on the board, without a message. Ctrl+Q closes
// the board and the keys go back to the guide.
TEST_F(DocumentWindows, TheGuidesTiffShowsOnTheChalkboardThroughItsFileMenu) {
  const Image first = D().WaitStill(30s);
  const std::vector<Rect> buttons = ViewBarButtons(first, barRect_);
  ASSERT_GE(buttons.size(), kSketchButton + 1) << "the view bar is not seen whole on the screen";
  const Rect guideButton = buttons[kGuideButton];
  D().Click(guideButton.CentreX(), guideButton.CentreY());
  auto guide = D().WaitNamed("A Tour of the Macro Model", 30s);
  ASSERT_TRUE(guide) << "the guide's button showed no guide; windows:\n" << D().WindowList();
  ASSERT_TRUE(TakesTheKeys(guide, "the guide"));
  // Its bar's last buttons: "pic", then "Edit" at the right end.
  const Rect gr = D().RootRectOf(*guide);
  const Image gimg = WaitPaintedWindow(*guide);
  const int top = ContentTop(gimg, gr);
  std::vector<Rect> words;
  for (const Rect& c : Clusters(gimg, {gr.x + gr.w / 2, top + 2, gr.w / 2 - 4, 24}, true, 8, Dark))
    if (c.w >= 6 && c.w <= 40) words.push_back(c);
  ASSERT_GE(words.size(), 2u) << "the guide's bar shows no \"pic\" and \"Edit\"" << Shot("guide-bar");
  const Rect pic = words[words.size() - 2];
  const std::vector<Window> known = D().NamedWindows();
  D().MoveTo(pic.CentreX(), pic.CentreY());
  D().Click(pic.CentreX(), pic.CentreY());
  auto board = D().WaitNamed([](const std::string& n) { return NameHas(n, "VerazUroru"); }, 30s);
  ASSERT_TRUE(board) << "\"pic\" opened no chalkboard" << Shot("guide-pic");
  ASSERT_TRUE(TakesTheKeys(board, "the chalkboard of the guide's step"));
  const Rect br = D().RootRectOf(*board);
  const Image bimg = WaitPaintedWindow(*board, true);
  const std::vector<Rect> titles = MenuTitles(bimg, br);
  ASSERT_FALSE(titles.empty()) << "the chalkboard shows no menu bar" << Shot("board-menu-bar");
  D().MoveTo(titles[0].CentreX(), titles[0].CentreY());
  D().Click(titles[0].CentreX(), titles[0].CentreY());
  const std::optional<Window> file = WaitNewPopup();
  ASSERT_TRUE(file) << "the chalkboard's \"File\" opened no menu";
  WaitPaintedWindow(*file);
  ChooseRow(*file, 0, "Paste from Clipboard");
  // Both halves of the picture show on the board.
  const bool shown = WaitFor(
      [&] {
        const Image now = D().Grab();
        return PixelsOf(now, br, kTiffLeft) > 2000 && PixelsOf(now, br, kTiffRight) > 2000;
      },
      30s);
  EXPECT_TRUE(shown) << "the TIFF does not show on the chalkboard" << Shot("board-tiff");
  for (Window w : D().NamedWindows())
    if (std::find(known.begin(), known.end(), w) == known.end() && w != *board && D().NameOf(w) == "Quorlix")
      ADD_FAILURE() << "a message came up over the chalkboard" << Shot("board-tiff-message");
  ShotOf("chalkboard-tiff", D().WaitStill(br, 30s), br);
  // Ctrl+Q ends the modal board; the keys are the guide's again.
  D().MoveTo(br.CentreX(), br.CentreY());
  D().Key("q", {"Control_L"});
  EXPECT_TRUE(D().WaitGone(*board, 30s)) << "Ctrl+Q did not close the chalkboard";
  EXPECT_TRUE(TakesTheKeys(guide, "the guide after its chalkboard closed"));
  D().SendDeleteWindow(*guide);
  D().WaitGone(*guide, 30s);
}

// Maximised by Space, the index page's own caption buttons (its roll-up, H
// @ + > < and home) stand together left of the view bar, where a click
// reaches them: "+" shows
// the tool bar under the caption, "@" the status bar at the bottom; Space
// typed then reaches the page, which takes its place again.
TEST_F(DocumentWindows, AMaximisedWebWindowsCaptionButtonsStandLeftOfTheViewBar) {
  auto page = D().WaitNamed("Index Page", 30s);
  ASSERT_TRUE(page);
  ASSERT_TRUE(ShowIndexPageByItsButton());
  ASSERT_TRUE(TakesTheKeys(page, "the index page brought forward by its button"));
  const Rect place = D().RootRectOf(*page);
  D().Key("space");
  ASSERT_TRUE(WaitFor([&] { return D().RootRectOf(*page).w > place.w + 100; }, 30s))
      << "Space did not maximise the index page" << Shot("web-not-max");
  D().WaitStill(30s);
  const Rect r = D().RootRectOf(*page);
  const Rect bar = D().RootRectOf(*bar_);
  Image img = D().WaitStill(30s);
  ASSERT_LT(bar.y, r.y + 30) << "the view bar is not over the maximised page's caption";
  const std::vector<Rect> beside = BoxesLeftOfTheBar(CaptionBoxesBesideTheBar(img, r, bar), bar);
  ASSERT_GE(beside.size(), 7u) << "the maximised index page shows " << beside.size()
                               << " caption buttons left of the view bar" << Shot("web-max-caption");
  ShotOf("web-max-caption", img, {r.x, r.y, r.w, 40});
  // Nearest the bar: the roll-up, H, @, then +.
  const int captionBottom = CaptionBottom(img, r);
  const Rect under{r.x, captionBottom, r.w, 40}, foot{r.x, r.Bottom() - 40, r.w, 40};
  ClickBox(beside[3]);
  EXPECT_TRUE(WaitFor([&] { return ChangedPixels(img, D().Grab(), under) > r.w * 4; }, 30s))
      << "\"+\" showed no tool bar under the caption" << Shot("web-max-plus");
  img = D().WaitStill(30s);
  ClickBox(beside[2]);
  EXPECT_TRUE(WaitFor([&] { return ChangedPixels(img, D().Grab(), foot) > r.w * 4; }, 30s))
      << "\"@\" showed no status bar at the bottom" << Shot("web-max-at");
  ASSERT_TRUE(TakesTheKeys(page, "the maximised index page after its caption buttons"));
  D().Key("space");
  EXPECT_TRUE(WaitFor([&] { return D().RootRectOf(*page).w < r.w - 100; }, 30s))
      << "Space after the caption buttons did not give the index page its place back" << Shot("web-max-space");
}

// The chalkboard maximised by its caption's maximise box: its own buttons
// (A + T W and its roll-up) stand together left of the view bar; "T" puts the drawing tools away and
// "W" shows the bottom bar; the board keeps the keys.
TEST_F(DocumentWindows, AMaximisedChalkboardsCaptionButtonsStandLeftOfTheViewBar) {
  const std::vector<Rect> buttons = ViewBarButtons(D().WaitStill(barRect_, 30s), barRect_);
  ASSERT_GE(buttons.size(), kSketchButton + 1) << "the view bar is not seen whole on the screen";
  D().Click(buttons[kSketchButton].CentreX(), buttons[kSketchButton].CentreY());
  auto board = D().WaitNamed([](const std::string& n) { return NameHas(n, "VerazUroru"); }, 30s);
  ASSERT_TRUE(board) << "the chalkboard's button showed no \"VerazUroru\" window";
  ASSERT_TRUE(TakesTheKeys(board, "the chalkboard"));
  const Rect place = D().RootRectOf(*board);
  const Rect bar = D().RootRectOf(*bar_);
  // Its caption's boxes from the right: close, maximise, minimise.
  Image img = WaitPaintedWindow(*board, true);
  const std::vector<Rect> right = CaptionBoxesOf(img, place);
  ASSERT_GE(right.size(), 3u) << "the chalkboard's caption shows too few boxes" << Shot("board-boxes");
  ClickBox(right[right.size() - 2]);
  ASSERT_TRUE(WaitFor(
      [&] {
        const Rect r = D().RootRectOf(*board);
        return r.w > D().Screen().w - 20 && r.y < bar.Bottom();
      },
      30s))
      << "the maximise box did not maximise the chalkboard: " << D().RootRectOf(*board).Text() << Shot("board-not-max");
  D().WaitStill(30s);
  const Rect r = D().RootRectOf(*board);
  img = D().WaitStill(30s);
  const std::vector<Rect> beside = BoxesLeftOfTheBar(CaptionBoxesBesideTheBar(img, r, bar), bar);
  ASSERT_GE(beside.size(), 5u) << "the maximised chalkboard shows " << beside.size()
                               << " caption buttons left of the view bar" << Shot("board-max-caption");
  ShotOf("chalkboard-max-caption", img, {r.x, r.y, r.w, 40});
  // Nearest the bar: the roll-up, W, then T.
  const int captionBottom = CaptionBottom(img, r);
  const Rect left{r.x, captionBottom + 40, 60, r.h / 2}, foot{r.x, r.Bottom() - 40, r.w, 40};
  ClickBox(beside[2]);
  EXPECT_TRUE(WaitFor([&] { return ChangedPixels(img, D().Grab(), left) > 400; }, 30s))
      << "\"T\" did not put the drawing tools away" << Shot("board-max-t");
  img = D().WaitStill(30s);
  ClickBox(beside[1]);
  EXPECT_TRUE(WaitFor([&] { return ChangedPixels(img, D().Grab(), foot) > r.w * 4; }, 30s))
      << "\"W\" showed no bar at the bottom" << Shot("board-max-w");
  EXPECT_TRUE(TakesTheKeys(board, "the maximised chalkboard after its caption buttons"));
  D().SendDeleteWindow(*board);
  EXPECT_TRUE(D().WaitGone(*board, 30s)) << "the chalkboard did not close";
}

namespace {

// The number of the view bar's buttons that show the hue (20 pixels or more).
int ViewBarButtonsOfHue(const Image& img, const Rect& bar, bool (*hue)(std::uint32_t)) {
  int count = 0;
  for (const Rect& b : ViewBarButtons(img, bar)) {
    int n = 0;
    for (int y = b.y; y < b.Bottom(); ++y)
      for (int x = b.x; x < b.Right(); ++x)
        if (hue(img.At(x, y))) ++n;
    if (n >= 20) ++count;
  }
  return count;
}

}  // namespace

// Views > Single Views > Create New > Web Browser, DezoruReveza or
// VerazUroru: the window of the kind chosen opens, alone (no report writer
// besides a new web window or chalkboard), with the keys, and the view bar
// gains the button of that kind (the writer's red, the chalkboard's green;
// the web window's neither).
TEST_F(DocumentWindows, CreateNewOpensTheDocumentWindowOfTheKindChosenAlone) {
  TCloseNewWindows leftovers;
  struct Kind {
    std::string item;
    size_t row;  // in Create New: Time View, XY View, MV Screen, Web Browser, DezoruReveza, VerazUroru
    std::function<bool(const std::string&)> named;
    int red, green;  // the buttons of each colour it adds
  };
  const auto writer = [](const std::string& n) { return NameHas(n, "DezoruReveza") && !NameHas(n, "Tools"); };
  const auto board = [](const std::string& n) { return NameHas(n, "VerazUroru"); };
  const auto web = [](const std::string& n) { return n == "new document"; };
  const std::vector<Kind> kinds{{"Web Browser", 3, web, 0, 0},
                                {"DezoruReveza", 4, writer, 1, 0},
                                {"VerazUroru", 5, board, 0, 1}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.item);
    const Rect bar0 = D().RootRectOf(*bar_);
    const Image img0 = D().WaitStill(30s);
    const int red = ViewBarButtonsOfHue(img0, bar0, Reddish), green = ViewBarButtonsOfHue(img0, bar0, Greenish);
    const std::vector<Window> known = D().NamedWindows();
    // (Views opened by a click on its title; then the keys: Down highlights
    // "Restart Project", Down again "Single Views", Right opens it on "Add
    // Existing", "Create New" follows and opens on "Time View".)
    ASSERT_TRUE(ClickMainWindow(*main_, mainRect_));
    const size_t popups = D().Popups().size();
    ASSERT_TRUE(OpenMenu(2, "Views"));
    D().Key("Down");
    D().Key("Down");
    D().Key("Right");
    ASSERT_TRUE(WaitNewPopup(popups + 1)) << "Right opened no \"Single Views\"" << Shot("create-new-single");
    D().Key("Down");
    D().Key("Right");
    ASSERT_TRUE(WaitNewPopup(popups + 2)) << "Right opened no \"Create New\"" << Shot("create-new-create");
    for (size_t i = 0; i < kind.row; ++i) D().Key("Down");
    D().Key("Return");
    const std::optional<Window> w = WaitNewWindow(known, 30s, kind.named);
    ASSERT_TRUE(w) << "Create New > " << kind.item << " opened no window of its kind; windows:\n"
                   << D().WindowList() << Shot("create-new-none-" + kind.item);
    WaitPaintedWindow(*w);
    EXPECT_TRUE(TakesTheKeys(w, "the new " + kind.item)) << Shot("create-new-keys-" + kind.item);
    SettleProgram();
    std::vector<Window> others;
    for (Window n : D().NamedWindows())
      if (std::find(known.begin(), known.end(), n) == known.end() && n != *w && !OverrideRedirect(n) &&
          (writer(D().NameOf(n)) || board(D().NameOf(n)) || web(D().NameOf(n))))
        others.push_back(n);
    EXPECT_TRUE(others.empty()) << "another document window opened with it: \"" << D().NameOf(others.front()) << "\""
                                << Shot("create-new-others-" + kind.item);
    const Rect bar1 = D().RootRectOf(*bar_);
    const Image img1 = D().WaitStill(30s);
    EXPECT_EQ(ViewBarButtonsOfHue(img1, bar1, Reddish), red + kind.red)
        << "the view bar's red (report writer) buttons" << Shot("create-new-bar-" + kind.item);
    EXPECT_EQ(ViewBarButtonsOfHue(img1, bar1, Greenish), green + kind.green) << "the view bar's green (chalkboard) buttons";
    for (Window n : others) {
      if (writer(D().NameOf(n)))
        CloseNewWriter(leftovers, n);
      else
        D().SendDeleteWindow(n);
    }
    if (kind.item == "DezoruReveza")
      CloseNewWriter(leftovers, *w);
    else
      D().SendDeleteWindow(*w);
    EXPECT_TRUE(D().WaitGone(*w, 30s)) << "the new " << kind.item << " did not close";
    SettleProgram();
  }
}
