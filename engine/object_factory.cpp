/*
 * Makes model objects from a table that maps type codes to creating functions, and puts views on
 * the current project. NewObject creates, names, enters and then sets up an object;
 * AddViewToProject builds on it, while PickAndAddView starts from an object the picker returns.
 * Both then list the object in the project and give its entry a button. The class table and the
 * two host pointers are shared by the whole program, so classes and hosts have to be set before
 * the calls that rely on them.
 */
#include "engine/object_factory.h"

#include <map>

#include "engine/basic_object.h"
#include "engine/engine_host.h"
#include "engine/equation.h"
#include "engine/lists_tree.h"
#include "engine/model.h"
#include "engine/name_tables.h"
#include "engine/object_registry.h"
#include "engine/project.h"
#include "engine/variable.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

// The engine's own classes: variables, equations and models. The window
// layer replaces them with its subclasses; experiments and projects join
// through their own registration.
void AddDefaultClasses(std::map<std::int32_t, ObjectClass>& m) {
  m[ObjectType::Variable] = ObjectClass{[]() -> BasicObject* { return new VariableObjectX(); }, {}};
  m[ObjectType::Equation] = ObjectClass{[]() -> BasicObject* { return new EquationObjectX(); }, {}};
  m[ObjectType::Model] = ObjectClass{[]() -> BasicObject* { return new ModelObjectX(); }, {}};
}

// The table is built on first use, so classes can be registered during static initialisation in
// any order. The initialiser fills a local map, since calling Classes() from inside it would
// re-enter the unfinished initialisation.
std::map<std::int32_t, ObjectClass>& Classes() {
  static std::map<std::int32_t, ObjectClass> classes = [] {
    std::map<std::int32_t, ObjectClass> m;
    AddDefaultClasses(m);
    return m;
  }();
  return classes;
}

}  // namespace

// A later registration replaces the earlier one for the same type code; this is how a subclass
// takes over from a default class.
void RegisterObjectClass(std::int32_t typeCode, ObjectClass cls) { Classes()[typeCode] = std::move(cls); }

// Only the three default classes remain afterwards; experiments, projects and views must be
// registered again before they can be created.
void ResetObjectClasses() {
  Classes().clear();
  AddDefaultClasses(Classes());
}

bool IsObjectClassRegistered(std::int32_t typeCode) {
  auto it = Classes().find(typeCode);
  // An entry without a Create function counts as not registered, in line with CreateObject, which
  // returns null for it.
  return it != Classes().end() && it->second.Create;
}

BasicObject* CreateObject(std::int32_t typeCode) {
  auto it = Classes().find(typeCode);
  if (it == Classes().end() || !it->second.Create) return nullptr;
  return it->second.Create();
}

std::string DefaultObjectName(std::int32_t typeCode) {
  switch (typeCode) {
    case ObjectType::Project: return "new project";
    case ObjectType::Experiment: return "new experiment";
    case ObjectType::Model: return "New Model";
    case ObjectType::Equation: return "new equation";
    case ObjectType::Variable: return "New Variable";
    case ObjectType::TimeView: return "new time graph";
    case ObjectType::XYView: return "new xy graph";
    case ObjectType::Spreadsheet: return "new spreadsheet";
    case ObjectType::Document: return "new document";
    case ObjectType::Screen: return "new screen";
    default: return {};
  }
}

BasicObject* NewObject(std::int32_t typeCode) {
  std::string name = DefaultObjectName(typeCode);
  // A type needs both a default name and a registered class; without a name, nothing is created,
  // so there is nothing to free on the error path.
  BasicObject* obj = name.empty() ? nullptr : CreateObject(typeCode);
  if (obj == nullptr) {
    ShowMessage("Error:  object type " + IntToStr(typeCode) + " is not defined.");
    return nullptr;
  }
  obj->ShortName = name;
  // An object that could not be entered is still held only here, so it is freed before null is
  // returned.
  if (!EnterObject(obj)) {
    FreeObject(obj);
    return nullptr;
  }
  switch (typeCode) {
    // The cast relies on every class registered for this type deriving from VariableObjectX.
    case ObjectType::Variable: static_cast<VariableObjectX*>(obj)->Role = 2; break;
    // ".RTF" gives mode 4, for which ViewButtonKind later answers 10.
    case ObjectType::Document: obj->Subtype = DocumentModeOf(".RTF"); break;
    default: break;
  }
  // Class settings of a new object (a project's model, a screen's number).
  auto it = Classes().find(typeCode);
  // Runs after the general settings above, so a class can override them.
  if (it != Classes().end() && it->second.NewDefaults) it->second.NewDefaults(*obj);
  obj->Description = obj->ShortName;
  return obj;
}

namespace {
ProjectViewsHost* g_projectViews = nullptr;
ObjectPickerHost* g_picker = nullptr;
}  // namespace

// The host is not owned and must outlive its use; null brings back the plain base-class host, so
// callers always get a valid reference.
void SetProjectViewsHost(ProjectViewsHost* host) { g_projectViews = host; }
ProjectViewsHost& CurrentProjectViewsHost() {
  static ProjectViewsHost none;
  return g_projectViews != nullptr ? *g_projectViews : none;
}

void SetObjectPickerHost(ObjectPickerHost* host) { g_picker = host; }
ObjectPickerHost& CurrentObjectPickerHost() {
  static ObjectPickerHost none;
  return g_picker != nullptr ? *g_picker : none;
}

int ViewButtonKind(std::int32_t typeCode, const BasicObject& obj) {
  switch (typeCode) {
    case ObjectType::TimeView: return 8;
    case ObjectType::XYView: return 9;
    case ObjectType::Spreadsheet: return 2;
    case ObjectType::Screen: return 1;
    case ObjectType::Document:
      if (obj.Subtype == 1) return 14;
      if (obj.Subtype == 5) return 7;
      return 10;
    default: return 0;
  }
}

void SetViewButton(std::int32_t typeCode, BasicObject& obj, ListObject& entry) {
  int kind = ViewButtonKind(typeCode, obj);
  // Kind 0 marks a type that has no view button, such as a variable or a model.
  if (kind == 0) return;
  ProjectViewBarHost& bar = CurrentProjectViewBarHost();
  bar.ClickButton(bar.AddButton(kind, obj.ShortName, &entry));
}

namespace {
ListObject* AddToCurrentProject(BasicObject& obj) {
  // With no current project the callers get no entry and skip the button, but they still return
  // the object.
  if (!CurrentProject) return nullptr;
  return CurrentProjectViewsHost().AddToProject(obj, 0.55, 0.05, 0.95, 0.45);
}
}  // namespace

BasicObject* AddViewToProject(std::int32_t typeCode, const std::function<void(BasicObject&)>& prepare) {
  BasicObject* obj = NewObject(typeCode);
  if (obj == nullptr) return nullptr;
  if (prepare) prepare(*obj);
  // Asked twice, because prepare may already have added series, which makes the editor
  // unnecessary, and because Specify can change the answer.
  auto noSeries = [obj] { return obj->VariablesNode == nullptr || obj->VariablesNode->Count() == 0; };
  if (typeCode == ObjectType::XYView && noSeries()) {
    obj->Specify();
    // The editor left without a series (cancelled): there is no view to
    // list, and the new object goes again.
    if (noSeries()) {
      FreeObject(obj);
      return nullptr;
    }
  }
  if (ListObject* entry = AddToCurrentProject(*obj)) SetViewButton(obj->TypeCode, *obj, *entry);
  return obj;
}

BasicObject* PickAndAddView(std::int32_t typeCode) {
  // The picked object was not created here, so no path in this function frees it.
  BasicObject* obj = CurrentObjectPickerHost().PickObject(typeCode, 2, 0.0, 0.2, 0.65, 0.8);
  if (obj == nullptr) return nullptr;
  if (ListObject* entry = AddToCurrentProject(*obj)) SetViewButton(typeCode, *obj, *entry);
  return obj;
}

}  // namespace qx::engine
