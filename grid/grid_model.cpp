/*
 * Holds the cells of a grid as parallel row vectors of texts, graphics and heights, and answers
 * questions about them without a window. Callers address displayed rows; a row that is hidden
 * leaves those vectors and waits in store_ under its real index, from which displayed and real
 * indices are converted into each other. Graphics are raw pointers with one owner at a time,
 * either a shown slot or a stored row, so code that shrinks a vector frees or hands over its
 * pointers first. Contracting a node and filtering both go through HideRuns, and rows come back
 * through UnHideRows. Changes are reported through optional callbacks, which are tested before
 * each call.
 */
#include "grid/grid_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/core/number_text.h"

#include "grid/grid_utilities.h"

namespace qx::grid {

// Modes 1 and 3 ignore the picture's proportions once they fit it to the cell, modes 2 and 4 keep
// them, and 3 and 4 leave a picture that already fits at its own size. For example, 200 by 100 in
// a 100 by 100 cell without margin becomes 100 by 100 in mode 3 and 100 by 50 in mode 4.
TSize FittedPictureSize(int mode, int w, int h, int cellW, int cellH, int margin) {
  const auto fit = [&](bool limit) {
    // A zero width or height takes the factor 1, which avoids a division by zero when there is no
    // picture.
    double fx = w <= 0 ? 1.0 : static_cast<double>(cellW - margin) / w;
    double fy = h <= 0 ? 1.0 : static_cast<double>(cellH - margin) / h;
    if (limit) {
      fx = std::min(fx, 1.0);
      fy = std::min(fy, 1.0);
    }
    // The smaller factor decides, so the other side cannot overflow the cell. With factors 0.5
    // across and 1.0 down, the width becomes the cell's and the height is scaled by 0.5.
    if (fx >= fy) return TSize{static_cast<int>(std::lround(w * fy)), cellH};
    return TSize{cellW, static_cast<int>(std::lround(h * fx))};
  };
  switch (mode) {
    case 1: return {cellW - margin, cellH - margin};
    case 2: return fit(false);
    case 3: return w > cellW || h > cellH ? TSize{cellW - margin, cellH - margin} : TSize{w, h};
    case 4: return w > cellW || h > cellH ? fit(true) : TSize{w, h};
    default: return {w, h};
  }
}

TCellGraphic::~TCellGraphic() {
  // One flag covers both pointers, so a picture shared between cells needs it off, and an owning
  // graphic must not hold the same picture in both. Deleting a null pointer does nothing.
  if (!OwnsObject) return;
  delete Object;
  delete Icon;
}

// The column count has to be set before SetRowCount runs, because the new rows are built with that
// width.
TGridModel::TGridModel(int colCount, int rowCount) : colCount_(std::max(colCount, 0)) { SetRowCount(rowCount); }

TGridModel::~TGridModel() {
  // Shown and stored rows are freed separately. No graphic is freed twice, because TakeIntoStore
  // empties the slots of the rows it stores.
  for (int r = 0; r < RowCount(); ++r) FreeRow(r);
  for (TGridItem& item : store_)
    for (TCellGraphic* g : item.Objects) delete g;
}

void TGridModel::FreeRow(int row) {
  for (TCellGraphic*& g : objects_[Ix(row)]) {
    delete g;
    g = nullptr;
  }
}

void TGridModel::SetRowCount(int n) {
  n = std::max(n, 0);
  // The vectors hold raw pointers, so the graphics of dropped rows must be freed before the resize
  // discards them.
  for (int r = n; r < RowCount(); ++r) FreeRow(r);
  texts_.resize(Ix(n), std::vector<std::string>(Ix(colCount_)));
  objects_.resize(Ix(n), std::vector<TCellGraphic*>(Ix(colCount_), nullptr));
  heights_.resize(Ix(n), DefaultRowHeight);
  // The flags are only cut here, never grown. Without the cut, a row added later at the same index
  // would appear selected.
  if (rowSelect_.size() > Ix(n)) rowSelect_.resize(Ix(n));
}

int TGridModel::RowHeight(int row) const {
  return row >= 0 && row < RowCount() ? heights_[Ix(row)] : DefaultRowHeight;
}

void TGridModel::SetRowHeight(int row, int height) {
  if (row >= 0 && row < RowCount()) heights_[Ix(row)] = height;
}

void TGridModel::SetColCount(int n) {
  n = std::max(n, 0);
  for (std::size_t r = 0; r < objects_.size(); ++r) {
    // The old column count is still needed here, which is why colCount_ changes only after the
    // loop. When columns are added, this inner loop does not run.
    for (int c = n; c < colCount_; ++c) delete objects_[r][Ix(c)];
    objects_[r].resize(Ix(n), nullptr);
    texts_[r].resize(Ix(n));
  }
  colCount_ = n;
}

namespace {

// Moves element From to To, the ones between shifting by one.
template <class V>
void MoveWithin(V& v, std::size_t from, std::size_t to) {
  // The rotation covers just the span between the two places. With A B C D, moving 0 to 2 gives B
  // C A D, and moving 2 to 0 gives C A B D. Equal indices leave the order as it is.
  if (from < to) std::rotate(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                             v.begin() + static_cast<std::ptrdiff_t>(to) + 1);
  else if (to < from)
    std::rotate(v.begin() + static_cast<std::ptrdiff_t>(to), v.begin() + static_cast<std::ptrdiff_t>(from),
                v.begin() + static_cast<std::ptrdiff_t>(from) + 1);
}

}  // namespace

void TGridModel::MoveColumn(int from, int to) {
  if (from < 0 || to < 0 || from >= colCount_ || to >= colCount_) return;
  for (std::size_t r = 0; r < texts_.size(); ++r) {
    MoveWithin(texts_[r], Ix(from), Ix(to));
    MoveWithin(objects_[r], Ix(from), Ix(to));
  }
}

void TGridModel::MoveRow(int from, int to) {
  if (from < 0 || to < 0 || from >= RowCount() || to >= RowCount()) return;
  MoveWithin(texts_, Ix(from), Ix(to));
  MoveWithin(objects_, Ix(from), Ix(to));
}

// ---- cell graphics ----------------------------------------------------------

TCellGraphic* TGridModel::CellGraphic(int col, int row) const {
  // With graphics off, the queries built on this method see an empty cell even though the slots
  // keep their objects. The indices are not checked, so they must lie inside the grid.
  if (!EnableGraphics) return nullptr;
  return objects_[Ix(row)][Ix(col)];
}

int TGridModel::CellGraphicKind(int col, int row) const {
  const TCellGraphic* g = CellGraphic(col, row);
  return g ? g->Kind : kNoGraphicKind;
}

void TGridModel::SetCellGraphic(int col, int row, std::unique_ptr<TCellGraphic> g) {
  // Writes to the slot directly, so it works with graphics switched off too. A null argument
  // simply empties the cell.
  TCellGraphic*& slot = Objects(col, row);
  delete slot;
  slot = g.release();
}

bool TGridModel::RemoveCellGraphic(int col, int row) {
  TCellGraphic*& slot = Objects(col, row);
  if (!slot) return false;
  delete slot;
  slot = nullptr;
  return true;
}

std::uint32_t TGridModel::GetCellGraphicColor(int col, int row) const {
  const TCellGraphic* g = CellGraphic(col, row);
  return g ? g->Color : kNoColor;
}

bool TGridModel::HasCheckBox(int col, int row) const {
  const int k = CellGraphicKind(col, row);
  return k == 4 || k == 5;
}

// Kind 4 keeps its state in the graphic, while kind 5 derives it from the cell text, where only an
// exact match with CheckedText counts as checked. When the result is false, the output argument is
// left unchanged.
bool TGridModel::CheckBoxState(int col, int row, bool& checked) const {
  const TCellGraphic* g = CellGraphic(col, row);
  if (!g) return false;
  if (g->Kind == 4) {
    checked = g->State;
    return true;
  }
  if (g->Kind == 5) {
    checked = Cells(col, row) == CheckedText;
    return true;
  }
  return false;
}

bool TGridModel::HasCheckOrRadio(int col, int row) const {
  const int k = CellGraphicKind(col, row);
  return k == 4 || k == 5 || k == 9;
}

bool TGridModel::ToggleCheckBox(int col, int row, bool ask) {
  TCellGraphic* g = CellGraphic(col, row);
  if (!g || (g->Kind != 4 && g->Kind != 5)) return false;
  // MousePress asks for permission itself before it toggles, so it leaves this argument off.
  // Without a CanEditCell callback the answer stays yes.
  if (ask) {
    bool allowed = true;
    if (CanEditCell) CanEditCell(col, row, allowed);
    if (!allowed) return false;
  }
  // For kind 5, a text that is neither of the two values counts as unchecked, so the first toggle
  // writes CheckedText.
  if (g->Kind == 4) g->State = !g->State;
  else Cells(col, row) = Cells(col, row) == CheckedText ? UncheckedText : CheckedText;
  if (OnRepaintCell) OnRepaintCell(col, row);
  return true;
}

void TGridModel::SetGraphicState(int col, int row, bool state) {
  TCellGraphic* g = CellGraphic(col, row);
  if (!g) return;
  g->State = state;
  if (OnRepaintCell) OnRepaintCell(col, row);
}

bool TGridModel::HasRadio(int col, int row) const { return CellGraphicKind(col, row) == 9; }

bool TGridModel::RadioIndex(int col, int row, int& index) const {
  const TCellGraphic* g = CellGraphic(col, row);
  if (!g || g->Kind != 9) return false;
  // The index can be -1: RadioPress then writes the chosen caption into the cell text instead of
  // storing a number.
  index = g->Number;
  return true;
}

bool TGridModel::HasButton(int col, int row) const { return CellGraphicKind(col, row) == 17; }

TCellRect TGridModel::ButtonRect(int col, int row, int cellLeft, int cellTop) const {
  const TCellGraphic* g = CellGraphic(col, row);
  if (!g || g->Kind != 17) return {};
  // The place is packed into a double, x in the low 16 bits and y in the next 16, and is rounded
  // back to an integer before the bits are split. A value of 196613 is 3 * 65536 + 5, so the
  // button starts 5 pixels right and 3 down.
  const long long place = std::llround(g->Value);
  const int left = cellLeft + static_cast<int>(place & 0xFFFF);
  const int top = cellTop + static_cast<int>((place >> 16) & 0xFFFF);
  // The size is packed the same way: 1310780 is 20 * 65536 + 60, a button 60 wide and 20 high.
  // Right and bottom are exclusive, as the hit test in MousePress expects.
  return {left, top, left + (g->Number & 0xFFFF), top + ((g->Number >> 16) & 0xFFFF)};
}

bool TGridModel::CellComment(int col, int row, std::string& text) const {
  const TCellGraphic* g = CellGraphic(col, row);
  // On this early return the caller's text keeps its old content, so a caller that tests the text
  // must clear it first, as CellHint does.
  if (!g || g->Kind != 16) return false;
  // The list's text ends every line with a line break; the last one goes.
  text.clear();
  for (std::size_t i = 0; i < g->Lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += g->Lines[i];
  }
  return true;
}

const TIntList* TGridModel::MultiImages(int col, int row) const {
  const TCellGraphic* g = CellGraphic(col, row);
  // The pointer leads into the graphic itself and is valid only as long as that graphic exists.
  return g && g->Kind == 11 ? &g->Images : nullptr;
}

std::int32_t TGridModel::GraphicSortValue(int col, int row) const {
  const TCellGraphic* g = CellGraphic(col, row);
  if (!g) return -1;
  // Pictures are compared by the low 32 bits of their address. Cells sharing a picture get equal
  // values, but the order between different pictures says nothing about their content.
  const auto ref = [](const void* p) { return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p)); };
  switch (g->Kind) {
    case 0: return ref(g->Object);
    case 1: return ref(g->Icon);
    case 11: return g->Number;
    default: return -1;
  }
}

TSize TGridModel::CellGraphicSize(int col, int row, int cellW, int cellH) const {
  const TCellGraphic* g = CellGraphic(col, row);
  if (!g) return {};
  // A picture adds to the needed width only when it stands beside the text or the cell has no
  // text; otherwise its width counts as 0 and only its height matters.
  const bool beside = g->HAlign == 3 || g->HAlign == 4 || Cells(col, row).empty();
  switch (g->Kind) {
    case 0:
    case 1: {
      const TCellPicture* pic = g->Kind == 0 ? g->Object : g->Icon;
      if (!pic) return {};
      return {beside ? pic->Width() : 0, pic->Height()};
    }
    case 3:
      if (!GridImages.Assigned) return {};
      return {beside ? GridImages.Width : 0, GridImages.Height};
    case 4:
    case 5: return {15, 15};
    case 9: {
      TFontMetricsService& fm = FontMetricsService();
      const int gh = fm.Metrics(Font).Height;
      // The 12 pixels per item must agree with kRadioStep, by which RadioPress finds the item
      // under the mouse. Captions 30 and 50 wide in a font 16 high need 104 by 16 side by side, or
      // 62 by 32 one under the other.
      if (g->State) {
        int w = 0;
        for (const std::string& c : g->Lines) w += fm.TextWidth(Font, c, 0) + 12;
        return {w, gh};
      }
      int w = 0;
      for (const std::string& c : g->Lines) w = std::max(w, fm.TextWidth(Font, c, 0));
      return {w + 12, gh * static_cast<int>(g->Lines.size())};
    }
    case 11: {
      if (!GridImages.Assigned) return {};
      const int n = g->Images.Count();
      if (g->State) return {GridImages.Width * n, GridImages.Height};
      return {GridImages.Width, GridImages.Height * n};
    }
    case 12:
    case 13: {
      const TCellPicture* pic = g->Object;
      return FittedPictureSize(g->Mode, pic ? pic->Width() : 0, pic ? pic->Height() : 0, cellW, cellH, g->Number);
    }
    case 17: return {g->Number & 0xFFFF, (g->Number >> 16) & 0xFFFF};
    default: return {};
  }
}

// ---- typed access -----------------------------------------------------------

int TGridModel::CellInteger(int col, int row) const {
  const std::string& s = Cells(col, row);
  // An empty cell reads as 0 instead of raising an error.
  const std::string_view t = s.empty() ? std::string_view("0") : std::string_view(s);
  int v = 0;
  const char* b = t.data();
  // std::from_chars does not accept a leading plus sign, so it is skipped here; a plus sign alone
  // still fails.
  if (!t.empty() && t[0] == '+') ++b;
  const auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
  // The whole text must be consumed, so "12 " and "12a" are refused, and a number too large for
  // int is refused through the error code.
  if (ec != std::errc() || p != t.data() + t.size() || b == p) throw EExtGridError("Cell does not contain integer value");
  return v;
}

double TGridModel::CellFloat(int col, int row) const {
  const std::string& s = Cells(col, row);
  const std::string t = s.empty() ? std::string("0") : ExtractNumericText(s);
  double v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Only an empty cell reads as 0. A cell with text from which no numeric text can be extracted
  // raises the error.
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) throw EExtGridError("Cell does not contain a float value");
  return v;
}

TDateTime TGridModel::CellDate(int col, int row) const {
  const std::string& s = Cells(col, row);
  TDateTime d = 0;
  if (!TryStrToDate(s, d)) throw EConvertError("'" + s + "' is not a valid date");
  return d;
}

void TGridModel::SetCellInteger(int col, int row, int value) { Cells(col, row) = std::to_string(value); }

TAlignment TGridModel::CellAlignment(int col, int row) const {
  TAlignment a = TAlignment::taLeftJustify;
  if (AutoNumAlign && NumberKind(Cells(col, row)) != 2) a = TAlignment::taRightJustify;
  // The callback receives the alignment chosen so far and has the last word.
  if (GetCellAlignment) GetCellAlignment(col, row, a);
  return a;
}

// ---- disjunct row selection -------------------------------------------------

bool TGridModel::RowSelected(int row) const {
  // The flag vector may be shorter than the grid; rows beyond its end count as not selected.
  return row >= 0 && Ix(row) < rowSelect_.size() && rowSelect_[Ix(row)];
}

void TGridModel::SetRowSelected(int row, bool flag) {
  if (row < 0 || row >= RowCount()) throw EExtGridError("Invalid Row accessed");
  if (Ix(row) >= rowSelect_.size()) rowSelect_.resize(Ix(row) + 1, false);
  // The old flag is compared before it is overwritten, so a row is repainted only when its state
  // really changes.
  const bool changed = rowSelect_[Ix(row)] != flag;
  rowSelect_[Ix(row)] = flag;
  if (changed && OnRepaintRow) OnRepaintRow(row);
}

void TGridModel::ClearRowSelect() {
  for (std::size_t r = 0; r < rowSelect_.size(); ++r)
    if (rowSelect_[r]) {
      rowSelect_[r] = false;
      if (OnRepaintRow) OnRepaintRow(static_cast<int>(r));
    }
}

void TGridModel::SelectionToRowSelect(int top, int bottom, bool replace) {
  // Fixed rows at the top are never marked. With top 2, bottom 3 and replace set, rows 2 and 3 are
  // marked and the rest from FixedRows on are cleared; without replace, the others keep their
  // flags.
  for (int r = FixedRows; r < RowCount(); ++r) {
    const bool inside = r >= top && r <= bottom;
    if (replace || inside) SetRowSelected(r, inside);
  }
}

// ---- rows -------------------------------------------------------------------

void TGridModel::ClearRect(int col1, int row1, int col2, int row2) {
  for (int r = std::max(row1, 0); r <= row2 && r < RowCount(); ++r)
    for (int c = std::max(col1, 0); c <= col2 && c < colCount_; ++c) {
      Cells(c, r).clear();
      if (EnableGraphics) RemoveCellGraphic(c, r);
    }
  if (OnCellsChanged) OnCellsChanged(col1, row1, col2, row2);
}

void TGridModel::InsertRows(int index, int count) {
  // An index equal to the row count is allowed and appends.
  if (count <= 0 || index < 0 || index > RowCount()) return;
  // New rows start empty whether or not graphics are on: the objects that
  // stood there moved down with their rows, and a slot left holding one
  // would free it a second time later.
  const auto at = static_cast<std::ptrdiff_t>(index);
  texts_.insert(texts_.begin() + at, Ix(count), std::vector<std::string>(Ix(colCount_)));
  objects_.insert(objects_.begin() + at, Ix(count), std::vector<TCellGraphic*>(Ix(colCount_), nullptr));
  heights_.insert(heights_.begin() + at, Ix(count), DefaultRowHeight);
  // Flags below the insertion point must move down with their rows. If the vector ends before it,
  // there is nothing to move and the new rows already count as unselected.
  if (Ix(index) < rowSelect_.size()) rowSelect_.insert(rowSelect_.begin() + at, Ix(count), false);
}

void TGridModel::RemoveRows(int index, int count) {
  if (count <= 0 || index < 0 || index >= RowCount()) return;
  const int n = std::min(count, RowCount() - index);
  // The removed rows' graphics go with them: nothing else holds them.
  for (int i = 0; i < n; ++i) FreeRow(index + i);
  EraseRows(index, n);
  if (OnCellsChanged) OnCellsChanged(0, index, colCount_ - 1, index + count);
}

void TGridModel::DropRows(int index, int count) {
  if (count <= 0 || index < 0 || index >= RowCount()) return;
  EraseRows(index, std::min(count, RowCount() - index));
  if (OnCellsChanged) OnCellsChanged(0, index, colCount_ - 1, index + count);
}

// The caller must have clipped n to the grid and settled who owns the graphics, since erasing the
// slots frees nothing. The selection flags are clipped separately because their vector can be
// shorter.
void TGridModel::EraseRows(int index, int n) {
  const auto a = static_cast<std::ptrdiff_t>(index), b = static_cast<std::ptrdiff_t>(index + n);
  texts_.erase(texts_.begin() + a, texts_.begin() + b);
  objects_.erase(objects_.begin() + a, objects_.begin() + b);
  heights_.erase(heights_.begin() + a, heights_.begin() + b);
  if (Ix(index) < rowSelect_.size())
    rowSelect_.erase(rowSelect_.begin() + a, rowSelect_.begin() + std::min(b, static_cast<std::ptrdiff_t>(rowSelect_.size())));
}

// ---- hidden rows ------------------------------------------------------------

bool TGridModel::IsHiddenRow(int real) const {
  return std::any_of(store_.begin(), store_.end(), [&](const TGridItem& i) { return i.Idx == real; });
}

int TGridModel::DisplayRowIndex(int real) const {
  // Each hidden row below the given one moves it up by one place. With rows 3 and 4 hidden, real
  // row 6 is displayed at 4. For a hidden row the result is the place where it would reappear.
  const auto below = std::count_if(store_.begin(), store_.end(), [&](const TGridItem& i) { return i.Idx < real; });
  return real - static_cast<int>(below);
}

// The inverse of DisplayRowIndex, found by counting the visible rows: with 3 and 4 hidden,
// displayed row 3 is real row 5. The argument must not be negative. Passing RowCount gives the
// index just past the last real row, which ContractNode uses when a group reaches the end.
int TGridModel::RealRowIndex(int displayed) const {
  int seen = 0;
  for (int r = 0;; ++r) {
    if (IsHiddenRow(r)) continue;
    if (seen == displayed) return r;
    ++seen;
  }
}

void TGridModel::TakeIntoStore(int first, int last, bool filtered) {
  const int p = DisplayRowIndex(first);
  for (int r = first; r <= last; ++r) {
    const int d = p + (r - first);
    if (d >= RowCount()) break;
    TGridItem item;
    item.Idx = r;
    item.Filtered = filtered;
    item.Texts = texts_[Ix(d)];
    item.Objects = objects_[Ix(d)];
    // The store now holds the row's graphics.
    std::fill(objects_[Ix(d)].begin(), objects_[Ix(d)].end(), nullptr);
    store_.push_back(std::move(item));
  }
}

void TGridModel::HideRows(int first, int last) { HideRuns(first, last, false); }

void TGridModel::FilterHideRows(int first, int last) { HideRuns(first, last, true); }

// Rows of the range that are hidden already stay in the store as they are;
// each run of shown rows between them is taken out.
void TGridModel::HideRuns(int first, int last, bool filtered) {
  // A range whose first row is already hidden is left alone entirely, even if later rows in it are
  // visible.
  if (first > last || IsHiddenRow(first)) return;
  for (int r = first; r <= last;) {
    if (IsHiddenRow(r)) {
      ++r;
      continue;
    }
    const int s = r;
    while (r <= last && !IsHiddenRow(r)) ++r;
    // The place is worked out anew for each run, because rows stored before it have shifted the
    // display. Hiding 2 to 6 while 4 is hidden first takes displayed rows 2 and 3, and then real
    // rows 5 and 6 are found at displayed place 2 again.
    const int p = DisplayRowIndex(s);
    const int n = std::min(r - s, RowCount() - p);
    if (n <= 0) return;
    TakeIntoStore(s, s + n - 1, filtered);
    // The store must be filled before this step, as the rows' texts are lost here. RemoveRows
    // finds only null slots by now, so both branches leave the stored graphics alive.
    if (filtered) DropRows(p, n);
    else RemoveRows(p, n);
  }
}

void TGridModel::UnHideRows(int first, int last) {
  if (!IsHiddenRow(first)) return;
  // Works only if the first row is hidden; visible rows further on in the range are allowed.
  const int p = DisplayRowIndex(first);
  std::vector<TGridItem> shown;
  for (auto it = store_.begin(); it != store_.end();) {
    if (it->Idx >= first && it->Idx <= last) {
      shown.push_back(std::move(*it));
      it = store_.erase(it);
    } else {
      ++it;
    }
  }
  if (shown.empty()) return;
  // Ascending order matters: DisplayRowIndex counts only rows still in the store, so the lower
  // rows of the range must already be back in the grid when a higher one is placed.
  std::sort(shown.begin(), shown.end(), [](const TGridItem& a, const TGridItem& b) { return a.Idx < b.Idx; });
  // Each shown row goes to its displayed place, in real-index order, so
  // rows of the range that stay visible keep their place between them.
  for (TGridItem& item : shown) {
    const int d = DisplayRowIndex(item.Idx);
    // The upper limit turns a place beyond the current end into an append. InsertRows adds one
    // row, so the limit of RowCount() - 1 below names the same place.
    InsertRows(std::min(std::max(d, p), RowCount()), 1);
    const int at = std::min(std::max(d, p), RowCount() - 1);
    texts_[Ix(at)] = std::move(item.Texts);
    objects_[Ix(at)] = std::move(item.Objects);
  }
}

void TGridModel::UnHideAllRows() {
  while (!store_.empty()) {
    // The store is in order of hiding, not of index, so only neighbours with consecutive indices
    // are joined into one call. The first row of each call is hidden, so each pass removes at
    // least one item and the loop ends.
    std::size_t end = 1;
    while (end < store_.size() && store_[end].Idx == store_[end - 1].Idx + 1) ++end;
    UnHideRows(store_[0].Idx, store_[end - 1].Idx);
  }
}

bool TGridModel::IsNodeRow(int displayed) const {
  if (displayed < 0 || displayed >= RowCount() || colCount_ == 0) return false;
  const TCellGraphic* g = objects_[Ix(displayed)][0];
  return EnableGraphics && g && g->Kind == kNodeKind;
}

int TGridModel::NodeEnd(int displayed) const {
  const TCellGraphic* g = objects_[Ix(displayed)][0];
  // A positive Number counts the node row itself, so a node at 4 with Number 3 ends at 7 and
  // covers rows 5 and 6. Otherwise the group runs to the next node row or the end of the grid. The
  // caller must have checked that this is a node row.
  if (g->Number > 0) return displayed + g->Number;
  for (int d = displayed + 1; d < RowCount(); ++d)
    if (IsNodeRow(d)) return d;
  return RowCount();
}

void TGridModel::ContractNode(int real) {
  const int d = DisplayRowIndex(real);
  if (!IsNodeRow(d) || !objects_[Ix(d)][0]->State) return;
  objects_[Ix(d)][0]->State = false;
  const int e = NodeEnd(d);
  HideRows(RealRowIndex(d) + 1, RealRowIndex(e) - 1);
}

// The pointer leads into store_ and must not be used after rows are hidden or shown again.
const TGridItem* TGridModel::StoreItem(int real) const {
  const auto it = std::find_if(store_.begin(), store_.end(), [&](const TGridItem& i) { return i.Idx == real; });
  return it == store_.end() ? nullptr : &*it;
}

// Finds the node graphic of a row whether it is shown or hidden, which ExpandNode needs because
// nested nodes are themselves in the store.
const TCellGraphic* TGridModel::NodeOfReal(int real) const {
  if (!EnableGraphics || colCount_ == 0) return nullptr;
  const TCellGraphic* g = nullptr;
  if (const TGridItem* item = StoreItem(real)) {
    g = item->Objects.empty() ? nullptr : item->Objects[0];
  } else {
    const int d = DisplayRowIndex(real);
    if (d >= 0 && d < RowCount()) g = objects_[Ix(d)][0];
  }
  return g && g->Kind == kNodeKind ? g : nullptr;
}

int TGridModel::RealGroupEnd(int real) const {
  const int total = RowCount() + static_cast<int>(store_.size());
  const TCellGraphic* g = NodeOfReal(real);
  if (g && g->Number > 0) return std::min(real + g->Number, total);
  int r = real + 1;
  while (r < total && !NodeOfReal(r)) ++r;
  return r;
}

void TGridModel::ExpandNode(int real) {
  const int d = DisplayRowIndex(real);
  // A hidden row must be ruled out, as its display index belongs to a different row that is
  // visible.
  if (IsHiddenRow(real) || !IsNodeRow(d) || objects_[Ix(d)][0]->State) return;
  objects_[Ix(d)][0]->State = true;
  // The group is counted in real rows. Rows that the filter took out, and
  // the rows of a contracted node inside the group, stay hidden.
  const int end = RealGroupEnd(real);
  // The rows are collected first because UnHideRows erases from store_, which would invalidate the
  // item and node pointers used in this scan.
  std::vector<int> show;
  for (int r = real + 1; r < end; ++r) {
    const TGridItem* item = StoreItem(r);
    if (item && !item->Filtered) show.push_back(r);
    // Skips the inside of a contracted nested node. With the outer node at 1 ending at 7 and a
    // contracted node at 3 with Number 3, rows 2 and 3 are collected, r jumps to 5, and the loop
    // goes on with 6.
    if (const TCellGraphic* g = NodeOfReal(r); g && !g->State) r = RealGroupEnd(r) - 1;
  }
  for (std::size_t i = 0; i < show.size();) {
    std::size_t j = i + 1;
    while (j < show.size() && show[j] == show[j - 1] + 1) ++j;
    UnHideRows(show[i], show[j - 1]);
    i = j;
  }
}

// ---- filter -----------------------------------------------------------------

bool TGridModel::RowMatchesFilter(int row) const {
  // All conditions must hold, so an empty filter accepts each row. A column outside the grid is
  // judged as empty text.
  for (const TFilterData& f : Filter) {
    const std::string text = f.Column >= 0 && f.Column < colCount_ ? Cells(f.Column, row) : std::string();
    if (!MatchFilter(f.Condition, text, f.CaseSensitive)) return false;
  }
  return true;
}

void TGridModel::ApplyFilter() {
  int d = FixedRows;
  int runFirst = -1, runLast = -1, runPos = -1;
  while (d < RowCount() - FixedFooters) {
    // Rejected rows are gathered into a run and hidden together once a matching row follows.
    // Already hidden rows inside the run's real range are skipped by HideRuns.
    if (!(RowMatches ? RowMatches(d) : RowMatchesFilter(d))) {
      const int real = RealRowIndex(d);
      if (runFirst < 0) {
        runFirst = runLast = real;
        runPos = d;
      } else {
        runLast = real;
      }
      ++d;
    } else if (runFirst >= 0) {
      FilterHideRows(runFirst, runLast);
      runFirst = -1;
      // After the run is taken out, the matching row just tested has moved up to runPos, so the
      // scan goes on behind it. If 2 and 3 fail and 4 matches, old row 4 is now at 2 and the next
      // test is at 3.
      d = runPos + 1;
    } else {
      ++d;
    }
  }
  if (runFirst >= 0) FilterHideRows(runFirst, runLast);
}

void TGridModel::SetFilterActive(bool on) {
  if (on == filterActive_) return;
  filterActive_ = on;
  if (on) {
    const int fixed = FixedRows;
    ApplyFilter();
    // If no data row is left, one empty row is added, and the marker records that it must be taken
    // away again.
    if (RowCount() == FixedRows + FixedFooters) {
      SetRowCount(RowCount() + 1);
      FixedRows = fixed;
      filterMarker_ = fixed;
    } else {
      filterMarker_ = -1;
    }
  } else {
    // The added row is the last one, so it has to be removed before the hidden rows return and
    // change the count. The marker keeps a single genuine match from being dropped instead.
    if (RowCount() - FixedRows - FixedFooters == 1 && filterMarker_ >= 0) SetRowCount(RowCount() - 1);
    const int fixed = FixedRows;
    // This brings back all stored rows, including those hidden by HideRows or by contracting a
    // node.
    UnHideAllRows();
    FixedRows = fixed;
    filterMarker_ = -1;
  }
}

}  // namespace qx::grid
