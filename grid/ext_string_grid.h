// The grid component's window: the base string grid with the fixed-row and
// fixed-column rules, the header lists, the column map, column stretching, following the
// owner form's size, and column widths restored when the window first
// shows and saved when the grid goes.
#pragma once

#include <QObject>
#include <QWidget>
#include <string>
#include <vector>

#include "grid/grid_geometry.h"
#include "grid/grid_settings.h"
#include "platform/ui/string_grid.h"

namespace qx::grid {

class TExtStringGrid : public TStringGrid {
 public:
  explicit TExtStringGrid(QWidget* parent);
  ~TExtStringGrid() override;

  // Fixed rows and columns as this grid reads them (at least one with the
  // matching "always" switch on).
  int FixedRows() const { return FixedCountRead(TStringGrid::FixedRows(), FixedRowAlways); }
  int FixedCols() const { return FixedCountRead(TStringGrid::FixedCols(), FixedColAlways); }
  void SetRowCount(int n);
  void SetColCount(int n);
  bool IsFixedCell(int col, int row) const;
  bool FixedRowAlways = false;
  bool FixedColAlways = false;

  bool SizeWithForm = false;
  TColumnSize ColumnSize;
  TColumnMap ColumnMap;
  TCellNode CellNode;
  TNavigation Navigation;
  TMouseActions MouseActions;
  TSizeWhileTyping SizeWhileTyping;
  TBands Bands;
  TPrintSettings PrintSettings;
  THTMLSettings HTMLSettings;

  // Header lines go into row 0 (columns) or column 0 (rows) when the grid
  // has fixed rows or columns.
  std::vector<std::string> ColumnHeaders;
  std::vector<std::string> RowHeaders;
  void ApplyColumnHeaders();
  void ApplyRowHeaders();

  void StretchRightColumn();
  void SaveColumnWidths() const;
  void LoadColumnWidths();
  // The registry stand-in file (empty: the usual one).
  std::string RegistryFile;

 protected:
  void ColWidthsChanged() override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TColumnWidthStoreSettings StoreSettings() const;
  QWidget* form_ = nullptr;  // the owner form whose size the grid follows
  QSize formSize_;
  bool stretching_ = false;
  bool widthsLoaded_ = false;
};

}  // namespace qx::grid
