/*
 * Exercises the device-independent bitmap class and the helpers around it. NewImage lays out
 * bottom-up rows padded to four bytes; pixels are then set and read by index or by colour, the
 * latter going through the palette and a nearest-colour search in the indexed formats. Later tests
 * load several images from one stream and step through them as frames, and register classes by
 * extension. Screen facts and the format registry are shared state that outlives a test, so the
 * tests that depend on exact values reset them.
 */
#include "imaging/dib_graphic.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qx;
using namespace qx::imaging;

namespace {

struct FormatCase {
  TImageFormat format;
  int width;
  // Bytes of a padded row: 17 pixels at 1 bit need 3 bytes and take 4, 3 pixels at 24 bits need 9
  // and take 12.
  int rowBytes;
  int bpp;
};

TEST(DibGraphic, RowBytesScanLineAndPixelRoundTripsPerFormat) {
  const FormatCase cases[] = {
      {ifBlackWhite, 17, 4, 1}, {ifGray16, 9, 8, 4},   {ifGray256, 5, 8, 8},
      {ifColor16, 3, 4, 4},     {ifColor256, 4, 4, 8}, {ifTrueColor, 3, 12, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ImageFormatName(c.format));
    TDibGraphic g;
    g.NewImage(c.width, 2, c.format, nullptr, 0, 0);
    EXPECT_EQ(g.RowBytes(), c.rowBytes);
    EXPECT_EQ(g.InfoHeader().biBitCount, c.bpp);
    ASSERT_EQ(g.BitsSize(), static_cast<size_t>(2 * c.rowBytes));
    // Fresh pixels are zero.
    for (size_t i = 0; i < g.BitsSize(); ++i) ASSERT_EQ(g.Bits()[i], 0);
    // Rows are bottom-up: the top row is the last one stored.
    EXPECT_EQ(g.ScanLine(0), g.Bits() + c.rowBytes);
    EXPECT_EQ(g.ScanLine(1), g.Bits());
    const int x = c.width - 1;
    if (c.format == ifTrueColor) {
      g.SetPixel(x, 0, 0x123456);
      EXPECT_EQ(g.GetPixel(x, 0), 0x123456u);
      const uint8_t* p = g.ScanLine(0) + 3 * x;  // blue, green, red
      EXPECT_EQ(p[0], 0x56);
      EXPECT_EQ(p[1], 0x34);
      EXPECT_EQ(p[2], 0x12);
      EXPECT_THROW(g.GetPixelIndex(0, 0), EImageError);
      EXPECT_THROW(g.SetPixelIndex(0, 0, 1), EImageError);
    } else {
      // The highest index sets all bits of the pixel, so spilling into the neighbour at x - 1
      // would be seen. Writing 0 afterwards proves that old bits are cleared.
      const int value = (1 << c.bpp) - 1;
      g.SetPixelIndex(x, 1, value);
      EXPECT_EQ(g.GetPixelIndex(x, 1), value);
      EXPECT_EQ(g.GetPixelIndex(x - 1, 1), 0);
      const auto& e = g.LogPalette().palPalEntry[static_cast<size_t>(value)];
      EXPECT_EQ(g.GetPixel(x, 1), MakeColor(e.peRed, e.peGreen, e.peBlue));
      g.SetPixelIndex(x, 1, 0);
      EXPECT_EQ(g.GetPixelIndex(x, 1), 0);
    }
  }
}

TEST(DibGraphic, BitAndNibbleOrder) {
  TDibGraphic bw;
  bw.NewImage(17, 1, ifBlackWhite, nullptr, 0, 0);
  bw.SetPixelIndex(0, 0, 1);
  // The leftmost pixel is the top bit: pixel 9 is the second one of byte 1, hence 0x40.
  bw.SetPixelIndex(9, 0, 5);  // any value above 0 sets the bit
  bw.SetPixelIndex(16, 0, 1);
  EXPECT_EQ(bw.ScanLine(0)[0], 0x80);
  EXPECT_EQ(bw.ScanLine(0)[1], 0x40);
  EXPECT_EQ(bw.ScanLine(0)[2], 0x80);
  bw.SetPixelIndex(9, 0, -1);
  EXPECT_EQ(bw.ScanLine(0)[1], 0x00);

  TDibGraphic c16;
  c16.NewImage(3, 1, ifColor16, nullptr, 0, 0);
  c16.SetPixelIndex(0, 0, 0xA);
  c16.SetPixelIndex(1, 0, 0x5);
  c16.SetPixelIndex(2, 0, 0xC);
  EXPECT_EQ(c16.ScanLine(0)[0], 0xA5);
  EXPECT_EQ(c16.ScanLine(0)[1], 0xC0);
}

TEST(DibGraphic, YellowOnSixteenColoursIsIndexFourteen) {
  TDibGraphic g;
  g.NewImage(2, 2, ifColor16, nullptr, 0, 0);
  // Pure yellow is not in the palette. The nearest entry, 14, differs by 0x55 in blue, and that
  // entry's colour is what reads back.
  g.SetPixel(1, 1, MakeColor(0xFF, 0xFF, 0x00));
  EXPECT_EQ(g.GetPixelIndex(1, 1), 14);
  EXPECT_EQ(g.GetPixel(1, 1), MakeColor(0xFF, 0xFF, 0x55));
}

TEST(DibGraphic, DefaultPalettesAndTheirOddEntries) {
  const TLogPalette& c256 = *DefaultPalette(ifColor256);
  auto rgb = [&](int i) {
    const auto& e = c256.palPalEntry[static_cast<size_t>(i)];
    return MakeColor(e.peRed, e.peGreen, e.peBlue);
  };
  EXPECT_EQ(c256.palNumEntries, 256);
  EXPECT_EQ(rgb(14), MakeColor(0xFF, 0xFF, 0x55));
  EXPECT_EQ(rgb(17), MakeColor(0x14, 0x14, 0x14));
  EXPECT_EQ(rgb(29), MakeColor(0xCB, 0xCB, 0xCB));
  EXPECT_EQ(rgb(30), MakeColor(0xE3, 0xB3, 0xB3));
  EXPECT_EQ(rgb(31), MakeColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(rgb(32), MakeColor(0x00, 0x00, 0xFF));  // block 1 (L0,L0,L4)
  EXPECT_EQ(rgb(33), MakeColor(0x41, 0x00, 0xFF));
  EXPECT_EQ(rgb(55), MakeColor(0x00, 0x41, 0xFF));  // block 1 (L0,L1,L4)
  EXPECT_EQ(rgb(80), MakeColor(0xB6, 0xB6, 0xFF));  // block 3 first
  EXPECT_EQ(rgb(84), MakeColor(0xFF, 0xB6, 0xFF));
  EXPECT_EQ(rgb(85), MakeColor(0xDF, 0xB6, 0xEB));  // the rule would give FF,B6,EB
  EXPECT_EQ(rgb(86), MakeColor(0xFF, 0xB6, 0xDB));
  EXPECT_EQ(rgb(96), MakeColor(0xB6, 0xDF, 0xB6));  // the rule would give B6,FF,B6
  EXPECT_EQ(rgb(247), MakeColor(0x2C, 0x30, 0x41));
  for (int i = 248; i < 256; ++i) EXPECT_EQ(rgb(i), 0u);
  EXPECT_EQ(DefaultPalette(ifGray16)->palPalEntry[15].peRed, 0xFF);
  // Sixteen greys spread over 0 to 255 lie 255 / 15 = 17 apart.
  EXPECT_EQ(DefaultPalette(ifGray16)->palPalEntry[1].peGreen, 17);
  EXPECT_EQ(DefaultPalette(ifBlackWhite)->palNumEntries, 2);
  // True colour has no palette, so callers must expect null here.
  EXPECT_EQ(DefaultPalette(ifTrueColor), nullptr);
}

TEST(DibGraphic, NearestIndexTiesCacheAndCollisions) {
  TLogPalette p{};
  p.palNumEntries = 4;
  p.palPalEntry[0] = {10, 10, 10, 0};
  p.palPalEntry[1] = {200, 0, 0, 0};
  p.palPalEntry[2] = {200, 0, 0, 0};  // the same colour twice: the lower index wins
  p.palPalEntry[3] = {0, 0, 20, 0};
  TRgbToPaletteConverter conv(&p);
  EXPECT_EQ(conv.NearestIndex(MakeColor(200, 0, 0)), 1);
  EXPECT_EQ(conv.NearestIndex(MakeColor(201, 0, 0)), 1);
  // Equal distances to entries 0 and 3 from (5,5,15): 25+25+25 vs 25+25+25.
  EXPECT_EQ(conv.NearestIndex(MakeColor(5, 5, 15)), 0);
  EXPECT_EQ(conv.Misses(), 3u);
  EXPECT_EQ(conv.NearestIndex(MakeColor(200, 0, 0)), 1);
  EXPECT_EQ(conv.Hits(), 1u);
  // A colour 1020 away lands in the same slot and replaces it.
  const TRgbColor a = MakeColor(0, 0, 20), b = a + 645 * 1020;  // b is (10,10,0)
  // The colours a and b share one slot because they differ by a multiple of 1020. Each lookup
  // evicts the other colour, so the second a misses again and Hits stays at 1.
  EXPECT_EQ(conv.NearestIndex(a), 3);
  EXPECT_EQ(conv.NearestIndex(b), 0);
  EXPECT_EQ(conv.NearestIndex(a), 3);
  EXPECT_EQ(conv.Hits(), 1u);
}

TEST(DibGraphic, ErrorsAndEmptiness) {
  TDibGraphic g;
  EXPECT_TRUE(g.GetEmpty());
  try {
    g.SetWidth(3);
    FAIL();
  } catch (const EImageError& e) {
    EXPECT_STREQ(e.what(), "Dimensions must be change with the NewImage method");
  }
  EXPECT_THROW(g.SetHeight(3), EImageError);
  // A valid image first, so that the checks below show the failed NewImage leaves the graphic
  // empty instead of keeping the old picture.
  g.NewImage(2, 2, ifGray16, nullptr, 0, 0);
  try {
    g.NewImage(2, 2, static_cast<TImageFormat>(6), nullptr, 0, 0);
    FAIL();
  } catch (const EImageError& e) {
    EXPECT_STREQ(e.what(), "Internal error: Invalid image format");
  }
  EXPECT_TRUE(g.GetEmpty());
  EXPECT_EQ(g.GetWidth(), 0);
  EXPECT_THROW(FormatOfBitCount(16), EImageError);
  // Both ifGray16 and ifColor16 have 4 bits; the bit count alone yields the colour one.
  EXPECT_EQ(FormatOfBitCount(4), ifColor16);
  EXPECT_EQ(ImageFormatName(7), "");
  try {
    g.AppendToStream(*std::make_unique<TMemoryStream>());
    FAIL();
  } catch (const EImageError& e) {
    EXPECT_STREQ(e.what(), "The TDibGraphic format does not support multiple images");
  }
}

TEST(DibGraphic, SizesAreOverflowChecked) {
  TDibGraphic g;
  // The byte count of such a picture does not fit in 32 bits, so it must be refused and not
  // wrapped.
  EXPECT_THROW(g.NewImage(0x7FFFFFFF, 0x7FFFFFFF, ifTrueColor, nullptr, 0, 0), EImageError);
  EXPECT_THROW(g.NewImage(0, 5, ifTrueColor, nullptr, 0, 0), EImageError);
  EXPECT_TRUE(g.GetEmpty());
}

TEST(DibGraphic, ResolutionKeptInPixelsPerMetre) {
  ScreenFacts() = {96, 120};
  TDibGraphic g;
  // A resolution of 0 asks for the screen's. 96 dots per inch divided by 0.0254 is 3779.5, stored
  // as 3780, which reads back as 96; 72 gives 2834.6, stored as 2835.
  g.NewImage(1, 1, ifTrueColor, nullptr, 0, 0);
  EXPECT_EQ(g.InfoHeader().biXPelsPerMeter, 3780);
  EXPECT_EQ(g.XDpi(), 96);
  EXPECT_EQ(g.YDpi(), 120);
  g.SetXDpi(72);
  EXPECT_EQ(g.InfoHeader().biXPelsPerMeter, 2835);
  ScreenFacts() = {};
}

TEST(DibGraphic, AssignCopiesPixelsPaletteAndResolution) {
  TDibGraphic a;
  TLogPalette p{};
  p.palNumEntries = 3;
  p.palPalEntry[2] = {1, 2, 3, 0};
  // Unequal resolutions on the two axes would reveal a swap; the 3-entry palette has to stay at 3
  // and not grow to 256.
  a.NewImage(5, 3, ifColor256, &p, 150, 75);
  a.SetPixelIndex(4, 2, 2);
  a.FrameDelay = 40;
  TDibGraphic b;
  b.Assign(&a);
  EXPECT_EQ(b.GetWidth(), 5);
  EXPECT_EQ(b.ImageFormat(), ifColor256);
  EXPECT_EQ(b.LogPalette().palNumEntries, 3);
  EXPECT_EQ(b.GetPixel(4, 2), MakeColor(1, 2, 3));
  EXPECT_EQ(b.ColorTable()[2].rgbBlue, 3);
  EXPECT_EQ(b.XDpi(), 150);
  EXPECT_EQ(b.YDpi(), 75);
  EXPECT_EQ(b.FrameDelay, 40);
  b.Assign(nullptr);
  EXPECT_TRUE(b.GetEmpty());
}

TEST(DibGraphic, ReportProgress) {
  std::vector<int> seen;
  TProgressEvent h = [&](void*, int p) { seen.push_back(p); };
  // The fifth argument is the percentage reported last; 255 matches none, so the event fires.
  // Calling again with 50 is silent. A position past the end is held at 100, and an empty range
  // counts as 100 without dividing by zero.
  EXPECT_EQ(ReportProgress(nullptr, 5, 0, 10, 255, h), 50);
  EXPECT_EQ(ReportProgress(nullptr, 5, 0, 10, 50, h), 50);
  EXPECT_EQ(ReportProgress(nullptr, 20, 0, 10, 50, h), 100);
  EXPECT_EQ(ReportProgress(nullptr, 3, 3, 3, 255, h), 100);
  EXPECT_EQ(ReportProgress(nullptr, 5, 0, 10, 255, nullptr), 0);
  EXPECT_EQ(seen, (std::vector<int>{50, 100, 100}));
  // The mask must be present in full: 0x04 has only one of the two bits of 0x0C.
  EXPECT_TRUE(HasFlags(0xFF, 0x0C));
  EXPECT_FALSE(HasFlags(0x04, 0x0C));
}

// A picture class whose streams hold several one-byte "images": the byte is
// the grey level of a 1-by-1 picture.
class TFakeMulti : public TGraphicOf<TFakeMulti> {
 public:
  // Counts from the current position and leaves it there, since ReadImage seeks from the same
  // place.
  int GetImageCount(TStream& s) override { return static_cast<int>(s.Size() - s.Position()); }
  void ReadImage(TStream& s, int index) override {
    // Images are numbered from 1, so the first needs no move.
    s.Seek(index - 1, SeekOrigin::Current);
    uint8_t v = 0;
    s.ReadBuffer(&v, 1);
    NewImage(1, 1, ifGray256, nullptr, 0, 0);
    SetPixelIndex(0, 0, v);
  }
};

TEST(DibGraphic, MultiImageFramesAndAnimation) {
  TFakeMulti g;
  g.MultiImage = true;
  TMemoryStream s(std::string("\x0A\x14\x1E", 3));
  g.LoadFromStream(s);
  ASSERT_EQ(g.FrameCount(), 3);
  EXPECT_EQ(g.CurrentFrame(), 1);
  EXPECT_EQ(g.GetPixelIndex(0, 0), 10);
  g.SetCurrentFrame(3);
  EXPECT_EQ(g.GetPixelIndex(0, 0), 30);
  try {
    g.SetCurrentFrame(0);
    FAIL();
  } catch (const EImageError& e) {
    EXPECT_STREQ(e.what(), "Frame 0 does not exist");
  }
  g.FrameDelay = 50;
  // Playback starts from frame 3, the last, so one tick has to wrap to frame 1.
  g.SetAnimate(true);
  EXPECT_TRUE(g.AnimationTimerEnabled());
  EXPECT_EQ(g.AnimationInterval(), 50);
  g.AnimationTick();  // after the last comes the first
  EXPECT_EQ(g.CurrentFrame(), 1);
  EXPECT_EQ(g.GetPixelIndex(0, 0), 10);

  TFakeMulti one;
  one.MultiImage = true;
  TMemoryStream s1(std::string("\x07", 1));
  one.LoadFromStream(s1);
  // One image is not an animation: loading it switches MultiImage off, counts no frames, and the
  // timer stays off when asked to start.
  EXPECT_FALSE(one.MultiImage);
  EXPECT_EQ(one.FrameCount(), 0);
  EXPECT_EQ(one.GetPixelIndex(0, 0), 7);
  one.SetAnimate(true);
  EXPECT_FALSE(one.AnimationTimerEnabled());
}

TEST(DibGraphic, LatestRegistrationWins) {
  RegisterPictureFormat("zzq", "first", [] { return std::make_unique<TDibGraphic>(); });
  RegisterPictureFormat("ZZQ", "second", [] { return std::make_unique<TFakeMulti>(); });
  // Extensions match in any mix of cases, so both registrations share a key and the later one is
  // found.
  const TPictureFormat* f = FindPictureFormat("Zzq");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Description, "second");
  EXPECT_EQ(FindPictureFormat("nope"), nullptr);
}

}  // namespace

namespace {

class TNamedGraphic : public TGraphicOf<TNamedGraphic> {
 public:
  // Needs a name of its own because classes are unregistered by name.
  std::string ClassName() const override { return "TNamedGraphic"; }
};

TEST(DibGraphic, UnregisteringAClassRemovesEveryRegistrationOfIt) {
  // Entries of earlier tests would upset the exact counts below.
  ClearPictureFormats();
  RegisterPictureFormat("ZZA", "plain", [] { return std::make_unique<TDibGraphic>(); });
  RegisterPictureFormat("ZZB", "named", [] { return std::make_unique<TNamedGraphic>(); });
  RegisterPictureFormat("ZZA", "plain again", [] { return std::make_unique<TDibGraphic>(); });
  EXPECT_EQ(UnregisterPictureClass("TDibGraphic"), 2);
  EXPECT_EQ(FindPictureFormat("ZZA"), nullptr);
  ASSERT_EQ(PictureFormats().size(), 1u);
  EXPECT_EQ(PictureFormats()[0].Description, "named");
  EXPECT_EQ(UnregisterPictureClass("TNoSuchGraphic"), 0);
  EXPECT_EQ(PictureFormats().size(), 1u);
  ClearPictureFormats();
}

}  // namespace
