/*
 * Opens a model for editing in a modal window, with two helper windows for its iteration limit and
 * damping. Specify hands the form its model, the showing fills the controls from it, and each
 * click or drop writes straight back, so closing has nothing left to save. The helper windows hold
 * no model of their own: they work on CurrentModel, which the editor sets on activation and puts
 * back in Closed. Rows of the editor's lists carry ListNode pointers, while rows of the damping
 * window carry BasicObject pointers. In each form loading_ keeps the handlers from storing values
 * while the controls are being filled.
 */
#include "engine/forms/model_editor.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "engine/equation.h"
#include "engine/forms/object_picker.h"
#include "engine/lists_tree.h"
#include "engine/name_tables.h"
#include "engine/object_registry.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"
#include "platform/ui/exception_barrier.h"

namespace qx::engine {

namespace {

// The trash button's own group, apart from the objective buttons' group.
constexpr int kObjectiveGroup = 1;
constexpr int kTrashGroup = 2;

// A skinned command button, its caption centred.
skin::ToxGraphicButton* NewCommandButton(QWidget* parent, const std::string& caption) {
  auto* b = new skin::ToxGraphicButton(parent);
  b->SetCaption(caption);
  b->SetTextX(0);
  b->SetTextY(0);
  return b;
}

// Solve, Maximize and Minimize: toggles of one group that the editor sets
// from the model.
skin::ToxGraphicButton* NewObjectiveButton(QWidget* parent, const std::string& caption) {
  auto* b = NewCommandButton(parent, caption);
  b->SetButtonType(skin::oxbToggle);
  b->SetGroup(kObjectiveGroup);
  b->SetGroupAllowNoSel(true);
  return b;
}

// A dialog's windowed button, its caption centred.
skin::ToxButton* NewDialogButton(QWidget* parent, const std::string& caption) {
  auto* b = new skin::ToxButton(parent);
  b->SetCaption(caption);
  b->Inner().SetTextX(0);
  b->Inner().SetTextY(0);
  return b;
}

TGlobalForm<TCgt1Form> g_cgt1;
TGlobalForm<TCgtForm> g_cgt;

// Turns a damping factor into a scroll bar position from 0 to 100: 0.256 gives 25.6, rounded to
// 26, and 1.7 gives 100. The limits are tested on the double, because casting one that does not
// fit an int is undefined.
int DampingPosition(double damping) {
  const double p = std::round(damping * 100.0);
  if (!(p >= 0)) return 0;  // also NaN
  return p > 100 ? 100 : static_cast<int>(p);
}

}  // namespace

// ---- the model class with windows ---------------------------------------------------

ModelObject::ModelObject() = default;
ModelObject::~ModelObject() = default;

// The form is made at the first call and kept for later ones, owned by this object. Model has to
// be set before ShowModal, since showing and activating both read it. Closed runs once the modal
// loop has ended and puts back the former current model.
void ModelObject::Specify() {
  if (!EForm) EForm = std::make_unique<TModelForm>();
  EForm->Model = this;
  EForm->ShowModal();
  EForm->Closed();
}

void ModelObject::CloseForms() {
  if (EForm) EForm->Hide();
}

// ---- the trash button ------------------------------------------------------------------

TDropButton::TDropButton(QWidget* parent, const std::string& caption) : skin::ToxGraphicButton(parent) {
  // A raised face at all times: a drop target is found before anything
  // passes over it.
  SetStyle(skin::bsWin95);
  SetButtonType(skin::oxbToggle);
  SetGroup(kTrashGroup);
  SetGroupAllowNoSel(true);
  SetCaption(caption);
  SetTextX(0);
  SetTextY(0);
  OnClick = [this] { ShowPressed(); };
  // Accepts a drag from any source; OnDrop decides what to do with it. The pressed look starts
  // here only when accept arrives as false.
  OnDragOver = [this](const TDragSource&, bool& accept) {
    if (!accept) ShowPressed();
    accept = true;
  };
  // OnDrop is looked up at the time of the drop, so the owner can set it after construction.
  // Without one the drop has no effect.
  OnDragDrop = [this](const TDragSource& source) {
    if (OnDrop) OnDrop(source);
  };
}

void TDropButton::ShowPressed() {
  SetValue(true);
  QPointer<TDropButton> self(this);
  // The button is the timer's context object, so Qt drops the call if the button is destroyed
  // within the second; the QPointer guards the same case.
  QTimer::singleShot(1000, this, [self] {
    if (self) self->SetValue(false);
  });
}

// ---- the model editor -------------------------------------------------------------------

TModelForm::TModelForm() {
  SetCaption("Model Editor");
  HeaderLabel = new TLabel(this, "Elements of ");
  MembersList = new TListView(this);
  MembersList->SetShowColumnHeaders(false);
  // The rows' image numbers come from ObjectImageIndex and refer to this image list.
  MembersList->SetImages(&EditTypeImages());
  MembersList->SetDragEnabled(true);
  ButtonPanel = new TPanel(this);
  ModelsButton = NewCommandButton(ButtonPanel, "  Models");
  ModelsButton->SetHint("Add a model as a submodel.");
  EquationsButton = NewCommandButton(ButtonPanel, "Equations");
  EquationsButton->SetHint("Display the equations.  You can drag & drop equations to reorder them.");
  TrashButton = new TDropButton(ButtonPanel, "Trash");
  TrashButton->SetHint("Drop items here to delete.");
  SolveButton = NewObjectiveButton(ButtonPanel, "Solve");
  SolveButton->SetHint("Solve the selected equations.");
  MaximizeButton = NewObjectiveButton(ButtonPanel, "Maximize");
  MaximizeButton->SetHint("Optimize the target variable while solving the selected equations.");
  MinimizeButton = NewObjectiveButton(ButtonPanel, "Minimze");
  MinimizeButton->SetHint("Optimize the target variable while solving the selected equations.");
  TargetPanel = new TPanel(this);
  TargetButton = NewCommandButton(TargetPanel, "Target");
  auto* l1 = new TLabel(TargetPanel, "the value of");
  TargetEdit = new TEdit(TargetPanel);
  TargetEdit->setReadOnly(true);
  auto* l2 = new TLabel(TargetPanel, "over");
  VarsButton = NewCommandButton(TargetPanel, "Vars");
  ListedList = new TListView(TargetPanel);
  ListedList->SetShowColumnHeaders(false);
  ListedList->SetImages(&EditTypeImages());
  ListedList->SetDragEnabled(true);
  // The labels as wide as their texts, so "the value of" reads whole beside
  // the target's edit.
  TargetButton->SetBounds(4, 4, 70, 24);
  // The width is measured in the label's own font, with 8 pixels to spare, and everything to its
  // right is placed from it.
  const int l1Width = l1->fontMetrics().horizontalAdvance(QString("the value of")) + 8;
  l1->SetBounds(80, 4, l1Width, 24);
  TargetEdit->SetBounds(80 + l1Width, 4, 120, 24);
  // The edit starts at 80 + l1Width and is 120 wide, so this leaves a gap of 6. With l1Width 80
  // the edit runs from 160 to 280 and "over" starts at 286.
  const int l2Left = 80 + l1Width + 126;
  const int l2Width = l2->fontMetrics().horizontalAdvance(QString("over")) + 8;
  l2->SetBounds(l2Left, 4, l2Width, 24);
  VarsButton->SetBounds(l2Left + l2Width + 4, 4, 60, 24);
  TimePanel = new TTimeForm(this);
  TimePanel->HookEvents();
  // Stores the sample as soon as the user changes it. While DoShow fills the panel nothing may be
  // stored: a change reported after SetFirst alone would write the panel's old last date and mode
  // into the new model.
  TimePanel->OnChange = [this](TTimeForm& t) {
    if (loading_ || Model == nullptr) return;
    Model->SampleBegin = t.First;
    Model->SampleEnd = t.Last;
    Model->SampleMode = t.Mode;
  };
  DampingLabel = new TLabel(this);
  ItersLabel = new TLabel(this);
  Popup = new TPopupMenu(this);
  Popup->Items()->Add("Help", [] { ShowHelpWindow(); }, "F1");
  // A Qt shortcut works through the widgets its action belongs to. Adding the popup's actions to
  // the form lets F1 work without the menu being open.
  for (QAction* a : Popup->Menu()->actions()) addAction(a);
  PopupMenu = Popup;

  ModelsButton->OnClick = [this] { ModelsClick(); };
  EquationsButton->OnClick = [this] { EquationsClick(); };
  SolveButton->OnClick = [this] { SolveClick(); };
  // 1 stands for maximize and 2 for minimize; PressObjective reads the same numbers back.
  MaximizeButton->OnClick = [this] { OptimizeClick(1); };
  MinimizeButton->OnClick = [this] { OptimizeClick(2); };
  TargetButton->OnClick = [this] { TargetClick(); };
  VarsButton->OnClick = [this] { VarsClick(); };
  // A row number means something only in the list it came from, so drags from other views are
  // ignored here and in the handler below.
  MembersList->OnDropOnRow = [this](const TDragSource& s, int target) {
    if (s.View == MembersList) MoveRow(MembersList, s.Row, target);
  };
  ListedList->OnDropOnRow = [this](const TDragSource& s, int target) {
    if (s.View == ListedList) MoveRow(ListedList, s.Row, target);
  };
  // Both lists share one trash; the source view tells which of them the row number belongs to.
  TrashButton->OnDrop = [this](const TDragSource& s) {
    if (s.View == MembersList) TrashRow(MembersList, s.Row);
    if (s.View == ListedList) TrashRow(ListedList, s.Row);
  };
  SetKeyPreview(true);
  // Escape closes the editor with mrOk. It discards nothing: the changes are already in the model,
  // and Specify does not look at the result.
  OnKeyUp = [this](int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Escape) return;
    key = 0;
    SetModalResult(mrOk);
  };
  SetBounds(0, 0, ScreenW(), ScreenH());
}

// Lays the window out from its client size. The members list takes the height that is left, the
// button row follows it, and the time panel is placed from the bottom right corner.
void TModelForm::DoResize() {
  const int w = ClientWidth(), h = ClientHeight();
  HeaderLabel->SetBounds(6, 4, w - 12, 22);
  const int listTop = 30;
  // Keeps 230 pixels below the list for the buttons, labels and panels: a client height of 700
  // gives a list of 440. Below a height of 320 the list stays at its minimum of 60.
  int listHeight = h - 230 - listTop;
  if (listHeight < 60) listHeight = 60;
  MembersList->SetBounds(6, listTop, w - 12, listHeight);
  const int panelTop = listTop + listHeight + 5;
  ButtonPanel->SetBounds(6, panelTop, w - 12, 34);
  int x = 4;
  for (skin::ToxGraphicButton* b : std::initializer_list<skin::ToxGraphicButton*>{
           ModelsButton, EquationsButton, TrashButton, SolveButton, MaximizeButton, MinimizeButton}) {
    b->SetBounds(x, 4, 86, 26);
    x += 90;
  }
  // The time panel gets about a third of the width and the target panel what remains. At a width
  // of 1000 these are 313 and 447, so the target panel ends at 667 and the time panel starts at
  // 681.
  const int timeWidth = w / 3 - 20;
  TimePanel->SetBounds(w - timeWidth - 6, h - 220 - 4, timeWidth > 150 ? timeWidth : 150, 220);
  DampingLabel->SetBounds(6, panelTop + 40, 200, 20);
  ItersLabel->SetBounds(6, panelTop + 62, 200, 20);
  TargetPanel->SetBounds(220, panelTop + 40, w - timeWidth - 240 > 390 ? w - timeWidth - 240 : 390, 170);
  ListedList->SetBounds(4, 32, TargetPanel->width() - 8, 130);
  TEngineForm::DoResize();
}

// Shows just the settings that differ from the usual ones: a damping of 0.8 reads "Damping 0.8",
// while a damping of 1 or a limit of 50 leaves its label empty. It is called on activation, so
// changes made in the convergence dialog appear when the editor becomes active again.
void TModelForm::SetLabels() {
  if (Model == nullptr) return;
  DampingLabel->SetCaption(Model->Damping < 1 ? "Damping " + FloatToStr(Model->Damping) : std::string());
  ItersLabel->SetCaption(Model->IterationLimit != 50 ? "Max iters " + IntToStr(Model->IterationLimit)
                                                     : std::string());
}

// Sets the three toggles from the model, so exactly one is down whatever a click did to them.
// MinMode 0 means solve; otherwise Objective 1 is maximize and any other value minimize. The
// target panel shows only when optimizing. Callers must have checked that Model is set.
void TModelForm::PressObjective() {
  SolveButton->SetValue(Model->MinMode == 0);
  MaximizeButton->SetValue(Model->MinMode != 0 && Model->Objective == 1);
  MinimizeButton->SetValue(Model->MinMode != 0 && Model->Objective != 1);
  TargetPanel->SetVisible(Model->MinMode != 0);
}

void TModelForm::DoActivate() {
  TEngineForm::DoActivate();
  SetHelpPage("model.htm|Models");
  if (Model == nullptr) return;
  // Coming back from its own dialogs, the editor's model is current
  // already: the model to put back is the one current before it showed.
  if (!remembered_) {
    previous_ = CurrentModel.Get();
    remembered_ = true;
  }
  // This must come after previous_ is taken. If A is current when the editor of B shows, previous_
  // becomes A and B becomes current; a second activation finds remembered_ set and leaves A in
  // place.
  CurrentModel = Model;
  SetCaption(Model->ShortName);
  SetLabels();
}

void TModelForm::DoShow() {
  TEngineForm::DoShow();
  if (Model == nullptr) return;
  DoResize();
  HeaderLabel->SetCaption("Elements of " + Model->ShortName);
  PressObjective();
  // The setters below may report changes; the flag keeps the OnChange handler from storing a
  // half-filled panel.
  loading_ = true;
  TimePanel->SetFirst(Model->SampleBegin);
  TimePanel->SetLast(Model->SampleEnd);
  TimePanel->SetMode(Model->SampleMode);
  TimePanel->Display();
  loading_ = false;
  TargetEdit->SetText(Model->FocusVariable != nullptr ? Model->FocusVariable->ShortName : std::string());
  FillLists();
}

// Ends one showing. The convergence dialog is hidden first because it edits the current model,
// which is about to change.
void TModelForm::Closed() {
  if (TCgt1Form* c = g_cgt1.IfExists(); c && c->Visible()) c->Hide();
  // The model that was current may have been freed meanwhile.
  if (remembered_) CurrentModel = InRegistry(previous_) ? previous_ : nullptr;
  previous_ = nullptr;
  // Cleared so that the next showing remembers its own previous model; otherwise it would restore
  // the null left above.
  remembered_ = false;
}

// Rebuilds both lists from the model's two nodes, either of which may be null. Each row keeps its
// ListNode, not the object, because MoveRow and TrashRow change the tree through it. A node that
// stands for no object shows its own text.
void TModelForm::FillLists() {
  MembersList->Clear();
  ListedList->Clear();
  if (Model == nullptr) return;
  if (ListNode* n = Model->EquationsNode)
    for (int i = 0; i < n->Count(); ++i) {
      ListNode* c = n->Child(i);
      BasicObject* item = c->Entry() ? c->Entry()->Item : nullptr;
      MembersList->Add(item ? item->ShortName : c->Text, item ? ObjectImageIndex(item->TypeCode) : c->ImageIndex, c);
    }
  if (ListNode* n = Model->VariablesNode)
    for (int i = 0; i < n->Count(); ++i) {
      ListNode* c = n->Child(i);
      BasicObject* item = c->Entry() ? c->Entry()->Item : nullptr;
      ListedList->Add(item ? item->ShortName : c->Text, ObjectImageIndex(ObjectType::Variable), c);
    }
}

void TModelForm::ModelsClick() {
  if (Model == nullptr) return;
  // PickObject gives the first choice and PickedObject each further one until null. The lists are
  // refilled once, after the last.
  for (BasicObject* o = PickObject(ObjectType::Model, 0, 0.5, 0.2, 1.0, 1.0); o != nullptr; o = PickedObject())
    AddMember(*Model, o);
  FillLists();
}

void TModelForm::EquationsClick() {
  if (Model == nullptr) return;
  for (BasicObject* o = PickObject(ObjectType::Equation, 0, 0.5, 0.2, 1.0, 1.0); o != nullptr; o = PickedObject())
    AddMember(*Model, o);
  FillLists();
}

// Switches the model to plain solving and opens the convergence dialog, which then edits this
// model because activation has made it current.
void TModelForm::SolveClick() {
  if (Model == nullptr) return;
  Model->Objective = 1;
  Model->MinMode = 0;
  PressObjective();
  TCgt1Form* c = g_cgt1.Get();
  const QPoint origin = MembersList->mapToGlobal(QPoint(0, 0));
  // Puts the dialog's right edge 20 pixels inside the list's. For a list at screen x 100 and 900
  // wide, a dialog 260 wide goes to 720 and ends at 980.
  c->SetBounds(origin.x() + MembersList->Width() - c->Width() - 20, 40, c->Width(), c->Height());
  c->Show();
}

void TModelForm::OptimizeClick(std::int32_t objective) {
  if (Model == nullptr) return;
  Model->Objective = objective;
  Model->MinMode = 1;
  PressObjective();
  // IfExists is asked instead of Get, as there is no need to create the dialog just to hide it.
  if (TCgt1Form* c = g_cgt1.IfExists(); c && c->Visible()) c->Hide();
}

void TModelForm::TargetClick() {
  if (Model == nullptr) return;
  BasicObject* o = PickObject(ObjectType::Variable, 0, 0.0, 0.2, 0.4, 1.0);
  // No choice leaves the old target in place. The type is checked because the cast below does not
  // check it.
  if (o == nullptr || o->TypeCode != ObjectType::Variable) return;
  Model->FocusVariable = static_cast<VariableObjectX*>(o);
  TargetEdit->SetText(o->ShortName);
}

void TModelForm::VarsClick() {
  if (Model == nullptr) return;
  for (BasicObject* o = PickObject(ObjectType::Variable, 0, 0.0, 0.2, 0.4, 1.0); o != nullptr; o = PickedObject())
    if (o->TypeCode == ObjectType::Variable) AddListedVariable(*Model, static_cast<VariableObjectX*>(o));
  FillLists();
}

// Moves a row and its node together. Negative rows and a drop on the row itself change nothing.
void TModelForm::MoveRow(TListView* list, int dragged, int target) {
  if (dragged < 0 || target < 0 || dragged == target) return;
  auto* node = static_cast<ListNode*>(list->Data(dragged));
  auto* before = static_cast<ListNode*>(list->Data(target));
  if (node == nullptr || before == nullptr) return;
  // The tree is changed first and the view follows only if the move was accepted, so the rows keep
  // the order of the nodes.
  if (Lists().MoveBefore(node, before)) list->Move(dragged, target);
}

// Deletes the node behind a row, then the row. The button shows pressed even if nothing is
// deleted.
void TModelForm::TrashRow(TListView* list, int row) {
  TrashButton->ShowPressed();
  auto* node = static_cast<ListNode*>(list->Data(row));
  // A row's node may have left the tree since the lists were filled; such a node must not be
  // deleted again.
  if (node == nullptr || !Lists().Contains(node)) return;
  Lists().Delete(node);
  list->Delete(row);
}

// ---- "Convergence Parameters" ---------------------------------------------------------------

TCgt1Form::TCgt1Form() : TEngineForm(fsStayOnTop) {
  SetCaption("Convergence Parameters");
  SetBorderStyle(bsDialog);
  SetClientSize(260, 170);
  ModelLabel = new TLabel(this);
  ModelLabel->SetBounds(8, 6, 240, 20);
  (new TLabel(this, "Max Interations"))->SetBounds(8, 34, 110, 22);
  ItersSpin = new TSpinEdit(this);
  ItersSpin->SetRange(0, 1000000);
  ItersSpin->SetBounds(120, 34, 80, 22);
  (new TLabel(this, "Damping"))->SetBounds(8, 66, 110, 22);
  DampingEdit = new TEdit(this);
  DampingEdit->SetBounds(120, 66, 80, 22);
  DampingBar = new TScrollBar(this, sbHorizontal);
  // Position 100, range 0 to 100: the position is the damping in hundredths, so the bar starts at
  // a damping of 1.
  DampingBar->SetParams(100, 0, 100);
  DampingBar->SetLargeChange(10);
  DampingBar->SetBounds(8, 96, 244, 18);
  ManualButton = NewDialogButton(Client(), "Manual");
  AutomaticButton = NewDialogButton(Client(), "Automatic");
  ManualButton->SetBounds(8, 130, 90, 26);
  AutomaticButton->SetBounds(110, 130, 90, 26);
  // Writes to the model that is current at the time of the change, not to the one that was current
  // when the dialog opened.
  ItersSpin->OnChange = [this] {
    if (!loading_ && CurrentModel) CurrentModel->IterationLimit = ItersSpin->Value();
  };
  DampingBar->OnChange = [this] {
    if (loading_ || !CurrentModel) return;
    // Position 85 stores 0.85, and the edit then shows the stored value.
    CurrentModel->Damping = DampingBar->Position() / 100.0;
    DampingEdit->SetText(FixedText(CurrentModel->Damping, 0, 2));
  };
}

void TCgt1Form::DoActivate() {
  TEngineForm::DoActivate();
  const bool features = FeatureOn(30);
  ManualButton->SetVisible(features);
  AutomaticButton->SetVisible(features);
  // Without the flag, filling the controls could alter the model: a damping of 0.856 sets the bar
  // to 86, and its handler would store 0.86.
  loading_ = true;
  if (ModelObjectX* m = CurrentModel.Get()) {
    ModelLabel->SetCaption(m->ShortName);
    ItersSpin->SetValue(m->IterationLimit);
    DampingBar->SetPosition(DampingPosition(m->Damping));
    DampingEdit->SetText(FixedText(m->Damping, 0, 2));
  } else {
    // With no current model the iteration box keeps its last number; its handler stores nothing in
    // that case.
    ModelLabel->SetCaption({});
    DampingEdit->SetText({});
  }
  loading_ = false;
}

TCgt1Form* Cgt1Form() { return g_cgt1.Get(); }
bool Cgt1FormExists() { return g_cgt1.Exists(); }

// Centres the dialog only when it is hidden, so one that is already open stays where it is. On a
// screen 1920 wide, a dialog 260 wide goes to x 830.
void ShowConvergenceParameters() {
  TCgt1Form* c = g_cgt1.Get();
  // Opened from a menu, the dialog appears in the middle of the screen,
  // clear of the main window's menu bar.
  if (!c->Visible())
    c->SetBounds((ScreenW() - c->Width()) / 2, (ScreenH() - c->Height()) / 2, c->Width(), c->Height());
  c->Show();
}

// ---- "Equation Damping" ------------------------------------------------------------------------

TCgtForm::TCgtForm() {
  SetCaption("Equation Damping");
  HintMemo = new TMemo(this);
  HintMemo->setReadOnly(true);
  List = new TListView(this);
  List->SetColumns({"Namw", "Speed", "Crit"});
  List->SetShowColumnHeaders(true);
  List->SetMultiSelect(true);
  List->SetImages(&EditTypeImages());
  DampingBar = new TScrollBar(this, sbHorizontal);
  DampingBar->SetParams(100, 0, 100);
  DampingBar->SetLargeChange(10);
  ItersSpin = new TSpinEdit(this);
  ItersSpin->SetRange(0, 1000000);
  DampingEdit = new TEdit(this);
  SetButton = NewDialogButton(Client(), "Set");
  OnHint = [this](const std::string& h) { HintMemo->SetText(h); };
  // Gives the new damping to every selected equation and updates its cell. Rows can also stand for
  // models, so the type is checked before the cast and other rows are passed over.
  DampingBar->OnChange = [this] {
    if (loading_) return;
    const double d = DampingBar->Position() / 100.0;
    for (int row : List->SelectedRows()) {
      auto* o = static_cast<BasicObject*>(List->Data(row));
      if (o == nullptr || o->TypeCode != ObjectType::Equation) continue;
      static_cast<EquationObjectX*>(o)->Damping = d;
      List->SetCell(row, 1, FixedText(d, 8, 2));
    }
  };
  ItersSpin->OnChange = [this] {
    if (!loading_ && CurrentModel) CurrentModel->IterationLimit = ItersSpin->Value();
  };
  SetButton->OnClick = [this] {
    if (!CurrentModel) return;
    double d = 0;
    // A text that is no number is refused with the conversion error (its
    // box says why); the edit turns red and the model keeps its damping.
    if (!TryStrToFloat(Trim(DampingEdit->Text()), d)) {
      DampingEdit->SetColor(clRed);
      Guarded([this] { (void)StrToFloat(Trim(DampingEdit->Text())); });
      return;
    }
    // Takes back the red of an earlier refused text.
    DampingEdit->SetColor(clWhite);
    CurrentModel->Damping = d;
    DampingEdit->SetText(FixedText(d, 0, 3));
  };
  // The rows hold plain object pointers. As a listener the window hears of objects being freed and
  // drops their rows.
  AddFreeListener(this);
  SetBounds(0, 0, 480, 420);
}

// Must be undone here, or a later free would call a window that no longer exists.
TCgtForm::~TCgtForm() { RemoveFreeListener(this); }

void TCgtForm::DoResize() {
  const int w = ClientWidth(), h = ClientHeight();
  HintMemo->SetBounds(4, 4, w - 8, 36);
  List->SetBounds(4, 44, w - 8, h - 44 - 70);
  // The member names (indented by their nesting) take what the two number
  // columns leave.
  const int numbers = 90;
  List->setColumnWidth(1, numbers);
  List->setColumnWidth(2, numbers);
  // At a client width of 480 with a 1 pixel frame this leaves 480 - 8 - 180 - 2 - 4 = 286 for the
  // names; it never goes below 100.
  List->setColumnWidth(0, std::max(100, w - 8 - 2 * numbers - 2 * List->frameWidth() - 4));
  DampingBar->SetBounds(4, h - 64, w - 8, 18);
  ItersSpin->SetBounds(4, h - 38, 80, 24);
  DampingEdit->SetBounds(92, h - 38, 80, 24);
  SetButton->SetBounds(180, h - 38, 60, 24);
  TEngineForm::DoResize();
}

// Lists a model's members depth first, indented by four spaces a level. path holds the models from
// the top down to this one, not all those seen so far, so a submodel used in two places is
// expanded in both. If A contains B and B contains A, the rows are A, B and A again, and the walk
// stops there.
void TCgtForm::AddMembers(ModelObjectX& model, int level, std::vector<const ModelObjectX*>& path) {
  path.push_back(&model);
  for (int i = 0; i < model.MemberCount(); ++i) {
    BasicObject* m = model.Member(i);
    if (m == nullptr) continue;
    const int row = List->Add(std::string(static_cast<size_t>(4 * level), ' ') + m->ShortName,
                              ObjectImageIndex(m->TypeCode), m);
    if (m->TypeCode == ObjectType::Equation) {
      auto* e = static_cast<EquationObjectX*>(m);
      List->SetCell(row, 1, FixedText(e->Damping, 8, 2));
      List->SetCell(row, 2, FloatToStr(e->CgtCrit));
    } else if (m->TypeCode == ObjectType::Model) {
      auto* sub = static_cast<ModelObjectX*>(m);
      // A model that includes itself is listed once, not walked again.
      if (std::find(path.begin(), path.end(), sub) == path.end()) AddMembers(*sub, level + 1, path);
    }
  }
  // Has to match the push above, or a sibling branch would take this model for one of its own
  // ancestors.
  path.pop_back();
}

void TCgtForm::DoShow() {
  TEngineForm::DoShow();
  DoResize();
  List->Clear();
  loading_ = true;
  if (ModelObjectX* m = CurrentModel.Get()) {
    // The model itself is the first row, without indent; its members start at level 1.
    List->Add(m->ShortName, ObjectImageIndex(ObjectType::Model), m);
    std::vector<const ModelObjectX*> path;
    AddMembers(*m, 1, path);
    ItersSpin->SetValue(m->IterationLimit);
    DampingEdit->SetText(FixedText(m->Damping, 0, 3));
  } else {
    DampingEdit->SetText({});
  }
  loading_ = false;
}

void TCgtForm::ObjectFreeing(BasicObject& obj) {
  // Runs from the bottom because deleting a row moves the later ones up. It does not stop at the
  // first match, as an object can have several rows.
  for (int i = List->Count() - 1; i >= 0; --i)
    if (List->Data(i) == &obj) List->Delete(i);
}

TCgtForm* CgtForm() { return g_cgt.Get(); }

void ShowEquationDamping() {
  TCgtForm* c = g_cgt.Get();
  c->Show();
}

}  // namespace qx::engine
