// Common start state of the engine tests: a fresh registry, no model text
// bound, a recording host installed, and the engine's own object classes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/basic_object.h"
#include "engine/engine_host.h"
#include "engine/engine_state.h"
#include "engine/lists_tree.h"
#include "engine/model_text.h"
#include "engine/object_classes.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/variable.h"
#include "tests/doubles/recording_host.h"

namespace qx::engine::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host);
    ResetObjectClasses();
    RegisterEngineClasses();
    ResetEngineState();
  }
  void TearDown() override {
    FreeAllObjects();
    Lists().Clear();
    ResetObjectClasses();
    SetProjectViewsHost(nullptr);
    SetObjectPickerHost(nullptr);
    SetHost(nullptr);
  }

  // A variable in the registry and the table, with the series sized to Nobs.
  VariableObjectX* AddVariable(const std::string& name) {
    auto* v = new VariableObjectX();
    v->ShortName = name;
    v->Description = name;
    EnterObject(v);
    return v;
  }

  // Reads Text through the object's TextIn.
  static void ReadInto(BasicObject& obj, const std::string& text) {
    MemoryTextIn in(text);
    ScopedModelInput bind(in);
    obj.TextIn();
  }
  // What the object's TextOut writes.
  static std::string Written(BasicObject& obj) {
    MemoryTextOut out;
    ScopedModelOutput bind(out);
    obj.TextOut();
    return out.Text();
  }

  RecordingHost host;
};

// A plain object of some type, for registry tests.
class TestObject : public BasicObject {
 public:
  explicit TestObject(std::int32_t type, const std::string& name = "") {
    TypeCode = type;
    ShortName = name;
    Description = name;
  }
};

}  // namespace qx::engine::testing
