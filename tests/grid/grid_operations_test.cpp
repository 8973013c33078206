// The grid's operations as a user reaches them on the offscreen platform:
// header clicks that sort (and the border double click that sizes
// instead), check boxes and "CELL://" links under the mouse, copy and
// paste through the desktop's clipboard, rows and columns inserted,
// removed and moved, drags played by the drag runner into the same grid,
// files dropped, auto sizing and the Ctrl+wheel zoom.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "grid/ext_string_grid.h"
#include "grid/grid_drag_drop.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/timer.h"
#include "tests/common/file_text.h"
#include "tests/common/scratch_dir.h"
#include "tests/doubles/fake_font_metrics.h"

namespace qx::grid {
namespace {

using Texts = std::vector<std::string>;

// A shown form holding a grid whose column 0 reads "r<row>" and whose
// other cells read "<col>,<row>" unless given.
struct GridWindow {
  FakeFontMetrics metrics;
  ScopedFontMetrics scopedMetrics{&metrics};
  QWidget form;
  TExtStringGrid* grid;
  explicit GridWindow(int cols, int rows) {
    form.resize(620, 460);
    grid = new TExtStringGrid(&form);
    grid->setGeometry(10, 10, 600, 440);
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) grid->SetCells(c, r, c == 0 ? "r" + std::to_string(r) : std::to_string(c) + "," + std::to_string(r));
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  TExtStringGrid& g() { return *grid; }
  QPoint At(QPoint viewportPoint) const { return grid->viewport()->mapTo(&form, viewportPoint); }
  QPoint Centre(int col, int row) const { return grid->CellRect(col, row).center(); }
  void Click(QPoint p, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, keys, At(p));
  }
  void ClickCell(int col, int row, Qt::KeyboardModifiers keys = {}) { Click(Centre(col, row), keys); }
  Texts Column(int col) {
    Texts out;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) out.push_back(grid->Cells(col, r));
    return out;
  }
};

// ---- sorting by the header ---------------------------------------------------------------

TEST(GridHeaderSort, ClicksSortAndFlipAndTheCursorKeepsItsRow) {
  GridWindow w(3, 6);
  TExtStringGrid& g = w.g();
  g.SetSortShow(true);
  const Texts values{"30", "4", "100", "7", "15"};
  for (int r = 1; r <= 5; ++r) g.SetCells(1, r, values[static_cast<std::size_t>(r - 1)]);
  g.SetRowHeights(3, 40);  // the row of "100"
  g.FocusCell(2, 2);       // on the row of "4"
  std::vector<int> clicked;
  g.OnClickSort = [&](int col) { clicked.push_back(col); };

  w.ClickCell(1, 0);
  EXPECT_EQ(w.Column(1), (Texts{"4", "7", "15", "30", "100"}));
  EXPECT_EQ(g.SortDirection, TSortDirection::sdAscending);
  EXPECT_EQ(g.Cells(1, g.Row()), "4");
  EXPECT_EQ(g.RowHeights(5), 40);  // the height went with "100"
  w.ClickCell(1, 0);
  EXPECT_EQ(w.Column(1), (Texts{"100", "30", "15", "7", "4"}));
  EXPECT_EQ(g.Cells(1, g.Row()), "4");
  // Another column always starts ascending.
  w.ClickCell(2, 0);
  EXPECT_EQ(g.SortColumn(), 2);
  EXPECT_EQ(g.SortDirection, TSortDirection::sdAscending);
  EXPECT_EQ(clicked, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(g.RowCount(), 6);

  // OnCanSort may refuse; a press on the header released on a data row does not sort.
  g.OnCanSort = [](int, bool& doSort) { doSort = false; };
  w.ClickCell(1, 0);
  EXPECT_EQ(clicked.size(), 3u);
  g.OnCanSort = nullptr;
  QTest::mousePress(w.form.windowHandle(), Qt::LeftButton, {}, w.At(w.Centre(1, 0)));
  QTest::mouseRelease(w.form.windowHandle(), Qt::LeftButton, {}, w.At(w.Centre(1, 3)));
  EXPECT_EQ(clicked.size(), 3u);
}

// With MoveRowOnSort the cursor waits on the first scratch row below the
// grid while the rows move, and the row events tell it; it comes back on
// its data. Without it the cursor just follows its data.
TEST(GridHeaderSort, MoveRowOnSortParksTheCursorOnAScratchRow) {
  for (const bool park : {true, false}) {
    GridWindow w(3, 6);
    TExtStringGrid& g = w.g();
    g.SetSortShow(true);
    g.Navigation.MoveRowOnSort = park;
    const Texts values{"30", "4", "100", "7", "15"};
    for (int r = 1; r <= 5; ++r) g.SetCells(1, r, values[static_cast<std::size_t>(r - 1)]);
    g.FocusCell(2, 2);  // on the row of "4"
    std::vector<std::string> moves;
    g.OnRowChanging = [&](int from, int to, bool&) {
      moves.push_back(std::to_string(from) + ">" + std::to_string(to));
    };
    w.ClickCell(1, 0);
    EXPECT_EQ(w.Column(1), (Texts{"4", "7", "15", "30", "100"}));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.RowCount(), 6);
    if (park)
      EXPECT_EQ(moves, (Texts{"2>6", "6>1"}));
    else
      EXPECT_EQ(moves, (Texts{"2>1"}));
  }
  // An event raising mid-sort still leaves the grid in its shape.
  GridWindow w(3, 6);
  TExtStringGrid& g = w.g();
  g.SetSortShow(true);
  g.Navigation.MoveRowOnSort = true;
  g.FocusCell(2, 3);
  int asked = 0;
  g.OnGetFormat = [&](int, TSortStyle&, std::string&, std::string&) {
    if (++asked == 4) throw EExtGridError("format unknown");
  };
  ScriptedInteraction service;
  ScopedInteraction scoped(&service);
  w.ClickCell(1, 0);
  EXPECT_EQ(service.Texts(ScriptedInteraction::kMessage), (Texts{"format unknown"}));
  EXPECT_EQ(g.RowCount(), 6);
  EXPECT_LT(g.Row(), 6);
}

TEST(GridHeaderSort, AnEventRaisingMidSortIsReportedAndTheGridKeepsItsShape) {
  GridWindow w(3, 8);
  TExtStringGrid& g = w.g();
  g.SetSortShow(true);
  g.SetRowHeights(4, 30);
  int asked = 0;
  g.OnGetFormat = [&](int, TSortStyle&, std::string&, std::string&) {
    if (++asked == 6) throw EExtGridError("format unknown");
  };
  ScriptedInteraction service;
  ScopedInteraction scoped(&service);
  w.ClickCell(1, 0);
  EXPECT_EQ(service.Texts(ScriptedInteraction::kMessage), (Texts{"format unknown"}));
  EXPECT_EQ(g.RowCount(), 8);
  EXPECT_EQ(g.Model().RowCount(), 8);
  Texts rows = w.Column(0);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (Texts{"r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
  int tall = 0;
  for (int r = 1; r < 8; ++r)
    if (g.RowHeights(r) == 30) {
      ++tall;
      EXPECT_EQ(g.Cells(0, r), "r4");
    }
  EXPECT_EQ(tall, 1);
}

TEST(GridHeaderSort, ShiftClicksBuildTheIndexList) {
  GridWindow w(6, 5);
  TExtStringGrid& g = w.g();
  g.SetSortShow(true);
  g.SetSortIndexShow(true);
  for (int r = 1; r <= 4; ++r) g.SetCells(3, r, std::string(1, "bdac"[r - 1]));
  const auto list = [&] {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < g.SortIndexes.Count(); ++i) out.push_back(static_cast<std::uint32_t>(g.SortIndexes.Item(i)));
    return out;
  };
  constexpr std::uint32_t kDown = TSortIndexList::kDescending;
  w.ClickCell(2, 0, Qt::ShiftModifier);
  w.ClickCell(4, 0, Qt::ShiftModifier);
  EXPECT_EQ(list(), (std::vector<std::uint32_t>{2, 4}));
  w.ClickCell(4, 0, Qt::ShiftModifier);
  EXPECT_EQ(list(), (std::vector<std::uint32_t>{2, 4 | kDown}));
  w.ClickCell(3, 0);
  EXPECT_EQ(list(), (std::vector<std::uint32_t>{3}));
  w.ClickCell(3, 0);
  EXPECT_EQ(list(), (std::vector<std::uint32_t>{3 | kDown}));
  EXPECT_EQ(w.Column(3), (Texts{"d", "c", "b", "a"}));
}

TEST(GridHeaderSort, ABorderDoubleClickSizesTheColumnWithoutSorting) {
  GridWindow w(4, 5);
  TExtStringGrid& g = w.g();
  g.SetSortShow(true);
  g.SetOptions(g.Options() | goColSizing);
  g.SetCells(2, 3, "a much longer text");
  int sorts = 0;
  g.OnClickSort = [&](int) { ++sorts; };
  const QRect r = g.CellRect(2, 0);
  QTest::mouseDClick(w.form.windowHandle(), Qt::LeftButton, {}, w.At(QPoint(r.right() - 1, r.center().y())));
  EXPECT_EQ(g.ColWidths(2), 18 * 6 + 4);  // the widest text in the fake metrics, plus 4
  EXPECT_EQ(sorts, 0);
  EXPECT_EQ(w.Column(0), (Texts{"r1", "r2", "r3", "r4"}));
  // A plain click in the header's middle still sorts.
  w.ClickCell(1, 0);
  EXPECT_EQ(sorts, 1);
}

// ---- check boxes and links -------------------------------------------------------------------

TEST(GridMouse, ACheckBoxTogglesOnThePressAndReportsOnTheRelease) {
  GridWindow w(3, 4);
  TExtStringGrid& g = w.g();
  g.SetEnableGraphics(true);
  g.SetOptions(g.Options() | goEditing);
  auto box = std::make_unique<TCellGraphic>();
  box->Kind = 4;
  g.Model().SetCellGraphic(1, 2, std::move(box));
  std::vector<std::string> events;
  g.OnCheckBoxClick = [&](int c, int r, bool s) { events.push_back("click " + std::to_string(c) + std::to_string(r) + (s ? "Y" : "N")); };
  g.OnCheckBoxMouseUp = [&](int c, int r, bool s) { events.push_back("up " + std::to_string(c) + std::to_string(r) + (s ? "Y" : "N")); };
  w.ClickCell(1, 2);
  EXPECT_EQ(events, (Texts{"click 12Y", "up 12Y"}));
  w.ClickCell(1, 2);
  EXPECT_EQ(events.back(), "up 12N");
  // A cell the grid may not edit keeps its state.
  g.OnCanEditCell = [](int, int, bool& can) { can = false; };
  events.clear();
  w.ClickCell(1, 2);
  EXPECT_EQ(events, (Texts{"up 12N"}));
}

TEST(GridMouse, ACellLinkMovesToItsCellAndOthersOpen) {
  GridWindow w(4, 30);
  TExtStringGrid& g = w.g();
  g.SetCells(1, 1, "<A HREF=\"CELL://R5C2\">go to the cell</A>");
  g.SetCells(1, 2, "<A HREF=\"http://example.org/\">go to the page</A>");
  g.SetCells(1, 3, "<A HREF=\"CELL://nowhere\">go nowhere at all</A>");
  ScriptedInteraction service;
  ScopedInteraction scoped(&service);
  const auto onText = [&](int row) {
    const QRect r = g.CellRect(1, row);
    return QPoint(r.left() + 8, r.top() + 6);
  };
  w.Click(onText(1));
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(g.Row(), 5);
  g.SetTopRow(1);
  g.FocusCell(3, 1);
  w.Click(onText(3));  // unreadable: nothing
  EXPECT_EQ(g.Row(), 1);
  w.Click(onText(2));
  EXPECT_EQ(service.Texts(ScriptedInteraction::kOpen), (Texts{"http://example.org/"}));
  // OnAnchorClick may keep the link from opening.
  g.OnAnchorClick = [](int, int, const std::string&, bool& autoHandle) { autoHandle = false; };
  w.Click(onText(2));
  EXPECT_EQ(service.Texts(ScriptedInteraction::kOpen).size(), 1u);
}

TEST(GridMouse, RowsAndColumnsSelectedFromTheFixedCells) {
  GridWindow w(5, 8);
  TExtStringGrid& g = w.g();
  g.MouseActions.RowSelect = true;
  g.MouseActions.ColSelect = true;
  g.MouseActions.AllSelect = true;
  QWindow* win = w.form.windowHandle();
  // Over a row's fixed cell the row cursor shows; press and drag down three rows.
  QTest::mouseMove(win, w.At(w.Centre(0, 2)));
  EXPECT_EQ(g.viewport()->cursor().shape(), Qt::BitmapCursor);
  QTest::mousePress(win, Qt::LeftButton, {}, w.At(w.Centre(0, 2)));
  EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 4, 2}));
  QMouseEvent drag(QEvent::MouseMove, QPointF(w.Centre(0, 4)), QPointF(g.viewport()->mapToGlobal(w.Centre(0, 4))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &drag);
  QTest::mouseRelease(win, Qt::LeftButton, {}, w.At(w.Centre(0, 4)));
  EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 4, 4}));
  // A column from its header, all from the corner.
  QTest::mouseMove(win, w.At(w.Centre(3, 0)));
  w.ClickCell(3, 0);
  EXPECT_EQ(g.Selection(), (TGridRect{3, 1, 3, 7}));
  QTest::mouseMove(win, w.At(w.Centre(0, 0)));
  EXPECT_EQ(g.viewport()->cursor().shape(), Qt::CrossCursor);
  w.ClickCell(0, 0);
  EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 4, 7}));
  QTest::mouseMove(win, w.At(w.Centre(2, 3)));
  EXPECT_EQ(g.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(GridMouse, RadioGroupsButtonsLinksAndHints) {
  GridWindow w(4, 6);
  TExtStringGrid& g = w.g();
  g.SetEnableGraphics(true);
  g.SetRowHeights(2, 40);
  auto radio = std::make_unique<TCellGraphic>();
  radio->Kind = 9;
  radio->Lines = {"one", "two", "three"};
  g.Model().SetCellGraphic(1, 2, std::move(radio));
  std::vector<int> radioClicks;
  g.OnRadioClick = [&](int, int, int idx) { radioClicks.push_back(idx); };
  const QRect r = g.CellRect(1, 2);
  w.Click(QPoint(r.left() + 5, r.top() + 12 + 5));  // the second item of a vertical group
  w.Click(QPoint(r.left() + 5, r.top() + 2));
  EXPECT_EQ(radioClicks, (std::vector<int>{1, 0}));
  int index = -1;
  ASSERT_TRUE(g.Model().RadioIndex(1, 2, index));
  EXPECT_EQ(index, 0);

  auto button = std::make_unique<TCellGraphic>();
  button->Kind = 17;
  button->Number = 20 | (15 << 16);
  g.Model().SetCellGraphic(2, 3, std::move(button));
  std::vector<std::string> buttons;
  g.OnButtonClick = [&](int c, int rr) { buttons.push_back(std::to_string(c) + std::to_string(rr)); };
  const QRect b = g.CellRect(2, 3);
  w.Click(b.topLeft() + QPoint(5, 5));
  w.Click(b.topLeft() + QPoint(40, 5));  // beside the button: no click
  EXPECT_EQ(buttons, (Texts{"23"}));

  // Links under the mouse: enter and exit.
  g.SetCells(3, 1, "<A HREF=\"CELL://R2C1\">a link in the cell</A>");
  std::vector<std::string> hover;
  g.OnAnchorEnter = [&](int, int, const std::string& a) { hover.push_back("enter " + a); };
  g.OnAnchorExit = [&](int, int, const std::string& a) { hover.push_back("exit " + a); };
  const QRect l = g.CellRect(3, 1);
  QTest::mouseMove(w.form.windowHandle(), w.At(QPoint(l.left() + 8, l.top() + 6)));
  EXPECT_EQ(g.viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(w.form.windowHandle(), w.At(w.Centre(1, 4)));
  EXPECT_EQ(hover, (Texts{"enter CELL://R2C1", "exit "}));

  // Hints: a comment, then cell texts.
  auto comment = std::make_unique<TCellGraphic>();
  comment->Kind = 16;
  comment->Lines = {"a note"};
  g.Model().SetCellGraphic(1, 4, std::move(comment));
  const auto hintAt = [&](int col, int row) {
    QTest::mouseMove(w.form.windowHandle(), w.At(w.Centre(col, row)));
    QHelpEvent help(QEvent::ToolTip, w.Centre(col, row), g.viewport()->mapToGlobal(w.Centre(col, row)));
    QApplication::sendEvent(g.viewport(), &help);
    const QLabel* hint = g.HintWindow();
    return hint != nullptr && hint->isVisible() ? FromQ(hint->text()) : std::string();
  };
  EXPECT_EQ(hintAt(2, 4), "");
  EXPECT_EQ(hintAt(1, 4), "a note");
  // The comment's hint stands at the cell's top right, in the hint colour.
  EXPECT_EQ(g.HintWindow()->pos(), g.viewport()->mapToGlobal(g.CellRect(1, 4).topRight()));
  g.HintShowCells = true;
  EXPECT_EQ(hintAt(2, 4), "2,4");
  // Moving on to another cell takes the hint away.
  QTest::mouseMove(w.form.windowHandle(), w.At(w.Centre(3, 4)));
  EXPECT_FALSE(g.HintWindow()->isVisible());
  g.OnGridHint = [](int, int, std::string& text) { text = "[" + text + "]"; };
  EXPECT_EQ(hintAt(2, 5), "[2,5]");
}

TEST(GridMouse, DirectEditAndLinkEditing) {
  GridWindow w(4, 6);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() | goEditing);
  g.MouseActions.DirectEdit = true;
  w.ClickCell(2, 3);
  EXPECT_TRUE(g.EditorMode());
  EXPECT_EQ(g.Col(), 2);
  g.HideEditor();
  g.MouseActions.DirectEdit = false;
  g.SetURLShow(true);
  g.URLEdit = true;
  g.SetCells(1, 2, "http://example.org/");
  QTest::mouseClick(w.form.windowHandle(), Qt::RightButton, {}, w.At(w.Centre(1, 2)));
  EXPECT_EQ(g.Row(), 2);
  EXPECT_TRUE(g.EditorMode());
}

TEST(GridMouse, AMovedColumnShowsItsCaptionAndDoesNotSort) {
  GridWindow w(6, 5);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() | goColMoving);
  g.EnhRowColMove = true;
  g.SetSortShow(true);
  g.SetSortColumn(3);
  int sorts = 0;
  g.OnClickSort = [&](int) { ++sorts; };
  QWindow* win = w.form.windowHandle();
  QTest::mousePress(win, Qt::LeftButton, {}, w.At(w.Centre(3, 0)));
  QMouseEvent drag(QEvent::MouseMove, QPointF(w.Centre(1, 0)), QPointF(g.viewport()->mapToGlobal(w.Centre(1, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &drag);
  ASSERT_NE(g.DragCaption(), nullptr);
  EXPECT_TRUE(g.DragCaption()->isVisible());
  EXPECT_EQ(static_cast<TPopupButton*>(g.DragCaption())->Caption(), "3,0");
  EXPECT_TRUE(g.ArrowWindow(1)->isVisible());
  QTest::mouseRelease(win, Qt::LeftButton, {}, w.At(w.Centre(1, 0)));
  EXPECT_FALSE(g.DragCaption()->isVisible());
  EXPECT_FALSE(g.ArrowWindow(1)->isVisible());
  EXPECT_EQ(g.Cells(1, 2), "3,2");
  EXPECT_EQ(g.SortColumn(), 1);
  EXPECT_EQ(sorts, 0);
}

// A mouse move with the left button held, sent to the grid's cell area.
void HeldMove(TExtStringGrid& g, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(g.viewport()->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &move);
}

void HeldRelease(TExtStringGrid& g, QPoint at) {
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(g.viewport()->mapToGlobal(at)), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &up);
}

// The lime arrows of a column or row move stand on the screen by the place
// the moved column or row lands: a column's at the left edge of the header
// under the pointer, one above it pointing down, one below it pointing up; a
// row's at the top edge of the row, one on each side.
TEST(GridMouse, TheArrowsOfAMoveStandOnTheScreenWhereItLands) {
  for (const bool columns : {true, false}) {
    GridWindow w(6, 6);
    w.form.move(100, 100);
    QApplication::processEvents();
    TExtStringGrid& g = w.g();
    g.SetOptions(g.Options() | goColMoving | goRowMoving);
    g.EnhRowColMove = true;
    QWidget* vp = g.viewport();
    ASSERT_NE(vp->mapToGlobal(QPoint(0, 0)), vp->mapTo(&g, QPoint(0, 0))) << "the window stands away from the corner";
    const QPoint from = columns ? w.Centre(3, 0) : w.Centre(0, 4);
    const QPoint to = columns ? w.Centre(1, 0) : w.Centre(0, 2);
    QTest::mousePress(w.form.windowHandle(), Qt::LeftButton, {}, w.At(from));
    HeldMove(g, to);
    const QRect r = columns ? g.CellRect(1, 0) : g.CellRect(0, 2);
    const QPoint topLeft = vp->mapToGlobal(r.topLeft());
    const QPoint bottomRight = vp->mapToGlobal(r.bottomRight());
    if (columns) {
      const QRect above = g.ArrowWindow(1)->geometry(), below = g.ArrowWindow(0)->geometry();
      ASSERT_TRUE(g.ArrowWindow(1)->isVisible());
      ASSERT_TRUE(g.ArrowWindow(0)->isVisible());
      EXPECT_EQ(above.center().x(), topLeft.x());
      EXPECT_EQ(above.bottom(), topLeft.y() - 1);
      EXPECT_EQ(below.center().x(), topLeft.x());
      EXPECT_EQ(below.top(), bottomRight.y() + 1);
    } else {
      const QRect left = g.ArrowWindow(2)->geometry(), right = g.ArrowWindow(3)->geometry();
      ASSERT_TRUE(g.ArrowWindow(2)->isVisible());
      ASSERT_TRUE(g.ArrowWindow(3)->isVisible());
      EXPECT_EQ(left.center().y(), topLeft.y());
      EXPECT_EQ(left.right(), topLeft.x() - 1);
      EXPECT_EQ(right.center().y(), topLeft.y());
      EXPECT_EQ(right.left(), bottomRight.x() + 1);
    }
    HeldRelease(g, to);
    for (int d = 0; d < 4; ++d) EXPECT_FALSE(g.ArrowWindow(d)->isVisible());
  }
}

// While a move goes on, the landing place shows where it is now: the black
// bar in the header is drawn again at the column under the pointer (not left
// at the pressed one), and the arrows follow the landing column as the grid
// scrolls under a pointer held still beyond its edge.
TEST(GridMouse, TheLandingMarksFollowTheMove) {
  struct ManualClock {
    ManualClock() { TTimer::SetManualTicking(true); }
    ~ManualClock() { TTimer::SetManualTicking(false); }
  } clock;
  GridWindow w(20, 4);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() | goColMoving);
  g.EnhRowColMove = true;
  for (int c = 1; c < 20; ++c) g.SetColWidths(c, 40 + 9 * c);  // no two alike
  QWidget* vp = g.viewport();
  // The paints the grid's cell area gets: the window shows what they drew.
  struct PaintCount : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++n;
      return false;
    }
  } paints;
  vp->installEventFilter(&paints);
  const auto black = [&](int col) {
    const QImage shot = vp->grab().toImage();
    const QRect r = g.CellRect(col, 0);
    return QColor(shot.pixel(r.left(), r.center().y())) == Qt::black &&
           QColor(shot.pixel(r.left() + 1, r.center().y())) == Qt::black;
  };
  QTest::mousePress(w.form.windowHandle(), Qt::LeftButton, {}, w.At(w.Centre(3, 0)));
  HeldMove(g, w.Centre(3, 0) + QPoint(6, 0));
  QApplication::processEvents();
  EXPECT_TRUE(black(3));
  paints.n = 0;
  HeldMove(g, w.Centre(5, 0));
  QApplication::processEvents();
  EXPECT_GT(paints.n, 0) << "the bar is drawn again at once";
  EXPECT_TRUE(black(5));
  EXPECT_FALSE(black(3));
  // Held beyond the right edge: each scroll step moves the arrows to the
  // left edge of the column the move lands on.
  const QPoint beyond(vp->width() + 4, w.Centre(3, 0).y());
  HeldMove(g, beyond);
  for (int tick = 0; tick < 3; ++tick) {
    TTimer::AdvanceTimers(TStringGrid::kMoveScrollMs);
    const TGridCoord edge = g.MouseCoord(vp->width() - 1, 2);
    const QRect r = g.CellRect(edge.X, 0);
    ASSERT_TRUE(g.ArrowWindow(1)->isVisible()) << tick;
    EXPECT_EQ(g.ArrowWindow(1)->geometry().center().x(), vp->mapToGlobal(r.topLeft()).x()) << tick;
  }
  QTest::mouseRelease(w.form.windowHandle(), Qt::LeftButton, {}, w.At(beyond));
  vp->removeEventFilter(&paints);
}

// A column or row moved beyond the grid's edge scrolls the grid one column
// or row at once and one more at every tick of the grid's scroll timer while
// the pointer stays there, back again before the fixed ones; let go there, it
// lands on the last (first) one shown.
TEST(GridMouse, AColumnOrRowHeldBeyondTheEdgeScrollsTheGrid) {
  struct ManualClock {
    ManualClock() { TTimer::SetManualTicking(true); }
    ~ManualClock() { TTimer::SetManualTicking(false); }
  } clock;
  for (const bool columns : {true, false}) {
    GridWindow w(columns ? 20 : 4, columns ? 4 : 40);
    TExtStringGrid& g = w.g();
    g.SetOptions(g.Options() | goColMoving | goRowMoving);
    g.EnhRowColMove = true;
    const auto first = [&] { return columns ? g.LeftCol() : g.TopRow(); };
    const QPoint from = columns ? w.Centre(2, 0) : w.Centre(0, 2);
    QWidget* vp = g.viewport();
    const QPoint beyond = columns ? QPoint(vp->width() + 4, from.y()) : QPoint(from.x(), vp->height() + 4);
    const QPoint before = columns ? QPoint(4, from.y()) : QPoint(from.x(), 4);  // on the fixed cells
    QTest::mousePress(w.form.windowHandle(), Qt::LeftButton, {}, w.At(from));
    HeldMove(g, from + QPoint(columns ? 6 : 0, columns ? 0 : 6));
    ASSERT_EQ(first(), 1);
    HeldMove(g, beyond);
    EXPECT_EQ(first(), 2) << columns;
    TTimer::AdvanceTimers(3 * TStringGrid::kMoveScrollMs);
    EXPECT_EQ(first(), 5) << columns;
    // Back inside, the grid stays.
    HeldMove(g, from);
    TTimer::AdvanceTimers(3 * TStringGrid::kMoveScrollMs);
    EXPECT_EQ(first(), 5) << columns;
    // Before the fixed ones, it scrolls back.
    HeldMove(g, before);
    TTimer::AdvanceTimers(2 * TStringGrid::kMoveScrollMs);
    EXPECT_EQ(first(), 2) << columns;
    // The scroll timer still runs: the ticks carry the grid on.
    HeldMove(g, beyond);
    TTimer::AdvanceTimers(2 * TStringGrid::kMoveScrollMs);
    const int shownFirst = first();
    EXPECT_EQ(shownFirst, 4) << columns;
    HeldRelease(g, beyond);
    TTimer::AdvanceTimers(3 * TStringGrid::kMoveScrollMs);
    EXPECT_EQ(first(), shownFirst) << columns << ": the release stops the scrolling";
    // The last column (row) shown at the edge, whole or in part.
    const TGridCoord edge = g.MouseCoord(columns ? vp->width() - 1 : from.x(), columns ? from.y() : vp->height() - 1);
    const int last = columns ? edge.X : edge.Y;
    ASSERT_GT(last, 2);
    if (columns) {
      EXPECT_EQ(g.Cells(last, 1), "2,1");
    } else {
      EXPECT_EQ(g.Cells(0, last), "r2");
    }
  }
}

// ---- the clipboard ---------------------------------------------------------------------------------

TEST(GridClipboardWindow, CopyAndSmartPasteThroughTheDesktopClipboard) {
  GridWindow w(4, 10);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() | goEditing);
  g.Navigation.AllowSmartClipboard = true;
  g.SetSelection({1, 1, 2, 3});
  g.CopySelectionToClipboard();
  EXPECT_EQ(FromQ(QGuiApplication::clipboard()->text()), "1,1\t2,1\r\n1,2\t2,2\r\n1,3\t2,3\r\n");
  g.SetCells(3, 1, "1");
  g.SetCells(3, 2, "3");
  g.SetSelection({3, 1, 3, 2});
  g.CopySelectionToClipboard();
  g.SetSelection({3, 4, 3, 9});
  g.PasteSelectionFromClipboard();
  EXPECT_EQ(w.Column(3), (Texts{"1", "3", "3,3", "1", "3", "5", "7", "9", "11"}));
  // Cut empties the cells it copied.
  g.SetSelection({1, 1, 1, 1});
  g.CutSelectionToClipboard();
  EXPECT_EQ(g.Cells(1, 1), "");
  EXPECT_EQ(FromQ(QGuiApplication::clipboard()->text()), "1,1\r\n");

  // A rich-text cell copies as its plain text, its rich text alongside; a
  // paste of rich text fills the one cell.
  g.Navigation.AllowRTFClipboard = true;
  g.SetCells(2, 5, "{\\rtf1 rich \\b words\\b0}");
  g.SetSelection({2, 5, 2, 5});
  g.CopySelectionToClipboard();
  EXPECT_EQ(FromQ(QGuiApplication::clipboard()->text()), "rich words\r\n");
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(kRichTextMime).toStdString(), "{\\rtf1 rich \\b words\\b0}");
  g.SetSelection({1, 6, 1, 6});
  g.PasteSelectionFromClipboard();
  EXPECT_EQ(g.Cells(1, 6), "{\\rtf1 rich \\b words\\b0}");
}

// Shift+Insert on the grid pastes the desktop clipboard's text into the
// cells from the current one, as the user pastes.
TEST(GridClipboardWindow, ShiftInsertPastesTheClipboard) {
  GridWindow w(4, 6);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() | goEditing);
  g.Navigation.AllowClipboardShortCuts = true;
  QGuiApplication::clipboard()->setText("a\tb\r\nc\td\r\n");
  g.FocusCell(1, 2);
  g.setFocus();
  QTest::keyClick(&g, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(g.Cells(1, 2), "a");
  EXPECT_EQ(g.Cells(2, 2), "b");
  EXPECT_EQ(g.Cells(1, 3), "c");
  EXPECT_EQ(g.Cells(2, 3), "d");
}

// ---- rows and columns ---------------------------------------------------------------------------------

TEST(GridRowsCols, InsertRemoveAndMarkedRows) {
  for (bool graphics : {true, false}) {
    SCOPED_TRACE(graphics ? "graphics on" : "graphics off");
    GridWindow w(3, 10);
    TExtStringGrid& g = w.g();
    g.SetEnableGraphics(true);
    auto box = std::make_unique<TCellGraphic>();
    box->Kind = 4;
    g.Model().SetCellGraphic(1, 3, std::move(box));
    g.SetEnableGraphics(graphics);
    g.SetRowHeights(3, 33);
    g.InsertRows(3, 2);
    EXPECT_EQ(g.RowCount(), 12);
    EXPECT_EQ(g.Cells(0, 5), "r3");
    EXPECT_EQ(g.RowHeights(5), 33);
    EXPECT_EQ(g.RowHeights(3), g.DefaultRowHeight());
    EXPECT_EQ(g.Cells(0, 3), "");
    g.SetEnableGraphics(true);
    EXPECT_EQ(g.Model().CellGraphicKind(1, 3), kNoGraphicKind);
    EXPECT_EQ(g.Model().CellGraphicKind(1, 5), 4);
    g.SetEnableGraphics(graphics);

    g.MouseActions.DisjunctRowSelect = true;
    for (int r : {2, 3, 7}) g.Model().SetRowSelected(r, true);
    g.RemoveMarkedRows();
    EXPECT_EQ(g.RowCount(), 9);
    EXPECT_EQ(w.Column(0), (Texts{"r1", "", "r3", "r4", "r6", "r7", "r8", "r9"}));
    // The row that held the check box goes with it.
    g.RemoveRows(3, 1);
    EXPECT_EQ(g.Cells(0, 3), "r4");
  }
  GridWindow one(3, 2);
  one.g().FocusCell(1, 1);
  one.g().RemoveRows(1, 1);
  EXPECT_EQ(one.g().RowCount(), 1);
  EXPECT_TRUE(one.g().SelectionHidden());
}

TEST(GridRowsCols, ColumnsKeepTheirFlagsGraphicsAndSortColumn) {
  for (bool graphics : {true, false}) {
    SCOPED_TRACE(graphics ? "graphics on" : "graphics off");
    GridWindow w(5, 4);
    TExtStringGrid& g = w.g();
    g.SetEnableGraphics(true);
    auto box = std::make_unique<TCellGraphic>();
    box->Kind = 4;
    g.Model().SetCellGraphic(1, 1, std::move(box));
    g.SetEnableGraphics(graphics);
    g.HideRealColumn(2);
    g.InsertCols(1, 1);
    EXPECT_EQ(g.Model().ColCount(), 6);
    EXPECT_TRUE(g.ColumnMap.IsVisible(1));
    EXPECT_FALSE(g.ColumnMap.IsVisible(3));  // the hidden column moved with its data
    EXPECT_TRUE(g.ColumnMap.IsVisible(2));
    EXPECT_EQ(g.Cells(2, 1), "1,1");
    EXPECT_EQ(g.Cells(1, 1), "");
    g.SetEnableGraphics(true);
    EXPECT_EQ(g.Model().CellGraphicKind(1, 1), kNoGraphicKind);  // the new slot holds nothing
    EXPECT_EQ(g.Model().CellGraphicKind(2, 1), 4);
    g.SetEnableGraphics(graphics);
    g.RemoveCols(2, 1);  // the check box's column goes, graphics on or off
    EXPECT_EQ(g.Model().ColCount(), 5);
    EXPECT_EQ(g.Cells(2, 1), "2,1");
  }
  GridWindow w(8, 3);
  TExtStringGrid& g = w.g();
  g.SetSortColumn(3);
  g.MoveColumn(5, 2);
  EXPECT_EQ(g.SortColumn(), 4);
  EXPECT_EQ(g.Cells(2, 1), "5,1");
  g.SetSortColumn(1);
  g.MoveColumn(5, 6);
  EXPECT_EQ(g.SortColumn(), 1);
  g.MoveColumn(1, 4);
  EXPECT_EQ(g.SortColumn(), 4);
}

TEST(GridRowsCols, AMultiRowMoveKeepsEveryHeightWithItsRow) {
  GridWindow w(2, 8);
  TExtStringGrid& g = w.g();
  for (int r = 1; r < 8; ++r) g.SetRowHeights(r, 20 + r);
  g.MoveRow(6, 2);
  EXPECT_EQ(w.Column(0), (Texts{"r1", "r6", "r2", "r3", "r4", "r5", "r7"}));
  for (int r = 1; r < 8; ++r) EXPECT_EQ(g.RowHeights(r), 20 + std::stoi(g.Cells(0, r).substr(1))) << r;
}

TEST(GridRowsCols, ClearRectFreesCheckBoxesOnlyWithGraphicsOn) {
  for (bool graphics : {true, false}) {
    GridWindow w(3, 4);
    TExtStringGrid& g = w.g();
    g.SetEnableGraphics(true);
    auto box = std::make_unique<TCellGraphic>();
    box->Kind = 4;
    g.Model().SetCellGraphic(1, 1, std::move(box));
    g.SetEnableGraphics(graphics);
    TGridRect changed{};
    g.OnCellsChanged = [&](TGridRect& r) { changed = r; };
    g.ClearRect(0, 0, 2, 2);
    EXPECT_EQ(g.Cells(1, 1), "");
    EXPECT_EQ(changed, (TGridRect{0, 0, 2, 2}));
    g.SetEnableGraphics(true);
    EXPECT_EQ(g.Model().CellGraphicKind(1, 1), graphics ? kNoGraphicKind : 4);
  }
}

// ---- drag and drop ----------------------------------------------------------------------------------------

// Plays every drag as a drop at a point of a grid's cell area, with keys.
class DropAt {
 public:
  DropAt(TExtStringGrid& target, QPoint at, Qt::KeyboardModifiers keys = {}) {
    old_ = SetDragRunner([&target, at, keys](QDrag& drag, Qt::DropActions allowed) {
      QWidget* vp = target.viewport();
      QDragEnterEvent enter(at, allowed, drag.mimeData(), Qt::LeftButton, keys);
      QApplication::sendEvent(vp, &enter);
      QDragMoveEvent move(at, allowed, drag.mimeData(), Qt::LeftButton, keys);
      QApplication::sendEvent(vp, &move);
      if (!move.isAccepted() || move.dropAction() == Qt::IgnoreAction) return Qt::IgnoreAction;
      QDropEvent drop(QPointF(at), allowed, drag.mimeData(), Qt::LeftButton, keys);
      QApplication::sendEvent(vp, &drop);
      return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });
  }
  ~DropAt() { SetDragRunner(old_); }

 private:
  TDragRunner old_;
};

struct RowDrag : GridWindow {
  RowDrag() : GridWindow(3, 10) {
    g().SetOptions(g().Options() | goRowSelect);
    g().OleDropSource = true;
    g().SetOleDropTarget(true);
    g().OleRemoveRows = true;
    g().OleInsertRows = true;
    g().OleEntireRows = true;
    g().Navigation.AllowClipboardAlways = true;
    g().SetSelection({1, 5, 2, 6});
  }
  // Presses on the selected row 5 and moves the mouse away: the drag starts.
  void Drag() {
    const QPoint from = Centre(1, 5);
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, At(from));
    QTest::mouseMove(form.windowHandle(), At(from + QPoint(0, 10)));
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, At(from + QPoint(0, 10)));
  }
};

TEST(GridDragDrop, RowsDroppedHigherInTheSameGridMove) {
  RowDrag w;
  int stops = 0;
  w.g().OnOleDragStop = [&](int effect) {
    ++stops;
    EXPECT_EQ(effect, deMove);
  };
  {
    DropAt drop(w.g(), w.Centre(1, 2));
    w.Drag();
  }
  EXPECT_EQ(w.Column(0), (Texts{"r1", "r5", "r6", "r2", "r3", "r4", "r7", "r8", "r9"}));
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(w.g().Row(), 3);
}

// A cell dragged to another cell of the same grid with the grid's defaults
// (editing off, as dragging needs, and AllowClipboardAlways off): the grid
// takes no pasted text, so the drop keeps nothing and the source keeps its
// cell; with AllowClipboardAlways the cell moves.
TEST(GridDragDrop, ACellDraggedWhereNothingIsStoredStaysWhereItWas) {
  for (const bool always : {false, true}) {
    GridWindow w(4, 8);
    TExtStringGrid& g = w.g();
    g.OleDropSource = true;
    g.SetOleDropTarget(true);
    g.Navigation.AllowClipboardAlways = always;
    g.FocusCell(2, 3);
    int stops = 0;
    int effect = -1;
    g.OnOleDragStop = [&](int e) {
      ++stops;
      effect = e;
    };
    {
      DropAt drop(g, w.Centre(2, 6));
      const QPoint from = w.Centre(2, 3);
      QTest::mousePress(w.form.windowHandle(), Qt::LeftButton, {}, w.At(from));
      QTest::mouseMove(w.form.windowHandle(), w.At(from + QPoint(0, 10)));
      QTest::mouseRelease(w.form.windowHandle(), Qt::LeftButton, {}, w.At(from + QPoint(0, 10)));
    }
    EXPECT_EQ(g.Cells(2, 3), always ? "" : "2,3") << always;
    EXPECT_EQ(g.Cells(2, 6), always ? "2,3" : "2,6") << always;
    // A drop that kept nothing ends the drag as one that found no target.
    EXPECT_EQ(stops, always ? 1 : 0) << always;
    if (always) {
      EXPECT_EQ(effect, deMove);
    }
  }
}

// Where the arrows of a drag over the grid stand on the screen: a column's
// at the left edge of the header cell under the pointer, one 8 pixels above
// it, one at its foot; a text's 12 pixels left of the cell, at its top.
TEST(GridDragDrop, TheArrowsOfADragStandOnTheScreenByTheCell) {
  for (const bool column : {true, false}) {
    GridWindow w(5, 8);
    w.form.move(100, 100);
    QApplication::processEvents();
    TExtStringGrid& g = w.g();
    g.OleDropSource = true;
    g.SetOleDropTarget(true);
    g.FocusCell(2, 3);
    const QPoint over = column ? w.Centre(3, 0) : w.Centre(3, 5);
    std::vector<QRect> seen(4);
    std::vector<bool> shown(4);
    const TDragRunner old = SetDragRunner([&](QDrag& drag, Qt::DropActions allowed) {
      QWidget* vp = g.viewport();
      QDragEnterEvent enter(over, allowed, drag.mimeData(), Qt::LeftButton, {});
      QApplication::sendEvent(vp, &enter);
      QDragMoveEvent move(over, allowed, drag.mimeData(), Qt::LeftButton, {});
      QApplication::sendEvent(vp, &move);
      for (int d = 0; d < 4; ++d) {
        seen[static_cast<std::size_t>(d)] = g.ArrowWindow(d)->geometry();
        shown[static_cast<std::size_t>(d)] = g.ArrowWindow(d)->isVisible();
      }
      QDragLeaveEvent leave;
      QApplication::sendEvent(vp, &leave);
      return Qt::IgnoreAction;
    });
    const QPoint from = column ? w.Centre(2, 0) : w.Centre(2, 3);
    QTest::mousePress(w.form.windowHandle(), Qt::LeftButton, {}, w.At(from));
    QTest::mouseMove(w.form.windowHandle(), w.At(from + QPoint(10, 0)));
    QTest::mouseRelease(w.form.windowHandle(), Qt::LeftButton, {}, w.At(from + QPoint(10, 0)));
    SetDragRunner(old);
    const QRect r = column ? g.CellRect(3, 0) : g.CellRect(3, 5);
    const QPoint topLeft = g.viewport()->mapToGlobal(r.topLeft());
    const QPoint bottom = g.viewport()->mapToGlobal(r.bottomLeft());
    if (column) {
      ASSERT_TRUE(shown[1] && shown[0]);
      EXPECT_EQ(seen[1].center().x(), topLeft.x());
      EXPECT_EQ(seen[1].top(), topLeft.y() - 8);
      EXPECT_EQ(seen[0].center().x(), topLeft.x());
      EXPECT_EQ(seen[0].top(), bottom.y() + 1);
    } else {
      ASSERT_TRUE(shown[2]);
      EXPECT_EQ(seen[2].left(), topLeft.x() - 12);
      EXPECT_EQ(seen[2].center().y(), topLeft.y());
    }
    for (int d = 0; d < 4; ++d) EXPECT_FALSE(g.ArrowWindow(d)->isVisible()) << d;
  }
}

TEST(GridDragDrop, CtrlCopiesAndTheSourceStays) {
  RowDrag w;
  {
    DropAt drop(w.g(), w.Centre(1, 2), Qt::ControlModifier);
    w.Drag();
  }
  EXPECT_EQ(w.Column(0), (Texts{"r1", "r5", "r6", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
  // The dropped block is selected.
  EXPECT_EQ(w.g().Selection(), (TGridRect{1, 2, 2, 3}));
}

TEST(GridDragDrop, AFixedRowRefusesTextAndAHeaderDragsItsColumn) {
  RowDrag w;
  {
    DropAt drop(w.g(), w.Centre(1, 0));  // on the header: refused, nothing moves
    w.Drag();
  }
  EXPECT_EQ(w.g().RowCount(), 10);
  EXPECT_EQ(w.g().Cells(0, 5), "r5");

  GridWindow other(4, 4);
  other.g().SetOleDropTarget(true);
  std::vector<std::string> drops;
  other.g().OnOleDropCol = [&](int row, int col, int dropped) {
    drops.push_back(std::to_string(row) + "," + std::to_string(col) + "<-" + std::to_string(dropped));
  };
  std::string captionSeen;
  w.g().OnOleDragStart = [&](int, int) {};
  {
    DropAt drop(other.g(), other.Centre(2, 0));
    const TDragRunner inner = SetDragRunner(nullptr);
    SetDragRunner([&, inner](QDrag& d, Qt::DropActions a) {
      if (w.g().DragCaption() != nullptr && w.g().DragCaption()->isVisible())
        captionSeen = static_cast<TPopupButton*>(w.g().DragCaption())->Caption();
      return inner(d, a);
    });
    const QPoint from = w.Centre(2, 0);
    QTest::mousePress(w.form.windowHandle(), Qt::LeftButton, {}, w.At(from));
    QTest::mouseMove(w.form.windowHandle(), w.At(from + QPoint(10, 0)));
    QTest::mouseRelease(w.form.windowHandle(), Qt::LeftButton, {}, w.At(from + QPoint(10, 0)));
    SetDragRunner(inner);
  }
  EXPECT_EQ(drops, (Texts{"0,2<-2"}));
  EXPECT_EQ(captionSeen, "2,0");
  EXPECT_FALSE(w.g().DragCaption()->isVisible());
}

// While a header is dragged its caption follows the mouse, its lower left
// corner at the pointer, wherever the pointer goes during the drag.
TEST(GridDragDrop, TheDraggedColumnsCaptionFollowsTheMouse) {
  GridWindow w(4, 4);
  TExtStringGrid& g = w.g();
  g.OleDropSource = true;
  std::vector<QPoint> seen;
  const TDragRunner old = SetDragRunner([&](QDrag&, Qt::DropActions) -> Qt::DropAction {
    QWidget* caption = g.DragCaption();
    for (const QPoint p : {QPoint(300, 200), QPoint(420, 210), QPoint(380, 330)}) {
      QCursor::setPos(p);
      const QPoint want(p.x(), p.y() - 1);
      // The drag loop runs meanwhile: the caption catches up with the pointer.
      (void)QTest::qWaitFor([&] { return caption->geometry().bottomLeft() == want; }, 30000);
      EXPECT_EQ(caption->geometry().bottomLeft(), want);
      seen.push_back(caption->geometry().bottomLeft());
    }
    return Qt::IgnoreAction;
  });
  const QPoint from = w.Centre(2, 0);
  QTest::mousePress(w.form.windowHandle(), Qt::LeftButton, {}, w.At(from));
  QTest::mouseMove(w.form.windowHandle(), w.At(from + QPoint(10, 0)));
  QTest::mouseRelease(w.form.windowHandle(), Qt::LeftButton, {}, w.At(from + QPoint(10, 0)));
  SetDragRunner(old);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_FALSE(g.DragCaption()->isVisible());
}

TEST(GridDragDrop, ARefusedDragSelectsInstead) {
  GridWindow w(4, 8);
  TExtStringGrid& g = w.g();
  g.OleDropSource = true;
  g.SetSelection({1, 2, 2, 3});
  std::string offered;
  g.OnOleDrag = [&](int, int, const std::string& text, bool& allow) {
    offered = text;
    allow = false;
  };
  QWindow* win = w.form.windowHandle();
  QTest::mousePress(win, Qt::LeftButton, {}, w.At(w.Centre(2, 3)));
  QMouseEvent move(QEvent::MouseMove, QPointF(w.Centre(3, 5)), QPointF(g.viewport()->mapToGlobal(w.Centre(3, 5))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &move);
  QTest::mouseRelease(win, Qt::LeftButton, {}, w.At(w.Centre(3, 5)));
  EXPECT_EQ(offered, "2,3");
  EXPECT_EQ(g.Selection(), (TGridRect{2, 3, 3, 5}));
}

TEST(GridDragDrop, OneCsvFileImportsAndTwoFilesNothing) {
  GridWindow w(2, 3);
  TExtStringGrid& g = w.g();
  g.SetOleDropTarget(true);
  qx::testing::ScratchDir dir("qx-griddrop");
  const auto csv = dir.path() / "data.csv";
  qx::testing::Spit(csv, "a,b,c\nd,e,f\ng,h,i\nj,k,l\n");
  const auto dropFiles = [&](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = w.Centre(1, 1);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(g.viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(g.viewport(), &drop);
  };
  dropFiles({QUrl::fromLocalFile(QString::fromStdString(csv.string())), QUrl::fromLocalFile("/tmp/other.csv")});
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Cells(0, 0), "r0");
  dropFiles({QUrl::fromLocalFile(QString::fromStdString(csv.string()))});
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.ColCount(), 3);
  EXPECT_EQ(g.Cells(2, 3), "l");
  // With no spreadsheet server a dropped workbook reports it and changes nothing.
  ScriptedInteraction service;
  ScopedInteraction scoped(&service);
  dropFiles({QUrl::fromLocalFile(QString::fromStdString((dir.path() / "book.XLS").string()))});
  EXPECT_EQ(service.Texts(ScriptedInteraction::kMessage), (Texts{"Excel OLE server not found"}));
  EXPECT_EQ(g.RowCount(), 4);
}

// A drag from another program (no drag of this program runs while its
// events come): over a grid that would keep nothing of the text, every cell
// refuses it, so that the other program keeps what it dragged; a grid that
// takes pasted text answers the move and stores the text.
TEST(GridDragDrop, ADragFromAnotherProgramIsRefusedWhereNothingWouldBeStored) {
  for (const bool always : {false, true}) {
    GridWindow w(3, 5);
    TExtStringGrid& g = w.g();
    g.SetOleDropTarget(true);
    g.Navigation.AllowClipboardAlways = always;
    int drops = 0;
    g.OnOleDrop = [&](int, int, const std::string&, bool&) { ++drops; };
    QMimeData data;
    data.setText("moved");
    const QPoint at = w.Centre(2, 3);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(g.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(g.viewport(), &move);
    const Qt::DropAction answer = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    EXPECT_EQ(answer, always ? Qt::MoveAction : Qt::IgnoreAction) << always;
    if (answer != Qt::IgnoreAction) {
      QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(g.viewport(), &drop);
      EXPECT_EQ(drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction, Qt::MoveAction);
    }
    EXPECT_EQ(g.Cells(2, 3), always ? "moved" : "2,3") << always;
    EXPECT_EQ(drops, always ? 1 : 0) << always;
  }
}

// One file dragged from a file manager travels as a file list and as the
// text of its address: the drop is one drop of the file (one OnOleDrop, and
// the import), not a text drop too. Text of its own beside a file still
// drops as text too.
TEST(GridDragDrop, AOneFileDragIsOneDrop) {
  qx::testing::ScratchDir dir("qx-griddrop");
  const auto csv = dir.path() / "data.csv";
  qx::testing::Spit(csv, "a,b,c\n1,2,3\n");
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(csv.string()));
  for (const QString& text :
       {url.toString(), url.toString() + "\r\n", QString::fromStdString(csv.string()), QStringLiteral("words")}) {
    GridWindow w(2, 3);
    TExtStringGrid& g = w.g();
    g.SetOleDropTarget(true);
    g.Navigation.AllowClipboardAlways = true;
    std::vector<std::string> drops;
    g.OnOleDrop = [&](int, int, const std::string& what, bool&) { drops.push_back(what); };
    QMimeData data;
    data.setUrls({url});
    data.setText(text);
    const QPoint at = w.Centre(1, 1);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(g.viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(g.viewport(), &drop);
    if (text == "words") {
      EXPECT_EQ(drops, (Texts{"words", csv.string()}));
    } else {
      EXPECT_EQ(drops, (Texts{csv.string()})) << text.toStdString();
    }
    EXPECT_EQ(g.Cells(2, 1), "3") << text.toStdString();
  }
}

// A CSV file saved with a UTF-8 byte order mark and old Macintosh line ends
// (CR alone), dropped on the grid, fills it as the same table in the grid's
// own text with LF line ends does: the same cells, drawn the same.
TEST(GridDragDrop, ADroppedUtf8CsvWithCrLineEndsShowsItsTable) {
  qx::testing::ScratchDir dir("qx-griddrop");
  const auto drop = [&](GridWindow& w, const std::string& name, const std::string& bytes) {
    const auto csv = dir.path() / name;
    qx::testing::Spit(csv, bytes);
    w.g().SetOleDropTarget(true);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(csv.string()))});
    const QPoint at = w.Centre(1, 1);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.g().viewport(), &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w.g().viewport(), &dropped);
    QApplication::processEvents();
  };
  GridWindow w(2, 2);
  TExtStringGrid& g = w.g();
  drop(w, "ansi.csv", "name;price\ncaf\xE9;\x80 2\ntea;1\n");
  const QImage plain = g.viewport()->grab().toImage();
  std::vector<std::string> plainCells;
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) plainCells.push_back(g.Cells(c, r));
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) g.SetCells(c, r, "-");
  drop(w, "utf8.csv", "\xEF\xBB\xBFname;price\rcaf\xC3\xA9;\xE2\x82\xAC 2\rtea;1\r");
  ASSERT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.ColCount(), 2);
  EXPECT_EQ(g.Cells(0, 0), "name");
  EXPECT_EQ(g.Cells(0, 1), "caf\xE9");
  EXPECT_EQ(g.Cells(1, 1), "\x80 2");
  std::vector<std::string> cells;
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) cells.push_back(g.Cells(c, r));
  EXPECT_EQ(cells, plainCells);
  EXPECT_EQ(g.viewport()->grab().toImage(), plain);
}

// ---- imports through the window --------------------------------------------------------------------------

TEST(GridImportWindow, ReentryIsRefusedAndTheGridMayGoMidImport) {
  qx::testing::ScratchDir dir("qx-gridimport");
  const auto csv = dir.path() / "data.csv";
  std::string text;
  for (int i = 0; i < 50; ++i) text += std::to_string(i) + ";x\n";
  qx::testing::Spit(csv, text);
  {
    GridWindow w(2, 2);
    std::vector<std::string> errors;
    w.g().OnFileProgress = [&](short) {
      try {
        w.g().LoadFromCSV(csv.string());
      } catch (const EExtGridError& e) {
        errors.push_back(e.what());
      }
    };
    w.g().LoadFromCSV(csv.string());
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "Please wait for the previous command to finish.");
    EXPECT_EQ(w.g().RowCount(), 50);
    EXPECT_EQ(w.g().Cells(1, 49), "x");
    // No server installed: the workbook import says so and the grid stays.
    try {
      w.g().LoadFromXLS("book.xls");
      ADD_FAILURE() << "no error";
    } catch (const EExtGridError& e) {
      EXPECT_STREQ(e.what(), "Excel OLE server not found");
    }
    EXPECT_EQ(w.g().RowCount(), 50);
  }
  {
    // The grid's owner frees it while the import reports progress.
    auto w = std::make_unique<GridWindow>(2, 2);
    TExtStringGrid* grid = w->grid;
    int reports = 0;
    grid->OnFileProgress = [&](short) {
      ++reports;
      delete grid;
    };
    grid->LoadFromCSV(csv.string());
    EXPECT_EQ(reports, 1);
  }
}

// ---- sizing and zoom ---------------------------------------------------------------------------------------------

TEST(GridAutoSize, ColumnsRowsAndZoom) {
  GridWindow w(3, 4);
  TExtStringGrid& g = w.g();
  g.SetEnableGraphics(true);
  // A short text in one row, a 16-pixel picture and one letter in another.
  g.SetCells(1, 1, "abcd");  // 24 pixels
  g.SetCells(1, 2, "x");
  g.SetCells(1, 0, "");
  g.SetCells(1, 3, "");
  auto pic = std::make_unique<TCellGraphic>();
  pic->Kind = 3;  // an image of the list
  g.Model().GridImages.Assigned = true;
  g.Model().GridImages.Count = 1;
  g.Model().SetCellGraphic(1, 2, std::move(pic));
  const int picture = g.Model().CellGraphicSize(1, 2, 64, 21).Width;
  g.AutoSizeCol(1);
  EXPECT_EQ(g.ColWidths(1), std::max(24, picture + 6) + 4);
  g.SetColWidths(1, 200);
  g.AutoSizeColEx(1, true);
  EXPECT_EQ(g.ColWidths(1), 200);  // grow only never narrows

  g.Multilinecells = true;
  g.SetCells(2, 1, "one\r\ntwo\r\nthree");
  g.AutoSizeRow(1);
  EXPECT_EQ(g.RowHeights(1), 3 * 11 + 4);
  EXPECT_EQ(g.GetCellTextSize(2, 1).width(), 5 * 6);
  EXPECT_EQ(g.MaxRowLines(1), 3);
  g.SetRowLines(2, 2, 4);
  EXPECT_EQ(g.RowHeights(2), 4 + 2 * (11 + 11 / 4));
  g.Multilinecells = false;
  EXPECT_EQ(g.GetCellTextSize(2, 1).width(), 3 * 6);  // only the first line
  // Rich text measures by its own layout: a longer line needs more room.
  g.SetCells(2, 2, "{\\rtf1 short}");
  g.SetCells(2, 3, "{\\rtf1 a much longer line of rich text}");
  EXPECT_GT(g.GetCellTextSize(2, 2).width(), 0);
  EXPECT_GT(g.GetCellTextSize(2, 3).width(), g.GetCellTextSize(2, 2).width());

  // Ctrl and the wheel turned towards the user zoom in by the lines per
  // notch, never beyond +10.
  const int width = g.ColWidths(0);
  const QPoint at = w.At(w.Centre(1, 1));
  const int lines = g.WheelScrollLines();
  for (int i = 0; i < 12; ++i) {
    QWheelEvent wheel(QPointF(w.Centre(1, 1)), QPointF(w.form.mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.viewport(), &wheel);
  }
  EXPECT_EQ(g.ZoomStep(), 10 / lines * lines);
  EXPECT_EQ(g.ColWidths(0), width + 10 / lines * lines);
  // Steps of 1 stop at +10.
  for (int i = 0; i < 12; ++i) g.Zoom(1);
  EXPECT_EQ(g.ZoomStep(), 10);
}

TEST(GridAutoSize, TypingWidensTheColumn) {
  GridWindow w(3, 4);
  TExtStringGrid& g = w.g();
  g.SetOptions(g.Options() | goEditing);
  g.SizeWhileTyping.Width = true;
  g.SetColWidths(1, 30);
  g.setFocus();
  g.FocusCell(1, 1);
  g.ShowEditor();
  ASSERT_TRUE(g.EditorMode());
  QTest::keyClicks(g.InplaceEditor(), "a long line of typing");
  EXPECT_GT(g.ColWidths(1), 30);
  EXPECT_GE(g.ColWidths(1), g.GetCellTextSize(1, 1).width() + 4);
}

}  // namespace
}  // namespace qx::grid
