// A table painted through the window layer's canvas onto a picture: cell
// backgrounds, the spacing colour and the frames, read back as pixels.
#include <gtest/gtest.h>

#include <QImage>

#include "html/qt/html_qt_canvas.h"
#include "html/section_list.h"
#include "html/table.h"
#include "html/text_section.h"

using namespace qx;
using namespace qx::html;

namespace {

// Lays the table out in 200 pixels and paints it at x = 10 onto a white
// picture of the given size; the table's width comes back.
QImage LayOutAndPaint(ThtmlTable& table, int width, int height, int& tableWidth) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  TCanvas canvas(&picture);
  THtmlQtCanvas engine(canvas);
  IndentManagerBasic indents;
  indents.Init(0, 200);
  int maxWidth = 0, docIndex = 0;
  table.Layout(engine, 0, 0, 0, 0, 200, 1000, indents, maxWidth, docIndex);
  tableWidth = table.TableWidth;
  table.Paint(engine, {0, 0, width, height}, indents, 10, 0, 0);
  return picture;
}

TEST(TablePaintingOnScreen, CellBackgroundsSpacingAndFramesReachThePicture) {
  TSectionList list;
  TAttributeList attributes;
  attributes.Add({syBorder, 1, "1"});
  attributes.Add({syBordercolor, 0, "#0000FF"});
  ThtmlTable table(&list, &list, nullptr, &attributes);
  for (const char* color : {"#FF0000", "#00FF00"}) {
    TAttributeList cell;
    cell.Add({syBgcolor, 0, color});
    cell.Add({syWidth, 30, "30"});
    cell.Add({syHeight, 20, "20"});
    table.AddCell(std::make_unique<TCellObj>(&list, nullptr, &cell));
  }
  int tableWidth = 0;
  const QImage picture = LayOutAndPaint(table, 120, 40, tableWidth);
  // Spacing 4 and padding 1: two columns of 36, rows of 24.
  ASSERT_EQ(tableWidth, 76);
  EXPECT_EQ(picture.pixel(30, 14), qRgb(255, 0, 0));
  EXPECT_EQ(picture.pixel(60, 14), qRgb(0, 255, 0));
  EXPECT_EQ(picture.pixel(12, 14), qRgb(0, 0, 255));  // spacing
  EXPECT_EQ(picture.pixel(10, 14), qRgb(0, 0, 255));  // the table's frame
  // The spacing colour leaves a pixel round each cell for its frame, which
  // a cell without content does not get.
  EXPECT_EQ(picture.pixel(13, 14), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(100, 14), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(30, 35), qRgb(255, 255, 255));
}

// A cell's own background picture, and the row's for a cell without one,
// tiled over the cell from its top left corner; a printed copy shows them
// only when the document prints table backgrounds.
TEST(TablePaintingOnScreen, CellBackgroundPicturesAreTiledOverTheirCells) {
  TSectionList list;
  auto checker = std::make_shared<TBitmap>(2, 2, 24);
  checker->SetPixel(0, 0, 0x0000FF);  // red
  checker->SetPixel(1, 0, 0xFF0000);  // blue
  checker->SetPixel(0, 1, 0xFF0000);
  checker->SetPixel(1, 1, 0x0000FF);
  auto green = std::make_shared<TBitmap>(3, 3, 24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) green->SetPixel(x, y, 0x00FF00);
  std::vector<std::string> asked;
  list.BitmapRequest = [&](void*, const std::string& name, std::shared_ptr<TBitmap>& bitmap, std::int64_t&) {
    asked.push_back(name);
    if (name == "checker.bmp") bitmap = checker;
    if (name == "green.bmp") bitmap = green;
  };
  TAttributeList attributes;
  attributes.Add({syCellspacing, 0, "0"});
  attributes.Add({syCellpadding, 0, "0"});
  ThtmlTable table(&list, &list, nullptr, &attributes);
  TAttributeList rowAttributes;
  rowAttributes.Add({syBackground, 0, "green.bmp"});
  table.AddRow(std::make_unique<TCellList>(&rowAttributes, nullptr));
  for (const char* own : {"checker.bmp", ""}) {
    TAttributeList cell;
    if (*own) cell.Add({syBackground, 0, own});
    cell.Add({syWidth, 30, "30"});
    cell.Add({syHeight, 20, "20"});
    auto obj = std::make_unique<TCellObj>(&list, nullptr, &cell);
    auto text = std::make_unique<TSection>(&list, std::make_unique<TMyFont>());
    text->AppendText("x", 0);
    text->FinishText();
    obj->Content.Add(std::move(text));
    table.AddCell(std::move(obj));
  }
  struct Case {
    const char* what;
    bool print;
    bool printBackgrounds;
    bool pictures;
  };
  for (const Case& c : {Case{"screen", false, false, true}, Case{"printed with backgrounds", true, true, true},
                        Case{"printed without backgrounds", true, false, false}}) {
    TSectionList printList;
    printList.PrintTableBackground = c.printBackgrounds;
    printList.Printing = c.print;
    printList.PageBottom = 1000;
    std::unique_ptr<TSectionBase> copy;
    ThtmlTable* shown = &table;
    if (c.print) {
      copy.reset(table.CreateCopy(&printList));
      shown = static_cast<ThtmlTable*>(copy.get());
    }
    int tableWidth = 0;
    const QImage picture = LayOutAndPaint(*shown, 80, 30, tableWidth);
    ASSERT_EQ(tableWidth, 60) << c.what;
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    if (!c.pictures) {
      for (const QPoint p : {QPoint(10, 0), QPoint(39, 19), QPoint(40, 0), QPoint(69, 19)})
        EXPECT_EQ(picture.pixel(p), white) << c.what;
      continue;
    }
    // The checker repeats every two pixels over the whole first cell.
    EXPECT_EQ(picture.pixel(10, 0), red) << c.what;
    EXPECT_EQ(picture.pixel(11, 0), blue) << c.what;
    EXPECT_EQ(picture.pixel(10, 1), blue) << c.what;
    EXPECT_EQ(picture.pixel(36, 16), red) << c.what;
    EXPECT_EQ(picture.pixel(39, 18), blue) << c.what;
    EXPECT_EQ(picture.pixel(39, 19), red) << c.what;
    // The second cell has the row's picture, and nothing spills past it.
    EXPECT_EQ(picture.pixel(40, 0), qRgb(0, 255, 0)) << c.what;
    EXPECT_EQ(picture.pixel(69, 19), qRgb(0, 255, 0)) << c.what;
    EXPECT_EQ(picture.pixel(70, 10), white) << c.what;
    EXPECT_EQ(picture.pixel(20, 20), white) << c.what;
  }
  // Each picture was asked for once, however often the table was painted.
  EXPECT_EQ(asked, (std::vector<std::string>{"checker.bmp", "green.bmp"}));
}

}  // namespace
