// The grid component's window on the offscreen platform: fixed rows, the
// stretched last column, following the owner form's size and the column
// widths kept between grids.
#include "grid/ext_string_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/core/ini_file.h"

namespace qx::grid {
namespace {

TEST(ExtStringGrid, FixedRowAlways) {
  QWidget form;
  TExtStringGrid g(&form);
  g.SetFixedRows(0);
  g.SetRowCount(1);
  g.FixedRowAlways = true;
  EXPECT_EQ(g.FixedRows(), 1);
  EXPECT_TRUE(g.IsFixedCell(2, 0));
  g.SetRowCount(2);
  EXPECT_EQ(g.TStringGrid::FixedRows(), 1);
  EXPECT_FALSE(g.IsFixedCell(2, 0));
}

TEST(ExtStringGrid, HeaderLines) {
  QWidget form;
  TExtStringGrid g(&form);
  g.SetColCount(3);
  g.SetRowCount(3);
  g.ColumnHeaders = {"a\\nb", "x", "y", "beyond"};
  g.ApplyColumnHeaders();
  EXPECT_EQ(g.Cells(0, 0), "a\rb");
  EXPECT_EQ(g.Cells(2, 0), "y");
  g.RowHeaders = {"", "r1"};
  g.ApplyRowHeaders();
  EXPECT_EQ(g.Cells(0, 1), "r1");
  g.SetFixedRows(0);
  g.ColumnHeaders = {"z"};
  g.ApplyColumnHeaders();
  EXPECT_EQ(g.Cells(0, 0), "");  // row headers put "" there; no fixed rows: column headers wait
}

TEST(ExtStringGrid, StretchAndFollowTheForm) {
  QWidget form;
  form.resize(400, 300);
  TExtStringGrid g(&form);
  g.setGeometry(10, 10, 300, 200);
  g.SetColCount(3);
  g.SizeWithForm = true;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  g.ColumnSize.SetStretch(true);
  const auto expected = [&] { return g.viewport()->width() - 2 * (64 + g.GridLineWidth()) - 1; };
  EXPECT_EQ(g.ColWidths(2), expected());
  form.resize(450, 320);
  QApplication::processEvents();
  EXPECT_EQ(g.width(), 350);
  EXPECT_EQ(g.height(), 220);
  EXPECT_EQ(g.ColWidths(2), expected());
}

TEST(ExtStringGrid, ColumnWidthsSavedAndRestored) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.filePath("widths.ini").toStdString();
  {
    QWidget form;
    auto g = std::make_unique<TExtStringGrid>(&form);
    g->SetColCount(3);
    g->ColumnSize.Save = true;
    g->ColumnSize.Key = file;
    g->ColumnSize.Section = "Grid";
    g->ColumnSize.Location = TColumnSizeLocation::clIniFile;
    g->SetColWidths(0, 30);
    g->SetColWidths(1, 40);
    g->SetColWidths(2, 50);
  }
  const TIniFile ini(file);
  EXPECT_EQ(ini.ReadInteger("Grid", "Col0", -1), 30);
  EXPECT_EQ(ini.ReadInteger("Grid", "Col2", -1), 50);
  {
    TIniFile only(dir.filePath("only.ini").toStdString());
    only.WriteInteger("Grid", "Col1", 80);
  }
  QWidget form;
  TExtStringGrid g(&form);
  g.SetColCount(3);
  g.ColumnSize.Save = true;
  g.ColumnSize.Key = dir.filePath("only.ini").toStdString();
  g.ColumnSize.Section = "Grid";
  g.ColumnSize.Location = TColumnSizeLocation::clIniFile;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(g.ColWidths(0), 64);
  EXPECT_EQ(g.ColWidths(1), 80);
  EXPECT_EQ(g.ColWidths(2), 64);
  g.ColumnSize.Save = false;
}

}  // namespace
}  // namespace qx::grid
