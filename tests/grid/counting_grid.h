// A grid that counts how often each cell was drawn.
#pragma once

#include <QPainter>
#include <map>
#include <utility>

#include "grid/ext_string_grid.h"

namespace qx::grid::testing {

class CountingGrid : public TExtStringGrid {
 public:
  using TExtStringGrid::TExtStringGrid;
  std::map<std::pair<int, int>, int> Drawn;

 protected:
  void DrawCell(QPainter& p, int col, int row, const QRect& r, bool selected, bool focused, bool fixed) override {
    ++Drawn[{col, row}];
    TExtStringGrid::DrawCell(p, col, row, r, selected, focused, fixed);
  }
};

}  // namespace qx::grid::testing
