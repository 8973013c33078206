#include "grid/ext_string_grid.h"

#include <QEvent>
#include <QResizeEvent>
#include <QShowEvent>

namespace qx::grid {

TExtStringGrid::TExtStringGrid(QWidget* parent) : TStringGrid(parent) {
  SetDefaultRowHeight(21);
  ColumnSize.OnStretch = [this] { StretchRightColumn(); };
  CellNode.OnRepaint = [this] { viewport()->update(); };
  if (parent) {
    form_ = parent->window();
    formSize_ = form_->size();
    form_->installEventFilter(this);
  }
}

TExtStringGrid::~TExtStringGrid() {
  if (form_) form_->removeEventFilter(this);
  if (ColumnSize.Save) SaveColumnWidths();
}

void TExtStringGrid::SetRowCount(int n) {
  TStringGrid::SetRowCount(n);
  if (RowCount() > 1 && FixedRowAlways) SetFixedRows(1);
}

void TExtStringGrid::SetColCount(int n) {
  TStringGrid::SetColCount(n);
  if (ColCount() > 1 && FixedColAlways) SetFixedCols(1);
}

bool TExtStringGrid::IsFixedCell(int col, int row) const {
  return IsFixedCellRule(col, row, ColCount(), RowCount(), FixedColAlways, FixedRowAlways);
}

void TExtStringGrid::ApplyColumnHeaders() {
  if (FixedRows() == 0) return;
  for (std::size_t i = 0; i < ColumnHeaders.size() && static_cast<int>(i) < ColCount(); ++i)
    SetCells(static_cast<int>(i), 0, HeaderCellText(ColumnHeaders[i]));
}

void TExtStringGrid::ApplyRowHeaders() {
  if (FixedCols() == 0) return;
  for (std::size_t i = 0; i < RowHeaders.size() && static_cast<int>(i) < RowCount(); ++i)
    SetCells(0, static_cast<int>(i), HeaderCellText(RowHeaders[i]));
}

void TExtStringGrid::StretchRightColumn() {
  if (!ColumnSize.GetStretch() || ColCount() <= 0 || stretching_) return;
  stretching_ = true;
  std::vector<int> widths;
  for (int c = 0; c < ColCount(); ++c) widths.push_back(ColWidths(c));
  const int w = StretchedLastColWidth(widths, GridLineWidth(), viewport()->width());
  if (w >= 0) SetColWidths(ColCount() - 1, w);
  stretching_ = false;
}

void TExtStringGrid::ColWidthsChanged() { StretchRightColumn(); }

void TExtStringGrid::resizeEvent(QResizeEvent* e) {
  TStringGrid::resizeEvent(e);
  StretchRightColumn();
}

void TExtStringGrid::showEvent(QShowEvent* e) {
  TStringGrid::showEvent(e);
  if (!widthsLoaded_ && ColumnSize.Save) LoadColumnWidths();
  widthsLoaded_ = true;
}

bool TExtStringGrid::eventFilter(QObject* watched, QEvent* e) {
  if (watched == form_ && e->type() == QEvent::Resize) {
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
  }
  return TStringGrid::eventFilter(watched, e);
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

}  // namespace qx::grid
