#include "engine/object_classes.h"

#include "engine/basic_object.h"
#include "engine/equation.h"
#include "engine/experiment.h"
#include "engine/model.h"
#include "engine/object_factory.h"
#include "engine/project.h"
#include "engine/variable.h"

namespace qx::engine {

namespace {

// The engine's classes' answer to who uses a model: a project whose default
// model it is, an experiment whose focus model it is.
class EngineModelUsers : public ModelUsersHost {
 public:
  bool ProjectUses(const BasicObject& project, const ModelObjectX& model) override {
    return static_cast<const ProjectObjectX&>(project).DefaultModel == &model;
  }
  bool ExperimentUses(const BasicObject& experiment, const ModelObjectX& model) override {
    return static_cast<const ExperimentObjectX&>(experiment).FocusModel == &model;
  }
};

}  // namespace

void InstallModelUsersHost() {
  static const bool installed = [] {
    static EngineModelUsers users;
    SetModelUsersHost(&users);
    return true;
  }();
  (void)installed;
}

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
  // The project's class also installs the ProjectViewsHost that puts views on it.
  if (!IsObjectClassRegistered(ObjectType::Project)) RegisterProjectClass();
}

}  // namespace qx::engine
