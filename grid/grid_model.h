// The grid's window-free cell model: texts and cell graphics (owned by the
// model), typed reading of cell texts, row insertion, removal and clearing,
// the flags of disjunct row selection, the hidden-row store with node rows,
// and the row filter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx::grid {

class EExtGridError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::uint32_t kNoColor = 0x1FFFFFFF;

// A picture, check box, node or other mark in a cell.
struct TCellGraphic {
  std::uint8_t Kind = 0;  // 0..17; 10 answers "no graphic"
  std::uint8_t VAlign = 0, HAlign = 0;
  std::int32_t Number = 0;
  bool Transparent = false;
  bool State = false;  // checked (4), expanded (8), horizontal (9, 11)
  std::int32_t Mode = 0;
  double Value = 0;
  std::uint32_t Color = kNoColor;
  int PictureWidth = 0, PictureHeight = 0;  // the picture's own size (0, 1, 12, 13)
};

constexpr int kNoGraphicKind = 10;
constexpr int kNodeKind = 8;

// The size a fitted picture (kinds 12 and 13) takes in a cell.
struct TSize {
  int Width = 0, Height = 0;
  bool operator==(const TSize&) const = default;
};
TSize FittedPictureSize(int mode, int w, int h, int cellW, int cellH, int margin);

// A hidden row: its real index and a copy of its cells.
struct TGridItem {
  int Idx = 0;
  std::vector<std::string> Texts;
  std::vector<TCellGraphic*> Objects;  // owned by the store while the row is hidden
  bool Filtered = false;               // taken out by the row filter
};

struct TFilterData {
  int Column = 0;
  std::string Condition;
  bool CaseSensitive = true;
};

class TGridModel {
 public:
  TGridModel(int colCount, int rowCount);
  ~TGridModel();  // frees every cell graphic, shown or hidden
  TGridModel(const TGridModel&) = delete;
  TGridModel& operator=(const TGridModel&) = delete;

  int ColCount() const { return colCount_; }
  int RowCount() const { return static_cast<int>(texts_.size()); }
  void SetRowCount(int n);  // graphics of dropped rows are freed
  void SetColCount(int n);  // graphics of dropped columns are freed
  // Moves a whole column (or row) with its texts and graphics, the ones
  // between shifting by one; out-of-range indexes do nothing.
  void MoveColumn(int from, int to);
  void MoveRow(int from, int to);
  int FixedRows = 1;
  int FixedFooters = 0;
  bool EnableGraphics = false;
  std::string CheckedText = "Y";
  std::string UncheckedText = "N";

  std::string& Cells(int col, int row) { return texts_[Ix(row)][Ix(col)]; }
  const std::string& Cells(int col, int row) const { return texts_[Ix(row)][Ix(col)]; }
  // The cell's object slot; the model owns what it holds.
  TCellGraphic*& Objects(int col, int row) { return objects_[Ix(row)][Ix(col)]; }

  // ---- cell graphics
  TCellGraphic* CellGraphic(int col, int row) const;
  int CellGraphicKind(int col, int row) const;
  // Puts a graphic into the cell (freeing one already there).
  void SetCellGraphic(int col, int row, std::unique_ptr<TCellGraphic> g);
  bool RemoveCellGraphic(int col, int row);
  std::uint32_t GetCellGraphicColor(int col, int row) const;
  bool HasCheckBox(int col, int row) const;
  bool CheckBoxState(int col, int row, bool& checked) const;
  bool ToggleCheckBox(int col, int row);
  TSize CellGraphicSize(int col, int row, int cellW, int cellH) const;

  // ---- typed access
  int CellInteger(int col, int row) const;
  double CellFloat(int col, int row) const;
  void SetCellInteger(int col, int row, int value);

  // ---- disjunct row selection (one flag per row, grown on demand)
  bool RowSelected(int row) const;
  // Raises "Invalid Row accessed" for a row outside the grid.
  void SetRowSelected(int row, bool flag);
  void ClearRowSelect();
  // Marks the data rows within Top..Bottom; with Replace the others are cleared.
  void SelectionToRowSelect(int top, int bottom, bool replace);
  std::function<void(int)> OnRepaintRow;

  // ---- rows
  void ClearRect(int col1, int row1, int col2, int row2);
  void InsertRows(int index, int count);
  void RemoveRows(int index, int count);  // frees the graphics of the removed rows
  void DropRows(int index, int count);    // the removed rows' graphics belong to the caller

  // ---- hidden rows and nodes (real and displayed row indices)
  bool IsHiddenRow(int real) const;
  int DisplayRowIndex(int real) const;
  int RealRowIndex(int displayed) const;
  void HideRows(int first, int last);
  void FilterHideRows(int first, int last);
  void UnHideRows(int first, int last);
  void UnHideAllRows();
  int HiddenRowCount() const { return static_cast<int>(store_.size()); }
  bool IsNodeRow(int displayed) const;
  void ExpandNode(int real);
  void ContractNode(int real);

  // ---- filter
  std::vector<TFilterData> Filter;
  bool RowMatchesFilter(int row) const;
  void ApplyFilter();
  bool FilterActive() const { return filterActive_; }
  void SetFilterActive(bool on);

 private:
  static std::size_t Ix(int i) { return static_cast<std::size_t>(i); }
  void FreeRow(int row);
  void TakeIntoStore(int first, int last, bool filtered);
  void HideRuns(int first, int last, bool filtered);
  int NodeEnd(int displayed) const;
  const TGridItem* StoreItem(int real) const;
  const TCellGraphic* NodeOfReal(int real) const;
  int RealGroupEnd(int real) const;

  int colCount_;
  std::vector<std::vector<std::string>> texts_;
  std::vector<std::vector<TCellGraphic*>> objects_;
  std::vector<TGridItem> store_;
  std::vector<bool> rowSelect_;
  bool filterActive_ = false;
  int filterMarker_ = -1;  // FixedRows when the filter added an empty row
};

}  // namespace qx::grid
