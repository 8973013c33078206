// The model tests' fixture: reads model texts the way the model-file reader
// does and records what the solve path traces.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/equation.h"
#include "engine/model.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "engine_fixture.h"

namespace qx::engine::testing {

// Binary mode keeps the "\r\n" line ends of the fixture as they stand on disk. A file that cannot
// be opened gives an empty string, so a wrong name shows up later, as objects that are not found.
inline std::string ReadFixture(const std::string& name) {
  std::ifstream f(std::string(QX_FIXTURES) + "/models/" + name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Keeps what the solve path reports as flat strings, "name=value" for named strings and
// "name:text" for text checkpoints, so that a test can compare them directly.
class RecordingSolveTracer : public SolveTraceHost {
 public:
  void Text(const char* text) override { texts.emplace_back(text); }
  void NamedString(const char* name, const std::string& value) override {
    named.push_back(std::string(name) + "=" + value);
  }
  void CheckpointText(const char* name, const std::string& text) override {
    checkpoints.push_back(std::string(name) + ":" + text);
  }
  void CheckpointInt(const char* name, std::int32_t value) override {
    // Integer checkpoints are only counted, and only those called "iter"; their values are
    // dropped.
    if (std::string(name) == "iter") ++iterCheckpoints;
    (void)value;
  }
  std::vector<std::string> texts, named, checkpoints;
  int iterCheckpoints = 0;
};

class RecordingSink : public ListSink {
 public:
  void Clear() override { items.clear(); }
  void Add(const std::string& caption, int imageIndex, BasicObject* data) override {
    items.push_back(caption + "/" + std::to_string(imageIndex));
    (void)data;
  }
  std::vector<std::string> items;
};

class ModelTest : public EngineTest {
 protected:
  // The base set-up runs first so that the values given here stand: 12 periods, with the sample
  // ending at the last. The solve counters are global and are zeroed, so that counts start afresh
  // in each test.
  void SetUp() override {
    EngineTest::SetUp();
    Nobs = 12;
    GlobalSampleEnd = 12;
    ModelDate = 2;
    SolveCounters = {};
    SetSolveTraceHost(&tracer);
  }
  void TearDown() override {
    // The tracer is a member of the fixture, so the global pointer to it must go before the
    // fixture does.
    SetSolveTraceHost(nullptr);
    EngineTest::TearDown();
  }

  // Reads the records of a model text the way the model-file reader does:
  // a VARIABLES block, EQUATION records (checked once read) and MODEL records.
  void Load(const std::string& text) {
    MemoryTextIn in(text);
    // ReadVariablesBlock and the TextIn methods take no stream; they read from the input bound
    // here. Each takes its own lines, and the loop goes on after them.
    ScopedModelInput bind(in);
    while (!in.Eof()) {
      const std::string line = in.ReadLine();
      // The match is exact: a keyword must stand alone on its line, and lines that match none are
      // passed over.
      if (line == "VARIABLES") {
        ReadVariablesBlock();
      } else if (line == "EQUATION") {
        auto* eq = new EquationObjectX();
        EnterObject(eq);
        eq->TextIn();
        std::string message;
        // The message is not looked at, so an equation that fails the check does not stop the
        // load.
        eq->BuildEvaluationChain(message);
      } else if (line == "MODEL") {
        auto* m = new ModelObjectX();
        EnterObject(m);
        m->TextIn();
      }
    }
  }
  void LoadFixture(const std::string& name) { Load(ReadFixture(name)); }

  VariableObjectX* Var(const std::string& name) {
    return static_cast<VariableObjectX*>(FindObject(name, ObjectType::Variable));
  }
  EquationObjectX* Eq(const std::string& name) {
    return static_cast<EquationObjectX*>(FindObject(name, ObjectType::Equation));
  }
  ModelObjectX* Mdl(const std::string& name) {
    return static_cast<ModelObjectX*>(FindObject(name, ObjectType::Model));
  }
  // A new equation read from its text, checked.
  EquationObjectX* NewEq(const std::string& name, const std::string& text) {
    // The text is wrapped in a whole record and goes through Load, so it is read and checked like
    // an equation of a model file.
    Load("\r\nEQUATION\r\n" + name + "\r\nEQS.TXT\r\n" + text + "\r\n\r\n\r\n");
    return static_cast<EquationObjectX*>(FindLastObject(name, ObjectType::Equation));
  }
  // A new variable with a wide range, flat at Value.
  VariableObjectX* NewVar(const std::string& name, double value = 0.0) {
    VariableObjectX* v = AddVariable(name);
    v->Minimum = -1e9;
    v->Maximum = 1e9;
    // The length is taken from Nobs at the time of the call, so a test that wants another length
    // must set Nobs first.
    v->ResizeSeries(Nobs);
    v->FillSeries(value);
    return v;
  }
  ModelObjectX* NewModel(const std::string& name, const std::vector<BasicObject*>& members) {
    auto* m = new ModelObjectX();
    m->ShortName = name;
    m->Description = name;
    EnterObject(m);
    for (BasicObject* o : members) AddMember(*m, o);
    return m;
  }

  RecordingSolveTracer tracer;
};

}  // namespace qx::engine::testing
