// A grid that always edits, on one of the program's own forms: moving with
// the arrow keys, Tab and Return, and typing, keep every cell's text (real
// key events to the widget with the focus, on the offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <string>
#include <string_view>
#include <vector>

#include "grid/ext_string_grid.h"
#include "grid/grid_text_editor.h"
#include "platform/ui/form.h"
#include "tests/controls/edit_keys.h"

namespace qx::grid {
namespace {

struct AlwaysEditForm {
  TForm form;
  TExtStringGrid* grid;

  AlwaysEditForm() {
    form.SetBorderStyle(bsDialog);
    form.SetClientSize(420, 300);
    grid = new TExtStringGrid(form.Client());
    grid->setGeometry(10, 10, 400, 280);
    grid->SetColCount(3);
    grid->SetRowCount(5);
    grid->SetOptions(grid->Options() | goEditing | goTabs);
    grid->Navigation.AlwaysEdit = true;
    for (int c = 1; c < 3; ++c)
      for (int r = 1; r < 5; ++r) grid->SetCells(c, r, std::to_string(c * 10 + r));
    form.Show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    QApplication::processEvents();
  }
  void Type(std::string_view keys) {
    SendKeys(
        keys, [] { return QApplication::focusWidget(); }, [] { QApplication::processEvents(); });
  }
  std::vector<std::string> Column(int c) {
    std::vector<std::string> out;
    for (int r = 1; r < 5; ++r) out.push_back(grid->Cells(c, r));
    return out;
  }
};

using Cells = std::vector<std::string>;

TEST(GridAlwaysEdit, MovingOverTheCellsOfAFormKeepsEveryText) {
  struct Case {
    const char* what;
    const char* keys;
    int col;  // the column checked, and the other left as it was
    Cells expected;
  };
  const Case cases[] = {
      {"arrows down and up", "{DOWN}{DOWN}{DOWN}{UP}{UP}{UP}", 1, {"11", "12", "13", "14"}},
      {"arrows right and left", "{RIGHT}{DOWN}{LEFT}{DOWN}{RIGHT}", 1, {"11", "12", "13", "14"}},
      {"tab along the rows", "{TAB}{TAB}{TAB}{TAB}", 1, {"11", "12", "13", "14"}},
      {"typed texts with Return and arrows", "ab{DOWN}cd{DOWN}", 1, {"ab", "cd", "13", "14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AlwaysEditForm f;
    f.grid->FocusCell(1, 1);
    QApplication::processEvents();
    f.Type(c.keys);
    // The edit of the cell the cursor rests on ends as the focus leaves.
    f.form.Client()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.Column(c.col), c.expected);
    EXPECT_EQ(f.Column(2), (Cells{"21", "22", "23", "24"}));
  }
}

TEST(GridAlwaysEdit, ReturnMovesOnAndKeepsEachTypedText) {
  AlwaysEditForm f;
  f.grid->Navigation.AdvanceOnEnter = true;
  f.grid->FocusCell(1, 1);
  QApplication::processEvents();
  f.Type("ab{RET}cd{RET}");
  f.form.Client()->setFocus();
  QApplication::processEvents();
  // Return moves on along the row: each text stays in the cell it was typed in.
  EXPECT_EQ(f.grid->Cells(1, 1), "ab");
  EXPECT_EQ(f.grid->Cells(2, 1), "cd");
  EXPECT_EQ(f.Column(1), (Cells{"ab", "12", "13", "14"}));
}

// Tab and Shift+Tab alike leave a cell's open editor for the editor of the
// cell they go to, the text editor going along and an editor control opened
// again as the key is let go: End there goes to the end of that cell's text
// and the letter typed joins it. The keys come through the window, so that
// each press and release goes where the focus is as it comes, as the window
// system hands them over.
TEST(GridAlwaysEdit, TabAndShiftTabGoOnInTheEditorOfTheCellTheyReach) {
  struct Case {
    const char* what;
    QPoint from;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QPoint to;
  };
  const Case cases[] = {
      {"Tab along the row", {1, 2}, Qt::Key_Tab, Qt::NoModifier, {2, 2}},
      {"Shift+Tab back along the row", {2, 2}, Qt::Key_Backtab, Qt::ShiftModifier, {1, 2}},
      {"Tab on to the next row", {2, 2}, Qt::Key_Tab, Qt::NoModifier, {1, 3}},
      {"Shift+Tab back to the row above", {1, 3}, Qt::Key_Backtab, Qt::ShiftModifier, {2, 2}},
  };
  for (const TEditorType kind : {ekText, ekComboEdit, ekEllipsis}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", editor kind " + std::to_string(kind));
      AlwaysEditForm f;
      f.grid->OnGetEditorType = [kind](int, int, TEditorType& k) { k = kind; };
      QWindow* window = f.form.windowHandle();
      ASSERT_NE(window, nullptr);
      f.grid->FocusCell(c.from.x(), c.from.y());
      f.grid->ShowEditor();
      QApplication::processEvents();
      ASSERT_NE(QApplication::focusWidget(), f.grid) << "no editor open on the first cell";
      const std::string text = f.grid->Cells(c.to.x(), c.to.y());
      QTest::keyClick(window, c.key, c.mods);
      QApplication::processEvents();
      EXPECT_EQ(QPoint(f.grid->Col(), f.grid->Row()), c.to);
      EXPECT_NE(QApplication::focusWidget(), f.grid) << "no editor open on the cell reached";
      for (const Qt::Key k : {Qt::Key_Home, Qt::Key_X, Qt::Key_Return}) QTest::keyClick(window, k);
      QApplication::processEvents();
      EXPECT_EQ(f.grid->Cells(c.to.x(), c.to.y()), "x" + text);
    }
  }
}

}  // namespace
}  // namespace qx::grid
