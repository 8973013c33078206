#pragma once
// The data grid window: a time view's series as numbers, one column per
// series (at most 8). In time mode a row is an observation, filled as the
// model computes, and a typed number becomes the variable's working value.
// In case mode (ByCase) a row is a case of the data table
// <ModelDirectory><Description>.dat; selecting a row writes that case into
// the variables, and "Save Data" writes the table back.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/views/view_window_base.h"

namespace qx::engine {
class VariableObjectX;
}

namespace qx::shell {

class TGraphObjectX;

inline constexpr int kGridSeriesColumns = 8;

class TTgf2Form : public TViewForm {
 public:
  explicit TTgf2Form(TGraphObjectX* view);

  TGraphObjectX* Graph() const;

  TPaintBox* Box2 = nullptr;
  TStringGrid* Grid2 = nullptr;
  // Closes the window: the title strip's right end (the window has no
  // caption of its own).
  TPaintBox* CloseBox = nullptr;
  TButton* RepeatBtn = nullptr;
  TMenuItem* SaveData1 = nullptr;

  std::int32_t CurrentCaseRow = 1;
  std::uint8_t CasesLoaded = 0;
  // Grid column of each data-table column; -1: none.
  std::vector<int> ColumnMap;

  void SetupGrid();
  void ShowPeriod(std::int32_t period);
  void LoadCases();
  void SaveData1Click();
  void RepeatBtnClick();
  void GraphPaint2();
  void FormResize();
  void SetupView() override { SetupGrid(); }

  // The grid's events: the text of the cell being edited changed; a cell is
  // about to be selected (false refuses it).
  void Grid2SetEditText(int col, int row, const std::string& text);
  bool Grid2SelectCell(int col, int row);

  std::string Cell(int col, int row) const;
  void SetCell(int col, int row, const std::string& text);
  int RowCount() const { return Grid2->RowCount(); }
  // The header of grid column Col (1..8): the series' formatted description.
  std::string SeriesHeader(int seriesIndex) const;

 protected:
  void CopyNumbersToClipboard() override;
  void CopyNumbersToFile() override;
  void Activated() override;

 private:
  bool Transformed(int col) const;
  // The cell of series K at period P as the variable shows it; false when
  // the grid has no such cell.
  bool ShowSeriesCell(int k, std::int32_t p);
  // Time mode: the cell whose editing ended shows its variable's value.
  void ShowTypedCell(int col, int row);
  // Case mode: the text of a cell written into its column's variable.
  void ApplyCaseCell(int col, const std::string& text);
  // The variable of grid column Col and the number typed into it (X); nullptr
  // when the text is no number, the column is transformed (which is said)
  // or it shows no variable.
  engine::VariableObjectX* EditedVariable(TGraphObjectX& g, int col, const std::string& text, double& x);
};

}  // namespace qx::shell
