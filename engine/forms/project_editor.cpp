/*
 * Implements the project class that has an editor window, and that window. Specify hands the
 * project to the one shared form and runs it modally; DoShow then fills three lists from the
 * project's view, experiment and variable nodes. Each row keeps its ListNode as data, and the
 * commands reach the ListObject entry through it, change the entry at once and then rewrite the
 * row's cells. The form also listens for freed objects and for nodes leaving the lists tree, so
 * that rows and the project pointer go when what they stand for goes.
 */
#include "engine/forms/project_editor.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "controls/number_box.h"
#include "engine/engine_host.h"
#include "engine/forms/lists_window.h"
#include "engine/forms/object_picker.h"
#include "engine/forms/view_bar.h"
#include "engine/lists_tree.h"
#include "engine/model.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "platform/core/number_text.h"
#include "platform/ui/message_boxes.h"

namespace qx::engine {

namespace {

TGlobalForm<TProjectForm> g_projectForm;

// Text of a flag column; an unset flag shows as a blank.
const char* Star(bool on) { return on ? "*" : " "; }

// View-bar button kind of a view the editor adds.
int EditorButtonKind(std::int32_t type) {
  // Type not listed here gives 0, which AddViews takes as "no button on the view bar".
  switch (type) {
    case ObjectType::TimeView: return 8;
    case ObjectType::XYView: return 9;
    case ObjectType::Screen: return 1;
    case ObjectType::Document: return 3;
    default: return 0;
  }
}

}  // namespace

// ---- the project class with windows -----------------------------------------------------

ProjectObject::ProjectObject() = default;
// The shared form outlives the projects it edits and keeps its pointer after closing, so a dying
// project has to take itself out. IfExists keeps this from creating the form.
ProjectObject::~ProjectObject() {
  if (TProjectForm* f = g_projectForm.IfExists(); f != nullptr && f->Project == this) f->Project = nullptr;
}

// Project is set before ShowModal because DoShow reads it to fill the lists. Closed runs once the
// modal loop has ended, however it ended.
void ProjectObject::Specify() {
  TProjectForm* f = ProjectForm();
  f->Project = this;
  f->ShowModal();
  f->Closed();
}

// Hides the editor only while it holds this project; another project's editor stays open.
void ProjectObject::CloseForms() {
  if (TProjectForm* f = g_projectForm.IfExists(); f != nullptr && f->Project == this) f->Hide();
}

void RegisterProjectWindows() {
  RegisterProjectClass();
  RegisterObjectClass(ObjectType::Project,
                      ObjectClass{[]() -> BasicObject* { return new ProjectObject(); },
                                  [](BasicObject& obj) {
                                    static_cast<ProjectObjectX&>(obj).DefaultModel = CurrentModel.Get();
                                  }});
}

// ---- the editor ------------------------------------------------------------------------

TProjectForm::TProjectForm() {
  SetCaption("Project");
  ModelPanel = new TPanel(this, "Model");
  Edit1 = new TEdit(this);
  Edit1->setReadOnly(true);
  SpeedButton2 = new TButton(this, "  Models");
  SpeedButton2->SetHint("Pick the default model for this project.");
  SpeedButton3 = new TButton(this, "Time Views");
  SpeedButton5 = new TButton(this, "XY Views");
  SpeedButton9 = new TButton(this, "MV Screens");
  SpeedButton11 = new TButton(this, "File Views");
  for (TButton* b : {SpeedButton3, SpeedButton5, SpeedButton9, SpeedButton11}) b->SetHint("Add to project views.");
  SpeedButton1 = new TButton(this, "Experiments");
  SpeedButton1->SetHint("Add to project experiments.");
  SpeedButton4 = new TButton(this, " Variables");
  SpeedButton4->SetHint("Add to project variables.");
  BitBtn1 = new TDropButton(this, "Delete");
  BitBtn1->SetHint("Drop items here to delete.");

  ViewsPanel = new TPanel(this, "Views");
  ExperimentsPanel = new TPanel(this, "Experiments");
  VariablesPanel = new TPanel(this, "Variables");
  ListView1 = new TListView(this);
  ListView1->SetColumns({"Name", "L", "R", "T", "B", "P", "S", "M"});
  ListView1->SetShowColumnHeaders(true);  // a click on a column's header runs its command
  ListView2 = new TListView(this);
  ListView2->SetColumns({"Name", "P"});
  ListView2->SetShowColumnHeaders(true);  // a click on a column's header runs its command
  // The narrow columns leave every column header in reach of the mouse (the
  // placement columns grow with the room: see DoResize).
  const int widths[] = {150, 48, 48, 48, 48, 28, 28, 28};
  for (int c = 0; c < 8; ++c) ListView1->setColumnWidth(c, widths[c]);
  ListView2->setColumnWidth(0, 150);
  ListView2->setColumnWidth(1, 28);
  ListView3 = new TListView(this);
  ListView3->SetColumns({"Name"});
  for (TListView* l : {ListView1, ListView2, ListView3}) {
    l->SetMultiSelect(true);
    l->SetImages(&EditTypeImages());
    l->SetDragEnabled(true);
  }
  Legend1 = new TLabel(this, "LRTB - Left, Right, Top, Bottom");
  Legend2 = new TLabel(this, "P - Preload, S - Stay on Top, M - Maximize");

  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->Items()->Add("Screen Location", [this] { ScreenLocation(); });
  PopupMenu2 = new TPopupMenu(this);
  PopupMenu2->Items()->Add("Help", [] { ShowHelpWindow(); }, "F1");
  // With the menu's actions added to the form as well, F1 works while the pop-up menu is closed.
  for (QAction* a : PopupMenu2->Menu()->actions()) addAction(a);
  PopupMenu = PopupMenu2;

  SpeedButton2->OnClick = [this] { ModelsClick(); };
  SpeedButton3->OnClick = [this] { AddViews(ObjectType::TimeView); };
  SpeedButton5->OnClick = [this] { AddViews(ObjectType::XYView); };
  SpeedButton9->OnClick = [this] { AddViews(ObjectType::Screen); };
  SpeedButton11->OnClick = [this] { AddViews(ObjectType::Document); };
  SpeedButton1->OnClick = [this] { AddExperiments(); };
  SpeedButton4->OnClick = [this] { AddVariables(); };
  ListView1->OnColumnClick = [this](int c) { ViewColumnClick(c); };
  ListView2->OnColumnClick = [this](int c) { ExperimentColumnClick(c); };
  for (TListView* l : {ListView1, ListView2, ListView3})
    l->OnDropOnRow = [this, l](const TDragSource& s, int target) {
      // A drop reorders rows only inside its own list; a drag from another list, or a drop beside
      // the rows (target below 0), changes nothing.
      if (s.View == l && target >= 0) MoveRow(l, s.Row, target);
    };
  // The drag's source is matched against the three lists, so a drag from any other control deletes
  // nothing.
  BitBtn1->OnDrop = [this](const TDragSource& s) {
    for (TListView* l : {ListView1, ListView2, ListView3})
      if (s.View == l) DeleteSelectedRow(l);
  };
  // The right button over the views: the placement dialog of the row, with
  // its stay-on-top choice, once the button's click is over. The keyboard's
  // menu key: the pop-up menu, whose "Screen Location" places every
  // selected row.
  ListView1->OnContextMenu = [this](bool byKeyboard, QPoint at) {
    if (byKeyboard)
      PopupMenu1->Popup(at.x(), at.y());
    else
      QTimer::singleShot(0, this, [this] { PlaceView(); });
  };

  // Key preview lets the form see Escape before the focused list or edit does.
  SetKeyPreview(true);
  OnKeyUp = [this](int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Escape) return;
    // Zero marks the key as used up. Escape undoes nothing: the commands have already written
    // their changes into the project's entries.
    key = 0;
    SetModalResult(mrCancel);
  };
  OnActivate = [] { SetHelpPage("projects.htm|Projects"); };
  AddFreeListener(this);
  Lists().AddObserver(this);
  SetBounds(0, 0, ScreenW(), ScreenH());
}

// Both registrations of the constructor are undone here, or the notifiers would go on calling a
// destroyed form.
TProjectForm::~TProjectForm() {
  RemoveFreeListener(this);
  Lists().RemoveObserver(this);
}

void TProjectForm::DoResize() {
  SetHelpPage("projects.htm|Projects");
  const int w = ClientWidth(), h = ClientHeight();
  const int quarter = w / 4;
  // The views get what the two quarters leave, including the rest of the division: a width of 1023
  // gives quarters of 255 and 513 for the views.
  const int viewsWidth = w - 2 * quarter;
  ModelPanel->SetBounds(4, 4, 60, 24);
  Edit1->SetBounds(68, 4, 200, 24);
  SpeedButton2->SetBounds(272, 4, 90, 24);
  int x = 4;
  for (TButton* b : {SpeedButton3, SpeedButton5, SpeedButton9}) {
    b->SetBounds(x, 32, 90, 24);
    x += 94;
  }
  // After three buttons x is 4 + 3 * 94 = 286, so "Delete" stands at 286 and "File Views" at 350.
  BitBtn1->SetBounds(x, 32, 60, 24);
  SpeedButton11->SetBounds(x + 64, 32, 90, 24);
  SpeedButton1->SetBounds(viewsWidth + 4, 32, 110, 24);
  SpeedButton4->SetBounds(viewsWidth + quarter + 4, 32, 110, 24);
  const int top = 60, captionHeight = 22;
  const int listTop = top + captionHeight;
  // The 44 pixels kept free hold the two legend lines, which end 42 pixels below the lists. In a
  // very low window the lists keep 40 pixels and the legends slide out of view.
  const int listHeight = std::max(40, h - listTop - 44);
  ViewsPanel->SetBounds(0, top, viewsWidth, captionHeight);
  ExperimentsPanel->SetBounds(viewsWidth, top, quarter, captionHeight);
  VariablesPanel->SetBounds(viewsWidth + quarter, top, quarter, captionHeight);
  ListView1->SetBounds(0, listTop, viewsWidth, listHeight);
  // Where the list has the room, the placement columns hold a placement's
  // widest text whole ("   0.600"); every column header stays in reach.
  const int placeText = ListView1->fontMetrics().horizontalAdvance(QStringLiteral("   0.600")) + 16;
  // Shares among four columns what remains after a 150-pixel name and three flag columns of 28: a
  // views width of 513 leaves 279, so 69 each, cut to the text's width if that is less. At 400 the
  // share is 41 and the minimum of 48 applies. The inner max keeps the upper bound from falling
  // below the lower one, which std::clamp requires.
  const int place = std::clamp((viewsWidth - 150 - 3 * 28) / 4, 48, std::max(48, placeText));
  for (int c = 1; c <= 4; ++c) ListView1->setColumnWidth(c, place);
  // The names take the room the other columns leave, so that a view's or an
  // experiment's name reads whole.
  const int inner = 2 * ListView1->frameWidth() + 4;
  // The frame and a small margin are taken off too, so that the columns together stay inside the
  // list; below 150 the name column does not shrink.
  ListView1->setColumnWidth(0, std::max(150, viewsWidth - 4 * place - 3 * 28 - inner));
  ListView2->setColumnWidth(0, std::max(150, quarter - 28 - inner));
  ListView2->SetBounds(viewsWidth, listTop, quarter, listHeight);
  ListView3->SetBounds(viewsWidth + quarter, listTop, quarter, listHeight);
  Legend1->SetBounds(4, listTop + listHeight + 2, viewsWidth - 8, 20);
  Legend2->SetBounds(4, listTop + listHeight + 22, viewsWidth - 8, 20);
  TEngineForm::DoResize();
}

// Gives nullptr for a row without a node and for a node without an entry, so callers check the
// result before use.
ListObject* TProjectForm::EntryOfRow(const TListView* list, int row) {
  auto* node = static_cast<ListNode*>(list->Data(row));
  return node != nullptr ? node->Entry() : nullptr;
}

// Writes only the four placement cells. Width and decimals set the look: 0.6 appears as "0.60"
// with 4 and 2, and as "   0.600" with 8 and 3.
void TProjectForm::WriteViewRow(int row, const ListObject& e, int width, int decimals) {
  ListView1->SetCell(row, 1, FixedText(e.Left, width, decimals));
  ListView1->SetCell(row, 2, FixedText(e.Right, width, decimals));
  ListView1->SetCell(row, 3, FixedText(e.Top, width, decimals));
  ListView1->SetCell(row, 4, FixedText(e.Bottom, width, decimals));
}

int TProjectForm::AddViewRow(ListNode* node) {
  ListObject* e = node->Entry();
  // The object's current short name wins; the node's own text serves when there is no entry or the
  // entry has no object.
  const std::string name = e != nullptr && e->Item != nullptr ? e->Item->ShortName : node->Text;
  const int row = ListView1->Add(name, node->ImageIndex, node);
  // A node without an entry has no placement or flags, so its row shows just the name.
  if (e == nullptr) return row;
  WriteViewRow(row, *e, 4, 2);
  ListView1->SetCell(row, 5, Star(e->PreLoad != 0));
  // FormStyle 3 is the S of the legend and WindowState 2 its M; other values show as unset.
  ListView1->SetCell(row, 6, Star(e->FormStyle == 3));
  ListView1->SetCell(row, 7, Star(e->WindowState == 2));
  return row;
}

void TProjectForm::DoShow() {
  TEngineForm::DoShow();
  DoResize();
  // The lists are emptied before the test for a project, so that no rows of an earlier showing
  // remain when there is none.
  ListView1->Clear();
  ListView2->Clear();
  ListView3->Clear();
  Edit1->SetText("");
  if (Project == nullptr) return;
  SetCaption(Project->ShortName);
  auto children = [](ListNode* parent) {
    std::vector<ListNode*> out;
    // Membership in the lists tree is asked before the parent is read, so a node that has left the
    // tree gives an empty list instead of being followed.
    if (parent == nullptr || !Lists().Contains(parent)) return out;
    for (int i = 0; i < parent->Count(); ++i) out.push_back(parent->Child(i));
    return out;
  };
  for (ListNode* n : children(Project->ViewsNode)) AddViewRow(n);
  for (ListNode* n : children(Project->ExperimentsNode)) {
    ListObject* e = n->Entry();
    const int row = ListView2->Add(e && e->Item ? e->Item->ShortName : n->Text, n->ImageIndex, n);
    ListView2->SetCell(row, 1, e != nullptr && e->PreLoad ? "*" : "");
  }
  for (ListNode* n : children(Project->VariablesNode)) {
    ListObject* e = n->Entry();
    ListView3->Add(e && e->Item ? e->Item->ShortName : n->Text, n->ImageIndex, n);
  }
  if (Project->DefaultModel != nullptr) Edit1->SetText(Project->DefaultModel->ShortName);
}

void TProjectForm::Closed() {
  // The existence test keeps this from making a lists window merely to close it.
  if (TList1Form* lists = List1FormExists() ? List1Form() : nullptr) {
    lists->Close();
    lists->SetLeft(0);
  }
}

void TProjectForm::ModelsClick() {
  if (Project == nullptr) return;
  BasicObject* picked = PickObject(ObjectType::Model, 0, 0, 0.5, 1, 1);
  // Closing the picker or choosing its "no selection" row leaves the default model as it was; this
  // command cannot clear it.
  if (picked == nullptr || picked->TypeCode != ObjectType::Model) return;
  Project->DefaultModel = static_cast<ModelObjectX*>(picked);
  Edit1->SetText(picked->ShortName);
}

void TProjectForm::AddViews(std::int32_t typeCode) {
  if (Project == nullptr) return;
  // The picker opens once; PickedObject then hands over the other selected rows until nullptr, so
  // three selected views give three new rows.
  for (BasicObject* obj = PickObject(typeCode, 0, 0, 0, 1, 1); obj != nullptr; obj = PickedObject()) {
    ListNode* node = Project->AddView(obj);
    // AddView may give no node for an object; that object is passed over and the loop goes on with
    // the next selected one.
    if (node == nullptr) continue;
    AddViewRow(node);
    const int kind = EditorButtonKind(obj->TypeCode);
    // The button gets the same entry the row's node holds, not a copy made here.
    if (kind != 0) CurrentProjectViewBarHost().AddButton(kind, obj->ShortName, node->Entry());
  }
}

void TProjectForm::AddExperiments() {
  if (Project == nullptr) return;
  // The picker covers the left third of the screen from a fifth of the way down: on 1000 by 1000
  // pixels it stands at 0, 200 and measures 330 by 800.
  for (BasicObject* obj = PickObject(ObjectType::Experiment, 0, 0, 0.2, 0.33, 1); obj != nullptr;
       obj = PickedObject()) {
    ListNode* node = Project->AddExperiment(obj);
    if (node == nullptr) continue;
    const int row = ListView2->Add(obj->ShortName, node->ImageIndex, node);
    ListView2->SetCell(row, 1, "");
  }
}

void TProjectForm::AddVariables() {
  if (Project == nullptr) return;
  for (BasicObject* obj = PickObject(ObjectType::Variable, 0, 0, 0.2, 0.33, 1); obj != nullptr;
       obj = PickedObject()) {
    // A variable for which AddVariable gives no node gets no row.
    if (ListNode* node = Project->AddVariable(obj)) ListView3->Add(obj->ShortName, node->ImageIndex, node);
  }
}

// Lets a command act on the focused row when nothing is selected. False means there is neither a
// selection nor a focus, and the caller should do nothing.
bool TProjectForm::EnsureSelection(TListView* list) {
  if (list->SelectedCount() > 0) return true;
  const int f = list->Focused();
  if (f < 0) return false;
  list->SetSelected(f, true);
  return true;
}

// Asks until the answer is a number that accept takes, and then gives back both the text as typed
// and its value. A text that is no number brings the question back without a message. On false,
// value may already hold a refused number, so callers must not use it.
bool TProjectForm::AskFraction(const std::string& title, const std::string& def,
                               const std::function<bool(double)>& accept, const std::string& refusal,
                               std::string& text, double& value) {
  for (;;) {
    std::string answer = def;
    const bool ok = InputNumber(title, kFractionPrompt, answer, TNumberKind::Real);
    // Cancelling counts as answering with the default, which passes the same test. For a right
    // margin with Left at 0.3 a cancel stores 1.00; with Left at 1 the default is refused as well
    // and the result is false.
    if (!ok) answer = def;
    const bool number = TryStrToFloat(answer, value);
    if (number && accept(value)) {
      text = answer;
      return true;
    }
    if (number && !refusal.empty()) ShowMessage(refusal);
    // A cancelled box gives the default; when even that is refused the
    // question ends here instead of coming back for ever.
    if (!ok) return false;
  }
}

void TProjectForm::ViewColumnClick(int column) {
  // The name column has no command. For the others a focused row is enough.
  if (column < 0 || column > 7 || column == 0 || !EnsureSelection(ListView1)) return;
  const std::vector<int> rows = ListView1->SelectedRows();
  if (rows.empty()) return;
  ListObject* first = EntryOfRow(ListView1, rows.front());
  if (first == nullptr) return;
  const std::string caption = ListView1->Caption(rows.front());
  std::string text;
  double value = 0;
  auto any = [](double) { return true; };
  // Only the placement columns 1 to 4 ask for a number, once for the whole selection and under the
  // first row's name. The flag columns pass straight to the loop below.
  switch (column) {
    case 1:
      if (!AskFraction("Left for " + caption, "0.00", any, "", text, value)) return;
      break;
    case 2: {
      const double left = first->Left;
      // The right edge must lie strictly beyond the left: with Left at 0.25, an answer of 0.25 is
      // refused and 0.3 is taken.
      if (!AskFraction("Right Margin for " + caption, "1.00", [left](double v) { return v > left; }, kRightAfterLeft,
                       text, value))
        return;
      break;
    }
    case 3:
      if (!AskFraction("Top for " + caption, "0.00", any, "", text, value)) return;
      break;
    case 4: {
      const double top = first->Top;
      // The title says "Height", but the number is the position of the bottom edge: it is compared
      // with Top and stored in Bottom.
      if (!AskFraction("Height for " + caption, "1.00", [top](double v) { return v > top; }, kBottomAfterTop, text,
                       value))
        return;
      break;
    }
    default: break;
  }
  for (int row : rows) {
    ListObject* e = EntryOfRow(ListView1, row);
    if (e == nullptr) continue;
    switch (column) {
      case 1: e->Left = value; break;
      case 2: e->Right = value; break;
      case 3: e->Top = value; break;
      case 4: e->Bottom = value; break;
      case 5:
        // Flags turn over row by row, so a mixed selection swaps its stars instead of becoming
        // uniform.
        e->PreLoad = e->PreLoad ? 0 : 1;
        text = e->PreLoad ? "*" : "";
        break;
      case 6:
        // The way back leads to 0 and not to the former style: an entry with style 1 goes to 3 and
        // then to 0.
        e->FormStyle = e->FormStyle == 3 ? 0 : 3;
        text = e->FormStyle == 3 ? "*" : "";
        break;
      case 7:
        e->WindowState = e->WindowState == 2 ? 0 : 2;
        text = e->WindowState == 2 ? "*" : "";
        break;
      default: break;
    }
    // A placement cell shows the answer as typed, so "0.5" stays "0.5" until the row is written
    // again through WriteViewRow.
    ListView1->SetCell(row, column, text);
    // Flag columns keep the selection, so a second click on the same header turns the same rows
    // back.
    if (column <= 4) ListView1->SetSelected(row, false);
  }
}

void TProjectForm::ExperimentColumnClick(int column) {
  if (column != 1) return;
  // Works on selected rows only; unlike the views list, a row that merely has the focus is not
  // taken.
  for (int row : ListView2->SelectedRows()) {
    ListObject* e = EntryOfRow(ListView2, row);
    if (e == nullptr) continue;
    e->PreLoad = e->PreLoad ? 0 : 1;
    ListView2->SetCell(row, 1, e->PreLoad ? "*" : "");
  }
}

void TProjectForm::PlaceView() {
  if (!EnsureSelection(ListView1)) return;
  // Places one row, the first selected, even when several are selected.
  const int row = ListView1->FirstSelected();
  ListObject* e = EntryOfRow(ListView1, row);
  if (e == nullptr) return;
  // The dialog works on copies, so a cancelled dialog leaves the entry untouched.
  double l = e->Left, r = e->Right, t = e->Top, b = e->Bottom;
  // The dialog offers "Stay on Top?" from the entry's window style and
  // gives back the one chosen.
  std::uint8_t style = e->FormStyle;
  if (!CurrentFormsHost().PlacementDialog(l, r, t, b, style)) return;
  e->Left = l;
  e->Right = r;
  e->Top = t;
  e->Bottom = b;
  e->FormStyle = style;
  WriteViewRow(row, *e, 4, 2);
  ListView1->SetCell(row, 6, Star(e->FormStyle == 3));
}

void TProjectForm::ScreenLocation() {
  // Without a placement dialog the rows keep their text and their selection.
  if (!CurrentFormsHost().HasPlacementDialog()) return;
  for (int row : ListView1->SelectedRows()) {
    ListObject* e = EntryOfRow(ListView1, row);
    if (e == nullptr) continue;
    double l = e->Left, r = e->Right, t = e->Top, b = e->Bottom;
    std::uint8_t style = 1;  // no stay-on-top choice here
    if (CurrentFormsHost().PlacementDialog(l, r, t, b, style)) {
      e->Left = l;
      e->Right = r;
      e->Top = t;
      e->Bottom = b;
    }
    // The row is rewritten with three decimals and deselected even when its dialog was cancelled;
    // the loop then goes on to the next selected row.
    WriteViewRow(row, *e, 8, 3);
    ListView1->SetSelected(row, false);
  }
}

void TProjectForm::MoveRow(TListView* list, int from, int to) {
  // Dropping a row on itself or giving an index outside the list changes nothing.
  if (from < 0 || to < 0 || from == to || from >= list->Count() || to >= list->Count()) return;
  auto* node = static_cast<ListNode*>(list->Data(from));
  auto* target = static_cast<ListNode*>(list->Data(to));
  // The tree is changed first, and the row follows only if the tree accepted the move, so the list
  // keeps showing the project's real order.
  if (node == nullptr || target == nullptr || !Lists().MoveBefore(node, target)) return;
  // The row goes in front of the target row.
  list->Move(from, to);
}

void TProjectForm::DeleteSelectedRow(TListView* list) {
  const int row = list->FirstSelected();
  if (row < 0) return;
  auto* node = static_cast<ListNode*>(list->Data(row));
  // The row goes before its node. In the other order NodeRemoving would already have taken the row
  // out, and this call would delete the one that moved into its place.
  list->Delete(row);
  // The entry leaves the project; its view-bar button stays until the next set-up.
  if (node != nullptr) Lists().Delete(node);
}

// The rows point at nodes of the project, so they are cleared together with the pointer. The
// freeing of any other object is ignored here.
void TProjectForm::ObjectFreeing(BasicObject& obj) {
  if (Project == &obj) {
    Project = nullptr;
    ListView1->Clear();
    ListView2->Clear();
    ListView3->Clear();
    Edit1->SetText("");
  }
}

// Keeps the lists right when a node is removed from elsewhere while the form exists. A node
// without a row, such as one already dropped by DeleteSelectedRow, is not found and nothing
// happens.
void TProjectForm::NodeRemoving(ListNode& node) {
  for (TListView* l : {ListView1, ListView2, ListView3}) {
    const int row = l->IndexOfData(&node);
    if (row >= 0) l->Delete(row);
  }
}

TProjectForm* ProjectForm() { return g_projectForm.Get(); }
bool ProjectFormExists() { return g_projectForm.Exists(); }

}  // namespace qx::engine
