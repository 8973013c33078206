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

#include "grid/cell_html.h"
#include "grid/int_lists.h"
#include "platform/core/date_time.h"
#include "platform/core/font_metrics_service.h"

namespace qx::grid {

class EExtGridError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::uint32_t kNoColor = 0x1FFFFFFF;

// A picture that a cell graphic holds (kinds 0, 1, 12 and 13): the window
// layer derives its pictures, icons and file pictures from it.
class TCellPicture {
 public:
  virtual ~TCellPicture() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

// A picture, check box, node or other mark in a cell. What it holds besides
// its fields depends on its kind: a picture (Object: 0, 12, 13; Icon: 1,
// freed with the graphic when OwnsObject is set), the captions of a radio
// group (9) or the lines of a comment (16) in Lines, the image indices of
// several images (11), a button's caption (17) and a progress bar's colour
// (15).
struct TCellGraphic {
  TCellGraphic() = default;
  ~TCellGraphic();
  TCellGraphic(const TCellGraphic&) = delete;
  TCellGraphic& operator=(const TCellGraphic&) = delete;

  std::uint8_t Kind = 0;  // 0..17; 10 answers "no graphic"
  std::uint8_t VAlign = 0, HAlign = 0;
  // Image index (3), index offset (7), rows of a node (8), selected radio
  // item (9), margin (12, 13), text colour (15), button size (17: width low,
  // height high 16 bits).
  std::int32_t Number = 0;
  bool Transparent = false;
  bool OwnsObject = false;
  bool State = false;    // checked (4), expanded (8), horizontal (9, 11), own text colours (15)
  std::int32_t Mode = 0;  // angle (6), item count (9), stretch and size mode (12, 13)
  double Value = 0;       // a button's place in its cell after drawing (17)
  std::uint32_t Color = kNoColor;  // the cell's background

  TCellPicture* Object = nullptr;
  TCellPicture* Icon = nullptr;
  std::vector<std::string> Lines;
  TIntList Images;
  std::string Caption;
  std::uint32_t BarColor = kNoColor;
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

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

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

  // The grid's image list as the graphics of kinds 3, 7 and 11 and the
  // sizes see it.
  struct TGridImages {
    bool Assigned = false;
    int Count = 0;
    int Width = 16, Height = 16;
  } GridImages;
  // The grid's font: radio captions are measured in it.
  TFontSpec Font;
  bool AutoNumAlign = false;

  // The grid's virtual operations that its events refine (col, row): may the
  // cell be edited (starting from true), and the cell's alignment.
  std::function<void(int col, int row, bool& canEdit)> CanEditCell;
  std::function<void(int col, int row, TAlignment& alignment)> GetCellAlignment;
  std::function<void(int col, int row)> OnRepaintCell;
  // The cells of a rectangle changed (cleared, or rows removed).
  std::function<void(int col1, int row1, int col2, int row2)> OnCellsChanged;

  // ---- row heights
  int DefaultRowHeight = 21;
  int RowHeight(int row) const;
  void SetRowHeight(int row, int height);

  // ---- cell graphics
  TCellGraphic* CellGraphic(int col, int row) const;
  int CellGraphicKind(int col, int row) const;
  // Puts a graphic into the cell (freeing one already there).
  void SetCellGraphic(int col, int row, std::unique_ptr<TCellGraphic> g);
  bool RemoveCellGraphic(int col, int row);
  std::uint32_t GetCellGraphicColor(int col, int row) const;
  bool HasCheckBox(int col, int row) const;
  bool HasCheckOrRadio(int col, int row) const;
  bool CheckBoxState(int col, int row, bool& checked) const;
  // Flips a check box (kinds 4 and 5); with Ask, CanEditCell must allow it.
  bool ToggleCheckBox(int col, int row, bool ask = false);
  void SetGraphicState(int col, int row, bool state);
  bool HasRadio(int col, int row) const;
  bool RadioIndex(int col, int row, int& index) const;
  bool HasButton(int col, int row) const;
  // The button's rectangle in a cell whose top left corner is given.
  TCellRect ButtonRect(int col, int row, int cellLeft, int cellTop) const;
  // A comment's text without its final line break.
  bool CellComment(int col, int row, std::string& text) const;
  const TIntList* MultiImages(int col, int row) const;
  // What the graphic sort style compares: the picture of kind 0, the icon
  // of kind 1, the number of kind 11, else -1.
  std::int32_t GraphicSortValue(int col, int row) const;
  // The size the graphic needs in a cell of the given size.
  TSize CellGraphicSize(int col, int row, int cellW, int cellH) const;

  // ---- typed access
  int CellInteger(int col, int row) const;
  double CellFloat(int col, int row) const;
  // The short-date reading of the text; the conversion's own error when it is no date.
  TDateTime CellDate(int col, int row) const;
  void SetCellInteger(int col, int row, int value);
  TAlignment CellAlignment(int col, int row) const;

  // ---- disjunct row selection (one flag per row, grown on demand)
  bool RowSelected(int row) const;
  // Raises "Invalid Row accessed" for a row outside the grid.
  void SetRowSelected(int row, bool flag);
  void ClearRowSelect();
  // Marks the data rows within Top..Bottom; with Replace the others are cleared.
  void SelectionToRowSelect(int top, int bottom, bool replace);
  std::function<void(int)> OnRepaintRow;

  // ---- rows
  // Empties the texts; with EnableGraphics the graphics go too.
  void ClearRect(int col1, int row1, int col2, int row2);
  // New rows of the default height with no text and no graphic, graphics on or off.
  void InsertRows(int index, int count);
  // Frees the graphics of the removed rows.
  void RemoveRows(int index, int count);
  // The removed rows' graphics belong to the caller (the hidden-row store).
  void DropRows(int index, int count);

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
  // The question ApplyFilter asks of each row; the grid puts its own
  // (refinable) one in. Without one, RowMatchesFilter.
  std::function<bool(int row)> RowMatches;
  void ApplyFilter();
  bool FilterActive() const { return filterActive_; }
  void SetFilterActive(bool on);

 private:
  static std::size_t Ix(int i) { return static_cast<std::size_t>(i); }
  void FreeRow(int row);
  void EraseRows(int index, int n);
  void TakeIntoStore(int first, int last, bool filtered);
  void HideRuns(int first, int last, bool filtered);
  int NodeEnd(int displayed) const;
  const TGridItem* StoreItem(int real) const;
  const TCellGraphic* NodeOfReal(int real) const;
  int RealGroupEnd(int real) const;

  int colCount_;
  std::vector<std::vector<std::string>> texts_;
  std::vector<std::vector<TCellGraphic*>> objects_;
  std::vector<int> heights_;
  std::vector<TGridItem> store_;
  std::vector<bool> rowSelect_;
  bool filterActive_ = false;
  int filterMarker_ = -1;  // FixedRows when the filter added an empty row
};

}  // namespace qx::grid
