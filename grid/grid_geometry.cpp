/*
 * Pure calculations for a grid, plus saving and loading of its column widths. Column indexes are
 * translated between displayed and real order by counting visibility flags. The proportional
 * scroll functions all derive from one page size on a 128-unit scale, so a thumb position
 * converted one way comes back, up to rounding, the other way. Widths go through a single store
 * opener, so saving and loading agree on file and section.
 */
#include "grid/grid_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ini_file.h"
#include "platform/core/registry.h"

namespace qx::grid {

int TColumnMap::RealColIndex(int c) const {
  // With nothing hidden the two orders are the same, so the scan is skipped.
  if (c >= kFlags - 1 || Hidden == 0) return c;
  int seen = 0;
  for (int j = 0; j < kFlags; ++j) {
    if (!Visible[static_cast<std::size_t>(j)]) continue;
    if (seen == c) return j;
    ++seen;
  }
  // Fewer than c + 1 columns are visible, so the first real column stands in.
  return 0;
}

// Subtracts the hidden columns before r: with only column 1 hidden, real 2 gives 1. Hidden column
// 1 also gives 1, the place of the next visible one.
int TColumnMap::DisplColIndex(int r) const {
  int hidden = 0;
  for (int j = 0; j < r && j < kFlags; ++j)
    if (!Visible[static_cast<std::size_t>(j)]) ++hidden;
  return r - hidden;
}

void TColumnMap::SetVisible(int real, bool visible) {
  if (real < 0 || real >= kFlags) return;
  bool& flag = Visible[static_cast<std::size_t>(real)];
  // An unchanged flag must not reach the count below, or Hidden would drift from the flags.
  if (flag == visible) return;
  flag = visible;
  Hidden += visible ? -1 : 1;
}

int StretchedLastColWidth(const std::vector<int>& widths, int gridLineWidth, int clientWidth) {
  if (widths.empty()) return -1;
  if (widths.size() == 1) return clientWidth;
  int sum = 0;
  for (std::size_t i = 0; i + 1 < widths.size(); ++i) sum += widths[i] + gridLineWidth;
  // Widths 50, 60, 70 with line width 1 in 200 give 200 - 112 - 1 = 87; the last column's old
  // width plays no part.
  return sum < clientWidth ? clientWidth - sum - 1 : -1;
}

int ProportionalPage(int visible, int count) {
  if (count <= 0) return 0;
  return static_cast<int>(std::lround(visible * 128.0 / count));
}

int ProportionalReleasePosition(int position, int visible, int count) {
  const int page = ProportionalPage(visible, count);
  // A full page leaves no travel, and the division below would be by zero.
  if (page >= 128) return 0;
  return static_cast<int>(std::lround(position * 127.0 / (128 - page)));
}

int ScrollHintIndex(int position, int count, int visible, int fixed) {
  // Position 0 gives the first index after the fixed ones; 127 gives count - visible.
  return static_cast<int>(std::lround(position * static_cast<double>(count - visible - fixed) / 127.0)) + fixed;
}

TProportionalThumb ProportionalThumb(int position, int visible, int count) {
  TProportionalThumb t;
  t.Page = ProportionalPage(visible, count);
  t.Position = position < t.Min || position > t.Max ? 0 : position;
  return t;
}

int ProportionalTravel(int visible, int count) { return std::max(0, 128 - ProportionalPage(visible, count)); }

int ProportionalThumbPosition(int position, int visible, int count) {
  return static_cast<int>(std::lround(position * ProportionalTravel(visible, count) / 127.0));
}

int OffsetToThumbScale(int offset, int maxOffset) {
  if (maxOffset <= 0) return 0;
  return static_cast<int>(std::lround(offset * 127.0 / maxOffset));
}

int ThumbScaleToOffset(int position, int maxOffset) {
  return static_cast<int>(std::lround(position * static_cast<double>(maxOffset) / 127.0));
}

std::string ScrollHintText(bool rows, int n) { return (rows ? "Row : " : "Col : ") + std::to_string(n); }

std::string HeaderCellText(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
      out += '\r';
      // Steps over the n; a backslash at the very end is kept as it is.
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

namespace {

struct Store {
  TIniFile ini;
  std::string section;
};

Store OpenStore(const TColumnWidthStoreSettings& s) {
  if (s.Location == TColumnSizeLocation::clIniFile) return {TIniFile(s.Key), s.Section};
  const std::string file = s.RegistryFile.empty() ? RegistryFileName() : s.RegistryFile;
  const TRegistry reg(RegRoot::CurrentUser, file);
  return {TIniFile(file), reg.SectionFor(s.Key + "\\" + s.Section)};
}

}  // namespace

void SaveColumnWidths(const TColumnWidthStoreSettings& s, const std::vector<int>& widths) {
  if (s.Key.empty() || s.Section.empty()) return;
  Store st = OpenStore(s);
  for (std::size_t i = 0; i < widths.size(); ++i)
    st.ini.WriteInteger(st.section, "Col" + std::to_string(i), widths[i]);
}

void LoadColumnWidths(const TColumnWidthStoreSettings& s, int colCount, const std::function<void(int, int)>& setWidth) {
  if (s.Key.empty() || s.Section.empty()) return;
  const Store st = OpenStore(s);
  for (int i = 0; i < colCount; ++i) {
    // -1 marks a missing entry, so a stored -1 is skipped too and the column keeps its width.
    const int w = st.ini.ReadInteger(st.section, "Col" + std::to_string(i), -1);
    if (w != -1) setWidth(i, w);
  }
}

}  // namespace qx::grid
