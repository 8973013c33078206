#pragma once
// The one-period table window: each series of a time view as one cell with
// its formatted name, the variable's role in the current model and its value
// at the model date. A click on a cell asks for a new value at the model
// date; the repeat button then recomputes the model.

#include <cstdint>
#include <string>

#include "controls/typed_edit.h"
#include "platform/ui/canvas.h"
#include "platform/ui/standard_controls.h"
#include "shell/views/view_window_base.h"

namespace qx::engine {
class VariableObjectX;
}

namespace qx::shell {

class TGraphObjectX;

// The tag of a variable in the table: "constant", "string", or its role.
std::string RoleTag(const engine::VariableObjectX& v);

class TTgf3Form : public TViewForm {
 public:
  explicit TTgf3Form(TGraphObjectX* view);

  TGraphObjectX* Graph() const;

  TPaintBox* Box2 = nullptr;
  TPaintBox* Grid3 = nullptr;  // the drawn grid
  TButton* RepeatBtn = nullptr;
  TExtQueryDialog ExtQueryDialog1;

  void SetupTable();
  void DrawCell3(int col, int row, const TRect& r);
  void Grid3Click();
  void EditVariable1Click();
  void RepeatBtnClick();
  void FormResize();
  void SetupView() override { SetupTable(); }
  // The view's Update: hides the repeat button and repaints the grid.
  void UpdateTable();

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  int ColWidth() const { return colWidth_; }
  int RowHeight() const { return rowHeight_; }
  // The current cell (set by a click on the grid).
  int Col = 0;
  int Row = 0;
  void SelectCell(int col, int row);
  // The series shown in a cell, -1 when the cell is empty.
  int SeriesOfCell(int col, int row) const;
  TRect CellRect(int col, int row) const;
  // The three texts of a cell: the series' label, the variable's tag and
  // its value at the model date; empty for an empty cell.
  struct TCellTexts {
    std::string Label;
    std::string Tag;
    std::string Value;
  };
  TCellTexts CellTexts(int col, int row) const;

 protected:
  void CopyNumbersToClipboard() override;
  void CopyNumbersToFile() override;
  void Activated() override;

 private:
  void PaintGrid();
  int colCount_ = 1;
  // A value entry began while the window was not active: the activation that
  // the entry brings (without a window manager it comes only once the query
  // box has closed) belongs to it and leaves the repeat button shown.
  bool entryAwaitsActivation_ = false;
  int rowCount_ = 1;
  int colWidth_ = 64;
  int rowHeight_ = 24;
};

}  // namespace qx::shell
