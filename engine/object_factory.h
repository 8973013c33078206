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

// Hooks of the routines that put views on the current project; the project
// class, the object picker and the view bar fill them in.
struct ViewHooks {
  // Adds Obj to CurrentProject's views with the given placement; returns the entry.
  std::function<ListObject*(BasicObject& obj, double left, double top, double right,
                            double bottom)>
      AddToProject;
  // Adds a view-bar button of the kind for the entry, with the hint, and clicks it.
  std::function<void(int kind, const std::string& hint, ListObject& entry)> AddButton;
  // The object picker: type, mode, placement; nullptr when nothing was picked.
  std::function<BasicObject*(std::int32_t typeCode, int mode, double left, double top,
                             double right, double bottom)>
      PickObject;
};
ViewHooks& CurrentViewHooks();

// View-bar button kind of a view (0: no button).
int ViewButtonKind(std::int32_t typeCode, const BasicObject& obj);
// Adds and clicks the view-bar button of an entry of the project's views.
void SetViewButton(std::int32_t typeCode, BasicObject& obj, ListObject& entry);
// A new view on the current project, with its button.
BasicObject* AddViewToProject(std::int32_t typeCode);
// An existing object picked by the user, added to the current project's views.
BasicObject* PickAndAddView(std::int32_t typeCode);

}  // namespace qx::engine
