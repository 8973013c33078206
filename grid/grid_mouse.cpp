// The grid's own mouse steps on top of the base grid's: the header click
// that sorts, the double click on a header border that sizes a column
// instead, check boxes toggled by a press, links (a "CELL://" link moves to
// its cell, others open through the interaction service), and the press on
// a selected cell that arms a drag.
#include <QElapsedTimer>
#include <QMouseEvent>
#include <cstdlib>

#include "grid/cell_html.h"
#include "grid/ext_string_grid.h"
#include "grid/grid_utilities.h"
#include "platform/ui/message_boxes.h"

namespace qx::grid {

namespace {

constexpr int kBorder = 4;     // pixels of a cell's edge that belong to its sizing border
constexpr int kDragSlack = 3;  // pixels the mouse moves before a drag starts

}  // namespace

bool TExtStringGrid::LinkClick(int col, int row, QPoint p) {
  const int real = RealColIndex(col);
  const std::string text = Cells(real, row);
  std::string anchor;
  if (CellTextKind(text, EnableHTML) == 1) {
    const QRect r = CellRect(col, row);
    THTMLCellInput in;
    in.Text = text;
    in.Rect = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    in.HitTestOnly = true;
    in.HitX = p.x();
    in.HitY = p.y();
    const THTMLCellResult out = LayoutHTMLCell(in);
    if (!out.AnchorHit) return false;
    anchor = out.AnchorURL;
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
  if (e->button() != Qt::LeftButton || c.X < 0) return false;
  const int real = RealColIndex(c.X);
  const bool fixed = c.X < FixedCols() || c.Y < FixedRows() || CellIsFixed(real, c.Y);
  if (fixed) return false;
  const QRect r = CellRect(c.X, c.Y);

  // A press on a selected cell arms a drag; the selection stays.
  const TGridRect s = Selection();
  const bool inSelection = MouseActions.DisjunctRowSelect ? model_.RowSelected(c.Y) : PointInGridRect(s, c.X, c.Y);
  const bool clearOfBorders = !(Options() & goColSizing) || (p.x() - r.left() >= kBorder && r.right() + 1 - p.x() >= kBorder);
  if (inSelection && !(Options() & goEditing) && OleDropSource && clearOfBorders) {
    dragArmed_ = true;
    if (OnClick) OnClick();
    if (OnClickCell) OnClickCell(c.Y, c.X);
    return true;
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
  return false;
}

bool TExtStringGrid::MouseMove(QMouseEvent* e) {
  if (!dragArmed_) return false;
  const QPoint p = e->position().toPoint();
  if (std::abs(p.x() - pressPoint_.x()) <= kDragSlack && std::abs(p.y() - pressPoint_.y()) <= kDragSlack) return true;
  dragArmed_ = false;
  if (!OleDropSource || sizingCol_ >= 0) return false;
  const int real = RealColIndex(pressCell_.X);
  bool allow = true;
  if (OnOleDrag) OnOleDrag(pressCell_.Y, real, Cells(real, pressCell_.Y), allow);
  if (allow) StartOleDrag(pressCell_.X, pressCell_.Y);
  return true;
}

void TExtStringGrid::MouseRelease(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  const TGridCoord c = MouseCoord(p.x(), p.y());
  if (dragArmed_) {
    // An armed drag that never started was a click on a selected cell.
    dragArmed_ = false;
    if (c.X >= 0 && c.Y >= FixedRows()) FocusCell(c.X, c.Y);
  }
  if (c.X < 0) return;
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
  if (doSort) HeaderClickSort(real, e->modifiers());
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
    SetSortColumn(col);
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
