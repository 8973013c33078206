/*
 * Makes the engine's object types creatable by giving each ObjectType a class entry. Variables,
 * equations and models get a function that returns a new object and an otherwise empty entry,
 * while experiments and projects go through registration functions of their own.
 */
#include "engine/classes.h"

#include "engine/basic.h"
#include "engine/eqx.h"
#include "engine/expx.h"
#include "engine/factory.h"
#include "engine/mdlx.h"
#include "engine/projx.h"
#include "engine/variables.h"

namespace qx::engine {

void RegisterEngineClasses() {
  // The test before each registration lets this run repeatedly, and a class registered earlier
  // keeps its entry.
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
