#pragma once
// The XY view editor: the modal dialog in which the user defines an XY view
// (its traces, each a label with an X series and a Y series, with colour,
// line style and width; the axes' captions and ranges). Every control writes
// into the view, its entries or its variables at once; there is no cancel.
//
// The list shows three rows per trace, in trace order: the trace row, the X
// row and the Y row. Opening the dialog only shows the view: filling the
// controls stores nothing, so a range set by hand keeps all its decimals.

#include <QPointer>
#include <QTabWidget>
#include <string>

#include "engine/basic_object.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/time_panel.h"
#include "platform/ui/color_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/standard_controls.h"
#include "shell/views/view_editor_common.h"

namespace qx::engine {
class ListNode;
}

namespace qx::shell {

class XYGraphObjectX;

namespace XyColumn {
enum : int { Variable, Lag, Fcn, Color, Line, Width, Min, Max, R };
}

inline constexpr const char* kDeleteTraceMessage = "You have to delete a trace, not a variable.";
inline constexpr const char* kMoveTraceMessage = "You have to move a trace, not a variable.";
inline constexpr const char* kMoveToTraceMessage = "You have to move to trace, not a variable.";

class TXYgfForm : public qx::engine::TEngineForm, public engine::FreeListener {
 public:
  TXYgfForm();
  ~TXYgfForm() override;

  XYGraphObjectX* View() const { return view_; }
  void SetView(XYGraphObjectX* view) { view_ = view; }

  skin::ToxGraphicButton* XYButton;          // " XY"
  skin::ToxGraphicButton* XYOverTimeButton;  // " XY over Time"
  qx::TPopupMenu* PopupMenu1 = nullptr;  // "Help"
  qx::TListView* ListView1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  skin::ToxGraphicButton* NewTraceButton;   // "New Trace"
  skin::ToxGraphicButton* VariablesButton;  // " Variables"
  TDeleteTarget* BitBtn1;
  qx::TSpinEdit* SpinEdit1;  // Line Width
  qx::TColorGrid* ColorGrid1;
  qx::TListBox* ListBox1;
  qx::TEdit* Edit1;  // XCaption
  qx::TEdit* Min1;
  qx::TEdit* Max1;
  qx::TRadioGroup* RadioGroup3;  // horizontal range
  qx::TEdit* Edit2;              // YCaption
  qx::TEdit* Min2;
  qx::TEdit* Max2;
  qx::TRadioGroup* RadioGroup4;  // vertical range
  qx::engine::TTimeForm* TimePanel;

  // The node of a row: a trace node, or one of its two series nodes.
  engine::ListNode* RowNode(int row) const;
  // The row the column actions and " Variables" act on (first selected, else
  // the focused one), or -1.
  int FocusedRow() const;
  void ColumnClick(int column);
  void VariablesClick();
  void NewTrace();
  // Row Dragged dropped on the delete target, or on row Target (-1: none).
  void DropOnDelete(int dragged);
  void DropOnRow(int dragged, int target);
  void ColorChange();
  void LineStyleClick();
  void LineWidthKey();
  void ShowRanges();

  void ObjectFreeing(engine::BasicObject& obj) override;

 protected:
  // Each showing: the time panel from the view's sample.
  void DoShow() override;
  // Each activation: captions, kind, the trace list and the ranges.
  void DoActivate() override;
  void DoResize() override;

 private:
  void AddTraceRows(engine::ListNode* trace);
  void FillSeriesRow(int row);
  void FillTraceRow(int row);
  void PlacePanel();
  XYGraphObjectX* view_ = nullptr;
  bool filling_ = false;
};

// Opens the editor of the view modally (made on first use, one per view).
void EditXYView(XYGraphObjectX& view);
TXYgfForm* XYViewEditorOf(const engine::BasicObject& view);

}  // namespace qx::shell
