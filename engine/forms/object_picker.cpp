/*
 * Three modal list dialogs let the user pick engine objects: a general picker for a requested
 * type, an experiment list and a variable chooser. Each refills its list on activation from
 * ObjectsOfType and keeps the object pointer as the row's data, so a choice is read back from the
 * row. PickObject shows the general picker and takes the first selected row; PickedObject then
 * takes the remaining ones, one a call, with no new dialog. The other two store the clicked row in
 * Chosen and close. All three forms listen for freed objects, so that neither a row nor Chosen
 * keeps a dead pointer.
 */
#include "engine/forms/object_picker.h"

#include <cmath>

#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/variable.h"

namespace qx::engine {

namespace {

TGlobalForm<TPickobjForm> g_pickobj;
TGlobalForm<TpickexpForm> g_pickexp;
TGlobalForm<TPickvarForm> g_pickvar;

std::string PickCaption(std::int32_t type) {
  switch (type) {
    case ObjectType::Project: return "Pick Project";
    case ObjectType::Experiment: return "Pick Experiment";
    case ObjectType::Model: return "Pick Model";
    case ObjectType::Equation: return "Pick Equation";
    case ObjectType::Variable: return "Pick Variable";
    case ObjectType::TimeView: return "Pick Time View";
    case ObjectType::XYView: return "Pick XY View";
    case ObjectType::Spreadsheet: return "Pick Spreadsheet";
    case ObjectType::Document: return "Pick Document";
    case ObjectType::Screen: return "Pick Multi-View Screen";
    default: return {};
  }
}

// Rounds to the nearest pixel instead of cutting off: 0.33 of a 1920-pixel screen is 633.6 and
// gives 634.
int Rounded(double v) { return static_cast<int>(std::lround(v)); }

// Drops the rows of a list that stand for an object being freed.
void DropRowsOf(TListView* list, const BasicObject& obj) {
  // Runs from the last row up, because Delete moves the later rows down by one and an upward count
  // would skip the row after a deleted one.
  for (int i = list->Count() - 1; i >= 0; --i)
    if (list->Data(i) == &obj) list->Delete(i);
}

}  // namespace

// ---- the object picker --------------------------------------------------------

TPickobjForm::TPickobjForm() {
  SetBorderStyle(bsSizeable);
  List = new TListView(this);
  List->SetMultiSelect(true);
  List->SetShowColumnHeaders(false);
  List->SetImages(&EditTypeImages());
  ButtonPanel = new TPanel(this);
  PickButton = new TButton(ButtonPanel, "Pick");
  PickButton->ModalResult = mrPick;
  NewButton = new TButton(ButtonPanel, "New");
  NewButton->ModalResult = mrNew;
  List->OnClick = [this](int row) {
    // A click picks at once in the single-click mode.
    if (!SingleClick || row < 0) return;
    // The clicked row must be the only selected one, since TakeSelected returns the first selected
    // row and not the clicked one.
    List->ClearSelection();
    List->SetSelected(row, true);
    SetModalResult(mrPick);
  };
  AddFreeListener(this);
  SetBounds(0, 0, 300, 400);
}

TPickobjForm::~TPickobjForm() { RemoveFreeListener(this); }

void TPickobjForm::DoResize() {
  const int panelHeight = ButtonPanel->Visible() ? 36 : 0;
  List->SetBounds(0, 0, ClientWidth(), ClientHeight() - panelHeight);
  ButtonPanel->SetBounds(0, ClientHeight() - panelHeight, ClientWidth(), panelHeight);
  PickButton->SetBounds(8, 6, 75, 24);
  NewButton->SetBounds(90, 6, 75, 24);
  TEngineForm::DoResize();
}

void TPickobjForm::DoActivate() {
  TEngineForm::DoActivate();
  ButtonPanel->SetVisible(!SingleClick);
  if (TypeCode != ObjectType::ModelOrEquation) SetCaption(PickCaption(TypeCode));
  const double w = ScreenW(), h = ScreenH();
  // The fractions become a position and a size: 0, 0.5, 1, 1 on a 1600 by 900 screen gives left 0,
  // top 450, width 1600 and height 450.
  SetBounds(Rounded(w * RectLeft), Rounded(h * RectTop), Rounded((RectRight - RectLeft) * w),
            Rounded((RectBottom - RectTop) * h));
  // The list's height depends on whether the button panel shows, which may have changed even when
  // the window's size has not.
  DoResize();
  List->Clear();
  // The first row carries no object, so picking it yields nullptr, which PickObject's caller
  // cannot tell from a closed dialog.
  List->Add(TypeCode == ObjectType::ModelOrEquation ? "default model" : "no selection", -1, nullptr);
  auto addAll = [this](std::int32_t type) {
    for (BasicObject* o : ObjectsOfType(type)) {
      int image = ObjectImageIndex(type);
      if (type == ObjectType::Document && o->Subtype == 1) image = 14;
      List->Add(o->ShortName, image, o);
    }
  };
  if (TypeCode == ObjectType::ModelOrEquation) {
    addAll(ObjectType::Model);
    addAll(ObjectType::Equation);
  } else {
    addAll(TypeCode);
  }
}

// Deselecting the row is what makes repeated calls walk through a multiple selection. The flag any
// tells a picked row without an object (true) from no selection at all (false).
BasicObject* TPickobjForm::TakeSelected(bool& any) {
  const int row = List->FirstSelected();
  any = row >= 0;
  if (row < 0) return nullptr;
  List->SetSelected(row, false);
  return static_cast<BasicObject*>(List->Data(row));
}

void TPickobjForm::ObjectFreeing(BasicObject& obj) { DropRowsOf(List, obj); }

TPickobjForm* PickobjForm() { return g_pickobj.Get(); }

// The request is stored in the form before ShowModal because DoActivate builds the caption, place
// and rows from it. Mode 0 offers only "Pick"; mode 1 hides the whole button panel.
BasicObject* PickObject(std::int32_t typeCode, std::int32_t mode, double left, double top, double right,
                        double bottom) {
  TPickobjForm* f = g_pickobj.Get();
  f->TypeCode = typeCode;
  f->SingleClick = mode == 1;
  f->RectLeft = left;
  f->RectTop = top;
  f->RectRight = right;
  f->RectBottom = bottom;
  f->NewButton->SetVisible(mode == 2);
  const int result = f->ShowModal();
  if (result == mrNew) return NewObject(typeCode);
  if (result == mrPick) {
    bool any = false;
    return f->TakeSelected(any);
  }
  return nullptr;
}

// Meant to be called in a loop after PickObject until it gives nullptr. It does not create the
// picker when there is none yet.
BasicObject* PickedObject() {
  TPickobjForm* f = g_pickobj.IfExists();
  if (f == nullptr) return nullptr;
  bool any = false;
  return f->TakeSelected(any);
}

// ---- the experiment list --------------------------------------------------------

TpickexpForm::TpickexpForm() {
  SetCaption("Experiments");
  List = new TListView(this);
  List->SetShowColumnHeaders(false);
  List->SetImages(&EditTypeImages());
  List->OnMouseDown = [this](int row) {
    if (row < 0) return;
    Chosen = static_cast<BasicObject*>(List->Data(row));
    SetModalResult(mrOk);
  };
  AddFreeListener(this);
  SetBounds(0, 0, 320, 360);
}

TpickexpForm::~TpickexpForm() { RemoveFreeListener(this); }

void TpickexpForm::DoResize() {
  List->SetBounds(0, 0, ClientWidth(), ClientHeight());
  TEngineForm::DoResize();
}

void TpickexpForm::DoActivate() {
  TEngineForm::DoActivate();
  DoResize();
  List->Clear();
  for (BasicObject* e : ObjectsOfType(ObjectType::Experiment))
    List->Add(e->Description + " -- " + e->ShortName, ObjectImageIndex(ObjectType::Experiment), e);
  // Forgetting the choice here makes ChooseExperiment return nullptr when the list is closed
  // without a click on a row.
  Chosen = nullptr;
}

void TpickexpForm::ObjectFreeing(BasicObject& obj) {
  DropRowsOf(List, obj);
  // ChooseExperiment hands Chosen to its caller, so it must not outlive the object.
  if (Chosen == &obj) Chosen = nullptr;
}

TpickexpForm* PickexpForm() { return g_pickexp.Get(); }

BasicObject* ChooseExperiment() {
  TpickexpForm* f = g_pickexp.Get();
  f->ShowModal();
  return f->Chosen;
}

// ---- the variable chooser ----------------------------------------------------------

TPickvarForm::TPickvarForm() {
  SetCaption("Choose Variable");
  NamePanel = new TPanel(this);
  List = new TListView(this);
  List->SetShowColumnHeaders(false);
  List->OnHover = [this](int row) { NamePanel->SetCaption(row >= 0 ? List->Caption(row) : std::string()); };
  List->OnMouseDown = [this](int row) {
    if (row < 0) return;
    // The cast relies on the list being filled from ObjectsOfType(ObjectType::Variable) alone.
    Chosen = static_cast<VariableObjectX*>(List->Data(row));
    SetModalResult(mrOk);
  };
  AddFreeListener(this);
  SetBounds(0, 0, 240, 400);
}

TPickvarForm::~TPickvarForm() { RemoveFreeListener(this); }

void TPickvarForm::DoResize() {
  NamePanel->SetBounds(0, 0, ClientWidth(), 24);
  List->SetBounds(0, 24, ClientWidth(), ClientHeight() - 24);
  TEngineForm::DoResize();
}

void TPickvarForm::DoActivate() {
  TEngineForm::DoActivate();
  DoResize();
  List->Clear();
  NamePanel->SetCaption({});
  for (BasicObject* v : ObjectsOfType(ObjectType::Variable)) List->Add(v->Description, -1, v);
  Chosen = nullptr;
  // Covers a showing of the form that did not pass through the check in ChooseVariable.
  if (List->Count() == 0) SetModalResult(mrCancel);
}

void TPickvarForm::ObjectFreeing(BasicObject& obj) {
  DropRowsOf(List, obj);
  if (Chosen == &obj) Chosen = nullptr;
}

TPickvarForm* PickvarForm() { return g_pickvar.Get(); }

VariableObjectX* ChooseVariable() {
  // With no variable at all there is nothing to choose: no window flashes up.
  if (ObjectsOfType(ObjectType::Variable).empty()) return nullptr;
  TPickvarForm* f = g_pickvar.Get();
  f->ShowModal();
  return f->Chosen;
}

}  // namespace qx::engine
