// Arbitrary input through the equation language: read as the text of an
// EQUATION record (or, after a leading byte 1, taken as raw token codes such
// as the equation editor can produce), then checked, chained, solved at
// periods inside and outside the sample, written, read back and solved again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/engine_state.h"
#include "engine/equation.h"
#include "engine/model_text.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/variable.h"
#include "logclient/tracer.h"

using namespace qx::engine;

namespace {

std::vector<VariableObjectX*> g_vars;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  qx::GlobalTracer->Enabled = false;  // no logging viewer to talk to
  ResetEngineState();
  Nobs = 12;
  for (const char* name : {"Y", "A", "B", "C", "X"}) {
    auto* v = new VariableObjectX();
    v->ShortName = v->Description = name;
    EnterObject(v);
    g_vars.push_back(v);
  }
}

void ResetValues() {
  double k = 0.5;
  for (VariableObjectX* v : g_vars) {
    v->Minimum = -5;
    v->Maximum = 5;
    for (int t = 0; t <= Nobs; ++t) {
      v->SetValue(t, k * t - 2.0);
      v->SetSecondValue(t, -k * t);
    }
    k += 0.75;
  }
}

void Exercise(EquationObjectX& eq) {
  std::string msg;
  eq.BuildEvaluationChain(msg);
  for (int p : {0, 1, 2, 6, 12, 13}) {
    SolvePeriod = p;
    eq.Solve();
    eq.Solve();
  }
  std::vector<std::string> lines;
  FormatEquationLines(eq, lines);
  for (int i = 0; i <= MaxEquationTokens; ++i) {
    TokenText(eq.Tokens[static_cast<std::size_t>(i)], false);
    TokenText(eq.Tokens[static_cast<std::size_t>(i)], true);
  }
}

std::string Written(EquationObjectX& eq) {
  MemoryTextOut out;
  ScopedModelOutput bind(out);
  eq.TextOut();
  return out.Text();
}

void ReadRecord(EquationObjectX& eq, const std::string& text) {
  MemoryTextIn in(text);
  ScopedModelInput bind(in);
  eq.TextIn();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  ResetValues();
  LargestLag = 0;
  CurrentModel = nullptr;
  ModelDate = 6;

  auto* eq = new EquationObjectX();
  eq->ShortName = eq->Description = "E";
  if (size > 0 && data[0] == 1) {
    // Raw tokens: one byte each gives a code in -5..20; operands get a variable.
    int n = 0;
    for (size_t i = 1; i < size && n < MaxEquationTokens; ++i) {
      TEquationToken& t = eq->Tokens[static_cast<std::size_t>(++n)];
      t = TEquationToken{};
      t.Code = static_cast<int>(data[i] % 26) - 5;
      if (t.Code == TokVariable) {
        t.Variable = g_vars[data[i] % g_vars.size()];
        t.Lag = static_cast<int>(data[i] % 7) - 4;
      } else if (t.Code == TokNumber) {
        t.Number = static_cast<double>(data[i]) / 8.0 - 10.0;
      }
    }
    eq->TokenCount = n;
    eq->Damping = data[0] % 2 ? 0.5 : 1.0;
  } else {
    ReadRecord(*eq, std::string("E\r\nEQS.TXT\r\n") +
                        std::string(reinterpret_cast<const char*>(data), size));
  }
  Exercise(*eq);

  // What is written reads back, and behaves, without fault.
  const std::string text = Written(*eq);
  auto* back = new EquationObjectX();
  const std::string keyword = "\r\nEQUATION\r\n";
  ReadRecord(*back, text.compare(0, keyword.size(), keyword) == 0 ? text.substr(keyword.size()) : text);
  Exercise(*back);

  FreeObject(back);
  FreeObject(eq);
  return 0;
}
