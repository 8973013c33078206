#include "engine/object_classes.h"

#include "engine/basic_object.h"
#include "engine/equation.h"
#include "engine/experiment.h"
#include "engine/model.h"
#include "engine/object_factory.h"
#include "engine/project.h"
#include "engine/variable.h"

namespace qx::engine {

void RegisterEngineClasses() {
  if (!IsObjectClassRegistered(ObjectType::Variable))
    RegisterObjectClass(ObjectType::Variable,
                        ObjectClass{[]() -> BasicObject* { return new VariableObjectX(); }, {}});
  if (!IsObjectClassRegistered(ObjectType::Equation))
    RegisterObjectClass(ObjectType::Equation,
                        ObjectClass{[]() -> BasicObject* { return new EquationObjectX(); }, {}});
  if (!IsObjectClassRegistered(ObjectType::Model))
    RegisterObjectClass(ObjectType::Model,
                        ObjectClass{[]() -> BasicObject* { return new ModelObjectX(); }, {}});
  if (!IsObjectClassRegistered(ObjectType::Experiment)) RegisterExperimentClass();
  // The project's class also fills the view hooks that put views on it.
  if (!IsObjectClassRegistered(ObjectType::Project)) RegisterProjectClass();
}

}  // namespace qx::engine
