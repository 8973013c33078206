#include "engine/forms/new_application_dialog.h"

#include <vector>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/forms/names_dialog.h"
#include "engine/lists_tree.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_writer.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

namespace qx::engine {

namespace {
TGlobalForm<TNewMdlForm> g_newMdlForm;

// An empty field is no number in the range: its message says what the
// field takes.
int IntegerOr0(const std::string& text) {
  int n = 0;
  return TryStrToInt(TrimBlanks(text), n) ? n : 0;
}
}  // namespace

TNewMdlForm::TNewMdlForm() {
  SetCaption("New Application");
  SetBorderStyle(bsDialog);
  struct Row {
    const char* label;
    TEdit** edit;
    TExtEdit** number;
    const char* text;
  };
  const Row rows[] = {{"Name of Project", &Edit2, nullptr, "Project 1"},
                      {"Name of Model", &Edit5, nullptr, "Model 1"},
                      {"Maximum Number of Time Periods", nullptr, &Edit1, "10"},
                      {"Model Date", nullptr, &Edit3, "1"}};
  int y = 10;
  for (const Row& r : rows) {
    (new TLabel(this, r.label))->SetBounds(10, y, 220, 22);
    if (r.edit) {
      *r.edit = new TEdit(this, r.text);
      (*r.edit)->SetBounds(235, y, 160, 22);
    } else {
      auto* edit = new TExtEdit(Client());
      edit->SetEditType(etNumeric);
      edit->SetText(r.text);
      edit->setGeometry(235, y, 160, 22);
      *r.number = edit;
    }
    y += 30;
  }
  NamesLabel = new TLabel(this, "Names of Variables (separate with commas)");
  NamesEdit = new TEdit(this);
  NamesLabel->SetVisible(false);
  NamesEdit->SetVisible(false);
  OkButton = new TButton(this, "OK");
  CancelButton = new TButton(this, "Cancel");
  OkButton->SetBounds(110, y + 10, 90, 28);
  CancelButton->SetBounds(210, y + 10, 90, 28);
  OkButton->OnClick = [this] { OkClick(); };
  CancelButton->OnClick = [this] { CancelClick(); };
  SetClientSize(410, y + 50);
}

bool TNewMdlForm::OkClick() {
  const int periods = IntegerOr0(Edit1->Text());
  const int date = IntegerOr0(Edit3->Text());
  if (periods < 1 || periods > kMaxObservations) {
    ShowMessage(kPeriodsOutOfRange);
    return false;
  }
  if (date < 1 || date > periods) {
    ShowMessage(kModelDateOutOfRange);
    return false;
  }
  // A name with a comma would not come back from the file whole.
  if (NameHasComma(Edit2->Text()) || NameHasComma(Edit5->Text())) {
    ShowMessage(kBadNameMessage);
    return false;
  }

  std::string dir = ProgramDirectory;
  if (!SelectDirectory("Select Directory", dir)) return false;
  if (dir.empty()) return false;
  if (dir.back() != '/' && dir.back() != '\\') dir += '/';
  // The root of the file system is no application's directory: a choice
  // that ends there (a dialog left with no name typed) is asked again.
  if (dir.find_first_not_of("/\\") == std::string::npos) {
    ShowMessage(dir + "\n" + kTryAnotherDirectory);
    return false;
  }
  ModelDirectory = dir;
  ShowMessage(ModelDirectory);
  // The choice may name a directory still to be made.
  if (!ForceDirectories(ModelDirectory)) {
    ShowMessage("Cannot create the directory " + ModelDirectory);
    return false;
  }

  // The writer makes "qx.QX1"; any case of that name counts as taken.
  if (FindPathAnyCase(ModelDirectory + kNewModelFile)) {
    ShowMessage(ModelDirectory + kNewModelFile + " already exists\n" + kTryAnotherDirectory);
    return false;
  }

  // The objects are made only now that the directory is accepted, so that a
  // refused directory and a retry leave no second set behind.
  std::vector<BasicObject*> made;
  auto undo = [&made] {
    for (auto it = made.rbegin(); it != made.rend(); ++it) FreeObject(*it);
  };
  BasicObject* screen = NewObject(ObjectType::Screen);
  if (screen == nullptr) return false;
  made.push_back(screen);
  screen->ShortName = kNewScreenName;
  screen->Description = kNewScreenName;
  BasicObject* model = NewObject(ObjectType::Model);
  if (model == nullptr) {
    undo();
    return false;
  }
  made.push_back(model);
  model->ShortName = Edit5->Text();
  model->Description = Edit5->Text();
  auto* project = dynamic_cast<ProjectObjectX*>(NewObject(ObjectType::Project));
  if (project == nullptr) {
    undo();
    return false;
  }
  made.push_back(project);
  project->ShortName = Edit2->Text();
  project->Description = Edit2->Text();
  project->DefaultModel = static_cast<ModelObjectX*>(model);
  if (ListNode* node = project->AddView(screen)) {
    // The screen fills the view area.
    ListObject* e = node->Entry();
    e->Left = 0;
    e->Right = 1;
    e->Top = 0;
    e->Bottom = 1;
  }
  CurrentScreen = screen;
  CurrentModel = model;
  CurrentProject = project;

  Nobs = periods;
  ModelDate = date;

  GlobalTracer->SendMsg(std::string("New File ") + kNewModelFile + " in " + ModelDirectory);
  ModelFileName = "qx";
  ModelOutputMode = 1;
  try {
    SaveModel();
  } catch (const EModelSaveError& e) {
    ShowMessage(e.what());
    undo();
    return false;
  }
  ShowMessage(kNewApplicationDone);
  if (InModal())
    SetModalResult(mrOk);
  else
    Close();
  return true;
}

void TNewMdlForm::CancelClick() {
  ModelDirectory = ProgramDirectory;
  ModelFileName = "xxxxxxx";
  if (InModal()) SetModalResult(mrCancel);
  if (OnTerminate) {
    OnTerminate();
  } else if (TApplication* app = TApplication::Instance()) {
    app->Terminate();
  }
}

TNewMdlForm* NewMdlForm() { return g_newMdlForm.Get(); }

int ShowNewApplicationDialog() { return NewMdlForm()->ShowModal(); }

}  // namespace qx::engine
