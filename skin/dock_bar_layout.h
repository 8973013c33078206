// How a dock bar arranges its controls, without windows: the reading order,
// the measures, one row (docked at the top or bottom), one column (docked at
// a side), wrapped rows (floating), the overflow that sets surplus controls
// aside or scrolls them, the shapes a floating bar snaps to and the docked
// thickness.
#pragma once

#include <functional>
#include <vector>

namespace qx {

struct TLayoutRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TLayoutRect&) const = default;
};

struct TLayoutSize {
  int Width = 0, Height = 0;
  bool operator==(const TLayoutSize&) const = default;
};

// One child control of the bar as the layout sees it.
struct TDockItem {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;     // counted only when visible
  bool Separator = false;  // a separator between groups
  bool Horizontal = false;  // a separator lying across (set by the layout)
};

// Orders the indices 0..n-1 with Compare (< 0, 0, > 0): a quicksort on the
// middle element that keeps its indices inside the range whatever Compare
// answers, so a comparison that is not a strict weak ordering still ends in
// a permutation.
void QuickSortIndices(std::vector<int>& order, const std::function<int(int, int)>& compare);

// The largest height of the visible items (0 when none).
int RowHeightOf(const std::vector<TDockItem>& items);
// The reading order: rows from top to bottom (vertical centres closer than
// half a row are one row), left to right within a row.
std::vector<int> SortDockItems(const std::vector<TDockItem>& items);

struct TDockMeasures {
  int RowHeight = 0;
  int MaxWidth = 0;     // widest non-separator, at least the separator size
  int TotalWidth = 0;   // 1 + widths and gaps along a row
  int TotalHeight = 0;  // 1 + heights and gaps down a column
};
TDockMeasures Measure(const std::vector<TDockItem>& items, int spacesSize, int gapSize);

enum class TOverflow { None, Scroll, More };

// A control set aside by the docked layout: where it was put.
struct TSetAside {
  int Index = 0;
  int Left = 0, Top = 0;
};

struct TDockedLayout {
  // The row or column after the overflow buttons took their room.
  TLayoutRect Room;
  // Overflow buttons: their rectangles (empty when everything fits) and
  // whether they are enabled.
  TLayoutRect Back, Forward, More;
  bool BackEnabled = false, ForwardEnabled = false, MoreEnabled = false;
  bool Overflows = false;
  std::vector<TSetAside> Hidden;
  TLayoutSize Measured;
};

struct TDockLayoutParams {
  int SpacesSize = 10;
  int GapSize = 0;
  TOverflow Overflow = TOverflow::None;
  int ScrollOffset = 0;
  static constexpr int ButtonSize = 12;
  static constexpr int AsideDistance = 500;
};

// Lays Items (in Order) out along R: horizontal for a row, else a column.
// With Placing the items' positions (and separators' sizes) are written.
TDockedLayout LayoutDocked(std::vector<TDockItem>& items, const std::vector<int>& order, TLayoutRect r,
                           bool horizontal, const TDockLayoutParams& params, bool placing);

// Wrapped rows for a floating bar; answers the size of the union of cells.
TLayoutSize LayoutWrapped(std::vector<TDockItem>& items, const std::vector<int>& order, TLayoutRect r,
                          const TDockLayoutParams& params, bool placing);

// One shape per number of rows: the narrowest size that still has that many
// rows, from one row to the tallest arrangement.
std::vector<TLayoutSize> FloatShapes(const std::vector<TDockItem>& items, const std::vector<int>& order,
                                     const TDockLayoutParams& params);
// The shape nearest the requested height (when the user drags the top or
// bottom edge) or width; ties keep the shape with fewer rows. No shapes:
// the request stands.
TLayoutSize SnapToShape(const std::vector<TLayoutSize>& shapes, TLayoutSize requested, bool verticalSizing);

// The docked thickness of a bar that sizes itself: the row height and the
// borders, at least 15.
inline constexpr int MinDockSize = 15;
int DockThickness(int rowHeightOrMaxWidth, int borderWidth);

}  // namespace qx
