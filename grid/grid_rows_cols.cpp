// Rows and columns of the grid window inserted, removed, cleared and moved,
// with texts, cell graphics, row heights, column widths, hidden-column flags
// and row marks kept in step.
#include <algorithm>
#include <vector>

#include "grid/ext_string_grid.h"

namespace qx::grid {

namespace {

// The last column's width is put back after the grid's shape changed (the
// stretched column may have taken another).
class TKeepLastWidth {
 public:
  explicit TKeepLastWidth(TExtStringGrid& g) : g_(g), col_(g.ColCount() - 1), width_(g.ColWidths(col_)) {}
  ~TKeepLastWidth() {
    if (col_ >= 0 && col_ < g_.ColCount()) g_.SetColWidths(col_, width_);
  }
  TKeepLastWidth(const TKeepLastWidth&) = delete;
  TKeepLastWidth& operator=(const TKeepLastWidth&) = delete;

 private:
  TExtStringGrid& g_;
  int col_, width_;
};

}  // namespace

void TExtStringGrid::ClearRect(int col1, int row1, int col2, int row2) {
  model_.ClearRect(col1, row1, col2, row2);
  Repaint();
  CellsChanged({col1, row1, col2, row2});
}

void TExtStringGrid::ClearRows(int row, int count) {
  if (RowCount() > 0 && model_.ColCount() > 0 && count > 0) ClearRect(0, row, model_.ColCount() - 1, row + count - 1);
}

void TExtStringGrid::ClearCols(int col, int count) {
  if (RowCount() > 0 && model_.ColCount() > 0 && count > 0) ClearRect(col, 0, col + count - 1, RowCount() - 1);
}

void TExtStringGrid::ClearAll() {
  if (RowCount() > 0 && model_.ColCount() > 0) ClearRect(0, 0, model_.ColCount() - 1, RowCount() - 1);
}

void TExtStringGrid::InsertRows(int index, int count) {
  if (count <= 0 || index < 0 || index > RowCount()) return;
  TKeepLastWidth keep(*this);
  // The model's new rows start empty, their slots holding no graphic that
  // a moved row still owns, graphics on or off.
  model_.InsertRows(index, count);
  SetRowCount(RowCount() + count);
  for (int r = RowCount() - 1; r >= index + count; --r) SetRowHeights(r, RowHeights(r - count));
  for (int r = index; r < index + count; ++r) SetRowHeights(r, DefaultRowHeight());
  ClearRows(index, count);
}

void TExtStringGrid::RemoveRows(int index, int count) {
  if (count <= 0 || index < 0 || index >= RowCount()) return;
  count = std::min(count, RowCount() - index);
  TKeepLastWidth keep(*this);
  const int top = TopRow(), row = Row(), col = Col(), fixedRows = FixedRows();
  // The removed rows' graphics and marks go with them.
  model_.RemoveRows(index, count);
  for (int r = index; r + count < RowCount(); ++r) SetRowHeights(r, RowHeights(r + count));
  TStringGrid::SetRowCount(std::max(RowCount() - count, 1));
  SyncModelShape();
  SizeChanged();
  const int dataEnd = RowCount() - fixedFooters_;  // first footer row
  if (row < dataEnd && row >= fixedRows) {
    FocusCell(col, row);
    SetTopRow(std::min(top, RowCount() - 1));
  } else if (dataEnd - 1 >= fixedRows) {
    FocusCell(col, dataEnd - 1);
  } else {
    HideSelection();
  }
  CellsChanged({0, index, ColCount() - 1, index + count});
  if (TopRow() >= RowCount() - 1 && RowCount() - 1 >= FixedRows()) SetTopRow(RowCount() - 1);
  Repaint();
}

void TExtStringGrid::DropRows(int index, int count) {
  if (count <= 0 || index < 0 || index >= RowCount()) return;
  count = std::min(count, RowCount() - index);
  TKeepLastWidth keep(*this);
  const int top = TopRow(), row = Row(), col = Col();
  // The dropped rows' graphics now belong to the caller (the hidden-row store).
  model_.DropRows(index, count);
  for (int r = index; r + count < RowCount(); ++r) SetRowHeights(r, RowHeights(r + count));
  TStringGrid::SetRowCount(std::max(RowCount() - count, 1));
  SyncModelShape();
  SizeChanged();
  if (row < RowCount()) {
    FocusCell(col, row);
    SetTopRow(std::min(top, RowCount() - 1));
  } else {
    FocusCell(col, FixedRows());
    SetTopRow(FixedRows());
  }
  CellsChanged({0, index, ColCount() - 1, index + count});
}

void TExtStringGrid::RemoveMarkedRows() {
  for (int r = FixedRows(); r < RowCount();) {
    if (model_.RowSelected(r) && RowCount() > 1) RemoveRows(r, 1);
    else ++r;
  }
}

void TExtStringGrid::InsertCols(int index, int count) {
  const int realCount = model_.ColCount();
  if (count <= 0 || index < 0 || index > realCount) return;
  const int shownAt = index < realCount ? DisplayColIndex(index) : ColCount();
  std::vector<bool> visible;
  for (int c = 0; c < realCount; ++c) visible.push_back(ColumnMap.IsVisible(c));
  visible.insert(visible.begin() + index, static_cast<std::size_t>(count), true);
  model_.SetColCount(realCount + count);
  for (int r = 0; r < model_.RowCount(); ++r) {
    for (int c = realCount + count - 1; c >= index + count; --c) {
      model_.Cells(c, r) = std::move(model_.Cells(c - count, r));
      model_.Objects(c, r) = model_.Objects(c - count, r);
    }
    // The new slots hold nothing, graphics on or off: the objects that stood
    // there moved right with their columns.
    for (int c = index; c < index + count; ++c) {
      model_.Cells(c, r).clear();
      model_.Objects(c, r) = nullptr;
    }
  }
  for (int c = 0; c < static_cast<int>(visible.size()); ++c) ColumnMap.SetVisible(c, visible[static_cast<std::size_t>(c)]);
  SetColCount(ColCount() + count);
  for (int c = ColCount() - 1; c >= shownAt + count; --c) SetColWidths(c, ColWidths(c - count));
  for (int c = shownAt; c < shownAt + count && c < ColCount(); ++c) SetColWidths(c, DefaultColWidth());
  ClearCols(index, count);
}

void TExtStringGrid::RemoveCols(int index, int count) {
  const int realCount = model_.ColCount();
  if (count <= 0 || index < 0 || index >= realCount) return;
  count = std::min(count, realCount - index);
  ClearCols(index, count);
  const int shownAt = DisplayColIndex(index);
  std::vector<bool> visible;
  int hiddenGone = 0;
  for (int c = 0; c < realCount; ++c) {
    const bool v = ColumnMap.IsVisible(c);
    if (c >= index && c < index + count) {
      if (!v) ++hiddenGone;
      continue;
    }
    visible.push_back(v);
  }
  // The removed columns move to the end, where the smaller count frees what
  // they still hold.
  for (int r = 0; r < model_.RowCount(); ++r)
    for (int c = index; c + count < realCount; ++c) {
      std::swap(model_.Cells(c, r), model_.Cells(c + count, r));
      std::swap(model_.Objects(c, r), model_.Objects(c + count, r));
    }
  const int shownGone = count - hiddenGone;
  for (int c = shownAt; c + shownGone < ColCount(); ++c) SetColWidths(c, ColWidths(c + shownGone));
  for (int c = 0; c < realCount; ++c) ColumnMap.SetVisible(c, c < static_cast<int>(visible.size()) ? visible[static_cast<std::size_t>(c)] : true);
  model_.SetColCount(realCount - count);
  SetColCount(std::max(ColCount() - shownGone, 1));
  CellsChanged({index, 0, index + count, RowCount() - 1});
}

void TExtStringGrid::ColumnMoved(int from, int to) {
  const int realFrom = RealColIndex(from), realTo = RealColIndex(to);
  model_.MoveColumn(realFrom, realTo);
  if (moving_ != 0) movedThisPress_ = true;
  TStringGrid::ColumnMoved(from, to);
  // The sort column follows its column.
  int sc = SortColumn();
  if (sc == realFrom) sc = realTo;
  else if (realFrom < realTo && sc > realFrom && sc <= realTo) --sc;
  else if (realFrom > realTo && sc >= realTo && sc < realFrom) ++sc;
  if (sc != SortColumn()) SetSortColumn(sc);
}

void TExtStringGrid::RowMoved(int from, int to) {
  // The base grid moved the heights with the row already: every height
  // stays with its row, the ones between included.
  model_.MoveRow(from, to);
  if (moving_ != 0) movedThisPress_ = true;
  TStringGrid::RowMoved(from, to);
}

}  // namespace qx::grid
