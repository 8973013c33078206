// The compiled steps of an equation against the chain walk: the same value to
// the last bit and the same undefined-arithmetic reports in the same order,
// over operators, functions, lags, "E(" and "F("; which chains become a
// plain sum; and the steps dropped or kept valid when the tokens, the
// variables or the series change.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/equation.h"
#include "engine/model.h"
#include "engine/periods.h"
#include "engine_fixture.h"

namespace qx::engine::testing {
namespace {

// Reads operands as the equation does (within the series) and records the
// undefined arithmetic met on the way.
struct RecordingReader {
  std::int32_t period;
  std::vector<std::pair<engine::MathError, double>> errors;

  static std::int32_t Bounded(std::int64_t t) {
    if (t > Nobs) t = Nobs;
    if (t < 1) t = 1;
    return static_cast<std::int32_t>(t);
  }
  double Current(const TEquationToken& tok) const {
    return tok.Variable->ValueAt(Bounded(static_cast<std::int64_t>(period) + tok.Lag));
  }
  double Kept(const TEquationToken& tok) const { return tok.Variable->SecondValueAt(Bounded(period)); }
  void MathError(engine::MathError err, double arg) { errors.emplace_back(err, arg); }
};

class EqProgramTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Nobs = 12;
    y = AddVariable("Y");
    a = AddVariable("A");
    b = AddVariable("B");
    c = AddVariable("C");
    for (VariableObjectX* v : {y, a, b, c}) {
      v->Minimum = -1e9;
      v->Maximum = 1e9;
    }
  }

  EquationObjectX* Equation(const std::string& text) {
    auto* eq = new EquationObjectX();
    ReadInto(*eq, "EQ" + std::to_string(++count) + "\r\nEQS.TXT\r\n" + text + "\r\n\r\n\r\n");
    std::string msg;
    eq->BuildEvaluationChain(msg);
    return eq;
  }

  // Values with a bit of everything: negatives, zeros, tiny and large ones.
  void Fill(int seed) {
    static const double pool[] = {2.5, -1.25, 0.0, 1e-6, 3.0, 0.7, -4.0, 150.0, 1e-5, 2.0, -0.3, 11.0};
    int k = seed;
    for (VariableObjectX* v : {y, a, b, c})
      for (int t = 1; t <= Nobs; ++t) {
        v->SetValue(t, pool[k++ % 12]);
        v->SetSecondValue(t, pool[(k * 7) % 12] * 0.5);
      }
  }

  int count = 0;
  VariableObjectX *y = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST_F(EqProgramTest, StepsGiveTheWalksValuesAndReports) {
  const char* texts[] = {
      "Y = A + B * C ;",
      "Y = A - B - C ;",
      "Y = A ** B ** C ;",
      "Y = A + B *min* C ;",
      "Y = A *max* B - C *min* A ;",
      "Y = ( A - B ) / C ;",
      "Y = A / B + B / $C[0.000001] ;",
      "Y = log( A - B ) + exp( C * $C[40] ) ;",
      "Y = sqrt( neg( A ) ) + abs( B ) + sqr( C ) ;",
      "Y = $C[0.3] * A[-1] + $C[0.2] * B - $C[1.5] + C[1] - $C[2] * A + B ;",
      "Y = $C[2] * A * B + $C[3] / C ;",
      "Y = A ** $C[2] + $C[-2] ** $C[2] + B ** C[-2] ;",
      "Y = E( A ) + E( B[-1] ) * E( $C[2] ) - E( A + B ) ;",
      "Y = E( $C[3] * A ) + E( sqr( B ) ) ;",
      "Y = A + F( B ) ;",
      "Y = F( A ) * B + C ;",
      "Y = A - $C[0.5] * B *max* C / $C[4] ;",
      "Y = ( ( A ) ) + ( $C[1] * ( B + C ) ) ;",
      "Y = A / $C[0] + B - $C[2] * C *min* $C[1] ;",
      "Y = log( $C[0.5] * A ) - exp( B ) ** $C[0.5] ;",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EquationObjectX* eq = Equation(text);
    ASSERT_TRUE(eq->IsSolvable());
    ASSERT_TRUE(eq->Program().Ready());
    for (int seed = 0; seed < 12; ++seed) {
      Fill(seed);
      for (std::int32_t p = 3; p <= 11; ++p) {
        ASSERT_TRUE(eq->Program().Covers(p, Nobs)) << p;
        RecordingReader walked{p, {}}, stepped{p, {}};
        const ChainValue cv = EvaluateChain(eq->Tokens.data(), walked);
        ASSERT_EQ(cv.Fault, ChainFault::None);
        const double v = eq->Program().Run(p, stepped);
        EXPECT_EQ(Bits(v), Bits(cv.Value)) << "seed " << seed << " period " << p << ": " << v << " " << cv.Value;
        ASSERT_EQ(stepped.errors.size(), walked.errors.size()) << seed << " " << p;
        for (std::size_t i = 0; i < walked.errors.size(); ++i) {
          EXPECT_EQ(stepped.errors[i].first, walked.errors[i].first);
          EXPECT_EQ(Bits(stepped.errors[i].second), Bits(walked.errors[i].second));
        }
      }
    }
  }
}

TEST_F(EqProgramTest, PlainSumsBecomeTerms) {
  struct Case {
    const char* text;
    int terms;  // 0: run as steps
  } cases[] = {
      {"Y = $C[0.5] * A[-1] + $C[0.2] * B + $C[1] ;", 3},
      {"Y = A - B + $C[2] - $C[3] * C ;", 4},
      {"Y = A ;", 1},
      {"Y = $C[7] ;", 1},
      {"Y = A * B + C ;", 0},              // a product of two variables
      {"Y = A * $C[0.5] + C ;", 0},        // the number stands right
      {"Y = A + ( B + C ) ;", 0},          // the sum does not run from the left
      {"Y = A + B + C + A + B + C + A + B + C ;", 0},  // longer than the terms kept in place
      {"Y = log( A ) + B ;", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EquationObjectX* eq = Equation(k.text);
    ASSERT_TRUE(eq->Program().Ready());
    EXPECT_EQ(eq->Program().TermCount(), k.terms);
  }
}

TEST_F(EqProgramTest, ChainsTheStepsCannotTakeAreWalked) {
  Fill(1);
  // "-" would find no left operand of its own: the check refuses the
  // equation, so the steps are never built for it.
  EquationObjectX* eq = Equation("Y = - A ;");
  EXPECT_FALSE(eq->IsSolvable());
  EXPECT_FALSE(eq->Program().Ready());
  SolvePeriod = 5;
  EXPECT_EQ(eq->Solve(), 2);
  // Faulty equations have no steps.
  EXPECT_FALSE(Equation("Y = A + QQ ;")->Program().Ready());
  EXPECT_FALSE(Equation("Y = A + B")->Program().Ready());
}

TEST_F(EqProgramTest, ReadsAtTheEdgesOfTheSeriesAreWalked) {
  EquationObjectX* eq = Equation("Y = A[-2] + A[1] ;");
  ASSERT_TRUE(eq->Program().Ready());
  for (int t = 1; t <= Nobs; ++t) a->SetValue(t, t * 10.0);
  // Periods whose reads leave 1..Nobs: the walk reads the nearest observation.
  struct Case {
    std::int32_t period;
    bool covered;
    double expected;
  } cases[] = {{1, false, 10 + 20}, {2, false, 10 + 30}, {3, true, 10 + 40}, {11, true, 90 + 120}, {12, false, 100 + 120}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.period);
    EXPECT_EQ(eq->Program().Covers(k.period, Nobs), k.covered);
    SolvePeriod = k.period;
    eq->Solve();
    EXPECT_EQ(y->ValueAt(k.period), k.expected);
  }
}

TEST_F(EqProgramTest, StepsFollowTheSeriesWhenNobsGrows) {
  EquationObjectX* eq = Equation("Y = $C[2] * A[-1] + B ;");
  ASSERT_EQ(eq->Program().TermCount(), 2);
  const double* before = a->Values.data();
  Nobs = 4000;  // every series grows, and moves
  ASSERT_NE(a->Values.data(), before);
  a->SetValue(3999, 4.0);
  b->SetValue(4000, 1.0);
  SolvePeriod = 4000;
  EXPECT_FALSE(eq->Program().Covers(4000, Nobs));  // bounds from before
  eq->Solve();
  EXPECT_EQ(y->ValueAt(4000), 9.0);
  EXPECT_TRUE(eq->Program().Covers(4000, Nobs));  // taken again
  // A lower Nobs leaves the series as they are and bounds the reads again.
  Nobs = 20;
  EXPECT_FALSE(eq->Program().Covers(4000, Nobs));
  EXPECT_TRUE(eq->Program().Covers(20, Nobs));
}

TEST_F(EqProgramTest, StepsAreDroppedWithWhatTheyRead) {
  Fill(2);
  SolvePeriod = 5;

  // Reading the record again.
  EquationObjectX* eq = Equation("Y = A + B ;");
  ASSERT_TRUE(eq->Program().Ready());
  ReadInto(*eq, "EQ1\r\nEQS.TXT\r\nY = A - B ;\r\n\r\n\r\n");
  EXPECT_FALSE(eq->Program().Ready());
  std::string msg;
  eq->BuildEvaluationChain(msg);
  eq->Solve();
  EXPECT_EQ(y->ValueAt(5), a->ValueAt(5) - b->ValueAt(5));

  // A token now names another variable, and the one the steps still read is
  // freed before the next check: the steps go with it.
  EquationObjectX* edited = Equation("Y = A + B ;");
  ASSERT_TRUE(edited->Program().RefersTo(*b));
  edited->Tokens[5].Variable = c;
  ASSERT_TRUE(FreeObject(b));
  b = nullptr;
  EXPECT_FALSE(edited->Program().Ready());
  EXPECT_TRUE(edited->IsSolvable());
  edited->Solve();  // walks the tokens as they are now
  EXPECT_EQ(y->ValueAt(5), a->ValueAt(5) + c->ValueAt(5));
  edited->BuildEvaluationChain(msg);
  EXPECT_TRUE(edited->Program().Ready());

  // Freeing the left-hand side.
  EquationObjectX* other = Equation("Y = A ;");
  ASSERT_TRUE(other->Program().Ready());
  ASSERT_TRUE(FreeObject(y));
  y = nullptr;
  EXPECT_FALSE(other->Program().Ready());
  EXPECT_FALSE(other->IsSolvable());
  EXPECT_EQ(other->Solve(), 2);
}

}  // namespace
}  // namespace qx::engine::testing
