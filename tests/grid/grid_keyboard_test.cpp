// The grid's keys, wheel, timer ticks and panning through real events on the
// offscreen platform, with the grid timers on the manual clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <map>
#include <string>
#include <vector>

#include "counting_grid.h"
#include "edit_grid.h"
#include "platform/ui/timer.h"

namespace qx::grid {
namespace {

using testing::EditGrid;

// Insert adds a row with AllowInsertRow; Shift+Insert pastes through the
// paste event instead.
TEST(GridKeys, InsertAddsARowAndShiftInsertPastes) {
  EditGrid w(3, 4);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() & ~TGridOptions(goEditing));
  g.Navigation.AllowInsertRow = true;
  g.Navigation.AllowClipboardShortCuts = true;
  g.SetCells(1, 1, "one");
  g.SetCells(1, 2, "two");
  g.FocusCell(1, 2);
  std::vector<std::string> log;
  g.OnCanInsertRow = [&](int r, bool&) { log.push_back("can " + std::to_string(r)); };
  g.OnAutoInsertRow = [&](int r) { log.push_back("inserted " + std::to_string(r)); };
  g.OnClipboardPaste = [&](bool&) { log.push_back("paste asked"); };
  g.Operations.PasteFromClipboard = [&] { log.push_back("pasted"); };
  w.Type("{INS}");
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.Cells(1, 2), "");
  EXPECT_EQ(g.Cells(1, 3), "two");
  w.Type("{S-INS}");
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(log, (std::vector<std::string>{"can 2", "inserted 2", "paste asked", "pasted"}));
  // After the current row when asked.
  g.Navigation.InsertPosition = TInsertPosition::pInsertAfter;
  log.clear();
  w.Type("{INS}");
  EXPECT_EQ(log, (std::vector<std::string>{"can 2", "inserted 3"}));
  EXPECT_EQ(g.Row(), 3);
}

// Ctrl+C, Ctrl+X and their Insert and Delete forms ask their events; a
// refusal stops the operation.
TEST(GridKeys, ClipboardShortcutsAskFirst) {
  EditGrid w(3, 3);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() & ~TGridOptions(goEditing));
  g.Navigation.AllowClipboardShortCuts = true;
  std::vector<std::string> log;
  g.OnClipboardCopy = [&](bool&) { log.push_back("copy?"); };
  g.OnClipboardCut = [&](bool& allow) {
    log.push_back("cut?");
    allow = false;
  };
  g.Operations.CopyToClipboard = [&] { log.push_back("copied"); };
  g.Operations.CutToClipboard = [&] { log.push_back("cut"); };
  w.Type("^C^X");
  QTest::keyClick(&g, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(log, (std::vector<std::string>{"copy?", "copied", "cut?", "copy?", "copied"}));
}

// Delete on the only data row empties it; with more rows the row goes.
TEST(GridKeys, DeleteEmptiesTheOnlyDataRow) {
  EditGrid w(3, 2);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() & ~TGridOptions(goEditing));
  g.Navigation.AllowDeleteRow = true;
  g.SetCells(1, 1, "only");
  std::vector<int> deleted;
  g.OnAutoDeleteRow = [&](int r) { deleted.push_back(r); };
  w.Type("{DEL}");
  EXPECT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.Cells(1, 1), "");
  g.SetRowCount(4);
  g.SetCells(1, 2, "b");
  g.SetCells(1, 3, "c");
  g.FocusCell(1, 2);
  w.Type("{DEL}");
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Cells(1, 2), "c");
  EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
}

// Delete without Alt removes the current row, Shift held or not, unless
// Shift+Delete is the clipboard's cut; with Alt it removes nothing.
TEST(GridKeys, ShiftDeleteRemovesTheRowWhenItIsNoCut) {
  struct Case {
    bool shortcuts;
    Qt::KeyboardModifiers keys;
    int rowsAfter;
    bool cut;
  } cases[] = {
      {false, Qt::NoModifier, 3, false},
      {false, Qt::ShiftModifier, 3, false},
      {false, Qt::AltModifier, 4, false},
      {true, Qt::ShiftModifier, 4, true},
  };
  for (const Case& c : cases) {
    EditGrid w(3, 4);
    TExtStringGrid& g = w.g();
    g.SetOptions(g.Options() & ~TGridOptions(goEditing));
    g.Navigation.AllowDeleteRow = true;
    g.Navigation.AllowClipboardShortCuts = c.shortcuts;
    for (int r = 1; r < 4; ++r) g.SetCells(1, r, "row" + std::to_string(r));
    g.FocusCell(1, 2);
    std::vector<int> deleted;
    bool cut = false;
    g.OnAutoDeleteRow = [&](int r) { deleted.push_back(r); };
    g.Operations.CutToClipboard = [&] { cut = true; };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, c.keys);
    QApplication::processEvents();
    EXPECT_EQ(g.RowCount(), c.rowsAfter) << c.shortcuts << " " << c.keys;
    EXPECT_EQ(cut, c.cut) << c.shortcuts << " " << c.keys;
    EXPECT_EQ(deleted, c.rowsAfter == 3 ? std::vector<int>{2} : std::vector<int>{}) << c.shortcuts << " " << c.keys;
    EXPECT_EQ(g.Cells(1, 2), c.rowsAfter == 3 ? "row3" : "row2") << c.shortcuts << " " << c.keys;
  }
}

// Row marks follow Up and Down: alone the current row only, Shift the rows
// of the selection, Ctrl adds the current row.
TEST(GridKeys, RowMarksByUpDownShiftAndCtrl) {
  EditGrid w(3, 8);
  TExtStringGrid& g = w.g();
  g.SetOptions((g.Options() & ~TGridOptions(goEditing)) | goRangeSelect);
  g.MouseActions.DisjunctRowSelect = true;
  const auto marked = [&] {
    std::vector<int> rows;
    for (int r = 1; r < g.RowCount(); ++r)
      if (g.Model().RowSelected(r)) rows.push_back(r);
    return rows;
  };
  w.Type("{DOWN}");
  EXPECT_EQ(marked(), std::vector<int>{2});
  w.Type("{S-DOWN}{S-DOWN}");
  EXPECT_EQ(marked(), (std::vector<int>{2, 3, 4}));
  w.Type("{DOWN}{C-DOWN}");
  EXPECT_EQ(marked(), (std::vector<int>{5, 6}));
  w.Type("{SPACE}");
  EXPECT_EQ(marked(), std::vector<int>{5});
}

// Tab on the last normal column before fixed right columns goes to the
// first normal column of the next row, from the last row to the first.
TEST(GridKeys, TabAroundFixedRightColumns) {
  EditGrid w(5, 4);
  TExtStringGrid& g = w.g();
  g.SetOptions((g.Options() & ~TGridOptions(goEditing)) | goTabs);
  g.SetFixedRightCols(1);
  g.FocusCell(2, 1);
  w.Type("{TAB}");
  EXPECT_EQ(g.Col(), 3);
  w.Type("{TAB}");
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.Row(), 2);
  g.FocusCell(3, 3);
  w.Type("{TAB}");
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.Row(), 1);
}

// With goTabs, Tab goes round the normal cells: from the last one of a row
// on to the first of the next, from the last row to the first data row, and
// Shift+Tab the other way; never into the fixed columns at the right or the
// fixed footers; with the editor open it goes along, and the letter typed
// next lands in the cell Tab went to.
TEST(GridKeys, TabGoesRoundTheNormalCells) {
  struct Case {
    const char* what;
    int fixedRight, footers;
    QPoint from;
    const char* key;
    QPoint to;
  };
  const Case cases[] = {
      {"last column on to the next row", 0, 0, {4, 1}, "{TAB}", {1, 2}},
      {"first column back to the row above", 0, 0, {1, 2}, "{S-TAB}", {4, 1}},
      {"last cell round to the first", 0, 0, {4, 4}, "{TAB}", {1, 1}},
      {"first cell back to the last", 0, 0, {1, 1}, "{S-TAB}", {4, 4}},
      {"back past the fixed right column", 1, 0, {1, 2}, "{S-TAB}", {3, 1}},
      {"back from the first cell past the fixed right column", 1, 0, {1, 1}, "{S-TAB}", {3, 4}},
      {"the last data row's end round past the footer", 0, 1, {4, 3}, "{TAB}", {1, 1}},
      {"the first cell back past the footer", 0, 1, {1, 1}, "{S-TAB}", {4, 3}},
  };
  for (const bool editing : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (editing ? ", editor open" : ""));
      EditGrid w(5, 5);
      TExtStringGrid& g = w.g();
      g.SetOptions(g.Options() | goTabs);
      g.SetFixedRightCols(c.fixedRight);
      g.SetFixedFooters(c.footers);
      g.FocusCell(c.from.x(), c.from.y());
      if (editing) {
        w.Type("{F2}");
        ASSERT_TRUE(w.EditorOpen());
      }
      w.Type(c.key);
      EXPECT_EQ(QPoint(g.Col(), g.Row()), c.to);
      w.Type("q{RET}");
      EXPECT_EQ(g.Cells(c.to.x(), c.to.y()), "q") << "the letter after Tab landed elsewhere";
    }
  }
}

// A sorted grid without editing goes to the row whose text starts with what
// is typed.
TEST(GridKeys, TypedLookupInASortedGrid) {
  EditGrid w(3, 5);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() & ~TGridOptions(goEditing));
  g.Navigation.AutoGotoWhenSorted = true;
  g.Navigation.AutoGotoIncremental = true;
  const char* names[] = {"apple", "banana", "bandit", "cherry"};
  for (int r = 1; r <= 4; ++r) g.SetCells(1, r, names[r - 1]);
  w.Type("ban");
  EXPECT_EQ(g.Row(), 2);
  w.Type("d");
  EXPECT_EQ(g.Row(), 3);
  w.Type("{BS}{BS}{BS}{BS}c");
  EXPECT_EQ(g.Row(), 4);
}

// Ctrl with the wheel zooms by the lines per notch (in when the wheel turns
// towards the user); a shown combo takes the wheel for its items.
TEST(GridWheel, CtrlZoomsAndTheComboTakesTheWheel) {
  EditGrid w(3, 20);
  TExtStringGrid& g = w.g();
  std::vector<int> zooms;
  g.Operations.Zoom = [&](int steps) { zooms.push_back(steps); };
  const auto roll = [&](int notches, Qt::KeyboardModifiers mods) {
    const QPoint at = g.CellRect(1, 1).center();
    QWheelEvent e(QPointF(at), QPointF(g.viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &e);
  };
  roll(-1, Qt::ControlModifier);
  roll(2, Qt::ControlModifier);
  EXPECT_EQ(zooms, (std::vector<int>{g.WheelScrollLines(), -2 * g.WheelScrollLines()}));
  EXPECT_EQ(g.Row(), 1);
  g.OnGetEditorType = [](int, int, TEditorType& k) { k = ekComboList; };
  g.Combobox()->addItems({"a", "b", "c"});
  w.Type("{RET}");
  ASSERT_TRUE(g.Combobox()->isVisible());
  roll(-1, Qt::NoModifier);
  EXPECT_EQ(g.Combobox()->currentIndex(), 1);
  roll(1, Qt::NoModifier);
  roll(1, Qt::NoModifier);
  EXPECT_EQ(g.Combobox()->currentIndex(), 0);
  EXPECT_EQ(g.Row(), 1);
}

// ---- the timers on the manual clock ----------------------------------------------------

class ManualTimers : public ::testing::Test {
 protected:
  void SetUp() override { TTimer::SetManualTicking(true); }
  void TearDown() override { TTimer::SetManualTicking(false); }
};

// Hovering makes the cell under the mouse current within one tick.
TEST_F(ManualTimers, HoverMakesACellCurrentWithinOneTick) {
  EditGrid w(5, 8);
  TExtStringGrid& g = w.g();
  g.Hovering = true;
  QTest::mouseMove(w.form.windowHandle(), g.viewport()->mapTo(&w.form, g.CellRect(3, 5).center()));
  QApplication::processEvents();
  EXPECT_EQ(g.Row(), 1);
  TTimer::AdvanceTimers(kGridTimerPeriod);
  EXPECT_EQ(g.Col(), 3);
  EXPECT_EQ(g.Row(), 5);
}

using testing::CountingGrid;

// Each tick repaints the blinking cells in view, fixed ones too, and flips
// the phase.
TEST_F(ManualTimers, BlinkingCellsAreRepaintedEachTick) {
  QWidget form;
  form.resize(420, 320);
  CountingGrid g(&form);
  g.setGeometry(10, 10, 400, 300);
  g.SetColCount(4);
  g.SetRowCount(6);
  g.SetCells(2, 3, "<blink>on</blink>");
  g.SetCells(0, 4, "<BLINK>fixed</BLINK>");
  g.SetCells(3, 0, "<Blink>head</Blink>");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (int tick = 1; tick <= 2; ++tick) {
    QApplication::processEvents();
    g.Drawn.clear();
    const bool phase = g.BlinkPhase();
    TTimer::AdvanceTimers(kGridTimerPeriod);
    EXPECT_NE(g.BlinkPhase(), phase);
    QApplication::processEvents();
    EXPECT_EQ((g.Drawn[{2, 3}]), 1) << tick;
    EXPECT_EQ((g.Drawn[{0, 4}]), 1) << tick;
    EXPECT_EQ((g.Drawn[{3, 0}]), 1) << tick;
    EXPECT_EQ((g.Drawn[{1, 1}]), 0) << tick;
  }
}

// SynchWithGrid scales the columns with the grid's width, except from a
// width of 0 (a collapsed grid), which keeps them.
TEST_F(ManualTimers, SynchWithGridFromWidthZeroKeepsTheWidths) {
  EditGrid w(3, 3);
  TExtStringGrid& g = w.g();
  g.ColumnSize.SynchWithGrid = true;
  g.resize(0, 300);
  QApplication::processEvents();
  const std::vector<int> before{g.ColWidths(0), g.ColWidths(1), g.ColWidths(2)};
  g.resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ((std::vector<int>{g.ColWidths(0), g.ColWidths(1), g.ColWidths(2)}), before);
  g.resize(800, 300);
  QApplication::processEvents();
  EXPECT_EQ(g.ColWidths(1), 2 * before[1]);
}

// A middle press pans: the pan cursor, the origin mark, one row per pan
// tick while the mouse is below the origin; a key ends it and the cursor
// comes back.
TEST_F(ManualTimers, MiddlePressPansAndAKeyEndsIt) {
  EditGrid w(4, 30);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() & ~TGridOptions(goEditing));
  const QPoint origin = g.CellRect(1, 2).center();
  QTest::mouseMove(w.form.windowHandle(), g.viewport()->mapTo(&w.form, origin));
  QApplication::processEvents();
  const Qt::CursorShape before = g.viewport()->cursor().shape();
  QTest::mousePress(w.form.windowHandle(), Qt::MiddleButton, {}, g.viewport()->mapTo(&w.form, origin));
  QTest::mouseRelease(w.form.windowHandle(), Qt::MiddleButton, {}, g.viewport()->mapTo(&w.form, origin));
  QApplication::processEvents();
  ASSERT_TRUE(g.Panning());
  EXPECT_TRUE(g.PanTimer().Enabled());
  EXPECT_EQ(g.viewport()->cursor().shape(), Qt::BitmapCursor);
  auto* mark = g.viewport()->findChild<QLabel*>("panOriginMark");
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(mark->geometry(), QRect(origin - QPoint(16, 16), QSize(32, 32)));
  const int row = g.Row();
  QTest::mouseMove(w.form.windowHandle(), g.viewport()->mapTo(&w.form, origin + QPoint(0, 40)));
  QApplication::processEvents();
  TTimer::AdvanceTimers(3 * kPanTimerPeriod);
  EXPECT_EQ(g.Row(), row + 3);
  EXPECT_EQ(g.Col(), 1);  // vertical panning only
  QTest::keyClick(&g, Qt::Key_A);
  EXPECT_FALSE(g.Panning());
  EXPECT_FALSE(g.PanTimer().Enabled());
  EXPECT_FALSE(mark->isVisible());
  EXPECT_EQ(g.viewport()->cursor().shape(), before);
  TTimer::AdvanceTimers(3 * kPanTimerPeriod);
  EXPECT_EQ(g.Row(), row + 3);
}

// The origin marks: 32 x 32, the corner colour transparent, arrows on the
// panned axes only.
TEST(PanOriginMarks, ArrowsOnThePannedAxes) {
  const QImage vertical = TExtStringGrid::PanOriginMark(TIntelliPan::ipVertical).toImage();
  const QImage both = TExtStringGrid::PanOriginMark(TIntelliPan::ipBoth).toImage();
  ASSERT_EQ(vertical.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(vertical.pixel(0, 0)), 0);
  EXPECT_GT(qAlpha(vertical.pixel(16, 3)), 0);   // the up arrow
  EXPECT_EQ(qAlpha(vertical.pixel(3, 16)), 0);   // no left arrow
  EXPECT_GT(qAlpha(both.pixel(3, 16)), 0);
}

}  // namespace
}  // namespace qx::grid

namespace qx::grid {
namespace {

using testing::EditGrid;

// Esc on the grid puts back the text a cell had when its edit started, and
// leaves alone a cell that was not edited.
TEST(GridKeys, EscapeRestoresOnlyAnEditedCell) {
  EditGrid w;
  TExtStringGrid& g = w.g();
  g.SetCells(1, 1, "set by the program");
  w.Type("{ESC}");
  EXPECT_EQ(g.Cells(1, 1), "set by the program");
  w.Type("new{ESC}");
  EXPECT_EQ(g.Cells(1, 1), "set by the program");
  EXPECT_FALSE(w.EditorOpen());
}

}  // namespace
}  // namespace qx::grid
