// Evaluation of equations at SolvePeriod: the operators and functions, the
// substitutes for undefined arithmetic with their messages, damping, the
// convergence test, "E(" and "F(", and faulty equations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/equation.h"
#include "engine/log_switch.h"
#include "engine/model.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "engine_fixture.h"

namespace qx::engine::testing {
namespace {

// Lies in the middle of the ten observations, so small lags in both directions stay inside the
// sample and larger ones leave it.
constexpr int kPeriod = 5;

// Keeps what an evaluation sends to the solve trace: the operand of an undefined operation under
// its error name, and the equation's name paired with its left-hand variable. The other calls are
// ignored.
class RecordingSolveTrace : public SolveTraceHost {
 public:
  std::vector<std::pair<std::string, std::string>> Named;
  void Text(const char*) override {}
  std::vector<std::pair<std::string, double>> Errors;
  void NamedString(const char* name, const std::string& value) override { Named.emplace_back(name, value); }
  void NamedError(const char* name, double value) override { Errors.emplace_back(name, value); }
  void CheckpointText(const char*, const std::string&) override {}
  void CheckpointInt(const char*, std::int32_t) override {}
};

// Gives the tests four variables in a ten-period sample and two helpers. Equation builds a checked
// equation from text, and Eval solves one right-hand side for given A and B and returns the new Y.
class EqEvalTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Must come before the values are stored, because SetValue ignores observations outside the
    // series.
    Nobs = 10;
    y = AddVariable("Y");
    a = AddVariable("A");
    b = AddVariable("B");
    x = AddVariable("X");
    // A range this wide keeps damping out of the way, even for the substitute value 100000. Tests
    // of damping narrow it themselves.
    y->Minimum = -1e9;
    y->Maximum = 1e9;
    // X holds 100 plus the period, so a result tells which period was read: 104 is period 4.
    for (int t = 1; t <= 10; ++t) x->SetValue(t, 100.0 + t);
    SolvePeriod = kPeriod;
    SetSolveTraceHost(&trace);
  }
  void TearDown() override {
    // The engine was given a pointer to a member of this fixture, so it is withdrawn before that
    // member is destroyed.
    SetSolveTraceHost(nullptr);
    EngineTest::TearDown();
  }

  // An equation read from its text and checked.
  EquationObjectX* Equation(const std::string& text) {
    auto* eq = new EquationObjectX();
    // The record is the equation's name, a file name, the equation text and two empty lines.
    ReadInto(*eq, "EQ1\r\nEQS.TXT\r\n" + text + "\r\n\r\n\r\n");
    std::string msg;
    // The result is not checked here, since tests of faulty equations use this helper too.
    eq->BuildEvaluationChain(msg);
    return eq;
  }

  // Y after solving "Y = <rhs> ;" with A and B at the current period.
  double Eval(const std::string& rhs, double av, double bv) {
    a->SetValue(kPeriod, av);
    b->SetValue(kPeriod, bv);
    // Starts from a known old value, because damping and the convergence test both use it.
    y->SetValue(kPeriod, 0.0);
    EquationObjectX* eq = Equation("Y = " + rhs + " ;");
    EXPECT_TRUE(eq->IsSolvable()) << rhs;
    host.LogLines.clear();  // what reading logged
    eq->Solve();
    // Solving stores the result twice, in the equation and in the left-hand variable's series, and
    // the two must agree.
    EXPECT_EQ(eq->Value, y->ValueAt(kPeriod));
    return y->ValueAt(kPeriod);
  }

  RecordingSolveTrace trace;
  VariableObjectX *y = nullptr, *a = nullptr, *b = nullptr, *x = nullptr;
};

// The longer cases fix precedence and grouping. A ** B ** 2 is (2 ** 3) ** 2 = 64 and not 2 ** 9 =
// 512. In A + B *min* 4 the sum comes first, so the smaller of 5 and 4 is 4.
TEST_F(EqEvalTest, OperatorsAndFunctions) {
  struct Case {
    const char* rhs;
    double a, b, expected;
  } cases[] = {
      {"A + B", 2, 3, 5},
      {"A - B", 2, 3, -1},
      {"A * B", 2, 3, 6},
      {"A / B", 6, 3, 2},
      {"A ** B", 2, 3, 8},
      {"A *min* B", 2, 3, 2},
      {"A *min* B", 3, 2, 2},
      {"A *max* B", 2, 3, 3},
      {"A *max* B", 3, 2, 3},
      {"neg( A )", 2, 0, -2},
      {"abs( A )", -2, 0, 2},
      {"log( A )", std::exp(1.0), 0, 1},
      {"exp( A )", 1, 0, std::exp(1.0)},
      {"sqrt( A )", 9, 0, 3},
      {"sqr( A )", -3, 0, 9},
      {"A + B * $C[2]", 2, 3, 8},
      {"( A + B ) * $C[2]", 2, 3, 10},
      {"A - B - $C[1]", 5, 3, 1},
      {"A ** B ** $C[2]", 2, 3, 64},
      {"A + B *min* $C[4]", 2, 3, 4},
      {"A / ( B - $C[1] ) * $C[3]", 8, 3, 12},
      {"exp( neg( A ) )", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rhs);
    EXPECT_NEAR(Eval(c.rhs, c.a, c.b), c.expected, 1e-12);
  }
  // Eval clears only the log lines, so this covers the whole table: no defined operation may leave
  // a message.
  EXPECT_TRUE(host.StatusLines.empty());
}

// The cases sit close to the limits. A divisor of 1e-6 counts as zero, while 2e-5 still divides to
// 50000. An exponent of 100 is already replaced, as is exp of 100 or -100, but -99.9 is computed.
// A tiny negative divisor gives the same positive 100000 as a positive one.
TEST_F(EqEvalTest, UndefinedArithmeticGivesSubstitutesAndMessages) {
  struct Case {
    const char* rhs;
    double a, b, expected;
    const char* solutionLog;  // "" when the operation is defined
    const char* logLine;
    const char* traceName;    // "" when nothing goes to the solve trace
    double traceValue;        // sent as an error with the name
  } cases[] = {
      {"A / B", 1, 1e-6, 100000, "** ZERO DIVIDE **", "DIVIDE BY ZERO ", "", 0},
      {"A / B", 1, -1e-6, 100000, "** ZERO DIVIDE **", "DIVIDE BY ZERO ", "", 0},
      {"A / B", 1, 2e-5, 50000, "", "", "", 0},
      {"A ** B", 1e-6, 2, 0, "** EXPONENTIATION, EXPONENT > 100 **", "EXPONENTIATION, EXPONENT > 100 ",
       "EXPONENTIATION, EXPONENT", 2},
      {"A ** B", 2, 100, 0, "** EXPONENTIATION, EXPONENT > 100 **", "EXPONENTIATION, EXPONENT > 100 ",
       "EXPONENTIATION, EXPONENT", 100},
      {"A ** B", -2, 2, 0, "** EXPONENTIATION, NONPOSITIVE BASE **", "EXPONENTIATION, NONPOSITIVE BASE ",
       "EXPONENTIATION, NONPOSITIVE BASE", -2},
      {"A ** B", 0, 2, 0, "** EXPONENTIATION, NONPOSITIVE BASE **", "EXPONENTIATION, NONPOSITIVE BASE ",
       "EXPONENTIATION, NONPOSITIVE BASE", 0},
      {"log( A )", 0, 0, -14, "** LOG OF ZERO OR NEGATIVE NUMBER **", "LOG OF ZERO OR NEGATIVE NUMBER ",
       "LOG argument <= 0", 0},
      {"log( A )", 1e-5, 0, -14, "** LOG OF ZERO OR NEGATIVE NUMBER **", "LOG OF ZERO OR NEGATIVE NUMBER ",
       "LOG argument <= 0", 1E-5},
      {"exp( A )", 100, 0, 100000, "** EXP OF NUMBER OVER 100 **", "EXP OF NUMBER OVER 100 ", "EXP OF NUMBER OVER 100",
       100},
      {"exp( A )", -100, 0, 100000, "** EXP OF NUMBER OVER 100 **", "EXP OF NUMBER OVER 100 ", "EXP OF NUMBER OVER 100",
       -100},
      {"exp( A )", -99.9, 0, std::exp(-99.9), "", "", "", 0},
      {"sqrt( A )", -1, 0, 0, "** SQRT OF NEGATIVE NUMBER **", "SQRT OF NEGATIVE NUMBER ", "SQRT OF NEGATIVE NUMBER",
       -1},
      {"sqrt( A )", 0, 0, 0, "", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rhs) + " with " + std::to_string(c.a) + ", " + std::to_string(c.b));
    // Eval empties only the log lines, so the status lines and the trace of the previous case have
    // to be cleared here.
    host.StatusLines.clear();
    trace.Named.clear();
    trace.Errors.clear();
    EXPECT_NEAR(Eval(c.rhs, c.a, c.b), c.expected, 1e-9);
    if (*c.solutionLog) {
      // Each event is reported once to the status lines, in asterisks, and once to the log, as
      // plain text with a trailing blank.
      EXPECT_EQ(host.StatusLines, std::vector<std::string>{c.solutionLog});
      EXPECT_EQ(host.LogLines, std::vector<std::string>{c.logLine});
    } else {
      EXPECT_TRUE(host.StatusLines.empty());
      EXPECT_TRUE(host.LogLines.empty());
    }
    if (*c.traceName) {
      using Named = std::vector<std::pair<std::string, std::string>>;
      using Errors = std::vector<std::pair<std::string, double>>;
      // The trace gets the operand named by the message: the exponent B for the exponent cases,
      // the base A for a nonpositive base. A division by zero sends nothing to the trace.
      EXPECT_EQ(trace.Errors, (Errors{{c.traceName, c.traceValue}}));
      EXPECT_EQ(trace.Named, (Named{{"EQ1", "Y"}}));
    } else {
      EXPECT_TRUE(trace.Errors.empty());
      EXPECT_TRUE(trace.Named.empty());
    }
  }
}

// The log switch silences only the log. The substitute value and the status line do not depend on
// it.
TEST_F(EqEvalTest, MathErrorsAreOnlyLoggedWhenTheLogIsOn) {
  LogEnabled = false;
  EXPECT_EQ(Eval("A / B", 1, 0), 100000);
  EXPECT_TRUE(host.LogLines.empty());
  EXPECT_EQ(host.StatusLines, std::vector<std::string>{"** ZERO DIVIDE **"});
}

TEST_F(EqEvalTest, LagsReadTheirPeriodAndStayInsideTheSeries) {
  // At period 5 these read periods 4 and 7.
  EXPECT_EQ(Eval("X[-1] + X[2]", 0, 0), 104 + 107);
  // Observations beyond either end read the nearest one, however far the lag.
  EXPECT_EQ(Eval("X[-9]", 0, 0), 101);
  // Adding such a lag to the period in 32 bits would overflow, so the limits must hold for the
  // extreme lags as well. The first reads period 10 and the second period 1.
  EXPECT_EQ(Eval("X[2147483647] + X[-2147483648]", 0, 0), 110 + 101);
  SolvePeriod = 10;
  EquationObjectX* eq = Equation("Y = X[3] ;");
  eq->Solve();
  // Period 10 with a lead of 3 would be 13, so the last observation, 110, is read.
  EXPECT_EQ(y->ValueAt(10), 110);
}

TEST_F(EqEvalTest, ExpectationReadsTheKeptValueAtTheCurrentPeriod) {
  x->SetSecondValue(kPeriod, 7.0);
  // A different value one period back, so that a lag inside "E(" being applied would show. The
  // lagged case below still gives 7.
  x->SetSecondValue(kPeriod - 1, -1.0);
  EXPECT_EQ(Eval("E( X )", 0, 0), 7.0);
  EXPECT_EQ(Eval("E( X[-1] )", 0, 0), 7.0);
  EXPECT_EQ(Eval("E( X ) + $C[1]", 0, 0), 8.0);
}

// "F(" has no value and leaves its argument in place.
TEST_F(EqEvalTest, FutureExpectationYieldsNothing) {
  // With A = 2 and B = 3 the sum gives 3 and not 5, and the product gives 0, so "F(" counts as 0
  // in both and its argument does not reach the result.
  EXPECT_EQ(Eval("F( A )", 2, 3), 0.0);
  EXPECT_EQ(Eval("F( A ) + B", 2, 3), 3.0);
  EXPECT_EQ(Eval("A * F( B )", 2, 3), 0.0);
}

TEST_F(EqEvalTest, DampingAppliesOutsideTheRangeAndStaysOn) {
  y->Minimum = -10;
  y->Maximum = 10;
  // The number behind the semicolon is the equation's damping, the share of the old value that is
  // kept.
  EquationObjectX* eq = Equation("Y = A ; 0.5");
  ASSERT_EQ(eq->Damping, 0.5);

  y->SetValue(kPeriod, 8);
  a->SetValue(kPeriod, 12);
  // 12 lies above the maximum of 10, which switches damping on. The return value 2 means not
  // converged, since 12 is far from the old 8.
  EXPECT_EQ(eq->Solve(), 2);
  EXPECT_EQ(y->ValueAt(kPeriod), 10);  // 0.5 * 8 + 0.5 * 12
  EXPECT_EQ(y->Value, 10);
  EXPECT_EQ(eq->Damped, 1);
  EXPECT_EQ(eq->EffectiveDamping, 0.5);

  // Back inside the range it still damps until the solver clears the flag.
  a->SetValue(kPeriod, 9);
  eq->Solve();
  // The old value is 10 and the new one 9, so half of each gives 9.5. Without the Damped flag, as
  // two lines further on, 9 is stored unchanged.
  EXPECT_EQ(y->ValueAt(kPeriod), 9.5);
  eq->Damped = 0;
  eq->Solve();
  EXPECT_EQ(y->ValueAt(kPeriod), 9);

  // Below the minimum too.
  y->SetValue(kPeriod, -8);
  a->SetValue(kPeriod, -12);
  eq->Damped = 0;
  eq->Solve();
  // Half of -8 plus half of -12.
  EXPECT_EQ(y->ValueAt(kPeriod), -10);
}

// The model's damping acts although 8 is well inside the range of Y, and it brings the equation's
// damping in with it. Alone it moves Y half of the way, to 4; with the equation's 0.5 a quarter of
// the way, to 2.
TEST_F(EqEvalTest, ModelDampingCombinesWithTheEquations) {
  auto* model = new ModelObjectX();
  model->Damping = 0.5;
  CurrentModel = model;
  struct Case {
    const char* equation;
    double expected;  // from old 0 towards 8
  } cases[] = {
      {"Y = A ;", 4},         // the model's damping alone
      {"Y = A ; 0.5", 2},     // both
      {"Y = A ; 0.9995", 4},  // an equation damping above 0.999 counts as none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equation);
    EquationObjectX* eq = Equation(c.equation);
    // The expected values assume an old value of 0, so the result of the previous case has to be
    // overwritten.
    y->SetValue(kPeriod, 0);
    a->SetValue(kPeriod, 8);
    eq->Solve();
    EXPECT_EQ(y->ValueAt(kPeriod), c.expected);
  }
}

// The test compares the undamped new value with the old one.
TEST_F(EqEvalTest, ConvergenceUsesTheUndampedValue) {
  struct Case {
    double old, rhs, crit;
    int result;
  } cases[] = {
      {8, 8.000001, 1e-5, 1},
      {8, 8.00002, 1e-5, 2},
      {8, 8.000001, 1e-7, 2},
      {10, 10.000004, 1e-5, 1},  // above the maximum: stored damped, converged on the raw value
      {8, 12, 1e-5, 2},
  };
  y->Minimum = -10;
  y->Maximum = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rhs);
    EquationObjectX* eq = Equation("Y = A ; 0.5");
    eq->CgtCrit = c.crit;
    y->SetValue(kPeriod, c.old);
    a->SetValue(kPeriod, c.rhs);
    EXPECT_EQ(eq->Solve(), c.result);
  }
}

// A faulty equation changes nothing, returns 2 like one that has not converged, and writes its
// reason to the status lines only once per check, however often it is solved.
TEST_F(EqEvalTest, FaultyEquationsAreReportedOnceAndSkipped) {
  struct Case {
    const char* text;
    const char* report;
  } cases[] = {
      {"Y = Q ;", "Unrecognized token in equation."},
      {";", "Syntax error in equation."},
      {"Y = A + B", "END OF STACK REACHED WITHOUT FINDING SEMICOLON."},
      {"Y = A + * B ;", "Syntax error in equation."},
      {"$C[1] = A ;", "Syntax error in equation."},
      // "-" would find no left operand of its own: the check refuses it.
      {"Y = - A ;", "Syntax error in equation."},
      {"Y = -0.5 * A ;", "Syntax error in equation."},
      {"Y = 0.5 * A + -1 ;", "Syntax error in equation."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host.StatusLines.clear();
    // Differs from anything these equations could give with A = 1, so a Y that is still 3 shows
    // that nothing was stored.
    y->SetValue(kPeriod, 3);
    a->SetValue(kPeriod, 1);
    EquationObjectX* eq = Equation(c.text);
    EXPECT_EQ(eq->Solve(), 2);
    EXPECT_EQ(eq->Solve(), 2);
    EXPECT_EQ(y->ValueAt(kPeriod), 3);
    EXPECT_EQ(host.StatusLines,
              std::vector<std::string>{std::string(c.report) + "  Equation EQ1 is not solved."});
    // A new check arms the report again.
    std::string msg;
    eq->BuildEvaluationChain(msg);
    eq->Solve();
    // The count goes from one to two: the repeated solves above added nothing, the solve after the
    // new check did.
    EXPECT_EQ(host.StatusLines.size(), 2u);
  }
  EXPECT_TRUE(host.FatalErrors.empty());

  // A chain that breaks while it is evaluated (its tokens changed after the
  // check; the lag makes period 5 one the walk evaluates) is reported in the
  // solution log and the log, and left out until the next check.
  host.LogLines.clear();
  host.StatusLines.clear();
  EquationObjectX* changed = Equation("Y = A[-5] - B ;");
  ASSERT_TRUE(changed->IsSolvable());
  // Token 4 is the minus sign: Y, =, A[-5], -, B and the semicolon are tokens 1 to 6. The chain is
  // not rebuilt, so the walk meets a code that the check never accepted there.
  changed->Tokens[4].Code = TokLeftParen;
  host.LogLines.clear();
  // Three solves, but the expected lines below appear once, since the first failure takes the
  // equation out.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(changed->Solve(), 2);
  EXPECT_EQ(host.LogLines, (std::vector<std::string>{"6 ILLEGAL OPERAND IN STACK AT EXECUTION TIME.",
                                                     "***** ILLEGAL OPERAND IN STACK AT EXECUTION TIME.",
                                                     "***** Equation EQ1 is not solved."}));
  EXPECT_EQ(host.StatusLines, std::vector<std::string>{
                                  "ILLEGAL OPERAND IN STACK AT EXECUTION TIME.  Equation EQ1 is not solved."});
  // The failure during evaluation is remembered in the equation itself, so it no longer counts as
  // solvable.
  EXPECT_FALSE(changed->IsSolvable());
  EXPECT_EQ(y->ValueAt(kPeriod), 3);

  // Tokens that were never checked have no chain.
  host.StatusLines.clear();
  auto* unchecked = new EquationObjectX();
  // The report names the equation, so it needs a name although it has no text.
  unchecked->ShortName = "EQ2";
  EXPECT_EQ(unchecked->Solve(), 2);
  EXPECT_EQ(host.StatusLines,
            std::vector<std::string>{"END OF STACK REACHED WITHOUT FINDING SEMICOLON.  Equation EQ2 is not solved."});
}

// Freeing a variable also clears the tokens that refer to it, so that an equation does not keep a
// pointer to a deleted object. It becomes unsolvable at once, without a new check.
TEST_F(EqEvalTest, FreeingAVariableLeavesTheEquationFaulty) {
  EquationObjectX* eq = Equation("Y = A + B ;");
  ASSERT_TRUE(eq->IsSolvable());
  ASSERT_TRUE(FreeObject(b));
  EXPECT_FALSE(eq->IsSolvable());
  // Token 5 is B, behind Y, =, A and +.
  EXPECT_EQ(eq->Tokens[5].Code, TokUnknown);
  EXPECT_EQ(eq->Tokens[5].Variable, nullptr);
  EXPECT_EQ(eq->Solve(), 2);
  EXPECT_EQ(host.StatusLines,
            std::vector<std::string>{"Unrecognized token in equation.  Equation EQ1 is not solved."});
}

TEST_F(EqEvalTest, PeriodsOutsideTheSampleAreNotSolved) {
  EquationObjectX* eq = Equation("Y = A + $C[1] ;");
  // The sample is 1 to 10, so these are just below it, negative and just above it. A sound
  // equation asked for such a period returns 2 and reports nothing, unlike a faulty one.
  for (int p : {0, -3, 11}) {
    SolvePeriod = p;
    EXPECT_EQ(eq->Solve(), 2);
  }
  EXPECT_TRUE(host.StatusLines.empty());
}

// Compute takes its periods from the current model and solves from FirstPeriod to LastPeriod, both
// included.
TEST_F(EqEvalTest, ComputeSolvesTheCurrentModelsSample) {
  EquationObjectX* eq = Equation("Y = X[-1] * $C[2] ;");
  eq->Compute(false);  // no current model: nothing to do
  EXPECT_EQ(y->ValueAt(3), 0);

  auto* model = new ModelObjectX();
  model->FirstPeriod = 2;
  model->LastPeriod = 4;
  CurrentModel = model;
  eq->Compute(false);
  EXPECT_EQ(y->ValueAt(1), 0);
  // Period 2 reads X at period 1, twice 101. Period 4 reads period 3, twice 103. Periods 1 and 5
  // lie outside the model's sample and stay 0.
  EXPECT_EQ(y->ValueAt(2), 202);
  EXPECT_EQ(y->ValueAt(4), 206);
  EXPECT_EQ(y->ValueAt(5), 0);
}

TEST_F(EqEvalTest, InitializeMarksTheEquationAndItsLeftHandSide) {
  EquationObjectX* eq = Equation("Y = A ;");
  EquationObjectX* other = Equation("A = B ;");
  EnterObject(eq);
  EnterObject(other);
  auto* model = new ModelObjectX();
  EnterObject(model);
  // Everything except the equation under test starts marked, so the zeros expected at the end show
  // that Initialize clears old marks before it sets its own.
  for (BasicObject* o : std::vector<BasicObject*>{a, b, x, y, model, other}) o->Marked = 1;
  eq->Initialize();
  EXPECT_EQ(eq->Marked, 1);
  EXPECT_EQ(y->Marked, 1);
  // A stands on the right of this equation and on the left of the other one. It is not marked, so
  // only the equation's own left-hand side counts.
  for (BasicObject* o : std::vector<BasicObject*>{a, b, x, model, other}) EXPECT_EQ(o->Marked, 0);
}

}  // namespace
}  // namespace qx::engine::testing
