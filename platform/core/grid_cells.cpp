/*
 * Stores a grid as a vector of rows, each holding one entry per column. Reads and writes share one
 * bounds check that looks only at the two counts. Resizing and moving must therefore keep all rows
 * equally long.
 */
#include "platform/core/grid_cells.h"

#include <algorithm>

namespace qx {

namespace {
// Cell returns a reference, so its empty answer needs an object that outlives the call.
const std::string kEmpty;
}

void TGridCells::SetSize(int cols, int rows) {
  cols_ = std::max(0, cols);
  rows_.resize(static_cast<std::size_t>(std::max(0, rows)));
  for (auto& r : rows_) r.resize(static_cast<std::size_t>(cols_));
}

const std::string& TGridCells::Cell(int col, int row) const {
  return Inside(col, row) ? rows_[row][col].Text : kEmpty;
}

void TGridCells::SetCell(int col, int row, std::string text) {
  if (Inside(col, row)) rows_[row][col].Text = std::move(text);
}

void* TGridCells::Object(int col, int row) const { return Inside(col, row) ? rows_[row][col].Object : nullptr; }

void TGridCells::SetObject(int col, int row, void* object) {
  if (Inside(col, row)) rows_[row][col].Object = object;
}

void TGridCells::MoveColumn(int from, int to) {
  if (from < 0 || to < 0 || from >= cols_ || to >= cols_ || from == to) return;
  for (auto& r : rows_) {
    // Moving 1 to 3 turns A B C D into A C D B; moving 3 to 1 turns it into A D B C.
    if (from < to) std::rotate(r.begin() + from, r.begin() + from + 1, r.begin() + to + 1);
    else std::rotate(r.begin() + to, r.begin() + from, r.begin() + from + 1);
  }
}

void TGridCells::MoveRow(int from, int to) {
  const int n = RowCount();
  if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
  if (from < to) std::rotate(rows_.begin() + from, rows_.begin() + from + 1, rows_.begin() + to + 1);
  else std::rotate(rows_.begin() + to, rows_.begin() + from, rows_.begin() + from + 1);
}

void TGridCells::Clear() {
  for (auto& r : rows_)
    for (auto& e : r) e = Entry{};
}

}  // namespace qx
