// The base string grid, driven by real mouse and key events: sizing and
// moving columns and rows, range selection, scrolling, the in-place
// editor refused and committed, and Tab out of it.
#include "platform/ui/string_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "tests/controls/edit_keys.h"

using namespace qx;

namespace {

class StringGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = std::make_unique<TStringGrid>(nullptr);
    grid->SetColCount(6);
    grid->SetRowCount(6);
    grid->SetDefaultColWidth(40);
    grid->SetDefaultRowHeight(20);
    grid->resize(400, 300);
    grid->show();
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 6; ++r) grid->SetCells(c, r, std::string(1, static_cast<char>('a' + c)) + std::to_string(r));
  }
  QWidget* View() { return grid->viewport(); }
  QPoint Center(int col, int row) { return grid->CellRect(col, row).center(); }
  void Click(int col, int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::mouseClick(View(), Qt::LeftButton, m, Center(col, row));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(grid.get(), key, m); }

  std::unique_ptr<TStringGrid> grid;
};

TEST_F(StringGridTest, CellsAndObjectsWithoutOwnership) {
  int token = 0;
  grid->SetObjects(2, 3, &token);
  EXPECT_EQ(grid->Objects(2, 3), &token);
  grid->SetRowCount(10);
  EXPECT_EQ(grid->Objects(2, 3), &token);  // kept through a resize
  EXPECT_EQ(grid->Cells(2, 3), "c3");
  grid->SetCells(99, 3, "x");  // outside: ignored
  EXPECT_EQ(grid->Cells(99, 3), "");
  grid->ClearCells();
  EXPECT_EQ(grid->Cells(2, 3), "");
  EXPECT_EQ(grid->Objects(2, 3), nullptr);
}

TEST_F(StringGridTest, SizingAColumnAndARowWithTheMouse) {
  grid->SetOptions(kDefaultGridOptions | goColSizing | goRowSizing);
  // Column 1's right line: fixed column 0 (40 + 1) + 40.
  const int line = grid->CellRect(1, 0).right() + 1;
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(line, 5));
  QTest::mouseMove(View(), QPoint(line + 30, 5));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(line + 30, 5));
  EXPECT_EQ(grid->ColWidths(1), 70);
  EXPECT_EQ(grid->ColWidths(2), 40);
  const int bottom = grid->CellRect(0, 2).bottom() + 1;
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, bottom));
  QTest::mouseMove(View(), QPoint(5, bottom - 12));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, bottom - 12));
  EXPECT_EQ(grid->RowHeights(2), 8);
  // Without the option the same drag sizes nothing.
  grid->SetOptions(kDefaultGridOptions);
  const int line3 = grid->CellRect(3, 0).right() + 1;
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(line3, 5));
  QTest::mouseMove(View(), QPoint(line3 + 30, 5));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(line3 + 30, 5));
  EXPECT_EQ(grid->ColWidths(3), 40);
}

TEST_F(StringGridTest, MovingColumnsAndRowsCarriesTheirCells) {
  grid->SetOptions(kDefaultGridOptions | goColMoving | goRowMoving);
  grid->SetColWidths(1, 55);
  std::vector<std::pair<int, int>> moved;
  grid->OnColumnMoved = [&](int from, int to) { moved.emplace_back(from, to); };
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, Center(1, 0));
  QTest::mouseMove(View(), Center(3, 0));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, Center(3, 0));
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], std::make_pair(1, 3));
  EXPECT_EQ(grid->Cells(1, 0), "c0");
  EXPECT_EQ(grid->Cells(3, 0), "b0");
  EXPECT_EQ(grid->Cells(3, 4), "b4");
  EXPECT_EQ(grid->ColWidths(3), 55);  // the width travels with the column

  int rowMoves = 0;
  grid->OnRowMoved = [&](int from, int to) {
    ++rowMoves;
    EXPECT_EQ(from, 4);
    EXPECT_EQ(to, 2);
  };
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, Center(0, 4));
  QTest::mouseMove(View(), Center(0, 2));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, Center(0, 2));
  EXPECT_EQ(rowMoves, 1);
  EXPECT_EQ(grid->Cells(0, 2), "a4");
  EXPECT_EQ(grid->Cells(0, 3), "a2");
}

TEST_F(StringGridTest, RangeSelectionByMouseAndKeys) {
  Click(2, 2);
  EXPECT_EQ(grid->Col(), 2);
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 2, 2}));
  Click(4, 3, Qt::ShiftModifier);
  EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 4, 3}));
  Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 4, 2}));
  Key(Qt::Key_Left);
  EXPECT_EQ(grid->Selection(), (TGridRect{3, 2, 3, 2}));
  // Dragging over cells extends too.
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, Center(1, 1));
  QTest::mouseMove(View(), Center(2, 4));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, Center(2, 4));
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 2, 4}));
  // Fixed cells are never current; Home and End go along the row.
  Click(0, 3);
  EXPECT_EQ(grid->Col(), 2);
  Key(Qt::Key_Home);
  EXPECT_EQ(grid->Col(), 1);
  Key(Qt::Key_End);
  EXPECT_EQ(grid->Col(), 5);
  // Without range selection the shift click only moves.
  grid->SetOptions(kDefaultGridOptions & ~goRangeSelect);
  Click(3, 3, Qt::ShiftModifier);
  EXPECT_EQ(grid->Selection(), (TGridRect{3, 3, 3, 3}));
}

TEST_F(StringGridTest, ScrollingFollowsTheCurrentCell) {
  grid->SetRowCount(100);
  grid->SetColCount(30);
  EXPECT_EQ(grid->TopRow(), 1);
  EXPECT_GT(grid->VisibleRowCount(), 5);
  int changes = 0;
  grid->OnTopLeftChanged = [&] { ++changes; };
  Click(1, 1);
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(grid->Row(), 99);
  EXPECT_FALSE(grid->CellRect(1, 99).isEmpty());
  EXPECT_LE(grid->CellRect(1, 99).bottom(), grid->viewport()->height());
  EXPECT_GT(grid->TopRow(), 80);
  EXPECT_GT(changes, 0);
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(grid->TopRow(), 1);
  Key(Qt::Key_End);
  EXPECT_EQ(grid->Col(), 29);
  EXPECT_GT(grid->LeftCol(), 1);
  Key(Qt::Key_Home);
  EXPECT_EQ(grid->LeftCol(), 1);
  // The scroll bar moves the top row, not the current cell.
  grid->verticalScrollBar()->setValue(10);
  EXPECT_EQ(grid->TopRow(), 11);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(grid->MouseCoord(Center(2, 11).x(), Center(2, 11).y()), (TGridCoord{2, 11}));
}

TEST_F(StringGridTest, TheEditorIsRefusedOrCommitted) {
  // Without editing, F2 and typing open nothing.
  Click(2, 2);
  Key(Qt::Key_F2);
  EXPECT_FALSE(grid->EditorMode());

  grid->SetOptions(kDefaultGridOptions | goEditing);
  std::vector<std::string> edits;
  grid->OnSetEditText = [&](int col, int row, const std::string& v) {
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 2);
    edits.push_back(v);
  };
  Key(Qt::Key_F2);
  ASSERT_TRUE(grid->EditorMode());
  QLineEdit* e = grid->InplaceEditor();
  EXPECT_EQ(e->text().toStdString(), "c2");
  EXPECT_EQ(e->geometry(), grid->CellRect(2, 2));
  QTest::keyClicks(e, "xy");
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(2, 2), "xy");
  EXPECT_EQ(edits, (std::vector<std::string>{"x", "xy"}));

  // Escape brings the text from before back.
  Key(Qt::Key_F2);
  QTest::keyClicks(grid->InplaceEditor(), "zz");
  EXPECT_EQ(grid->Cells(2, 2), "zz");
  QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
  EXPECT_EQ(grid->Cells(2, 2), "xy");
  EXPECT_FALSE(grid->EditorMode());

  // A typed character opens the editor with it.
  QTest::keyClicks(grid.get(), "q");
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(2, 2), "q");
  // Moving on closes it, the refused cell keeps the current one.
  grid->OnSelectCell = [](int col, int row, bool& can) { can = !(col == 3 && row == 2); };
  QTest::keyClick(grid->InplaceEditor(), Qt::Key_Down);
  EXPECT_EQ(grid->Row(), 3);
  grid->HideEditor();
  Click(3, 2);
  EXPECT_EQ(grid->Col(), 2);
  EXPECT_EQ(grid->Row(), 3);

  // A derived grid that refuses the editor.
  struct NoEdit : TStringGrid {
    using TStringGrid::TStringGrid;
    bool CanEditShow() const override { return false; }
  } locked(nullptr);
  locked.SetOptions(kDefaultGridOptions | goEditing);
  locked.ShowEditor();
  EXPECT_FALSE(locked.EditorMode());
}

// A grid on a form between a button and a line edit (or alone on it), the
// form a window of its own or a child of the main window; keys typed as a
// user types them, each to the control that has the focus.
struct GridOnAForm {
  std::unique_ptr<TMainForm> main;
  TForm* form;
  QPushButton* before = nullptr;
  TStringGrid* grid;
  QLineEdit* after = nullptr;
  std::vector<std::string> done;  // "col,row" of each edit that ended
  GridOnAForm(bool child, bool alone, TGridOptions extra) {
    if (child) {
      main = std::make_unique<TMainForm>();
      main->SetBounds(0, 0, 800, 600);
      main->Show();
      form = new TForm(fsMDIChild);
    } else {
      form = new TForm();
    }
    form->SetBounds(10, 10, 420, 300);
    if (!alone) {
      before = new QPushButton("Before", form->Client());
      before->setGeometry(10, 4, 80, 24);
    }
    grid = new TStringGrid(form->Client());
    grid->setGeometry(10, 32, 400, 200);
    grid->SetOptions(kDefaultGridOptions | goEditing | extra);
    grid->OnEditDone = [this](int col, int row) { done.push_back(std::to_string(col) + "," + std::to_string(row)); };
    if (!alone) {
      after = new QLineEdit(form->Client());
      after->setGeometry(10, 240, 200, 24);
    }
    form->Show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form->window()));
    grid->setFocus();
    QApplication::processEvents();
  }
  GridOnAForm(const GridOnAForm&) = delete;
  GridOnAForm& operator=(const GridOnAForm&) = delete;
  ~GridOnAForm() {
    if (!main) delete form;
  }
  static QWidget* Focus() { return QApplication::focusWidget(); }
  void Type(const std::string& text) {
    for (const char c : text) QTest::keyClick(Focus(), c);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Focus(), key, m); }
};

// Tab and Shift+Tab in the editor end the edit with the typed value in the
// cell (the grid tells that the edit ended, as Return does), and the keys
// go on to the control beside the grid, where the next typed key lands;
// with goTabs to the next cell, the editor going along; with the grid the
// window's only control, the grid keeps them and the next key opens the
// editor again. Never to a stop that shows nothing: the window itself, or
// the grid with its editor left open.
TEST(StringGridTabs, TabEndsTheEditAndTheKeysGoToTheNextControlTheUserSees) {
  enum Road { kTab, kShiftTab, kGoTabs, kAlone };
  for (const bool child : {false, true}) {
    for (const Road road : {kTab, kShiftTab, kGoTabs, kAlone}) {
      SCOPED_TRACE(std::string(child ? "child window" : "window") + ", road " + std::to_string(road));
      GridOnAForm f(child, road == kAlone, road == kGoTabs ? TGridOptions{goTabs} : TGridOptions{0});
      f.grid->FocusCell(2, 2);
      // Typed quickly: the keys come in together, before the editor opens.
      QueueTypedKeys(f.form->window()->windowHandle(), "111");
      QApplication::processEvents();
      ASSERT_TRUE(f.grid->EditorMode());
      ASSERT_EQ(f.Focus(), f.grid->InplaceEditor());
      if (road == kShiftTab)
        f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
      else
        f.Key(Qt::Key_Tab);
      EXPECT_EQ(f.grid->Cells(2, 2), "111");
      EXPECT_EQ(f.done.size() >= 1 ? f.done.front() : "", "2,2") << "the edit did not end";
      switch (road) {
        case kTab:
        case kShiftTab:
          EXPECT_FALSE(f.grid->EditorMode());
          EXPECT_EQ(f.Focus(), road == kTab ? static_cast<QWidget*>(f.after) : f.before);
          if (road == kTab) {
            f.Type("5");
            EXPECT_EQ(f.after->text().toStdString(), "5");
          }
          break;
        case kGoTabs:
          EXPECT_EQ(f.grid->Col(), 3);
          EXPECT_TRUE(f.grid->EditorMode());
          f.Type("5");
          f.Key(Qt::Key_Return);
          EXPECT_EQ(f.grid->Cells(3, 2), "5");
          break;
        case kAlone:
          EXPECT_FALSE(f.grid->EditorMode());
          EXPECT_EQ(f.Focus(), f.grid);
          f.Type("5");
          f.Key(Qt::Key_Return);
          EXPECT_EQ(f.grid->Cells(2, 2), "5");
          break;
      }
    }
  }
}

// Tab on the grid itself (no editor open) goes on to the control beside it,
// and from the last control round to the first, past the window: without
// goTabs the grid is one stop of the window's, with goTabs it keeps Tab for
// its cells.
TEST(StringGridTabs, TabRoundAFormStopsOnItsControlsOnly) {
  for (const bool child : {false, true}) {
    SCOPED_TRACE(child ? "child window" : "window");
    GridOnAForm f(child, false, 0);
    std::vector<QWidget*> stops;
    for (int i = 0; i < 4; ++i) {
      f.Key(Qt::Key_Tab);
      stops.push_back(f.Focus());
    }
    EXPECT_EQ(stops, (std::vector<QWidget*>{f.after, f.before, f.grid, f.after}));
    stops.clear();
    for (int i = 0; i < 4; ++i) {
      f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
      stops.push_back(f.Focus());
    }
    EXPECT_EQ(stops, (std::vector<QWidget*>{f.grid, f.before, f.after, f.grid}));
    f.grid->SetOptions(f.grid->Options() | goTabs);
    f.grid->FocusCell(1, 1);
    f.Key(Qt::Key_Tab);
    EXPECT_EQ(f.Focus(), f.grid);
    EXPECT_EQ(f.grid->Col(), 2);
  }
}

// With goTabs, Tab goes along the row and on to the next row's first cell,
// from the last cell round to the first; Shift+Tab the other way; with the
// editor open it goes along.
TEST(StringGridTabs, GoTabsGoesRoundTheRows) {
  struct Case {
    const char* what;
    QPoint from;
    bool back;
    QPoint to;
  };
  const Case cases[] = {
      {"along the row", {1, 1}, false, {2, 1}},
      {"from the last column to the next row", {3, 1}, false, {1, 2}},
      {"from the last cell to the first", {3, 3}, false, {1, 1}},
      {"back along the row", {2, 2}, true, {1, 2}},
      {"back from the first column to the row above", {1, 2}, true, {3, 1}},
      {"back from the first cell to the last", {1, 1}, true, {3, 3}},
  };
  for (const bool editing : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (editing ? ", editor open" : ""));
      GridOnAForm f(false, false, TGridOptions{goTabs});
      f.grid->SetColCount(4);
      f.grid->SetRowCount(4);
      f.grid->FocusCell(c.from.x(), c.from.y());
      if (editing) {
        f.Key(Qt::Key_F2);
        ASSERT_EQ(f.Focus(), f.grid->InplaceEditor());
      }
      if (c.back)
        f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
      else
        f.Key(Qt::Key_Tab);
      EXPECT_EQ(QPoint(f.grid->Col(), f.grid->Row()), c.to);
      EXPECT_EQ(f.grid->EditorMode(), editing);
      f.Type("w");
      f.Key(Qt::Key_Return);
      EXPECT_EQ(f.grid->Cells(c.to.x(), c.to.y()), "w") << "the key after Tab went elsewhere";
    }
  }
}

}  // namespace
