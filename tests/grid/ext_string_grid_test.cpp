// The grid component's window on the offscreen platform, driven as a user
// drives it: its defaults, the events that clicks, keys and drags fire with
// their arguments in the order each event gives, the owner form's size, the
// column widths kept between grids, the scroll bars with their hints, the
// grid timer, and the model's cells as they appear on screen.
#include "grid/ext_string_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ini_file.h"
#include "platform/ui/form.h"
#include "platform/ui/message_boxes.h"
#include "tests/common/widget_clicks.h"
#include "tests/grid/counting_grid.h"

namespace qx::grid {
namespace {

using qx::testing::ClickAt;

std::string S(int v) { return std::to_string(v); }

// A form with a grid of Cols x Rows on it, shown.
struct Shown {
  QWidget form;
  TExtStringGrid* grid;
  Shown(int cols, int rows, QSize size = {400, 300}) {
    form.resize(size.width() + 20, size.height() + 20);
    grid = new TExtStringGrid(&form);
    grid->setGeometry(10, 10, size.width(), size.height());
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  TExtStringGrid& g() { return *grid; }
  QPoint Centre(int col, int row) const { return grid->CellRect(col, row).center(); }
  void Click(int col, int row, Qt::MouseButton b = Qt::LeftButton) { ClickAt(grid->viewport(), Centre(col, row), b); }
  // Mouse steps at points of the grid's cell area, through the window.
  QPoint InWindow(QPoint p) const { return grid->viewport()->mapTo(&form, p); }
  void Press(QPoint p) { QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, InWindow(p)); }
  void Move(QPoint p) { QTest::mouseMove(form.windowHandle(), InWindow(p)); }
  void Release(QPoint p) { QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, InWindow(p)); }
};

TEST(ExtStringGrid, DefaultsOfThePublishedProperties) {
  QWidget form;
  TExtStringGrid g(&form);
  EXPECT_EQ(g.DefaultRowHeight(), 21);
  EXPECT_TRUE(g.EnableHTML);
  EXPECT_FALSE(g.EnableGraphics());
  EXPECT_EQ(g.FloatFormat, "%.2f");
  EXPECT_EQ(g.PasswordChar, "*");
  EXPECT_EQ(g.CheckedText(), "Y");
  EXPECT_EQ(g.UncheckedText(), "N");
  EXPECT_TRUE(g.ShowSelection());
  EXPECT_EQ(g.VAlignment(), TVAlignment::vtaTop);
  EXPECT_EQ(g.URLColor(), clBlue);
  EXPECT_EQ(g.SelectionColor(), clHighlight);
  EXPECT_EQ(g.SelectionTextColor(), clHighlightText);
  EXPECT_EQ(g.HintColor, clInfoBk);
  EXPECT_TRUE(g.ActiveCellFont().Style & fsBold);
  EXPECT_TRUE(g.SortFull && g.SortAutoFormat && g.IntelliZoom && g.EnableWheel);
  EXPECT_EQ(g.SortDirection, TSortDirection::sdAscending);
  EXPECT_EQ(g.ScrollType(), TScrollType::ssNormal);
  EXPECT_EQ(g.ScrollColor(), kNoColor);
  EXPECT_EQ(g.ScrollWidth(), g.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  EXPECT_FALSE(g.ScrollSynch);
  EXPECT_EQ(g.ScrollHints, TScrollHintType::shNone);
  EXPECT_EQ(g.IntelliPan, TIntelliPan::ipVertical);
  EXPECT_TRUE(g.OleAcceptFiles && g.OleAcceptText);
  EXPECT_FALSE(g.OleDropTarget() || g.OleDropSource || g.AutoSize() || g.FilterActive() || g.ScrollProportional());
  EXPECT_TRUE(g.IncludeFixedCells);
  EXPECT_EQ(g.HiddenColCount(), 0);
  EXPECT_EQ(g.WheelScrollLines(), QApplication::wheelScrollLines());
  EXPECT_EQ(g.VersionNumber() & 0xFFFF, 1);
  EXPECT_EQ(g.VersionNumber() >> 16, 92);
  EXPECT_EQ(g.VersionText(), "1.92 April 27, 2001");
  EXPECT_FALSE(g.TimerRunning());  // not before the window shows
}

TEST(ExtStringGrid, FixedRowAlways) {
  QWidget form;
  TExtStringGrid g(&form);
  g.SetFixedRows(0);
  g.SetRowCount(1);
  g.FixedRowAlways = true;
  EXPECT_EQ(g.FixedRows(), 1);
  EXPECT_TRUE(g.CellIsFixed(2, 0));
  g.SetRowCount(2);
  EXPECT_EQ(g.TStringGrid::FixedRows(), 1);
  bool fixed = true;
  g.IsFixedCell(2, 0, fixed);
  EXPECT_FALSE(fixed);
  // The event has the last word, and gets the row first.
  std::vector<std::string> asked;
  g.OnIsFixedCell = [&](int row, int col, bool& f) {
    asked.push_back(S(row) + "," + S(col));
    f = col == 3;
  };
  EXPECT_TRUE(g.CellIsFixed(3, 1));
  EXPECT_EQ(asked, std::vector<std::string>{"1,3"});
  // Footer rows and right fixed columns count as fixed before any event.
  g.SetRowCount(6);
  g.SetFixedFooters(1);
  g.SetFixedRightCols(1);
  asked.clear();
  EXPECT_TRUE(g.CellIsFixed(1, 5));
  EXPECT_TRUE(g.CellIsFixed(4, 2));
  EXPECT_TRUE(asked.empty());
}

TEST(ExtStringGrid, HeaderLines) {
  QWidget form;
  TExtStringGrid g(&form);
  g.SetColCount(3);
  g.SetRowCount(3);
  g.SetColumnHeaders({"a\\nb", "x", "y", "beyond"});
  EXPECT_EQ(g.Cells(0, 0), "a\rb");
  EXPECT_EQ(g.Cells(2, 0), "y");
  g.SetRowHeaders({"", "r1"});
  EXPECT_EQ(g.Cells(0, 1), "r1");
  EXPECT_EQ(g.Cells(0, 0), "");
  // New column headers clear row 0 first.
  g.SetCells(2, 0, "old");
  g.SetColumnHeaders({"z"});
  EXPECT_EQ(g.Cells(0, 0), "z");
  EXPECT_EQ(g.Cells(2, 0), "");
  // Without fixed rows the column headers wait.
  g.SetFixedRows(0);
  g.SetColumnHeaders({"w"});
  EXPECT_EQ(g.Cells(0, 0), "z");
}

// A click on a cell: the base grid asks whether the cell may be entered
// (column first), the grid tells the row, column and cell changes (old
// before new, row before column), then OnClickCell with the row first, and
// the release is the click.
TEST(ExtStringGrid, ClickEventsAndTheirArgumentOrder) {
  Shown w(5, 6);
  TExtStringGrid& g = w.g();
  std::vector<std::string> log;
  g.OnSelectCell = [&](int col, int row, bool&) { log.push_back("select " + S(col) + "," + S(row)); };
  g.OnRowChanging = [&](int o, int n, bool&) { log.push_back("row " + S(o) + ">" + S(n)); };
  g.OnColChanging = [&](int o, int n, bool&) { log.push_back("col " + S(o) + ">" + S(n)); };
  g.OnCellChanging = [&](int orow, int ocol, int nrow, int ncol, bool&) {
    log.push_back("cell " + S(orow) + "," + S(ocol) + ">" + S(nrow) + "," + S(ncol));
  };
  g.OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("down"); };
  g.OnClickCell = [&](int row, int col) { log.push_back("clickcell " + S(row) + "," + S(col)); };
  g.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("up"); };
  g.OnClick = [&] { log.push_back("click"); };
  g.OnRightClickCell = [&](int row, int col) { log.push_back("rightclick " + S(row) + "," + S(col)); };
  g.OnDblClickCell = [&](int row, int col) { log.push_back("dblclick " + S(row) + "," + S(col)); };

  w.Click(2, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"row 1>4", "col 1>2", "cell 1,1>4,2", "select 2,4", "down",
                                           "clickcell 4,2", "up", "click"}));
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(g.Row(), 4);

  // A header cell is not entered; OnClickCell still comes.
  log.clear();
  w.Click(3, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "clickcell 0,3", "up"}));

  log.clear();
  w.Click(1, 2, Qt::RightButton);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "rightclick 2,1", "up"}));
  EXPECT_EQ(g.Row(), 4);

  log.clear();
  QTest::mouseDClick(w.form.windowHandle(), Qt::LeftButton, {}, w.InWindow(w.Centre(2, 4)));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "up");
  EXPECT_NE(std::find(log.begin(), log.end(), "dblclick 4,2"), log.end());

  // A refusal keeps the current cell; the same cell asks nothing.
  g.OnCellChanging = [&](int, int, int, int, bool& allow) { allow = false; };
  log.clear();
  w.Click(3, 3);
  EXPECT_EQ(g.Row(), 4);
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "select 3,3"), 0);
}

// Keys: OnKeyDown sees the key first and may eat it; a move changes rows
// through the same events as a click; a character goes through OnKeyPress.
TEST(ExtStringGrid, KeysFireTheMovingEvents) {
  Shown w(5, 6);
  TExtStringGrid& g = w.g();
  g.setFocus();
  std::vector<std::string> log;
  g.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
    log.push_back("keydown");
    if (key == Qt::Key_Left) key = 0;
  };
  g.OnRowChanging = [&](int o, int n, bool&) { log.push_back("row " + S(o) + ">" + S(n)); };
  g.OnCellChanging = [&](int orow, int ocol, int nrow, int ncol, bool&) {
    log.push_back("cell " + S(orow) + "," + S(ocol) + ">" + S(nrow) + "," + S(ncol));
  };
  g.OnClick = [&] { log.push_back("click"); };
  g.OnKeyUp = [&](int&, Qt::KeyboardModifiers) { log.push_back("keyup"); };
  QTest::keyClick(&g, Qt::Key_Down);
  EXPECT_EQ(log, (std::vector<std::string>{"keydown", "row 1>2", "cell 1,1>2,1", "click", "keyup"}));
  EXPECT_EQ(g.Row(), 2);
  log.clear();
  g.SetCol(2);
  QTest::keyClick(&g, Qt::Key_Left);  // eaten
  EXPECT_EQ(g.Col(), 2);
  // A typed character starts the editor with the character OnKeyPress leaves.
  g.SetOptions(g.Options() | goEditing);
  g.OnKeyPress = [](char& c) { c = c == 'a' ? 'b' : c; };
  QTest::keyClick(&g, Qt::Key_A, {}, 10);
  ASSERT_TRUE(g.EditorMode());
  EXPECT_EQ(g.Cells(2, 2), "b");
}

// Editing asks OnCanEditCell with the row first; a refusal keeps the editor shut.
TEST(ExtStringGrid, CanEditCellDecidesTheEditor) {
  Shown w(4, 4);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() | goEditing);
  std::vector<std::string> asked;
  g.OnCanEditCell = [&](int row, int col, bool& can) {
    asked.push_back(S(row) + "," + S(col));
    can = col != 2;
  };
  g.setFocus();
  g.SetCol(2);
  g.SetRow(3);
  QTest::keyClick(&g, Qt::Key_F2);
  EXPECT_FALSE(g.EditorMode());
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), "3,2");
  g.SetCol(1);
  QTest::keyClick(&g, Qt::Key_F2);
  EXPECT_TRUE(g.EditorMode());
}

// Sizing a column with the mouse: OnColumnSize may refuse at the press;
// with AllColumnSize the other normal columns follow in proportion; the
// release ends with OnEndColumnSize for the sized column.
TEST(ExtStringGrid, ColumnSizingEvents) {
  Shown w(4, 4);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() | goColSizing);
  g.MouseActions.AllColumnSize = true;
  std::vector<std::string> log;
  bool allow = false;
  g.OnColumnSize = [&](int col, bool& a) {
    log.push_back("size " + S(col));
    a = allow;
  };
  g.OnEndColumnSize = [&](int col) { log.push_back("end " + S(col)); };
  const QRect c1 = g.CellRect(1, 0);
  const QPoint border(c1.right() + 1, c1.center().y());
  w.Press(border);
  w.Move(border + QPoint(32, 0));
  w.Release(border + QPoint(32, 0));
  EXPECT_EQ(log, std::vector<std::string>{"size 1"});
  EXPECT_EQ(g.ColWidths(1), 64);

  allow = true;
  log.clear();
  w.Press(border);
  w.Move(border + QPoint(16, 0));
  w.Move(border + QPoint(32, 0));
  w.Release(border + QPoint(32, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"size 1", "end 1"}));
  EXPECT_EQ(g.ColWidths(1), 96);
  EXPECT_EQ(g.ColWidths(2), 96);  // round(64 * 96 / 64)
  EXPECT_EQ(g.ColWidths(3), 96);
  EXPECT_EQ(g.ColWidths(0), 64);  // the fixed column stays
}

// A click on a node's button in column 0 closes or opens it; the events
// get the displayed row and the real row, which differ below hidden rows.
TEST(ExtStringGrid, NodeClicksGiveDisplayedAndRealRows) {
  Shown w(3, 9);
  TExtStringGrid& g = w.g();
  g.SetEnableGraphics(true);
  for (int r = 0; r < 9; ++r) g.SetCells(1, r, "r" + S(r));
  auto node = std::make_unique<TCellGraphic>();
  node->Kind = kNodeKind;
  node->State = true;  // expanded
  node->Number = 3;    // the node row and two more
  g.Model().SetCellGraphic(0, 5, std::move(node));
  g.HideRows(2, 3);
  ASSERT_EQ(g.RowCount(), 7);
  ASSERT_EQ(g.Cells(1, 3), "r5");
  std::vector<std::string> log;
  g.OnContractNode = [&](int row, int real) { log.push_back("contract " + S(row) + "," + S(real)); };
  g.OnExpandNode = [&](int row, int real) { log.push_back("expand " + S(row) + "," + S(real)); };
  w.Click(0, 3);
  EXPECT_EQ(log, std::vector<std::string>{"contract 3,5"});
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.Cells(1, 4), "r8");
  EXPECT_EQ(g.Row(), 3);
  w.Click(0, 3);
  EXPECT_EQ(log.back(), "expand 3,5");
  EXPECT_EQ(g.RowCount(), 7);
  EXPECT_EQ(g.Cells(1, 4), "r6");
  // Column 0 is not entered while there are nodes.
  w.Click(0, 1);
  EXPECT_EQ(g.Col(), 1);
  g.UnHideRowsAll();
  EXPECT_EQ(g.RowCount(), 9);
  EXPECT_EQ(g.Cells(1, 2), "r2");
  // The node goes with the grid though graphics are off (the leak checker watches).
  g.SetEnableGraphics(false);
}

// Rows taken out of view take their heights with them: the rows that move
// up keep their own heights, whether a node closed or the filter hid rows.
TEST(ExtStringGrid, HiddenRowsTakeTheirHeightsWithThem) {
  {
    Shown w(3, 8);
    TExtStringGrid& g = w.g();
    g.SetEnableGraphics(true);
    for (int r = 0; r < 8; ++r) g.SetCells(1, r, "r" + S(r));
    g.SetRowHeights(3, 44);
    g.SetRowHeights(5, 30);
    auto node = std::make_unique<TCellGraphic>();
    node->Kind = kNodeKind;
    node->State = true;
    node->Number = 3;  // rows 1 to 3
    g.Model().SetCellGraphic(0, 1, std::move(node));
    w.Click(0, 1);  // closes the node
    ASSERT_EQ(g.RowCount(), 6);
    ASSERT_EQ(g.Cells(1, 2), "r4");
    EXPECT_EQ(g.RowHeights(2), 21);
    EXPECT_EQ(g.Cells(1, 3), "r5");
    EXPECT_EQ(g.RowHeights(3), 30);
    EXPECT_EQ(g.CellRect(1, 3).height(), 30);
    w.Click(0, 1);  // opens it again
    ASSERT_EQ(g.RowCount(), 8);
    EXPECT_EQ(g.Cells(1, 5), "r5");
    EXPECT_EQ(g.RowHeights(5), 30);
    EXPECT_EQ(g.RowHeights(4), 21);
  }
  {
    Shown w(2, 7);
    TExtStringGrid& g = w.g();
    const char* texts[] = {"", "ax", "b", "cx", "d", "ex", "f"};
    for (int r = 1; r < 7; ++r) g.SetCells(1, r, texts[r]);
    g.SetRowHeights(2, 44);
    g.SetRowHeights(5, 30);
    g.Filter().push_back({1, "*x", false});
    g.SetFilterActive(true);
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Cells(1, 2), "cx");
    EXPECT_EQ(g.RowHeights(2), 21);
    EXPECT_EQ(g.Cells(1, 3), "ex");
    EXPECT_EQ(g.RowHeights(3), 30);
    g.SetFilterActive(false);
    ASSERT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Cells(1, 5), "ex");
    EXPECT_EQ(g.RowHeights(5), 30);
  }
}

// The filter switched on shows only the matching rows, and off all again.
TEST(ExtStringGrid, FilterShowsMatchingRows) {
  Shown w(3, 6);
  TExtStringGrid& g = w.g();
  for (int r = 1; r < 6; ++r) {
    g.SetCells(0, r, "r" + S(r));
    g.SetCells(1, r, r % 2 ? "apple" : "pear");
  }
  g.Filter().push_back({1, "p*", false});
  g.SetFilterActive(true);
  ASSERT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Cells(0, 1), "r2");
  EXPECT_EQ(g.Cells(0, 2), "r4");
  EXPECT_EQ(g.GetEditText(0, 2), "r4");
  g.SetFilterActive(false);
  ASSERT_EQ(g.RowCount(), 6);
  EXPECT_EQ(g.Cells(0, 3), "r3");
}

// A derived grid's own row rule is what the filter asks.
TEST(ExtStringGrid, TheFilterAsksADerivedGridsRowRule) {
  class EvenRows : public TExtStringGrid {
   public:
    using TExtStringGrid::TExtStringGrid;
    bool RowMatchesFilter(int row) const override { return std::atoi(Cells(1, row).c_str()) % 2 == 0; }
  };
  QWidget form;
  auto* g = new EvenRows(&form);
  g->SetColCount(3);
  g->SetRowCount(7);
  for (int r = 1; r < 7; ++r) g->SetCells(1, r, S(r * 3));  // 3 6 9 12 15 18
  g->SetFilterActive(true);
  ASSERT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Cells(1, 1), "6");
  EXPECT_EQ(g->Cells(1, 2), "12");
  EXPECT_EQ(g->Cells(1, 3), "18");
  g->SetFilterActive(false);
  EXPECT_EQ(g->RowCount(), 7);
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
  // A form so small that the grid would vanish leaves the grid alone, and
  // its size is not taken as the new reference.
  form.resize(90, 90);
  QApplication::processEvents();
  EXPECT_EQ(g.width(), 350);
  EXPECT_EQ(g.height(), 220);
  form.resize(460, 330);
  QApplication::processEvents();
  EXPECT_EQ(g.width(), 360);
  EXPECT_EQ(g.height(), 230);
  // Without SizeWithForm the grid keeps its size; the last column still stretches.
  g.SizeWithForm = false;
  form.resize(500, 400);
  QApplication::processEvents();
  EXPECT_EQ(g.width(), 360);
  EXPECT_EQ(g.ColWidths(2), expected());
}

// On one of our forms the form's own resize handler still runs, and one
// that raises does not keep the grid from following.
TEST(ExtStringGrid, OwnerFormKeepsItsOwnResizeHandler) {
  TForm form;
  form.resize(400, 300);
  auto* g = new TExtStringGrid(&form);
  g->setGeometry(10, 10, 300, 200);
  g->SizeWithForm = true;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  int calls = 0;
  form.OnResize = [&] {
    ++calls;
    throw std::runtime_error("own handler");
  };
  ScriptedInteraction dialogs;
  {
    ScopedInteraction scoped(&dialogs);
    form.resize(420, 330);
    QApplication::processEvents();
  }
  EXPECT_GE(calls, 1);
  EXPECT_EQ(g->width(), 320);
  EXPECT_EQ(g->height(), 230);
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
  EXPECT_EQ(ini.ReadInteger("Grid", "Col1", -1), 40);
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

// The thumb's rectangle on a scroll bar.
QRect ThumbRect(QScrollBar* bar) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.subControls = QStyle::SC_All;
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.upsideDown = bar->invertedAppearance();
  if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
}

// Drags a scroll bar's thumb by Delta with the mouse, in four steps;
// WhileHeld runs before the release.
void DragThumb(QWidget* top, QScrollBar* bar, QPoint delta, const std::function<void()>& whileHeld = {}) {
  const QPoint start = ThumbRect(bar).center();
  const auto at = [&](QPoint p) { return bar->mapTo(top, p); };
  QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, at(start));
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(top->windowHandle(), at(start + delta * step / 4));
  if (whileHeld) whileHeld();
  QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, at(start + delta));
}

// A grid of 100 rows with 20 whole data rows in view.
struct HundredRows : Shown {
  HundredRows() : Shown(3, 100, {300, 520}) {
    g().resize(300, 300);
    QApplication::processEvents();
    const int frame = g().height() - g().viewport()->height();
    g().resize(300, 22 + 20 * 22 + 5 + frame);
    QApplication::processEvents();
    EXPECT_EQ(g().VisibleRowCount(), 20);
  }
  QScrollBar* Bar() { return g().verticalScrollBar(); }
  void DragThumbBy(int dy, const std::function<void()>& whileHeld = {}) {
    DragThumb(&form, Bar(), QPoint(0, dy), whileHeld);
  }
};

// While the thumb is dragged the hint names the row that comes to the top
// when it is let go; OnScrollHint gets that row and may change the text;
// the hint goes with the release.
TEST(ExtStringGrid, ScrollHintWhileDraggingTheThumb) {
  HundredRows w;
  TExtStringGrid& g = w.g();
  g.ScrollHints = TScrollHintType::shVertical;
  std::vector<int> hinted;
  g.OnScrollHint = [&](int row, std::string& text) {
    hinted.push_back(row);
    if (row > 90) text = "far";
  };
  std::string shown;
  int topWhileHeld = 0;
  w.DragThumbBy(60, [&] {
    ASSERT_TRUE(g.HintShown());
    ASSERT_NE(g.HintWindow(), nullptr);
    EXPECT_TRUE(g.HintWindow()->isVisible());
    EXPECT_LE(g.HintWindow()->width(), 100);
    shown = g.HintWindow()->text().toStdString();
    topWhileHeld = g.TopRow();
  });
  ASSERT_FALSE(hinted.empty());
  EXPECT_EQ(topWhileHeld, 1) << "without ScrollSynch the rows wait for the release";
  EXPECT_GT(g.TopRow(), 1);
  EXPECT_EQ(shown, "Row : " + S(g.TopRow()));
  EXPECT_EQ(hinted.back(), g.TopRow());
  // The short hint stands on one line; a text wider than 100 pixels wraps
  // within them.
  const QFontMetrics fm(g.HintWindow()->font());
  EXPECT_LT(g.HintWindow()->height(), 2 * fm.height());
  EXPECT_GE(g.HintWindow()->width(), fm.horizontalAdvance(ToQ(shown)));
  g.OnScrollHint = [](int, std::string& text) { text = "a hint much longer than the largest width of hints"; };
  w.DragThumbBy(-20, [&] {
    EXPECT_LE(g.HintWindow()->width(), 100);
    EXPECT_GE(g.HintWindow()->height(), 2 * fm.height());
  });
  EXPECT_FALSE(g.HintShown());
  EXPECT_FALSE(g.HintWindow()->isVisible());

  // Without vertical hints the thumb shows none.
  g.ScrollHints = TScrollHintType::shHorizontal;
  hinted.clear();
  w.DragThumbBy(-40);
  EXPECT_TRUE(hinted.empty());
}

// ScrollSynch: the rows follow the vertical thumb while it is dragged and
// stay where it is let go; without it they wait for the release, unless
// Options hold goThumbTracking. The horizontal thumb never takes the
// columns along through ScrollSynch.
TEST(ExtStringGrid, ScrollSynchScrollsTheRowsWithTheThumb) {
  struct Case {
    bool synch;
    bool tracking;
    bool followsWhileHeld;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.synch ? "synch" : "") + (c.tracking ? " tracking" : ""));
    HundredRows w;
    TExtStringGrid& g = w.g();
    g.ScrollSynch = c.synch;
    if (c.tracking) g.SetOptions(g.Options() | goThumbTracking);
    std::vector<int> tops;
    w.DragThumbBy(80, [&] { tops.push_back(g.TopRow()); });
    const int released = g.TopRow();
    EXPECT_GT(released, 5);
    EXPECT_EQ(tops.back(), c.followsWhileHeld ? released : 1);
    EXPECT_EQ(w.Bar()->value(), released - 1);
  }
  // A wide grid: the horizontal thumb leaves the columns until the release.
  Shown w(40, 40, {400, 200});
  TExtStringGrid& g = w.g();
  g.ScrollSynch = true;
  QScrollBar* bar = g.horizontalScrollBar();
  int leftWhileHeld = 0;
  DragThumb(&w.form, bar, QPoint(bar->width() / 3, 0), [&] { leftWhileHeld = g.LeftCol(); });
  EXPECT_EQ(leftWhileHeld, 1);
  EXPECT_GT(g.LeftCol(), 1);
}

// The bars' look, taken while the grid draws its bars (proportional
// scrolling): ScrollWidth thickens both bars, ScrollColor fills the troughs,
// ScrollType gives raised, flat or hover-raised parts. Without proportional
// scrolling the bars are the desktop's whatever the three say.
TEST(ExtStringGrid, ScrollBarsTakeTheirStyleColourAndWidth) {
  Shown w(40, 100, {400, 300});
  TExtStringGrid& g = w.g();
  QScrollBar* v = g.verticalScrollBar();
  QScrollBar* h = g.horizontalScrollBar();
  const int desktop = g.ScrollWidth();
  const QColor red = ToQColor(clRed);
  const auto settle = [] { QApplication::processEvents(); };
  // The trough: a pixel between the thumb and the lower arrow button.
  const auto trough = [&](QScrollBar* bar) {
    const QImage shot = bar->grab().toImage();
    const QRect thumb = ThumbRect(bar);
    const QPoint at = bar->orientation() == Qt::Vertical ? QPoint(bar->width() / 2, thumb.bottom() + 6)
                                                         : QPoint(thumb.right() + 6, bar->height() / 2);
    return QColor(shot.pixel(at));
  };
  // The thumb's pixel one in from its top-left corner: the raised face's
  // highlight, or the flat face's plain colour.
  const auto thumbInner = [&](QScrollBar* bar) {
    const QImage shot = bar->grab().toImage();
    return QColor(shot.pixel(ThumbRect(bar).topLeft() + QPoint(1, 1)));
  };

  g.SetScrollColor(clRed);
  g.SetScrollWidth(30);
  settle();
  EXPECT_EQ(v->width(), desktop);
  EXPECT_NE(trough(v), red);

  g.SetScrollProportional(true);
  settle();
  EXPECT_EQ(v->width(), 30);
  EXPECT_EQ(h->height(), 30);
  EXPECT_EQ(trough(v), red);
  EXPECT_EQ(trough(h), red);
  EXPECT_EQ(thumbInner(v), ToQColor(clBtnHighlight)) << "normal: a raised thumb";

  g.SetScrollType(TScrollType::ssFlat);
  settle();
  EXPECT_EQ(thumbInner(v), ToQColor(clBtnFace)) << "flat: no raised edge";
  EXPECT_EQ(QColor(v->grab().toImage().pixel(ThumbRect(v).topLeft())), ToQColor(clBtnShadow));

  // "Encarta": flat until the pointer is over the thumb.
  g.SetScrollType(TScrollType::ssEncarta);
  settle();
  EXPECT_EQ(thumbInner(v), ToQColor(clBtnFace));
  QTest::mouseMove(w.form.windowHandle(), v->mapTo(&w.form, ThumbRect(v).center()));
  settle();
  EXPECT_EQ(thumbInner(v), ToQColor(clBtnHighlight));
  QTest::mouseMove(w.form.windowHandle(), QPoint(2, 2));
  settle();
  EXPECT_EQ(thumbInner(v), ToQColor(clBtnFace));

  g.SetScrollColor(kNoColor);
  settle();
  EXPECT_EQ(trough(v), ToQColor(clScrollBar));

  g.SetScrollProportional(false);
  g.SetScrollColor(clRed);
  settle();
  EXPECT_EQ(v->width(), desktop);
  EXPECT_EQ(h->height(), desktop);
  EXPECT_NE(trough(v), red);
  EXPECT_EQ(g.ScrollWidth(), 30) << "kept for the next time the grid draws its bars";
}

// Proportional bars: 100 rows, 20 in view give a page of 26 on a range of
// 0..127, so the thumb travels 0..102, and dragging it to its end brings
// the last rows into view.
TEST(ExtStringGrid, ProportionalThumbReachesTheLastRows) {
  HundredRows w;
  TExtStringGrid& g = w.g();
  g.SetScrollProportional(true);
  EXPECT_EQ(w.Bar()->pageStep(), 26);
  EXPECT_EQ(w.Bar()->maximum(), 102);
  EXPECT_EQ(w.Bar()->value(), 0);
  g.ScrollHints = TScrollHintType::shBoth;
  std::string atEnd;
  w.DragThumbBy(w.Bar()->height(), [&] { atEnd = g.HintWindow()->text().toStdString(); });
  EXPECT_EQ(w.Bar()->value(), 102);
  EXPECT_EQ(g.TopRow(), 80);  // rows 80..99 in view
  EXPECT_EQ(atEnd, "Row : 80");
  // Moving the current row moves the proportional thumb.
  g.SetRow(50);
  g.SetRow(1);
  EXPECT_EQ(g.TopRow(), 1);
  EXPECT_EQ(w.Bar()->value(), 0);
  g.SetScrollProportional(false);
  EXPECT_EQ(w.Bar()->maximum(), 79);
}

// The horizontal proportional bar: the thumb's travel maps onto the whole
// scale, and its hint names the column that comes to the left.
TEST(ExtStringGrid, ProportionalColumnsAndTheirHint) {
  Shown w(40, 4, {400, 200});
  TExtStringGrid& g = w.g();
  g.SetScrollProportional(true);
  g.ScrollHints = TScrollHintType::shHorizontal;
  QScrollBar* bar = g.horizontalScrollBar();
  const int visible = g.VisibleColCount();
  EXPECT_EQ(bar->pageStep(), ProportionalPage(visible, 40));
  EXPECT_EQ(bar->maximum(), 128 - ProportionalPage(visible, 40));
  std::string half, end;
  DragThumb(&w.form, bar, QPoint(bar->width() / 3, 0), [&] { half = g.HintWindow()->text().toStdString(); });
  EXPECT_GT(g.LeftCol(), 1);
  EXPECT_EQ(half, "Col : " + S(g.LeftCol()));
  DragThumb(&w.form, bar, QPoint(bar->width() - 1 - ThumbRect(bar).center().x(), 0),
            [&] { end = g.HintWindow()->text().toStdString(); });
  EXPECT_EQ(bar->value(), bar->maximum());
  const int last = g.LeftCol();
  EXPECT_EQ(end, "Col : " + S(last));
  EXPECT_GE(g.CellRect(39, 1).right(), 0);  // the last column is in view
  EXPECT_EQ(g.VisibleColCount(), 40 - last);
}

// The grid timer starts with the window; with Hovering the normal cell
// under the mouse becomes current without a click.
TEST(ExtStringGrid, TimerHoversAndBlinks) {
  Shown w(5, 8);
  TExtStringGrid& g = w.g();
  EXPECT_TRUE(g.TimerRunning());
  g.Hovering = true;
  w.Move(w.Centre(3, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return g.Col() == 3 && g.Row() == 5; }, 30000));
  // Each tick turns the blink phase over.
  const bool phase = g.BlinkPhase();
  EXPECT_TRUE(QTest::qWaitFor([&] { return g.BlinkPhase() != phase; }, 30000));
  // Over a fixed cell nothing changes.
  w.Move(w.Centre(0, 2));
  QTest::qWait(kGridTimerPeriod + 200);
  EXPECT_EQ(g.Row(), 5);
}

// The blink phase repaints the cells in view whose text blinks, fixed
// ones too, and no other.
using testing::CountingGrid;

TEST(ExtStringGrid, BlinkingCellsAreRedrawnByTheTimer) {
  QWidget form;
  form.resize(420, 320);
  CountingGrid g(&form);
  g.setGeometry(10, 10, 400, 300);
  g.SetColCount(4);
  g.SetRowCount(6);
  g.SetCells(2, 3, "<blink>on</blink>");
  g.SetCells(0, 4, "<BLINK>x</BLINK>");
  g.SetCells(1, 1, "steady");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QApplication::processEvents();
  g.Drawn.clear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return g.Drawn[{2, 3}] >= 2 && g.Drawn[{0, 4}] >= 2; }, 30000));
  const std::pair<int, int> steady{1, 1};
  EXPECT_EQ(g.Drawn[steady], 0);
}

// The average colour inside a cell (away from its text and lines).
QColor CellColour(const QImage& img, const QRect& r) {
  return img.pixelColor(r.right() - 3, r.bottom() - 2);
}

// The window shows the model's cells: the displayed column maps to the real
// one past a hidden column; a cell's colour comes from the band, then the
// cell graphic's colour, then OnGetCellColor (row first); text is drawn.
TEST(ExtStringGrid, ModelCellsAsDrawn) {
  Shown w(4, 5);
  TExtStringGrid& g = w.g();
  g.SetEnableGraphics(true);
  for (int c = 0; c < 4; ++c) g.SetCells(c, 2, "WWWW" + S(c));
  auto red = std::make_unique<TCellGraphic>();
  red->Kind = 3;
  red->Color = clRed;
  g.Model().SetCellGraphic(2, 1, std::move(red));
  g.Bands.Active = true;
  g.Bands.PrimaryColor = clYellow;
  g.Bands.SecondaryColor = clAqua;
  std::vector<std::string> asked;
  g.OnGetCellColor = [&](int row, int col, TGridDrawState, TBrush& brush, TFont&) {
    asked.push_back(S(row) + "," + S(col));
    if (row == 4 && col == 3) brush.Color = clLime;
  };
  g.SetRow(3);  // keep the selection away from the cells looked at
  g.SetCol(3);
  g.SetShowSelection(false);

  g.HideRealColumn(1);
  ASSERT_EQ(g.ColCount(), 3);
  EXPECT_EQ(g.RealColIndex(1), 2);
  EXPECT_EQ(g.DisplayColIndex(3), 2);
  EXPECT_EQ(g.GetEditText(1, 2), "WWWW2");
  QApplication::processEvents();
  const QImage img = g.viewport()->grab().toImage();
  EXPECT_EQ(CellColour(img, g.CellRect(1, 1)), QColor(Qt::red));     // real column 2's graphic
  EXPECT_EQ(CellColour(img, g.CellRect(2, 1)), QColor(Qt::yellow));  // band of data row 1
  EXPECT_EQ(CellColour(img, g.CellRect(2, 2)), QColor(Qt::cyan));    // the other band
  EXPECT_EQ(CellColour(img, g.CellRect(2, 4)), QColor(Qt::green));   // the event's say
  EXPECT_NE(std::find(asked.begin(), asked.end(), "1,2"), asked.end());  // real column, row first
  // The text of real column 2 stands in displayed column 1: dark pixels there.
  const QRect text = g.CellRect(1, 2);
  int dark = 0;
  for (int x = text.left(); x <= text.right(); ++x)
    for (int y = text.top(); y <= text.bottom(); ++y)
      if (img.pixelColor(x, y).lightness() < 100) ++dark;
  EXPECT_GT(dark, 10);
  // An empty cell has none.
  g.SetCells(2, 2, "");
  QApplication::processEvents();
  const QImage after = g.viewport()->grab().toImage();
  dark = 0;
  for (int x = text.left(); x <= text.right(); ++x)
    for (int y = text.top(); y <= text.bottom(); ++y)
      if (after.pixelColor(x, y).lightness() < 100) ++dark;
  EXPECT_EQ(dark, 0);
}

// Cell changes reach OnCellsChanged first, then each listener in turn;
// moving a column takes the model's cells along.
TEST(ExtStringGrid, ListenersAndMovedColumns) {
  QWidget form;
  TExtStringGrid g(&form);
  std::vector<std::string> log;
  struct Listener : TGridChangeListener {
    std::vector<std::string>* log;
    std::string name;
    void CellsChanged(const TGridRect& r) override { log->push_back(name + " " + S(r.Left) + "," + S(r.Top)); }
  } a, b;
  a.log = b.log = &log;
  a.name = "a";
  b.name = "b";
  g.OnCellsChanged = [&](TGridRect& r) { log.push_back("event " + S(r.Left) + "," + S(r.Top)); };
  g.AddListener(&a);
  g.AddListener(&b);
  g.AddListener(&a);
  g.CellsChanged({2, 3, 2, 3});
  EXPECT_EQ(log, (std::vector<std::string>{"event 2,3", "a 2,3", "b 2,3"}));
  g.RemoveListener(&a);
  log.clear();
  g.CellsChanged({1, 1, 1, 1});
  EXPECT_EQ(log, (std::vector<std::string>{"event 1,1", "b 1,1"}));

  for (int c = 0; c < 5; ++c) g.SetCells(c, 1, "c" + S(c));
  g.SetColWidths(1, 30);
  std::vector<std::string> moved;
  g.OnColumnMoved = [&](int from, int to) { moved.push_back(S(from) + ">" + S(to)); };
  g.MoveColumn(1, 3);
  EXPECT_EQ(moved, std::vector<std::string>{"1>3"});
  EXPECT_EQ(g.Cells(1, 1), "c2");
  EXPECT_EQ(g.Cells(3, 1), "c1");
  EXPECT_EQ(g.ColWidths(3), 30);
}

// The wheel moves the current row by the lines per notch, down when it
// turns towards the user; not with the wheel switched off.
TEST(ExtStringGrid, WheelMovesTheCurrentRow) {
  Shown w(3, 40);
  TExtStringGrid& g = w.g();
  const QPoint at = w.InWindow(w.Centre(1, 2));
  const auto roll = [&](int notches) {
    QWheelEvent e(QPointF(w.grid->viewport()->mapFrom(&w.form, at)), QPointF(w.form.mapToGlobal(at)), QPoint(),
                  QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.grid->viewport(), &e);
  };
  roll(-1);
  EXPECT_EQ(g.Row(), 1 + g.WheelScrollLines());
  roll(1);
  EXPECT_EQ(g.Row(), 1);
  roll(1);
  EXPECT_EQ(g.Row(), 1);  // not above the first data row
  g.EnableWheel = false;
  roll(-1);
  EXPECT_EQ(g.Row(), 1);
}

}  // namespace
}  // namespace qx::grid

namespace qx::grid {
namespace {

// Setters that repaint do so as each one says: on a change only, only
// while URLShow is on, or only row 0.
TEST(ExtStringGrid, SettersRepaintWhatTheySay) {
  QWidget form;
  form.resize(420, 320);
  CountingGrid g(&form);
  g.setGeometry(10, 10, 400, 300);
  g.SetColCount(4);
  g.SetRowCount(6);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  enum Expect { Nothing, Row0, All };
  struct Case {
    const char* what;
    std::function<void()> set;
    Expect expect;
  } cases[] = {
      {"ShowSelection unchanged", [&] { g.SetShowSelection(true); }, Nothing},
      {"ShowSelection changed", [&] { g.SetShowSelection(false); }, All},
      {"URLColor without URLShow", [&] { g.SetURLColor(clRed); }, Nothing},
      {"URLFull without URLShow", [&] { g.SetURLFull(true); }, Nothing},
      {"URLShow", [&] { g.SetURLShow(true); }, All},
      {"URLColor with URLShow", [&] { g.SetURLColor(clGreen); }, All},
      {"SortColumn unchanged", [&] { g.SetSortColumn(0); }, Nothing},
      {"SortColumn changed", [&] { g.SetSortColumn(2); }, Row0},
      {"SortShow", [&] { g.SetSortShow(true); }, Row0},
      {"SortIndexShow unchanged", [&] { g.SetSortIndexShow(false); }, Nothing},
      {"NodeType unchanged", [&] { g.CellNode.SetNodeType(TNodeType::cnFlat); }, Nothing},
      {"NodeType changed", [&] { g.CellNode.SetNodeType(TNodeType::cnGlyph); }, All},
      {"VAlignment", [&] { g.SetVAlignment(TVAlignment::vtaCenter); }, All},
      {"FixedFont", [&] { g.SetFixedFont(TFont{}); }, All},
  };
  const std::pair<int, int> header{2, 0}, data{2, 3};
  for (const Case& c : cases) {
    QApplication::processEvents();
    g.Drawn.clear();
    c.set();
    QApplication::processEvents();
    EXPECT_EQ(g.Drawn[header] > 0, c.expect != Nothing) << c.what;
    EXPECT_EQ(g.Drawn[data] > 0, c.expect == All) << c.what;
  }
  EXPECT_EQ(g.VAlignmentFlag(), static_cast<unsigned>(dtVCenter));
}

// Bringing a cell into view centres it; a hidden selection is drawn
// nowhere until it is put back; the range for copying marked rows; a
// point on a header's border; a screen point's cell.
TEST(ExtStringGrid, PlacesAndRanges) {
  Shown w(6, 200);
  TExtStringGrid& g = w.g();
  g.ScrollInView(2, 150);
  EXPECT_EQ(g.Row(), 150);
  EXPECT_EQ(g.TopRow(), 150 - g.VisibleRowCount() / 2);
  g.ScrollInView(2, 500);  // outside: nothing
  EXPECT_EQ(g.Row(), 150);

  g.SetFixedFooters(1);
  g.SetFixedRightCols(1);
  EXPECT_EQ(g.WholeGridRange(), (TGridRect{0, 0, 5, 199}));
  g.IncludeFixedCells = false;
  EXPECT_EQ(g.WholeGridRange(), (TGridRect{1, 1, 4, 198}));

  int col = -1, row = -1;
  ASSERT_TRUE(g.CellAtScreen(g.viewport()->mapToGlobal(w.Centre(3, 0)), col, row));
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 0);
  const QRect h = g.CellRect(3, 0);
  EXPECT_FALSE(g.OnSizingBorder(h.right() + 1, h.center().y()));  // goColSizing is off
  g.SetOptions(g.Options() | goColSizing);
  EXPECT_TRUE(g.OnSizingBorder(h.right() - 1, h.center().y()));
  EXPECT_FALSE(g.OnSizingBorder(h.center().x(), h.center().y()));

  g.SetTopRow(1);
  g.SetSelection({2, 3, 4, 5});
  QApplication::processEvents();
  const QRect cell = g.CellRect(3, 4);
  const auto shown = [&] { return g.viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.bottom() - 2); };
  const QColor selected = shown();
  EXPECT_EQ(selected, ToQColor(clHighlight));
  g.HideSelection();
  EXPECT_TRUE(g.SelectionHidden());
  QApplication::processEvents();
  EXPECT_NE(shown(), selected);
  g.UnHideSelection();
  QApplication::processEvents();
  EXPECT_EQ(shown(), selected);
}

}  // namespace
}  // namespace qx::grid
