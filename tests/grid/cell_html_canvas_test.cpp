// The mini-HTML painter on the window layer: the pictures a cell names, and
// what a painted cell shows, read back from the pixels.
#include "grid/cell_html_canvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/common/scratch_dir.h"

namespace qx::grid {
namespace {

TFixedFontMetrics& Fixed() {
  static TFixedFontMetrics fm;
  return fm;
}

// Pixels of the image as 0xRRGGBB.
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// Whether any pixel of the box is of the colour (anti-aliased text has its
// pure colour in its stems).
bool AnyOf(const QImage& img, QRect box, QRgb rgb) {
  box = box.intersected(img.rect());
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (At(img, x, y) == rgb) return true;
  return false;
}

bool AnyInk(const QImage& img, QRect box, QRgb background) {
  box = box.intersected(img.rect());
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (At(img, x, y) != background) return true;
  return false;
}

struct CellPainting : ::testing::Test {
  ScopedFontMetricsService scoped{&Fixed()};
  QImage image{200, 80, QImage::Format_RGB32};
  TCanvas canvas{&image};
  TGridHTMLPictures pictures;
  TGridHTMLCanvas cell{canvas, &pictures};
  CellPainting() { image.fill(Qt::white); }
  THTMLCellResult Paint(std::string_view html) {
    THTMLCellInput in;
    in.Text = html;
    in.Rect = {0, 0, image.width(), image.height()};
    in.Pictures = &pictures;
    THTMLCellResult out;
    DrawHTMLCell(&cell, in, out);
    return out;
  }
  int Gh() { return Fixed().Metrics(TFontSpec{}).Height; }
  int Cw() { return Fixed().TextWidth(TFontSpec{}, "x", 0); }
};

TEST_F(CellPainting, ColouredRunAndUnderlinedAnchor) {
  Paint("<FONT COLOR=\"clRed\">MMMM</FONT><A HREF=\"u\">MMMM</A>");
  const int gh = Gh(), cw = Cw();
  EXPECT_TRUE(AnyOf(image, QRect(0, 0, 4 * cw, gh), 0xFF0000));
  EXPECT_FALSE(AnyOf(image, QRect(0, 0, 4 * cw, gh), 0x0000FF));
  // The anchor is blue, and underlined: somewhere in its lower part a
  // blue line runs across most of its width.
  const QRect link(4 * cw, 0, 4 * cw, gh);
  EXPECT_TRUE(AnyOf(image, link, 0x0000FF));
  bool underline = false;
  for (int y = gh / 2; y < gh + 2 && !underline; ++y) {
    int run = 0;
    for (int x = link.left(); x < link.right(); ++x) run += At(image, x, y) == 0x0000FF;
    underline = run >= 2 * cw;
  }
  EXPECT_TRUE(underline);
}

TEST_F(CellPainting, BulletsAtTheirDepthAndTheRule) {
  Paint("<UL><LI>a<UL><LI>b</UL></UL><HR>");
  const int gh = Gh();
  EXPECT_TRUE(AnyInk(image, QRect(0, 0, 12, gh), 0xFFFFFF));        // depth 1 bullet
  EXPECT_FALSE(AnyInk(image, QRect(0, gh, 12, gh), 0xFFFFFF));      // depth 2: nothing at the left
  EXPECT_TRUE(AnyInk(image, QRect(12, gh, 12, gh), 0xFFFFFF));      // its "o" 12 further in
  EXPECT_EQ(At(image, 100, 2 * gh + 1), 0x000000u);                 // the rule under the second line
}

TEST_F(CellPainting, BodyColourAndPictures) {
  qx::testing::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  QImage green(8, 6, QImage::Format_RGB32);
  green.fill(QColor(0, 255, 0));
  const std::string file = (dir.path() / "green.bmp").string();
  ASSERT_TRUE(green.save(QString::fromStdString(file), "BMP"));

  const THTMLCellResult r = Paint("<BODY BGCOLOR=\"clYellow\">a<IMG SRC=\"FILE://" + file +
                                  "\">b<IMG SRC=\"RES://LOGO\">c<IMG SRC=\"FILE://" + file +
                                  "\" WIDTH=\"20\" HEIGHT=\"10\">");
  const int cw = Cw();
  EXPECT_EQ(At(image, 199, 79), 0xFFFF00u);  // the body's colour fills the cell
  EXPECT_EQ(At(image, cw + 2, 2), 0x00FF00u);
  EXPECT_EQ(At(image, cw + 8 + cw + 1, 1), 0xFF00FFu);  // the program's own bitmap, 4 x 3
  EXPECT_EQ(At(image, cw + 8 + cw + 4 + cw + 18, 8), 0x00FF00u);  // stretched to 20 x 10
  EXPECT_EQ(r.Width, 3 * cw + 8 + 4 + 20);
}

TEST_F(CellPainting, PictureSourcesAndTheirSizes) {
  struct Case {
    std::string source;
    bool found;
    int w, h;
  } cases[] = {
      {"SSYS:5", true, 16, 16},      {"LSYS:/tmp", true, 32, 32},     {"SSYS:/no/such/file.txt", true, 16, 16},
      {"RES://LOGO", true, 4, 3},    {"RES://NOSUCH", false, 0, 0},   {"FILE:///no/such.bmp", false, 0, 0},
      {"FILE://", false, 0, 0},      {"HTTP://x", false, 0, 0},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(pictures.PictureSize(c.source, w, h), c.found) << c.source;
    if (c.found) {
      EXPECT_EQ(w, c.w) << c.source;
      EXPECT_EQ(h, c.h) << c.source;
    }
  }
  // An icon number outside the desktop's icons gives no icon.
  EXPECT_TRUE(SystemIcon("99").isNull());
}

}  // namespace
}  // namespace qx::grid
