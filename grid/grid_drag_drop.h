// The grid's own drop source and drop target: selected cells dragged out as
// text (whole rows removed after a move when the grid says so), a header
// column dragged as a column, and text, rich text, columns and one CSV or
// spreadsheet file dropped in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/ole_drag_drop.h"

namespace qx::grid {

class TExtStringGrid;

class TGridDropSource : public TGXDropSource {
 public:
  explicit TGridDropSource(TExtStringGrid& grid) : grid_(grid) {}
  // The last effect the feedback named (copy or move).
  TDropEffect LastEffect = deNone;
  void FeedbackGiven(TDropEffect effect) override;
  void DragContinuing() override;

 private:
  TExtStringGrid& grid_;
};

class TGridDropTarget : public TGXDropTarget {
 public:
  explicit TGridDropTarget(TExtStringGrid& grid);
  void TextDropped(QPoint pt, const std::string& text) override;
  void ColumnDropped(QPoint pt, std::int32_t column) override;
  void RichTextDropped(QPoint pt, const std::string& rtf) override;
  void FilesDropped(QPoint pt, const std::vector<std::string>& names) override;
  void DraggedOver(QPoint pt, bool& allowed, std::uint8_t offered) override;
  void DragLeft() override;

 private:
  void HideArrows();
  // Whether a drop of what the drag offers would keep anything in the grid.
  bool WouldStore(std::uint8_t offered);
  TExtStringGrid& grid_;
};

}  // namespace qx::grid
