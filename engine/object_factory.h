// The object factory: NewObject and the routines that add views to the
// current project.
//
// Classes join the factory by type code (RegisterObjectClass); the window
// layer registers its subclasses over the engine classes, so that code that
// creates objects always gets the class with windows when there is one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/basic_object.h"

namespace qx::engine {

struct ObjectClass {
  // Creates a bare object of the class (it joins the registry).
  std::function<BasicObject*()> Create;
  // Settings a new object gets from NewObject only (not when read from a file).
  std::function<void(BasicObject&)> NewDefaults;
};

// Registers (or replaces) the class of a type code.
void RegisterObjectClass(std::int32_t typeCode, ObjectClass cls);
// Forgets every registration and registers the engine's own classes again.
void ResetObjectClasses();
bool IsObjectClassRegistered(std::int32_t typeCode);

// A bare object of the registered class (nullptr when none is registered).
// It is in the registry, but in no table and with no name.
BasicObject* CreateObject(std::int32_t typeCode);

// Default ShortName of a new object of the type ("" for other types).
std::string DefaultObjectName(std::int32_t typeCode);

// A new object with its default name, entered in its table or count.
// Unknown or unregistered codes show "Error:  object type N is not defined."
// and give nullptr; a full table gives its message and nullptr.
BasicObject* NewObject(std::int32_t typeCode);

// How the routines below list a new view on the current project. The
// project class installs its implementation when it registers; until then
// nothing is listed.
class ProjectViewsHost {
 public:
  virtual ~ProjectViewsHost() = default;
  // Adds Obj to CurrentProject's views with the given placement; returns the
  // entry (nullptr: not listed).
  virtual ListObject* AddToProject(BasicObject& obj, double left, double top, double right, double bottom) {
    (void)obj, (void)left, (void)top, (void)right, (void)bottom;
    return nullptr;
  }
};
// Installs it (not owned; nullptr: the default, which lists nothing).
void SetProjectViewsHost(ProjectViewsHost* host);
ProjectViewsHost& CurrentProjectViewsHost();

// The object picker, which the engine's windows install; without it nothing
// is picked.
class ObjectPickerHost {
 public:
  virtual ~ObjectPickerHost() = default;
  // Type, mode, placement of the picker; nullptr when nothing was picked.
  virtual BasicObject* PickObject(std::int32_t typeCode, int mode, double left, double top, double right,
                                  double bottom) {
    (void)typeCode, (void)mode, (void)left, (void)top, (void)right, (void)bottom;
    return nullptr;
  }
};
// Installs it (not owned; nullptr: the default, which picks nothing).
void SetObjectPickerHost(ObjectPickerHost* host);
ObjectPickerHost& CurrentObjectPickerHost();

// View-bar button kind of a view (0: no button).
int ViewButtonKind(std::int32_t typeCode, const BasicObject& obj);
// Adds and clicks the view-bar button of an entry of the project's views
// (through the project's view bar, engine/project.h).
void SetViewButton(std::int32_t typeCode, BasicObject& obj, ListObject& entry);
// A new view on the current project, with its button. Prepare, when given,
// sets the new object up (a document's mode) before its button is made and
// clicked: the button is of the view's kind and opens its window.
BasicObject* AddViewToProject(std::int32_t typeCode, const std::function<void(BasicObject&)>& prepare = {});
// An existing object picked by the user, added to the current project's views.
BasicObject* PickAndAddView(std::int32_t typeCode);

}  // namespace qx::engine
