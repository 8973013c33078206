// The engine's canvas over the window layer's canvas, pictures with masks as
// images with alpha, the engine's cursors, and the panels of a page as child
// windows.
#include "html/qt/html_qt_canvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QWidget>

#include "html/builtin_pictures.h"
#include "html/drawing_helpers.h"
#include "html/html_types.h"
#include "html/section_list.h"
#include "html/text_section.h"
#include "tests/doubles/recording_html_canvas.h"

using namespace qx;
using namespace qx::html;

namespace {

// The application object comes from the tests' main.
QApplication& CanvasApp() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

TEST(HtmlQtCanvas, MaskedPicturesBecomeAlphaAndStretchWithoutBlending) {
  TBitmap picture(2, 2, 24);
  picture.SetPixel(0, 0, RGBRef(255, 0, 0));
  picture.SetPixel(1, 0, RGBRef(0, 255, 0));
  picture.SetPixel(0, 1, RGBRef(0, 0, 255));
  picture.SetPixel(1, 1, RGBRef(9, 9, 9));
  auto mask = TBitmap::NewMask(2, 2);
  mask->SetIndex(1, 1, 1);
  const QImage argb = ToQImage(picture, mask.get());
  EXPECT_EQ(argb.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(argb.pixel(1, 1)), 0);

  QImage target(8, 8, QImage::Format_RGB32);
  target.fill(Qt::white);
  TCanvas canvas(&target);
  THtmlQtCanvas engine(canvas);
  engine.StretchPicture({0, 0, 8, 8}, picture, mask.get());
  EXPECT_EQ(target.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(3, 3), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(4, 0), qRgb(0, 255, 0));
  EXPECT_EQ(target.pixel(0, 4), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(6, 6), qRgb(255, 255, 255));  // transparent: left as it was
}

// A picture drawn at its own size past the surface's edges (a picture larger
// than the window, scrolled) shows each of its pixels where drawing it whole
// puts it, its mask with it; only that part of it is made ready.
TEST(HtmlQtCanvas, APictureLargerThanTheSurfaceShowsThePartThatLandsThere) {
  TBitmap picture(300, 200, 24);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) picture.SetPixel(x, y, RGBRef(x % 256, y, (x / 256) * 100));
  auto mask = TBitmap::NewMask(300, 200);
  mask->SetIndex(120, 80, 1);
  QImage target(40, 30, QImage::Format_RGB32);
  target.fill(Qt::white);
  TCanvas canvas(&target);
  THtmlQtCanvas engine(canvas);
  engine.StretchPicture({-100, -60, 200, 140}, picture, mask.get());
  for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}, {17, 11}})
    EXPECT_EQ(target.pixel(x, y), qRgb((x + 100) % 256, y + 60, 0)) << x << "," << y;
  EXPECT_EQ(target.pixel(20, 20), qRgb(255, 255, 255)) << "the masked pixel";
}

TEST(HtmlQtCanvas, BordersAndFramesDrawThroughTheWindowCanvas) {
  CanvasApp();
  QImage target(20, 20, QImage::Format_RGB32);
  target.fill(Qt::black);
  TCanvas canvas(&target);
  THtmlQtCanvas engine(canvas);
  ColoredBorder(engine, 2, 2, 12, 12, true, clNavy, clYellow);
  EXPECT_EQ(target.pixel(2, 6), qRgb(255, 255, 0));
  EXPECT_EQ(target.pixel(6, 2), qRgb(255, 255, 0));
  EXPECT_EQ(target.pixel(11, 6), qRgb(0, 0, 128));
  EXPECT_EQ(target.pixel(6, 11), qRgb(0, 0, 128));
  EXPECT_EQ(target.pixel(11, 11), qRgb(0, 0, 128));
  PrintControlFrame(engine, 0, 14, 20, 20, false, true);
  EXPECT_EQ(target.pixel(10, 17), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(0, 17), qRgb(192, 192, 192));
  const TPen pen = canvas.Pen;
  const TBrush brush = canvas.Brush;
  WrapTextRect(engine, 0, 0, 20, 20, "ab");
  EXPECT_EQ(canvas.Pen.Color, pen.Color);
  EXPECT_EQ(canvas.Brush.Style, brush.Style);
}

TEST(HtmlQtCanvas, TextTakesTheFontAndColourItWasGiven) {
  CanvasApp();
  // Counts the pixels of a colour (exact, or mostly red for antialiased text).
  auto count = [](const QImage& image, bool (*match)(QRgb)) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += match(image.pixel(x, y)) ? 1 : 0;
    return n;
  };
  auto reddish = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100; };
  QImage small(120, 40, QImage::Format_RGB32);
  small.fill(Qt::white);
  QImage large = small;
  {
    TCanvas canvas(&small);
    THtmlQtCanvas engine(canvas);
    engine.SetTextFont(TFontSpec{"Arial", 10, fsfBold, 0}, RGBRef(255, 0, 0));
    engine.TextOutClipped({0, 0, 120, 40}, 2, 2, "HHHH");
  }
  {
    TCanvas canvas(&large);
    THtmlQtCanvas engine(canvas);
    engine.SetTextFont(TFontSpec{"Arial", 20, fsfBold, 0}, RGBRef(255, 0, 0));
    engine.TextOutClipped({0, 0, 120, 40}, 2, 2, "HHHH");
  }
  const int smallInk = count(small, reddish);
  EXPECT_GT(smallInk, 0);
  // Twice the points: about four times the ink.
  EXPECT_GT(count(large, reddish), 2 * smallInk);
}

TEST(HtmlQtCanvas, EngineCursorsKeepTheirHotSpots) {
  CanvasApp();
  const QCursor hand = HtmlCursor(HandCursor);
  EXPECT_EQ(hand.hotSpot(), QPoint(13, 9));
  EXPECT_EQ(hand.pixmap().size(), QSize(32, 32));
  EXPECT_EQ(HtmlCursor(0).shape(), Qt::ArrowCursor);
  QWidget w;
  THtmlQtContainer container(&w);
  container.SetCursor(UpDownCursor);
  EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
  container.SetCursor(0);
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
  container.InvalidateRect({0, 0, 5, 5}, true);
  UseScreenColorDepth();
  EXPECT_TRUE(ScreenColorDepth == 24 || ScreenColorDepth == 8 || ScreenColorDepth == 4);
  SetScreenColorDepth(24);
}

// Panels of a page are child windows of the document's window: made through
// the host's event, placed and shown where the text puts them, hidden when
// scrolled away, and gone with their section.
void PaintPage(TSectionList& list) {
  RecordingHtmlCanvas canvas(200, 100);
  list.PaintCell(canvas, {0, 0, 200, 100}, 6000, 0, 0, 0, 0);
}

TEST(HtmlQtPage, APanelIsAFramedChildWindowPlacedWhereTheTextPutsIt) {
  CanvasApp();
  QWidget window;
  window.resize(200, 100);
  window.show();
  THtmlQtContainer container(&window);
  TSectionList list;
  list.PaintPanel = &container;
  int destroyed = 0;
  list.PanelCreate = [](void*, const std::string&, const std::string&, const std::string&, ThvPanel& panel) {
    panel.Color = RGBRef(0, 255, 0);
  };
  list.PanelDestroy = [&](void*, ThvPanel&) { ++destroyed; };
  auto section = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
  TAttributeList attributes;
  attributes.Add({syName, 0, "chart"});
  attributes.Add({syWidth, 30, "30"});
  attributes.Add({syHeight, 20, "20"});
  section->InsertPanel(&attributes, 0, nullptr);
  list.Add(std::move(section));
  RecordingHtmlCanvas layout;
  int maxWidth = 0, docIndex = 0;
  list.DoLayout(layout, 0, 200, 100, maxWidth, docIndex);

  auto* frame = window.findChild<QFrame*>("chart");
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->isVisible());  // out of sight until painted
  PaintPage(list);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->geometry(), QRect(3, 0, 30, 20));
  const QImage shot = window.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(3, 0)), QColor(Qt::black));  // the single border
  EXPECT_EQ(QColor(shot.pixel(15, 10)), QColor(0, 255, 0));

  list.SetYOffset(5);
  PaintPage(list);
  EXPECT_EQ(frame->geometry().top(), -5);
  list.SetYOffset(300);
  PaintPage(list);
  EXPECT_FALSE(frame->isVisible());

  list.Clear();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(window.findChild<QFrame*>("chart"), nullptr);
}

// A page built by hand with a floating picture and a picture in a link,
// painted onto an image through the window layer's canvas.
TEST(HtmlQtPage, PicturesOfAPagePaintThroughTheWindowCanvas) {
  CanvasApp();
  TSectionList list;
  list.BitmapRequest = [](void*, const std::string& name, std::shared_ptr<TBitmap>& bitmap, std::int64_t&) {
    bitmap = std::make_shared<TBitmap>(20, 10, 24);
    const TColorRef color = name == "float.bmp" ? RGBRef(255, 0, 0) : RGBRef(0, 0, 255);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) bitmap->SetPixel(x, y, color);
  };
  TAttributeList floating, linked;
  floating.Add({sySrc, 0, "float.bmp"});
  floating.Add({syAlign, 0, "left"});
  linked.Add({sySrc, 0, "link.bmp"});
  auto first = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
  first->InsertImage(&floating, nullptr, 0);
  first->AppendText("beside the float", 1);
  list.Add(std::move(first));
  auto second = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
  second->Fonts.Items.front()->MutableLink().LinkUrl = "next.htm";
  TMyFont green = *second->Fonts.Items.front()->Font;
  green.Color = 0x00FF00;
  second->Fonts.Items.front()->ReplaceFont(green);
  TImageObj* image = second->InsertImage(&linked, nullptr, 0);
  list.Add(std::move(second));
  RecordingHtmlCanvas layout;
  int maxWidth = 0, docIndex = 0;
  list.DoLayout(layout, 0, 400, 200, maxWidth, docIndex);

  QImage target(400, 200, QImage::Format_RGB32);
  target.fill(Qt::white);
  TCanvas canvas(&target);
  THtmlQtCanvas engine(canvas);
  list.PaintCell(engine, {0, 0, 400, 200}, 6000, 0, 0, 0, 0);
  EXPECT_EQ(target.pixel(3, 0), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(22, 9), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(2, 0), qRgb(255, 255, 255));
  // The linked picture inside its frame, in the link's colour.
  const int left = image->PaintX, top = image->PaintY;
  EXPECT_EQ(target.pixel(left, top), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(left + 19, top + 9), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(left - 1, top - 1), qRgb(0, 255, 0));
  EXPECT_EQ(target.pixel(left + 20, top + 10), qRgb(0, 255, 0));
}

}  // namespace
