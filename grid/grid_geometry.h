// The grid's window-free geometry: the map between displayed and real
// columns (257 visibility flags), the fixed-row and fixed-column rules, the
// stretched last column, the proportional scroll-bar thumb and the scroll
// hint's row or column with its text, header texts, and the "Col<i>" column widths kept in an INI file
// or in the registry stand-in.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::grid {

class TColumnMap {
 public:
  static constexpr int kFlags = 257;
  TColumnMap() { Visible.fill(true); }

  // The real column shown at displayed index C.
  int RealColIndex(int c) const;
  // The displayed index of real column R.
  int DisplColIndex(int r) const;
  void SetVisible(int real, bool visible);
  bool IsVisible(int real) const { return real < 0 || real >= kFlags || Visible[static_cast<std::size_t>(real)]; }
  int HiddenCount() const { return Hidden; }

 private:
  std::array<bool, kFlags> Visible{};
  int Hidden = 0;
};

// FixedRows (or FixedCols) as the grid reads it.
inline int FixedCountRead(int base, bool always) { return base == 0 && always ? 1 : base; }
// The fixed rows after RowCount is set (the same for columns).
inline int FixedCountAfterCount(int count, int fixed, bool always) { return count > 1 && always ? 1 : fixed; }
// Whether a cell counts as fixed before the grid's event has its say.
inline bool IsFixedCellRule(int col, int row, int colCount, int rowCount, bool fixedColAlways, bool fixedRowAlways) {
  return (fixedRowAlways && row == 0 && rowCount == 1) || (fixedColAlways && col == 0 && colCount == 1);
}

// The last column's width once stretched into ClientWidth; -1 leaves it alone.
int StretchedLastColWidth(const std::vector<int>& widths, int gridLineWidth, int clientWidth);
// The thumb's page on a 0..127 proportional bar.
int ProportionalPage(int visible, int count);
// The position given to the grid when a proportional horizontal thumb is released.
int ProportionalReleasePosition(int position, int visible, int count);
// The row (or column) a scroll hint names for a thumb position of 0..127.
int ScrollHintIndex(int position, int count, int visible, int fixed);

// The proportional thumb as the bar is set: range 0..127, the page, and the
// position read back (one outside the range counts as 0).
struct TProportionalThumb {
  int Min = 0, Max = 127, Page = 0, Position = 0;
  bool operator==(const TProportionalThumb&) const = default;
};
TProportionalThumb ProportionalThumb(int position, int visible, int count);
// The thumb's travel on a proportional bar: 0 .. 128 - page.
int ProportionalTravel(int visible, int count);
// A 0..127 position as the proportional thumb stands for it (the inverse of
// ProportionalReleasePosition).
int ProportionalThumbPosition(int position, int visible, int count);
// Scroll offsets (rows or columns past the fixed ones, 0..MaxOffset) and
// positions on the 0..127 scale, both ways.
int OffsetToThumbScale(int offset, int maxOffset);
int ThumbScaleToOffset(int position, int maxOffset);

// Which bars show scroll hints.
enum class TScrollHintType { shNone, shVertical, shHorizontal, shBoth };
inline bool ScrollHintShown(TScrollHintType t, bool vertical) {
  return t == TScrollHintType::shBoth ||
         t == (vertical ? TScrollHintType::shVertical : TScrollHintType::shHorizontal);
}

// "Row : n" or "Col : n", the scroll hint's text.
std::string ScrollHintText(bool rows, int n);
// A header line with each backslash-n turned into a carriage return.
std::string HeaderCellText(std::string_view line);

// Where column widths are kept.
enum class TColumnSizeLocation { clRegistry, clIniFile };

struct TColumnWidthStoreSettings {
  std::string Key;      // INI file name, or the registry key path
  std::string Section;
  TColumnSizeLocation Location = TColumnSizeLocation::clRegistry;
  std::string RegistryFile;  // the registry stand-in; empty: the usual one
};

// Writes Col0.. for every width; nothing when Key or Section is empty.
void SaveColumnWidths(const TColumnWidthStoreSettings& s, const std::vector<int>& widths);
// Sets each column whose "Col<i>" the store holds.
void LoadColumnWidths(const TColumnWidthStoreSettings& s, int colCount, const std::function<void(int, int)>& setWidth);

}  // namespace qx::grid
