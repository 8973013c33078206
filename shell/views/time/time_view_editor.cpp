/*
 * Builds the time-view editor's pages and carries values both ways between its controls and the
 * view held in view_. The constructor wires the handlers; each showing fills the time panel, and
 * each activation fills the other controls and the series list. filling_ is raised during both
 * fills so that handlers fired by the filling store nothing. Each list row carries its ListNode
 * pointer, through which the column commands, drags and style clicks reach the series entry and
 * its variable. Those pointers are only borrowed, so ObjectFreeing drops the view or the rows when
 * the engine frees what they refer to.
 */
#include "shell/views/time/time_view_editor.h"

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
#include "shell/views/time/time_view.h"
#include "shell/views/view_window_base.h"
#include "shell/views/xy/xy_view.h"
#include "shell/views/xy/xy_view_editor.h"

namespace qx::shell {

namespace eng = qx::engine;
using eng::BasicObject;
using eng::ListNode;
using eng::ListObject;
using eng::VariableObjectX;

namespace {

const char* const kCaption = "Time View";

}  // namespace

// ---- the time-view editor --------------------------------------------------------

TTgfForm::TTgfForm() {
  SetCaption("Time View");
  SetClientSize(641, 480);
  SetKeyPreview(true);
  const std::pair<const char*, const char*> kinds[] = {{"Time Graph", "Set type to Time Graph."},
                                                       {"Database", "Set type to Database."},
                                                       {"Table", "Set type to One-Period Table."},
                                                       {"Correlation Meter", "Set type to Correlation Meter."}};
  int x = 4;
  int kind = 1;
  for (const auto& [caption, hint] : kinds) {
    auto* b = NewToggleButton(Client(), caption, 1);
    b->SetHint(hint);
    b->SetBounds(x, 4, 120, 26);
    x += 122;
    // A copy per button: capturing kind itself would tie the handlers to a loop variable that is
    // gone by the time of a click. The numbers run from 1 to 4, as in Subtype.
    const int k = kind++;
    b->OnClick = [this, k] { TypeClick(k); };
    TypeButtons.push_back(b);
  }
  // Hidden here, and shown by DoActivate only when feature 6 is on.
  TypeButtons[3]->SetVisible(false);

  ListView1 = new qx::TListView(Client());
  // The order must match the TgColumn values, because cells and column clicks are addressed by
  // those numbers.
  ListView1->SetColumns({"Variable", "Lag", "Fcn", "Color", "Line", "W", "D", "Min", "Max", "R"});
  // Every column, and so every column command, fits in the list's width.
  const int widths[] = {130, 40, 56, 64, 64, 36, 36, 76, 76, 30};
  for (int c = 0; c < ListView1->columnCount(); ++c) ListView1->setColumnWidth(c, widths[c]);
  ListView1->SetShowColumnHeaders(true);  // a click on a column's header runs its command
  ListView1->SetMultiSelect(true);
  ListView1->SetGridLines(true);
  ListView1->SetDragEnabled(true);
  ListView1->SetBounds(4, 34, 633, 200);
  ListView1->OnColumnClick = [this](int column) { ColumnClick(column); };
  // Only a drag that began in this list counts, since source.Row would mean nothing for rows of
  // another list.
  ListView1->OnDropOnRow = [this](const qx::TDragSource& source, int target) {
    if (source.View == ListView1) DropOnRow(source.Row, target);
  };

  PageControl1 = new QTabWidget(Client());
  PageControl1->setGeometry(4, 238, 633, 238);

  auto* lines = new QWidget();
  VariablesButton = NewCommandButton(lines, " Variables");
  VariablesButton->SetHint("Add variables.");
  VariablesButton->SetBounds(8, 8, 100, 26);
  VariablesButton->OnClick = [this] { AddVariables(); };
  BitBtn1 = new TDeleteTarget(lines);
  BitBtn1->SetBounds(8, 40, 100, 40);
  BitBtn1->OnDrop = [this](const qx::TDragSource& source) {
    if (source.View == ListView1) DeleteSelectedRows();
  };
  ListBox1 = NewLineStyleList(lines);
  ListBox1->SetBounds(120, 8, 120, 110);
  ListBox1->OnClick = [this] { LineStyleClick(); };
  ColorGrid1 = NewLineColorGrid(lines);
  ColorGrid1->SetBounds(260, 8, 160, 40);
  ColorGrid1->OnChange = [this] { ColorChange(); };
  PageControl1->addTab(lines, "Lines/Variables");

  // This page must stay the second tab: PlacePanel finds it as widget(1).
  auto* time = new QWidget();
  TimePanel = new eng::TTimeForm(time);
  PageControl1->addTab(time, "Time Dimension");

  auto* horizontal = new QWidget();
  (new qx::TLabel(horizontal, "Caption"))->SetBounds(8, 10, 60, 20);
  Edit2 = new qx::TEdit(horizontal);
  Edit2->SetBounds(70, 8, 250, 22);
  (new qx::TLabel(horizontal, "First Period"))->SetBounds(8, 40, 80, 20);
  SpinEdit1 = new qx::TSpinEdit(horizontal);
  SpinEdit1->SetRange(-100000, 100000);
  SpinEdit1->SetBounds(90, 38, 70, 22);
  (new qx::TLabel(horizontal, "Last Period"))->SetBounds(8, 68, 80, 20);
  SpinEdit2 = new qx::TSpinEdit(horizontal);
  SpinEdit2->SetRange(-100000, 100000);
  SpinEdit2->SetBounds(90, 66, 70, 22);
  RadioGroup1 = new qx::TRadioGroup(horizontal, "Horizontal scale is set by");
  RadioGroup1->SetItems({"Time Dimension", "Begin - End Dates", "Begin Date + PPP"});
  RadioGroup1->SetBounds(330, 8, 180, 100);
  RadioGroup2 = new qx::TRadioGroup(horizontal, "Type");
  RadioGroup2->SetItems({"Time", "Case"});
  RadioGroup2->SetBounds(520, 8, 100, 70);
  SpinEdit3 = new qx::TSpinEdit(horizontal);
  SpinEdit3->SetRange(-100000, 100000);
  SpinEdit3->SetBounds(90, 96, 70, 22);
  PageControl1->addTab(horizontal, "Horizontal Axis");

  auto* vertical = new QWidget();
  (new qx::TLabel(vertical, "Caption"))->SetBounds(8, 10, 60, 20);
  Edit1 = new qx::TEdit(vertical);
  Edit1->SetBounds(70, 8, 250, 22);
  (new qx::TLabel(vertical, "Minimum"))->SetBounds(8, 40, 60, 20);
  Min1 = new qx::TEdit(vertical);
  Min1->SetBounds(70, 38, 100, 22);
  (new qx::TLabel(vertical, "Maximum"))->SetBounds(8, 68, 60, 20);
  Max1 = new qx::TEdit(vertical);
  Max1->SetBounds(70, 66, 100, 22);
  RadioGroup3 = new qx::TRadioGroup(vertical, "Range is based on");
  RadioGroup3->SetItems({"All Variables", "Selected Variables (R)", "Set Manually"});
  RadioGroup3->SetBounds(330, 8, 200, 100);
  PageControl1->addTab(vertical, "Vertical Axis");

  auto* style = new QWidget();
  (new qx::TLabel(style, "Columns"))->SetBounds(8, 10, 60, 20);
  ComboBox1 = new qx::TComboBox(style);
  // The item index is the column count less one, so the items must stay in steps of one from "1".
  ComboBox1->SetItems({"1", "2", "3", "4"});
  ComboBox1->SetBounds(70, 8, 60, 22);
  (new qx::TLabel(style, "How to connect the dots:"))->SetBounds(8, 44, 200, 20);
  SpeedButton1 = NewToggleButton(style, "Square", 2);
  SpeedButton1->SetBounds(8, 66, 70, 56);
  SpeedButton5 = NewToggleButton(style, "Point||-to-||Point", 2);
  SpeedButton5->SetMultiLine(true);
  SpeedButton5->SetBounds(82, 66, 70, 56);
  PageControl1->addTab(style, "Style Options");

  // Every control writes into the view at once.
  auto store = [this](auto fn) {
    return [this, fn] {
      if (!filling_ && view_ != nullptr) fn(*view_);
    };
  };
  Edit2->OnChange = store([this](TGraphObjectX& v) { v.HorizontalCaption = Edit2->Text(); });
  Edit1->OnChange = store([this](TGraphObjectX& v) { v.VerticalCaption = Edit1->Text(); });
  SpinEdit1->OnChange = store([this](TGraphObjectX& v) { v.BeginDate = SpinEdit1->Value(); });
  SpinEdit2->OnChange = store([this](TGraphObjectX& v) { v.EndDate = SpinEdit2->Value(); });
  SpinEdit3->OnChange = store([this](TGraphObjectX& v) { v.PixelsPerPeriod = SpinEdit3->Value(); });
  // Besides the mode, takes over the spin edits that the chosen mode uses: both dates for mode 1,
  // the begin date and pixels per period for mode 2. Mode 0 leaves these three view fields alone.
  // No selection (-1) counts as mode 0.
  RadioGroup1->OnClick = store([this](TGraphObjectX& v) {
    v.HorizontalMode = std::max(0, RadioGroup1->ItemIndex());
    if (v.HorizontalMode == 1) {
      v.BeginDate = SpinEdit1->Value();
      v.EndDate = SpinEdit2->Value();
    } else if (v.HorizontalMode == 2) {
      v.BeginDate = SpinEdit1->Value();
      v.PixelsPerPeriod = SpinEdit3->Value();
    }
  });
  RadioGroup2->OnClick = store([this](TGraphObjectX& v) { v.ByCase = RadioGroup2->ItemIndex() == 1 ? 1 : 0; });
  SpeedButton1->OnClick = store([](TGraphObjectX& v) { v.Square = 1; });
  SpeedButton5->OnClick = store([](TGraphObjectX& v) { v.Square = 0; });
  // Index 2 stores 3 columns; no selection (-1) is raised to 0 and stores 1.
  ComboBox1->OnChange = store([this](TGraphObjectX& v) { v.Columns = std::max(0, ComboBox1->ItemIndex()) + 1; });
  // The mode has to be stored before AutoScale is called, and ShowRange comes last so that the
  // boxes show the limits as they stand after it.
  RadioGroup3->OnClick = store([this](TGraphObjectX& v) {
    v.ScaleMode = std::max(0, RadioGroup3->ItemIndex());
    v.AutoScale();
    ShowRange();
  });
  // The same test as in store, passed separately because BindScaleEdit hands its setter a number
  // instead of calling a plain handler.
  auto storing = [this] { return !filling_ && view_ != nullptr; };
  BindScaleEdit(*Min1, storing, [this](double value) { view_->ScaleMin = value; });
  BindScaleEdit(*Max1, storing, [this](double value) { view_->ScaleMax = value; });

  // The time-specification panel stores into the view at every change.
  TimePanel->HookEvents();
  OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { ViewEditorKeyDown(*this, key); };
  PopupMenu1 = AddHelpPopup(*this);
  OnResize = [this] { PlacePanel(); };
  PageControl1->setCurrentIndex(0);
  // Registered last, when the list and the other controls that ObjectFreeing works on exist.
  eng::AddFreeListener(this);
}

// Ends the registration made in the constructor; otherwise the engine would go on notifying a
// destroyed form.
TTgfForm::~TTgfForm() { eng::RemoveFreeListener(this); }

void TTgfForm::PlacePanel() { PlaceTimePanel(*TimePanel, *PageControl1->widget(1)); }

// Called for any engine object being freed, and compares addresses only. When it is the view,
// every row goes too, as the rows point at that view's nodes. Otherwise the rows are walked from
// the last to the first: deleting row 3 moves row 4 into its place, and row 4 has already been
// checked.
void TTgfForm::ObjectFreeing(BasicObject& obj) {
  if (view_ == &obj) {
    view_ = nullptr;
    ListView1->Clear();
    return;
  }
  // Rows of series whose variable goes (their nodes go with it).
  for (int row = ListView1->Count() - 1; row >= 0; --row)
    if (VariableOfNode(RowNode(row)) == &obj) ListView1->Delete(row);
}

// Copies the panel's range and mode into the view's sample. It runs from the panel's OnChange,
// which DoShow installs.
void TTgfForm::StoreTimeSpec() {
  if (filling_ || view_ == nullptr) return;
  view_->SampleBegin = TimePanel->First;
  view_->SampleEnd = TimePanel->Last;
  view_->SampleMode = TimePanel->Mode;
}

// Needs SetView to have been called before; without a view the panel is left as it was.
void TTgfForm::DoShow() {
  engine::TEngineForm::DoShow();
  if (view_ == nullptr) return;
  filling_ = true;
  // Takes away the handler left from an earlier showing, so that half-filled panel values cannot
  // be stored as the view's sample.
  TimePanel->OnChange = nullptr;
  TimePanel->SetFirst(view_->SampleBegin);
  TimePanel->SetLast(view_->SampleEnd);
  TimePanel->SetMode(view_->SampleMode);
  // StoreTimeSpec reads these three fields, so they are set to the view's sample directly as well
  // as through the setters.
  TimePanel->First = view_->SampleBegin;
  TimePanel->Last = view_->SampleEnd;
  TimePanel->Mode = view_->SampleMode;
  TimePanel->Display();
  // Connected only after the panel is complete; from here on a change in it goes to the view.
  TimePanel->OnChange = [this](eng::TTimeForm&) { StoreTimeSpec(); };
  filling_ = false;
  PlacePanel();
}

void TTgfForm::DoResize() {
  engine::TEngineForm::DoResize();
  // SetClientSize in the constructor comes before the list and the pages are made, so a resize at
  // that moment has to find null pointers here and do nothing.
  if (ListView1 != nullptr && PageControl1 != nullptr) PlaceListAndPages(*this, *ListView1, *PageControl1);
}

// Runs at each activation, not just the first, so it must give the same result when repeated:
// every control is set afresh and the list is rebuilt.
void TTgfForm::DoActivate() {
  engine::TEngineForm::DoActivate();
  if (view_ == nullptr) return;
  TGraphObjectX& v = *view_;
  eng::SetHelpPage("timeview.htm|Time Views");
  SetCaption(v.ShortName);
  filling_ = true;
  Edit1->SetText(v.VerticalCaption);
  Edit2->SetText(v.HorizontalCaption);
  SpinEdit1->SetValue(v.BeginDate);
  SpinEdit2->SetValue(v.EndDate);
  SpinEdit3->SetValue(v.PixelsPerPeriod);
  RadioGroup2->SetItemIndex(v.ByCase ? 1 : 0);
  (v.Square != 0 ? SpeedButton1 : SpeedButton5)->SetValue(true);
  // Keeps the index within the four items: a stored 0 shows as "1" and a stored 9 as "4". The view
  // keeps its own number, because nothing is stored while filling.
  ComboBox1->SetItemIndex(std::clamp(v.Columns - 1, 0, 3));
  TypeButtons[3]->SetVisible(eng::FeatureOn(6));
  RadioGroup1->SetItemIndex(v.HorizontalMode);
  // Without this, coming back to the dialog would list every series twice.
  ListView1->Clear();
  if (v.VariablesNode != nullptr)
    for (int i = 0; i < v.VariablesNode->Count(); ++i) AddSeriesRow(v.VariablesNode->Child(i));
  // Called before ShowRange so that the boxes show the limits as they stand after scaling.
  v.AutoScale();
  ShowRange();
  // Subtype counts from 1 and the buttons from 0, so subtype 3 presses TypeButtons[2]. The range
  // test also keeps the index inside the vector.
  if (v.Subtype >= 1 && v.Subtype <= 4) TypeButtons[static_cast<size_t>(v.Subtype - 1)]->SetValue(true);
  filling_ = false;
}

// The cast relies on every row having been added with a ListNode as its data, as AddSeriesRow and
// AddVariables do.
ListNode* TTgfForm::RowNode(int row) const { return static_cast<ListNode*>(ListView1->Data(row)); }

// Fills as much of the row as the node allows: no node gives no row, a node without an entry gives
// just a name, and an entry without a variable leaves the variable's own columns empty.
void TTgfForm::AddSeriesRow(ListNode* node) {
  if (node == nullptr) return;
  ListObject* e = node->Entry();
  VariableObjectX* var = VariableOfNode(node);
  // The node's text stands in for the description when the node has no variable.
  const int row = ListView1->Add(var ? var->Description : node->Text, -1, node);
  if (e == nullptr) return;
  // Lag, transformations, line style and the R mark belong to the series entry.
  ListView1->SetCell(row, TgColumn::Lag, qx::IntToStr(e->Lag));
  // "y" stands for the variable's name, so the cell shows only the form of the transformation.
  ListView1->SetCell(row, TgColumn::Fcn,
                     eng::FormatSeriesRef("y", e->TimeTransform, e->ScaleTransform, e->Lag, e->BaseTransform, false));
  ListView1->SetCell(row, TgColumn::Line, TableName(eng::LineStyleNames, e->LineStyle));
  ListView1->SetCell(row, TgColumn::R, e->Selected ? "*" : "");
  if (var == nullptr) return;
  // Colour, width, decimals and limits belong to the variable itself, so editing them here changes
  // the variable and not just this series.
  ListView1->SetCell(row, TgColumn::Color, TableName(eng::ColorNames, var->ColorIndex));
  ListView1->SetCell(row, TgColumn::W, qx::IntToStr(var->Width));
  ListView1->SetCell(row, TgColumn::D, qx::IntToStr(var->Decimals));
  ListView1->SetCell(row, TgColumn::Min, var->FormatValue(var->Minimum));
  ListView1->SetCell(row, TgColumn::Max, var->FormatValue(var->Maximum));
}

// Shows the limits with two decimals: a ScaleMin of 1.23456 appears as 1.23. filling_ must be up
// meanwhile, or the edit's handler could store the shortened number back into the view.
void TTgfForm::ShowRange() {
  if (view_ == nullptr) return;
  // Restored at the end rather than cleared, because DoActivate calls this in the middle of its
  // own filling and still needs the flag afterwards.
  const bool was = filling_;
  filling_ = true;
  Min1->SetText(qx::FixedText(view_->ScaleMin, 8, 2));
  Max1->SetText(qx::FixedText(view_->ScaleMax, 8, 2));
  RadioGroup3->SetItemIndex(view_->ScaleMode);
  filling_ = was;
}

// Runs the command of the clicked column on all selected rows. The prompts for numbers start from
// the cell of the first selected row, and one answer serves the whole selection.
void TTgfForm::ColumnClick(int column) {
  if (view_ == nullptr) return;
  if (column == TgColumn::Variable) {
    eng::PickObject(eng::ObjectType::Variable, 0, 0.5, 0.0, 1.0, 1.0);
    return;
  }
  const std::vector<int> rows = ListView1->SelectedRows();
  if (rows.empty()) return;
  const std::string def = ListView1->Cell(rows.front(), column);
  // Passes each selected row's entry and variable to fn, then updates the cell and deselects the
  // row. The variable may be null, so an fn that uses it has to test it. Deselecting inside the
  // loop is harmless to the loop, as rows is a copy of the selection.
  auto apply = [&](auto fn, const std::string& shown) {
    for (int row : rows) {
      ListNode* node = RowNode(row);
      if (node == nullptr || node->Entry() == nullptr) continue;
      fn(*node->Entry(), VariableOfNode(node));
      ListView1->SetCell(row, column, shown);
      ListView1->SetSelected(row, false);
    }
  };
  switch (column) {
    case TgColumn::Lag: {
      int lag = 0;
      // On a false result nothing is written and the rows stay selected.
      if (!AskInteger(kCaption, "Enter a lag value for this variable:", def, lag)) return;
      apply([lag](ListObject& e, VariableObjectX*) { e.Lag = lag; }, qx::IntToStr(lag));
      break;
    }
    case TgColumn::Fcn: {
      // The dialog starts from the first selected row's entry, so without one there is nothing to
      // show.
      const ListObject* first = RowNode(rows.front()) ? RowNode(rows.front())->Entry() : nullptr;
      if (first == nullptr) return;
      eng::TVarTransForm* dlg = AskTransforms(*first);
      // Copied out so that the setter works on plain values and not on the dialog.
      const std::int32_t t = dlg->TimeTransform, s = dlg->ScaleTransform, b = dlg->BaseTransform;
      apply(
          [t, s, b](ListObject& e, VariableObjectX*) {
            e.TimeTransform = t;
            e.ScaleTransform = s;
            e.BaseTransform = b;
          },
          eng::FormatSeriesRef("y", t, s, dlg->Lag, b, false));
      break;
    }
    case TgColumn::W:
    case TgColumn::D: {
      int n = 0;
      const char* prompt =
          column == TgColumn::W ? "Enter the width for this variable:" : "Enter the decimals for this variable:";
      if (!AskInteger(kCaption, prompt, def, n)) return;
      apply(
          [n, column](ListObject&, VariableObjectX* var) {
            if (var == nullptr) return;
            (column == TgColumn::W ? var->Width : var->Decimals) = n;
          },
          qx::IntToStr(n));
      break;
    }
    case TgColumn::Min:
    case TgColumn::Max: {
      double x = 0.0;
      const char* prompt = column == TgColumn::Min ? "Enter the minimum value for this variable:"
                                                   : "Enter the maximum value for this variable:";
      if (!AskReal(kCaption, prompt, def, x)) return;
      // Does not use apply, which puts one text in every row: here each variable formats the
      // number in its own way.
      for (int row : rows) {
        VariableObjectX* var = VariableOfNode(RowNode(row));
        if (var == nullptr) continue;
        (column == TgColumn::Min ? var->Minimum : var->Maximum) = x;
        ListView1->SetCell(row, column, var->FormatValue(x));
        ListView1->SetSelected(row, false);
      }
      break;
    }
    case TgColumn::R: {
      for (int row : rows) {
        ListNode* node = RowNode(row);
        if (node == nullptr || node->Entry() == nullptr) continue;
        ListObject& e = *node->Entry();
        // Flips each row by itself, so in a mixed selection the marked rows lose their mark and
        // the others gain one.
        e.Selected = e.Selected ? 0 : 1;
        ListView1->SetCell(row, column, e.Selected ? "*" : " ");
        ListView1->SetSelected(row, false);
      }
      // The range may be based on the R-marked series, so a change of marks calls for scaling
      // again.
      view_->AutoScale();
      ShowRange();
      break;
    }
    default: break;
  }
}

// Adds the picked variables one after another: PickObject gives the first, and PickedObject is
// asked for the next until it returns null.
void TTgfForm::AddVariables() {
  if (view_ == nullptr) return;
  BasicObject* picked = eng::PickObject(eng::ObjectType::Variable, 0, 0.5, 0.2, 1.0, 1.0);
  // view_ is tested in each round because ObjectFreeing can clear it while the dialog is open.
  while (picked != nullptr && view_ != nullptr) {
    if (picked->TypeCode == eng::ObjectType::Variable) {
      ListObject* e = view_->AddSeries(static_cast<VariableObjectX*>(picked));
      // Without a new entry there is no node to show, so no row is added.
      if (e != nullptr) {
        e->Lag = 0;
        e->TimeTransform = e->ScaleTransform = e->BaseTransform = 0;
        e->Selected = 0;
        // Takes the last child as the new series' node, which holds only as long as AddSeries
        // appends at the end.
        ListNode* node = view_->VariablesNode->Child(view_->VariablesNode->Count() - 1);
        ListView1->Add(picked->ShortName, -1, node);
      }
    }
    picked = eng::PickedObject();
  }
}

// Reorders the series in the view's list and then in the control. A drop outside the rows or onto
// the dragged row itself does nothing.
void TTgfForm::DropOnRow(int dragged, int target) {
  if (dragged < 0 || target < 0 || dragged == target || target >= ListView1->Count()) return;
  ListNode* node = RowNode(dragged);
  ListNode* before = RowNode(target);
  if (node == nullptr || before == nullptr) return;
  // The engine's list moves first; if it refuses, the rows stay as they are and do not drift from
  // the order of the nodes.
  if (!eng::Lists().MoveBefore(node, before)) return;
  ListView1->Move(dragged, target);
}

void TTgfForm::DeleteSelectedRows() {
  BitBtn1->Press();
  // Asks for the first selected row anew each time, since row numbers shift with every deletion.
  // Each round removes a selected row, so the loop ends.
  for (int row = ListView1->FirstSelected(); row >= 0; row = ListView1->FirstSelected()) {
    // Read before the row is deleted, as the row holds the pointer.
    ListNode* node = RowNode(row);
    ListView1->Delete(row);
    // Contains guards against deleting a node that is no longer in the lists.
    if (node != nullptr && eng::Lists().Contains(node)) eng::Lists().Delete(node);
  }
}

// Kind 4 is stored like the others but does not ask for a rebuild of the view.
void TTgfForm::TypeClick(int kind) {
  if (filling_ || view_ == nullptr) return;
  view_->Subtype = kind;
  if (kind <= 3) view_->RebuildPending = 1;
}

void TTgfForm::ColorChange() {
  if (filling_) return;
  // The grid counts colours from 0 and ColorIndex from 1, so grid colour 4 is stored as 5.
  const int index = ColorGrid1->ForegroundIndex() + 1;
  for (int row : ListView1->SelectedRows()) {
    if (VariableObjectX* var = VariableOfNode(RowNode(row))) {
      var->ColorIndex = static_cast<std::uint16_t>(index);
      ListView1->SetCell(row, TgColumn::Color, TableName(eng::ColorNames, index));
    }
  }
}

// Sets the style on the entries of the selected rows, so unlike a colour it stays with the series.
// Rows keep their selection, which lets the user try several styles in turn.
void TTgfForm::LineStyleClick() {
  if (filling_) return;
  const int style = ListBox1->ItemIndex();
  if (style < 0) return;
  for (int row : ListView1->SelectedRows()) {
    ListNode* node = RowNode(row);
    if (node == nullptr || node->Entry() == nullptr) continue;
    node->Entry()->LineStyle = style;
    ListView1->SetCell(row, TgColumn::Line, TableName(eng::LineStyleNames, style));
  }
}

// ---- opening -----------------------------------------------------------------------

TTgfForm* TimeViewEditorOf(const BasicObject& view) { return ViewEditors<TTgfForm>::Of(view); }

void EditTimeView(TGraphObjectX& view) {
  TTgfForm& form = ViewEditors<TTgfForm>::For(view);
  // Must come before ShowModal: DoShow and DoActivate fill nothing while the form has no view.
  form.SetView(&view);
  CentreOnMainWindow(form);
  form.ShowModal();
}

// Inside this function the local class hides the ViewEditors template of the same name.
void InstallViewEditors() {
  class ViewEditors : public TViewEditorHost {
   public:
    void EditTimeView(BasicObject& view) override {
      // The shell:: prefix is needed: the bare name would find this member, which also accepts the
      // view, and call itself without end. Objects of other types are ignored.
      if (view.TypeCode == eng::ObjectType::TimeView) shell::EditTimeView(static_cast<TGraphObjectX&>(view));
    }
    void EditXYView(BasicObject& view) override {
      if (view.TypeCode == eng::ObjectType::XYView) shell::EditXYView(static_cast<XYGraphObjectX&>(view));
    }
  };
  // Static because the host keeps being used through this pointer after the function returns; a
  // second call installs the same object again.
  static ViewEditors editors;
  SetViewEditorHost(&editors);
}

}  // namespace qx::shell
