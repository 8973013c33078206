/*
 * Runs the dialog that lists the registered projects and acts on one of them. Each activation
 * rebuilds the rows from the object registry, and each row carries its project's pointer. Choosing
 * a row sets CurrentProject, the state shared with the rest of the program, and the Edit and
 * Restart buttons work on that rather than on the row. The form listens for freed objects so that
 * no row outlives its project.
 */
#include "engine/forms/project_manager.h"

#include "engine/engine_host.h"
#include "engine/forms/names_dialog.h"
#include "engine/forms/view_bar.h"
#include "engine/name_tables.h"
#include "engine/object_registry.h"
#include "engine/project.h"
#include "logclient/tracer.h"

namespace qx::engine {

namespace {
TGlobalForm<TProjManForm> g_projManForm;
}

TProjManForm::TProjManForm() {
  SetCaption("Project Manager");
  SetBorderStyle(bsDialog);
  ListView1 = new TListView(this);
  ListView1->SetColumns({"Name", "Description"});
  // The headers show: a click on one renames the selected project.
  ListView1->SetShowColumnHeaders(true);
  // Only one project can be current, and the handlers look at the first selected row alone.
  ListView1->SetMultiSelect(false);
  RestartButton = new TButton(this, "Start / Restart");
  EditButton = new TButton(this, "Edit");
  CancelButton = new TButton(this, "Cancel");
  CancelButton->ModalResult = mrCancel;
  ListView1->OnSelectionChange = [this] { SelectionChanged(); };
  ListView1->OnColumnClick = [this](int c) { ColumnClick(c); };
  RestartButton->OnClick = [this] { RestartButtonClick(RestartButton); };
  EditButton->OnClick = [this] { EditClick(); };
  // In a modal showing the button's ModalResult ends the dialog; a modeless one has to be closed
  // here.
  CancelButton->OnClick = [this] {
    if (!InModal()) Close();
  };
  AddFreeListener(this);
  SetBounds(0, 0, 420, 300);
  RestartButton->setFocus();
}

TProjManForm::~TProjManForm() { RemoveFreeListener(this); }

void TProjManForm::DoResize() {
  const int w = ClientWidth(), h = ClientHeight();
  ListView1->SetBounds(4, 4, w - 8, h - 44);
  // The name shows whole beside its description.
  ListView1->setColumnWidth(0, (w - 8) / 2);
  RestartButton->SetBounds(4, h - 34, 120, 28);
  EditButton->SetBounds(130, h - 34, 80, 28);
  CancelButton->SetBounds(216, h - 34, 80, 28);
  // Centred on the screen area.
  const int left = (ScreenW() - Width()) / 2;
  const int top = (ScreenH() - Height()) / 2;
  // Moves only when off centre, so a pass that finds the form in place does not set the bounds
  // again.
  if (left != Left() || top != Top()) SetBounds(left, top, Width(), Height());
  TEngineForm::DoResize();
}

void TProjManForm::DoShow() {
  TEngineForm::DoShow();
  RestartButton->setFocus();
}

void TProjManForm::DoActivate() {
  TEngineForm::DoActivate();
  // Clearing and selecting rows would otherwise reach SelectionChanged and set CurrentProject
  // while the list is half built.
  filling_ = true;
  ListView1->Clear();
  for (BasicObject* p : ObjectsOfType(ObjectType::Project)) {
    const int row = ListView1->Add(p->ShortName, ObjectImageIndex(p->TypeCode), p);
    ListView1->SetCell(row, 1, p->HelpTopic2);
    if (CurrentProject.Base() == p) {
      ListView1->SetSelected(row, true);
      ListView1->SetFocused(row);
    }
  }
  filling_ = false;
}

// Losing the selection leaves CurrentProject as it was, so the buttons keep working on the project
// chosen last.
void TProjManForm::SelectionChanged() {
  if (filling_) return;
  const int row = ListView1->FirstSelected();
  if (row < 0) return;
  if (auto* p = static_cast<BasicObject*>(ListView1->Data(row))) CurrentProject = p;
}

void TProjManForm::ColumnClick(int) {
  const int row = ListView1->FirstSelected();
  if (row < 0) return;
  auto* p = static_cast<BasicObject*>(ListView1->Data(row));
  if (p == nullptr) return;
  Name2Form()->Edit(p->Description, p->ShortName, p->HelpTopic, p->HelpTopic2);
  // The row holds copies of the texts, so they are read again from the project once the names
  // dialog returns.
  ListView1->SetCaption(row, p->ShortName);
  ListView1->SetCell(row, 1, p->HelpTopic2);
}

void TProjManForm::EditClick() {
  if (BasicObject* p = CurrentProject.Base()) p->Specify();
}

// Does nothing without a current project. A project without views gets a message and the dialog
// stays open for another choice.
void TProjManForm::RestartButtonClick(QObject*) {
  ProjectObjectX* project = CurrentProject.Get();
  if (project == nullptr) return;
  GlobalTracer->SendString("Project Restart Button", project->ShortName);
  if (project->ViewCount() == 0) {
    ShowMessage(kProjectWithoutViews);
    return;
  }
  SetBusyCursor(true);
  CurrentViewBarHost().RestartProject();
  // A modal showing ends with mrOk, which ShowProjectManager returns to its caller; a modeless one
  // just closes.
  if (InModal())
    SetModalResult(mrOk);
  else
    Close();
}

void TProjManForm::ObjectFreeing(BasicObject& obj) {
  if (obj.TypeCode != ObjectType::Project) return;
  const int row = ListView1->IndexOfData(&obj);
  if (row >= 0) ListView1->Delete(row);
}

TProjManForm* ProjManForm() { return g_projManForm.Get(); }
bool ProjManFormExists() { return g_projManForm.Exists(); }

int ShowProjectManager() {
  return ProjManForm()->ShowModal();
}

}  // namespace qx::engine
