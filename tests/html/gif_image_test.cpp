// GIF pictures: decoding (LZW, interlace, colour tables, transparency),
// damaged and odd files, the two loading passes, composition by disposal,
// the animation's timing and loops, copies and painting.
#include "html/gif_image.h"

#include <gtest/gtest.h>

#include <random>

#include "html/dither.h"
#include "tests/doubles/recording_html_canvas.h"
#include "tests/html/gif_fixture.h"

using namespace qx;
using namespace qx::html;
using namespace qx::html::test;
using namespace std::string_literals;

namespace {

std::vector<std::uint32_t> Grey(int n) {
  std::vector<std::uint32_t> t;
  for (int i = 0; i < n; ++i) t.push_back(static_cast<std::uint32_t>((i * 0x010101) & 0xFFFFFF));
  return t;
}

// 0xRRGGBB table entry as the engine's colour.
TColorRef Ref(std::uint32_t rgb) {
  return RGBRef(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
}

std::unique_ptr<TGIFImage> Read(const std::string& bytes, bool& single) {
  TMemoryStream m(bytes);
  return ReadGifStream(m, single);
}

std::unique_ptr<TGIFImage> Read(const std::string& bytes) {
  bool single = true;
  return Read(bytes, single);
}

std::vector<std::uint8_t> Pattern(int w, int h, int colours, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w * h));
  for (auto& v : p) v = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(colours));
  return p;
}

void ExpectPixels(const TBitmap& b, const std::vector<std::uint8_t>& pixels, const std::vector<std::uint32_t>& table,
                  int w, int h, const std::string& what) {
  ASSERT_GE(b.Width(), w) << what;
  ASSERT_GE(b.Height(), h) << what;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(b.Pixel(x, y), Ref(table[pixels[static_cast<std::size_t>(y * w + x)]]))
          << what << " at " << x << "," << y;
}

TEST(HtmlGifImage, DecodesLzwDataOfEveryCodeSize) {
  struct Case {
    const char* what;
    int w, h, colours, clearEvery;
    bool interlaced;
  } cases[] = {
      {"two colours", 7, 5, 2, 0, false},
      {"four colours", 13, 11, 4, 0, false},
      {"256 colours", 33, 17, 256, 0, false},
      {"clear codes mid-stream", 40, 30, 16, 37, false},
      // Enough pixels that the table fills: it stays at 12 bits until the end.
      {"full table", 120, 100, 256, 0, false},
      {"full table with clears", 120, 100, 256, 3000, false},
      {"interlaced", 9, 23, 8, 0, true},
  };
  for (const Case& c : cases) {
    GifSpec s;
    s.width = c.w;
    s.height = c.h;
    s.globalTable = Grey(c.colours);
    GifFrameSpec f;
    f.width = c.w;
    f.height = c.h;
    f.pixels = Pattern(c.w, c.h, c.colours, 7);
    f.clearEvery = c.clearEvery;
    f.interlaced = c.interlaced;
    s.frames = {f};
    bool single = false;
    auto gif = Read(MakeGif(s), single);
    ASSERT_TRUE(gif) << c.what;
    EXPECT_TRUE(single);
    EXPECT_EQ(gif->FrameCount, 1);
    ASSERT_NE(gif->FirstFrameBitmap(), nullptr);
    ExpectPixels(*gif->FirstFrameBitmap(), f.pixels, s.globalTable, c.w, c.h, c.what);
    EXPECT_EQ(gif->FirstFrameMask(), nullptr);
  }
}

TEST(HtmlGifImage, InterlacedImagesOfEveryLowHeightGetAllTheirRows) {
  for (int h = 1; h <= 9; ++h) {
    GifSpec s;
    s.width = 3;
    s.height = h;
    s.globalTable = Grey(16);
    GifFrameSpec f;
    f.width = 3;
    f.height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 3; ++x) f.pixels.push_back(static_cast<std::uint8_t>(y + 1));
    f.interlaced = true;
    s.frames = {f};
    auto gif = Read(MakeGif(s));
    ASSERT_TRUE(gif) << h;
    ExpectPixels(*gif->FirstFrameBitmap(), f.pixels, s.globalTable, 3, h, "height " + std::to_string(h));
  }
}

TEST(HtmlGifImage, LocalTablesTransparencyAndCodesAboveTheNextFreeOne) {
  GifSpec s;
  s.width = 4;
  s.height = 2;
  s.globalTable = {0xFF0000, 0x00FF00};
  GifFrameSpec f;
  f.width = 4;
  f.height = 2;
  f.localTable = {0x112233, 0x445566, 0x778899, 0xAABBCC};
  f.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
  f.transparentIndex = 2;
  s.frames = {f};
  auto gif = Read(MakeGif(s));
  ASSERT_TRUE(gif);
  const TBitmap& b = *gif->FirstFrameBitmap();
  EXPECT_EQ(b.Pixel(0, 0), Ref(0x112233));
  EXPECT_EQ(b.Pixel(3, 0), Ref(0xAABBCC));
  EXPECT_EQ(b.Pixel(2, 0), kBlackRef);  // black under the mask
  const TBitmap* mask = gif->FirstFrameMask();
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(mask->MaskTransparent(2, 0));
  EXPECT_TRUE(mask->MaskTransparent(1, 1));
  EXPECT_FALSE(mask->MaskTransparent(0, 0));
  EXPECT_EQ(gif->Frame(1).TransparentRGB, Ref(0x778899));
  const TBitmap* key = gif->FirstFrameOnKeyColour();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Pixel(2, 0), Ref(0x778899));
  EXPECT_EQ(key->Pixel(0, 0), Ref(0x112233));

  // A run "0 0 0": the second code is the one being defined (the KwKwK case);
  // a code far above the next free one is handled like it.
  GifSpec k;
  k.width = 6;
  k.height = 1;
  k.globalTable = Grey(4);
  GifFrameSpec kf;
  kf.width = 6;
  kf.pixels = {1, 1, 1, 1, 1, 1};
  k.frames = {kf};
  auto run = Read(MakeGif(k));
  ASSERT_TRUE(run);
  ExpectPixels(*run->FirstFrameBitmap(), kf.pixels, k.globalTable, 6, 1, "run");
  // Hand-made codes (size 3): clear 4, 1, then 7 (above the next free code 6)
  // is treated as 6 = "1 1", then end 5.
  std::string hand = "GIF89a\x04\x00\x01\x00\x81\x00\x00"s;
  hand += std::string("\x00\x00\x00\x40\x40\x40\x80\x80\x80\xFF\xFF\xFF", 12);
  hand += std::string("\x2C\x00\x00\x00\x00\x04\x00\x01\x00\x00\x02", 11);
  // Codes 4,1,7,5 in 3 bits LSB first: 100 001 111 101 -> bits 0..11.
  const unsigned v = 4u | (1u << 3) | (7u << 6) | (5u << 9);
  hand += '\x02';
  hand += static_cast<char>(v & 0xFF);
  hand += static_cast<char>((v >> 8) & 0xFF);
  hand += std::string("\x00;", 2);
  auto handGif = Read(hand);
  ASSERT_TRUE(handGif);
  const TBitmap& hb = *handGif->FirstFrameBitmap();
  EXPECT_EQ(hb.Pixel(0, 0), RGBRef(0x40, 0x40, 0x40));
  EXPECT_EQ(hb.Pixel(1, 0), RGBRef(0x40, 0x40, 0x40));
  EXPECT_EQ(hb.Pixel(2, 0), RGBRef(0x40, 0x40, 0x40));
  EXPECT_EQ(hb.Pixel(3, 0), kBlackRef);  // never reached: cleared
}

GifSpec TwoFrames() {
  GifSpec s;
  s.width = 4;
  s.height = 4;
  s.globalTable = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  GifFrameSpec a;
  a.width = 4;
  a.height = 4;
  a.pixels = std::vector<std::uint8_t>(16, 1);
  a.delay = 10;
  GifFrameSpec b;
  b.left = 1;
  b.top = 1;
  b.width = 2;
  b.height = 2;
  b.pixels = {2, 2, 2, 2};
  b.delay = 20;
  s.frames = {a, b};
  return s;
}

TEST(HtmlGifImage, StructureRulesOfTheBlockLoop) {
  // Signature: any version loads, no "GIF" fails.
  GifSpec s = TwoFrames();
  s.version = "xyz";
  EXPECT_TRUE(Read(MakeGif(s)));
  std::string bad = MakeGif(TwoFrames());
  bad[0] = 'J';
  EXPECT_FALSE(Read(bad));

  // A file without an image is no picture.
  GifSpec none;
  none.globalTable = Grey(2);
  EXPECT_FALSE(Read(MakeGif(none)));

  // Frames beyond the logical screen enlarge it.
  GifSpec big = TwoFrames();
  big.frames[1].left = 5;
  big.frames[1].top = 7;
  auto g = Read(MakeGif(big));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Width, 7);
  EXPECT_EQ(g->Height, 9);

  // An unknown extension label ends the parse; earlier frames stay.
  std::string two = MakeGif(TwoFrames());
  const std::size_t second = two.find("\x21\xF9", 30);
  ASSERT_NE(second, std::string::npos);
  std::string cut = two.substr(0, second) + "\x21\x77\x00"s + two.substr(second);
  bool single = false;
  auto first = Read(cut, single);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->FrameCount, 1);
  EXPECT_TRUE(single);

  // Zero bytes after an image's data: both passes skip them and agree.
  std::string padded = two.substr(0, second) + std::string(3, '\0') + two.substr(second);
  auto both = Read(padded, single);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->FrameCount, 2);
  EXPECT_FALSE(single);
  EXPECT_NE(both->ColourSurface(), nullptr);

  // A graphic control extension applies to the next image only; a comment
  // goes with the frame after it.
  GifSpec c = TwoFrames();
  c.frames[0].comment = "hello";
  c.frames[0].transparentIndex = 3;
  c.frames[1].delay = 0;
  auto cg = Read(MakeGif(c));
  ASSERT_TRUE(cg);
  EXPECT_EQ(cg->Frame(1).Comment, "hello");
  EXPECT_TRUE(cg->Frame(1).Transparent);
  EXPECT_FALSE(cg->Frame(2).Transparent);
  EXPECT_EQ(cg->Frame(2).DelayMs, 0);
  EXPECT_EQ(cg->Frame(2).Disposal, 0);
  EXPECT_TRUE(cg->HasTransparency);

  // Disposal values 4 to 7 are stored as 2.
  for (int d = 0; d < 8; ++d) {
    GifSpec ds = TwoFrames();
    ds.frames[0].disposal = d;
    auto dg = Read(MakeGif(ds));
    ASSERT_TRUE(dg);
    EXPECT_EQ(dg->Frame(1).Disposal, d == 0 || d == 1 || d == 3 ? d : 2) << d;
  }
}

TEST(HtmlGifImage, MoreThan256ImagesKeepTheFirst256) {
  GifSpec s;
  s.globalTable = Grey(2);
  GifFrameSpec f;
  f.pixels = {1};
  s.frames.assign(258, f);
  auto g = Read(MakeGif(s));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->FrameCount, 256);
}

TEST(HtmlGifImage, TruncatedFilesNeverReadPastTheirEnd) {
  GifSpec s = TwoFrames();
  s.frames[1].transparentIndex = 0;
  s.frames[0].interlaced = true;
  s.loops = 3;
  const std::string full = MakeGif(s);
  for (std::size_t n = 0; n < full.size(); ++n) {
    // Copy into a buffer of exactly n bytes so that the sanitizer sees any overrun.
    bool single = false;
    auto g = Read(full.substr(0, n), single);
    if (g) {
      EXPECT_GE(g->FrameCount, 1);
      EXPECT_EQ(single, g->FrameCount == 1);
    }
  }
}

TEST(HtmlGifImage, HostileCodeStreamsEndTheDecode) {
  // Codes whose prefixes point at each other: the walk would never end.
  TGIFImage g;
  std::string bytes = MakeGif(TwoFrames());
  TMemoryStream m(bytes);
  EXPECT_TRUE(g.LoadFullFromStream(m));
  // A frame with a 12-bit code size whose table entries form a cycle cannot
  // be written by an encoder; the decoder's guard is reached through the
  // "code above the next free code" rule applied over and over.
  std::string hostile = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"s;
  hostile += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x0B", 11);
  std::string codes;
  for (int i = 0; i < 200; ++i) codes += std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
  for (std::size_t p = 0; p < codes.size(); p += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - p);
    hostile += static_cast<char>(n);
    hostile += codes.substr(p, n);
  }
  hostile += std::string("\x00;", 2);
  (void)Read(hostile);  // loads or fails, but ends
}

TEST(HtmlGifImage, AnEndCodeInsideASubBlockLeavesBothPassesOnTheSameFrames) {
  // Frame 1's end code comes two bytes into an eight-byte sub-block; the
  // rest of that sub-block looks like the start of a 11264-pixel-wide frame
  // when it is read as blocks. Both passes must go on behind the sub-block,
  // find frame 2 (1 x 1 at 1,0) and agree on a 2 x 1 picture; animating it
  // then draws each frame from the list's 2 x 1 entries.
  std::string bytes = "GIF89a\x02\x00\x01\x00\x80\x00\x00"s + "\x00\x00\x00\xFF\xFF\xFF"s;
  bytes += "\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00"s + "\x02"s;
  bytes += "\x08\x44\x01\x00\x2C\x00\x00\x00\x00"s + "\x00"s;
  bytes += "\x2C\x01\x00\x00\x00\x01\x00\x01\x00\x00"s + "\x02\x02\x44\x01\x00"s + ";";
  bool single = true;
  auto g = Read(bytes, single);
  ASSERT_TRUE(g);
  EXPECT_FALSE(single);
  ASSERT_EQ(g->FrameCount, 2);
  EXPECT_EQ(g->Width, 2);
  EXPECT_EQ(g->Height, 1);
  EXPECT_EQ(g->Frame(2).Left, 1);
  EXPECT_EQ(g->Frame(2).Width, 1);
  for (int n : {2, 1, 2}) g->SelectFrame(n);
  ASSERT_NE(g->ColourSurface(), nullptr);
  EXPECT_EQ(g->ColourSurface()->Width(), 2);
}

TEST(HtmlGifImage, AFrameIsDrawnOnlyAsFarAsItsListEntryReaches) {
  // An entry smaller than its frame (a list that another reading of the
  // file sized) gives what it holds and no more.
  GifSpec s = TwoFrames();
  s.frames[1].transparentIndex = 0;
  auto g = Read(MakeGif(s));
  ASSERT_TRUE(g);
  ASSERT_EQ(g->FrameCount, 2);
  ASSERT_GE(g->Frame(2).Width, 2);
  auto& entry = g->ImageList->Entries[1];
  auto small = std::make_unique<TBitmap>(1, 1, 24);
  small->SetPixel(0, 0, RGBRef(1, 2, 3));
  entry.first = std::move(small);
  entry.second = TBitmap::NewMask(1, 1);
  g->SelectFrame(2);
  EXPECT_EQ(g->ColourSurface()->Pixel(g->Frame(2).Left, g->Frame(2).Top), RGBRef(1, 2, 3));
}

class FakeWindow : public THtmlContainer {
 public:
  void InvalidateRect(const THtmlRect& r, bool erase) override {
    Invalidated.push_back(r);
    Erased = erase;
  }
  void SetCursor(int) override {}
  std::vector<THtmlRect> Invalidated;
  bool Erased = false;
};

struct Clock {
  Clock() {
    SetHtmlClock([this] { return Now; });
  }
  ~Clock() { SetHtmlClock(nullptr); }
  std::uint32_t Now = 1000;
};

TEST(HtmlGifImage, AnimationStepsByDelaysAndStopsAfterItsLoops) {
  struct Case {
    std::optional<int> loops;
    int expectedPasses;  // 0: endless
  } cases[] = {{std::nullopt, 1}, {0, 0}, {2, 2}};
  for (const Case& c : cases) {
    Clock clock;
    GifSpec s = TwoFrames();
    s.loops = c.loops;
    auto g = Read(MakeGif(s));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->LoopLimit, c.loops.value_or(1));
    FakeWindow window;
    RecordingHtmlCanvas canvas;
    g->SetDrawable(true);
    g->PaintTo(canvas, 5, 6, 8, 8);
    g->SetAnimating(true);
    EXPECT_EQ(g->CurrentDelay(), 100);
    // The first due step changes nothing.
    clock.Now += 100;
    g->AdvanceIfDue(&window);
    EXPECT_EQ(g->ActiveFrame, 1);
    EXPECT_TRUE(window.Invalidated.empty());
    int changes = 0;
    for (int i = 0; i < 40 && g->Animating(); ++i) {
      clock.Now += 99;
      const int before = g->ActiveFrame;
      g->AdvanceIfDue(&window);
      clock.Now += 200;
      g->AdvanceIfDue(&window);
      if (g->ActiveFrame != before) ++changes;
    }
    if (c.expectedPasses == 0) {
      EXPECT_TRUE(g->Animating());
    } else {
      EXPECT_FALSE(g->Animating());
      EXPECT_EQ(g->ActiveFrame, 2);  // stops on the last frame
      EXPECT_EQ(static_cast<int>(window.Invalidated.size()), 2 * c.expectedPasses - 1);
    }
    ASSERT_FALSE(window.Invalidated.empty());
    EXPECT_EQ(window.Invalidated[0], (THtmlRect{5, 6, 13, 14}));
    EXPECT_TRUE(window.Erased);
  }
}

TEST(HtmlGifImage, DelayZeroStepsAtTheNextTick) {
  Clock clock;
  GifSpec s = TwoFrames();
  s.frames[0].delay = 0;
  s.frames[0].control = true;
  auto g = Read(MakeGif(s));
  ASSERT_TRUE(g);
  g->SetAnimating(true);
  EXPECT_EQ(g->CurrentDelay(), 1);
}

TEST(HtmlGifImage, ComposesFramesByTheirDisposal) {
  struct Case {
    int disposal;
    TColorRef underSecondAfterDispose;  // colour surface at (1,1) after frame 2 is disposed
  } cases[] = {{0, RGBRef(0, 255, 0)}, {1, RGBRef(0, 255, 0)}, {2, kBlackRef}, {3, RGBRef(255, 0, 0)}};
  for (const Case& c : cases) {
    GifSpec s = TwoFrames();
    s.frames[1].disposal = c.disposal;
    s.frames[0].transparentIndex = 0;  // frame 1 fully opaque but transparent-capable
    GifFrameSpec third;
    third.width = 1;
    third.height = 1;
    third.pixels = {3};
    s.frames.push_back(third);
    auto g = Read(MakeGif(s));
    ASSERT_TRUE(g);
    ASSERT_NE(g->ColourSurface(), nullptr);
    EXPECT_EQ(g->ColourSurface()->Pixel(1, 1), RGBRef(255, 0, 0));
    g->SelectFrame(2);
    EXPECT_EQ(g->ColourSurface()->Pixel(1, 1), RGBRef(0, 255, 0));
    EXPECT_EQ(g->ColourSurface()->Pixel(0, 0), RGBRef(255, 0, 0));
    g->SelectFrame(3);
    EXPECT_EQ(g->ColourSurface()->Pixel(0, 0), RGBRef(0, 0, 255));
    EXPECT_EQ(g->ColourSurface()->Pixel(1, 1), c.underSecondAfterDispose) << c.disposal;
    if (c.disposal == 2) {
      ASSERT_NE(g->MaskSurface(), nullptr);
      EXPECT_TRUE(g->MaskSurface()->MaskTransparent(2, 2));
      EXPECT_FALSE(g->MaskSurface()->MaskTransparent(3, 3));
    }
  }
}

TEST(HtmlGifImage, TransparentFramesLeaveWhatLiesUnderThem) {
  GifSpec s = TwoFrames();
  s.frames[1].transparentIndex = 2;
  s.frames[1].pixels = {2, 3, 3, 2};
  auto g = Read(MakeGif(s));
  ASSERT_TRUE(g);
  g->SelectFrame(2);
  EXPECT_EQ(g->ColourSurface()->Pixel(1, 1), RGBRef(255, 0, 0));
  EXPECT_EQ(g->ColourSurface()->Pixel(2, 1), RGBRef(0, 0, 255));
  // Frame 1 is opaque: the whole surface is painted without a mask.
  g->SetDrawable(true);
  RecordingHtmlCanvas canvas;
  g->PaintTo(canvas, 0, 0, 4, 4);
  ASSERT_EQ(canvas.Calls.size(), 1u);
  EXPECT_EQ(canvas.Calls[0], "picture 0,0,4,4 4x4");
}

TEST(HtmlGifImage, SelectFrameWrapsAndCopiesAnimateOnTheirOwn) {
  auto g = Read(MakeGif(TwoFrames()));
  ASSERT_TRUE(g);
  g->SelectFrame(5);
  EXPECT_EQ(g->ActiveFrame, 1);
  g->SelectFrame(0);
  EXPECT_EQ(g->ActiveFrame, 2);
  g->SelectFrame(-3);
  EXPECT_EQ(g->ActiveFrame, 2);

  auto copy = TGIFImage::CreateCopy(*g);
  EXPECT_TRUE(copy->SharesImageList);
  EXPECT_EQ(copy->ImageList, g->ImageList);
  EXPECT_EQ(copy->ActiveFrame, 1);
  EXPECT_EQ(copy->ColourSurface()->Pixel(1, 1), RGBRef(255, 0, 0));
  EXPECT_EQ(g->ColourSurface()->Pixel(1, 1), RGBRef(0, 255, 0));
  EXPECT_FALSE(copy->Animating());
  EXPECT_FALSE(copy->FirstTick);
  EXPECT_FALSE(copy->Shown);
  g.reset();  // the copy keeps the shared list alive
  copy->SelectFrame(2);
  EXPECT_EQ(copy->ColourSurface()->Pixel(1, 1), RGBRef(0, 255, 0));
}

// However often a picture is placed, its frames are held once: each copy
// composes on surfaces of its own over the same frames, and a frame that
// restores what was under it does so on each copy by itself.
TEST(HtmlGifImage, CopiesShareTheFramesAndRestoreWhatWasUnderThemEachOnItsOwn) {
  GifSpec s = TwoFrames();
  s.frames[1].disposal = 3;
  GifFrameSpec third;
  third.width = third.height = 1;
  third.pixels = {3};
  s.frames.push_back(third);
  auto g = Read(MakeGif(s));
  ASSERT_TRUE(g);
  auto copy = TGIFImage::CreateCopy(*g);
  ASSERT_EQ(copy->Frames.size(), g->Frames.size());
  for (std::size_t f = 0; f < g->Frames.size(); ++f) EXPECT_EQ(copy->Frames[f], g->Frames[f]) << f;
  // The original moves on to frame 3 (frame 2 restored), the copy stays at 2.
  g->SelectFrame(2);
  copy->SelectFrame(2);
  g->SelectFrame(3);
  EXPECT_EQ(g->ColourSurface()->Pixel(1, 1), RGBRef(255, 0, 0)) << "what lay under frame 2 is back";
  EXPECT_EQ(copy->ColourSurface()->Pixel(1, 1), RGBRef(0, 255, 0)) << "the copy still shows frame 2";
  copy->SelectFrame(3);
  EXPECT_EQ(copy->ColourSurface()->Pixel(1, 1), RGBRef(255, 0, 0));
  g.reset();  // the copy keeps the shared frames alive
  copy->SelectFrame(1);
  copy->SelectFrame(2);
  EXPECT_EQ(copy->ColourSurface()->Pixel(1, 1), RGBRef(0, 255, 0));
}

TEST(HtmlGifImage, PaintingAtAGrownSizeCoversTheWholeRectangle) {
  GifSpec s = TwoFrames();
  s.frames[0].transparentIndex = 3;
  auto g = Read(MakeGif(s));
  ASSERT_TRUE(g);
  g->SetDrawable(true);
  RecordingHtmlCanvas small(64, 64);
  g->PaintTo(small, 0, 0, 4, 4);
  RecordingHtmlCanvas canvas(64, 64);
  g->PaintTo(canvas, 0, 0, 40, 40);
  EXPECT_EQ(canvas.At(39, 39), RGBRef(255, 0, 0));
  EXPECT_EQ(canvas.Calls[0], "picture 0,0,40,40 4x4 masked");
  g->SetDrawable(false);
  RecordingHtmlCanvas none;
  g->PaintTo(none, 0, 0, 4, 4);
  EXPECT_TRUE(none.Calls.empty());
  EXPECT_EQ(g->LastPaintRect(), (THtmlRect{0, 0, 4, 4}));
}

TEST(HtmlGifImage, PaletteScreensMapOrDitherTheFrames) {
  SetScreenColorDepth(8);
  // Several frames: every colour goes to the nearest document palette entry.
  GifSpec s = TwoFrames();
  s.globalTable = {0x000000, 0xFE0101, 0x00FF00, 0x0000FF};
  auto g = Read(MakeGif(s));
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->ReduceFrames);
  const TBitmap* first = g->FirstFrameBitmap();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->BitsPerPixel(), 8);
  EXPECT_EQ(first->Palette, DocumentPalette());
  EXPECT_EQ(first->Pixel(0, 0), RGBRef(255, 0, 0));
  // One frame with more than two colours: decoded in its own colours, then
  // reduced with error diffusion.
  GifSpec one;
  one.width = 8;
  one.height = 8;
  one.globalTable = Grey(16);
  GifFrameSpec f;
  f.width = 8;
  f.height = 8;
  f.pixels = Pattern(8, 8, 16, 3);
  one.frames = {f};
  auto d = Read(MakeGif(one));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->ReduceFrames);
  EXPECT_EQ(d->FirstFrameBitmap()->Palette, DocumentPalette());
  SetScreenColorDepth(24);
}

TEST(HtmlGifImage, ReadsFilesAndRefusesMissingOnes) {
  bool single = false;
  EXPECT_FALSE(ReadGifFile("/nonexistent/x.gif", single));
  EXPECT_TRUE(single);
  TGIFImage g;
  EXPECT_FALSE(g.LoadFullFromFile("/nonexistent/x.gif"));
  TMemoryStream m(MakeGif(TwoFrames()));
  EXPECT_TRUE(g.LoadOutlineFromStream(m));
  EXPECT_EQ(g.FrameCount, 2);
  EXPECT_EQ(g.FirstFrameBitmap(), nullptr);  // the outline has no pixels
  EXPECT_EQ(g.ColourSurface(), nullptr);
  EXPECT_TRUE(g.Data.empty());
}

}  // namespace
