// The cells of a string grid without its window: a text and an unowned
// object slot per cell, the grid's size, and column and row moves; plus the
// cell coordinate and cell rectangle the grid and its routines pass around.
#pragma once

#include <string>
#include <vector>

namespace qx {

// A cell: X is the column, Y the row.
struct TGridCoord {
  int X = 0;
  int Y = 0;
  bool operator==(const TGridCoord&) const = default;
};

// A block of cells, all four bounds inclusive.
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

class TGridCells {
 public:
  TGridCells(int cols = 5, int rows = 5) { SetSize(cols, rows); }

  int ColCount() const { return cols_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // New size; cells inside both sizes keep their text and object. Negative
  // counts count as 0.
  void SetSize(int cols, int rows);

  // Cells outside the grid read as empty (no object) and ignore writes.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);
  // Objects are not owned: the grid never frees them.
  void* Object(int col, int row) const;
  void SetObject(int col, int row, void* object);

  // Moves a whole column (or row) from one place to another, the cells
  // between shifting by one; out-of-range indexes do nothing.
  void MoveColumn(int from, int to);
  void MoveRow(int from, int to);
  // Empties every cell (texts and objects).
  void Clear();

 private:
  struct Entry {
    std::string Text;
    void* Object = nullptr;
  };
  bool Inside(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < RowCount(); }
  int cols_ = 0;
  std::vector<std::vector<Entry>> rows_;
};

}  // namespace qx
