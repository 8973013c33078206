// The solver's plan of a model's sums must never outlive what it copied:
// edits between computations, edits made while messages are processed, and
// series that move as they grow all take effect at once. Hosts that set a
// pump stride are reached only on every so many calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_host.h"
#include "engine/equation.h"
#include "engine/model.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "model_fixture.h"

namespace qx::engine::testing {
namespace {

// Rereads an equation's text and checks it, as the equation editor does.
void Rewrite(EquationObjectX& eq, const std::string& text) {
  MemoryTextIn in(eq.ShortName + "\r\nEQS.TXT\r\n" + text + "\r\n\r\n\r\n");
  ScopedModelInput bind(in);
  eq.TextIn();
  std::string message;
  ASSERT_EQ(eq.BuildEvaluationChain(message), 0) << message;
}

TEST_F(ModelTest, EditsBetweenComputationsTakeEffectInTheNextOne) {
  NewVar("G", 10.0);
  auto* y = NewVar("Y");
  auto* c = NewVar("C");
  auto* ey = NewEq("EY", "Y = C + G ;");
  auto* ec = NewEq("EC", "C = 0.5 * Y ;");
  auto* m = NewModel("M", {ey, ec});
  m->SampleMode = 1;
  m->SampleBegin = 2;
  m->SampleEnd = 4;
  InitializeModel(*m);
  NoRedraw = true;
  auto computeFromZero = [&] {
    y->FillSeries(0.0);
    c->FillSeries(0.0);
    ComputeModel(*m, false);
  };

  computeFromZero();
  EXPECT_NEAR(y->ValueAt(3), 20.0, 1e-3);

  // A new coefficient, then a bound that brings in the equation's damping.
  Rewrite(*ec, "C = 0.25 * Y ;");
  computeFromZero();
  EXPECT_NEAR(y->ValueAt(3), 40.0 / 3.0, 1e-3);
  const int undamped = m->IterationCount;

  c->Maximum = 1.0;
  ec->Damping = 0.5;
  computeFromZero();
  EXPECT_EQ(ec->Damped, 1);
  EXPECT_NEAR(y->ValueAt(4), 40.0 / 3.0, 1e-3);
  EXPECT_GT(m->IterationCount, undamped);  // damped sweeps close in more slowly

  // A variable freed between computations leaves its equation faulty.
  FreeObject(Var("G"));
  computeFromZero();
  EXPECT_FALSE(ey->IsSolvable());
  EXPECT_EQ(y->ValueAt(4), 0.0);
}

// Processes messages by running Edit on the chosen pump.
class EditingHost : public RecordingHost {
 public:
  void ProcessMessages() override {
    RecordingHost::ProcessMessages();
    if (Pumps == editAt && edit) edit();
  }
  int editAt = -1;
  std::function<void()> edit;
};

TEST_F(ModelTest, SeriesThatGrowWhileMessagesAreProcessedAreReadWhereTheyNowAre) {
  EditingHost editing;
  ScopedHost bind(editing);
  auto* g = NewVar("G", 10.0);
  auto* y = NewVar("Y");
  auto* c = NewVar("C");
  auto* m = NewModel("M", {NewEq("EY", "Y = C + G ;"), NewEq("EC", "C = 0.5 * Y ;")});
  InitializeModel(*m);
  // Mid-solve, the sample grows far enough that every series moves, and G
  // takes a new value: the sweeps go on over the moved series (the address
  // sanitizer would catch a read of the old ones) and see the new value.
  editing.editAt = 5;
  editing.edit = [&] {
    Nobs = 2000;
    for (VariableObjectX* v : {g, y, c}) v->ResizeSeries(Nobs);
    g->SetValue(3, 20.0);
  };
  SolvePeriod = 3;
  EXPECT_EQ(SolveModel(*m), SolveResult::Converged);
  EXPECT_NEAR(y->ValueAt(3), 40.0, 1e-3);
  EXPECT_NEAR(c->ValueAt(3), 20.0, 1e-3);
  EXPECT_GE(y->Values.size(), 2001u);
}

TEST_F(ModelTest, EditsMadeWhileMessagesAreProcessedTakeEffectAtOnce) {
  EditingHost editing;
  ScopedHost bind(editing);
  NewVar("G", 10.0);
  auto* y = NewVar("Y");
  auto* c = NewVar("C");
  auto* ec = NewEq("EC", "C = 0.5 * Y ;");
  auto* m = NewModel("M", {NewEq("EY", "Y = C + G ;"), ec});
  InitializeModel(*m);
  SolvePeriod = 3;

  // The equation rewritten by its editor.
  editing.editAt = 4;
  editing.edit = [&] { Rewrite(*ec, "C = 0.25 * Y ;"); };
  EXPECT_EQ(SolveModel(*m), SolveResult::Converged);
  EXPECT_NEAR(y->ValueAt(3), 40.0 / 3.0, 1e-3);
  EXPECT_EQ(ec->Damped, 0);

  // A bound lowered in the variable's window: damping applies from then on.
  y->FillSeries(0.0);
  c->FillSeries(0.0);
  editing.editAt = editing.Pumps + 4;
  editing.edit = [&] { c->Maximum = 1.0; };
  EXPECT_EQ(SolveModel(*m), SolveResult::Converged);
  EXPECT_EQ(ec->Damped, 1);
}

// Looks at its clock only on every fourth call.
class StridedHost : public Host {
 public:
  StridedHost() { SetPumpStride(4); }
  bool PumpNow() override {
    ++reached;
    return true;
  }
  void ProcessMessages() override { ++direct; }
  int reached = 0;
  int direct = 0;
};

TEST(PumpStride, TheHostIsReachedOnTheFirstCallAndOnEveryStrideAfter) {
  StridedHost strided;
  ScopedHost bind(strided);
  std::vector<int> reachedAfter;
  for (int call = 1; call <= 9; ++call) {
    ProcessMessages();
    reachedAfter.push_back(strided.reached);
  }
  EXPECT_EQ(reachedAfter, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3}));
  EXPECT_EQ(strided.direct, 0);
}

// A host that looks at its clock only on every seventh call, and whose
// third look finds an edit to make.
class StridedEditingHost : public Host {
 public:
  StridedEditingHost() { SetPumpStride(7); }
  bool PumpNow() override {
    if (++reached == editAt && edit) edit();
    return true;
  }
  int reached = 0;
  int editAt = 0;
  std::function<void()> edit;
};

TEST_F(ModelTest, AStridedHostIsReachedAsOftenAsCallsAreCountedAndItsEditsTakeEffect) {
  StridedEditingHost strided;
  ScopedHost bind(strided);
  NewVar("G", 10.0);
  auto* y = NewVar("Y");
  NewVar("C");
  auto* ec = NewEq("EC", "C = 0.5 * Y ;");
  auto* m = NewModel("M", {NewEq("EY", "Y = C + G ;"), ec});
  InitializeModel(*m);
  SolvePeriod = 3;
  // Most sweeps run with no call due within them, some with one due in the
  // middle: either way the host is reached on the first call and on every
  // seventh after (one call per sweep and one per member), and a rewrite
  // made there counts from the next member on.
  strided.editAt = 3;
  strided.edit = [&] { Rewrite(*ec, "C = 0.25 * Y ;"); };
  EXPECT_EQ(SolveModel(*m), SolveResult::Converged);
  const int calls = m->IterationCount * 3;
  EXPECT_EQ(strided.reached, 1 + (calls - 1) / 7);
  EXPECT_GE(strided.reached, 3);
  EXPECT_NEAR(y->ValueAt(3), 40.0 / 3.0, 1e-3);
}

// Counts how often it is reached and processes nothing.
class CountingStridedHost : public Host {
 public:
  explicit CountingStridedHost(std::uint32_t stride) { SetPumpStride(stride); }
  bool PumpNow() override {
    ++reached;
    return false;
  }
  void ProcessMessages() override { ++direct; }
  int reached = 0;
  int direct = 0;
};

// Sweeps run whole when no pump falls due within them, and in stretches up
// to the pump when one does; a host reached on every call (stride 1) takes
// every member on its own. However often the host is reached, the values
// (to the last bit), the iterations, the damping in force and the calls
// counted are the same, with values inside their bounds, a bound that
// brings in the equation's damping, the model's own damping and a value
// that runs away.
TEST_F(ModelTest, SweepsGiveTheSameSolutionHoweverOftenTheHostIsReached) {
  SetSolveTraceHost(nullptr);  // a tracer listening takes every sweep member by member
  constexpr int kMembers = 12;
  NewVar("G", 2.0);
  std::vector<VariableObjectX*> x;
  std::vector<BasicObject*> members;
  for (int k = 1; k <= kMembers; ++k) x.push_back(NewVar("X" + std::to_string(k)));
  for (int k = 1; k <= kMembers; ++k) {
    const std::string next = "X" + std::to_string(k % kMembers + 1);
    const std::string before = k == 1 ? "G" : "X" + std::to_string(k - 1);
    members.push_back(NewEq("E" + std::to_string(k), "X" + std::to_string(k) + " = 0.4 * " + next + " + 0.3 * " +
                                                         before + " + 0.1 * X" + std::to_string(k) + "[-1] ;"));
  }
  auto* m = NewModel("M", members);
  m->IterationLimit = 60;
  InitializeModel(*m);

  struct Outcome {
    std::vector<double> values;
    std::vector<int> damped;
    std::vector<std::int32_t> results;
    long iterations = 0;
    int reached = 0;
    int direct = 0;
  };
  // kSharedSide: two members solve for the same variable.
  enum Setting { kInside, kBounded, kModelDamped, kRunaway, kSharedSide };
  auto solve = [&](Setting setting, std::uint32_t stride) {
    CountingStridedHost host(stride);
    ScopedHost bind(host);
    for (VariableObjectX* v : x) {
      v->FillSeries(0.0);
      v->Minimum = -1000.0;
      v->Maximum = 1000.0;
    }
    for (BasicObject* e : members) static_cast<EquationObjectX*>(e)->Damping = 1.0;
    m->Damping = 1.0;
    if (setting == kBounded) {
      x[0]->Maximum = 0.1;
      static_cast<EquationObjectX*>(members[0])->Damping = 0.5;
    }
    if (setting == kModelDamped) m->Damping = 0.7;
    if (setting == kRunaway) {
      x[2]->Minimum = -1e9;
      x[2]->Maximum = 1e9;
      Rewrite(*static_cast<EquationObjectX*>(members[2]), "X3 = 3 * X4 + 2 * X2 + X3[-1] + 1 ;");
    }
    if (setting == kSharedSide) Rewrite(*static_cast<EquationObjectX*>(members[5]), "X5 = 0.2 * X7 + 0.1 ;");
    Outcome o;
    for (SolvePeriod = 3; SolvePeriod <= 8; ++SolvePeriod) {
      o.results.push_back(SolveModel(*m));
      o.iterations += m->IterationCount;
    }
    for (VariableObjectX* v : x)
      for (int t = 1; t <= Nobs; ++t) o.values.push_back(v->ValueAt(t));
    for (BasicObject* e : members) o.damped.push_back(static_cast<EquationObjectX*>(e)->Damped);
    o.values.push_back(m->Value);
    for (BasicObject* e : members) o.values.push_back(e->Value);
    for (VariableObjectX* v : x) o.values.push_back(v->Value);
    o.reached = host.reached;
    o.direct = host.direct;
    if (setting == kRunaway)
      Rewrite(*static_cast<EquationObjectX*>(members[2]), "X3 = 0.4 * X4 + 0.3 * X2 + 0.1 * X3[-1] ;");
    if (setting == kSharedSide)
      Rewrite(*static_cast<EquationObjectX*>(members[5]), "X6 = 0.4 * X7 + 0.3 * X5 + 0.1 * X6[-1] ;");
    return o;
  };
  for (Setting setting : {kInside, kBounded, kModelDamped, kRunaway, kSharedSide}) {
    const Outcome each = solve(setting, 1);
    EXPECT_EQ(each.reached, 0);
    // One call for each iteration and one for each member.
    EXPECT_EQ(each.direct, each.iterations * (kMembers + 1)) << setting;
    for (std::uint32_t stride : {2u, 5u, 12u, 13u, 14u, 40u, 1000u}) {
      const Outcome o = solve(setting, stride);
      const std::string where = "setting " + std::to_string(setting) + " stride " + std::to_string(stride);
      EXPECT_EQ(o.results, each.results) << where;
      EXPECT_EQ(o.iterations, each.iterations) << where;
      EXPECT_EQ(o.damped, each.damped) << where;
      ASSERT_EQ(o.values.size(), each.values.size());
      for (std::size_t i = 0; i < o.values.size(); ++i)
        EXPECT_EQ(std::memcmp(&o.values[i], &each.values[i], sizeof(double)), 0) << where << " value " << i;
      EXPECT_EQ(o.direct, 0) << where;
      EXPECT_EQ(o.reached, 1 + (each.direct - 1) / static_cast<int>(stride)) << where;
    }
    if (setting == kBounded || setting == kModelDamped) {
      EXPECT_EQ(each.damped[0], 1);
    }
    const std::int32_t first = setting == kRunaway      ? SolveResult::Diverged
                               : setting == kSharedSide ? SolveResult::IterationLimit
                                                        : SolveResult::Converged;
    EXPECT_EQ(each.results.front(), first) << setting;
  }
}

// A number may stand anywhere in a sum, first, between variables or last,
// added or subtracted: it is added in its place, at every period up to the
// last observation, whether a sweep runs whole, in stretches or member by
// member. The values are those of Gauss-Seidel sweeps written out here, to
// the last bit.
TEST_F(ModelTest, NumbersInASumAreAddedInTheirPlaceUpToTheLastObservation) {
  SetSolveTraceHost(nullptr);  // a tracer listening takes every sweep member by member
  auto* g = NewVar("G");
  for (int t = 1; t <= Nobs; ++t) g->SetValue(t, 1.0 + 0.1 * t);
  auto* a = NewVar("A");
  auto* b = NewVar("B");
  auto* c = NewVar("C");
  auto* ea = NewEq("EA", "A = 0.5 + 0.3 * B + 0.2 * A[-1] ;");
  auto* eb = NewEq("EB", "B = 0.4 * A - 0.1 + 0.3 * G ;");
  auto* ec = NewEq("EC", "C = 0.7 * C[-1] + 0.2 * A + 0.3 ;");
  auto* m = NewModel("M", {ea, eb, ec});
  m->SampleMode = 1;
  m->SampleBegin = 2;
  m->SampleEnd = Nobs;
  m->IterationLimit = 40;
  InitializeModel(*m);
  NoRedraw = true;

  // The sweeps written out, from the same start.
  std::vector<double> wa(static_cast<std::size_t>(Nobs) + 1, 0.0), wb = wa, wc = wa;
  const std::vector<double> wg = g->Values;
  long expectedIterations = 0;
  int lastIterations = 0;
  for (std::size_t t = 2; t <= static_cast<std::size_t>(Nobs); ++t) {
    int iterations = 0;
    bool settled;
    do {
      ++iterations;
      settled = true;
      auto store = [&](double& slot, double value, const EquationObjectX* eq) {
        if (!(std::fabs(value - slot) < eq->CgtCrit)) settled = false;
        slot = value;
      };
      store(wa[t], 0.5 + 0.3 * wb[t] + 0.2 * wa[t - 1], ea);
      store(wb[t], 0.4 * wa[t] - 0.1 + 0.3 * wg[t], eb);
      store(wc[t], 0.7 * wc[t - 1] + 0.2 * wa[t] + 0.3, ec);
    } while (!settled && iterations < m->IterationLimit);
    expectedIterations += iterations;
    lastIterations = iterations;
  }
  ASSERT_GT(expectedIterations, 2 * (Nobs - 1));  // a simultaneous block: several sweeps a period

  for (std::uint32_t stride : {1u, 2u, 5u, 1000u}) {
    CountingStridedHost host(stride);
    ScopedHost bind(host);
    for (VariableObjectX* v : {a, b, c}) v->FillSeries(0.0);
    ComputeModel(*m, false);
    for (int t = 1; t <= Nobs; ++t) {
      const auto i = static_cast<std::size_t>(t);
      EXPECT_EQ(a->ValueAt(t), wa[i]) << "stride " << stride << " period " << t;
      EXPECT_EQ(b->ValueAt(t), wb[i]) << "stride " << stride << " period " << t;
      EXPECT_EQ(c->ValueAt(t), wc[i]) << "stride " << stride << " period " << t;
    }
    EXPECT_EQ(ea->Value, wa.back());
    EXPECT_EQ(b->Value, wb.back());
    EXPECT_EQ(ec->Value, wc.back());
    EXPECT_EQ(m->IterationCount, lastIterations) << "stride " << stride;
  }
}

// Reached on every so many calls; looks at the members' equations and
// left-hand sides each time (a window showing them would read them there)
// and, when it scribbles, overwrites their values as an event handler may
// and reports that events ran.
class WatchingStridedHost : public Host {
 public:
  WatchingStridedHost(std::uint32_t stride, const std::vector<EquationObjectX*>& members, bool scribble)
      : members_(members), scribble_(scribble) {
    SetPumpStride(stride);
  }
  bool PumpNow() override {
    ++reached;
    // Each member's equation and left-hand side hold the value of its slot,
    // or the equation still holds the mark of a period not yet swept to it.
    for (EquationObjectX* eq : members_) {
      VariableObjectX* lhs = eq->LeftHandSide();
      const double slot = lhs->ValueAt(SolvePeriod);
      if (eq->Value == 1000.0) continue;
      ++looked;
      if (std::memcmp(&eq->Value, &slot, sizeof slot) != 0 || std::memcmp(&lhs->Value, &slot, sizeof slot) != 0)
        ++stale;
    }
    if (!scribble_) return false;
    for (EquationObjectX* eq : members_) {
      eq->Value = -777.0;
      eq->LeftHandSide()->Value = -777.0;
    }
    return true;
  }
  int reached = 0;
  long looked = 0;
  long stale = 0;

 private:
  std::vector<EquationObjectX*> members_;
  bool scribble_;
};

// A recursive chain (its values settle in the first sweep and stay the
// same in every later one, also behind the simultaneous block) and a
// simultaneous block, computed over the sample twice: wherever the host is
// reached, and whatever it wrote there, every member's equation and
// left-hand side hold the value of its slot, and after the computation the
// value of the last period; the solution and the iterations are those of a
// host reached on every call, to the last bit.
TEST_F(ModelTest, EquationsAndLeftHandSidesHoldTheirSlotsWheneverTheHostIsReached) {
  SetSolveTraceHost(nullptr);  // a tracer listening takes every sweep member by member
  auto* g = NewVar("G");
  for (int t = 1; t <= Nobs; ++t) g->SetValue(t, 1.0 + 0.1 * t);
  std::vector<EquationObjectX*> eqs;
  std::vector<BasicObject*> members;
  for (const char* name : {"R1", "R2", "R3", "R4", "S1", "S2", "S3", "Q"}) NewVar(name);
  auto add = [&](const std::string& lhs, const std::string& rhs) {
    eqs.push_back(NewEq("E" + lhs, lhs + " = " + rhs + " ;"));
    members.push_back(eqs.back());
  };
  add("R1", "0.5 * R1[-1] + 0.2 * G + 1");
  for (int k = 2; k <= 4; ++k)
    add("R" + std::to_string(k), "0.5 * R" + std::to_string(k) + "[-1] + 0.3 * R" + std::to_string(k - 1) + " + 0.1");
  add("S1", "0.4 * S2 + 0.1 * R4 + 0.2 * S1[-1]");
  add("S2", "0.4 * S3 + 0.3 * S1 + 0.1");
  add("S3", "0.4 * S1 + 0.3 * S2 - 0.2");
  add("Q", "0.2 * R2 + 0.1 * Q[-1]");
  const int calls = static_cast<int>(members.size()) + 1;  // of one iteration
  auto* m = NewModel("M", members);
  m->SampleMode = 1;
  m->SampleBegin = 2;
  m->SampleEnd = Nobs;
  m->IterationLimit = 40;
  InitializeModel(*m);
  NoRedraw = true;

  struct Outcome {
    std::vector<double> values;
    std::vector<std::int32_t> iterations;
  };
  // Computed from zeros, then again from that solution (its first sweep
  // finds every value where it was).
  auto compute = [&](WatchingStridedHost& host) {
    ScopedHost bind(host);
    for (EquationObjectX* eq : eqs) eq->LeftHandSide()->FillSeries(0.0);
    Outcome o;
    for (int pass = 0; pass < 2; ++pass) {
      ComputeModel(*m, false);
      for (EquationObjectX* eq : eqs)
        for (int t = 1; t <= Nobs; ++t) o.values.push_back(eq->LeftHandSide()->ValueAt(t));
      o.iterations.push_back(m->IterationCount);
    }
    return o;
  };
  WatchingStridedHost everyCall(1, eqs, false);
  const Outcome reference = compute(everyCall);
  EXPECT_GT(reference.iterations[0], 3);  // the block takes several sweeps
  for (const bool scribble : {false, true}) {
    // A scribbling host is reached only after every member was swept since
    // its last visit: what it wrote is then all overwritten.
    const std::vector<std::uint32_t> strides =
        scribble ? std::vector<std::uint32_t>{static_cast<std::uint32_t>(calls), 13u, 29u, 3u * calls + 1u, 61u}
                 : std::vector<std::uint32_t>{2u, 5u, static_cast<std::uint32_t>(calls), 13u, 3u * calls + 1u, 61u};
    for (std::uint32_t stride : strides) {
      const std::string where = std::string(scribble ? "scribbling" : "watching") + " stride " + std::to_string(stride);
      WatchingStridedHost host(stride, eqs, scribble);
      const Outcome o = compute(host);
      EXPECT_GT(host.looked, 0) << where;
      EXPECT_EQ(host.stale, 0) << where;
      EXPECT_EQ(o.iterations, reference.iterations) << where;
      ASSERT_EQ(o.values.size(), reference.values.size());
      EXPECT_EQ(std::memcmp(o.values.data(), reference.values.data(), o.values.size() * sizeof(double)), 0) << where;
      if (scribble) continue;
      for (EquationObjectX* eq : eqs) {
        const double last = eq->LeftHandSide()->ValueAt(Nobs);
        EXPECT_EQ(std::memcmp(&eq->Value, &last, sizeof last), 0) << where << " " << eq->ShortName;
        EXPECT_EQ(std::memcmp(&eq->LeftHandSide()->Value, &last, sizeof last), 0) << where << " " << eq->ShortName;
      }
    }
  }
}

}  // namespace
}  // namespace qx::engine::testing
