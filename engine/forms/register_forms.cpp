/*
 * Registers the creators of equation, model and variable objects that come with editor windows,
 * and installs the host through which other code reaches the object picker.
 */
#include "engine/forms/equation_object.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/model_editor.h"
#include "engine/forms/object_picker.h"
#include "engine/forms/variable_editor.h"
#include "engine/object_factory.h"

namespace qx::engine {

void RegisterEngineForms() {
  RegisterObjectClass(ObjectType::Equation, ObjectClass{[]() -> BasicObject* { return new EquationObject(); }, {}});
  RegisterObjectClass(ObjectType::Model, ObjectClass{[]() -> BasicObject* { return new ModelObject(); }, {}});
  RegisterObjectClass(ObjectType::Variable, ObjectClass{[]() -> BasicObject* { return new VariableObject(); }, {}});
  // The object picker picks the objects of the views added to a project.
  class Picker : public ObjectPickerHost {
   public:
    BasicObject* PickObject(std::int32_t type, int mode, double l, double t, double r, double b) override {
      // The namespace is needed: a plain PickObject here would find this method itself.
      return engine::PickObject(type, mode, l, t, r, b);
    }
  };
  // Static because the host is handed over by address and must outlive this call.
  static Picker picker;
  SetObjectPickerHost(&picker);
}

}  // namespace qx::engine
