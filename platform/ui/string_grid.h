#pragma once
// The base string grid: a grid of text cells with an unowned object slot
// each, fixed rows and columns at the top and left, column widths and row
// heights, a current cell with range selection, keys, scrolling, sizing and
// moving of columns and rows with the mouse, and the in-place editor with
// its protocol (CanEditShow, SelectCell, GetEditText, SetEditText). The
// cells themselves live in TGridCells (platform/core), without a window.

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QScrollBar>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/grid_cells.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"

namespace qx {

enum TGridOption : std::uint32_t {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goDrawFocusSelected = 1u << 5,
  goRowSizing = 1u << 6,
  goColSizing = 1u << 7,
  goRowMoving = 1u << 8,
  goColMoving = 1u << 9,
  goEditing = 1u << 10,
  goTabs = 1u << 11,
  goRowSelect = 1u << 12,
  goAlwaysShowEditor = 1u << 13,
  goThumbTracking = 1u << 14,
};
using TGridOptions = std::uint32_t;
inline constexpr TGridOptions kDefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

class TStringGrid;

// The in-place editor: a line edit over the current cell. The grid reads
// and writes its text through the three operations below, which an editor
// that shows its text otherwise (on several lines) refines.
class TInplaceEdit : public QLineEdit {
 public:
  explicit TInplaceEdit(TStringGrid* grid);
  virtual QString EditorText() const { return text(); }
  virtual void SetEditorText(const QString& text) { setText(text); }
  virtual void SelectEditorText() { selectAll(); }
  // The cell's edit mask (empty: none); kept when it is the one set already.
  void SetEditorMask(const QString& mask) {
    if (mask == mask_ && inputMask().isEmpty() == mask.isEmpty()) return;
    mask_ = mask;
    setInputMask(mask);
  }
  // The keys an editor hands to the grid: they end or leave the edit.
  static bool LeavesTheCell(int key);

 protected:
  // Tab and Shift+Tab go to the grid as the other keys that leave the cell
  // do, before the window would move the focus on with the edit left open.
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TStringGrid* grid_;
  QString mask_;
};

class TStringGrid : public TControlOf<QAbstractScrollArea> {
 public:
  explicit TStringGrid(QWidget* parent);
  ~TStringGrid() override;

  // ---- size and cells ----
  int ColCount() const { return cells_.ColCount(); }
  int RowCount() const { return cells_.RowCount(); }
  void SetColCount(int n);
  void SetRowCount(int n);
  int FixedCols() const { return fixedCols_; }
  int FixedRows() const { return fixedRows_; }
  void SetFixedCols(int n);
  void SetFixedRows(int n);
  // A derived grid may keep the texts elsewhere.
  virtual std::string Cells(int col, int row) const { return cells_.Cell(col, row); }
  virtual void SetCells(int col, int row, const std::string& text);
  void* Objects(int col, int row) const { return cells_.Object(col, row); }
  void SetObjects(int col, int row, void* object) { cells_.SetObject(col, row, object); }
  // Empties every cell; the size stays.
  void ClearCells();
  const TGridCells& CellStore() const { return cells_; }

  // ---- sizes ----
  int DefaultColWidth() const { return defaultColWidth_; }
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultColWidth(int w);
  void SetDefaultRowHeight(int h);
  int ColWidths(int col) const;
  int RowHeights(int row) const;
  void SetColWidths(int col, int w);
  void SetRowHeights(int row, int h);
  int GridLineWidth() const { return 1; }

  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions o);

  // ---- current cell, selection, scrolling ----
  int Col() const { return current_.X; }
  int Row() const { return current_.Y; }
  // Moves the current cell there when SelectCell allows it (the selection
  // collapses to it); false when refused or outside the movable cells.
  bool FocusCell(int col, int row, bool extendSelection = false);
  void SetCol(int col) { FocusCell(col, Row()); }
  void SetRow(int row) { FocusCell(Col(), row); }
  TGridRect Selection() const;
  void SetSelection(const TGridRect& r);
  int TopRow() const { return topRow_; }
  int LeftCol() const { return leftCol_; }
  void SetTopRow(int r);
  void SetLeftCol(int c);
  // Whole scrollable rows and columns the window shows.
  int VisibleRowCount() const;
  int VisibleColCount() const;
  // The cell under a point of the cell area; (-1, -1) outside every cell.
  TGridCoord MouseCoord(int x, int y) const;
  // The cell's rectangle in the cell area (empty when not shown).
  QRect CellRect(int col, int row) const;
  // How a cell is drawn: in the fixed rows or columns, the current cell, and
  // inside the selection (the current cell only with goDrawFocusSelected or
  // goRowSelect).
  void CellDrawState(int col, int row, bool& selected, bool& focused, bool& fixed) const;

  // ---- the in-place editor ----
  bool EditorMode() const;
  void ShowEditor();
  void HideEditor();
  // The editor, created on first use.
  QLineEdit* InplaceEditor();
  // Makes the in-place editor; a derived grid may give its own.
  virtual TInplaceEdit* CreateEditor();

  // ---- what a derived grid refines ----
  virtual bool CanEditShow() const;
  virtual bool SelectCell(int col, int row);
  virtual std::string GetEditText(int col, int row);
  // The edit mask of a cell's editor (empty: none), from OnGetEditMask.
  virtual std::string GetEditMask(int col, int row);
  virtual void SetEditText(int col, int row, const std::string& value);
  // Moves a column (row) with its cells and width (height), as the mouse
  // does, and tells ColumnMoved (RowMoved).
  void MoveColumn(int from, int to);
  void MoveRow(int from, int to);
  virtual void ColumnMoved(int from, int to);
  virtual void RowMoved(int from, int to);
  virtual void ColWidthsChanged() {}
  virtual void RowHeightsChanged() {}
  virtual void TopLeftChanged();
  // The cells Tab goes round under goTabs: along a row, on to the next
  // row's first (Shift+Tab: the previous row's last), from the last row to
  // the first. The default: every cell past the fixed rows and columns.
  virtual TGridRect TabRange() const;
  // Whether the focused cell gets the dotted focus outline.
  virtual bool DrawsFocusRect(int col, int row) const {
    (void)col;
    (void)row;
    return true;
  }
  // Paints one cell; the default draws its text.
  virtual void DrawCell(QPainter& p, int col, int row, const QRect& r, bool selected, bool focused, bool fixed);

  // ---- events ----
  std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
  std::function<void(int col, int row, const std::string& value)> OnSetEditText;
  // The in-place editor of a cell was put away (the editing of it ended).
  std::function<void(int col, int row)> OnEditDone;
  std::function<void(int col, int row, std::string& value)> OnGetEditText;
  std::function<void(int col, int row, std::string& value)> OnGetEditMask;
  std::function<void(int from, int to)> OnColumnMoved;
  std::function<void(int from, int to)> OnRowMoved;
  std::function<void()> OnTopLeftChanged;
  // How often a move held beyond an edge scrolls a column or row.
  static constexpr int kMoveScrollMs = 60;

  // The keys that leave the editor: Escape, Enter, Tab and the moves.
  void EditorKey(QKeyEvent* e);
  // The control a Tab (forward) or Shift+Tab reaches from the grid: the next
  // or previous one in its window's focus order (within a child window of
  // the main window, in that child) that takes the focus by the keyboard,
  // shown and enabled, past the grid's own parts (its editors among them)
  // and past the forms around it, which take the focus only when none of
  // their controls can. None when the grid is the only such control.
  QWidget* ControlBeside(bool forward) const;
  // Whether the key event is Tab or Shift+Tab (no Control, no Alt), and which.
  static bool IsTabKey(const QEvent* e);
  static bool TabForward(const QEvent* e);

 protected:
  // Sets both scroll bars from the top row and left column.
  void UpdateScrollBars();
  // The scroll bars' scale. Offsets count the rows (columns) scrolled past
  // the fixed ones, from 0 to MaxOffset; Page is the whole rows (columns) the
  // window shows. By default a bar's value is the offset; a derived grid
  // may show another scale, and answers the offset for a value of its bar.
  virtual void SetScrollBar(QScrollBar* bar, bool vertical, int maxOffset, int page, int offset);
  virtual int ScrollBarOffset(bool vertical, int value) const;
  // Asked before the mouse starts sizing or moving a column (Columns) or a
  // row; false leaves the press alone.
  virtual bool CanStartSizing(bool columns, int index);
  virtual bool CanStartMoving(bool columns, int index);
  // The column (row) a move in progress lands on; -1 when none.
  int MoveTarget() const { return dragTarget_; }
  // Told each time a move's landing place is found again: the pointer moved,
  // or the grid scrolled under it.
  virtual void MoveTargetFound() {}

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  // Tab and Shift+Tab: with goTabs to the next or previous cell; otherwise
  // on to the control beside the grid (the grid keeps them when none is).
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // The focus coming or going changes how the current cell and the
  // selection look: the cells are painted again.
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* e) override;
  // The current cell, as far as it shows, is where the keys are (a menu the
  // keys open opens at it).
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  enum class Drag { None, Selecting, ColSizing, RowSizing, ColMoving, RowMoving };
  int FixedWidth() const;
  int FixedHeight() const;
  // Left edge of a column in the cell area (-1 when scrolled away).
  int ColLeft(int col) const;
  int RowTop(int row) const;
  // The column whose right line lies within 2 pixels of X, in the fixed
  // rows (sizing); -1 when none.
  int SizingColAt(int x) const;
  int SizingRowAt(int y) const;
  void ClampCurrent();
  void MakeVisible(int col, int row);
  void MoveBy(int dcol, int drow, bool extend);
  // One Tab step under goTabs (Back: Shift+Tab), round TabRange.
  void TabStep(bool back);
  // Tab without goTabs: the edit ends, its value kept, and the keys go to
  // the control beside the grid, or stay with the grid when there is none.
  void TabOut(bool forward);
  void PlaceEditor();
  void UpdateEditorText();
  int MaxTopRow() const;
  int MaxLeftCol() const;
  // A column (row) move: the place under P, and one scroll step when P lies
  // beyond the cells' edge (false when it does not or nothing is moved).
  void MoveTargetAt(QPoint p);
  bool MoveScrollStep();

  TGridCells cells_;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  std::vector<int> colWidths_;
  std::vector<int> rowHeights_;
  TGridOptions options_ = kDefaultGridOptions;
  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};
  int topRow_ = 1;
  int leftCol_ = 1;
  Drag drag_ = Drag::None;
  int dragIndex_ = -1;
  int dragStart_ = 0;
  int dragTarget_ = -1;
  QPoint moveAt_;
  TTimer moveScroll_{nullptr, "grid move scroll"};
  TInplaceEdit* editor_ = nullptr;
  bool editorShown_ = false;
  std::string editorOriginal_;
  bool settingEditor_ = false;
  bool updatingScroll_ = false;
};

}  // namespace qx
