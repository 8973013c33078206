// The experiment tests' start state: the engine's start state with the
// experiment and project classes, the solver's counters cleared, and the
// fixture model of tests/fixtures/experiments read the way the model-file
// reader reads it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/experiment.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/project.h"
#include "engine/solver.h"
#include "engine_fixture.h"

namespace qx::engine::testing {

inline std::string ReadExperimentFixture(const std::string& name) {
  std::ifstream f(std::string(QX_FIXTURES) + "/experiments/" + name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class ExperimentEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterExperimentClass();
    RegisterProjectClass();
    SolveCounters = {};
  }
  void TearDown() override {
    SetProjectViewBarHost(nullptr);
    SetDocumentIndexIconHost(nullptr);
    DefaultViewButton = ViewButtonHandle::None;
    EngineTest::TearDown();
  }

  // Loads the fixture model file the way the model-file reader does.
  void LoadFixture(const std::string& name = "experiments.qx1") {
    const std::string bytes = ReadExperimentFixture(name);
    ASSERT_FALSE(bytes.empty()) << name;
    ASSERT_EQ(ReadModelBytes(bytes), "");
  }

  static ExperimentObjectX* Exp(const std::string& name) {
    return static_cast<ExperimentObjectX*>(FindObject(name, ObjectType::Experiment));
  }
  static VariableObjectX* Var(const std::string& name) {
    return static_cast<VariableObjectX*>(FindObject(name, ObjectType::Variable));
  }
  static ModelObjectX* Mdl(const std::string& name) {
    return static_cast<ModelObjectX*>(FindObject(name, ObjectType::Model));
  }
  static ProjectObjectX* Proj(const std::string& name) {
    return static_cast<ProjectObjectX*>(FindObject(name, ObjectType::Project));
  }
};

}  // namespace qx::engine::testing
