// The model solver: initialisation and roles, the period solver, the
// computation over the sample, the stop flag, models that include themselves
// and optimised sub-models.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/equation.h"
#include "engine/minimiser.h"
#include "engine/model.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "model_fixture.h"

namespace qx::engine::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// ---- initialisation ------------------------------------------------------------------

TEST_F(ModelTest, InitialisationGivesRolesAndMarks) {
  auto* y = NewVar("Y");
  auto* c = NewVar("C");
  auto* k = NewVar("K");
  k->Kind = VariableKind::Constant;
  auto* s = NewVar("S");
  s->Kind = VariableKind::Error;
  auto* unused = NewVar("U");
  auto* target = NewVar("TGT");
  auto* instrument = NewVar("INS");
  auto* e1 = NewEq("E1", "Y = C + K ;");
  auto* e2 = NewEq("E2", "S = Y * 2 ;");
  auto* e3 = NewEq("E3", "TGT = INS * 2 ;");
  auto* outside = NewEq("OUT", "U = 1 ;");
  // INS appears only on the right of E3, and TGT is the focus variable. Being listed in an
  // optimised sub-model is what makes INS count as solved, because the optimiser sets its value;
  // without that it would get the right-hand role that C has.
  auto* sub = NewModel("SUB", {e3});
  sub->MinMode = 1;
  sub->FocusVariable = target;
  AddListedVariable(*sub, instrument);
  auto* m = NewModel("M", {e1, e2, sub});
  // With SampleMode 0 the bounds are offsets from ModelDate, so -1 and 3 around date 5 give the
  // active range 4 to 8 checked below. Later tests use mode 1, where the bounds are the periods
  // themselves.
  m->SampleMode = 0;
  m->SampleBegin = -1;
  m->SampleEnd = 3;
  ModelDate = 5;
  // These are leftovers that initialisation has to wipe. OUT is not a member of M, so its mark
  // must go, and U, which only OUT solves, must fall back to Unused.
  outside->Marked = 1;
  unused->Role = 2;

  InitializeModel(*m);
  EXPECT_EQ(CurrentModel.Get(), m);
  EXPECT_EQ(ActiveFirst, 4);
  EXPECT_EQ(ActiveLast, 8);
  EXPECT_EQ(y->Role, VariableRole::Solved);
  // The role depends on both the side of the equation and the kind of the variable: the plain C
  // and the Constant K sit on the same right-hand side but get different roles, and the Error
  // variable S differs from Y on the left in the same way.
  EXPECT_EQ(c->Role, VariableRole::RightHand);
  EXPECT_EQ(k->Role, VariableRole::RightHandOther);
  EXPECT_EQ(s->Role, VariableRole::SolvedOther);
  EXPECT_EQ(unused->Role, VariableRole::Unused);
  EXPECT_EQ(instrument->Role, VariableRole::Solved);
  EXPECT_EQ(target->Role, VariableRole::Solved);
  EXPECT_EQ(m->ErrorCount, 0);
  EXPECT_EQ(m->TwoPass, 0);
  EXPECT_TRUE(m->Marked && e1->Marked && e2->Marked && e3->Marked && sub->Marked && y->Marked);
  EXPECT_FALSE(outside->Marked);
  EXPECT_THAT(host.Messages, IsEmpty());
  EXPECT_THAT(host.ModelsInUse, Contains("M"));
  EXPECT_THAT(tracer.named, Contains("Initialize Model=M"));
  EXPECT_THAT(tracer.texts, Contains("Model initialized"));
}

TEST_F(ModelTest, DuplicateLeftHandSideIsReportedAndSolvingGoesOn) {
  auto* y = NewVar("Y");
  auto* a = NewEq("A", "Y = 1 ;");
  auto* b = NewEq("B", "Y = 2 ;");
  auto* m = NewModel("M", {a, b});
  InitializeModel(*m);
  EXPECT_EQ(m->ErrorCount, 1);
  EXPECT_THAT(host.Messages, ElementsAre("Y appears more than once on the left-hand side of equations."));
  SolvePeriod = 3;
  EXPECT_EQ(SolveModel(*m), SolveResult::IterationLimit);  // the two fight to the limit
  // Each iteration sets Y to 1 and then to 2, so the value changes within every pass and cannot
  // settle. B comes later in the member list, so its 2 is what remains when the limit is reached.
  EXPECT_EQ(y->ValueAt(3), 2.0);
}

TEST_F(ModelTest, TwoPassIsSetByLogOnly) {
  NewVar("Y");
  NewVar("A", 1.0);
  auto* withLog = NewModel("L", {NewEq("E1", "Y = log( A ) ;")});
  auto* withE = NewModel("X", {NewEq("E2", "Y = E( A ) ;")});
  InitializeModel(*withLog);
  EXPECT_EQ(withLog->TwoPass, 1);
  InitializeModel(*withE);
  EXPECT_EQ(withE->TwoPass, 0);
}

// ---- solving and computing fixture models -----------------------------------------------

TEST_F(ModelTest, RecursiveModelSolvesPeriodByPeriod) {
  LoadFixture("recursive.qx1");
  ModelObjectX* m = Mdl("RECUR");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->MemberCount(), 2);
  // The largest lag decides where solving can begin: with a lag of 1, period 1 only supplies the
  // starting value and the first solved period is 2.
  EXPECT_EQ(LargestLag, 1);
  InitializeModel(*m);
  ComputeModel(*m, false);
  EXPECT_EQ(m->FirstPeriod, 2);
  EXPECT_EQ(m->LastPeriod, 10);
  // Y(t) = 0.5 Y(t-1) + 30 from Y(1) = 0; C(t) = Y(t) - 20.
  double y = 0.0;
  for (int t = 2; t <= 10; ++t) {
    y = 0.5 * y + 30.0;
    EXPECT_NEAR(Var("Y")->ValueAt(t), y, 1e-12) << t;
    EXPECT_NEAR(Var("C")->ValueAt(t), y - 20.0, 1e-12) << t;
  }
  EXPECT_EQ(Var("Y")->ValueAt(1), 0.0);   // at or below the largest lag: not solved
  EXPECT_EQ(Var("Y")->ValueAt(11), 0.0);  // outside the sample
  EXPECT_EQ(m->IterationCount, 2);        // one to compute, one to see it converged
  EXPECT_THAT(host.StatusLines, IsEmpty());
  // Every solved period is drawn on the views.
  ASSERT_EQ(host.SolvedPeriods.size(), 9u);
  // The second field repeats the flag given to ComputeModel, false here and true in the two-pass
  // test. Periods 2 to 10 make nine entries, in ascending order.
  EXPECT_EQ(host.SolvedPeriods.front(), (RecordingHost::SolvedPeriod{2, false}));
  EXPECT_EQ(host.SolvedPeriods.back(), (RecordingHost::SolvedPeriod{10, false}));
  EXPECT_EQ(host.ModelDateChanges, 1);
}

TEST_F(ModelTest, SimultaneousBlockConvergesByIteration) {
  LoadFixture("simultaneous.qx1");
  ModelObjectX* m = Mdl("SIMUL");
  InitializeModel(*m);
  SolvePeriod = 4;
  EXPECT_EQ(m->Solve(), SolveResult::Converged);
  EXPECT_NEAR(Var("X")->ValueAt(4), 8.0 / 3.0, 1e-5);
  EXPECT_NEAR(Var("Z")->ValueAt(4), 10.0 / 3.0, 1e-5);
  // The two equations need each other's value, so several passes are needed. The bounds leave room
  // for small changes in the iteration path while still catching a solver that stops too early or
  // crawls. The result-code test below relies on more than 5 iterations being needed.
  EXPECT_GT(m->IterationCount, 5);
  EXPECT_LT(m->IterationCount, 20);
  EXPECT_EQ(tracer.iterCheckpoints, m->IterationCount);
  EXPECT_THAT(tracer.checkpoints, ElementsAre("Model Solve:SIMUL"));
  // Messages are processed once per iteration and once per member.
  EXPECT_EQ(host.Pumps, m->IterationCount * 3);
  // This counter goes up by one for each period that ends at its iteration limit, so a converged
  // period must leave it alone.
  EXPECT_EQ(SolveCounters[2], 0);
}

TEST_F(ModelTest, TwoPassModelFeedsTheFirstPassToE) {
  LoadFixture("twopass.qx1");
  ModelObjectX* m = Mdl("TWOPASS");
  InitializeModel(*m);
  ASSERT_EQ(m->TwoPass, 1);
  ComputeModel(*m, true);
  // Pass 1: Y = 1 + 0.5 * 0 = 1, kept; pass 2 from the old working value:
  // Y = 1 + 0.5 * 1 = 1.5.
  for (int t = 2; t <= 10; ++t) {
    EXPECT_NEAR(Var("Y")->ValueAt(t), 1.5, 1e-12) << t;
    EXPECT_NEAR(Var("Y")->SecondValueAt(t), 1.0, 1e-12) << t;
  }
  EXPECT_EQ(host.SolvedPeriods.front(), (RecordingHost::SolvedPeriod{2, true}));
}

TEST_F(ModelTest, ExpectationReadsValuesFromBeforeTheComputation) {
  LoadFixture("expect.qx1");
  ModelObjectX* m = Mdl("EXPECT");
  // Each period gets its own starting value so that the result shows which period was read. For t
  // = 4 the kept value is 40 and Y becomes 1 + 0.5 * 40 = 21; reading period 3 instead would give
  // a different number.
  for (int t = 1; t <= 12; ++t) Var("Y")->SetValue(t, 10.0 * t);
  InitializeModel(*m);
  ASSERT_EQ(m->TwoPass, 0);
  ComputeModel(*m, false);
  // "E(" ignores the lag and reads the kept value of the period itself.
  for (int t = 2; t <= 10; ++t) EXPECT_NEAR(Var("Y")->ValueAt(t), 1.0 + 5.0 * t, 1e-12) << t;
  // Period 11 lies past the sample, so it still holds the 10 * 11 set above.
  EXPECT_EQ(Var("Y")->ValueAt(11), 110.0);
}

TEST_F(ModelTest, ResultCodesAndTheirSolutionLogTexts) {
  LoadFixture("simultaneous.qx1");
  ModelObjectX* m = Mdl("SIMUL");
  InitializeModel(*m);

  // Periods outside the solvable range: no message at all.
  LargestLag = 2;
  // A period is solvable only if it is greater than LargestLag and not greater than Nobs.
  // LargestLag is raised to 2 after initialisation, so period 2 itself is refused and 3 is the
  // first that can be solved.
  for (int t : {0, -3, 1, 2 /* = LargestLag */, 13 /* > Nobs */}) {
    SolvePeriod = t;
    EXPECT_EQ(SolveModel(*m), SolveResult::OutOfRange) << t;
  }
  EXPECT_THAT(host.StatusLines, IsEmpty());

  // Iteration limit.
  m->IterationLimit = 5;
  SolvePeriod = 3;
  // This model needs more than 5 iterations, so a limit of 5 is certain to be hit. The run reports
  // it three ways: the result code, the counter and one status line.
  EXPECT_EQ(SolveModel(*m), SolveResult::IterationLimit);
  EXPECT_EQ(m->IterationCount, 5);
  EXPECT_EQ(SolveCounters[2], 1);
  EXPECT_THAT(host.StatusLines, ElementsAre("***** Iteration limit 5 exceeded.  5 iterations."));
}

TEST_F(ModelTest, FaultyMemberIsReportedOnceAndTheRestConverges) {
  NewVar("A", 2.0);
  VariableObjectX* y = NewVar("Y");
  VariableObjectX* z = NewVar("Z", 7.0);
  // GOOD gives Y = 2 + $C[1], and the 3.0 expected below means the coefficient counts as 1. It
  // stands between the two faulty members, which shows that a refused member does not end the
  // pass.
  EquationObjectX* good = NewEq("GOOD", "Y = A + $C[1] ;");
  // The unknown operand makes the check fail; "Y = A +" never reaches a ";".
  EquationObjectX* unknown = NewEq("BAD1", "Z = A + QQQ ;");
  EquationObjectX* open = NewEq("BAD2", "Z = A + Y");
  ASSERT_TRUE(good->IsSolvable());
  ASSERT_FALSE(unknown->IsSolvable());
  ASSERT_FALSE(open->IsSolvable());
  ModelObjectX* m = NewModel("M", {unknown, good, open});
  InitializeModel(*m);
  // Anything written during initialisation is dropped here, so the list checked below holds only
  // what solving adds.
  host.StatusLines.clear();

  // Three periods are solved, yet each faulty equation may appear only once in the status lines. A
  // report per period or per iteration would make the exact list below fail.
  for (int t = 2; t <= 4; ++t) {
    SolvePeriod = t;
    EXPECT_EQ(SolveModel(*m), SolveResult::Converged) << t;
    EXPECT_EQ(m->IterationCount, 2) << t;
    EXPECT_EQ(y->ValueAt(t), 3.0) << t;
    EXPECT_EQ(z->ValueAt(t), 7.0) << t;  // left as it was
  }
  EXPECT_EQ(SolveCounters[2], 0);
  EXPECT_THAT(host.StatusLines,
              ElementsAre("Unrecognized token in equation.  Equation BAD1 is not solved.",
                          "END OF STACK REACHED WITHOUT FINDING SEMICOLON.  Equation BAD2 is not solved."));
  EXPECT_THAT(host.LogLines, Contains("***** Equation BAD1 is not solved."));
  EXPECT_TRUE(host.FatalErrors.empty());

  // A member that begins with an operator is refused by the check and left
  // out with the others.
  EquationObjectX* minus = NewEq("BAD3", "Z = - A ;");
  EXPECT_FALSE(minus->IsSolvable());
  AddMember(*m, minus);
  // BAD1 and BAD2 were already reported in earlier periods, so after this clear only the newly
  // added BAD3 may show up. The new member is picked up without initialising the model again.
  host.StatusLines.clear();
  SolvePeriod = 5;
  EXPECT_EQ(SolveModel(*m), SolveResult::Converged);
  EXPECT_THAT(host.StatusLines, ElementsAre("Syntax error in equation.  Equation BAD3 is not solved."));
}

TEST_F(ModelTest, ConvergenceOnTheLastAllowedIterationCountsAsTheLimit) {
  LoadFixture("recursive.qx1");
  ModelObjectX* m = Mdl("RECUR");
  m->IterationLimit = 2;  // the recursive model converges on its second iteration
  InitializeModel(*m);
  SolvePeriod = 2;
  // Reaching the limit outranks convergence: the values are right, 0.5 * 0 + 30 = 30, but the
  // result, the counter and the status line all report the limit. Callers can therefore not read
  // IterationLimit as proof that the values are wrong.
  EXPECT_EQ(SolveModel(*m), SolveResult::IterationLimit);
  EXPECT_NEAR(Var("Y")->ValueAt(2), 30.0, 1e-12);
  EXPECT_EQ(SolveCounters[2], 1);
  EXPECT_THAT(host.StatusLines, ElementsAre("***** Iteration limit 2 exceeded.  2 iterations."));
}

TEST_F(ModelTest, DivergenceIncludesValuesThatAreNotNumbers) {
  // Starting from 0, the first case runs 1, 3, 7 and so on, and passes a million at the 20th
  // iteration with 1,048,575. The last two overflow at once: 1e200 cubed is infinite, and infinity
  // minus infinity is not a number. The latter compares false with every bound, so a plain
  // "greater than a million" test would miss it.
  struct Case {
    const char* name;
    const char* equation;  // over X and A
    double a;
  } cases[] = {
      {"explosive", "X = 2 * X + 1 ;", 0.0},
      {"below minus a million", "X = 2 * X - 1 ;", 0.0},
      {"infinite", "X = A * A * A ;", 1e200},
      {"not a number", "X = A * A - A * A ;", 1e200},
  };
  int k = 0;
  for (const Case& c : cases) {
    host.StatusLines.clear();
    host.LogLines.clear();
    // Names of their own for each case: look-ups take the first of a name.
    const std::string x = "X" + std::to_string(++k), a = "A" + std::to_string(k);
    NewVar(x);
    NewVar(a, c.a);
    std::string text = c.equation;
    // The search text includes the trailing space, and only the letter is replaced. Once "X " has
    // become "X1 " it no longer matches, which is what ends the loop. The equations above must
    // therefore keep a space after every X and A.
    for (std::size_t p; (p = text.find("X ")) != std::string::npos;) text.replace(p, 1, x);
    for (std::size_t p; (p = text.find("A ")) != std::string::npos;) text.replace(p, 1, a);
    auto* m = NewModel("D", {NewEq("EQ" + x, text)});
    InitializeModel(*m);
    SolvePeriod = 3;
    EXPECT_EQ(SolveModel(*m), SolveResult::Diverged) << c.name;
    EXPECT_LT(m->IterationCount, 50) << c.name;
    EXPECT_THAT(host.StatusLines, ElementsAre("***** | Variable | < 1 million exceeded.")) << c.name;
    EXPECT_THAT(host.LogLines, Contains("***** | Variable | < 1 million exceeded solving model.")) << c.name;
  }
}

TEST_F(ModelTest, IterationLimitOfOneKeepsDampingFromEarlierPeriods) {
  NewVar("Y", 8.0);
  auto* eq = NewEq("EQ", "Y = 12 ; 0.5");  // equation damping 0.5
  auto* m = NewModel("M", {eq});
  InitializeModel(*m);
  // Damping is switched on by hand, as if an earlier period had left it on. With a limit of 1 the
  // flag is not cleared, so half of the old 8 and half of the new 12 give 10.
  eq->Damped = 1;
  eq->EffectiveDamping = 0.5;
  m->IterationLimit = 1;
  SolvePeriod = 3;
  SolveModel(*m);
  EXPECT_EQ(Var("Y")->ValueAt(3), 10.0);  // damped: 0.5 * 8 + 0.5 * 12
  EXPECT_EQ(eq->Damped, 1);

  // With more than one iteration allowed, the flag is cleared before the first pass. The undamped
  // equation then gives 12 straight away instead of creeping towards it from 8.
  m->IterationLimit = 50;
  eq->Damped = 1;
  SolvePeriod = 4;
  SolveModel(*m);
  EXPECT_EQ(Var("Y")->ValueAt(4), 12.0);  // flags cleared before the period
  EXPECT_EQ(eq->Damped, 0);
}

TEST_F(ModelTest, NoRedrawSkipsTheViews) {
  LoadFixture("recursive.qx1");
  NoRedraw = true;
  ComputeModel(*Mdl("RECUR"), true);
  EXPECT_THAT(host.SolvedPeriods, IsEmpty());
  // From Y(1) = 0 the recursion gives Y(t) = 60 - 60 / 2^(t-1), and 2^9 = 512 for period 10. The
  // values must be complete even though no period was drawn.
  EXPECT_NEAR(Var("Y")->ValueAt(10), 60.0 - 60.0 / 512.0, 1e-9);
}

// ---- the stop flag ---------------------------------------------------------------------

class StoppingHost : public RecordingHost {
 public:
  // The base call comes first because it advances Pumps, which is then compared. The test is for
  // equality, so the flag is raised at one single call and stays down if a test clears it
  // afterwards; a stopAt of -1 matches no count.
  void ProcessMessages() override {
    RecordingHost::ProcessMessages();
    if (Pumps == stopAt) StopIterations = 2;
  }
  int stopAt = -1;
};

TEST_F(ModelTest, StopRaisedDuringAComputationEndsEveryLaterSolveUntilCleared) {
  StoppingHost stopping;
  ScopedHost bind(stopping);
  LoadFixture("recursive.qx1");
  ModelObjectX* m = Mdl("RECUR");
  InitializeModel(*m);
  stopping.stopAt = 8;  // during the second period (3 pumps per iteration, 2 iterations each)
  ComputeModel(*m, false);
  EXPECT_EQ(StopIterations, 2);
  EXPECT_NEAR(Var("Y")->ValueAt(2), 30.0, 1e-12);
  // Period 2 uses pumps 1 to 6, so the eighth falls inside period 3. That period is cut off part
  // way and its value is left unchecked; from period 4 on nothing may have been computed.
  for (int t = 4; t <= 10; ++t) EXPECT_EQ(Var("Y")->ValueAt(t), 0.0) << t;
  EXPECT_THAT(tracer.texts, Contains("Stop Iterations:  Solve"));

  // The flag is still 2 here, and neither Solve nor ComputeModel resets it. An unchanged pump
  // count proves that they returned before their first iteration.
  const int pumps = stopping.Pumps;
  SolvePeriod = 5;
  m->Solve();
  ComputeModel(*m, false);
  EXPECT_EQ(stopping.Pumps, pumps);  // nothing ran
  EXPECT_EQ(Var("Y")->ValueAt(5), 0.0);
  EXPECT_THAT(tracer.texts, Contains("Stop Iterations:  Compute"));

  StopIterations = 0;  // the tool box's solve or reset command
  stopping.stopAt = -1;
  ComputeModel(*m, false);
  EXPECT_NEAR(Var("Y")->ValueAt(10), 60.0 - 60.0 / 512.0, 1e-9);
}

// A period that never converges ends at the stop, not at its iteration limit.
TEST_F(ModelTest, AStopEndsTheIterationsOfAPeriodThatNeverConverges) {
  StoppingHost stopping;
  ScopedHost bind(stopping);
  NewVar("X");
  // From 0 the value goes 10, 0, 10, 0: the change stays at 10, so it does not converge, and the
  // size stays small, so it does not diverge. With a limit of fifty million, only the stop can end
  // this period in reasonable time.
  auto* m = NewModel("OSC", {NewEq("EQX", "X = 10 - X ;")});  // swings between two values
  m->IterationLimit = 50000000;
  InitializeModel(*m);
  stopping.stopAt = 5;
  SolvePeriod = 3;
  // A stop returns the same code as a reached limit. To tell them apart, look at StopIterations,
  // or at the counter and the status lines, which a stop leaves untouched.
  EXPECT_EQ(SolveModel(*m), SolveResult::IterationLimit);
  EXPECT_EQ(StopIterations, 2);
  EXPECT_LT(m->IterationCount, 100);
  EXPECT_EQ(SolveCounters[2], 0) << "a stopped period is not counted as one at its limit";
  EXPECT_THAT(stopping.StatusLines, IsEmpty());
  EXPECT_THAT(tracer.texts, Contains("Stop Iterations:  Solve"));
}

class FreeingHost : public RecordingHost {
 public:
  void ProcessMessages() override {
    RecordingHost::ProcessMessages();
    // The exchange empties victim before FreeObject runs, so the object is freed only once and the
    // host keeps no dangling pointer to it.
    if (Pumps == freeAt && victim != nullptr) FreeObject(std::exchange(victim, nullptr));
  }
  int freeAt = -1;
  BasicObject* victim = nullptr;
};

TEST_F(ModelTest, MemberFreedWhileMessagesAreProcessedIsNotTouchedAgain) {
  FreeingHost freeing;
  ScopedHost bind(freeing);
  NewVar("A");
  NewVar("B");
  NewVar("C");
  auto* m = NewModel("M", {NewEq("EA", "A = 1 ;"), NewEq("EB", "B = A + 1 ;"), NewEq("EC", "C = B + 1 ;")});
  InitializeModel(*m);
  freeing.victim = Eq("EB");
  freeing.freeAt = 3;  // just before the second member of the first iteration
  SolvePeriod = 3;
  // EB is freed between the pump and its own turn, so the solver must notice that its member list
  // has shrunk. EA gives A = 1, B stays at 0 because nothing computes it any more, and EC then
  // gives C = 0 + 1 = 1.
  EXPECT_EQ(SolveModel(*m), SolveResult::Converged);
  EXPECT_EQ(m->MemberCount(), 2);
  EXPECT_EQ(Var("A")->ValueAt(3), 1.0);
  EXPECT_EQ(Var("B")->ValueAt(3), 0.0);
  EXPECT_EQ(Var("C")->ValueAt(3), 1.0);
}

// ---- models that include themselves -------------------------------------------------------

TEST_F(ModelTest, ModelNamingItselfIsRefusedInsteadOfRecursing) {
  NewVar("Y");
  NewEq("EQ", "Y = 1 ;");
  auto* m = new ModelObjectX();
  // The model is entered in the registry before its record is read, so that the member name SELF
  // can be found and refers to this same object. The other member, EQ, is an ordinary equation.
  EnterObject(m);
  ReadInto(*m, "SELF\r\nMODELS.TXT\r\nAbsolute      2    10\r\n     0\r\n      1.00 50\r\nEQ\r\nSELF\r\n\r\n");
  ASSERT_EQ(m->MemberCount(), 2);
  EXPECT_TRUE(m->IncludesItself());

  InitializeModel(*m);
  const std::string text = SelfIncludingModelMessage("SELF");
  EXPECT_THAT(host.Messages, ElementsAre(text));
  EXPECT_EQ(Var("Y")->Role, VariableRole::Solved);  // the rest is still examined

  SolvePeriod = 3;
  EXPECT_EQ(SolveModel(*m), SolveResult::IterationLimit);
  ComputeModel(*m, false);
  EXPECT_EQ(Var("Y")->ValueAt(3), 0.0);
  EXPECT_THAT(host.StatusLines, Contains("***** " + text));
  // A refused model returns IterationLimit without iterating, so the counter for periods that
  // reached their limit must not move.
  EXPECT_EQ(SolveCounters[2], 0);
}

TEST_F(ModelTest, CycleThroughSubModelsIsRefusedAtEveryLevel) {
  NewVar("Y");
  NewVar("W");
  auto* eq = NewEq("EQ", "Y = 1 ;");
  auto* a = NewModel("A", {eq});
  auto* b = NewModel("B", {a});
  auto* c = NewModel("C", {NewEq("EW", "W = 2 ;"), b});  // C holds the cycle but is not on it
  // A and B need each other, so the loop can only be closed once both exist. B becomes A's second
  // member, after EQ.
  AddMember(*a, b);
  EXPECT_TRUE(a->IncludesItself());
  EXPECT_TRUE(b->IncludesItself());
  EXPECT_FALSE(c->IncludesItself());

  InitializeModel(*c);
  // The message names the model that is on the cycle, which is B when starting from C, and not the
  // model being initialised.
  EXPECT_THAT(host.Messages, ElementsAre(SelfIncludingModelMessage("B")));
  SolvePeriod = 3;
  EXPECT_EQ(SolveModel(*a), SolveResult::IterationLimit);
  EXPECT_EQ(SolveModel(*c), SolveResult::IterationLimit);
  ComputeModel(*c, false);
  EXPECT_EQ(Var("Y")->ValueAt(3), 0.0);
  EXPECT_EQ(Var("W")->ValueAt(3), 0.0);  // C needs B, so none of it is solved
  // The four lines come from initialising C, solving A, solving C and computing C, in that order.
  // Computing covers a whole sample but still adds one line, so the refusal happens before the
  // loop over the periods.
  EXPECT_THAT(host.StatusLines, ElementsAre("***** " + SelfIncludingModelMessage("B"),  // initialisation
                                                 "***** " + SelfIncludingModelMessage("A"),
                                                 "***** " + SelfIncludingModelMessage("B"),
                                                 "***** " + SelfIncludingModelMessage("B")));
  // Once the cycle is broken, both solve.
  Lists().Delete(a->EquationsNode->Child(1));
  // Only A's link to B was removed, and C solves without being initialised again, so the cycle
  // check looks at the current member lists and does not remember an earlier refusal.
  EXPECT_EQ(SolveModel(*c), SolveResult::Converged);
  EXPECT_EQ(Var("Y")->ValueAt(3), 1.0);
  EXPECT_EQ(Var("W")->ValueAt(3), 2.0);
}

// ---- optimised sub-models --------------------------------------------------------------

TEST_F(ModelTest, OptimisedSubModelsFindKnownMinimumAndMaximum) {
  LoadFixture("optimise.qx1");
  ModelObjectX* m = Mdl("OPTIM");
  // Objective 2 minimises and 1 maximises. A maximum is found by minimising the negated focus
  // variable, which is why Value ends at -10 for a P of 10 and must be negated by anyone who shows
  // it.
  ASSERT_EQ(Mdl("MINX")->Objective, 2);
  ASSERT_EQ(Mdl("MAXP")->Objective, 1);
  InitializeModel(*m);
  EXPECT_EQ(Var("X")->Role, VariableRole::Solved);
  EXPECT_EQ(Var("X1")->Role, VariableRole::Solved);
  ComputeModel(*m, false);
  for (int t = 2; t <= 10; ++t) {
    EXPECT_NEAR(Var("X")->ValueAt(t), 3.0, 1e-6) << t;
    EXPECT_NEAR(Var("F")->ValueAt(t), 2.0, 1e-6) << t;
    EXPECT_NEAR(Var("X1")->ValueAt(t), 1.0, 1e-6) << t;
    EXPECT_NEAR(Var("X2")->ValueAt(t), -2.0, 1e-6) << t;
    EXPECT_NEAR(Var("P")->ValueAt(t), 10.0, 1e-6) << t;
    EXPECT_NEAR(Var("Z")->ValueAt(t), 7.0, 1e-5) << t;
  }
  EXPECT_NEAR(Mdl("MINX")->Value, 2.0, 1e-9);    // the minimum
  EXPECT_NEAR(Mdl("MAXP")->Value, -10.0, 1e-9);  // minus the maximum
  EXPECT_EQ(StopIterations, 0);
}

TEST_F(ModelTest, ComputedModelMarkedForOptimisationOptimisesItself) {
  NewVar("F");
  NewVar("X", 10.0);
  auto* m = NewModel("SELFOPT", {NewEq("EQF", "F = sqr( X + 1 ) ;")});
  m->MinMode = 1;
  m->Objective = 2;
  m->FocusVariable = Var("F");
  AddListedVariable(*m, Var("X"));
  m->SampleMode = 1;
  m->SampleBegin = 2;
  m->SampleEnd = 4;
  InitializeModel(*m);
  ComputeModel(*m, false);
  // Here the computed model itself is the optimised one, with no parent. The square of X + 1 is
  // smallest at X = -1, and each of the three periods starts its search from 10.
  for (int t = 2; t <= 4; ++t) EXPECT_NEAR(Var("X")->ValueAt(t), -1.0, 1e-6) << t;
}

TEST_F(ModelTest, Solve3ResultAndValue) {
  NewVar("F");
  NewVar("X", 0.0);
  auto* m = NewModel("OPT", {NewEq("EQF", "F = sqr( X - 3 ) + 2 ;")});
  m->MinMode = 1;
  m->Objective = 2;
  m->FocusVariable = Var("F");
  AddListedVariable(*m, Var("X"));
  InitializeModel(*m);
  SolvePeriod = 3;
  // solve3 compares its optimum with the Value left by the previous call: 2 is returned when it
  // improves and 1 when it does not. Starting at 1000, the first call finds 2 and improves; the
  // second finds 2 again and does not.
  m->Value = 1000.0;
  EXPECT_EQ(solve3(Var("F"), m->VariablesNode, *m, 2), 2);  // improves on the previous value
  EXPECT_NEAR(m->Value, 2.0, 1e-9);
  EXPECT_NEAR(Var("X")->ValueAt(3), 3.0, 1e-6);
  EXPECT_EQ(solve3(Var("F"), m->VariablesNode, *m, 2), 1);  // already there
}

TEST_F(ModelTest, UnboundedOptimisationStopsTheComputation) {
  NewVar("F");
  NewVar("X", 0.0);
  auto* sub = NewModel("RUN", {NewEq("EQF", "F = X ;")});
  sub->MinMode = 1;
  sub->Objective = 1;  // maximise X itself: no maximum
  sub->FocusVariable = Var("F");
  AddListedVariable(*sub, Var("X"));
  auto* m = NewModel("TOP", {sub});
  m->SampleMode = 1;
  m->SampleBegin = 2;
  m->SampleEnd = 8;
  InitializeModel(*m);
  ComputeModel(*m, false);
  // The optimiser raises the flag to 1, while the hosts above raise it to 2. Either value ends all
  // later solving, so period 8 keeps its 0, and period 2 must still hold a finite number rather
  // than an overflow.
  EXPECT_EQ(StopIterations, 1);
  EXPECT_EQ(Var("X")->ValueAt(8), 0.0);  // later periods return at once
  EXPECT_TRUE(std::isfinite(Var("X")->ValueAt(2)));
}

TEST_F(ModelTest, OptimisationWithoutANumberKeepsTheStartingValues) {
  NewVar("F");
  NewVar("X", 4.0);
  NewVar("A", std::numeric_limits<double>::infinity());
  // Infinity minus infinity is not a number, so F has no usable value whatever X is. X must return
  // to its starting 4 and Value must keep its 1000, or the next comparison would be made against a
  // meaningless number.
  auto* m = NewModel("NAN", {NewEq("EQF", "F = A - A + sqr( X - 3 ) ;")});
  SolvePeriod = 3;
  m->Value = 1000.0;
  AddListedVariable(*m, Var("X"));
  EXPECT_EQ(solve3(Var("F"), m->VariablesNode, *m, 2), 1);
  EXPECT_EQ(Var("X")->ValueAt(3), 4.0);
  EXPECT_EQ(m->Value, 1000.0);
  EXPECT_THAT(host.StatusLines,
              Contains("***** Model NAN: the optimisation gave no number; the starting values are kept."));
}

TEST_F(ModelTest, SubModelsThatCannotBeOptimisedAreRefused) {
  NewVar("F");
  auto* eq = NewEq("EQF", "F = 1 ;");
  std::vector<VariableObjectX*> many;
  // Eleven variables are one more than the ten that can be optimised. The starting value of 5 in
  // each lets the end of the test show that a refusal changes none of them.
  for (int i = 0; i < 11; ++i) many.push_back(NewVar("V" + std::to_string(i), 5.0));

  auto* none = NewModel("NONE", {eq});
  none->MinMode = 1;
  none->FocusVariable = Var("F");
  auto* tooMany = NewModel("MANY", {eq});
  tooMany->MinMode = 1;
  tooMany->FocusVariable = Var("F");
  for (auto* v : many) AddListedVariable(*tooMany, v);
  auto* noFocus = NewModel("NOFOCUS", {eq});
  noFocus->MinMode = 1;
  AddListedVariable(*noFocus, many[0]);

  SolvePeriod = 3;
  for (ModelObjectX* m : {none, tooMany, noFocus}) {
    host.StatusLines.clear();
    // A refusal returns the same 1 as an optimisation without improvement, so only the status line
    // tells them apart.
    EXPECT_EQ(solve3(m->FocusVariable, m->VariablesNode, *m, 2), 1) << m->ShortName;
    EXPECT_THAT(host.StatusLines, ElementsAre(HasSubstr(m->ShortName))) << m->ShortName;
  }
  for (auto* v : many) EXPECT_EQ(v->ValueAt(3), 5.0);
  // The lines are cleared for each model in the loop, so only the message for NOFOCUS, the last
  // one, is left. Its arguments are the name, the number of listed variables and whether there is
  // a focus variable.
  EXPECT_THAT(host.StatusLines, ElementsAre("***** " + OptimisationRefusedMessage("NOFOCUS", 1, false)));
  EXPECT_EQ(OptimisationRefusedMessage("MANY", 11, true), "Model MANY lists 11 variables; 1 to 10 can be optimised.");
}

}  // namespace
}  // namespace qx::engine::testing
