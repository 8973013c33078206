#pragma once
// The time-view editor: the modal dialog in which the user defines a time
// view (its kind, series with their transformations, colours and line
// styles, time range, scales, captions and style). Every control writes into
// the view, its series entries or its variables at once; there is no cancel.
// The windows of the view show the changes at their next set-up.
//
// Opening the dialog only shows the view: filling the controls stores
// nothing, so a range set by hand keeps all its decimals.

#include <QPointer>
#include <QTabWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/time_panel.h"
#include "platform/ui/color_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/timer.h"
#include "shell/views/view_editor_common.h"

namespace qx::engine {
class ListNode;
}

namespace qx::shell {

class TGraphObjectX;

// Series-list columns.
namespace TgColumn {
enum : int { Variable, Lag, Fcn, Color, Line, W, D, Min, Max, R };
}

class TTgfForm : public qx::engine::TEngineForm, public engine::FreeListener {
 public:
  TTgfForm();
  ~TTgfForm() override;

  // The view the dialog edits (nullptr once the view is gone).
  TGraphObjectX* View() const { return view_; }
  void SetView(TGraphObjectX* view) { view_ = view; }

  std::vector<skin::ToxGraphicButton*> TypeButtons;  // Time Graph, Database, Table, Correlation Meter
  qx::TPopupMenu* PopupMenu1 = nullptr;   // "Help"
  qx::TListView* ListView1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  skin::ToxGraphicButton* VariablesButton;  // " Variables"
  TDeleteTarget* BitBtn1;
  qx::TListBox* ListBox1;  // line styles
  qx::TColorGrid* ColorGrid1;
  qx::engine::TTimeForm* TimePanel;
  qx::TEdit* Edit2;  // horizontal caption
  qx::TSpinEdit* SpinEdit1;  // First Period
  qx::TSpinEdit* SpinEdit2;  // Last Period
  qx::TRadioGroup* RadioGroup1;  // Horizontal scale is set by
  qx::TRadioGroup* RadioGroup2;  // Type
  qx::TSpinEdit* SpinEdit3;      // pixels per period
  qx::TEdit* Edit1;              // vertical caption
  qx::TEdit* Min1;
  qx::TEdit* Max1;
  qx::TRadioGroup* RadioGroup3;  // Range is based on
  qx::TComboBox* ComboBox1;      // Columns
  skin::ToxGraphicButton* SpeedButton1;     // Square
  skin::ToxGraphicButton* SpeedButton5;     // Point-to-Point

  // The series node of a row.
  engine::ListNode* RowNode(int row) const;
  void ColumnClick(int column);
  void AddVariables();
  // A row dragged onto another (-1: no target row).
  void DropOnRow(int dragged, int target);
  // The selected rows dropped on the delete target.
  void DeleteSelectedRows();
  void TypeClick(int kind);
  void ColorChange();
  void LineStyleClick();
  void ShowRange();

  void ObjectFreeing(engine::BasicObject& obj) override;

 protected:
  // Each showing: the time panel from the view's sample.
  void DoShow() override;
  // Each activation: every other control and the series list from the view.
  void DoActivate() override;
  void DoResize() override;

 private:
  void AddSeriesRow(engine::ListNode* node);
  void StoreTimeSpec();
  void PlacePanel();
  TGraphObjectX* view_ = nullptr;
  // While the controls are filled from the view their handlers store nothing.
  bool filling_ = false;
};

// Opens the editor of the view modally (made on first use, one per view).
void EditTimeView(TGraphObjectX& view);
// The view's editor, nullptr when it has none.
TTgfForm* TimeViewEditorOf(const engine::BasicObject& view);

// Makes the view objects open these editors from Specify (time and XY views).
void InstallViewEditors();

}  // namespace qx::shell
