/*
 * Registers the creators of equation, model and variable objects that come with editor windows,
 * and points the view code's PickObject hook at the object picker.
 */
#include "engine/factory.h"
#include "engine/forms/eqobject.h"
#include "engine/forms/formsenv.h"
#include "engine/forms/mdlform.h"
#include "engine/forms/pickobj.h"
#include "engine/forms/vars.h"

namespace qx::engine {

void RegisterEngineForms() {
  RegisterObjectClass(ObjectType::Equation, ObjectClass{[]() -> BasicObject* { return new EquationObject(); }, {}});
  RegisterObjectClass(ObjectType::Model, ObjectClass{[]() -> BasicObject* { return new ModelObject(); }, {}});
  RegisterObjectClass(ObjectType::Variable, ObjectClass{[]() -> BasicObject* { return new VariableObject(); }, {}});
  // The lambda only passes its arguments on; it captures nothing, so it stays valid after this
  // function returns.
  CurrentViewHooks().PickObject = [](std::int32_t type, int mode, double l, double t, double r, double b) {
    return PickObject(type, mode, l, t, r, b);
  };
}

}  // namespace qx::engine
