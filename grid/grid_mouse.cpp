// The grid's own mouse steps on top of the base grid's: the header click
// that sorts, the double click on a header border that sizes a column
// instead, check boxes toggled by a press, links (a "CELL://" link moves to
// its cell, others open through the interaction service), and the press on
// a selected cell that arms a drag.
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>

#include "grid/cell_html.h"
#include "grid/ext_string_grid.h"
#include "grid/grid_utilities.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/font.h"
#include "platform/ui/message_boxes.h"

namespace qx::grid {

namespace {

constexpr int kBorder = 4;     // pixels of a cell's edge that belong to its sizing border
constexpr int kDragSlack = 3;  // pixels the mouse moves before a drag starts
constexpr int kRadioStep = 12;  // pixels of a radio item's button and gap

// The selection cursors: a black arrow pointing down a column (1), along a
// row (2), or a cross for the whole grid (3).
QCursor SelectionCursor(int kind) {
  if (kind == 3) return QCursor(Qt::CrossCursor);
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter painter(&pm);
  painter.setPen(Qt::white);
  painter.setBrush(Qt::black);
  if (kind == 1)
    painter.drawPolygon(QPolygon({QPoint(5, 0), QPoint(10, 0), QPoint(10, 8), QPoint(14, 8), QPoint(7, 15), QPoint(1, 8), QPoint(5, 8)}));
  else
    painter.drawPolygon(QPolygon({QPoint(0, 5), QPoint(0, 10), QPoint(8, 10), QPoint(8, 14), QPoint(15, 7), QPoint(8, 1), QPoint(8, 5)}));
  painter.end();
  return kind == 1 ? QCursor(pm, 7, 15) : QCursor(pm, 15, 7);
}

}  // namespace

std::string TExtStringGrid::AnchorAt(int col, int row, QPoint p) {
  const std::string text = Cells(RealColIndex(col), row);
  if (CellTextKind(text, EnableHTML) == 1) {
    std::string url;
    return HTMLAnchorAt(col, row, p, url) ? url : std::string();
  }
  if (URLShow() && IsURL(text)) return text;
  return {};
}

void TExtStringGrid::UpdateCursorKind(TGridCoord c, QPoint p) {
  int kind = 0;
  if (c.X >= 0 && !OnSizingBorder(p.x(), p.y())) {
    const bool fixedCol = c.X < FixedCols(), fixedRow = c.Y < FixedRows();
    if (fixedCol && fixedRow && MouseActions.AllSelect) kind = 3;
    else if (fixedRow && !fixedCol && MouseActions.ColSelect) kind = 1;
    else if (fixedCol && !fixedRow && MouseActions.RowSelect) kind = 2;
  }
  if (kind == cursorKind_) return;
  cursorKind_ = kind;
  if (kind == 0) viewport()->unsetCursor();
  else viewport()->setCursor(SelectionCursor(kind));
}

void TExtStringGrid::UpdateAnchorHover(TGridCoord c, QPoint p) {
  if (cursorKind_ != 0) return;
  const std::string anchor = c.X >= 0 && c.Y >= 0 ? AnchorAt(c.X, c.Y, p) : std::string();
  if (!anchor.empty()) {
    viewport()->setCursor(Qt::PointingHandCursor);
    if (anchor != hoverAnchor_) {
      hoverAnchor_ = anchor;
      if (OnAnchorEnter) OnAnchorEnter(c.Y, c.X, anchor);
    }
    return;
  }
  viewport()->unsetCursor();
  if (!hoverAnchor_.empty()) {
    hoverAnchor_.clear();
    if (OnAnchorExit) OnAnchorExit(c.Y, c.X, {});
  }
}

bool TExtStringGrid::FixedCellSelect(TGridCoord c) {
  if (!(Options() & goRangeSelect)) return false;
  const int lastRow = RowCount() - 1 - fixedFooters_, lastCol = ColCount() - 1;
  TGridRect r{};
  if (cursorKind_ == 3 && MouseActions.AllSelect && c.X < FixedCols() && c.Y < FixedRows()) {
    r = {FixedCols(), FixedRows(), lastCol, lastRow};
  } else if (cursorKind_ == 2 && MouseActions.RowSelect && c.X < FixedCols() && c.Y >= FixedRows()) {
    r = {FixedCols(), c.Y, lastCol, c.Y};
    selectAnchorRow_ = c.Y;
  } else if (cursorKind_ == 1 && MouseActions.ColSelect && c.Y < FixedRows() && c.X >= FixedCols()) {
    r = {c.X, FixedRows(), c.X, lastRow};
    selectAnchorCol_ = c.X;
  } else {
    return false;
  }
  setFocus();
  HideSelection();
  SetSelection(r);
  UnHideSelection();
  return true;
}

bool TExtStringGrid::RadioPress(TGridCoord c, QPoint p) {
  const int real = RealColIndex(c.X);
  TCellGraphic* g = model_.CellGraphic(real, c.Y);
  if (g == nullptr || g->Kind != 9) return false;
  FocusCell(c.X, c.Y);
  const QRect r = CellRect(c.X, c.Y);
  const int count = static_cast<int>(g->Lines.size());
  int item = -1;
  // The items are found in the font and from the left edge they are drawn
  // with, as the painter lays the cell out.
  bool selected = false, focused = false, fixed = false;
  CellDrawState(c.X, c.Y, selected, focused, fixed);
  TCellDrawRecord cell;
  TBrush brush;
  TFont font;
  int indicator = 0;
  PrepareCellLook(c.X, c.Y, r, selected, focused, fixed, cell, brush, font, indicator);
  TColor urlColor = urlColor_;
  bool shownSelected = false;
  PrepareCellContent(cell, brush, font, urlColor, shownSelected);
  if (g->State) {  // horizontal: each caption after its button
    int right = 0;
    for (int i = 0; i < count && item < 0; ++i) {
      right += FontMetrics().TextWidth(font, g->Lines[static_cast<std::size_t>(i)]) + kRadioStep;
      if (p.x() - cell.Rect.Left < right) item = i;
    }
  } else {
    // One under the other, a line of the font's height each.
    const int i = (p.y() - r.top()) / std::max(1, FontMetrics().TextHeight(font));
    if (i >= 0 && i < count) item = i;
  }
  if (item < 0) return true;
  if (g->Number == -1) SetCells(real, c.Y, g->Lines[static_cast<std::size_t>(item)]);
  else g->Number = item;
  RepaintCell(c.X, c.Y);
  if (OnRadioClick) OnRadioClick(c.X, c.Y, item);
  return true;
}

void TExtStringGrid::ShowMoveCaption(QPoint p) {
  if (dragCaption_ == nullptr) dragCaption_ = new TPopupButton(this);
  auto* caption = static_cast<TPopupButton*>(dragCaption_);
  const bool columns = moving_ == 1;
  const int real = RealColIndex(columns ? movingIndex_ : 0);
  caption->SetCaption(columns ? Cells(real, 0) : Cells(real, movingIndex_));
  caption->resize(columns ? ColWidths(movingIndex_) : ColWidths(0), columns ? RowHeights(0) : RowHeights(movingIndex_));
  const QRect from = CellRect(columns ? movingIndex_ : 0, columns ? 0 : movingIndex_);
  const QPoint offset = pressPoint_ - from.topLeft();
  caption->move(viewport()->mapToGlobal(p - offset));
  caption->show();
  caption->raise();
  viewport()->setCursor(Qt::DragMoveCursor);
  PlaceMoveArrows();
}

void TExtStringGrid::MoveTargetFound() {
  if (moving_ != 0 && EnhRowColMove && dragCaption_ != nullptr && dragCaption_->isVisible()) PlaceMoveArrows();
}

void TExtStringGrid::PlaceMoveArrows() {
  // The arrows mark where the column or row lands while that place shows,
  // following it as the grid scrolls under a pointer held beyond an edge.
  for (int d = 0; d < 4; ++d) ArrowWindow(d)->hide();
  const int target = MoveTarget();
  const bool columns = moving_ == 1;
  QWidget* vp = viewport();
  if (columns && target >= FixedCols()) {
    const QRect r = CellRect(target, 0);
    if (r.isEmpty()) return;
    TArrowWindow* down = ArrowWindow(1);
    TArrowWindow* up = ArrowWindow(0);
    // The arrows are windows of their own: placed on the screen.
    down->move(vp->mapToGlobal(QPoint(r.left() - down->width() / 2, r.top() - down->height())));
    up->move(vp->mapToGlobal(QPoint(r.left() - up->width() / 2, r.bottom() + 1)));
    down->show();
    up->show();
  } else if (!columns && target >= FixedRows()) {
    const QRect r = CellRect(0, target);
    if (r.isEmpty()) return;
    TArrowWindow* right = ArrowWindow(2);
    TArrowWindow* left = ArrowWindow(3);
    right->move(vp->mapToGlobal(QPoint(r.left() - right->width(), r.top() - right->height() / 2)));
    left->move(vp->mapToGlobal(QPoint(r.right() + 1, r.top() - left->height() / 2)));
    right->show();
    left->show();
  }
}

bool TExtStringGrid::CellHint(QPoint p, std::string& text, QPoint& screen) {
  const TGridCoord c = MouseCoord(p.x(), p.y());
  if (c.X < 0) return false;
  const int real = RealColIndex(c.X);
  const QRect r = CellRect(c.X, c.Y);
  text.clear();
  QPoint at(r.left(), r.bottom() + 6);
  const bool normal = c.X >= FixedCols() && c.Y >= FixedRows() && !CellIsFixed(real, c.Y);
  if (model_.CellComment(real, c.Y, text)) {
    at = r.topRight();
  } else if (normal && HintShowCells) {
    text = Cells(real, c.Y);
    at = r.topLeft();
  } else if (normal && HintShowLargeText && GetCellTextSize(real, c.Y).width() > ColWidths(c.X)) {
    text = Cells(real, c.Y);
    at = r.topLeft();
  }
  if (OnGridHint) OnGridHint(c.Y, c.X, text);
  if (text.empty()) return false;
  screen = viewport()->mapToGlobal(at);
  return true;
}

bool TExtStringGrid::LinkClick(int col, int row, QPoint p) {
  const int real = RealColIndex(col);
  const std::string text = Cells(real, row);
  std::string anchor;
  if (CellTextKind(text, EnableHTML) == 1) {
    if (!HTMLAnchorAt(col, row, p, anchor)) return false;
  } else if (URLShow() && IsURL(text)) {
    anchor = text;
  } else {
    return false;
  }
  bool autoHandle = true;
  if (OnAnchorClick) OnAnchorClick(row, col, anchor, autoHandle);
  if (!autoHandle) return true;
  if (AnsiUpperCase(anchor).find("CELL://") != std::string::npos) {
    // The cell named after "CELL://"; an unreadable reference does nothing.
    TGridCoord target{-1, -1};
    if (anchor.size() > 7 && ParseCellRef(std::string_view(anchor).substr(7), target) && target.X < ColCount() &&
        target.Y < RowCount()) {
      FocusCell(target.X, target.Y);
      ScrollInView(target.X, target.Y);
    }
  } else {
    OpenDocument(anchor);
  }
  return true;
}

bool TExtStringGrid::MousePress(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const TGridCoord c = MouseCoord(p.x(), p.y());
  pressPoint_ = p;
  pressCell_ = c;
  dragArmed_ = false;
  checkPress_ = false;
  moving_ = 0;
  movedThisPress_ = false;
  if (hintCell_.X >= 0) ReleaseHint();
  if (e->button() != Qt::LeftButton || c.X < 0) return false;
  // The text editor (or combo) that this click opens puts its caret where
  // the click was (taken when it gets the focus, dropped at the release).
  if (MouseActions.CaretPositioning) {
    edit_->CaretRequest = true;
    edit_->CaretPoint = e->globalPosition().toPoint();
  }
  const int real = RealColIndex(c.X);
  const bool fixed = c.X < FixedCols() || c.Y < FixedRows() || CellIsFixed(real, c.Y);
  // A fixed cell pressed as a button looks sunk until the release.
  if (fixed && FixedAsButtons && (Options() & goFixedVertLine) && (Options() & goFixedHorzLine) && !flat_) {
    pressedFixed_ = c;
    RepaintCell(c.X, c.Y);
  }
  // A link in a header cell answers before the header selects.
  if (fixed && !CellIsFixed(real, c.Y) && LinkClick(c.X, c.Y, p)) return true;
  if ((c.X < FixedCols() || c.Y < FixedRows()) && FixedCellSelect(c)) return true;
  const QRect r = CellRect(c.X, c.Y);
  const bool clearOfBorders = !(Options() & goColSizing) || (p.x() - r.left() >= kBorder && r.right() + 1 - p.x() >= kBorder);
  // A header cell arms a column drag (unless the mouse moves columns itself).
  if (c.Y < FixedRows() && c.X >= FixedCols() && !EnhRowColMove && !(Options() & goEditing) && OleDropSource &&
      clearOfBorders) {
    dragArmed_ = true;
    if (OnClickCell) OnClickCell(c.Y, c.X);
    return true;
  }
  if (fixed) return false;
  if (c.X == 0 && HasNodes()) return false;

  // A press on a selected cell arms a drag; the selection stays.
  const TGridRect s = Selection();
  const bool inSelection =
      MouseActions.DisjunctRowSelect ? model_.RowSelected(c.Y) : !selectionHidden_ && PointInGridRect(s, c.X, c.Y);
  if (inSelection && !(Options() & goEditing) && OleDropSource && clearOfBorders) {
    dragArmed_ = true;
    if (OnClick) OnClick();
    if (OnClickCell) OnClickCell(c.Y, c.X);
    return true;
  }
  if (RadioPress(c, p)) return true;
  if (model_.HasButton(real, c.Y)) {
    const TCellRect b = model_.ButtonRect(real, c.Y, r.left(), r.top());
    if (p.x() >= b.Left && p.x() < b.Right && p.y() >= b.Top && p.y() < b.Bottom) {
      pressedButton_ = {c.X, c.Y};
      RepaintCell(c.X, c.Y);
      return true;
    }
  }
  if (LinkClick(c.X, c.Y, p)) return true;

  // A check box toggles under the press when the cell may be edited.
  bool editable = (Options() & goEditing) != 0;
  if (editable) CanEditCell(real, c.Y, editable);
  if (editable && model_.HasCheckBox(real, c.Y)) {
    setFocus();
    model_.ToggleCheckBox(real, c.Y);
    bool state = false;
    model_.CheckBoxState(real, c.Y, state);
    checkPress_ = true;
    if (OnCheckBoxClick) OnCheckBoxClick(c.X, c.Y, state);
    FocusCell(c.X, c.Y);
    RepaintCell(c.X, c.Y);
    if (OnClick) OnClick();
    return true;
  }
  // A direct edit shows the editor at once, unless the press is on the
  // cell's edges or its check box or radio group.
  if (MouseActions.DirectEdit && editable && !model_.HasCheckOrRadio(real, c.Y) && p.x() - r.left() > kDragSlack &&
      r.right() + 1 - p.x() > kDragSlack) {
    setFocus();
    TStringGrid::mousePressEvent(e);
    if (OnClickCell) OnClickCell(c.Y, c.X);
    if (Col() == c.X && Row() == c.Y) ShowEditor();
    return true;
  }
  return false;
}

bool TExtStringGrid::MouseMove(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const TGridCoord c = MouseCoord(p.x(), p.y());
  if (e->buttons() & Qt::LeftButton) {
    // A selection dragged from the fixed cells spans the rows or columns passed.
    const int lastRow = RowCount() - 1 - fixedFooters_;
    if (selectAnchorRow_ >= 0 && MouseActions.RowSelect && cursorKind_ == 2 && c.Y >= FixedRows()) {
      SetSelection({FixedCols(), std::min(selectAnchorRow_, c.Y), ColCount() - 1, std::max(selectAnchorRow_, c.Y)});
      return true;
    }
    if (selectAnchorCol_ >= 0 && MouseActions.ColSelect && cursorKind_ == 1 && c.X >= FixedCols()) {
      SetSelection({std::min(selectAnchorCol_, c.X), FixedRows(), std::max(selectAnchorCol_, c.X), lastRow});
      return true;
    }
    if (moving_ != 0 && EnhRowColMove && p != pressPoint_) ShowMoveCaption(p);
  } else {
    UpdateCursorKind(c, p);
    UpdateAnchorHover(c, p);
  }
  // Leaving the cell whose hint shows takes the hint away.
  if (hintCell_.X >= 0 && (c.X != hintCell_.X || c.Y != hintCell_.Y)) ReleaseHint();
  if (!dragArmed_) return false;
  if (std::abs(p.x() - pressPoint_.x()) <= kDragSlack && std::abs(p.y() - pressPoint_.y()) <= kDragSlack) return true;
  dragArmed_ = false;
  if (!OleDropSource || sizingCol_ >= 0) return false;
  const int real = RealColIndex(pressCell_.X);
  bool allow = true;
  if (OnOleDrag) OnOleDrag(pressCell_.Y, real, Cells(real, pressCell_.Y), allow);
  if (allow) {
    StartOleDrag(pressCell_.X, pressCell_.Y);
    return true;
  }
  // Refused: the press selects after all, and the move extends the selection.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(pressPoint_), viewport()->mapToGlobal(QPointF(pressPoint_)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  TStringGrid::mousePressEvent(&press);
  return false;
}

void TExtStringGrid::MouseRelease(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  const TGridCoord c = MouseCoord(p.x(), p.y());
  edit_->CaretRequest = false;
  if (pressedFixed_.X >= 0) {
    const TGridCoord raised = pressedFixed_;
    pressedFixed_ = {-1, -1};
    RepaintCell(raised.X, raised.Y);
  }
  selectAnchorRow_ = selectAnchorCol_ = -1;
  const bool moved = movedThisPress_;
  movedThisPress_ = false;
  if (moving_ != 0) {
    moving_ = 0;
    if (dragCaption_ != nullptr) dragCaption_->hide();
    for (int d = 0; d < 4; ++d) ArrowWindow(d)->hide();
    viewport()->unsetCursor();
  }
  if (pressedButton_.X >= 0) {
    const TGridCoord b = pressedButton_;
    pressedButton_ = {-1, -1};
    RepaintCell(b.X, b.Y);
    if (OnButtonClick) OnButtonClick(b.X, b.Y);
  }
  if (dragArmed_) {
    // An armed drag that never started was a click on a selected cell.
    dragArmed_ = false;
    if (c.X >= 0 && c.Y >= FixedRows()) FocusCell(c.X, c.Y);
  }
  if (c.X < 0 || moved) return;
  if (c.X < FixedCols() && !SortFixedCols) return;
  const int real = RealColIndex(c.X);
  if (c.Y >= FixedRows()) {
    bool state = false;
    if (model_.CheckBoxState(real, c.Y, state)) {
      if (OnCheckBoxMouseUp) OnCheckBoxMouseUp(c.X, c.Y, state);
    } else if (int idx = 0; model_.RadioIndex(real, c.Y, idx)) {
      if (OnRadioMouseUp) OnRadioMouseUp(c.X, c.Y, idx);
    }
  }
  if (sortSuppressed_) {
    sortSuppressed_ = false;
    return;
  }
  // The header click: down and up in row 0, clear of the sizing borders.
  if (pressCell_.Y != 0 || c.Y != 0 || FixedRows() <= 0 || !SortShow() || RowCount() < 3) return;
  if (c.X < FixedCols() && !SortFixedCols) return;
  const QRect r = CellRect(c.X, c.Y);
  if ((Options() & goColSizing) && (p.x() - r.left() < kBorder || r.right() + 1 - p.x() < kBorder)) return;
  bool doSort = true;
  if (OnCanSort) OnCanSort(c.X, doSort);
  // What the sort's events raise is shown; the grid keeps its shape.
  if (doSort) Guarded([&] { HeaderClickSort(real, e->modifiers()); });
}

void TExtStringGrid::HeaderClickSort(int col, Qt::KeyboardModifiers keys) {
  QElapsedTimer clock;
  if (!SortIndexShow()) {
    if (col == SortColumn()) {
      SortDirection = SortDirection == TSortDirection::sdAscending ? TSortDirection::sdDescending
                                                                   : TSortDirection::sdAscending;
    } else {
      SortDirection = TSortDirection::sdAscending;
      SetSortColumn(col);
    }
    clock.start();
    if (HasNodes()) SortGroups();
    else SortByColumn();
  } else {
    if (keys & Qt::ShiftModifier) {
      if (SortIndexes.FindSortIndex(col) == -1) SortIndexes.AddSortIndex(col, true);
      else SortIndexes.ToggleSortIndex(col);
    } else if (SortIndexes.Count() == 1 && SortIndexes.FindSortIndex(col) == 0) {
      SortIndexes.ToggleSortIndex(col);
    } else {
      SortIndexes.Clear();
      SortIndexes.AddSortIndex(col, true);
    }
    RepaintRow(0);
    clock.start();
    SortByIndex();
  }
  sortTime_ = static_cast<int>(clock.elapsed());
  if (OnClickSort) OnClickSort(SortColumn());
}

bool TExtStringGrid::MouseDoubleClick(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !(Options() & goColSizing)) return false;
  const QPoint p = e->position().toPoint();
  const TGridCoord c = MouseCoord(p.x(), p.y());
  if (c.X < 0 || c.Y != 0) return false;
  const QRect r = CellRect(c.X, c.Y);
  // Within the border of a column's left edge the column to its left is sized,
  // within its right edge this one; a sized column is no header click.
  int sized = -1;
  if (p.x() - r.left() < kBorder) sized = c.X - 1;
  else if (r.right() + 1 - p.x() < kBorder) sized = c.X;
  else return false;
  if (sized >= FixedCols()) AutoSizeCol(sized);
  sortSuppressed_ = true;
  return true;
}

}  // namespace qx::grid
