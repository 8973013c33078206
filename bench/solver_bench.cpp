// The period solver's speed: the five-equation textbook model (Y = C + G;
// T = 0.2 Y; YD = Y - T; C = 0.6 YD + 0.4 H[-1]; H = H[-1] + YD - C) and
// generated models of 10, 20, 100 and 200 equations (a lagged recursive chain
// followed by a simultaneous block that takes several Gauss-Seidel iterations
// per period), computed through ComputeModel over 7,999 periods (up to 20
// equations: all the observations a model may have) or 1,000, with the views
// off, beside a hand-written loop that performs the same Gauss-Seidel
// iterations on plain arrays. Prints both times and their ratio, and checks
// that both take the same number of iterations and reach the same numbers to
// the last bit.
//
// The host's message pump is in the measured path, as in the program: it is
// called once per iteration and once per member, and pumps for real at most
// every 10 ms. Reading the clock costs as much as evaluating a small
// equation, so the host, like the program's, has the engine reach it only on
// every 256th call (a few microseconds of solving).
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/basic_object.h"
#include "engine/engine_host.h"
#include "engine/engine_state.h"
#include "engine/equation.h"
#include "engine/log_switch.h"
#include "engine/model.h"
#include "engine/model_text.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "engine/variable.h"

namespace qx::engine {
namespace {

using Clock = std::chrono::steady_clock;

int g_periods = 1000;            // set per model size
constexpr int kFirstPeriod = 2;  // period 1 holds the lagged start values
constexpr int kIterationLimit = 50;
constexpr double kCriterion = 1e-5;  // the equations' default convergence criterion

class BenchHost : public Host {
 public:
  BenchHost() { SetPumpStride(256); }
  bool PumpNow() override {
    const Clock::time_point now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(10)) return false;
    last_ = now;
    ++pumps;  // a windowed host would process its pending events here
    return true;
  }
  long pumps = 0;

 private:
  Clock::time_point last_ = Clock::now();
};

// One generated equation: Lhs = sum of Coef * Var[Lag] + Constant.
struct Term {
  int var;
  int lag;
  double coef;
};
struct GenEquation {
  int lhs;
  std::vector<Term> terms;
  double constant;
  std::string text = {};  // the equation as written, when not generated from the terms
};

struct GenModel {
  std::vector<std::string> names;  // variable names; 0 is the exogenous G
  std::vector<GenEquation> equations;
};

// N equations: N/2 recursive, the rest one simultaneous block.
GenModel Generate(int n) {
  GenModel g;
  g.names.push_back("G");
  const int r = n / 2;
  const int s = n - r;
  for (int k = 1; k <= r; ++k) g.names.push_back(std::string(1, 'R').append(std::to_string(k)));
  for (int j = 1; j <= s; ++j) g.names.push_back(std::string(1, 'S').append(std::to_string(j)));
  auto R = [](int k) { return k; };
  auto S = [r](int j) { return r + j; };
  for (int k = 1; k <= r; ++k) {
    if (k == 1)
      g.equations.push_back({R(1), {{R(1), -1, 0.5}, {0, 0, 0.2}}, 1.0});
    else
      g.equations.push_back({R(k), {{R(k), -1, 0.5}, {R(k - 1), 0, 0.3}}, 0.1});
  }
  for (int j = 1; j <= s; ++j) {
    const int next = j == s ? 1 : j + 1;
    if (j == 1)
      g.equations.push_back({S(1), {{S(next), 0, 0.4}, {R(r), 0, 0.1}, {S(1), -1, 0.2}}, 0.0});
    else
      g.equations.push_back({S(j), {{S(next), 0, 0.4}, {S(j - 1), 0, 0.3}}, 0.1});
  }
  return g;
}

// The textbook model: every right-hand side a sum whose terms the hand loop
// adds from the left (x - c is x + (-1) c, and 1 v is v, to the last bit).
GenModel Textbook() {
  GenModel g;
  g.names = {"G", "Y", "T", "YD", "C", "H"};
  constexpr int G = 0, Y = 1, T = 2, YD = 3, C = 4, H = 5;
  g.equations.push_back({Y, {{C, 0, 1.0}, {G, 0, 1.0}}, 0.0, "Y = C + G ;"});
  g.equations.push_back({T, {{Y, 0, 0.2}}, 0.0, "T = 0.2 * Y ;"});
  g.equations.push_back({YD, {{Y, 0, 1.0}, {T, 0, -1.0}}, 0.0, "YD = Y - T ;"});
  g.equations.push_back({C, {{YD, 0, 0.6}, {H, -1, 0.4}}, 0.0, "C = 0.6 * YD + 0.4 * H[-1] ;"});
  g.equations.push_back({H, {{H, -1, 1.0}, {YD, 0, 1.0}, {C, 0, -1.0}}, 0.0, "H = H[-1] + YD - C ;"});
  return g;
}

std::string EquationText(const GenModel& g, const GenEquation& e) {
  if (!e.text.empty()) return e.text;
  std::string t = g.names[static_cast<std::size_t>(e.lhs)] + " =";
  bool first = true;
  for (const Term& term : e.terms) {
    char coef[32];
    std::snprintf(coef, sizeof coef, "%.1f", term.coef);
    t += first ? " " : " + ";
    first = false;
    t += coef;
    t += " * " + g.names[static_cast<std::size_t>(term.var)];
    if (term.lag != 0) t.append(1, '[').append(std::to_string(term.lag)).append(1, ']');
  }
  if (e.constant != 0.0) {
    char c[32];
    std::snprintf(c, sizeof c, "%.1f", e.constant);
    t += std::string(" + ") + c;
  }
  return t + " ;";
}

double ExogenousValue(int t) { return 1.0 + 0.01 * t; }

// ---- the engine ----------------------------------------------------------------------

struct EngineModel {
  ModelObjectX* model = nullptr;
  std::vector<VariableObjectX*> vars;
};

EngineModel BuildEngineModel(const GenModel& g) {
  ResetEngineState();
  Nobs = g_periods + 1;
  GlobalSampleEnd = Nobs;
  LogEnabled = false;
  NoRedraw = true;
  EngineModel em;
  for (const std::string& name : g.names) {
    auto* v = new VariableObjectX();
    v->ShortName = name;
    v->Description = name;
    EnterObject(v);
    v->Minimum = -1e6;
    v->Maximum = 1e6;
    v->ResizeSeries(Nobs);
    em.vars.push_back(v);
  }
  em.model = new ModelObjectX();
  em.model->ShortName = "BENCH";
  EnterObject(em.model);
  em.model->SampleMode = 1;
  em.model->SampleBegin = kFirstPeriod;
  em.model->SampleEnd = kFirstPeriod + g_periods - 1;
  em.model->IterationLimit = kIterationLimit;
  int k = 0;
  for (const GenEquation& e : g.equations) {
    auto* eq = new EquationObjectX();
    EnterObject(eq);
    const std::string record = "EQ" + std::to_string(++k) + "\r\nEQS.TXT\r\n" + EquationText(g, e) + "\r\n\r\n\r\n";
    MemoryTextIn in(record);
    ScopedModelInput bind(in);
    eq->TextIn();
    std::string message;
    if (eq->BuildEvaluationChain(message) != 0 || !eq->IsSolvable()) {
      std::fprintf(stderr, "generated equation %s is faulty: %s\n", EquationText(g, e).c_str(), message.c_str());
      std::exit(1);
    }
    AddMember(*em.model, eq);
  }
  InitializeModel(*em.model);
  return em;
}

void StartValues(EngineModel& em) {
  for (std::size_t i = 0; i < em.vars.size(); ++i) {
    VariableObjectX* v = em.vars[i];
    v->FillSeries(0.0);
    if (i == 0)
      for (int t = 1; t <= Nobs; ++t) v->SetValue(t, ExogenousValue(t));
  }
}

// ---- the hand-written loop -------------------------------------------------------------

struct HandResult {
  long iterations = 0;
  long limitPeriods = 0;
};

HandResult HandLoop(const GenModel& g, std::vector<double>& values, int nobs) {
  // Flat arrays: the equations' terms one after another.
  struct FlatEq {
    int lhs;
    int first;
    int count;
    double constant;
  };
  std::vector<FlatEq> eqs;
  std::vector<int> tvar, tlag;
  std::vector<double> tcoef;
  for (const GenEquation& e : g.equations) {
    eqs.push_back({e.lhs, static_cast<int>(tvar.size()), static_cast<int>(e.terms.size()), e.constant});
    for (const Term& t : e.terms) {
      tvar.push_back(t.var);
      tlag.push_back(t.lag);
      tcoef.push_back(t.coef);
    }
  }
  const int stride = nobs + 1;
  double* v = values.data();
  HandResult r;
  for (int t = kFirstPeriod; t < kFirstPeriod + g_periods; ++t) {
    int iter = 0;
    bool converged;
    do {
      ++iter;
      converged = true;
      for (const FlatEq& e : eqs) {
        double x = 0.0;
        for (int k = e.first; k < e.first + e.count; ++k) {
          const double term = tcoef[static_cast<std::size_t>(k)] *
                              v[tvar[static_cast<std::size_t>(k)] * stride + t + tlag[static_cast<std::size_t>(k)]];
          x = k == e.first ? term : x + term;
        }
        if (e.constant != 0.0) x = x + e.constant;
        double& slot = v[e.lhs * stride + t];
        if (!(std::fabs(x - slot) < kCriterion)) converged = false;
        slot = x;
      }
    } while (!converged && iter < kIterationLimit);
    r.iterations += iter;
    if (iter >= kIterationLimit) ++r.limitPeriods;
  }
  return r;
}

void HandStartValues(const GenModel& g, std::vector<double>& values, int nobs) {
  values.assign(g.names.size() * static_cast<std::size_t>(nobs + 1), 0.0);
  for (int t = 1; t <= nobs; ++t) values[static_cast<std::size_t>(t)] = ExogenousValue(t);
}

}  // namespace
}  // namespace qx::engine

int main(int argc, char** argv) {
  using namespace qx::engine;
  int repeats = 5;
  if (argc > 1) repeats = std::max(1, std::atoi(argv[1]));
  // Further arguments choose model sizes (all of them by default).
  std::vector<int> sizes = {5, 10, 20, 100, 200};
  if (argc > 2) {
    sizes.clear();
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  }
  BenchHost host;
  ScopedHost bind(host);

  std::printf("%10s %8s %12s %12s %8s %12s %12s %10s\n", "equations", "periods", "engine ms", "hand ms", "ratio",
              "iterations", "hand iter", "max diff");
  int status = 0;
  for (int n : sizes) {
    g_periods = n <= 20 ? kMaxObservations - 1 : 1000;  // period 1 holds the start values
    const GenModel g = n == 5 ? Textbook() : Generate(n);
    EngineModel em = BuildEngineModel(g);
    const int nobs = Nobs;
    if (nobs != kFirstPeriod + g_periods - 1) {  // the hand loop writes up to the last period
      std::fprintf(stderr, "the model has %d observations, not %d\n", nobs, kFirstPeriod + g_periods - 1);
      return 1;
    }

    // The engine and the hand-written loop take turns, so that a change of
    // clock speed or a neighbour's load during the run falls on both alike.
    double engineBest = 1e300;
    double handBest = 1e300;
    long engineIterations = 0;
    std::vector<double> values;
    HandResult hr;
    for (int rep = 0; rep < repeats; ++rep) {
      StartValues(em);
      SolveCounters = {};
      Clock::time_point start = Clock::now();
      ComputeModel(*em.model, false);
      engineBest = std::min(engineBest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());

      HandStartValues(g, values, nobs);
      start = Clock::now();
      hr = HandLoop(g, values, nobs);
      handBest = std::min(handBest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Iterations of the last period only are kept by the model; count them
    // all with one more computation outside the timing.
    StartValues(em);
    for (SolvePeriod = kFirstPeriod; SolvePeriod < kFirstPeriod + g_periods; ++SolvePeriod) {
      SolveModel(*em.model);
      engineIterations += em.model->IterationCount;
    }

    // The largest difference, and the values that differ in any bit (a
    // signed zero or a not-a-number shows in these only).
    double maxDiff = 0.0;
    long differing = 0;
    for (std::size_t i = 0; i < em.vars.size(); ++i)
      for (int t = 1; t <= nobs; ++t) {
        const double engine = em.vars[i]->ValueAt(t);
        const double hand = values[i * static_cast<std::size_t>(nobs + 1) + static_cast<std::size_t>(t)];
        maxDiff = std::max(maxDiff, std::fabs(engine - hand));
        if (std::bit_cast<std::uint64_t>(engine) != std::bit_cast<std::uint64_t>(hand)) ++differing;
      }
    std::printf("%10d %8d %12.3f %12.3f %8.2f %12ld %12ld %10.2g\n", n, g_periods, engineBest, handBest,
                engineBest / handBest, engineIterations, hr.iterations, maxDiff);
    if (engineIterations != hr.iterations || differing != 0) {
      std::printf("  the engine and the hand-written loop disagree (%ld values differ)\n", differing);
      status = 1;
    }
    FreeAllObjects();
  }
  return status;
}
