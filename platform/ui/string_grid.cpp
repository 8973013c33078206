/*
 * Shows and edits a table of strings in a scroll area. Fixed columns and rows stay at the left and
 * top, while the rest scroll by whole cells from leftCol_ and topRow_. ColLeft, RowTop and
 * MouseCoord convert between cells and viewport pixels, and painting, mouse handling and editor
 * placement rest on them. Keys and clicks that change the current cell go through FocusCell, which
 * asks for permission, closes the editor, moves, scrolls and reopens the editor. Typing is written
 * to the cell at each change, so closing the editor has nothing left to store.
 */
#include "platform/ui/string_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_text.h"

namespace qx {

// ---- the in-place editor ------------------------------------------------------

TInplaceEdit::TInplaceEdit(TStringGrid* grid) : QLineEdit(grid->viewport()), grid_(grid) {
  // The editor is a child of the viewport, so the rectangles from CellRect fit it as they are. It
  // stays hidden until PlaceEditor shows it.
  setFrame(false);
  hide();
}

// Left, Right, Home and End are absent, so they move the cursor within the text instead of
// changing cells.
bool TInplaceEdit::LeavesTheCell(int key) {
  switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return false;
  }
}

bool TInplaceEdit::event(QEvent* e) {
  // Tab has to be caught here, because QWidget's event handling uses it to move the focus before
  // keyPressEvent would see it.
  if (TStringGrid::IsTabKey(e)) {
    grid_->EditorKey(static_cast<QKeyEvent*>(e));
    return true;
  }
  return QLineEdit::event(e);
}

void TInplaceEdit::keyPressEvent(QKeyEvent* e) {
  if (LeavesTheCell(e->key())) {
    grid_->EditorKey(e);
    return;
  }
  QLineEdit::keyPressEvent(e);
}

// ---- the grid ---------------------------------------------------------------------

TStringGrid::TStringGrid(QWidget* parent) : TControlOf<QAbstractScrollArea>(parent), cells_(5, 5) {
  // The two size vectors must keep as many entries as cells_ has columns and rows; whatever
  // resizes one has to resize the other.
  colWidths_.assign(5, defaultColWidth_);
  rowHeights_.assign(5, defaultRowHeight_);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is down, and viewportEvent could not show
  // the sizing cursor.
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  UpdateScrollBars();
  moveScroll_.SetEnabled(false);
  moveScroll_.SetInterval(kMoveScrollMs);
  moveScroll_.OnTimer = [this] {
    // The timer switches itself off once the pointer is back inside or the drag is over.
    if (!MoveScrollStep()) moveScroll_.SetEnabled(false);
  };
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetColCount(int n) {
  n = std::max(n, 1);
  // Closed before anything shrinks, because HideEditor reports the current cell to OnEditDone and
  // that cell may be about to go.
  HideEditor();
  cells_.SetSize(n, RowCount());
  // Existing columns keep their widths and new ones get the default.
  colWidths_.resize(static_cast<std::size_t>(n), defaultColWidth_);
  // At least one column stays free to scroll: cutting a grid with 3 fixed columns down to 3
  // columns leaves 2 fixed. This must precede the clamping below, which uses fixedCols_ as its
  // lower limit.
  if (fixedCols_ >= n) fixedCols_ = n - 1;
  ClampCurrent();
  UpdateScrollBars();
  viewport()->update();
}

void TStringGrid::SetRowCount(int n) {
  n = std::max(n, 1);
  // Rows follow the same order as columns in SetColCount, for the same reasons.
  HideEditor();
  cells_.SetSize(ColCount(), n);
  rowHeights_.resize(static_cast<std::size_t>(n), defaultRowHeight_);
  if (fixedRows_ >= n) fixedRows_ = n - 1;
  ClampCurrent();
  UpdateScrollBars();
  viewport()->update();
}

void TStringGrid::SetFixedCols(int n) {
  // The upper limit leaves one column that is not fixed, so the current cell has somewhere to be.
  fixedCols_ = std::clamp(n, 0, ColCount() - 1);
  ClampCurrent();
  UpdateScrollBars();
  viewport()->update();
}

void TStringGrid::SetFixedRows(int n) {
  fixedRows_ = std::clamp(n, 0, RowCount() - 1);
  ClampCurrent();
  UpdateScrollBars();
  viewport()->update();
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
  cells_.SetCell(col, row, text);
  // When the text comes from the editor itself, settingEditor_ is set and the editor is left
  // alone; writing back to it while the user types would disturb the cursor.
  if (EditorMode() && col == Col() && row == Row() && !settingEditor_) UpdateEditorText();
  viewport()->update();
}

void TStringGrid::ClearCells() {
  cells_.Clear();
  viewport()->update();
}

void TStringGrid::SetDefaultColWidth(int w) {
  defaultColWidth_ = std::max(0, w);
  // Replaces widths set for single columns as well, not just those still at the default.
  std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
  UpdateScrollBars();
  viewport()->update();
}

void TStringGrid::SetDefaultRowHeight(int h) {
  defaultRowHeight_ = std::max(0, h);
  std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
  UpdateScrollBars();
  viewport()->update();
}

int TStringGrid::ColWidths(int col) const {
  // An index out of range counts as zero width, so callers can add widths up without checking
  // first.
  return col >= 0 && col < ColCount() ? colWidths_[static_cast<std::size_t>(col)] : 0;
}

int TStringGrid::RowHeights(int row) const {
  return row >= 0 && row < RowCount() ? rowHeights_[static_cast<std::size_t>(row)] : 0;
}

void TStringGrid::SetColWidths(int col, int w) {
  if (col < 0 || col >= ColCount()) return;
  colWidths_[static_cast<std::size_t>(col)] = std::max(0, w);
  UpdateScrollBars();
  // The editor may sit in this column or to the right of it, so it is placed again.
  PlaceEditor();
  viewport()->update();
  // Told last, when scroll bars and editor already fit the new width.
  ColWidthsChanged();
}

void TStringGrid::SetRowHeights(int row, int h) {
  if (row < 0 || row >= RowCount()) return;
  rowHeights_[static_cast<std::size_t>(row)] = std::max(0, h);
  UpdateScrollBars();
  PlaceEditor();
  viewport()->update();
  RowHeightsChanged();
}

void TStringGrid::SetOptions(TGridOptions o) {
  options_ = o;
  // goAlwaysShowEditor has an effect only together with goEditing.
  if (!(o & goEditing)) HideEditor();
  else if (o & goAlwaysShowEditor) ShowEditor();
  viewport()->update();
}

// ---- geometry -----------------------------------------------------------------------

int TStringGrid::FixedWidth() const {
  int w = 0;
  // Each column is followed by its grid line: two columns of 64 with a line of 1 make 130.
  for (int c = 0; c < fixedCols_; ++c) w += ColWidths(c) + GridLineWidth();
  return w;
}

int TStringGrid::FixedHeight() const {
  int h = 0;
  for (int r = 0; r < fixedRows_; ++r) h += RowHeights(r) + GridLineWidth();
  return h;
}

int TStringGrid::ColLeft(int col) const {
  // -1 stands for a column that does not exist or is scrolled off to the left. Columns beyond the
  // right edge still get a position, so callers compare it with the viewport width.
  if (col < 0 || col >= ColCount()) return -1;
  int x = 0;
  if (col < fixedCols_) {
    for (int c = 0; c < col; ++c) x += ColWidths(c) + GridLineWidth();
    return x;
  }
  if (col < leftCol_) return -1;
  // Scrolled columns begin right after the fixed ones. With one fixed column, widths of 64, a line
  // of 1 and leftCol_ 3, column 4 starts at 65 + 65 = 130 and column 2 gives -1.
  x = FixedWidth();
  for (int c = leftCol_; c < col; ++c) x += ColWidths(c) + GridLineWidth();
  return x;
}

int TStringGrid::RowTop(int row) const {
  if (row < 0 || row >= RowCount()) return -1;
  int y = 0;
  if (row < fixedRows_) {
    for (int r = 0; r < row; ++r) y += RowHeights(r) + GridLineWidth();
    return y;
  }
  if (row < topRow_) return -1;
  y = FixedHeight();
  for (int r = topRow_; r < row; ++r) {
    y += RowHeights(r) + GridLineWidth();
    // Far below the window the sum stops early to save time in long grids. The result is then only
    // some value past the bottom edge, not the row's true top.
    if (y > viewport()->height() + 10000) break;
  }
  return y;
}

QRect TStringGrid::CellRect(int col, int row) const {
  const int x = ColLeft(col), y = RowTop(row);
  // A cell that is scrolled off gives an empty rectangle, which PlaceEditor takes as the sign to
  // hide the editor.
  if (x < 0 || y < 0) return {};
  return QRect(x, y, ColWidths(col), RowHeights(row));
}

void TStringGrid::CellDrawState(int col, int row, bool& selected, bool& focused, bool& fixed) const {
  const TGridRect sel = Selection();
  fixed = col < fixedCols_ || row < fixedRows_;
  focused = col == Col() && row == Row();
  // The current cell counts as unselected unless an option says otherwise, so it stands out from
  // the rest of a range. Fixed cells are never selected.
  selected = !fixed && sel.Left <= col && col <= sel.Right && sel.Top <= row && row <= sel.Bottom &&
             (!focused || (options_ & goDrawFocusSelected) || (options_ & goRowSelect));
}

QVariant TStringGrid::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImCursorRectangle) {
    // Input method windows are placed by this rectangle, so it is cut to the visible part and
    // moved from viewport to grid coordinates. With the cell out of sight the base class answers.
    const QRect cell = CellRect(Col(), Row()).intersected(viewport()->rect());
    if (!cell.isEmpty()) return cell.translated(viewport()->mapTo(this, QPoint(0, 0)));
  }
  return TControlOf<QAbstractScrollArea>::inputMethodQuery(query);
}

TGridCoord TStringGrid::MouseCoord(int x, int y) const {
  TGridCoord c{-1, -1};
  if (x < 0 || y < 0) return c;
  int left = 0;
  for (int col = 0; col < ColCount(); ++col) {
    // Columns scrolled off take no room. With one fixed column, widths of 64 plus a line of 1 and
    // leftCol_ 3, x = 70 is past the fixed 65 and hits column 3.
    if (col >= fixedCols_ && col < leftCol_) continue;
    const int w = ColWidths(col) + GridLineWidth();
    // The grid line belongs to the cell before it, so there are no gaps between cells.
    if (x < left + w) {
      c.X = col;
      break;
    }
    left += w;
  }
  int top = 0;
  for (int row = 0; row < RowCount(); ++row) {
    if (row >= fixedRows_ && row < topRow_) continue;
    const int h = RowHeights(row) + GridLineWidth();
    if (y < top + h) {
      c.Y = row;
      break;
    }
    top += h;
    if (top > viewport()->height()) break;
  }
  // Both coordinates count or neither does, so callers can test just one of them for a miss.
  if (c.X < 0 || c.Y < 0) return {-1, -1};
  return c;
}

int TStringGrid::SizingColAt(int x) const {
  for (int col = 0; col < ColCount(); ++col) {
    const int left = ColLeft(col);
    if (left < 0) continue;
    const int line = left + ColWidths(col);
    // The line can be caught two pixels to either side: a column 64 wide at the left edge is sized
    // from x 62 to 66. The lowest column wins where zones overlap.
    if (x >= line - 2 && x <= line + 2) return col;
    if (left > viewport()->width()) break;
  }
  return -1;
}

int TStringGrid::SizingRowAt(int y) const {
  for (int row = 0; row < RowCount(); ++row) {
    const int top = RowTop(row);
    if (top < 0) continue;
    const int line = top + RowHeights(row);
    if (y >= line - 2 && y <= line + 2) return row;
    if (top > viewport()->height()) break;
  }
  return -1;
}

int TStringGrid::VisibleRowCount() const {
  int y = FixedHeight(), n = 0;
  for (int r = topRow_; r < RowCount(); ++r) {
    y += RowHeights(r) + GridLineWidth();
    // A row cut off by the bottom edge does not count. The fixed rows are left out as well, so the
    // result serves as the page size.
    if (y > viewport()->height()) break;
    ++n;
  }
  return n;
}

int TStringGrid::VisibleColCount() const {
  int x = FixedWidth(), n = 0;
  for (int c = leftCol_; c < ColCount(); ++c) {
    x += ColWidths(c) + GridLineWidth();
    if (x > viewport()->width()) break;
    ++n;
  }
  return n;
}

int TStringGrid::MaxTopRow() const {
  // The highest top row that still fills the window with the last rows.
  int y = viewport()->height() - FixedHeight();
  // Starts at the last row and goes up while rows fit. With no fixed rows, ten rows of 24 plus a
  // line of 1 and a window of 100, rows 9 to 6 use up the 100, row 5 makes y negative, and the
  // step back gives 6.
  int r = RowCount() - 1;
  while (r > fixedRows_) {
    y -= RowHeights(r) + GridLineWidth();
    if (y < 0) break;
    --r;
  }
  if (y < 0) ++r;
  return std::clamp(r, fixedRows_, std::max(fixedRows_, RowCount() - 1));
}

int TStringGrid::MaxLeftCol() const {
  int x = viewport()->width() - FixedWidth();
  int c = ColCount() - 1;
  while (c > fixedCols_) {
    x -= ColWidths(c) + GridLineWidth();
    if (x < 0) break;
    --c;
  }
  if (x < 0) ++c;
  return std::clamp(c, fixedCols_, std::max(fixedCols_, ColCount() - 1));
}

void TStringGrid::UpdateScrollBars() {
  // Changing a bar's range or value makes Qt call scrollContentsBy; the flag stops that from
  // moving the grid in the middle of the update.
  updatingScroll_ = true;
  // Clamped first, because the page sizes below are counted from topRow_ and leftCol_.
  topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
  leftCol_ = std::clamp(leftCol_, fixedCols_, MaxLeftCol());
  // The bars count from the first scrolling row or column, so value 0 stands for fixedRows_ or
  // fixedCols_.
  SetScrollBar(verticalScrollBar(), true, MaxTopRow() - fixedRows_, std::max(1, VisibleRowCount()), topRow_ - fixedRows_);
  SetScrollBar(horizontalScrollBar(), false, MaxLeftCol() - fixedCols_, std::max(1, VisibleColCount()),
               leftCol_ - fixedCols_);
  updatingScroll_ = false;
}

// Maps an offset one to one to the bar's value. ScrollBarOffset must undo whatever mapping is used
// here, or dragging the bar lands elsewhere.
void TStringGrid::SetScrollBar(QScrollBar* bar, bool, int maxOffset, int page, int offset) {
  bar->setRange(0, maxOffset);
  bar->setPageStep(page);
  bar->setValue(offset);
}

int TStringGrid::ScrollBarOffset(bool, int value) const { return value; }

// The first argument is true for a column and false for a row, the second is its index. A false
// answer makes mousePressEvent go on to its other uses of the press.
bool TStringGrid::CanStartSizing(bool, int) { return true; }

bool TStringGrid::CanStartMoving(bool, int) { return true; }

void TStringGrid::SetTopRow(int r) {
  r = std::clamp(r, fixedRows_, MaxTopRow());
  // Leaves early when nothing moves, so TopLeftChanged is not called for a request that the limits
  // cancel.
  if (r == topRow_) return;
  topRow_ = r;
  UpdateScrollBars();
  PlaceEditor();
  viewport()->update();
  TopLeftChanged();
}

void TStringGrid::SetLeftCol(int c) {
  c = std::clamp(c, fixedCols_, MaxLeftCol());
  if (c == leftCol_) return;
  leftCol_ = c;
  UpdateScrollBars();
  PlaceEditor();
  viewport()->update();
  TopLeftChanged();
}

void TStringGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged();
}

void TStringGrid::scrollContentsBy(int, int) {
  // The pixel distances are ignored, since the grid moves by whole cells and reads its new
  // position from the bars.
  if (updatingScroll_) return;
  const int r = std::clamp(fixedRows_ + ScrollBarOffset(true, verticalScrollBar()->value()), fixedRows_, MaxTopRow());
  const int c =
      std::clamp(fixedCols_ + ScrollBarOffset(false, horizontalScrollBar()->value()), fixedCols_, MaxLeftCol());
  if (r != topRow_ || c != leftCol_) {
    topRow_ = r;
    leftCol_ = c;
    PlaceEditor();
    viewport()->update();
    TopLeftChanged();
  }
}

void TStringGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // A larger window lowers the limits for topRow_ and leftCol_, so this can move the cells, and
  // the editor has to follow.
  UpdateScrollBars();
  PlaceEditor();
}

void TStringGrid::MakeVisible(int col, int row) {
  // Fixed cells are always in place, so only scrolling ones need work.
  if (row >= fixedRows_) {
    if (row < topRow_) SetTopRow(row);
    else {
      // Scroll down until the row's bottom is inside the window.
      while (topRow_ < row && topRow_ < MaxTopRow()) {
        const int top = RowTop(row);
        if (top >= 0 && top + RowHeights(row) <= viewport()->height()) break;
        SetTopRow(topRow_ + 1);
      }
    }
  }
  if (col >= fixedCols_) {
    if (col < leftCol_) SetLeftCol(col);
    else {
      while (leftCol_ < col && leftCol_ < MaxLeftCol()) {
        const int left = ColLeft(col);
        if (left >= 0 && left + ColWidths(col) <= viewport()->width()) break;
        SetLeftCol(leftCol_ + 1);
      }
    }
  }
}

// ---- current cell and selection ---------------------------------------------------

void TStringGrid::ClampCurrent() {
  // The anchor is limited along with the current cell, or Selection could name cells that no
  // longer exist.
  const int minCol = std::min(fixedCols_, ColCount() - 1), minRow = std::min(fixedRows_, RowCount() - 1);
  current_.X = std::clamp(current_.X, minCol, ColCount() - 1);
  current_.Y = std::clamp(current_.Y, minRow, RowCount() - 1);
  anchor_.X = std::clamp(anchor_.X, minCol, ColCount() - 1);
  anchor_.Y = std::clamp(anchor_.Y, minRow, RowCount() - 1);
}

bool TStringGrid::SelectCell(int col, int row) {
  // Without a handler the move is allowed; a handler refuses it by setting the flag to false.
  bool can = true;
  if (OnSelectCell) OnSelectCell(col, row, can);
  return can;
}

// Returns false, with nothing changed, for a fixed cell, a cell outside the grid or one that
// SelectCell refuses.
bool TStringGrid::FocusCell(int col, int row, bool extendSelection) {
  if (col < fixedCols_ || row < fixedRows_ || col >= ColCount() || row >= RowCount()) return false;
  // Staying on the cell needs no permission and leaves the editor open; without extending, it only
  // shrinks the selection to this cell.
  if (col == current_.X && row == current_.Y) {
    if (!extendSelection) anchor_ = current_;
    viewport()->update();
    return true;
  }
  if (!SelectCell(col, row)) return false;
  // Noted before HideEditor clears it, so an open editor can reopen on the new cell.
  const bool wasEditing = EditorMode();
  // Must come before current_ changes, because OnEditDone is told the current cell as the one
  // whose edit ended.
  HideEditor();
  current_ = {col, row};
  // A range stretches from the anchor to the current cell, so leaving the anchor behind is what
  // extends it.
  if (!extendSelection || !(options_ & goRangeSelect)) anchor_ = current_;
  MakeVisible(col, row);
  viewport()->update();
  if (wasEditing || (options_ & goAlwaysShowEditor)) ShowEditor();
  return true;
}

TGridRect TStringGrid::Selection() const {
  // The anchor may lie on any side of the current cell: anchor column 3, row 4 and current column
  // 1, row 2 give columns 1 to 3 and rows 2 to 4.
  TGridRect r{std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
              std::max(anchor_.Y, current_.Y)};
  if (options_ & goRowSelect) {
    r.Left = fixedCols_;
    r.Right = ColCount() - 1;
  }
  return r;
}

void TStringGrid::SetSelection(const TGridRect& r) {
  // Only the top left cell is asked for through SelectCell. If it is refused, the selection stays
  // as it was.
  if (!FocusCell(r.Left, r.Top)) return;
  if (options_ & goRangeSelect) {
    anchor_ = {std::clamp(r.Left, fixedCols_, ColCount() - 1), std::clamp(r.Top, fixedRows_, RowCount() - 1)};
    // The current cell ends at the bottom right corner, so a later extension with Shift goes on
    // from there. Without goRangeSelect it stays at the top left.
    current_ = {std::clamp(r.Right, fixedCols_, ColCount() - 1), std::clamp(r.Bottom, fixedRows_, RowCount() - 1)};
  }
  viewport()->update();
}

void TStringGrid::MoveBy(int dcol, int drow, bool extend) {
  // At an edge the clamped target is the current cell, which FocusCell accepts without asking the
  // handler.
  const int col = std::clamp(current_.X + dcol, fixedCols_, ColCount() - 1);
  const int row = std::clamp(current_.Y + drow, fixedRows_, RowCount() - 1);
  FocusCell(col, row, extend);
}

TGridRect TStringGrid::TabRange() const { return {fixedCols_, fixedRows_, ColCount() - 1, RowCount() - 1}; }

void TStringGrid::TabStep(bool back) {
  const TGridRect r = TabRange();
  if (r.Left > r.Right || r.Top > r.Bottom) return;
  // A current cell outside the range is first brought to its edge, then the step is taken from
  // there.
  int col = std::clamp(current_.X, r.Left, r.Right) + (back ? -1 : 1);
  int row = std::clamp(current_.Y, r.Top, r.Bottom);
  // Past a row's end the step goes on in the next row, and past the last row it starts over. In
  // columns and rows 1 to 4, forward from column 4, row 4 leads to column 1, row 1, and backward
  // from there leads back again.
  if (col > r.Right) {
    col = r.Left;
    row = row < r.Bottom ? row + 1 : r.Top;
  } else if (col < r.Left) {
    col = r.Right;
    row = row > r.Top ? row - 1 : r.Bottom;
  }
  FocusCell(col, row);
}

// ---- moving columns and rows -----------------------------------------------------

void TStringGrid::MoveColumn(int from, int to) {
  if (from < 0 || to < 0 || from >= ColCount() || to >= ColCount() || from == to) return;
  // Closed first, because the editor's cell would otherwise hold another column's text after the
  // move.
  HideEditor();
  cells_.MoveColumn(from, to);
  const int w = colWidths_[static_cast<std::size_t>(from)];
  colWidths_.erase(colWidths_.begin() + from);
  // The target is an index in the finished order, since the column is taken out before it is put
  // in: moving 0 to 2 in A B C D gives B C A D. The current cell keeps its indexes and does not
  // travel along.
  colWidths_.insert(colWidths_.begin() + to, w);
  viewport()->update();
  ColumnMoved(from, to);
}

void TStringGrid::MoveRow(int from, int to) {
  if (from < 0 || to < 0 || from >= RowCount() || to >= RowCount() || from == to) return;
  HideEditor();
  cells_.MoveRow(from, to);
  const int h = rowHeights_[static_cast<std::size_t>(from)];
  // Heights must move exactly as cells_ moves its rows, or each row in between would take on its
  // neighbour's height.
  rowHeights_.erase(rowHeights_.begin() + from);
  rowHeights_.insert(rowHeights_.begin() + to, h);
  viewport()->update();
  RowMoved(from, to);
}

void TStringGrid::ColumnMoved(int from, int to) {
  if (OnColumnMoved) OnColumnMoved(from, to);
}

void TStringGrid::RowMoved(int from, int to) {
  if (OnRowMoved) OnRowMoved(from, to);
}

// ---- the editor ---------------------------------------------------------------------

bool TStringGrid::CanEditShow() const {
  // Selecting whole rows rules out editing, even with goEditing set.
  return (options_ & goEditing) && !(options_ & goRowSelect) && Col() >= fixedCols_ && Row() >= fixedRows_;
}

std::string TStringGrid::GetEditMask(int col, int row) {
  std::string mask;
  if (OnGetEditMask) OnGetEditMask(col, row, mask);
  return mask;
}

std::string TStringGrid::GetEditText(int col, int row) {
  // The handler may give the editor a text other than the cell's own.
  std::string s = Cells(col, row);
  if (OnGetEditText) OnGetEditText(col, row, s);
  return s;
}

void TStringGrid::SetEditText(int col, int row, const std::string& value) {
  // Keeps SetCells from loading the text back into the editor it came from.
  settingEditor_ = true;
  SetCells(col, row, value);
  settingEditor_ = false;
  // Told after the cell has the value, so the handler can read the grid.
  if (OnSetEditText) OnSetEditText(col, row, value);
}

QLineEdit* TStringGrid::InplaceEditor() {
  // Created at first use and then kept for every cell, so the signal is connected only once.
  if (editor_ == nullptr) {
    // The editor takes the grid's font as a child does, unless it sets its own.
    editor_ = CreateEditor();
    // textEdited comes from the user's typing and not from texts the program sets, so loading a
    // cell into the editor does not write it back.
    QObject::connect(editor_, &QLineEdit::textEdited, editor_, [this](const QString& text) {
      const int col = Col(), row = Row();
      Guarded([&] { SetEditText(col, row, FromQ(text)); });
    });
  }
  return editor_;
}

TInplaceEdit* TStringGrid::CreateEditor() { return new TInplaceEdit(this); }

bool TStringGrid::EditorMode() const { return editorShown_; }

void TStringGrid::UpdateEditorText() {
  if (editor_ != nullptr) editor_->SetEditorText(ToQ(GetEditText(Col(), Row())));
}

void TStringGrid::PlaceEditor() {
  if (!editorShown_ || editor_ == nullptr) return;
  const QRect r = CellRect(Col(), Row());
  // Only the widget hides when its cell is scrolled away. editorShown_ stays true, so the editor
  // returns when the cell comes back into view.
  if (r.isEmpty()) {
    editor_->hide();
    return;
  }
  editor_->setGeometry(r);
  editor_->show();
}

void TStringGrid::ShowEditor() {
  if (!CanEditShow()) return;
  InplaceEditor();
  TInplaceEdit* e = editor_;
  editorShown_ = true;
  e->SetEditorMask(ToQ(GetEditMask(Col(), Row())));
  // Kept for Escape, which restores this text. Opening an editor that is already open takes the
  // text again and so moves that point of return.
  editorOriginal_ = GetEditText(Col(), Row());
  e->SetEditorText(ToQ(editorOriginal_));
  e->SelectEditorText();
  PlaceEditor();
  // In a window that is not active, and without the focus on the grid, the editor appears without
  // asking for the focus.
  if (hasFocus() || isActiveWindow()) e->setFocus();
}

void TStringGrid::HideEditor() {
  if (!editorShown_) return;
  // The focus comes back to the grid before the editor hides: a hidden
  // editor with the focus hands it to the next control of the window (the
  // form itself, on a form), and the grid taking it back from there would
  // count as entering the grid afresh, on the cell it is leaving.
  const bool hadFocus = editor_ != nullptr && editor_->hasFocus();
  if (hadFocus) setFocus();
  // Cleared before the handler below runs, so a call to HideEditor from there returns at once and
  // the end is reported once.
  editorShown_ = false;
  if (editor_ != nullptr) editor_->hide();
  viewport()->update();
  if (OnEditDone) {
    const int col = Col(), row = Row();
    Guarded([&] { OnEditDone(col, row); });
  }
}

void TStringGrid::EditorKey(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      // The text from before the editing returns.
      if (editor_ != nullptr && FromQ(editor_->EditorText()) != editorOriginal_) {
        editor_->SetEditorText(ToQ(editorOriginal_));
        // Typing has already reached the cell, so restoring the editor alone would leave the
        // changed text there. This happens before hiding, so OnEditDone finds the old value.
        SetEditText(Col(), Row(), editorOriginal_);
      }
      if (!(options_ & goAlwaysShowEditor)) HideEditor();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // An editor that is always shown cannot close, so Return selects its text instead.
      if (!(options_ & goAlwaysShowEditor)) HideEditor();
      else if (editor_ != nullptr)
        editor_->SelectEditorText();
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // With goTabs the grid moves on a cell, the editor going along.
      if (options_ & goTabs)
        keyPressEvent(e);
      else
        TabOut(TabForward(e));
      break;
    default:
      // Up, Down and the page keys move the grid, and FocusCell then opens the editor on the new
      // cell.
      keyPressEvent(e);
  }
}

bool TStringGrid::IsTabKey(const QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const auto* k = static_cast<const QKeyEvent*>(e);
  // Shift is allowed, as it only reverses the direction. Tab with Ctrl or Alt is left to other
  // uses.
  return (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
         !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool TStringGrid::TabForward(const QEvent* e) {
  // The event must be a key event, which the callers establish with IsTabKey or by handling a key.
  // Backtab and Shift+Tab both count as backward.
  const auto* k = static_cast<const QKeyEvent*>(e);
  return k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
}

QWidget* TStringGrid::ControlBeside(bool forward) const {
  // The window, or the child window of the main window, the grid is in.
  const QWidget* top = this;
  while (!top->isWindow() && top->windowType() != Qt::SubWindow && top->parentWidget() != nullptr)
    top = top->parentWidget();
  // The focus chain is a ring, so coming back to the grid means that no other control takes the
  // focus.
  for (QWidget* w = const_cast<TStringGrid*>(this);;) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w == nullptr || w == this) return nullptr;
    // Passes over the window itself, widgets outside it, the grid's own editor and scroll bars,
    // and the containers the grid sits in.
    if (w == top || !top->isAncestorOf(w) || isAncestorOf(w) || w->isAncestorOf(this)) continue;
    if (w->focusProxy() != nullptr || dynamic_cast<const TForm*>(w) != nullptr) continue;
    // Policies are bit sets, so the whole Tab value is compared. Visibility is judged relative to
    // the window, not to the screen.
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(top)) return w;
  }
}

void TStringGrid::TabOut(bool forward) {
  QWidget* next = ControlBeside(forward);
  // The edit ends as the keys leave the cell (unless the grid always shows
  // its editor): the value is in the cell, and the grid says the edit
  // ended, as Return does.
  if (!(options_ & goAlwaysShowEditor)) HideEditor();
  const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  // With no other control to go to, the focus stays with the editor if it is still open, or else
  // with the grid.
  if (next != nullptr)
    next->setFocus(reason);
  else if (EditorMode() && editor_ != nullptr)
    editor_->setFocus(reason);
  else
    setFocus(reason);
}

bool TStringGrid::event(QEvent* e) {
  if (IsTabKey(e)) {
    // The grid's own parts lie after it in the window's focus order, and the
    // window itself may be there as well: the step goes past them.
    if (options_ & goTabs)
      keyPressEvent(static_cast<QKeyEvent*>(e));
    else
      TabOut(TabForward(e));
    // Reported as handled, so Qt does not move the focus a second time.
    return true;
  }
  return TControlOf<QAbstractScrollArea>::event(e);
}

// ---- keys ---------------------------------------------------------------------------

void TStringGrid::keyPressEvent(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  // At least one row, so the page keys still move in a window too low for a whole row.
  const int page = std::max(1, VisibleRowCount());
  switch (e->key()) {
    case Qt::Key_Up: MoveBy(0, -1, shift); return;
    case Qt::Key_Down: MoveBy(0, 1, shift); return;
    case Qt::Key_Left: MoveBy(-1, 0, shift); return;
    case Qt::Key_Right: MoveBy(1, 0, shift); return;
    case Qt::Key_PageUp: MoveBy(0, -page, shift); return;
    case Qt::Key_PageDown: MoveBy(0, page, shift); return;
    case Qt::Key_Home:
      // Ctrl goes to the first row and stays in the column; without it the row stays and the
      // column changes. End mirrors this.
      if (ctrl) FocusCell(Col(), fixedRows_, shift);
      else FocusCell(fixedCols_, Row(), shift);
      return;
    case Qt::Key_End:
      if (ctrl) FocusCell(Col(), RowCount() - 1, shift);
      else FocusCell(ColCount() - 1, Row(), shift);
      return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Tab is no printable character, so it passes the test for typed text below and ends at the
      // base class.
      if (!(options_ & goTabs)) break;
      TabStep(e->key() == Qt::Key_Backtab || shift);
      return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (options_ & goEditing) {
        // Return opens and closes the editor in turn, while F2 only opens it.
        if (EditorMode() && e->key() != Qt::Key_F2) HideEditor();
        else ShowEditor();
      }
      return;
    default: break;
  }
  // A typed character starts editing with that character.
  const QString t = e->text();
  if ((options_ & goEditing) && !EditorMode() && !t.isEmpty() && t[0].isPrint() && !ctrl) {
    // Loads the cell's text first, which becomes the text that Escape restores. Typing x on a cell
    // with abc stores x, and Escape brings back abc.
    ShowEditor();
    if (EditorMode() && editor_ != nullptr) {
      editor_->SetEditorText(t);
      // Setting a text by program does not send this signal, so it is sent by hand to write the
      // character to the cell.
      emit editor_->textEdited(editor_->EditorText());
    }
    return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

void TStringGrid::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  // The dotted focus rectangle depends on who has the focus, so gaining or losing it needs a
  // repaint.
  viewport()->update();
}

void TStringGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  viewport()->update();
}

// ---- mouse ---------------------------------------------------------------------------

bool TStringGrid::viewportEvent(QEvent* e) {
  // During a drag the cursor keeps its shape, even when the pointer leaves the line.
  if (e->type() == QEvent::MouseMove && drag_ == Drag::None) {
    // The sizing cursor over a line of the fixed cells.
    const auto* m = static_cast<QMouseEvent*>(e);
    const QPoint p = m->position().toPoint();
    // Starts from the arrow, so the sizing cursor goes away as soon as the pointer leaves a line.
    Qt::CursorShape shape = Qt::ArrowCursor;
    if ((options_ & goColSizing) && p.y() < FixedHeight() && SizingColAt(p.x()) >= 0) shape = Qt::SplitHCursor;
    else if ((options_ & goRowSizing) && p.x() < FixedWidth() && SizingRowAt(p.y()) >= 0) shape = Qt::SplitVCursor;
    viewport()->setCursor(shape);
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void TStringGrid::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(e);
    return;
  }
  setFocus();
  const QPoint p = e->position().toPoint();
  const bool inFixedRows = p.y() < FixedHeight();
  const bool inFixedCols = p.x() < FixedWidth();
  // Sizing is tried before moving, because a line lies within fixed cells where a press would
  // otherwise start a move.
  if ((options_ & goColSizing) && inFixedRows) {
    const int c = SizingColAt(p.x());
    if (c >= 0 && CanStartSizing(true, c)) {
      drag_ = Drag::ColSizing;
      dragIndex_ = c;
      // The width is later measured from this edge: with the column starting at 65, a pointer at
      // 165 gives 100.
      dragStart_ = ColLeft(c);
      return;
    }
  }
  if ((options_ & goRowSizing) && inFixedCols) {
    const int r = SizingRowAt(p.y());
    if (r >= 0 && CanStartSizing(false, r)) {
      drag_ = Drag::RowSizing;
      dragIndex_ = r;
      dragStart_ = RowTop(r);
      return;
    }
  }
  const TGridCoord cell = MouseCoord(p.x(), p.y());
  if (cell.X < 0) return;
  if (inFixedRows && !inFixedCols && (options_ & goColMoving) && cell.X >= fixedCols_ &&
      CanStartMoving(true, cell.X)) {
    drag_ = Drag::ColMoving;
    dragIndex_ = cell.X;
    // The target begins as the column itself, so a press and release without a move changes
    // nothing.
    dragTarget_ = cell.X;
    return;
  }
  if (inFixedCols && !inFixedRows && (options_ & goRowMoving) && cell.Y >= fixedRows_ &&
      CanStartMoving(false, cell.Y)) {
    drag_ = Drag::RowMoving;
    dragIndex_ = cell.Y;
    dragTarget_ = cell.Y;
    return;
  }
  if (cell.X < fixedCols_ || cell.Y < fixedRows_) return;
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  // Has to be read before FocusCell makes the pressed cell the current one; otherwise the first
  // click on any cell would open the editor.
  const bool wasCurrent = cell.X == Col() && cell.Y == Row() && !shift;
  if (FocusCell(cell.X, cell.Y, shift)) {
    drag_ = Drag::Selecting;
    // A click on the current cell opens the editor.
    if (wasCurrent && (options_ & goEditing) && !EditorMode()) ShowEditor();
  }
}

void TStringGrid::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  switch (drag_) {
    case Drag::ColSizing:
      // Left of the column's start the width stops at 0 instead of turning negative.
      SetColWidths(dragIndex_, std::max(0, p.x() - dragStart_));
      return;
    case Drag::RowSizing:
      SetRowHeights(dragIndex_, std::max(0, p.y() - dragStart_));
      return;
    case Drag::ColMoving:
    case Drag::RowMoving:
      // Remembered for the timer, whose ticks come without a mouse event while the pointer rests
      // outside.
      moveAt_ = p;
      MoveTargetAt(p);
      // Held beyond an edge, the grid scrolls a column (row) now and on
      // every tick of its scroll timer until the pointer comes back.
      if (!moveScroll_.Enabled() && MoveScrollStep()) moveScroll_.SetEnabled(true);
      return;
    case Drag::Selecting: {
      if (!(options_ & goRangeSelect)) return;
      // Over the fixed cells the pointer counts as on the first scrolling cell shown. Past the
      // last column or row the result is -1 and the selection stays.
      const TGridCoord c = MouseCoord(std::max(p.x(), FixedWidth()), std::max(p.y(), FixedHeight()));
      if (c.X >= fixedCols_ && c.Y >= fixedRows_ && (c.X != Col() || c.Y != Row())) FocusCell(c.X, c.Y, true);
      return;
    }
    case Drag::None: e->accept();
  }
}

void TStringGrid::MoveTargetAt(QPoint p) {
  // Past the last shown column (row) the target is the last one shown.
  const int x = std::clamp(p.x(), FixedWidth(), std::max(FixedWidth(), viewport()->width() - 1));
  const int y = std::clamp(p.y(), FixedHeight(), std::max(FixedHeight(), viewport()->height() - 1));
  const int before = dragTarget_;
  if (drag_ == Drag::ColMoving) {
    // Only the position along the row matters, so the pointer may stray from the fixed cells
    // during the drag. Columns that are themselves fixed are no target.
    const TGridCoord c = MouseCoord(x, 0);
    if (c.X >= fixedCols_) dragTarget_ = c.X;
  } else if (drag_ == Drag::RowMoving) {
    const TGridCoord c = MouseCoord(0, y);
    if (c.Y >= fixedRows_) dragTarget_ = c.Y;
  }
  // The landing bar goes with the landing place.
  if (dragTarget_ != before) viewport()->update();
  MoveTargetFound();
}

// Returns true while the pointer is beyond an edge, even if the grid cannot scroll further, so the
// timer goes on until it returns or the button is released.
bool TStringGrid::MoveScrollStep() {
  if (drag_ != Drag::ColMoving && drag_ != Drag::RowMoving) return false;
  const bool columns = drag_ == Drag::ColMoving;
  const int at = columns ? moveAt_.x() : moveAt_.y();
  const int before = columns ? FixedWidth() : FixedHeight();
  const int beyond = columns ? viewport()->width() : viewport()->height();
  int step = 0;
  if (at < before)
    step = -1;
  else if (at >= beyond)
    step = 1;
  if (step == 0) return false;
  if (columns)
    SetLeftCol(leftCol_ + step);
  else
    SetTopRow(topRow_ + step);
  // After a scroll another column or row lies at the same point, so the target is looked up again.
  MoveTargetAt(moveAt_);
  return true;
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* e) {
  moveScroll_.SetEnabled(false);
  const Drag d = drag_;
  // Cleared before the move, so handlers called from it and the next repaint find no drag under
  // way.
  drag_ = Drag::None;
  // Sizing and selecting took effect during the drag, so only moves are left to carry out.
  if (d == Drag::ColMoving && dragTarget_ >= 0 && dragTarget_ != dragIndex_) MoveColumn(dragIndex_, dragTarget_);
  else if (d == Drag::RowMoving && dragTarget_ >= 0 && dragTarget_ != dragIndex_) MoveRow(dragIndex_, dragTarget_);
  dragIndex_ = dragTarget_ = -1;
  e->accept();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const TGridCoord c = MouseCoord(p.x(), p.y());
  // A miss gives -1 for both coordinates, which never equals the current cell.
  if (c.X == Col() && c.Y == Row() && (options_ & goEditing)) ShowEditor();
  QAbstractScrollArea::mouseDoubleClickEvent(e);
}

// ---- painting ------------------------------------------------------------------------

void TStringGrid::DrawCell(QPainter& p, int col, int row, const QRect& r, bool selected, bool, bool fixed) {
  // Fixed cells keep black text even if the caller passes them as selected.
  p.setPen(selected && !fixed ? palette().color(QPalette::HighlightedText) : ToQColor(clBlack));
  p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             ToQ(Cells(col, row)));
}

void TStringGrid::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  // Covers the area past the last column and row, which no cell paints.
  p.fillRect(viewport()->rect(), ToQColor(clWhite));
  p.setFont(font());
  const int w = viewport()->width(), h = viewport()->height();
  for (int row = 0; row < RowCount(); ++row) {
    const int top = RowTop(row);
    if (top < 0) continue;
    // Tops only grow from here on, so nothing further down can be visible.
    if (top > h) break;
    for (int col = 0; col < ColCount(); ++col) {
      const int left = ColLeft(col);
      if (left < 0) continue;
      if (left > w) break;
      const QRect r(left, top, ColWidths(col), RowHeights(row));
      // Only the cells that the repaint asks for are drawn.
      if (!e->region().intersects(r.adjusted(0, 0, 1, 1))) continue;
      bool selected = false, focused = false, fixed = false;
      CellDrawState(col, row, selected, focused, fixed);
      p.fillRect(r, fixed ? ToQColor(clBtnFace) : selected ? palette().color(QPalette::Highlight) : ToQColor(clWhite));
      // The saved state limits the clipping and any pen changes to DrawCell, as the lines below
      // are drawn outside the cell's rectangle.
      p.save();
      p.setClipRect(r);
      DrawCell(p, col, row, r, selected, focused, fixed);
      p.restore();
      // The grid lines at the right and the bottom of the cell.
      const bool vert = fixed ? (options_ & goFixedVertLine) : (options_ & goVertLine);
      const bool horz = fixed ? (options_ & goFixedHorzLine) : (options_ & goHorzLine);
      p.setPen(fixed ? ToQColor(clBlack) : ToQColor(clSilver));
      // right() is the last pixel inside, so a cell 64 wide at x 0 has its line at x 64.
      if (vert) p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.bottom() + 1);
      if (horz) p.drawLine(r.left(), r.bottom() + 1, r.right() + 1, r.bottom() + 1);
      if (focused && !fixed && hasFocus() && !EditorMode() && DrawsFocusRect(col, row)) {
        p.setPen(QPen(ToQColor(clBlack), 1, Qt::DotLine));
        // An outline is drawn one pixel wider and higher than its rectangle, so it is made smaller
        // to stay inside the cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
      }
    }
  }
  // Where a moved column or row will land.
  if (drag_ == Drag::ColMoving && dragTarget_ >= 0) {
    const int x = ColLeft(dragTarget_);
    if (x >= 0) p.fillRect(QRect(x, 0, 2, FixedHeight()), ToQColor(clBlack));
  } else if (drag_ == Drag::RowMoving && dragTarget_ >= 0) {
    const int y = RowTop(dragTarget_);
    if (y >= 0) p.fillRect(QRect(0, y, FixedWidth(), 2), ToQColor(clBlack));
  }
}

}  // namespace qx
