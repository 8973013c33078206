// A table painted through the window layer's canvas onto a picture: cell
// backgrounds, the spacing colour and the frames, read back as pixels.
#include <gtest/gtest.h>

#include <QImage>

#include "html/qt/html_qt_canvas.h"
#include "html/section_list.h"
#include "html/table.h"

using namespace qx;
using namespace qx::html;

namespace {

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
  QImage picture(120, 40, QImage::Format_RGB32);
  picture.fill(Qt::white);
  TCanvas canvas(&picture);
  THtmlQtCanvas engine(canvas);
  IndentManagerBasic indents;
  indents.Init(0, 200);
  int maxWidth = 0, docIndex = 0;
  table.Layout(engine, 0, 0, 0, 0, 200, 1000, indents, maxWidth, docIndex);
  // Spacing 4 and padding 1: two columns of 36, rows of 24.
  ASSERT_EQ(table.TableWidth, 76);
  table.Paint(engine, {0, 0, 120, 40}, indents, 10, 0, 0);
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

}  // namespace
