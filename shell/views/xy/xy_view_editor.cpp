/*
 * Builds the dialog that edits an XY view and keeps its list in step with the view's trace nodes.
 * EditXYView hands the view to the form before showing it; DoShow then fills the time panel, and
 * DoActivate fills the captions, the list and the ranges. After that the handlers find the row
 * they act on, change its node, entry or variable, and rewrite the cells; where a range can
 * change, AutoScale runs first and ShowRanges shows its result. Two things are shared by all of
 * this: view_, which is null once the view has gone, and filling_, which stops controls being
 * filled from writing back. Row arithmetic depends on three adjacent rows per trace, so rows are
 * added, moved and deleted in threes.
 */
#include "shell/views/xy/xy_view_editor.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "engine/forms/object_picker.h"
#include "engine/forms/variable_transformations_dialog.h"
#include "engine/lists_tree.h"
#include "engine/name_tables.h"
#include "engine/series_reference.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/message_boxes.h"
#include "shell/views/view_editor_common.h"
#include "shell/views/xy/xy_view.h"

namespace qx::shell {

namespace {

// The list's pictures: 0 a trace (a path through two points), 1 the trace
// row's state mark, 2 the X series (the horizontal axis), 3 the Y series
// (the vertical axis).
const qx::TImageList& XYTableImages() {
  // Built on the first call, because a QPixmap needs the running GUI application, and kept for
  // good, because the list view is given the address of this object.
  static const qx::TImageList list = [] {
    auto picture = [](auto draw) {
      QPixmap p(16, 16);
      p.fill(Qt::white);
      QPainter g(&p);
      draw(g);
      // Painting ends before the pixmap is copied into the icon, so that no painter is still
      // active on p.
      g.end();
      return QIcon(p);
    };
    auto axis = [](QPainter& g, bool horizontal) {
      g.setPen(QPen(QColor(0, 0, 128), 2));
      if (horizontal) {
        g.drawLine(2, 12, 13, 12);
        g.drawLine(13, 12, 10, 9);
        g.drawLine(13, 12, 10, 15);
      } else {
        g.drawLine(3, 14, 3, 3);
        g.drawLine(3, 3, 0, 6);
        g.drawLine(3, 3, 6, 6);
      }
      QFont f("Liberation Sans");
      f.setPixelSize(9);
      f.setBold(true);
      g.setFont(f);
      g.setPen(QColor(160, 0, 0));
      g.drawText(QRect(horizontal ? 4 : 7, horizontal ? 0 : 4, 9, 10), Qt::AlignCenter, horizontal ? "X" : "Y");
    };
    qx::TImageList l;
    // The order of the Add calls fixes the picture numbers: AddTraceRows uses 0 for the trace row,
    // 2 for X and 3 for Y.
    l.Add(picture([](QPainter& g) {
      g.setRenderHint(QPainter::Antialiasing, true);
      g.setPen(QPen(QColor(200, 0, 0), 2));
      const QPointF path[] = {{2, 13}, {6, 6}, {10, 10}, {14, 3}};
      g.drawPolyline(path, 4);
    }));
    l.Add(picture([](QPainter& g) {
      g.setPen(QPen(Qt::black, 2));
      g.drawLine(3, 8, 6, 12);
      g.drawLine(6, 12, 13, 4);
    }));
    l.Add(picture([&](QPainter& g) { axis(g, true); }));
    l.Add(picture([&](QPainter& g) { axis(g, false); }));
    return l;
  }();
  return list;
}

}  // namespace

namespace eng = qx::engine;
using eng::BasicObject;
using eng::ListNode;
using eng::ListObject;
using eng::VariableObjectX;

namespace {

// Position of a row within its trace: -1 the trace row, 0 X, 1 Y.
int PartOf(int row) { return row % 3 - 1; }

}  // namespace

// Creates the controls first and connects their handlers as it goes. No view is set yet, so
// nothing here may read view_; the handlers test it when they run.
TXYgfForm::TXYgfForm() {
  SetCaption("XY View");
  SetClientSize(640, 480);
  SetKeyPreview(true);
  const char* hint =
      "|Display the XY Views, which graph one ore more traces of a Y (vertical axis) variable against an X "
      "(horizontal axis) variable.";
  XYButton = NewToggleButton(Client(), " XY", 1);
  XYOverTimeButton = NewToggleButton(Client(), " XY over Time", 1);
  int x = 4;
  for (skin::ToxGraphicButton* b : {XYButton, XYOverTimeButton}) {
    b->SetHint(hint);
    b->SetBounds(x, 4, 120, 26);
    x += 122;
  }

  ListView1 = new qx::TListView(Client());
  ListView1->SetColumns({"Variable", "Lag", "Fcn", "Color", "Line", "Width", "Min", "Max", "R"});
  // Every column, and so every column command, fits in the list's width.
  const int widths[] = {130, 40, 60, 64, 64, 44, 76, 76, 30};
  for (int c = 0; c < ListView1->columnCount(); ++c) ListView1->setColumnWidth(c, widths[c]);
  ListView1->SetShowColumnHeaders(true);  // a click on a column's header runs its command
  ListView1->SetMultiSelect(true);
  ListView1->SetGridLines(true);
  ListView1->SetDragEnabled(true);
  ListView1->SetImages(&XYTableImages());
  ListView1->SetBounds(4, 34, 632, 200);
  ListView1->OnColumnClick = [this](int column) { ColumnClick(column); };
  // A row number only means something within its own list, so drags that start in another list are
  // ignored.
  ListView1->OnDropOnRow = [this](const qx::TDragSource& source, int target) {
    if (source.View == ListView1) DropOnRow(source.Row, target);
  };

  PageControl1 = new QTabWidget(Client());
  PageControl1->setGeometry(4, 238, 632, 238);

  auto* lines = new QWidget();
  NewTraceButton = NewCommandButton(lines, "New Trace");
  NewTraceButton->SetHint("|Display the variables.");
  NewTraceButton->SetBounds(8, 8, 100, 26);
  NewTraceButton->OnClick = [this] { NewTrace(); };
  VariablesButton = NewCommandButton(lines, " Variables");
  VariablesButton->SetHint("|Display the variables.");
  VariablesButton->SetBounds(8, 38, 100, 26);
  VariablesButton->OnClick = [this] { VariablesClick(); };
  BitBtn1 = new TDeleteTarget(lines);
  BitBtn1->SetBounds(8, 70, 100, 40);
  BitBtn1->OnDrop = [this](const qx::TDragSource& source) {
    if (source.View == ListView1) DropOnDelete(source.Row);
  };
  (new qx::TLabel(lines, "Line Width"))->SetBounds(120, 8, 70, 20);
  SpinEdit1 = new qx::TSpinEdit(lines);
  SpinEdit1->SetRange(1, 10);
  SpinEdit1->SetValue(1);
  SpinEdit1->SetBounds(190, 8, 50, 22);
  // Connected after SetValue, so that the starting width of 1 is not taken for a change by the
  // user.
  SpinEdit1->OnChange = [this] { LineWidthKey(); };
  ColorGrid1 = NewLineColorGrid(lines);
  ColorGrid1->SetBounds(120, 40, 160, 40);
  ColorGrid1->OnChange = [this] { ColorChange(); };
  ListBox1 = NewLineStyleList(lines);
  ListBox1->SetBounds(300, 8, 120, 110);
  ListBox1->OnClick = [this] { LineStyleClick(); };
  PageControl1->addTab(lines, "Lines");

  // The control pointers are passed by reference, so one lambda fills the members of both axes:
  // Edit1, Min1, Max1 and RadioGroup3 for the horizontal one, Edit2, Min2, Max2 and RadioGroup4
  // for the vertical one.
  auto axisPage = [this](const char* title, qx::TEdit*& caption, qx::TEdit*& min, qx::TEdit*& max,
                         qx::TRadioGroup*& group) {
    auto* page = new QWidget();
    (new qx::TLabel(page, title))->SetBounds(8, 10, 100, 20);
    caption = new qx::TEdit(page);
    caption->SetBounds(110, 8, 250, 22);
    (new qx::TLabel(page, "Minimum"))->SetBounds(8, 40, 60, 20);
    min = new qx::TEdit(page);
    min->SetBounds(110, 38, 100, 22);
    (new qx::TLabel(page, "Maximum"))->SetBounds(8, 68, 60, 20);
    max = new qx::TEdit(page);
    max->SetBounds(110, 66, 100, 22);
    group = new qx::TRadioGroup(page, "Range is based on");
    // The order of the items must match XYRangeMode (0 All, 1 Selected, 2 Custom): the item index
    // is stored as the mode, and ShowRanges sets it back from the mode.
    group->SetItems({"All Variables", "Selected Variables (R)", "Set Manually"});
    group->SetBounds(380, 8, 200, 100);
    PageControl1->addTab(page, title);
  };
  axisPage("Horizontal Axis", Edit1, Min1, Max1, RadioGroup3);
  axisPage("Vertical Axis", Edit2, Min2, Max2, RadioGroup4);

  auto* time = new QWidget();
  TimePanel = new eng::TTimeForm(time);
  TimePanel->HookEvents();
  // This must stay the fourth page, because PlacePanel finds it as widget(3).
  PageControl1->addTab(time, "Time");

  Edit1->OnChange = [this] {
    if (!filling_ && view_ != nullptr) view_->XCaption = Edit1->Text();
  };
  Edit2->OnChange = [this] {
    if (!filling_ && view_ != nullptr) view_->YCaption = Edit2->Text();
  };
  // Ties a bound's edit to a field of the view through a member pointer. The first lambda tells
  // whether an edit counts as user input, the second stores the number; both look up view_ at the
  // time of the edit, so the binding survives a change of view.
  auto bound = [this](qx::TEdit* edit, double XYGraphObjectX::*field) {
    BindScaleEdit(
        *edit, [this] { return !filling_ && view_ != nullptr; }, [this, field](double value) { view_->*field = value; });
  };
  bound(Min1, &XYGraphObjectX::XMin);
  bound(Max1, &XYGraphObjectX::XMax);
  bound(Min2, &XYGraphObjectX::YMin);
  bound(Max2, &XYGraphObjectX::YMax);
  auto mode = [this](qx::TRadioGroup* group, std::int32_t XYGraphObjectX::*field) {
    group->OnClick = [this, group, field] {
      if (filling_ || view_ == nullptr) return;
      // A group with no item chosen gives -1, which is stored as mode 0, All.
      view_->*field = std::max(0, group->ItemIndex());
      // The new mode only takes effect on the bounds through AutoScale, which leaves an axis in
      // mode Custom as it is. Choosing "Set Manually" therefore keeps the last computed range as
      // the starting point for editing.
      view_->AutoScale();
      ShowRanges();
    };
  };
  mode(RadioGroup3, &XYGraphObjectX::XMode);
  mode(RadioGroup4, &XYGraphObjectX::YMode);

  OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { ViewEditorKeyDown(*this, key); };
  PopupMenu1 = AddHelpPopup(*this);
  OnResize = [this] { PlacePanel(); };
  BitBtn1->Timer->SetEnabled(true);
  PageControl1->setCurrentIndex(0);
  eng::AddFreeListener(this);
}

// Ends the registration made in the constructor; otherwise ObjectFreeing would be called on a form
// that no longer exists.
TXYgfForm::~TXYgfForm() { eng::RemoveFreeListener(this); }

void TXYgfForm::PlacePanel() { PlaceTimePanel(*TimePanel, *PageControl1->widget(3)); }

// Called when an engine object is about to go. If it is the view, the form lets go of it; if it is
// a variable, the rows of each trace that uses it as X or Y are removed.
void TXYgfForm::ObjectFreeing(BasicObject& obj) {
  if (view_ == &obj) {
    view_ = nullptr;
    // The rows carry pointers to the view's nodes, so they must not outlast it.
    ListView1->Clear();
  } else if (view_ != nullptr && obj.TypeCode == eng::ObjectType::Variable) {
    // The view drops every trace that shows the variable; its rows go too.
    for (int row = ListView1->Count() - 3; row >= 0; row -= 3) {
      // The loop goes from the last trace to the first, so that deleting rows does not shift those
      // still to be tested: with 9 rows it looks at 6, 3 and 0. This test skips a row that is not
      // a trace row.
      if (PartOf(row) >= 0) continue;
      // Each Delete pulls the following row up, so deleting three times at the same index removes
      // the trace, X and Y rows.
      if (VariableOfNode(RowNode(row + 1)) == &obj || VariableOfNode(RowNode(row + 2)) == &obj)
        for (int i = 0; i < 3; ++i) ListView1->Delete(row);
    }
  }
}

void TXYgfForm::DoShow() {
  engine::TEngineForm::DoShow();
  if (view_ == nullptr) return;
  // The panel shows the view's sample; its changes are not stored.
  TimePanel->OnChange = nullptr;
  TimePanel->SetFirst(view_->SampleBegin);
  TimePanel->SetLast(view_->SampleEnd);
  TimePanel->SetMode(view_->SampleMode);
  TimePanel->Display();
  PlacePanel();
}

void TXYgfForm::DoResize() {
  engine::TEngineForm::DoResize();
  // SetClientSize runs in the constructor before these two controls exist. Both members start as
  // nullptr, so a resize that arrives that early is skipped.
  if (ListView1 != nullptr && PageControl1 != nullptr) PlaceListAndPages(*this, *ListView1, *PageControl1);
}

void TXYgfForm::DoActivate() {
  engine::TEngineForm::DoActivate();
  if (view_ == nullptr) return;
  XYGraphObjectX& v = *view_;
  eng::SetHelpPage("xyview.htm|XY Views");
  SetCaption(v.ShortName);
  // While this is set, the caption handlers ignore changes, so showing the view does not write to
  // it.
  filling_ = true;
  Edit1->SetText(v.XCaption);
  Edit2->SetText(v.YCaption);
  (v.SampleBegin == v.SampleEnd ? XYButton : XYOverTimeButton)->SetValue(true);
  ListView1->Clear();
  for (int i = 0; i < v.TraceCount(); ++i) AddTraceRows(v.TraceNode(i));
  filling_ = false;
  // ShowRanges sets and restores filling_ itself, so it can run after the flag is cleared.
  ShowRanges();
}

ListNode* TXYgfForm::RowNode(int row) const { return static_cast<ListNode*>(ListView1->Data(row)); }

int TXYgfForm::FocusedRow() const {
  const int row = ListView1->FirstSelected();
  return row >= 0 ? row : ListView1->Focused();
}

// Shows an existing trace, or with nullptr first appends a new one to the view. A new trace has no
// variables yet, so its X and Y rows have empty captions until VariablesClick assigns some.
void TXYgfForm::AddTraceRows(ListNode* trace) {
  if (view_ == nullptr) return;
  if (trace == nullptr) {
    trace = view_->AddTrace({}, eng::SeriesRef{}, eng::SeriesRef{});
    if (trace == nullptr) return;
  }
  ListNode* x = trace->Child(0);
  ListNode* y = trace->Child(1);
  // The X and Y rows must be added directly after this one, because PartOf and the fill calls
  // below rely on row + 1 being X and row + 2 being Y.
  const int row = ListView1->Add(trace->Text, 0, trace);
  VariableObjectX* xv = VariableOfNode(x);
  VariableObjectX* yv = VariableOfNode(y);
  ListView1->Add(xv ? xv->Description : std::string(), 2, x);
  ListView1->Add(yv ? yv->Description : std::string(), 3, y);
  FillTraceRow(row);
  FillSeriesRow(row + 1);
  FillSeriesRow(row + 2);
}

void TXYgfForm::FillTraceRow(int row) {
  ListNode* node = RowNode(row);
  if (node == nullptr || node->Entry() == nullptr) return;
  const ListObject& t = *node->Entry();
  ListView1->SetCell(row, XyColumn::Lag, "");
  ListView1->SetCell(row, XyColumn::Fcn, "");
  ListView1->SetCell(row, XyColumn::Color, TableName(eng::ColorNames, t.ColorIndex));
  ListView1->SetCell(row, XyColumn::Line, TableName(eng::LineStyleNames, t.LineStyle));
  ListView1->SetCell(row, XyColumn::Width, qx::IntToStr(t.LineWidth));
  for (int c : {XyColumn::Min, XyColumn::Max, XyColumn::R}) ListView1->SetCell(row, c, "");
}

// Writes every cell but the caption. A series without a variable still shows its lag and mark.
void TXYgfForm::FillSeriesRow(int row) {
  ListNode* node = RowNode(row);
  if (node == nullptr || node->Entry() == nullptr) return;
  const ListObject& e = *node->Entry();
  ListView1->SetCell(row, XyColumn::Lag, e.Lag == 0 ? " " : qx::IntToStr(e.Lag));
  // Cleared first, so that a series without a variable keeps no function or bounds from an earlier
  // one.
  for (int c : {XyColumn::Fcn, XyColumn::Color, XyColumn::Line, XyColumn::Width, XyColumn::Min, XyColumn::Max})
    ListView1->SetCell(row, c, "");
  if (VariableObjectX* var = VariableOfNode(node)) {
    ListView1->SetCell(row, XyColumn::Fcn,
                       eng::FormatSeriesRef("y", e.TimeTransform, e.ScaleTransform, e.Lag, e.BaseTransform, false));
    // Minimum and Maximum belong to the variable, not to the series entry, so series that plot the
    // same variable share them.
    ListView1->SetCell(row, XyColumn::Min, var->FormatValue(var->Minimum));
    ListView1->SetCell(row, XyColumn::Max, var->FormatValue(var->Maximum));
  }
  ListView1->SetCell(row, XyColumn::R, e.Selected ? "*" : "");
}

void TXYgfForm::ShowRanges() {
  if (view_ == nullptr) return;
  // The earlier value is put back at the end instead of false, so a caller that is itself filling
  // controls stays protected.
  const bool was = filling_;
  filling_ = true;
  for (int row = 0; row < ListView1->Count(); ++row) {
    if (PartOf(row) < 0) continue;
    ListNode* node = RowNode(row);
    if (node != nullptr && node->Entry() != nullptr) ListView1->SetCell(row, XyColumn::R, node->Entry()->Selected ? "*" : "");
  }
  // The edits show rounded text. Without filling_, merely showing a bound such as 1.23456 could
  // store the shortened number in the view.
  Min1->SetText(qx::FixedText(view_->XMin, 10, 2));
  Max1->SetText(qx::FixedText(view_->XMax, 10, 2));
  Min2->SetText(qx::FixedText(view_->YMin, 10, 2));
  Max2->SetText(qx::FixedText(view_->YMax, 10, 2));
  RadioGroup3->SetItemIndex(view_->XMode);
  RadioGroup4->SetItemIndex(view_->YMode);
  filling_ = was;
}

// Runs the command of a column header. The focused row decides whether it is a trace or a series
// command and supplies the default; the Lag, Fcn, Min and Max commands then apply to all selected
// series rows, while R and Variable act on the focused row alone.
void TXYgfForm::ColumnClick(int column) {
  if (view_ == nullptr) return;
  const int row = FocusedRow();
  if (row < 0) return;
  const int part = PartOf(row);
  ListNode* node = RowNode(row);
  if (node == nullptr || node->Entry() == nullptr) return;
  const std::string def = ListView1->Cell(row, column);
  // The selected X and Y rows.
  std::vector<int> seriesRows;
  // Collected before any command runs, because the Lag command deselects rows while it works
  // through them. Trace rows in the selection are left out, as they have no lag, function or
  // bounds.
  for (int r : ListView1->SelectedRows())
    if (PartOf(r) >= 0) seriesRows.push_back(r);

  if (part < 0) {
    if (column == XyColumn::Variable) {
      std::string label = node->Text;
      if (!qx::InputQuery("Line Label", "Please enter a line label for the graph legend:", label)) return;
      node->Text = label;
      ListView1->SetCaption(row, label);
    } else if (column == XyColumn::Color) {
      // Colour indices of traces are one higher than those of the grid: index 3 selects grid cell
      // 2. Index 0 would give -1 and is limited to cell 0.
      ColorGrid1->SetForegroundIndex(std::max(0, node->Entry()->ColorIndex - 1));
    }
    return;
  }
  switch (column) {
    case XyColumn::Variable: VariablesClick(); break;
    case XyColumn::Lag: {
      int lag = 0;
      if (!AskInteger("XY View", "Enter a lag value for this variable:", def, lag)) return;
      for (int r : seriesRows) {
        if (ListNode* n = RowNode(r); n != nullptr && n->Entry() != nullptr) n->Entry()->Lag = lag;
        ListView1->SetCell(r, column, qx::IntToStr(lag));
        ListView1->SetSelected(r, false);
      }
      break;
    }
    case XyColumn::Fcn: {
      // The dialog starts from the focused series; the three transformations it returns are then
      // copied to each selected series.
      eng::TVarTransForm* dlg = AskTransforms(*node->Entry());
      for (int r : seriesRows) {
        ListNode* n = RowNode(r);
        if (n == nullptr || n->Entry() == nullptr) continue;
        n->Entry()->TimeTransform = dlg->TimeTransform;
        n->Entry()->ScaleTransform = dlg->ScaleTransform;
        n->Entry()->BaseTransform = dlg->BaseTransform;
        ListView1->SetCell(r, column,
                           eng::FormatSeriesRef("y", dlg->TimeTransform, dlg->ScaleTransform, dlg->Lag,
                                                dlg->BaseTransform, false));
      }
      break;
    }
    case XyColumn::Min:
    case XyColumn::Max: {
      double x = 0.0;
      const char* prompt = column == XyColumn::Min ? "Enter the minimum value for this variable:"
                                                   : "Enter the maximum value for this variable:";
      if (AskReal("Time View", prompt, def, x)) {
        for (int r : seriesRows) {
          VariableObjectX* var = VariableOfNode(RowNode(r));
          if (var == nullptr) continue;
          (column == XyColumn::Min ? var->Minimum : var->Maximum) = x;
          ListView1->SetCell(r, column, var->FormatValue(x));
        }
      }
      // Axis ranges are derived from the variables' bounds, so a changed bound has to pass through
      // AutoScale before the ranges are shown.
      view_->AutoScale();
      ShowRanges();
      break;
    }
    case XyColumn::R: {
      // The mark is a toggle stored in the series entry. It affects the range only on an axis in
      // mode Selected, but AutoScale can be called regardless, since it checks the mode of each
      // axis.
      ListObject& e = *node->Entry();
      e.Selected = e.Selected ? 0 : 1;
      ListView1->SetCell(row, column, e.Selected ? "*" : "");
      ListView1->SetSelected(row, false);
      view_->AutoScale();
      ShowRanges();
      break;
    }
    default: break;
  }
}

void TXYgfForm::VariablesClick() {
  if (view_ == nullptr) return;
  const int row = FocusedRow();
  if (row < 0 || PartOf(row) < 0) return;
  ListNode* node = RowNode(row);
  if (node == nullptr || node->Entry() == nullptr) return;
  BasicObject* picked = eng::PickObject(eng::ObjectType::Variable, 0, 0.5, 0.2, 1.0, 1.0);
  // view_ is tested again because ObjectFreeing can clear it while the picker is open.
  if (picked == nullptr || picked->TypeCode != eng::ObjectType::Variable || view_ == nullptr) return;
  ListView1->SetCaption(row, picked->ShortName);
  node->Entry()->Item = picked;
  node->Text = picked->ShortName;
  FillSeriesRow(row);
  // With a single trace, the axis of the changed series always ends in mode All, even if its range
  // was set by hand. The mode has to change before AutoScale, which would leave a Custom axis
  // alone. With two or more traces, modes and ranges stay as they are.
  if (view_->TraceCount() <= 1) {
    // The range of the axis comes again from all traces.
    std::int32_t& mode = PartOf(row) == 0 ? view_->XMode : view_->YMode;
    mode = 1;
    view_->AutoScale();
    mode = 0;
    view_->AutoScale();
    ShowRanges();
  }
}

void TXYgfForm::NewTrace() { AddTraceRows(nullptr); }

void TXYgfForm::DropOnDelete(int dragged) {
  BitBtn1->Press();
  if (dragged < 0 || dragged >= ListView1->Count()) return;
  if (PartOf(dragged) >= 0) {
    qx::ShowMessage(kDeleteTraceMessage);
    return;
  }
  // Read before the rows are deleted, since the row holds the only pointer to the node used here.
  // The node itself is deleted last, when no row refers to it any more.
  ListNode* trace = RowNode(dragged);
  for (int i = 0; i < 3; ++i) ListView1->Delete(dragged);
  if (trace != nullptr && eng::Lists().Contains(trace)) eng::Lists().Delete(trace);
}

// Moves a trace in front of the trace it is dropped on. Only a trace row is accepted as the
// target, so a drop on an X or Y row, or on no row, gives a message and changes nothing.
void TXYgfForm::DropOnRow(int dragged, int target) {
  if (dragged < 0 || dragged >= ListView1->Count()) return;
  if (PartOf(dragged) >= 0) {
    qx::ShowMessage(kMoveTraceMessage);
    return;
  }
  if (target < 0 || target >= ListView1->Count() || PartOf(target) >= 0) {
    qx::ShowMessage(kMoveToTraceMessage);
    return;
  }
  if (target == dragged) return;
  ListNode* trace = RowNode(dragged);
  ListNode* before = RowNode(target);
  // The node moves first, since its place among its siblings is the drawing and file order. If
  // that fails, the rows stay put and the list still matches the view.
  if (trace == nullptr || before == nullptr || !eng::Lists().MoveBefore(trace, before)) return;
  // The three rows go in front of the target row, in the order trace, X, Y.
  for (int i = 0; i < 3; ++i) {
    // Moving up, each row leaves the next one where it was, so both indices advance: from 6 to 0
    // the moves are 6 to 0, 7 to 1, 8 to 2. Moving down, the trace's next row slides up into the
    // freed index, so the same pair of indices serves all three moves.
    if (dragged > target) {
      ListView1->Move(dragged + i, target + i);
    } else {
      ListView1->Move(dragged, target);
    }
  }
}

void TXYgfForm::ColorChange() {
  if (filling_) return;
  const int row = FocusedRow();
  if (row < 0) return;
  // Colour belongs to the trace, so any of its rows will do: from row 7, an X row, this gives
  // trace row 6.
  const int traceRow = row - (row % 3);
  ListNode* trace = RowNode(traceRow);
  if (trace == nullptr || trace->Entry() == nullptr) return;
  // The reverse of the step in ColumnClick: grid cell 2 is stored as colour index 3.
  trace->Entry()->ColorIndex = ColorGrid1->ForegroundIndex() + 1;
  ListView1->SetCell(traceRow, XyColumn::Color, TableName(eng::ColorNames, trace->Entry()->ColorIndex));
}

void TXYgfForm::LineStyleClick() {
  if (filling_) return;
  const int row = FocusedRow();
  const int style = ListBox1->ItemIndex();
  // Either index is negative when nothing is chosen, and then there is no trace or no style to
  // store.
  if (row < 0 || style < 0) return;
  const int traceRow = row - (row % 3);
  ListNode* trace = RowNode(traceRow);
  if (trace == nullptr || trace->Entry() == nullptr) return;
  trace->Entry()->LineStyle = style;
  ListView1->SetCell(traceRow, XyColumn::Line, TableName(eng::LineStyleNames, style));
}

// Stores the width in the trace that contains the focused row, whichever of its three rows that
// is.
void TXYgfForm::LineWidthKey() {
  const int row = FocusedRow();
  if (row < 0) return;
  const int traceRow = row - (row % 3);
  ListNode* trace = RowNode(traceRow);
  if (trace == nullptr || trace->Entry() == nullptr) return;
  trace->Entry()->LineWidth = SpinEdit1->Value();
  ListView1->SetCell(traceRow, XyColumn::Width, qx::IntToStr(SpinEdit1->Value()));
}

TXYgfForm* XYViewEditorOf(const BasicObject& view) { return ViewEditors<TXYgfForm>::Of(view); }

void EditXYView(XYGraphObjectX& view) {
  TXYgfForm& form = ViewEditors<TXYgfForm>::For(view);
  // Must come before ShowModal: DoShow and DoActivate fill the form from view_ and do nothing more
  // than their base calls when it is null.
  form.SetView(&view);
  CentreOnMainWindow(form);
  form.ShowModal();
}

}  // namespace qx::shell
