// The grid component's window, TExtStringGrid: the base string grid showing
// the window-free cell model (texts, cell graphics, hidden rows and nodes,
// the displayed/real column map), with the component's published properties
// and their defaults, its events, the fixed-row and fixed-column rules, the
// header lists, the cell colours, the stretched last column, following the
// owner form's size, column widths restored when the window first shows and
// saved when the grid goes, the proportional scroll bars with their scroll
// hints, the grid timer (hover and blinking text) and the wheel setup.
//
// Events pass their cell arguments in the order each one gives: the look,
// role, anchor and click events the row first, the editor-control, editor
// type and validation events the column first.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/arrow_windows.h"
#include "grid/cell_editors.h"
#include "grid/cell_html.h"
#include "grid/cell_painting.h"
#include "grid/grid_clipboard.h"
#include "grid/grid_geometry.h"
#include "grid/grid_import.h"
#include "grid/grid_model.h"
#include "grid/grid_scroll_bars.h"
#include "grid/grid_settings.h"
#include "grid/grid_sorting.h"
#include "grid/grid_text_editor.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/list_view.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/timer.h"

namespace qx::grid {

// The state a cell is drawn in (bits).
enum TGridDrawStateBits : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;

enum class TVAlignment { vtaCenter, vtaTop, vtaBottom };
enum class TIntelliPan { ipVertical, ipHorizontal, ipBoth, ipNone };
// Cell borders (bits).
enum TCellBorderBits : unsigned { cbTop = 1, cbLeft = 2, cbRight = 4, cbBottom = 8 };
using TCellBorders = unsigned;
// The sorting and editor modules name the values of these.
using TEditorType = int;
class TEditLink;
class TExtRichEdit;
class TGridDropTarget;
class TCellHintWatch;

// The plain text of rich text; the text itself when it does not read as rich text.
std::string RtfPlainText(const std::string& rtf);

// Told every changed cell rectangle.
class TGridChangeListener {
 public:
  virtual ~TGridChangeListener() = default;
  virtual void CellsChanged(const TGridRect& r) = 0;
};

// The grid timer's identifier and period.
constexpr int kGridTimerId = 111;
constexpr int kGridTimerPeriod = 500;
// The pan timer's period while the wheel button pans.
constexpr int kPanTimerPeriod = 10;
// How often the pointer's place is asked while a cell's hint shows, for
// where the window system tells the program nothing of its leaving (the
// timer's name: "GridHintWatch").
constexpr int kHintWatchPeriod = 100;

class TExtStringGrid : public TStringGrid {
 public:
  explicit TExtStringGrid(QWidget* parent);
  ~TExtStringGrid() override;

  // ---- the cells: the model holds real columns, the window shows displayed ones
  TGridModel& Model() { return model_; }
  const TGridModel& Model() const { return model_; }
  // Cell text by real column; cells outside the grid read empty and ignore writes.
  std::string Cells(int col, int row) const override;
  void SetCells(int col, int row, const std::string& text) override;

  // ---- grid shape
  int FixedRows() const { return FixedCountRead(TStringGrid::FixedRows(), FixedRowAlways); }
  int FixedCols() const { return FixedCountRead(TStringGrid::FixedCols(), FixedColAlways); }
  void SetFixedRows(int n);
  void SetFixedCols(int n);
  void SetRowCount(int n);
  void SetColCount(int n);
  int FixedFooters() const { return fixedFooters_; }
  void SetFixedFooters(int n);
  int FixedRightCols() const { return fixedRightCols_; }
  void SetFixedRightCols(int n);
  int FixedColWidth() const { return ColWidths(0); }
  void SetFixedColWidth(int w);
  int FixedRowHeight() const { return RowHeights(0); }
  void SetFixedRowHeight(int h);
  bool FixedRowAlways = false;
  bool FixedColAlways = false;
  bool SizeWithForm = false;
  TColumnSize ColumnSize;
  // Header lines go into row 0 (columns) or column 0 (rows) when the grid
  // has fixed rows or columns; "\n" in a line becomes a line break.
  const std::vector<std::string>& ColumnHeaders() const { return columnHeaders_; }
  void SetColumnHeaders(const std::vector<std::string>& lines);
  const std::vector<std::string>& RowHeaders() const { return rowHeaders_; }
  void SetRowHeaders(const std::vector<std::string>& lines);
  void ApplyColumnHeaders();
  void ApplyRowHeaders();

  // ---- look
  const TFont& FixedFont() const { return fixedFont_; }
  void SetFixedFont(const TFont& f);
  const TFont& ActiveCellFont() const { return activeCellFont_; }
  void SetActiveCellFont(const TFont& f);
  bool FixedAsButtons = false;
  bool Flat() const { return flat_; }
  void SetFlat(bool on);
  bool ActiveCellShow() const { return activeCellShow_; }
  void SetActiveCellShow(bool on);
  TColor SelectionColor() const { return selectionColor_; }
  void SetSelectionColor(TColor c);
  TColor SelectionTextColor() const { return selectionTextColor_; }
  void SetSelectionTextColor(TColor c);
  bool SelectionRectangle() const { return selectionRectangle_; }
  void SetSelectionRectangle(bool on);
  bool SelectionRTFKeep = false;
  bool ShowSelection() const { return showSelection_; }
  void SetShowSelection(bool on);
  bool HideFocusRect = false;
  TVAlignment VAlignment() const { return vAlignment_; }
  void SetVAlignment(TVAlignment a);
  // The drawing flag that goes with VAlignment (dtVCenter, 0 for the top, dtBottom).
  unsigned VAlignmentFlag() const { return vAlignFlag_; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  bool Multilinecells = false;
  bool AutoNumAlign = false;
  bool EnhTextSize = false;
  TBands Bands;
  const QPixmap& RowIndicator() const { return rowIndicator_; }
  void SetRowIndicator(const QPixmap& p);
  const TImageList* GridImages() const { return gridImages_; }
  void SetGridImages(const TImageList* list);
  bool Hovering = false;
  TColor FixedColor = clBtnFace;
  TColor Color = clWindow;

  // ---- cell content
  bool EnableGraphics() const { return model_.EnableGraphics; }
  void SetEnableGraphics(bool on) { model_.EnableGraphics = on; Repaint(); }
  bool EnableHTML = true;
  bool URLShow() const { return urlShow_; }
  void SetURLShow(bool on);
  bool URLFull() const { return urlFull_; }
  void SetURLFull(bool on);
  TColor URLColor() const { return urlColor_; }
  void SetURLColor(TColor c);
  bool URLEdit = false;
  std::string FloatFormat = "%.2f";
  bool OemConvert = false;
  TCellNode CellNode;
  std::string PasswordChar = "*";
  const std::string& CheckedText() const { return model_.CheckedText; }
  const std::string& UncheckedText() const { return model_.UncheckedText; }

  // ---- editing (the cell editors read these)
  int MaxEditLength() const { return maxEditLength_; }
  void SetMaxEditLength(int n);
  bool Lookup = false;
  bool LookupCaseSensitive = false;
  bool LookupHistory = false;
  const std::vector<std::string>& LookupItems() const { return lookupItems_; }
  void SetLookupItems(const std::vector<std::string>& items) { lookupItems_ = items; }
  bool ExcelStyleDecimalSeparator = false;
  TNavigation Navigation;
  TSizeWhileTyping SizeWhileTyping;
  TMouseActions MouseActions;

  // ---- sorting
  int SortColumn() const { return sortColumn_; }
  void SetSortColumn(int c);
  TSortDirection SortDirection = TSortDirection::sdAscending;
  bool SortShow() const { return sortShow_; }
  void SetSortShow(bool on);
  bool SortIndexShow() const { return sortIndexShow_; }
  void SetSortIndexShow(bool on);
  bool SortFull = true;
  bool SortSingleColumn = false;
  bool SortIgnoreBlanks = false;
  bool SortAutoFormat = true;
  bool SortFixedCols = false;
  bool SortNormalCellsOnly = false;
  TSortIndexList SortIndexes;
  const QPixmap& SortUpGlyph() const { return sortUpGlyph_; }
  void SetSortUpGlyph(const QPixmap& p) { sortUpGlyph_ = p.copy(); }
  const QPixmap& SortDownGlyph() const { return sortDownGlyph_; }
  void SetSortDownGlyph(const QPixmap& p) { sortDownGlyph_ = p.copy(); }

  // ---- scrolling
  // The look of the scroll bars while the grid draws them itself (from
  // SetScrollProportional(true) on): ssNormal raised, ssFlat flat, ssEncarta
  // flat with the part under the pointer raised; ScrollColor fills their
  // troughs (kNoColor: the usual colour); ScrollWidth is the vertical bar's
  // width and the horizontal bar's height. Otherwise the bars are the
  // desktop's and the three are only kept.
  TScrollType ScrollType() const { return scrollLook_.Type; }
  void SetScrollType(TScrollType type);
  std::uint32_t ScrollColor() const { return scrollLook_.Color; }
  void SetScrollColor(std::uint32_t color);
  int ScrollWidth() const { return scrollLook_.Extent; }
  void SetScrollWidth(int width);
  // Dragging the vertical thumb scrolls the rows along with it; otherwise
  // (and always on the horizontal bar) the grid follows the thumb when it
  // is let go, unless Options holds goThumbTracking.
  bool ScrollSynch = false;
  bool ScrollProportional() const { return scrollProportional_; }
  void SetScrollProportional(bool on);
  TScrollHintType ScrollHints = TScrollHintType::shNone;
  bool EnableWheel = true;
  TIntelliPan IntelliPan = TIntelliPan::ipVertical;
  bool IntelliZoom = true;
  // Lines the current row moves per wheel notch (the desktop's setting).
  int WheelScrollLines() const { return wheelLines_; }

  // ---- hints
  TColor HintColor = clInfoBk;
  bool HintShowCells = false;
  bool HintShowLargeText = false;

  // ---- drag and drop
  bool OleDropTarget() const { return dropTarget_ != nullptr; }
  void SetOleDropTarget(bool on);
  bool OleDropSource = false;
  bool OleAcceptFiles = true;
  bool OleAcceptText = true;
  bool OleEntireRows = false;
  bool OleInsertRows = false;
  bool OleRemoveRows = false;
  bool OleDropRTF() const { return oleDropRTF_; }
  void SetOleDropRTF(bool on);

  // ---- rows
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  bool EnhRowColMove = false;
  // The row filter's conditions (the model keeps them).
  std::vector<TFilterData>& Filter() { return model_.Filter; }
  bool FilterActive() const { return model_.FilterActive(); }
  void SetFilterActive(bool on);

  // ---- kept for printing and HTML export
  TPrintSettings PrintSettings;
  THTMLSettings HTMLSettings;

  // ---- events (73)
  // cell look
  std::function<void(int ARow, int ACol, TGridDrawState AState, TBrush& ABrush, TFont& AFont)> OnGetCellColor;
  std::function<void(int ARow, int ACol, TGridDrawState AState, TBrush& ABrush, TFont& AFont)> OnGetCellPrintColor;
  std::function<void(int ARow, int ACol, TPen& APen, TCellBorders& Borders)> OnGetCellBorder;
  std::function<void(int ARow, int ACol, TPen& APen, TCellBorders& Borders)> OnGetCellPrintBorder;
  std::function<void(int ARow, int ACol, TAlignment& AAlignment)> OnGetAlignment;
  std::function<void(int ACol, TSortStyle& AStyle, std::string& aPrefix, std::string& aSuffix)> OnGetFormat;
  std::function<void(int ARow, int ACol, std::string& hintstr)> OnGridHint;
  std::function<void(int ARow, std::string& hintstr)> OnScrollHint;
  // moving about
  std::function<void(int OldRow, int NewRow, bool& Allow)> OnRowChanging;
  std::function<void(int OldCol, int NewCol, bool& Allow)> OnColChanging;
  std::function<void(int OldRow, int OldCol, int NewRow, int NewCol, bool& Allow)> OnCellChanging;
  std::function<void(int ARow, int ACol)> OnClickCell;
  std::function<void(int ARow, int ACol)> OnRightClickCell;
  std::function<void(int ARow, int ACol)> OnDblClickCell;
  // cell roles
  std::function<void(int ARow, int ACol, bool& CanEdit)> OnCanEditCell;
  std::function<void(int ARow, int ACol, bool& IsFixed)> OnIsFixedCell;
  std::function<void(int ARow, int ACol, bool& IsPassword)> OnIsPasswordCell;
  std::function<void(int ACol, int ARow, TEditorType& aEditor)> OnGetEditorType;
  std::function<void(int ACol, int ARow, TEditLink* AEditLink)> OnGetEditorProp;
  std::function<void(int Col, int Row, std::string& Value, bool& Valid)> OnCellValidate;
  std::function<void(TGridRect& R)> OnCellsChanged;
  // editor controls
  std::function<void(int ACol, int ARow, std::string& S)> OnEllipsClick;
  std::function<void(int ACol, int ARow)> OnButtonClick;
  std::function<void(int ACol, int ARow, bool State)> OnCheckBoxClick;
  std::function<void(int ACol, int ARow, bool State)> OnCheckBoxMouseUp;
  std::function<void(int ACol, int ARow, int AIdx)> OnRadioClick;
  std::function<void(int ACol, int ARow, int AIdx)> OnRadioMouseUp;
  std::function<void(int ACol, int ARow, int AItemIndex, const std::string& ASelection)> OnComboChange;
  std::function<void(int ACol, int ARow, int AItemIndex, const std::string& ASelection, void* AObject)>
      OnComboObjectChange;
  std::function<void(int ACol, int ARow, int AValue, bool UpDown)> OnSpinClick;
  std::function<void(int ACol, int ARow, double AValue, bool UpDown)> OnFloatSpinClick;
  std::function<void(int ACol, int ARow, double AValue, bool UpDown)> OnTimeSpinClick;
  std::function<void(int ACol, int ARow, double AValue, bool UpDown)> OnDateSpinClick;
  std::function<void()> OnRichEditSelectionChange;
  // rows and columns
  std::function<void(bool& CanAdd)> OnCanAddRow;
  std::function<void(int ARow)> OnAutoAddRow;
  std::function<void(int ARow, bool& CanInsert)> OnCanInsertRow;
  std::function<void(int ARow)> OnAutoInsertRow;
  std::function<void(int ACol)> OnAutoInsertCol;
  std::function<void(int ARow, bool& CanDelete)> OnCanDeleteRow;
  std::function<void(int ARow)> OnAutoDeleteRow;
  std::function<void(int ACol, bool& Allow)> OnColumnSize;
  std::function<void(int ACol, bool& Allow)> OnColumnMove;
  std::function<void(int ARow, bool& Allow)> OnRowSize;
  std::function<void(int ARow, bool& Allow)> OnRowMove;
  std::function<void(int ACol)> OnEndColumnSize;
  std::function<void(int ARow)> OnEndRowSize;
  std::function<void(int ARow, int ARowreal)> OnExpandNode;
  std::function<void(int ARow, int ARowreal)> OnContractNode;
  // sorting
  std::function<void(int ACol)> OnClickSort;
  std::function<void(int ACol, bool& DoSort)> OnCanSort;
  std::function<void(const std::string& str1, const std::string& str2, int& Res)> OnCustomCompare;
  std::function<void(int Col, int Row1, int Row2, int& Res)> OnRawCompare;
  // anchors
  std::function<void(int ARow, int ACol, const std::string& Anchor, bool& AutoHandle)> OnAnchorClick;
  std::function<void(int ARow, int ACol, const std::string& Anchor)> OnAnchorEnter;
  std::function<void(int ARow, int ACol, const std::string& Anchor)> OnAnchorExit;
  // clipboard
  std::function<void(bool& Allow)> OnClipboardCopy;
  std::function<void(bool& Allow)> OnClipboardCut;
  std::function<void(bool& Allow)> OnClipboardPaste;
  // drag and drop
  std::function<void(int ARow, int ACol, const std::string& data, bool& Allow)> OnOleDrop;
  std::function<void(int ARow, int ACol, const std::string& data, bool& Allow)> OnOleDrag;
  std::function<void(int ARow, int ACol, bool& Allow)> OnOleDragOver;
  std::function<void(int ARow, int ACol)> OnOleDragStart;
  std::function<void(int OLEEffect)> OnOleDragStop;
  std::function<void(int ARow, int ACol, int DropCol)> OnOleDropCol;
  // files
  std::function<void(short progress)> OnFileProgress;
  // printing (kept as settings)
  std::function<void(int NrOfPages, int& FromPage, int& ToPage)> OnPrintStart;
  std::function<void(TCanvas& Canvas, int PageNr, int PageXSize, int PageYSize)> OnPrintPage;
  std::function<void(TCanvas& Canvas, int LastRow, int LastRowOffset, int LastPage, int PageXSize, int PageYSize)>
      OnPrintPageDone;
  std::function<void(int ARow, bool& NewPage)> OnPrintNewPage;
  std::function<void(int ACol, int& Width)> OnPrintSetColumnWidth;
  std::function<void(int ARow, int& Height)> OnPrintSetRowHeight;
  std::function<void(double& ScaleFactor, bool& Allow)> OnFitToPage;

  // Events of the window every control has.
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void()> OnEnter;
  std::function<void()> OnExit;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseUp;
  std::function<void(Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
  // Keys are Qt key codes; a handler that sets the key (or the character) to 0 consumes it.
  std::function<void(int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
  std::function<void(char& Key)> OnKeyPress;
  std::function<void(int& Key, Qt::KeyboardModifiers Shift)> OnKeyUp;
  std::function<void(int ACol, int ARow, const QRect& Rect, TGridDrawState State)> OnDrawCell;

  // ---- operations the grid introduces (their defaults; other modules refine them)
  virtual void EllipsisClick(const std::string& text, std::string& result);
  virtual bool RowMatchesFilter(int row) const { return model_.RowMatchesFilter(row); }
  virtual void PasteDone(TGridCoord, const TGridRect&, bool) {}
  virtual void GetFormulaText(int col, int row, std::string& text) { text = Cells(col, row); }
  virtual void CellTextChanging(int, int) {}
  virtual void StartCellEdit(int col, int row);
  virtual void CellsChanged(TGridRect r);
  virtual void LoadDone() {}
  virtual void GetCellColor(int col, int row, TGridDrawState state, TBrush& brush, TFont& font);
  virtual void GetCellPrintColor(int col, int row, TGridDrawState state, TBrush& brush, TFont& font);
  virtual void GetCellBorder(int col, int row, TPen& pen, TCellBorders& borders);
  virtual void GetCellPrintBorder(int col, int row, TPen& pen, TCellBorders& borders);
  virtual void GetCellAlignment(int col, int row, TAlignment& alignment);
  virtual void GetCellFormat(int col, TSortStyle& style, std::string& prefix, std::string& suffix);
  virtual void GetCellEditor(int col, int row, TEditorType& editor);
  virtual void IsFixedCell(int col, int row, bool& fixed);
  virtual void CanEditCell(int col, int row, bool& canEdit);
  virtual void IsPasswordCell(int col, int row, bool& password);
  virtual int VersionNumber() const { return 1 | (92 << 16); }
  virtual std::string VersionText() const { return "1.92 April 27, 2001"; }

  // ---- cell roles and places
  bool CellIsFixed(int col, int row);
  bool CellIsEditable(int col, int row);
  int RealColIndex(int displayed) const { return ColumnMap.RealColIndex(displayed); }
  int DisplayColIndex(int real) const { return ColumnMap.DisplColIndex(real); }
  int RealCol() const { return RealColIndex(Col()); }
  int HiddenColCount() const { return ColumnMap.HiddenCount(); }
  // The column map in use. Only the insertion, removal and moves of
  // columns change it; HideRealColumn serves the tests of the mapping.
  TColumnMap ColumnMap;
  void HideRealColumn(int real);

  // ---- repainting and placing
  void Repaint();
  void RepaintCell(int col, int row);
  void RepaintRow(int row);
  void RepaintCells(const TGridRect& r);
  void ScrollInView(int col, int row);
  // The cell under a screen point; false when there is none.
  bool CellAtScreen(QPoint screen, int& col, int& row) const;
  // Whether a point of the cell area lies on a sizing border of a fixed cell.
  bool OnSizingBorder(int x, int y) const;
  void MoveColumn(int from, int to);
  void MoveRow(int from, int to);
  // Draws no selection until a new one is made: a cell entered, a press on
  // a normal cell, a navigation key or SetSelection.
  void HideSelection();
  void UnHideSelection();
  void SetSelection(const TGridRect& r);
  bool SelectionHidden() const { return selectionHidden_; }
  // The range that copying the marked rows takes.
  bool IncludeFixedCells = true;
  TGridRect WholeGridRange() const;

  // ---- hidden rows, nodes and the filter (real and displayed rows)
  void HideRows(int first, int last);
  void UnHideRows(int first, int last);
  void UnHideRowsAll();
  void ExpandNode(int realRow);
  void ContractNode(int realRow);
  int RealRowIndex(int displayed) const { return model_.RealRowIndex(displayed); }
  int DisplayRowIndex(int real) const { return model_.DisplayRowIndex(real); }
  void ApplyFilter();

  // ---- listeners of changed cells (not owned)
  void AddListener(TGridChangeListener* l);
  void RemoveListener(TGridChangeListener* l);

  // ---- column widths and stretching
  void StretchRightColumn();
  void SaveColumnWidths() const;
  void LoadColumnWidths();
  // The registry stand-in file (empty: the usual one).
  std::string RegistryFile;

  // ---- the scroll hint and the timer
  // The hint window of a dragged thumb and of the cells' hints (nullptr
  // when none was shown yet).
  const QLabel* HintWindow() const { return hintWindow_; }
  bool HintShown() const { return hintShown_; }
  bool BlinkPhase() const { return blinkOn_; }
  bool TimerRunning() const { return timer_.Enabled(); }
  // The arrows that mark where a moved column or row, or a drop, lands
  // (direction 0 up, 1 down, 2 right, 3 left); hidden until then.
  TArrowWindow* ArrowWindow(int direction) const { return arrows_[static_cast<std::size_t>(direction & 3)]; }

  // ---- editing, keys, focus and validation
  int EditorKind() const { return edit_->Kind; }
  bool EditorShown() const { return edit_->EditorShown; }
  TEditState& EditState() { return *edit_; }
  // The editor controls, created hidden and disabled on first use.
  TGridSpin* SpinEdit();
  TGridCombo* Combobox();
  TGridEditBtn* EditButton();
  TGridUnitEditBtn* UnitEditButton();
  TGridCheckBox* CheckBoxEditor();
  TGridDatePicker* DatePicker();
  TGridButton* ButtonEditor();
  TExtInplaceEdit* TextEditor();
  TEditLink* EditLink = nullptr;      // not owned
  TRichCellEditor* RichEditor = nullptr;  // not owned
  // Makes the grid's own rich edit the rich-text cell editor (the default).
  void UseOwnRichEditor();
  TGridOperationHooks Operations;
  void ShowCellEditor(int col, int row);
  void TransferEditorValue(int col, int row);
  void RestoreCellText();
  // The Enter rule: the next (previous) editable cell becomes current.
  void AdvanceCell(int col, int row, bool forward, bool showEditor, bool force);
  std::string CurrentCell() const;
  void SetCurrentCell(const std::string& text);
  void HideCellEditor();
  void EditorKeyToGrid(int key, Qt::KeyboardModifiers shift);
  // Tab and Shift+Tab typed in a cell editor, one rule for every editor (the
  // grid watches each of them, whatever it is made of, for these keys): the
  // editor's value stays in the cell; with goTabs the key goes to the grid,
  // which moves to the next (previous) cell; without it the focus goes to
  // the control beside the grid, as a Tab on the grid itself takes it, and
  // where the grid is the window's only stop the edit ends and the grid
  // keeps the keys. False for any other event.
  bool TabFromEditor(QEvent* e);
  virtual bool ValidateCell(const std::string& text);
  int LookupRow(const std::string& prefix) const;
  // An editor control's text checked on a leaving key: false (with the
  // text put back) when validation refuses it.
  bool CheckEditorText(std::string& text);
  // A character for the grid (typed on it or handed on by an editor).
  void KeyPress(char& key, bool fromEditor);
  bool Panning() const { return edit_->Panning; }
  TTimer& GridTimer() { return timer_; }
  TTimer& PanTimer() { return panTimer_; }
  // The mark drawn where panning started, for IntelliPan.
  static const QPixmap& PanOriginMark(TIntelliPan pan);

  // ---- the base grid's questions and notices, answered with the model
  bool SelectCell(int col, int row) override;
  bool CanEditShow() const override;
  std::string GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const std::string& value) override;
  void ColumnMoved(int from, int to) override;
  void RowMoved(int from, int to) override;
  void ColWidthsChanged() override;
  void RowHeightsChanged() override;
  void TopLeftChanged() override;
  // Tab goes round the normal cells: not into the fixed columns at the
  // right nor the fixed footers.
  TGridRect TabRange() const override;
  void DrawCell(QPainter& p, int col, int row, const QRect& r, bool selected, bool focused, bool fixed) override;

  // ---- painting (cell_painting.cpp)
  TFont Font;
  bool DefaultDrawing = true;
  TBackGround BackGround;
  // The update lock: while held the grid paints nothing; releasing the
  // last hold repaints the whole grid once.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  // The picture the cells are drawn on, the size of the cell area.
  TCanvas& Canvas() { return canvas_; }
  virtual void DrawCellContent(TCellDrawRecord& cell);
  void DrawSortGlyph(int col, int y, int x);
  void DrawCellBorders(int col, int row, TRect r);
  void DrawCellGraphic(const TRect& r, TCellGraphic& graphic, const TCellDrawRecord& cell);
  void DrawCheckBox(const TRect& r, bool checked);
  // Index -1 checks the item whose caption is the cell's text.
  void DrawRadioGroup(const TRect& r, int count, int index, const std::vector<std::string>* items, bool horizontal,
                      const std::string& cellText);
  void DrawBackgroundFixed(const TRect& r);
  // Col is the displayed column.
  void DrawBackgroundTiled(int col, int row, const TRect& r);
  // The button cell whose button is held down (-1, -1 when none).
  TGridCoord PushedButton() const { return pushedButton_; }
  void SetPushedButton(TGridCoord cell);
  void DrawRichTextCell(int col, int row, const TRect& r, bool selected);

  // ---- rich-text cells (rich_cells.cpp)
  // The hidden rich edit that renders and measures rich cells, and the one
  // that edits them in place; made when first asked for.
  TExtRichEdit& RichRenderer();
  TExtRichEdit& RichTextEditor();
  void LoadRichTextCell(int col, int row, TExtRichEdit& edit);
  void SaveRichTextCell(int col, int row, TExtRichEdit& edit);
  // The completion of an editor link's edit (grid_editing.cpp): the current
  // cell takes a text; the link's value goes into the cell and the edit ends
  // (its control closed); the same with its popup form freed; the popup
  // form going inactive.
  void EditLinkSetCell(const std::string& text);
  void EditLinkDone();
  void EditLinkDoneAndFree();
  void EditLinkFormDeactivated();
  // ---- sorting (grid_operations.cpp; the header click in grid_mouse.cpp)
  void SortByColumn();
  void SortGroups();
  void SortByIndex();
  std::int64_t SortCompares() const { return sorter_.Comparisons; }
  std::int64_t SortSwaps() const { return sorter_.Swaps; }
  // The duration in ms of the last sort a header click started.
  int SortTime() const { return sortTime_; }

  // ---- clipboard (grid_operations.cpp)
  bool QuoteMultilineClipboard = false;
  void CopySelectionToClipboard();
  void CopyRangeToClipboard(const TGridRect& range);
  void CopyRTFCellToClipboard(int col, int row);
  void CutSelectionToClipboard();
  void PasteSelectionFromClipboard();
  int PasteFromClipboard(int col, int row);
  int PasteText(int col, int row, const std::string& text);
  // The plain text of a rich-text cell ("{\"); text it cannot read is given as it is.
  std::function<std::string(const std::string& rtf)> RichTextToPlain = RtfPlainText;

  // ---- import (grid_operations.cpp)
  char Delimiter = '\0';
  bool TildeLineBreaks = false;
  void LoadFromCSV(const std::string& fileName);
  void ImportCSV(const std::string& fileName, bool append);
  void LoadFromXLS(const std::string& fileName);
  void ImportXLS(const std::string& fileName, const std::string& sheetName);
  // The spreadsheet server the workbook import uses.
  TSpreadsheetServerFactory SpreadsheetServer = NoSpreadsheetServer;

  // ---- rows and columns (grid_rows_cols.cpp)
  virtual void DropRows(int index, int count);
  virtual void RemoveRows(int index, int count);
  virtual void InsertRows(int index, int count);
  virtual void RemoveCols(int index, int count);
  virtual void InsertCols(int index, int count);
  virtual void ClearRect(int col1, int row1, int col2, int row2);
  void ClearRows(int row, int count);
  void ClearCols(int col, int count);
  void ClearAll();
  void RemoveMarkedRows();

  // ---- sizing and zoom (grid_auto_size.cpp)
  // Cells are measured in the fonts they are drawn with: the fixed font in
  // the fixed rows and columns, Font elsewhere, as OnGetCellColor leaves
  // them, grown by the zoom step. Col is the real column.
  TFont CellFont(int col, int row);
  QSize GetCellTextSize(int col, int row);
  void AutoSizeColumns(bool includeFixed, int extra);
  void AutoSizeCol(int col) { AutoSizeColEx(col, false); }
  void AutoSizeColEx(int col, bool growOnly);
  void AutoSizeRow(int row);
  void SetRowLines(int row, int lines, int extra);
  int MaxRowLines(int row);
  void Zoom(int step);
  int ZoomStep() const { return zoom_; }

  // ---- drag and drop (grid_drag_drop.cpp)
  TGridDropTarget* DropTarget() const { return dropTarget_; }
  // The caption button that a dragged column or row shows.
  QWidget* DragCaption() const { return dragCaption_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool DrawsFocusRect(int col, int row) const override;
  void SetScrollBar(QScrollBar* bar, bool vertical, int maxOffset, int page, int offset) override;
  int ScrollBarOffset(bool vertical, int value) const override;
  bool CanStartSizing(bool columns, int index) override;
  bool CanStartMoving(bool columns, int index) override;
  void MoveTargetFound() override;

  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void showEvent(QShowEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  TInplaceEdit* CreateEditor() override;

 private:
  // Panning with the wheel button, and the wheel's zoom and combo items:
  // true when the event was taken (the cell area's events are watched).
  friend class TGridInputFilter;
  void WatchInput();
  bool PanEvent(QEvent* e);
  bool WheelEvent(QWheelEvent* e);
  void StartPanning(QPoint at);
  void EndPanning();
  void PanTick();
  void KeyDownSteps(QKeyEvent* e);
  // A key typed on a cell starts a new value in whatever editor it opens:
  // the editor's text is selected and the key, handed on to it, replaces it.
  void HandOnTypedKey(QWidget* editor, Qt::KeyboardModifiers mods);
  // The value of the editor link's control goes into the cell it edits.
  void PutLinkValue();
  void SetupEditing();
  void TypedCharacter(QKeyEvent* e);
  bool CellHasToggle(int col, int row) const;
  std::unique_ptr<TEditState> edit_;
  TTimer panTimer_;
  int lastWidth_ = 0;
  TColumnWidthStoreSettings StoreSettings() const;
  // Hides or shows rows in the model (Change); the base grid's rows follow,
  // each row height going with its row as rows are taken out or put back.
  void ChangeHiddenRows(const std::function<void()>& change);
  void SyncModelShape();
  bool HasNodes() const;
  // After the counts change: the last column stretched, footers repainted.
  void SizeChanged();
  // Check boxes toggle in place: an editor over one goes.
  void HideEditorOverCheckBox();
  // Creates the window's parts once: restores the widths, starts the timer.
  void CreateWnd();
  void TimerTick();
  void ThumbTracked(bool vertical, int value);
  void ReleaseHint();
  // The hint window at a screen point, wrapping only beyond MaxWidth (0: never).
  void ShowHint(const std::string& text, QPoint screen, int maxWidth);
  // The hint window made ready (text, colour, size and place on the screen)
  // without showing it; the rectangle it will take on the screen.
  QRect PrepareHint(const std::string& text, QPoint screen, int maxWidth);
  static constexpr int kScrollHintMaxWidth = 100;
  // The cell whose hint shows (-1, -1: none, or a scroll hint).
  TGridCoord hintCell_{-1, -1};
  // A cell's hint, while it shows, is watched for the pointer leaving the
  // cell and for the user turning to anything else (TCellHintWatch).
  friend class TCellHintWatch;
  TCellHintWatch* hintWatch_ = nullptr;
  // The hint goes unless the pointer, at Global on the screen, stands over
  // the hint's cell in this grid's window as the user sees it; Receiver is
  // what a pointer event at Global went to (nullptr: the window under the
  // pointer is asked of the window system).
  void KeepHintWhileOverItsCell(QPoint global, QObject* receiver);
  // Whether a rectangle of the screen covers an editor open on the cells.
  bool CoversAnOpenEditor(const QRect& screenRect) const;
  int ThumbScalePosition(bool vertical, int value) const;

  // ---- a cell's look, one routine for the painter and the mouse
  // The state, rectangle (less the row indicator's width, given in
  // Indicator), brush and font a cell is drawn with; Fixed becomes true for
  // cells the grid counts as fixed besides the fixed rows and columns.
  void PrepareCellLook(int col, int row, const QRect& qr, bool selected, bool focused, bool& fixed,
                       TCellDrawRecord& cell, TBrush& brush, TFont& font, int& indicator);
  // The colours the selection and the row marks give, the text kind and the
  // text as it shows (formula, password); Selected tells whether the cell
  // shows selected.
  std::string PrepareCellContent(TCellDrawRecord& cell, TBrush& brush, TFont& font, TColor& urlColor, bool& selected);
  // Whether a header cell (real column) makes room for the sort glyph, and
  // whether it shows it.
  void SortGlyphPlace(int col, int row, bool& glyph, bool& showGlyph) const;
  // What the mini-HTML renderer lays out for a text in a font and a
  // rectangle: the grid's images, pictures and wrapping (Text must outlive it).
  THTMLCellInput HTMLInputFor(const std::string& text, const TFont& font, const TCellRect& r);
  // What the mini-HTML renderer lays out for a cell as it is drawn.
  THTMLCellInput HTMLCellInput(const TCellDrawRecord& cell, const std::string& text, const TFont& font, TColor brush,
                               TColor urlColor);
  // The link of a mini-HTML cell under a point of the cell area, found in
  // the layout the cell is drawn with.
  bool HTMLAnchorAt(int col, int row, QPoint p, std::string& url);
  // The fixed cell drawn pressed (FixedAsButtons), (-1, -1) when none.
  TGridCoord pressedFixed_{-1, -1};
  // The popup form of the editor link's edit in progress.
  QPointer<QWidget> linkForm_;

  TGridModel model_{5, 5};
  int updateCount_ = 0;
  QImage frame_;
  TCanvas canvas_{&frame_};
  int paintHasNodes_ = -1;  // found once per paint, when needed (-1 not yet)
  TGridCoord pushedButton_{-1, -1};
  TExtRichEdit* richRenderer_ = nullptr;
  TExtRichEdit* richEditor_ = nullptr;
  // The rich-text cell editor the editing code opens for rich cells: the
  // grid's own rich edit.
  std::unique_ptr<TRichCellEditor> ownRichEditor_;
  // ---- grid operations
  friend class TGridDropTarget;
  friend class TGridDropSource;
  void ConfigureClipboard();
  void ConfigureImporter();
  void RunSort(int run);
  void SyncHeightsToModel();
  void SyncHeightsFromModel();
  // Mouse steps of their own module (grid_mouse.cpp): each answers whether
  // it handled the event.
  bool MousePress(QMouseEvent* e);
  void MouseRelease(QMouseEvent* e);
  bool MouseMove(QMouseEvent* e);
  bool MouseDoubleClick(QMouseEvent* e);
  void HeaderClickSort(int col, Qt::KeyboardModifiers keys);
  bool FixedCellSelect(TGridCoord c);
  void ShowMoveCaption(QPoint p);
  void PlaceMoveArrows();
  bool RadioPress(TGridCoord c, QPoint p);
  void UpdateCursorKind(TGridCoord c, QPoint p);
  void UpdateAnchorHover(TGridCoord c, QPoint p);
  std::string AnchorAt(int col, int row, QPoint p);
  // The hint of the cell under a point of the cell area (false: none).
  bool CellHint(QPoint p, std::string& text, QPoint& screen);
  bool LinkClick(int col, int row, QPoint p);
  void StartOleDrag(int col, int row);
  std::string GetDragText();
  TGridSorter sorter_{model_};
  TGridClipboard clipboard_{model_};
  TGridImporter importer_{model_};
  int sortTime_ = 0;
  int zoom_ = 0;
  TGridDropTarget* dropTarget_ = nullptr;
  QWidget* dragCaption_ = nullptr;
  // The press: its point and cell, the sort held back by a border double
  // click, the drag armed on a selected cell, a press that toggled a check box.
  QPoint pressPoint_;
  TGridCoord pressCell_{-1, -1};
  bool sortSuppressed_ = false;
  bool dragArmed_ = false;
  bool checkPress_ = false;
  // The selection cursor shown over the fixed cells (0 none, 1 columns, 2
  // rows, 3 all), the anchor of a selection dragged from them, the cell
  // whose button is down and the link last under the mouse.
  int cursorKind_ = 0;
  int selectAnchorRow_ = -1, selectAnchorCol_ = -1;
  TGridCoord pressedButton_{-1, -1};
  std::string hoverAnchor_;
  // A column (1) or row (2) the mouse moves, its index, and whether this
  // press moved it.
  int moving_ = 0;
  int movingIndex_ = -1;
  bool movedThisPress_ = false;
  // The source range of the last cell drag (a drop into this grid may shift it).
  TGridRect dragSource_{-1, -1, -1, -1};

  QPointer<QWidget> form_;  // the owner form whose size the grid follows
  QSize formSize_;
  bool stretching_ = false;
  bool windowCreated_ = false;
  int fixedFooters_ = 0, fixedRightCols_ = 0;
  std::vector<std::string> columnHeaders_, rowHeaders_;
  TFont fixedFont_, activeCellFont_;
  bool flat_ = false, activeCellShow_ = false, selectionRectangle_ = false, showSelection_ = true;
  TColor selectionColor_ = clHighlight, selectionTextColor_ = clHighlightText;
  TVAlignment vAlignment_ = TVAlignment::vtaTop;
  unsigned vAlignFlag_ = 0;
  bool wordWrap_ = false, urlShow_ = false, urlFull_ = false;
  TColor urlColor_ = clBlue;
  QPixmap rowIndicator_, sortUpGlyph_, sortDownGlyph_;
  const TImageList* gridImages_ = nullptr;
  int maxEditLength_ = 0;
  std::vector<std::string> lookupItems_;
  int sortColumn_ = 0;
  bool sortShow_ = false, sortIndexShow_ = false;
  bool scrollProportional_ = false;
  // The bars' own look, the style they take while the grid draws them.
  TGridScrollBarStyle scrollLook_;
  void ApplyScrollLook();
  int vMaxOffset_ = 0, hMaxOffset_ = 0;  // the scroll range in rows and columns
  int wheelLines_ = 3;
  bool oleDropRTF_ = false;
  bool autoSize_ = false;
  // The cell entered last and its text then (for validation).
  TGridCoord editCell_{-1, -1};
  std::string editCellText_;
  // A column or row sized with the mouse: its index, its width (height) and
  // every column's width (row's height) at the press.
  int sizingCol_ = -1, sizingRow_ = -1;
  int sizedWidth_ = 0;
  std::vector<int> sizedAll_;
  bool selectingPress_ = false;
  TGridRect hiddenSelection_{};
  bool selectionHidden_ = false;
  std::vector<TGridChangeListener*> listeners_;
  QLabel* hintWindow_ = nullptr;
  std::array<TArrowWindow*, 4> arrows_{};
  bool hintShown_ = false;
  TTimer timer_;
  bool blinkOn_ = false;
  bool mouseInside_ = false;
  bool entered_ = false;  // the focus is in the grid or its editor
  QPoint mousePos_;
};

}  // namespace qx::grid
