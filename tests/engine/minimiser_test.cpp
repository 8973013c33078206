// The minimiser's numerics on plain functions whose optimum is known.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/log_switch.h"
#include "engine/minimiser.h"

namespace qx::engine {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Stands in for the program around the minimiser: it answers evaluations with a plain function and
// records each callback, so a test can assert on flags, counts and texts afterwards. Vectors are
// used from index 1, so x[0] plays no part in these functions.
class FunctionHost : public DfpHost {
 public:
  explicit FunctionHost(std::function<double(const DfpVector&)> f) : f_(std::move(f)) {}
  double Evaluate(const DfpVector& x, int n) override {
    last_n = n;
    return f_(x);
  }
  // Any nonzero value stops the run. Tests raise 2 themselves while the runaway guard raises 1, so
  // the final value tells who stopped the search.
  bool Stopped() override { return stop != 0; }
  void RaiseRunawayStop() override { stop = 1; }
  void ProcessMessages() override { ++pumps; }
  void Trace(const std::string& text) override { traces.push_back(text); }
  void SolveTrace(const std::string& text) override { solve_traces.push_back(text); }
  bool LogEnabled() override { return log_enabled; }
  void LogLine(const std::string& line) override { log.push_back(line); }

  int stop = 0;
  int pumps = 0;
  int last_n = 0;
  bool log_enabled = false;
  std::vector<std::string> traces, solve_traces, log;

 private:
  // The function is kept by value, but lambdas that capture by reference still need their locals
  // to live as long as the host.
  std::function<double(const DfpVector&)> f_;
};

TEST(MinimiserHelpers, SignOfTreatsZeroAsNegativeAndLargerOfPrefersFirstOnTies) {
  EXPECT_EQ(SignOf(3.0, 1.0), 3.0);
  EXPECT_EQ(SignOf(-3.0, 1.0), 3.0);
  // A zero second argument counts as negative here, whereas std::copysign(3.0, 0.0) gives +3.0;
  // the two are not interchangeable.
  EXPECT_EQ(SignOf(3.0, 0.0), -3.0);
  EXPECT_EQ(SignOf(3.0, -2.0), -3.0);
  EXPECT_EQ(LargerOf(2.0, 1.0), 2.0);
  EXPECT_EQ(LargerOf(1.0, 2.0), 2.0);
}

TEST(MinimiserLineSearch, FindsTheMinimumOfAParabolaFromTheCurrentValue) {
  // One variable: the line search along +1 from the current value.
  for (double start : {0.0, 10.0, -7.5, 3.0}) {
    FunctionHost host([](const DfpVector& x) { return (x[1] - 3.0) * (x[1] - 3.0) + 2.0; });
    DfpMinimiser m(host, 1);
    DfpVector p{}, xi{};
    p[1] = start;
    xi[1] = 1.0;
    // fret goes in as the value at p and comes out as the value at the point found, so it is
    // computed before the call.
    double fret = m.ObjectiveValue(p);
    m.LineMinimize(p, xi, 1, fret);
    EXPECT_NEAR(p[1], 3.0, 1e-6) << "start " << start;
    // The value can be held tighter than the position: near the minimum the error is squared, and
    // 1e-6 off in x[1] adds just 1e-12.
    EXPECT_NEAR(fret, 2.0, 1e-12);
    // xi enters as a direction and leaves as the displacement. From 10.0 it turns from +1 into -7,
    // so the sign may flip; from 3.0 it is 0.
    EXPECT_NEAR(xi[1], 3.0 - start, 1e-6) << "xi holds the step taken";
    EXPECT_EQ(host.stop, 0);
  }
}

TEST(MinimiserLineSearch, BrentReachesANonQuadraticMinimum) {
  // cosh(t - 2) has its minimum 1 at t = 2.
  FunctionHost host([](const DfpVector& x) { return std::cosh(x[1] - 2.0); });
  DfpMinimiser m(host, 1);
  DfpVector p{}, xi{};
  xi[1] = 1.0;
  // The function never falls below 1, so a fret still at 0 would fail the last check; the search
  // has to write its own value.
  double fret = 0;
  m.LineMinimize(p, xi, 1, fret);
  EXPECT_NEAR(p[1], 2.0, 1e-3);  // Brent's tolerance is 1e-4 relative
  // cosh(d) - 1 is about d * d / 2, so a position 1e-3 off costs about 5e-7, inside this bound.
  EXPECT_NEAR(fret, 1.0, 1e-6);
}

TEST(MinimiserLineSearch, UnboundedObjectiveTripsTheRunawayGuard) {
  FunctionHost host([](const DfpVector& x) { return -x[1]; });
  DfpMinimiser m(host, 1);
  DfpVector p{}, xi{};
  p[1] = 5.0;
  xi[1] = 1.0;
  // A deliberately false value, since the function is -5 at the starting point: finding 123.0
  // afterwards proves that fret was not written at all.
  double fret = 123.0;
  m.LineMinimize(p, xi, 1, fret);
  EXPECT_EQ(host.stop, 1);
  EXPECT_THAT(host.traces, Contains("MDLDFP Error 1000000"));
  EXPECT_THAT(host.traces, Contains("MDLDFP Error 100000000"));
  // The warning comes before the stop.
  auto first = std::find(host.traces.begin(), host.traces.end(), "MDLDFP Error 1000000");
  auto stop = std::find(host.traces.begin(), host.traces.end(), "MDLDFP Error 100000000");
  // Compares positions in the trace list. Had the warning not been found, first would be end() and
  // the comparison would fail.
  EXPECT_LT(first, stop);
  // Point, direction and value are left as they were.
  EXPECT_EQ(p[1], 5.0);
  EXPECT_EQ(xi[1], 1.0);
  EXPECT_EQ(fret, 123.0);
}

TEST(MinimiserLineSearch, FlatObjectiveIsBracketedWithoutRunaway) {
  // A function that does not depend on the variable, and one that levels out
  // downhill: both have a minimum; neither may stop the computation.
  std::vector<std::function<double(const DfpVector&)>> fs = {
      [](const DfpVector&) { return 4.0; },
      [](const DfpVector& x) { return std::max(-x[1], -5.0); },
  };
  for (auto& f : fs) {
    FunctionHost host(f);
    DfpMinimiser m(host, 1);
    DfpVector p{}, xi{};
    xi[1] = 1.0;
    double fret = 0;
    m.LineMinimize(p, xi, 1, fret);
    EXPECT_EQ(host.stop, 0);
    EXPECT_THAT(host.traces, Not(Contains("MDLDFP Error 100000000")));
    EXPECT_TRUE(std::isfinite(p[1]));
    // Exact equality is intended: fret has to be the function's value at the very point returned,
    // not an interpolated estimate. The second function levels out at -5 from x[1] = 5 on.
    EXPECT_EQ(fret, f(p));
  }
}

TEST(MinimiserLineSearch, RaisedStopFlagEndsTheBracketAtOnce) {
  int calls = 0;
  FunctionHost* hp = nullptr;
  FunctionHost host([&](const DfpVector& x) {
    ++calls;
    return -x[1];
  });
  hp = &host;
  // The flag is up before the search begins. The function falls without limit, so nothing but the
  // flag can end the bracketing after so few calls.
  host.stop = 2;
  DfpMinimiser m(*hp, 1);
  DfpVector p{}, xi{};
  xi[1] = 1.0;
  double fret = 7.0;
  m.LineMinimize(p, xi, 1, fret);
  EXPECT_EQ(calls, 3);  // the three starting points only
  EXPECT_EQ(fret, 7.0);
  EXPECT_EQ(p[1], 0.0);
  EXPECT_EQ(host.stop, 2);
}

// One problem with its known answer. start and optimum hold n values from index 0, while the
// minimiser's vectors begin at 1; hence the i - 1 in the loop below.
struct QuadCase {
  const char* name;
  int n;
  std::function<double(const DfpVector&)> f;
  std::vector<double> start;
  std::vector<double> optimum;
  double tolerance;
};

TEST(MinimiserQuasiNewton, ReachesKnownOptima) {
  const std::vector<QuadCase> cases = {
      {"cross-term quadratic", 2,
       [](const DfpVector& x) {
         // The product a * b couples the two variables, yet both partial derivatives, 2a + b and a
         // + 4b, vanish together only at a = b = 0, which is (1, -2) with value 5.
         const double a = x[1] - 1.0, b = x[2] + 2.0;
         return a * a + 2.0 * b * b + a * b + 5.0;
       },
       {0.0, 0.0}, {1.0, -2.0}, 1e-6},
      {"separable quadratic in four", 4,
       [](const DfpVector& x) {
         double s = 0;
         // The weight i gives each coordinate its own curvature, 2 to 8, so the steepest slope
         // does not point straight at the optimum.
         for (int i = 1; i <= 4; ++i) s += i * (x[i] - i) * (x[i] - i);
         return s;
       },
       {10.0, -3.0, 0.0, 1.0}, {1.0, 2.0, 3.0, 4.0}, 1e-6},
      {"smooth non-quadratic", 2,
       [](const DfpVector& x) { return std::cosh(x[1] - 1.0) + (x[2] + 0.5) * (x[2] + 0.5); },
       {-2.0, 3.0}, {1.0, -0.5}, 1e-3},
      {"ten variables", 10,
       [](const DfpVector& x) {
         double s = 0;
         for (int i = 1; i <= 10; ++i) s += (x[i] - 0.5 * i) * (x[i] - 0.5 * i);
         return s;
       },
       std::vector<double>(10, 0.0), {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5}, 1e-5},
  };
  for (const auto& c : cases) {
    FunctionHost host(c.f);
    DfpMinimiser m(host, c.n);
    DfpVector p{};
    for (int i = 1; i <= c.n; ++i) p[i] = c.start[i - 1];
    int iterations = 0;
    const double fret = m.QuasiNewtonMinimize(p, c.n, 1e-6, iterations);
    for (int i = 1; i <= c.n; ++i) EXPECT_NEAR(p[i], c.optimum[i - 1], c.tolerance) << c.name << " x" << i;
    EXPECT_NEAR(fret, c.f(p), 1e-12) << c.name;
    // Staying under the limit shows that the loop ended by itself and did not just run out of
    // iterations.
    EXPECT_LT(iterations, DfpMinimiser::kQuasiNewtonIterations) << c.name;
    EXPECT_EQ(host.stop, 0) << c.name;
    EXPECT_EQ(host.last_n, c.n);
    EXPECT_GE(host.pumps, iterations) << "messages are processed every iteration";
  }
}

TEST(MinimiserQuasiNewton, StopFlagRaisedByTheUserHaltsTheLoop) {
  // The lambda is written before the host exists, so it reaches the host through this pointer,
  // captured by reference. It must be set before the first evaluation.
  FunctionHost* hp = nullptr;
  int calls = 0;
  FunctionHost host([&](const DfpVector& x) {
    // The flag rises at the 20th evaluation, so the search must need at least that many; a quicker
    // search would end without the halt texts expected below.
    if (++calls == 20) hp->stop = 2;  // the user's signal arrives mid-search
    return (x[1] - 1) * (x[1] - 1) + (x[2] - 1) * (x[2] - 1);
  });
  hp = &host;
  DfpMinimiser m(host, 2);
  DfpVector p{};
  int iterations = 0;
  m.QuasiNewtonMinimize(p, 2, 1e-6, iterations);
  // ElementsAre allows exactly one solve trace. The two texts differ: the general trace ends with
  // a full stop.
  EXPECT_THAT(host.solve_traces, ElementsAre("DFP halted by StopIterations"));
  EXPECT_THAT(host.traces, Contains("DFP halted by StopIterations."));
  EXPECT_EQ(host.stop, 2);
}

TEST(MinimiserQuasiNewton, ObjectiveLevellingOutEndsWithoutRunaway) {
  // Downhill along the first direction the function reaches a floor where the
  // gradient vanishes: the search stops there instead of widening without end.
  FunctionHost host([](const DfpVector& x) { return std::max(x[1] + x[2], -10.0); });
  DfpMinimiser m(host, 2);
  DfpVector p{};
  int iterations = 0;
  const double fret = m.QuasiNewtonMinimize(p, 2, 1e-6, iterations);
  EXPECT_EQ(host.stop, 0);
  EXPECT_EQ(fret, -10.0);
  EXPECT_TRUE(std::isfinite(p[1]) && std::isfinite(p[2]));
}

TEST(MinimiserGradient, StepStaysUsableAtMinusOne) {
  // The relative step (1e-7 * (x + 1)) vanishes at -1; the gradient must
  // still be a number close to the true slope.
  FunctionHost host([](const DfpVector& x) { return 3.0 * x[1] - 2.0 * x[2] + x[2] * x[2]; });
  DfpMinimiser m(host, 2);
  // With the bare formula the step would be 0 at -1, 1e-19 at -1 + 1e-12 and 1e-14 at -0.9999999,
  // all too small beside the rounding of x. At 1e6 it is about 0.1.
  for (double v : {-1.0, -1.0 + 1e-12, -0.9999999, 0.0, 1e6}) {
    DfpVector x{}, g{};
    x[1] = v;
    x[2] = v;
    m.ForwardGradient(x, g);
    EXPECT_TRUE(std::isfinite(g[1]) && std::isfinite(g[2])) << v;
    EXPECT_NEAR(g[1], 3.0, 1e-3) << v;
    // A forward difference of x * x is off by the step itself, so the allowance grows with v: at
    // 1e6 it is 1000 on a slope of 1999998.
    EXPECT_NEAR(g[2], -2.0 + 2.0 * v, 1e-3 * std::max(1.0, std::fabs(v))) << v;
  }
}

TEST(MinimiserQuasiNewton, MinimumAtMinusOneIsFound) {
  FunctionHost host([](const DfpVector& x) {
    return (x[1] + 1) * (x[1] + 1) + 3 * (x[2] + 1) * (x[2] + 1) + 1;
  });
  DfpMinimiser m(host, 2);
  DfpVector p{};
  // At this start the slope in x[1] is zero too, while x[2] has slope 30, so the search must move
  // one coordinate and leave the other in place.
  p[1] = -1.0;  // one coordinate already at -1
  p[2] = 4.0;
  int iterations = 0;
  const double fret = m.QuasiNewtonMinimize(p, 2, 1e-6, iterations);
  EXPECT_NEAR(p[1], -1.0, 1e-6);
  EXPECT_NEAR(p[2], -1.0, 1e-6);
  EXPECT_NEAR(fret, 1.0, 1e-9);
}

TEST(MinimiserLog, WritesItsLinesOnlyWhenTheLogIsOn) {
  auto f = [](const DfpVector& x) { return (x[1] - 2) * (x[1] - 2) + (x[2] - 1) * (x[2] - 1); };
  FunctionHost quiet(f);
  {
    DfpMinimiser m(quiet, 2);
    DfpVector p{};
    int it = 0;
    m.QuasiNewtonMinimize(p, 2, 1e-6, it);
  }
  EXPECT_TRUE(quiet.log.empty());
  // Guards against a vacuous pass: the quiet run must have left a trace or pumped messages, so its
  // empty log comes from the switch.
  EXPECT_FALSE(quiet.traces.empty() && quiet.pumps == 0);

  FunctionHost loud(f);
  loud.log_enabled = true;
  DfpMinimiser m(loud, 2);
  DfpVector p{};
  int it = 0;
  m.QuasiNewtonMinimize(p, 2, 1e-6, it);
  // ASSERT, because the entries below are indexed. The slope at 0 is -4, but the forward
  // difference with step 1e-7 gives -4 + 1e-7, hence the -3.99999990 in the text.
  ASSERT_GE(loud.log.size(), 4u);
  // Gradient lines: index, " deriv ", x and g, each real 20 wide with 8 decimals.
  EXPECT_EQ(loud.log[0], "1 deriv           0.00000000         -3.99999990");
  // With two variables the first two entries are the gradient lines, so the table of x and g
  // starts at index 2.
  EXPECT_EQ(loud.log[2], "xx    1          0.00000000         -3.99999990");
}

}  // namespace
}  // namespace qx::engine
