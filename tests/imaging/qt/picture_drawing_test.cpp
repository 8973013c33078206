/*
 * Checks the bridge between the imaging library's graphics and Qt: pictures are drawn, turned into
 * QImage and back, painted on, sent through the clipboard and animated, and the resulting pixels
 * are read back. Most expectations compare against pixels set by the test itself, so little
 * depends on stored files. The clipboard, screen and timer cases need the application object that
 * main creates before the tests run. Screen facts, the PNG warning handler and the format registry
 * are shared by the whole process, so the tests that touch them set them explicitly.
 */
#include "imaging/qt/picture_drawing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <vector>

#include "imaging/picture.h"
#include "imaging/png_graphic.h"
#include "imaging/tiff_graphic.h"
#include "platform/ui/message_boxes.h"
#include "tests/common/scratch_dir.h"
#include "tests/imaging/tiff_fixture.h"

using namespace qx;
using namespace qx::imaging;

namespace {

// Neighbouring pixels differ along both axes. The true colour steps stay within a byte for the
// sizes used here: in a 7 by 5 picture the last pixel is (180, 160, 7).
void Fill(TDibGraphic& g) {
  for (int y = 0; y < g.GetHeight(); ++y)
    for (int x = 0; x < g.GetWidth(); ++x) {
      if (g.ImageFormat() == ifTrueColor)
        g.SetPixel(x, y, MakeColor(x * 30, y * 40, 7));
      else
        g.SetPixelIndex(x, y, (x + 3 * y) % (1 << BitsPerPixelOf(g.ImageFormat())));
    }
}

TEST(PictureDrawing, UnscaledDrawAtAnOffsetIsExactForEveryFormat) {
  for (int f = ifBlackWhite; f <= ifTrueColor; ++f) {
    SCOPED_TRACE(ImageFormatName(f));
    TDibGraphic g;
    g.NewImage(7, 5, static_cast<TImageFormat>(f), nullptr, 0, 0);
    Fill(g);
    int drawn = 0;
    // The hook must run once per draw, not once per row or band.
    g.OnAfterDraw = [&](TDibGraphic&) { ++drawn; };
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    // The rectangle has the picture's own size, so no scaling takes part; it covers columns 3 to 9
    // and rows 4 to 8.
    DrawPicture(p, g, QRect(3, 4, 7, 5));
    p.end();
    EXPECT_EQ(drawn, 1);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const QRgb c = target.pixel(3 + x, 4 + y);
        ASSERT_EQ(MakeColor(qRed(c), qGreen(c), qBlue(c)), g.GetPixel(x, y)) << x << "," << y;
      }
    // Column 2 lies just left of the picture and (10, 9) just past its last pixel (9, 8); both
    // keep the white fill.
    EXPECT_EQ(target.pixel(2, 4), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(10, 9), qRgb(255, 255, 255));
  }
}

TEST(PictureDrawing, QImageRoundTripsByTheBitmapSteps) {
  TDibGraphic bw;
  bw.NewImage(9, 2, ifBlackWhite, nullptr, 300, 300);
  // At one bit per pixel, column 8 is the first bit of a row's second byte.
  bw.SetPixelIndex(8, 1, 1);
  TDibGraphic back;
  AssignQImage(back, ToQImage(bw));
  EXPECT_EQ(back.ImageFormat(), ifBlackWhite);
  EXPECT_EQ(back.GetPixelIndex(8, 1), 1);
  // QImage keeps whole dots per metre: 300 dpi becomes 11811, which is 299.9994 dpi, so the way
  // back has to round.
  EXPECT_EQ(back.XDpi(), 300);

  TDibGraphic c16;
  c16.NewImage(5, 3, ifColor16, nullptr, 0, 0);
  Fill(c16);
  AssignQImage(back, ToQImage(c16));
  EXPECT_EQ(back.ImageFormat(), ifColor256);  // an 8-bit system bitmap
  for (int x = 0; x < 5; ++x) EXPECT_EQ(back.GetPixel(x, 2), c16.GetPixel(x, 2));

  QImage argb(4, 4, QImage::Format_ARGB32);
  argb.fill(qRgb(10, 20, 30));
  AssignQImage(back, argb);
  EXPECT_EQ(back.ImageFormat(), ifTrueColor);
  EXPECT_EQ(back.GetPixel(3, 3), MakeColor(10, 20, 30));
  AssignQImage(back, QImage());
  EXPECT_TRUE(back.GetEmpty());
}

TEST(PictureDrawing, PaintSessionWritesBackThroughTheNearestColour) {
  TDibGraphic g;
  g.NewImage(10, 10, ifColor16, nullptr, 0, 0);
  {
    // The inner block ends the session, whose destructor writes the painting back before the
    // checks read the graphic.
    TPaintSession session(g);
    session.Canvas().Brush.Color = static_cast<TColor>(0x00FFFF);  // yellow in the class library's order
    // The rectangle is left, top, right, bottom: (3, 3) is inside and (6, 6) outside.
    session.Canvas().FillRect({2, 2, 5, 5});
  }
  EXPECT_EQ(g.GetPixelIndex(3, 3), 14);
  EXPECT_EQ(g.GetPixelIndex(6, 6), 0);

  TDibGraphic t;
  t.NewImage(4, 4, ifTrueColor, nullptr, 0, 0);
  TPaintSession session(t);
  // Red is the low byte, so 0x030201 is red 1, green 2, blue 3.
  session.Canvas().Brush.Color = static_cast<TColor>(0x030201);
  session.Canvas().FillRect({0, 0, 4, 4});
  // End writes back at once, while the session object still exists.
  session.End();
  EXPECT_EQ(t.GetPixel(1, 1), MakeColor(1, 2, 3));
}

TEST(PictureDrawing, ClipboardRoundTrip) {
  TDibGraphic g;
  g.NewImage(3, 2, ifTrueColor, nullptr, 0, 0);
  g.SetPixel(2, 1, MakeColor(200, 100, 50));
  CopyToClipboard(g);
  TDibGraphic back;
  ASSERT_TRUE(PasteFromClipboard(back));
  EXPECT_EQ(back.GetWidth(), 3);
  EXPECT_EQ(back.GetPixel(2, 1), MakeColor(200, 100, 50));
}

// Two one-pixel frames, each storing its own 1-based index as its pixel, so the frame on show can
// be read from the picture. The stream's content is not used.
class TwoFrames : public TGraphicOf<TwoFrames> {
 public:
  int GetImageCount(TStream&) override { return 2; }
  void ReadImage(TStream&, int index) override {
    NewImage(1, 1, ifGray256, nullptr, 0, 0);
    SetPixelIndex(0, 0, index);
  }
};

TEST(PictureDrawing, AnimationTimerShowsTheFramesInTurn) {
  TwoFrames g;
  g.MultiImage = true;
  TMemoryStream s;
  g.LoadFromStream(s);
  g.FrameDelay = 5;
  TAnimationTimer timer(g);
  EXPECT_FALSE(timer.Active());
  g.SetAnimate(true);
  // The timer takes up the graphic's animate state when Sync is called, so Sync follows each
  // SetAnimate.
  timer.Sync();
  EXPECT_TRUE(timer.Active());
  std::vector<int> seen;
  // Frame 1 is already showing when the hook is set, so the first change recorded is frame 2.
  g.OnChange = [&](TDibGraphic& p) { seen.push_back(p.GetPixelIndex(0, 0)); };
  // Up to a minute, so that a loaded machine still sees three frames.
  QElapsedTimer waited;
  waited.start();
  while (seen.size() < 3 && waited.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  // Stops here if frames are missing, as the lines below index three elements.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], 2);
  EXPECT_EQ(seen[1], 1);
  EXPECT_EQ(seen[2], 2);
  g.SetAnimate(false);
  timer.Sync();
  EXPECT_FALSE(timer.Active());
}

TEST(PictureDrawing, ScreenFactsAndTheWarningBox) {
  UseApplicationScreen();
  EXPECT_GT(ScreenFacts().DpiX, 0);
  ScreenFacts() = {96, 96};

  ScriptedInteraction ui;
  ScopedInteraction scope(&ui);
  UsePngWarningBox();
  TLogPalette small{};
  small.palNumEntries = 2;
  TPngGraphic png;
  png.NewImage(2, 2, ifColor16, &small, 0, 0);
  png.WriteTransparent = true;
  TMemoryStream s;
  png.SaveToStream(s);
  // The handler is global; clearing it keeps the box out of later tests.
  PngWarningHandler = nullptr;
  ASSERT_FALSE(ui.asked().empty());
  EXPECT_EQ(ui.asked()[0].caption, "PNG Error");
  EXPECT_EQ(ui.asked()[0].type, mtWarning);
}

// A TIFF file as libtiff's tools write it (YCbCr, chroma subsampled 2 by 2,
// big-endian), opened by its name as the program opens a picture file and
// drawn: the painted pixels are its colours.
TEST(PictureDrawing, SubsampledYCbCrTiffFileIsDrawnInItsColours) {
  ResetImagingLibrary();
  StartImagingLibrary();
  qx::testing::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const test::ToolTiff tiff{5, 3, true, 2, 2};
  const std::string file = (dir.path() / "photo.TIF").string();
  ASSERT_TRUE(test::WriteToolTiff(file, tiff));
  TPicture picture;
  ASSERT_NO_THROW(picture.LoadFromFile(file));
  ASSERT_NE(picture.Graphic(), nullptr);
  QImage target(12, 10, QImage::Format_RGB32);
  target.fill(Qt::white);
  QPainter p(&target);
  DrawPicture(p, *picture.Graphic(), QRect(2, 3, tiff.width, tiff.height));
  p.end();
  for (int y = 0; y < tiff.height; ++y)
    for (int x = 0; x < tiff.width; ++x) {
      const QRgb got = target.pixel(2 + x, 3 + y);
      const test::ToolRgb want = test::ExpectedColor(tiff, x, y);
      ASSERT_LE(std::abs(qRed(got) - want.r), 2) << x << "," << y;
      ASSERT_LE(std::abs(qGreen(got) - want.g), 2) << x << "," << y;
      ASSERT_LE(std::abs(qBlue(got) - want.b), 2) << x << "," << y;
    }
  // The top left block is strongly red, the rest grey.
  EXPECT_GT(qRed(target.pixel(2, 3)), qBlue(target.pixel(2, 3)) + 60);
  // Target (6, 5) is picture pixel (4, 2), whose luma is 40 + 120 + 34 = 194 with both chroma
  // values at the neutral 128.
  EXPECT_EQ(qRed(target.pixel(6, 5)), qBlue(target.pixel(6, 5)));
}

}  // namespace
