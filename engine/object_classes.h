// The engine's object classes in one place.
//
// The program at start, the model-file loader and the tests call
// RegisterEngineClasses so that every model object type (variables,
// equations, models, experiments, projects) has a class before any object is
// made or read. A type that already has a class keeps it: the window layer's
// subclasses, registered over these, stay in force whatever the order.
#pragma once

namespace qx::engine {

void RegisterEngineClasses();

// Installs the engine's ModelUsersHost (who uses a model: projects by their
// default model, experiments by their focus model) the first time it is
// called; the constructors of projects and experiments call it.
void InstallModelUsersHost();

}  // namespace qx::engine
