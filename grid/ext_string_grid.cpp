#include "grid/ext_string_grid.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "grid/grid_drag_drop.h"
#include "grid/grid_utilities.h"
#include "grid/ole_drag_drop.h"
#include "platform/core/text.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/timer.h"
#include "platform/ui/x11_window_state.h"

namespace qx::grid {

// While a cell's hint shows, everything the program gets is looked at for
// the pointer leaving the cell or the user turning to something else: a
// pointer event anywhere (another window, another grid, an editor open on
// another cell), the grid or its window moved or sized, a key, the wheel, a
// button, the grid's window going inactive or hidden, the program going
// inactive. Where the window system tells the program nothing (the pointer
// gone in one step from under the hint, out of the window; another window
// come over the cell), the pointer's place and the window under it are
// asked every kHintWatchPeriod.
class TCellHintWatch : public QObject {
 public:
  explicit TCellHintWatch(TExtStringGrid* grid) : QObject(grid), grid_(grid), ticks_(this, "GridHintWatch") {
    ticks_.SetEnabled(false);
    ticks_.SetInterval(kHintWatchPeriod);
    ticks_.OnTimer = [this] { grid_->KeepHintWhileOverItsCell(QCursor::pos(), nullptr); };
  }
  void Start() {
    if (!watching_) qApp->installEventFilter(this);
    watching_ = true;
    ticks_.SetEnabled(true);
  }
  void Stop() {
    if (watching_) qApp->removeEventFilter(this);
    watching_ = false;
    ticks_.SetEnabled(false);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::ApplicationDeactivate: grid_->ReleaseHint(); break;
      case QEvent::WindowDeactivate:
      case QEvent::Hide:
        // The grid's window (or the grid) going inactive or out of sight.
        if (watched->isWidgetType()) {
          auto* w = static_cast<QWidget*>(watched);
          if (w == grid_ || w->isAncestorOf(grid_)) grid_->ReleaseHint();
        }
        break;
      case QEvent::Move:
      case QEvent::Resize:
        // The grid's window (or the grid in it) moved or sized under the
        // pointer, which may rest.
        if (watched->isWidgetType()) {
          auto* w = static_cast<QWidget*>(watched);
          if (w == grid_ || w->isAncestorOf(grid_)) grid_->KeepHintWhileOverItsCell(QCursor::pos(), nullptr);
        }
        break;
      case QEvent::MouseMove:
      case QEvent::Enter:
        if (const auto* p = dynamic_cast<const QSinglePointEvent*>(e))
          grid_->KeepHintWhileOverItsCell(p->globalPosition().toPoint(), watched);
        break;
      case QEvent::Leave: grid_->KeepHintWhileOverItsCell(QCursor::pos(), nullptr); break;
      default: break;
    }
    return false;
  }

 private:
  TExtStringGrid* grid_;
  TTimer ticks_;
  bool watching_ = false;
};

TExtStringGrid::TExtStringGrid(QWidget* parent) : TStringGrid(parent) {
  activeCellFont_.Style = fsBold;
  UseOwnRichEditor();
  ColumnSize.OnStretch = [this] { StretchRightColumn(); };
  CellNode.OnRepaint = [this] { Repaint(); };
  Bands.OnRepaint = [this] { Repaint(); };
  BackGround.OnRepaint = [this] { Repaint(); };
  // Cells are drawn on the grid's own picture, so a paint that is held
  // back leaves the window as it was.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  model_.OnRepaintRow = [this](int row) { RepaintRow(row); };
  // The filter asks the grid, so that a derived grid's own rule filters.
  model_.RowMatches = [this](int row) { return RowMatchesFilter(row); };
  SetDefaultRowHeight(21);
  SyncModelShape();
  scrollLook_.Extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  wheelLines_ = QApplication::wheelScrollLines();
  // Follow the owner form's size.
  if (parent) {
    form_ = parent->window();
    formSize_ = form_->size();
    form_->installEventFilter(this);
  }
  for (int d = 0; d < 4; ++d) arrows_[static_cast<std::size_t>(d)] = new TArrowWindow(this, d);
  edit_ = std::make_unique<TEditState>();
  timer_.SetEnabled(false);
  timer_.SetInterval(kGridTimerPeriod);
  timer_.OnTimer = [this] { TimerTick(); };
  panTimer_.SetEnabled(false);
  panTimer_.SetInterval(kPanTimerPeriod);
  panTimer_.OnTimer = [this] { PanTick(); };
  SetupEditing();
  for (const bool vertical : {true, false}) {
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    // The grid follows a dragged thumb only with goThumbTracking (the
    // vertical one also with ScrollSynch, see ThumbTracked); otherwise
    // when it is let go.
    bar->setTracking(false);
    QObject::connect(bar, &QScrollBar::sliderPressed, this,
                     [this, bar] { bar->setTracking((Options() & goThumbTracking) != 0); });
    QObject::connect(bar, &QScrollBar::sliderMoved, this,
                     [this, vertical](int value) { Guarded([&] { ThumbTracked(vertical, value); }); });
    QObject::connect(bar, &QScrollBar::sliderReleased, this, [this] { ReleaseHint(); });
  }
}

TExtStringGrid::~TExtStringGrid() {
  // Nothing watches for the hint while the grid goes.
  delete hintWatch_;
  hintWatch_ = nullptr;
  // The bars go after the grid's own look.
  verticalScrollBar()->setStyle(nullptr);
  horizontalScrollBar()->setStyle(nullptr);
  timer_.SetEnabled(false);
  panTimer_.SetEnabled(false);
  if (form_) form_->removeEventFilter(this);
  if (ColumnSize.Save) SaveColumnWidths();
  // The model frees every cell graphic, shown or hidden, whatever
  // EnableGraphics says.
}

// ---- the cells ------------------------------------------------------------------

std::string TExtStringGrid::Cells(int col, int row) const {
  if (col < 0 || row < 0 || col >= model_.ColCount() || row >= model_.RowCount()) return {};
  return model_.Cells(col, row);
}

void TExtStringGrid::SetCells(int col, int row, const std::string& text) {
  if (col < 0 || row < 0 || col >= model_.ColCount() || row >= model_.RowCount()) return;
  model_.Cells(col, row) = text;
  const int shown = DisplayColIndex(col);
  if (EditorMode() && shown == Col() && row == Row()) TextEditor()->SetEditorText(ToQ(text));
  RepaintCell(shown, row);
}

void TExtStringGrid::SyncModelShape() {
  model_.SetColCount(ColCount() + HiddenColCount());
  model_.SetRowCount(RowCount());
  model_.FixedRows = FixedRows();
  model_.FixedFooters = fixedFooters_;
}

void TExtStringGrid::ChangeHiddenRows(const std::function<void()>& change) {
  // The model moves its heights with the rows it removes and inserts; rows
  // put back start at the default height.
  model_.DefaultRowHeight = DefaultRowHeight();
  SyncHeightsToModel();
  change();
  TStringGrid::SetRowCount(model_.RowCount());
  SyncHeightsFromModel();
  Repaint();
}

// ---- grid shape -------------------------------------------------------------------

void TExtStringGrid::SetRowCount(int n) {
  TStringGrid::SetRowCount(n);
  if (RowCount() > 1 && FixedRowAlways) TStringGrid::SetFixedRows(1);
  SyncModelShape();
  SizeChanged();
}

void TExtStringGrid::SetColCount(int n) {
  TStringGrid::SetColCount(n);
  if (ColCount() > 1 && FixedColAlways) TStringGrid::SetFixedCols(1);
  SyncModelShape();
  SizeChanged();
}

void TExtStringGrid::SizeChanged() {
  StretchRightColumn();
  if (fixedFooters_ > 0 || fixedRightCols_ > 0) Repaint();
}

void TExtStringGrid::HideEditorOverCheckBox() {
  const int real = RealCol();
  if (real < model_.ColCount() && Row() < model_.RowCount() && model_.HasCheckBox(real, Row())) HideEditor();
}

void TExtStringGrid::scrollContentsBy(int dx, int dy) {
  TStringGrid::scrollContentsBy(dx, dy);
  HideEditorOverCheckBox();
}

void TExtStringGrid::SetFixedRows(int n) {
  TStringGrid::SetFixedRows(n);
  model_.FixedRows = FixedRows();
}

void TExtStringGrid::SetFixedCols(int n) { TStringGrid::SetFixedCols(n); }

void TExtStringGrid::SetFixedFooters(int n) {
  fixedFooters_ = std::max(0, n);
  model_.FixedFooters = fixedFooters_;
  Repaint();
}

void TExtStringGrid::SetFixedRightCols(int n) {
  fixedRightCols_ = std::max(0, n);
  Repaint();
}

void TExtStringGrid::SetFixedColWidth(int w) {
  for (int c = 0; c < FixedCols(); ++c) SetColWidths(c, w);
}

void TExtStringGrid::SetFixedRowHeight(int h) {
  for (int r = 0; r < FixedRows(); ++r) SetRowHeights(r, h);
}

void TExtStringGrid::SetColumnHeaders(const std::vector<std::string>& lines) {
  columnHeaders_ = lines;
  if (FixedRows() > 0)
    for (int c = 0; c < model_.ColCount(); ++c) SetCells(c, 0, "");
  ApplyColumnHeaders();
}

void TExtStringGrid::SetRowHeaders(const std::vector<std::string>& lines) {
  rowHeaders_ = lines;
  ApplyRowHeaders();
}

void TExtStringGrid::ApplyColumnHeaders() {
  if (FixedRows() == 0) return;
  for (std::size_t i = 0; i < columnHeaders_.size() && static_cast<int>(i) < ColCount(); ++i)
    SetCells(static_cast<int>(i), 0, HeaderCellText(columnHeaders_[i]));
}

void TExtStringGrid::ApplyRowHeaders() {
  if (FixedCols() == 0) return;
  for (std::size_t i = 0; i < rowHeaders_.size() && static_cast<int>(i) < RowCount(); ++i)
    SetCells(0, static_cast<int>(i), HeaderCellText(rowHeaders_[i]));
}

// ---- look ---------------------------------------------------------------------------

void TExtStringGrid::SetFixedFont(const TFont& f) {
  fixedFont_ = f;
  Repaint();
}

void TExtStringGrid::SetActiveCellFont(const TFont& f) {
  activeCellFont_ = f;
  Repaint();
}

void TExtStringGrid::SetFlat(bool on) {
  flat_ = on;
  Repaint();
}

void TExtStringGrid::SetActiveCellShow(bool on) {
  activeCellShow_ = on;
  Repaint();
}

void TExtStringGrid::SetSelectionColor(TColor c) {
  selectionColor_ = c;
  Repaint();
}

void TExtStringGrid::SetSelectionTextColor(TColor c) {
  selectionTextColor_ = c;
  Repaint();
}

void TExtStringGrid::SetSelectionRectangle(bool on) {
  selectionRectangle_ = on;
  Repaint();
}

void TExtStringGrid::SetShowSelection(bool on) {
  if (on == showSelection_) return;
  showSelection_ = on;
  Repaint();
}

void TExtStringGrid::SetVAlignment(TVAlignment a) {
  vAlignment_ = a;
  vAlignFlag_ = a == TVAlignment::vtaCenter   ? static_cast<unsigned>(dtVCenter)
                : a == TVAlignment::vtaBottom ? static_cast<unsigned>(dtBottom)
                                              : 0u;
  Repaint();
}

void TExtStringGrid::SetWordWrap(bool on) {
  wordWrap_ = on;
  TextEditor()->SetWordWrap(on);
  Repaint();
}

void TExtStringGrid::SetRowIndicator(const QPixmap& p) {
  rowIndicator_ = p.copy();
  RepaintCell(0, Row());
}

void TExtStringGrid::SetURLShow(bool on) {
  urlShow_ = on;
  Repaint();
}

void TExtStringGrid::SetURLFull(bool on) {
  urlFull_ = on;
  if (urlShow_) Repaint();
}

void TExtStringGrid::SetURLColor(TColor c) {
  urlColor_ = c;
  if (urlShow_) Repaint();
}

void TExtStringGrid::SetMaxEditLength(int n) {
  maxEditLength_ = std::max(0, n);
  TextEditor()->SetLengthLimit(static_cast<short>(std::min(maxEditLength_, 32767)));
}

void TExtStringGrid::SetSortColumn(int c) {
  if (c == sortColumn_) return;
  sortColumn_ = c;
  RepaintRow(0);
}

void TExtStringGrid::SetSortShow(bool on) {
  if (on == sortShow_) return;
  sortShow_ = on;
  RepaintRow(0);
}

void TExtStringGrid::SetSortIndexShow(bool on) {
  if (on == sortIndexShow_) return;
  sortIndexShow_ = on;
  RepaintRow(0);
}

void TExtStringGrid::SetOleDropRTF(bool on) {
  SetRTFDragDrop(on);
  oleDropRTF_ = on;
}

void TExtStringGrid::SetAutoSize(bool on) {
  autoSize_ = on;
  // The normal columns take the widths their texts need; the fixed ones
  // (headers, row numbers, the row indicator) keep theirs.
  if (on) AutoSizeColumns(false, 0);
}

void TExtStringGrid::SetFilterActive(bool on) {
  model_.FixedRows = FixedRows();
  model_.FixedFooters = fixedFooters_;
  ChangeHiddenRows([&] { model_.SetFilterActive(on); });
}

// ---- operations with their defaults ------------------------------------------------

void TExtStringGrid::EllipsisClick(const std::string& text, std::string& result) {
  result = text;
  if (OnEllipsClick) {
    std::string s = text;
    OnEllipsClick(RealCol(), Row(), s);
    result = s;
  }
}

void TExtStringGrid::StartCellEdit(int col, int row) {
  editCell_ = {col, row};
  editCellText_ = Cells(RealColIndex(col), row);
}

void TExtStringGrid::CellsChanged(TGridRect r) {
  if (OnCellsChanged) OnCellsChanged(r);
  for (TGridChangeListener* l : std::vector<TGridChangeListener*>(listeners_)) l->CellsChanged(r);
}

void TExtStringGrid::AddListener(TGridChangeListener* l) {
  if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void TExtStringGrid::RemoveListener(TGridChangeListener* l) { std::erase(listeners_, l); }

void TExtStringGrid::GetCellColor(int col, int row, TGridDrawState state, TBrush& brush, TFont& font) {
  TCellColorContext c;
  c.Col = col;
  c.Row = row;
  c.ColCount = ColCount();
  c.HiddenCols = HiddenColCount();
  c.FixedCols = FixedCols();
  c.FixedRightCols = fixedRightCols_;
  c.RowCount = RowCount();
  c.FixedRows = FixedRows();
  c.FixedFooters = fixedFooters_;
  c.ActiveCellShow = activeCellShow_;
  c.CurCol = RealCol();
  c.CurRow = Row();
  if (col >= 0 && row >= 0 && col < model_.ColCount() && row < model_.RowCount())
    c.GraphicColor = model_.GetCellGraphicColor(col, row);
  const TCellLook look = grid::GetCellColor(Bands, c, TCellLook{static_cast<std::uint32_t>(brush.Color), false}, nullptr);
  brush.Color = static_cast<TColor>(look.Brush);
  if (look.ActiveCellFont) font = activeCellFont_;
  if (OnGetCellColor) OnGetCellColor(row, col, state, brush, font);
}

void TExtStringGrid::GetCellPrintColor(int col, int row, TGridDrawState state, TBrush& brush, TFont& font) {
  if (Bands.Active && Bands.Print) {
    TCellColorContext c;
    c.Col = col;
    c.Row = row;
    c.ColCount = ColCount();
    c.FixedCols = FixedCols();
    c.FixedRightCols = fixedRightCols_;
    c.RowCount = RowCount();
    c.FixedRows = FixedRows();
    c.FixedFooters = fixedFooters_;
    brush.Color = static_cast<TColor>(grid::GetCellColor(Bands, c, TCellLook{static_cast<std::uint32_t>(brush.Color), false}, nullptr).Brush);
  }
  if (OnGetCellPrintColor) OnGetCellPrintColor(row, col, state, brush, font);
}

void TExtStringGrid::GetCellBorder(int col, int row, TPen& pen, TCellBorders& borders) {
  if (OnGetCellBorder) OnGetCellBorder(row, col, pen, borders);
}

void TExtStringGrid::GetCellPrintBorder(int col, int row, TPen& pen, TCellBorders& borders) {
  if (OnGetCellPrintBorder) OnGetCellPrintBorder(row, col, pen, borders);
}

void TExtStringGrid::GetCellAlignment(int col, int row, TAlignment& alignment) {
  if (OnGetAlignment) OnGetAlignment(row, col, alignment);
}

void TExtStringGrid::GetCellFormat(int col, TSortStyle& style, std::string& prefix, std::string& suffix) {
  if (OnGetFormat) OnGetFormat(col, style, prefix, suffix);
}

void TExtStringGrid::GetCellEditor(int col, int row, TEditorType& editor) {
  if (OnGetEditorType) OnGetEditorType(col, row, editor);
}

void TExtStringGrid::IsFixedCell(int col, int row, bool& fixed) {
  fixed = IsFixedCellRule(col, row, ColCount(), RowCount(), FixedColAlways, FixedRowAlways);
  if (OnIsFixedCell) OnIsFixedCell(row, col, fixed);
}

void TExtStringGrid::CanEditCell(int col, int row, bool& canEdit) {
  if (OnCanEditCell) OnCanEditCell(row, col, canEdit);
}

void TExtStringGrid::IsPasswordCell(int col, int row, bool& password) {
  if (OnIsPasswordCell) OnIsPasswordCell(row, col, password);
}

// ---- cell roles and places ---------------------------------------------------------

bool TExtStringGrid::CellIsFixed(int col, int row) {
  if (row >= RowCount() - fixedFooters_) return true;
  if (col >= ColCount() + HiddenColCount() - fixedRightCols_) return true;
  bool fixed = false;
  IsFixedCell(col, row, fixed);
  return fixed;
}

bool TExtStringGrid::CellIsEditable(int col, int row) {
  // A cell that suspended editing leaves goEditing out for the moment only.
  if (!(Options() & goEditing) && !edit_->EditingSuspended) return false;
  bool can = true;
  CanEditCell(col, row, can);
  return can;
}

void TExtStringGrid::HideRealColumn(int real) {
  if (real < 0 || real >= model_.ColCount() || !ColumnMap.IsVisible(real) || ColCount() <= 1) return;
  ColumnMap.SetVisible(real, false);
  TStringGrid::SetColCount(ColCount() - 1);
  Repaint();
}

void TExtStringGrid::Repaint() { viewport()->update(); }

void TExtStringGrid::RepaintCell(int col, int row) {
  const QRect r = CellRect(col, row);
  if (!r.isEmpty()) viewport()->update(r.adjusted(0, 0, GridLineWidth(), GridLineWidth()));
}

void TExtStringGrid::RepaintRow(int row) {
  QRect r = CellRect(0, row);
  if (r.isEmpty()) r = CellRect(LeftCol(), row);
  if (r.isEmpty()) return;  // not in view
  viewport()->update(QRect(0, r.top(), viewport()->width(), r.height() + GridLineWidth()));
}

void TExtStringGrid::RepaintCells(const TGridRect& r) {
  const QRect a = CellRect(r.Left, r.Top), b = CellRect(r.Right, r.Bottom);
  if (a.isEmpty() || b.isEmpty()) Repaint();
  else viewport()->update(a.united(b).adjusted(0, 0, GridLineWidth(), GridLineWidth()));
}

void TExtStringGrid::ScrollInView(int col, int row) {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return;
  int left = LeftCol(), top = TopRow();
  if (col < LeftCol() || col > LeftCol() + VisibleColCount()) {
    SetCol(col);
    left = std::max(FixedCols(), col - VisibleColCount() / 2);
  }
  if (row < TopRow() || row > TopRow() + VisibleRowCount()) {
    SetRow(row);
    top = std::max(FixedRows(), row - VisibleRowCount() / 2);
  }
  SetLeftCol(left);
  SetTopRow(top);
}

bool TExtStringGrid::CellAtScreen(QPoint screen, int& col, int& row) const {
  const QPoint p = viewport()->mapFromGlobal(screen);
  const TGridCoord c = MouseCoord(p.x(), p.y());
  col = c.X;
  row = c.Y;
  return c.X >= 0;
}

bool TExtStringGrid::OnSizingBorder(int x, int y) const {
  const TGridCoord c = MouseCoord(x, y);
  if (c.X < 0) return false;
  const QRect r = CellRect(c.X, c.Y);
  if (c.Y <= FixedRows() && (Options() & goColSizing) &&
      (std::abs(x - r.left()) < 4 || std::abs(x - (r.right() + 1)) < 4))
    return true;
  return c.X <= FixedCols() && (Options() & goRowSizing) &&
         (std::abs(y - r.top()) < 4 || std::abs(y - (r.bottom() + 1)) < 4);
}

void TExtStringGrid::MoveColumn(int from, int to) { TStringGrid::MoveColumn(from, to); }

void TExtStringGrid::MoveRow(int from, int to) { TStringGrid::MoveRow(from, to); }

void TExtStringGrid::HideSelection() {
  hiddenSelection_ = Selection();
  selectionHidden_ = true;
  Repaint();
}

void TExtStringGrid::SetSelection(const TGridRect& r) {
  UnHideSelection();
  TStringGrid::SetSelection(r);
}

void TExtStringGrid::UnHideSelection() {
  if (!selectionHidden_) return;
  selectionHidden_ = false;
  Repaint();
}

TGridRect TExtStringGrid::WholeGridRange() const {
  if (IncludeFixedCells) return {0, 0, ColCount() - 1, RowCount() - 1};
  return {FixedCols(), FixedRows(), ColCount() - fixedRightCols_ - 1, RowCount() - fixedFooters_ - 1};
}

// ---- hidden rows, nodes and the filter ----------------------------------------------

void TExtStringGrid::HideRows(int first, int last) {
  ChangeHiddenRows([&] { model_.HideRows(first, last); });
}

void TExtStringGrid::UnHideRows(int first, int last) {
  ChangeHiddenRows([&] { model_.UnHideRows(first, last); });
}

void TExtStringGrid::UnHideRowsAll() {
  ChangeHiddenRows([&] { model_.UnHideAllRows(); });
}

void TExtStringGrid::ExpandNode(int realRow) {
  ChangeHiddenRows([&] { model_.ExpandNode(realRow); });
}

void TExtStringGrid::ContractNode(int realRow) {
  ChangeHiddenRows([&] { model_.ContractNode(realRow); });
}

void TExtStringGrid::ApplyFilter() {
  model_.FixedRows = FixedRows();
  model_.FixedFooters = fixedFooters_;
  ChangeHiddenRows([&] { model_.ApplyFilter(); });
}

bool TExtStringGrid::HasNodes() const {
  for (int r = FixedRows(); r < model_.RowCount(); ++r)
    if (model_.IsNodeRow(r)) return true;
  return false;
}

// ---- entering cells and editing ------------------------------------------------------

std::string TExtStringGrid::GetEditText(int col, int row) {
  std::string s = Cells(RealColIndex(col), row);
  if (OnGetEditText) OnGetEditText(col, row, s);
  return s;
}

void TExtStringGrid::SetEditText(int col, int row, const std::string& value) {
  const int real = RealColIndex(col);
  if (real >= 0 && row >= 0 && real < model_.ColCount() && row < model_.RowCount()) model_.Cells(real, row) = value;
  // Sizing while typing: the column grows to what the text needs.
  if (SizeWhileTyping.Width) AutoSizeColEx(col, true);
  RepaintCell(col, row);
  if (OnSetEditText) OnSetEditText(col, row, value);
}

// ---- stretching, sizing and the owner form ------------------------------------------

void TExtStringGrid::StretchRightColumn() {
  if (!ColumnSize.GetStretch() || ColCount() <= 0 || stretching_) return;
  stretching_ = true;
  std::vector<int> widths;
  for (int c = 0; c < ColCount(); ++c) widths.push_back(ColWidths(c));
  const int w = StretchedLastColWidth(widths, GridLineWidth(), viewport()->width());
  if (w >= 0) SetColWidths(ColCount() - 1, w);
  stretching_ = false;
}

void TExtStringGrid::ColWidthsChanged() {
  StretchRightColumn();
  // With AllColumnSize, the other columns follow the one the mouse sizes.
  if (sizingCol_ >= 0 && MouseActions.AllColumnSize && sizedWidth_ > 0) {
    const int sized = sizingCol_, now = ColWidths(sized);
    sizingCol_ = -1;
    for (int c = FixedCols(); c < ColCount() && c < static_cast<int>(sizedAll_.size()); ++c)
      if (c != sized)
        SetColWidths(c, static_cast<int>(std::lround(sizedAll_[static_cast<std::size_t>(c)] * static_cast<double>(now) /
                                                     sizedWidth_)));
    sizingCol_ = sized;
  }
}

void TExtStringGrid::RowHeightsChanged() {
  if (sizingRow_ >= 0 && MouseActions.AllRowSize && sizedWidth_ > 0) {
    const int sized = sizingRow_, now = RowHeights(sized);
    sizingRow_ = -1;
    for (int r = FixedRows(); r < RowCount() && r < static_cast<int>(sizedAll_.size()); ++r)
      if (r != sized)
        SetRowHeights(r, static_cast<int>(std::lround(sizedAll_[static_cast<std::size_t>(r)] *
                                                      static_cast<double>(now) / sizedWidth_)));
    sizingRow_ = sized;
  }
}

bool TExtStringGrid::CanStartSizing(bool columns, int index) {
  // A grid of one row or one column is never sized or moved.
  if (RowCount() == 1 || ColCount() == 1) return false;
  bool allow = true;
  if (columns && OnColumnSize) OnColumnSize(index, allow);
  if (!columns && OnRowSize) OnRowSize(index, allow);
  if (!allow) return false;
  sizedAll_.clear();
  if (columns) {
    sizingCol_ = index;
    sizedWidth_ = ColWidths(index);
    for (int c = 0; c < ColCount(); ++c) sizedAll_.push_back(ColWidths(c));
  } else {
    sizingRow_ = index;
    sizedWidth_ = RowHeights(index);
    for (int r = 0; r < RowCount(); ++r) sizedAll_.push_back(RowHeights(r));
  }
  return true;
}

bool TExtStringGrid::CanStartMoving(bool columns, int index) {
  if (RowCount() == 1 || ColCount() == 1) return false;
  bool allow = true;
  if (columns && OnColumnMove) OnColumnMove(index, allow);
  if (!columns && OnRowMove) OnRowMove(index, allow);
  if (allow) {
    moving_ = columns ? 1 : 2;
    movingIndex_ = index;
  }
  return allow;
}

bool TExtStringGrid::eventFilter(QObject* watched, QEvent* e) {
  // An editor link's popup form going inactive completes its edit.
  if (e->type() == QEvent::WindowDeactivate && linkForm_ != nullptr && watched == linkForm_.data() &&
      EditLink != nullptr && EditLink->PopupForm == linkForm_) {
    Guarded([&] { EditLinkFormDeactivated(); });
    return false;
  }
  if (watched == form_ && e->type() == QEvent::Resize) {
    Guarded([&] {
      const QSize now = static_cast<QResizeEvent*>(e)->size();
      if (SizeWithForm) {
        const int w = now.width() + width() - formSize_.width();
        const int h = now.height() + height() - formSize_.height();
        if (w > 0 && h > 0) {
          resize(w, h);
          formSize_ = now;
        }
      }
      StretchRightColumn();
    });
  }
  return TStringGrid::eventFilter(watched, e);
}

void TExtStringGrid::showEvent(QShowEvent* e) {
  TStringGrid::showEvent(e);
  CreateWnd();
}

void TExtStringGrid::CreateWnd() {
  if (windowCreated_) return;
  windowCreated_ = true;
  if (ColumnSize.Save) LoadColumnWidths();
  timer_.SetEnabled(true);
}

TColumnWidthStoreSettings TExtStringGrid::StoreSettings() const {
  return {ColumnSize.Key, ColumnSize.Section, ColumnSize.Location, RegistryFile};
}

void TExtStringGrid::SaveColumnWidths() const {
  std::vector<int> widths;
  for (int c = 0; c < ColCount(); ++c) widths.push_back(ColWidths(c));
  grid::SaveColumnWidths(StoreSettings(), widths);
}

void TExtStringGrid::LoadColumnWidths() {
  grid::LoadColumnWidths(StoreSettings(), ColCount(), [this](int c, int w) { SetColWidths(c, w); });
}

// ---- scroll bars and the scroll hint -----------------------------------------------

void TExtStringGrid::SetScrollProportional(bool on) {
  scrollProportional_ = on;
  ApplyScrollLook();
  UpdateScrollBars();
}

void TExtStringGrid::SetScrollType(TScrollType type) {
  scrollLook_.Type = type;
  ApplyScrollLook();
}

void TExtStringGrid::SetScrollColor(std::uint32_t color) {
  scrollLook_.Color = color;
  ApplyScrollLook();
}

void TExtStringGrid::SetScrollWidth(int width) {
  scrollLook_.Extent = std::max(0, width);
  ApplyScrollLook();
}

void TExtStringGrid::ApplyScrollLook() {
  // The grid draws its bars itself while they are proportional; otherwise
  // they are the desktop's.
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    QStyle* wanted = scrollProportional_ ? &scrollLook_ : nullptr;
    if (wanted != nullptr || bar->style() == &scrollLook_) bar->setStyle(wanted);
    bar->setAttribute(Qt::WA_Hover, scrollProportional_);
    bar->updateGeometry();
    bar->update();
  }
  // The bars' thickness may have changed: lay the window out again.
  QEvent relayout(QEvent::LayoutRequest);
  QApplication::sendEvent(this, &relayout);
}

void TExtStringGrid::SetScrollBar(QScrollBar* bar, bool vertical, int maxOffset, int page, int offset) {
  (vertical ? vMaxOffset_ : hMaxOffset_) = maxOffset;
  if (!scrollProportional_) {
    TStringGrid::SetScrollBar(bar, vertical, maxOffset, page, offset);
    return;
  }
  // The thumb's size shows the part of the rows (columns) in view, on a
  // scale of 128.
  if (maxOffset <= 0) {
    bar->setRange(0, 0);
    return;
  }
  const int visible = vertical ? VisibleRowCount() : VisibleColCount();
  const int count = vertical ? RowCount() : ColCount();
  bar->setRange(0, ProportionalTravel(visible, count));
  bar->setPageStep(ProportionalPage(visible, count));
  if (!bar->isSliderDown())
    bar->setValue(ProportionalThumbPosition(OffsetToThumbScale(offset, maxOffset), visible, count));
}

int TExtStringGrid::ThumbScalePosition(bool vertical, int value) const {
  if (!scrollProportional_) return OffsetToThumbScale(value, vertical ? vMaxOffset_ : hMaxOffset_);
  // Both bars map their travel onto the whole scale, so that the thumb at
  // its end shows the last rows (columns).
  return vertical ? ProportionalReleasePosition(value, VisibleRowCount(), RowCount())
                  : ProportionalReleasePosition(value, VisibleColCount(), ColCount());
}

int TExtStringGrid::ScrollBarOffset(bool vertical, int value) const {
  if (!scrollProportional_) return value;
  return ThumbScaleToOffset(ThumbScalePosition(vertical, value), vertical ? vMaxOffset_ : hMaxOffset_);
}

void TExtStringGrid::ThumbTracked(bool vertical, int value) {
  // The rows follow the thumb: the top row is the one the thumb's place
  // stands for, as when the thumb is let go there.
  if (vertical && ScrollSynch) SetTopRow(FixedRows() + ScrollBarOffset(true, value));
  if (!ScrollHintShown(ScrollHints, vertical)) return;
  const int position = ThumbScalePosition(vertical, value);
  const int n = vertical ? ScrollHintIndex(position, RowCount(), VisibleRowCount(), FixedRows())
                         : ScrollHintIndex(position, ColCount(), VisibleColCount(), FixedCols());
  std::string text = ScrollHintText(vertical, n);
  if (OnScrollHint) OnScrollHint(n, text);
  ShowHint(text, QCursor::pos() + QPoint(10, 0), kScrollHintMaxWidth);
}

namespace {

// The hint's window. It may come up under the pointer (a cell's text shown
// at the cell's top), and lets the pointer through to what lies beneath it:
// it asks the window system to, and where the pointer's events still reach
// it (an X server names it the window under the pointer), it hands each one
// on to what stands at the same screen point, the cells or an editor open on
// them. A press through it takes the hint away, and the pointer stays with
// what was pressed until the button is let go, so that a drag begun under
// the hint goes on there.
class TCellHintWindow : public QLabel {
 public:
  TCellHintWindow(QWidget* parent, QWidget* beneath, std::function<void()> pressed)
      : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput),
        beneath_(beneath),
        pressed_(std::move(pressed)) {
    setMouseTracking(true);
  }
  ~TCellHintWindow() override { LetGo(); }

 protected:
  void mousePressEvent(QMouseEvent* e) override { HandOn(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { HandOn(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { HandOn(e); }
  void mouseMoveEvent(QMouseEvent* e) override { HandOn(e); }
  void wheelEvent(QWheelEvent* e) override {
    if (beneath_ == nullptr) return;
    const QPointF global = e->globalPosition();
    QWheelEvent copy(beneath_->mapFromGlobal(global), global, e->pixelDelta(), e->angleDelta(), e->buttons(),
                     e->modifiers(), e->phase(), e->inverted());
    QApplication::sendEvent(beneath_, &copy);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Let go with the button (or at the first move after it, where a drag
    // that started took the release).
    const bool mouse = e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseMove ||
                       e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
    if (watched == held_ && mouse && static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton) LetGo();
    return false;
  }

 private:
  void HandOn(QMouseEvent* e) {
    if (beneath_ == nullptr) return;
    const QPointF global = e->globalPosition();
    QWidget* target = beneath_->childAt(beneath_->mapFromGlobal(global).toPoint());
    if (target == nullptr) target = beneath_;
    const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
    if (press && pressed_) pressed_();
    QPointer<QWidget> pressed = target;
    QMouseEvent copy(e->type(), target->mapFromGlobal(global), global, e->button(), e->buttons(), e->modifiers());
    QApplication::sendEvent(target, &copy);
    if (press && pressed != nullptr && pressed->isVisible() && QWidget::mouseGrabber() == nullptr &&
        QApplication::activePopupWidget() == nullptr) {
      held_ = pressed;
      held_->installEventFilter(this);
      held_->grabMouse();
    }
  }
  void LetGo() {
    if (held_ != nullptr) {
      held_->removeEventFilter(this);
      held_->releaseMouse();
    }
    held_ = nullptr;
  }
  QPointer<QWidget> beneath_;
  std::function<void()> pressed_;
  QPointer<QWidget> held_;
};

}  // namespace

QRect TExtStringGrid::PrepareHint(const std::string& text, QPoint screen, int maxWidth) {
  if (hintWindow_ == nullptr) {
    hintWindow_ = new TCellHintWindow(this, viewport(), [this] { ReleaseHint(); });
    hintWindow_->setMargin(2);
    hintWindow_->setAutoFillBackground(true);
    hintWindow_->setFrameStyle(QFrame::Box | QFrame::Plain);
  }
  QPalette pal = hintWindow_->palette();
  pal.setColor(QPalette::Window, ToQColor(HintColor));
  pal.setColor(QPalette::WindowText, ToQColor(clInfoText));
  hintWindow_->setPalette(pal);
  hintWindow_->setText(ToQ(text));
  // Sized for the text on its lines; only a text wider than the largest
  // width wraps, within that width.
  hintWindow_->setWordWrap(false);
  QSize size = hintWindow_->sizeHint();
  if (maxWidth > 0 && size.width() > maxWidth) {
    hintWindow_->setWordWrap(true);
    size = QSize(maxWidth, hintWindow_->heightForWidth(maxWidth));
  }
  hintWindow_->resize(size);
  // Kept on the screen that holds its point, whole where it fits.
  const QScreen* on = QGuiApplication::screenAt(screen);
  if (on == nullptr) on = this->screen();
  if (on != nullptr) {
    const QRect area = on->geometry();
    screen.setX(std::max(area.left(), std::min(screen.x(), area.right() + 1 - size.width())));
    screen.setY(std::max(area.top(), std::min(screen.y(), area.bottom() + 1 - size.height())));
  }
  hintWindow_->move(screen);
  return QRect(screen, size);
}

void TExtStringGrid::ShowHint(const std::string& text, QPoint screen, int maxWidth) {
  PrepareHint(text, screen, maxWidth);
  hintWindow_->show();
  hintShown_ = true;
}

void TExtStringGrid::ReleaseHint() {
  if (hintWatch_ != nullptr) hintWatch_->Stop();
  if (hintWindow_ != nullptr) hintWindow_->hide();
  hintShown_ = false;
  hintCell_ = {-1, -1};
}

void TExtStringGrid::KeepHintWhileOverItsCell(QPoint global, QObject* receiver) {
  if (hintCell_.X < 0) return;
  // A window's own share of a pointer event: its widget's comes next.
  if (receiver != nullptr && !receiver->isWidgetType()) return;
  bool keep = isVisible();
  if (keep && receiver != nullptr && receiver != hintWindow_) {
    // The window system gave the pointer to that widget's window: the grid's
    // or another of the program.
    keep = static_cast<QWidget*>(receiver)->window() == window();
  } else if (keep) {
    // The window the user sees under the pointer, as the window system
    // stacks them now: the grid's window moved or lowered from under a
    // resting pointer, or another window (of this program or another) come
    // over the cell, no longer shows the cell there. The hint's own window
    // is looked through, also where the window system gives it the pointer.
    keep = TopLevelWindowAt(global) == window();
  }
  if (keep) {
    const QPoint at = viewport()->mapFromGlobal(global);
    const TGridCoord c = MouseCoord(at.x(), at.y());
    keep = viewport()->rect().contains(at) && c.X == hintCell_.X && c.Y == hintCell_.Y;
  }
  if (!keep) ReleaseHint();
}

bool TExtStringGrid::CoversAnOpenEditor(const QRect& screenRect) const {
  // The editors stand on the cell area; an editor link may have a form of
  // its own.
  for (QObject* o : viewport()->children()) {
    if (!o->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(o);
    if (w->isWindow() || !w->isVisible() || w->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
    if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).intersects(screenRect)) return true;
  }
  return linkForm_ != nullptr && linkForm_->isVisible() && linkForm_->frameGeometry().intersects(screenRect);
}

// ---- painting --------------------------------------------------------------------------

// ---- mouse, keys, focus and wheel ------------------------------------------------------

bool TExtStringGrid::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    // Comments and cell texts as hints, in the grid's hint window and
    // colour (grid_mouse.cpp); none over an open editor: the pointer resting
    // there is the editor's.
    Guarded([&] {
      std::string text;
      QPoint screen;
      const QPoint at = static_cast<QHelpEvent*>(e)->pos();
      // Nor does a hint of another cell cover an editor open beside it.
      bool shown = false;
      if (viewport()->childAt(at) == nullptr && CellHint(at, text, screen) &&
          !CoversAnOpenEditor(PrepareHint(text, screen, 0))) {
        hintWindow_->show();
        hintShown_ = true;
        hintCell_ = MouseCoord(at.x(), at.y());
        if (hintWatch_ == nullptr) hintWatch_ = new TCellHintWatch(this);
        hintWatch_->Start();
        shown = true;
      }
      if (!shown && hintCell_.X >= 0) ReleaseHint();
    });
    return true;
  }
  if (e->type() == QEvent::Enter) {
    mouseInside_ = true;
  } else if (e->type() == QEvent::Leave) {
    mouseInside_ = false;
    // The hint's own window coming up over the pointer is no leaving of the
    // cell: the hint stays while the pointer still stands over its cell.
    KeepHintWhileOverItsCell(QCursor::pos(), nullptr);
  }
  return TStringGrid::viewportEvent(e);
}

void TExtStringGrid::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  edit_->RefusedCell = QPoint(-1, -1);
  const TGridCoord c = MouseCoord(p.x(), p.y());
  const auto mouseDown = [&] {
    if (OnMouseDown) OnMouseDown(e->button(), e->modifiers(), p.x(), p.y());
  };
  selectingPress_ = false;
  // Drag arming, links and check boxes (grid_mouse.cpp).
  const bool nodeButton = c.X == 0 && c.Y >= FixedRows() && c.Y < model_.RowCount() && model_.IsNodeRow(c.Y);
  if (!nodeButton && MousePress(e)) {
    mouseDown();
    return;
  }
  if (e->button() == Qt::RightButton) {
    TStringGrid::mousePressEvent(e);
    mouseDown();
    if (c.X >= 0 && OnRightClickCell) OnRightClickCell(c.Y, c.X);
    // A link is edited from the right button.
    if (c.X >= 0 && urlShow_ && URLEdit && IsURL(Cells(RealColIndex(c.X), c.Y)) && FocusCell(c.X, c.Y)) ShowEditor();
    return;
  }
  if (e->button() != Qt::LeftButton || c.X < 0) {
    TStringGrid::mousePressEvent(e);
    mouseDown();
    return;
  }
  // A node's button: the node opens or closes; its row becomes current.
  if (c.X == 0 && c.Y >= FixedRows() && model_.IsNodeRow(c.Y)) {
    const int real = RealRowIndex(c.Y);
    const bool expanded = model_.CellGraphic(0, c.Y)->State;
    if (expanded) ContractNode(real);
    else ExpandNode(real);
    if (expanded && OnContractNode) OnContractNode(c.Y, real);
    if (!expanded && OnExpandNode) OnExpandNode(c.Y, real);
    setFocus();
    FocusCell(Col(), c.Y);
    mouseDown();
    return;
  }
  const bool fixed = c.X < FixedCols() || c.Y < FixedRows() || CellIsFixed(RealColIndex(c.X), c.Y);
  // A press on a normal cell selects again after the selection was hidden.
  if (!fixed) UnHideSelection();
  TStringGrid::mousePressEvent(e);
  if (!fixed) {
    selectingPress_ = true;
    if (OnCellValidate) StartCellEdit(Col(), Row());
  }
  mouseDown();
  if (OnClickCell) OnClickCell(c.Y, c.X);
}

void TExtStringGrid::mouseReleaseEvent(QMouseEvent* e) {
  TStringGrid::mouseReleaseEvent(e);
  const QPoint p = e->position().toPoint();
  if (sizingCol_ >= 0) {
    const int c = sizingCol_;
    sizingCol_ = -1;
    if (OnEndColumnSize) OnEndColumnSize(c);
    HideEditorOverCheckBox();
  }
  if (sizingRow_ >= 0) {
    const int r = sizingRow_;
    sizingRow_ = -1;
    if (OnEndRowSize) OnEndRowSize(r);
    HideEditorOverCheckBox();
  }
  if (OnMouseUp) OnMouseUp(e->button(), e->modifiers(), p.x(), p.y());
  if (e->button() == Qt::LeftButton && selectingPress_ && OnClick) OnClick();
  selectingPress_ = false;
  // Check-box and radio reports, the header click (grid_mouse.cpp).
  MouseRelease(e);
}

void TExtStringGrid::mouseMoveEvent(QMouseEvent* e) {
  mousePos_ = e->position().toPoint();
  mouseInside_ = true;
  if (MouseMove(e)) return;  // an armed drag (grid_mouse.cpp)
  TStringGrid::mouseMoveEvent(e);
  if (OnMouseMove) OnMouseMove(e->modifiers(), mousePos_.x(), mousePos_.y());
}

void TExtStringGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  if (MouseDoubleClick(e)) return;  // a header border sizes its column (grid_mouse.cpp)
  TStringGrid::mouseDoubleClickEvent(e);
  const QPoint p = e->position().toPoint();
  const TGridCoord c = MouseCoord(p.x(), p.y());
  if (OnDblClick) OnDblClick();
  if (c.X >= 0 && OnDblClickCell) OnDblClickCell(c.Y, c.X);
}

void TExtStringGrid::wheelEvent(QWheelEvent* e) {
  const int notches = e->angleDelta().y() / 120;
  if (notches == 0) return;
  e->accept();
  // With Ctrl the wheel zooms (taken before this, grid_keyboard.cpp).
  if ((e->modifiers() & Qt::ControlModifier) && IntelliZoom) return;
  if (!EnableWheel) return;
  const int col = std::clamp(Col(), FixedCols(), ColCount() - 1);
  const int lastRow = std::max(FixedRows(), RowCount() - fixedFooters_ - 1);
  const int row = std::clamp(Row() - notches * wheelLines_, FixedRows(), lastRow);
  FocusCell(col, row);
}

}  // namespace qx::grid
