/*
 * Keeps a project's lists of views, experiments and variables, reads and writes its record, and
 * sets up its view bar and built-in documents. The lists are nodes in the shared Lists tree, which
 * owns their entries; entries of built-in documents belong to the project, in builtIns_, and stay
 * out of the record. TextIn finds listed objects by name, so they must be in the registry before
 * the project is read. Setup makes the default model current, rebuilds the buttons and replaces
 * the built-in documents. RegisterProjectClass connects the class to the factory.
 */
#include "engine/project.h"

#include <algorithm>
#include <string_view>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/experiment.h"
#include "engine/lists_tree.h"
#include "engine/model.h"
#include "engine/model_text.h"
#include "engine/name_tables.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

// The image list holds a "not included" variant of each image this far on.
constexpr std::int32_t kNotIncludedOffset = 15;

// Neither host is owned. Null selects the inert static default in the matching Current...
// function, so callers need no null test; an installed host must be replaced or set to null before
// it is destroyed.
ProjectViewBarHost* g_viewBar = nullptr;
DocumentIndexIconHost* g_documentIndexIcon = nullptr;

bool IsViewType(std::int32_t type) {
  return type == ObjectType::TimeView || type == ObjectType::XYView || type == ObjectType::Spreadsheet ||
         type == ObjectType::Document || type == ObjectType::Screen;
}

bool IsBuiltInName(std::string_view name) {
  return name == kReportDocumentName || name == kChalkboardDocumentName || name == kWebBrowserName ||
         name == kPopUpBrowserName;
}

// A project holds bare node pointers, so the Contains test turns away one that is no longer in the
// Lists tree. A null item, as from a failed name lookup, adds nothing; callers see nullptr in both
// cases.
ListNode* AddEntry(ListNode* parent, const std::string& text, BasicObject* item) {
  if (parent == nullptr || item == nullptr || !Lists().Contains(parent)) return nullptr;
  return Lists().AddChild(parent, text, ObjectImageIndex(item->TypeCode), std::make_unique<ListObject>(item));
}

// The first object of the registry with the name and one of the view types.
BasicObject* FindView(const std::string& name) {
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (IsViewType(o->TypeCode) && o->ShortName == name) return o;
  return nullptr;
}

bool Has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The project class's way of listing a new view: on the current project's views.
class CurrentProjectViews : public ProjectViewsHost {
 public:
  ListObject* AddToProject(BasicObject& obj, double left, double top, double right, double bottom) override {
    ProjectObjectX* project = CurrentProject.Get();
    if (project == nullptr) return nullptr;
    ListNode* node = project->AddView(&obj);
    if (node == nullptr) return nullptr;
    ListObject* e = node->Entry();
    e->Left = left;
    e->Top = top;
    e->Right = right;
    e->Bottom = bottom;
    return e;
  }
};

}  // namespace

void SetProjectViewBarHost(ProjectViewBarHost* bar) { g_viewBar = bar; }

ProjectViewBarHost& CurrentProjectViewBarHost() {
  static ProjectViewBarHost none;
  return g_viewBar != nullptr ? *g_viewBar : none;
}

void SetDocumentIndexIconHost(DocumentIndexIconHost* host) { g_documentIndexIcon = host; }

DocumentIndexIconHost& CurrentDocumentIndexIconHost() {
  static DocumentIndexIconHost none;
  return g_documentIndexIcon != nullptr ? *g_documentIndexIcon : none;
}

int ProjectViewButtonKind(const BasicObject& view) {
  switch (view.TypeCode) {
    case ObjectType::TimeView: return 8;
    case ObjectType::XYView: return 9;
    case ObjectType::Spreadsheet: return 2;
    case ObjectType::Screen: return 1;
    case ObjectType::Document:
      switch (view.Subtype) {
        case 1:
          // The web test comes before the icon host is asked: a Subtype 1 document with HTTP: in
          // its file name or directory gets 14 even if the host would show the index icon.
          if (ContainsText(view.FileName, "HTTP:") || ContainsText(view.Directory, "HTTP:")) return 14;
          if (CurrentDocumentIndexIconHost().ShowsIndexIcon(view)) return 15;
          return 3;
        case 5: return 7;
        default: return 10;
      }
    default: return 0;
  }
}

// ---- the class ---------------------------------------------------------------------

ProjectObjectX::ProjectObjectX() {
  TypeCode = ObjectType::Project;
  ViewsNode = Lists().AddRoot("new project screens", kProjectImage);
  VariablesNode = Lists().AddRoot("new project variables", kVariableImage);
  ExperimentsNode = Lists().AddRoot("new project experiments", kExperimentImage);
}

bool ProjectObjectX::UsesModel(const BasicObject& model) const { return DefaultModel == &model; }

ProjectObjectX::~ProjectObjectX() {
  // PopUpBrowserItem only borrows an entry owned by builtIns_, so it is cleared before the entries
  // are destroyed with the project. When it points at an entry from elsewhere it is left alone.
  for (const auto& entry : builtIns_)
    if (PopUpBrowserItem == entry.get()) PopUpBrowserItem = nullptr;
}

ListNode* ProjectObjectX::AddView(BasicObject* obj) {
  ListNode* node = obj != nullptr ? AddEntry(ViewsNode, obj->ShortName, obj) : nullptr;
  if (node != nullptr) {
    ListObject* e = node->Entry();
    e->Left = 0.55;
    e->Right = 0.95;
    e->Top = 0.05;
    e->Bottom = 0.45;
  }
  return node;
}

ListNode* ProjectObjectX::AddExperiment(BasicObject* experiment, bool preload) {
  ListNode* node = experiment != nullptr ? AddEntry(ExperimentsNode, experiment->ShortName, experiment) : nullptr;
  if (node != nullptr) node->Entry()->PreLoad = preload ? 1 : 0;
  return node;
}

ListNode* ProjectObjectX::AddVariable(BasicObject* variable) {
  return variable != nullptr ? AddEntry(VariablesNode, variable->ShortName, variable) : nullptr;
}

int ProjectObjectX::ViewCount() const { return LiveCount(ViewsNode); }
ListObject* ProjectObjectX::ViewEntry(int index) const { return LiveEntry(ViewsNode, index); }
int ProjectObjectX::ExperimentEntryCount() const { return LiveCount(ExperimentsNode); }
ListObject* ProjectObjectX::ExperimentEntry(int index) const { return LiveEntry(ExperimentsNode, index); }
int ProjectObjectX::VariableEntryCount() const { return LiveCount(VariablesNode); }
ListObject* ProjectObjectX::VariableEntry(int index) const { return LiveEntry(VariablesNode, index); }

// ---- the PROJECT record --------------------------------------------------------------

void ProjectObjectX::TextIn() {
  BasicObject::TextIn();
  ModelTextIn& in = Input();

  const std::string model = UpperCase(in.ReadLine());
  // The match ignores case and the loop runs on, so the last of several models with the name wins.
  // With no match DefaultModel keeps its value. Models must be in the table before the project is
  // read.
  for (int i = 1; i <= ModelCount; ++i) {
    BasicObject* m = ModelTable.Base(i);
    if (m != nullptr && UpperCase(m->ShortName) == model) DefaultModel = ModelTable[i];
  }

  if (ExperimentsNode != nullptr) ExperimentsNode->Text = ShortName;
  // An empty line ends the list. For "Exp1,  PreLoad" the name is Exp1 and the flags are what
  // follows the comma; without a comma the whole line is the name. A name that FindObject does not
  // find is passed over without a message.
  for (std::string line = in.ReadLine(); !line.empty(); line = in.ReadLine()) {
    const std::size_t comma = line.find(',');
    const std::string name = TrimBlanks(line.substr(0, comma));
    const std::string flags = comma == std::string::npos ? std::string() : line.substr(comma + 1);
    if (ListNode* node = AddEntry(ExperimentsNode, name, FindObject(name, ObjectType::Experiment)))
      node->Entry()->PreLoad = Has(flags, "PreLoad") ? 1 : 0;
  }

  if (VariablesNode != nullptr) VariablesNode->Text = ShortName;
  for (std::string line = in.ReadLine(); !line.empty(); line = in.ReadLine()) {
    const std::string name = TrimBlanks(line);
    AddEntry(VariablesNode, name, FindObject(name, ObjectType::Variable));
  }

  if (ViewsNode != nullptr) ViewsNode->Text = ShortName;
  for (std::string name = in.ReadLine(); !name.empty(); name = in.ReadLine()) {
    const std::string place = in.ReadLine();
    // The defaults cover the whole area and stay for the numbers that cannot be read: if the third
    // one fails, left and top are kept as read, right and bottom remain 1.0, and the flags are
    // dropped. The view is still listed after the message.
    double fractions[4] = {0.0, 0.0, 1.0, 1.0};  // left, top, right, bottom
    std::string_view rest = place;
    bool ok = true;
    for (double& f : fractions) {
      double v = 0.0;
      std::string_view after;
      if (!ReadLeadingReal(rest, v, after)) {
        ok = false;
        break;
      }
      f = v;
      rest = after;
    }
    const std::string flags = ok ? std::string(rest) : std::string();
    if (!ok) ShowMessage(std::string(kInvalidProjectMessage) + "\n" + ShortName);
    if (ListNode* node = AddEntry(ViewsNode, name, FindView(name))) {
      ListObject* e = node->Entry();
      e->Left = fractions[0];
      e->Top = fractions[1];
      e->Right = fractions[2];
      e->Bottom = fractions[3];
      // Flags are found by plain, case-sensitive search, so their order does not matter. The words
      // must stay the same as those TextOut writes for FormStyle 3, WindowState 2 and the rest.
      e->FullScreen = Has(flags, "FullScreen") ? 1 : 0;
      if (Has(flags, "StayOnTop")) e->FormStyle = 3;
      if (Has(flags, "Maximize")) e->WindowState = 2;
      if (Has(flags, "PreLoad")) e->PreLoad = 1;
      if (Has(flags, "MaxText")) e->MaxText = 1;
    }
    // A missing placement line: the empty line read in its place ends the
    // views, so the next record is not taken for views.
    if (place.empty()) break;
  }
}

void ProjectObjectX::TextOut() {
  if (ShortName == kReferenceDeleted) return;
  BasicObject::TextOut();
  ModelTextOut& out = Output();
  // The line is written even with no default model, because TextIn takes the first line after the
  // base record as the model name; leaving it out would shift the lists that follow.
  out.WriteLine(DefaultModel != nullptr ? DefaultModel->ShortName : std::string());

  for (int i = 0; i < ExperimentEntryCount(); ++i) {
    const ListObject* e = ExperimentEntry(i);
    if (e == nullptr || e->Item == nullptr) continue;
    out.WriteLine(e->Item->ShortName + (e->PreLoad ? ",  PreLoad" : ""));
  }
  out.WriteLine("");

  for (int i = 0; i < VariableEntryCount(); ++i) {
    const ListObject* e = VariableEntry(i);
    if (e != nullptr && e->Item != nullptr) out.WriteLine(e->Item->ShortName);
  }
  out.WriteLine("");

  for (int i = 0; i < ViewCount(); ++i) {
    const ListObject* e = ViewEntry(i);
    if (e == nullptr || e->Item == nullptr) continue;
    out.WriteLine(e->Item->ShortName);
    std::string place = FixedText(e->Left, 10, 6) + FixedText(e->Top, 10, 6) + FixedText(e->Right, 10, 6) +
                        FixedText(e->Bottom, 10, 6);
    if (e->FormStyle == 3) place += "  StayOnTop";
    if (e->PreLoad) place += "  PreLoad";
    if (e->MaxText) place += "  MaxText";
    if (e->WindowState == 2) place += "  Maximize";
    // Read back by the reader wherever it stands; without it the flag would
    // be lost at the next save.
    if (e->FullScreen == 1) place += "  FullScreen";
    out.WriteLine(place);
  }
  // The first empty line ends the views for TextIn, which leaves the second one unread.
  out.WriteLine("");
  out.WriteLine("");
}

// ---- set-up ----------------------------------------------------------------------------

void ProjectObjectX::Setup() {
  // The set-up frees and replaces objects that a computation may be using.
  if (ExpRunning) {
    ShowMessage(kBusyMessage);
    return;
  }
  BasicObject::Setup();
  GlobalTracer->SendString("Project Setup", ShortName);

  if (DefaultModel != nullptr) {
    CurrentModel = DefaultModel;
    DefaultModel->Initialize();
    GlobalTracer->SendString("CurrentModel.Initialized", DefaultModel->ShortName);
  } else {
    LogLine("Project " + ShortName + " has no default model; the current model stays.");
  }

  ProjectViewBarHost& bar = CurrentProjectViewBarHost();
  bar.RemoveIconButtons();
  DefaultViewButton = ViewButtonHandle::None;
  GlobalTracer->SendMsg("PROJ0 ResetIcons");
  bar.ResetBar();
  GlobalTracer->SendMsg("PROJ0 ResetIcons Done");

  // The ToolBar button is the default only until the loop makes a view button. With views of kinds
  // 0, 8 and 9, the first gets no button and the one of kind 8 becomes the default, since first is
  // cleared only after a button is made.
  DefaultViewButton = bar.AddButton(11, "ToolBar", nullptr);
  bar.AddGap();
  bool first = true;
  for (int i = 0; i < ViewCount(); ++i) {
    ListObject* e = ViewEntry(i);
    if (e == nullptr || e->Item == nullptr) continue;
    GlobalTracer->SendString("Add Button", e->Item->ShortName);
    const int kind = ProjectViewButtonKind(*e->Item);
    if (kind == 0) continue;
    const ViewButtonHandle button = bar.AddButton(kind, e->Item->ShortName, e);
    if (first) DefaultViewButton = button;
    first = false;
  }
  bar.AddGap();

  // The built-in documents of every earlier set-up go (with their windows).
  // Only documents are taken: a variable or view of the model that happens
  // to carry one of the names stays.
  std::vector<BasicObject*> old;
  // The objects are gathered first and freed afterwards, because freeing one during the walk would
  // mean reading NextObject from a freed object. This must also come before the new documents are
  // made, as they carry the same names.
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o->TypeCode == ObjectType::Document && IsBuiltInName(o->ShortName)) old.push_back(o);
  for (BasicObject* o : old) FreeObject(o);

  GlobalTracer->SendMsg("Add RW,CB,WB");
  DezoruReveza();
  VerazUroru();
  WebBrowser();
  WebBrowser2();
  GlobalTracer->SendMsg("IconsForm Set Up");
}

// Makes a named object through NewObject, so it counts toward the bound of its type, and an entry
// for it that the project owns. The entry is not hung under ViewsNode, so ViewCount, TextOut and
// ListXref do not see it. The placement parameters run left, right, top, bottom, unlike those of
// AddToProject.
BasicObject* ProjectObjectX::MakeBuiltIn(std::int32_t typeCode, const char* name, std::int32_t mode,
                                         bool inModelDirectory, double left, double right, double top,
                                         double bottom, int buttonKind) {
  if (!IsObjectClassRegistered(typeCode)) {
    LogLine(std::string("No class for the built-in document ") + name);
    return nullptr;
  }
  BasicObject* obj = NewObject(typeCode);
  if (obj == nullptr) return nullptr;
  obj->ShortName = name;
  obj->Description = name;
  if (typeCode == ObjectType::Document) obj->Subtype = mode;
  obj->Marked = 1;
  obj->FileName.clear();
  if (inModelDirectory) obj->Directory = ModelDirectory;

  auto entry = std::make_unique<ListObject>(obj);
  entry->FormStyle = typeCode == ObjectType::Spreadsheet ? 0 : 3;
  entry->Left = left;
  entry->Right = right;
  entry->Top = top;
  entry->Bottom = bottom;
  // Taken before the move empties entry. The ListObject stays at its address when builtIns_ grows,
  // since the vector holds pointers, so raw remains valid until the entry is erased.
  ListObject* raw = entry.get();
  builtIns_.push_back(std::move(entry));
  if (buttonKind != 0) CurrentProjectViewBarHost().AddButton(buttonKind, name, raw);
  return obj;
}

BasicObject* ProjectObjectX::DezoruReveza() {
  // Mode 4 becomes the Subtype, for which ProjectViewButtonKind also gives 10. The window takes
  // the lower right, from 0.4 to 1.0 across and 0.5 to 1.0 down.
  return MakeBuiltIn(ObjectType::Document, kReportDocumentName, 4, true, 0.4, 1.0, 0.5, 1.0, 10);
}

BasicObject* ProjectObjectX::VerazUroru() {
  return MakeBuiltIn(ObjectType::Document, kChalkboardDocumentName, 5, true, 0.1, 0.9, 0.1, 0.9, 7);
}

BasicObject* ProjectObjectX::WebBrowser() {
  return MakeBuiltIn(ObjectType::Document, kWebBrowserName, 1, false, 0.3, 0.9, 0.3, 0.95, 14);
}

BasicObject* ProjectObjectX::WebBrowser2() {
  BasicObject* obj = MakeBuiltIn(ObjectType::Document, kPopUpBrowserName, 1, false, 0.1, 0.9, 0.1, 0.9, 0);
  // A non-null result means MakeBuiltIn has just pushed the entry, so back() is the pop-up
  // browser's; after a failure it would be another document's entry, or there might be none.
  if (obj != nullptr) PopUpBrowserItem = builtIns_.back().get();
  return obj;
}

BasicObject* ProjectObjectX::Spreadsheet() {
  return MakeBuiltIn(ObjectType::Spreadsheet, kSpreadsheetName, 0, true, 0.1, 0.6, 0.1, 0.6, 2);
}

// ---- lists ---------------------------------------------------------------------------

void ProjectObjectX::ListXref(ListSink& sink) {
  sink.Clear();
  if (DefaultModel != nullptr) sink.Add(DefaultModel->ShortName, kModelImage, DefaultModel);
  auto addAll = [&sink](const ListNode* node) {
    for (int i = 0; i < LiveCount(node); ++i) {
      ListObject* e = LiveEntry(node, i);
      if (e != nullptr && e->Item != nullptr)
        sink.Add(e->Item->ShortName, ObjectImageIndex(e->Item->TypeCode), e->Item);
    }
  };
  addAll(ViewsNode);
  addAll(ExperimentsNode);
  addAll(VariablesNode);
}

void ProjectObjectX::ListChoices(ListSink& sink) {
  sink.Clear();
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode != ObjectType::Screen && o->TypeCode != ObjectType::Spreadsheet &&
        o->TypeCode != ObjectType::Document)
      continue;
    bool included = false;
    for (int i = 0; i < ViewCount() && !included; ++i) {
      const ListObject* e = ViewEntry(i);
      included = e != nullptr && e->Item == o;
    }
    // An object listed in the project keeps the image of its type; another one gets the image 15
    // places on, so index 4 would become 19.
    sink.Add(o->ShortName, ObjectImageIndex(o->TypeCode) + (included ? 0 : kNotIncludedOffset), o);
  }
}

BasicObject* ProjectObjectX::NextLevel(bool continueWalk, std::int32_t& levelKind) {
  levelKind = 3;
  // The position is kept in the project between calls, so a walk starts with continueWalk false,
  // and a second walk begun on the same project resets the first.
  if (!continueWalk) LevelCursor = 0;
  return NextListedObject(ViewsNode, LevelCursor);
}

void ProjectObjectX::DropReferencesTo(BasicObject& gone) {
  BasicObject::DropReferencesTo(gone);
  if (DefaultModel == &gone) DefaultModel = nullptr;
  for (auto it = builtIns_.begin(); it != builtIns_.end();) {
    if ((*it)->Item == &gone) {
      // This must precede the erase, which destroys the entry PopUpBrowserItem points at. More
      // than one entry may refer to the object, so the loop goes on from the iterator that erase
      // returns.
      if (PopUpBrowserItem == it->get()) PopUpBrowserItem = nullptr;
      it = builtIns_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- preloads and registration ---------------------------------------------------------

std::vector<ListObject*> PreloadedViewEntries(const ProjectObjectX& project) {
  std::vector<ListObject*> out;
  for (int i = 0; i < project.ViewCount(); ++i) {
    ListObject* e = project.ViewEntry(i);
    if (e != nullptr && e->Item != nullptr && e->PreLoad) out.push_back(e);
  }
  return out;
}

std::vector<ExperimentObjectX*> PreloadedExperiments(const ProjectObjectX& project) {
  std::vector<ExperimentObjectX*> out;
  for (int i = 0; i < project.ExperimentEntryCount(); ++i) {
    ListObject* e = project.ExperimentEntry(i);
    if (e != nullptr && e->PreLoad && e->Item != nullptr && e->Item->TypeCode == ObjectType::Experiment)
      out.push_back(static_cast<ExperimentObjectX*>(e->Item));
  }
  return out;
}

void RegisterProjectClass() {
  RegisterObjectClass(ObjectType::Project,
                      ObjectClass{[]() -> BasicObject* { return new ProjectObjectX(); },
                                  [](BasicObject& obj) {
                                    // Applies to projects made by NewObject; one read from a file
                                    // gets its model in TextIn. The result is null when there is
                                    // no current model.
                                    static_cast<ProjectObjectX&>(obj).DefaultModel = CurrentModel.Get();
                                  }});
  // The factory does not own the host, so the object is static to outlive this call.
  static CurrentProjectViews views;
  SetProjectViewsHost(&views);
}

}  // namespace qx::engine
