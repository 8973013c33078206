/*
 * Minimises a function of up to ten variables and uses that to optimise a sub-model for one
 * period. solve3 checks the listed variables, wraps the sub-model in a host whose Evaluate writes
 * a trial and solves the model, and hands it to the minimiser. One variable needs a single line
 * search; more go through the quasi-Newton loop, which runs a line search per iteration. Each line
 * search first brackets a minimum and then refines it, both through LineFunction and the line
 * stored by LineMinimize. The host's stop flag ends the search early.
 */
#include "engine/minimiser.h"

#include <cmath>
#include <utility>

#include "engine/basic_object.h"
#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/log_switch.h"
#include "engine/model.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "logclient/tracer.h"

#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

double SignOf(double a, double b) { return b > 0.0 ? std::fabs(a) : -std::fabs(a); }

double LargerOf(double a, double b) { return b <= a ? a : b; }

namespace {

// A forward-difference step below this fraction of max(|x|, 1) drowns in
// rounding; the gradient then uses a step of kFallbackStep * max(|x|, 1).
constexpr double kSmallestRelativeStep = 1e-10;
constexpr double kFallbackStep = 1e-7;
// The inverse-Hessian update is skipped when one of its denominators is this
// small relative to the vectors it is made of (the update would blow up).
constexpr double kUpdateCosineFloor = 1e-14;

double Dot(const DfpVector& a, const DfpVector& b, int n) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += a[i] * b[i];
  return s;
}

}  // namespace

// The clamp covers n_ only. The n passed to LineMinimize and QuasiNewtonMinimize indexes the same
// eleven-entry vectors and has to lie within the limit too.
DfpMinimiser::DfpMinimiser(DfpHost& host, int n) : host_(host), n_(n) {
  if (n_ < 0) n_ = 0;
  if (n_ > kMaxDfpVariables) n_ = kMaxDfpVariables;
}

double DfpMinimiser::ObjectiveValue(const DfpVector& x) {
  ++evaluations_;
  return host_.Evaluate(x, n_);
}

// Costs n_ + 1 evaluations: one at x, then one for each coordinate moved on its own.
void DfpMinimiser::ForwardGradient(const DfpVector& x, DfpVector& g) {
  const double f0 = ObjectiveValue(x);
  DfpVector xt = x;
  for (int i = 1; i <= n_; ++i) {
    // The step is 1e-7 * (x + 1): 1e-7 at x = 0, 2e-7 at x = 1, and nothing at x = -1, where the
    // fallback takes over.
    xt[i] = (1.0 + 1e-7) * x[i] + 1e-7;
    // Taking the step back from the rounded xt makes the divisor match the distance really moved.
    double step = xt[i] - x[i];
    const double scale = std::fabs(x[i]) > 1.0 ? std::fabs(x[i]) : 1.0;
    // At x = -1 the step above is zero (and tiny close to it).
    if (!(std::fabs(step) >= kSmallestRelativeStep * scale)) {
      xt[i] = x[i] + kFallbackStep * scale;
      step = xt[i] - x[i];
    }
    g[i] = (ObjectiveValue(xt) - f0) / step;
    // Puts the coordinate back so that the next derivative moves only its own.
    xt[i] = x[i];
    if (host_.LogEnabled()) {
      host_.LogLine(IntToStr(i) + " deriv " + FixedText(x[i], 20, 8) + FixedText(g[i], 20, 8));
    }
  }
}

// Needs the line that LineMinimize stores in pcom_, xicom_ and ncom_; entries above ncom_ stay 0.
double DfpMinimiser::LineFunction(double t) {
  DfpVector xt{};
  for (int j = 1; j <= ncom_; ++j) xt[j] = pcom_[j] + t * xicom_[j];
  return ObjectiveValue(xt);
}

// When the loop ends without a stop, fb is no greater than fa or fc for finite values, which is
// what BrentMinimize relies on. The points may run upwards or downwards.
DfpMinimiser::Bracket DfpMinimiser::BracketMinimum(double a, double b) {
  Bracket r;
  double fa = LineFunction(a);
  double fb = LineFunction(b);
  // Makes a to b the downhill direction. From 0 and 1 with the lower value at 0, a becomes 1, b
  // becomes 0 and c becomes -1.618034.
  if (fb > fa) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  double c = b + kGold * (b - a);
  double fc = LineFunction(c);
  // Widen while the function still falls (strictly): on a flat stretch the
  // three points already hold a minimum, and widening further would only
  // end in the runaway guard.
  while (fb > fc && !host_.Stopped()) {
    // u is the turning point of the parabola through the three points. kTiny keeps the divisor
    // away from zero when they lie on a straight line.
    const double rr = (b - a) * (fb - fc);
    const double q = (b - c) * (fb - fa);
    double u = b - ((b - c) * q - (b - a) * rr) / (2.0 * SignOf(LargerOf(std::fabs(q - rr), kTiny), q - rr));
    // Caps one parabolic jump at 100 times the distance from b to c. With b = 1 and c = 2.618034
    // the cap is 162.8034.
    const double ulim = b + kGrowLimit * (c - b);
    if (std::fabs(ulim) > kRunawayWarning) host_.Trace("MDLDFP Error 1000000");
    // The limit applies to the position along the line, not to the function value. Raising the
    // stop flag is what tells LineMinimize to discard this bracket.
    if (std::fabs(ulim) > kRunawayLimit) {
      host_.Trace("MDLDFP Error 100000000");
      host_.RaiseRunawayStop();
      break;
    }
    double fu;
    if ((b - u) * (u - c) > 0.0) {
      // Parabolic point between b and c.
      fu = LineFunction(u);
      // The value at u is below both neighbours, so b, u, c is the bracket.
      if (fu < fc) {
        a = b;
        fa = fb;
        b = u;
        fb = fu;
        break;
      }
      // The function rises again by u, so a, b, u is the bracket.
      if (fu > fb) {
        c = u;
        fc = fu;
        break;
      }
      // The parabola was no help here, so the widening falls back to a golden-ratio step beyond c.
      u = c + kGold * (c - b);
      fu = LineFunction(u);
    } else if ((c - u) * (u - ulim) > 0.0) {
      // Parabolic point between c and the allowed limit.
      fu = LineFunction(u);
      if (fu < fc) {
        // Still falling at u: this moves the points on once, and the shift after the branches
        // moves them on again.
        b = c;
        c = u;
        u = c + kGold * (c - b);
        fb = fc;
        fc = fu;
        fu = LineFunction(u);
      }
    } else if ((u - ulim) * (ulim - c) >= 0.0) {
      u = ulim;
      fu = LineFunction(u);
    } else {
      // The parabola points back instead of onwards, so its point is ignored.
      u = c + kGold * (c - b);
      fu = LineFunction(u);
    }
    // Drops the oldest point; the three stay in order along the line.
    a = b;
    b = c;
    c = u;
    fa = fb;
    fb = fc;
    fc = fu;
  }
  r.a = a;
  r.b = b;
  r.c = c;
  r.fa = fa;
  r.fb = fb;
  r.fc = fc;
  return r;
}

// Keeps the minimum between a and b. x is the best point so far, w the second best and v the
// earlier w; they start out equal.
double DfpMinimiser::BrentMinimize(double ax, double bx, double cx, double tol, double& xmin) {
  double a = ax < cx ? ax : cx;
  double b = ax > cx ? ax : cx;
  double x = bx, w = bx, v = bx;
  double fx = LineFunction(x);
  double fw = fx, fv = fx;
  // d is the latest step and e the one before it. Starting e at zero forces a golden-section step
  // on the first pass.
  double d = 0.0, e = 0.0;
  for (int iter = 1; iter <= kBrentIterations; ++iter) {
    const double xm = 0.5 * (a + b);
    // kZeroEps keeps the tolerance above zero when x is 0.
    const double tol1 = tol * std::fabs(x) + kZeroEps;
    const double tol2 = 2.0 * tol1;
    // True once both ends lie within tol2 of x. For x = 2 and tol = 1e-4 that is about 4e-4.
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
      xmin = x;
      return fx;
    }
    bool golden = true;
    if (std::fabs(e) > tol1) {
      // Parabola through x, w and v.
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::fabs(q);
      // A parabolic step must be under half the step before last and land inside the interval;
      // otherwise a golden-section step is taken, so the interval keeps shrinking.
      const double etemp = e;
      e = d;
      // A zero q fails the first test, so the division below never sees it.
      if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x))) {
        golden = false;
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = SignOf(tol1, xm - x);
      }
    }
    if (golden) {
      // Steps into the larger part. With a = 0, b = 1 and x = 0.6, e is -0.6 and u becomes
      // 0.3708204.
      e = x >= xm ? a - x : b - x;
      d = kGoldSection * e;
    }
    // Never evaluates closer to x than tol1, where differences would be mostly rounding.
    const double u = std::fabs(d) >= tol1 ? x + d : x + SignOf(tol1, d);
    const double fu = LineFunction(u);
    if (fu <= fx) {
      // u is the new best, so the old x becomes the end on the side away from u.
      if (u >= x)
        a = x;
      else
        b = x;
      v = w;
      w = x;
      x = u;
      fv = fw;
      fw = fx;
      fx = fu;
    } else {
      if (u < x)
        a = u;
      else
        b = u;
      // The equality tests let u replace points that are still duplicates, as they are at the
      // start.
      if (fu <= fw || w == x) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  // Running out of passes is reported but not treated as a failure: the best point found is
  // returned.
  host_.Trace("pause in routine BRENT - too many iterations");
  if (host_.LogEnabled()) host_.LogLine("pause in routine BRENT - too many iterations");
  xmin = x;
  return fx;
}

void DfpMinimiser::LineMinimize(DfpVector& p, DfpVector& xi, int n, double& fret) {
  ncom_ = n;
  for (int j = 1; j <= n; ++j) {
    pcom_[j] = p[j];
    xicom_[j] = xi[j];
  }
  // Abscissa 0 is p itself and 1 is the full step p + xi.
  const Bracket br = BracketMinimum(0.0, 1.0);
  if (host_.Stopped()) return;
  double xmin = 0.0;
  fret = BrentMinimize(br.a, br.b, br.c, kLineTolerance, xmin);
  for (int j = 1; j <= n; ++j) {
    // xi becomes the step really taken, which the inverse-Hessian update in QuasiNewtonMinimize
    // needs.
    xi[j] *= xmin;
    p[j] += xi[j];
  }
}

double DfpMinimiser::QuasiNewtonMinimize(DfpVector& p, int n, double ftol, int& iterations) {
  iterations = 0;
  DfpVector g{}, dg{}, hdg{}, xi{};
  DfpMatrix h{};
  double fp = ObjectiveValue(p);
  double fret = fp;
  ForwardGradient(p, g);
  // With the identity as first approximation, the first search runs straight down the gradient.
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) h[i][j] = 0.0;
    h[i][i] = 1.0;
    xi[i] = -g[i];
  }
  for (int its = 1; its <= kQuasiNewtonIterations; ++its) {
    iterations = its;
    if (host_.LogEnabled()) {
      for (int i = 1; i <= n; ++i)
        host_.LogLine("xx " + IntText(i, 4) + FixedText(p[i], 20, 8) + FixedText(g[i], 20, 8));
    }
    host_.ProcessMessages();
    host_.TraceInt("iteration", its);
    // With no direction left the point is stationary; a line search along a
    // zero direction would only widen its bracket until the runaway guard.
    bool anyDirection = false;
    for (int i = 1; i <= n; ++i)
      if (xi[i] != 0.0) anyDirection = true;
    if (!anyDirection) return fret;
    LineMinimize(p, xi, n, fret);
    if (host_.Stopped()) {
      host_.SolveTrace("DFP halted by StopIterations");
      host_.Trace("DFP halted by StopIterations.");
      return fret;
    }
    // A relative test: with values near 100 and ftol 1e-6, it stops once an iteration gains about
    // 1e-4 or less. kQuasiNewtonEps matters when both values are near zero.
    if (2.0 * std::fabs(fret - fp) <= ftol * (std::fabs(fret) + std::fabs(fp) + kQuasiNewtonEps)) return fret;
    fp = fret;
    // Saves the old gradient before ForwardGradient overwrites g; the difference is formed right
    // after.
    dg = g;
    fret = ObjectiveValue(p);
    ForwardGradient(p, g);
    for (int i = 1; i <= n; ++i) dg[i] = g[i] - dg[i];
    for (int i = 1; i <= n; ++i) {
      hdg[i] = 0.0;
      for (int j = 1; j <= n; ++j) hdg[i] += h[i][j] * dg[j];
    }
    const double fac = Dot(dg, xi, n);
    const double fae = Dot(dg, hdg, n);
    const double dgLen = std::sqrt(Dot(dg, dg, n));
    const double xiLen = std::sqrt(Dot(xi, xi, n));
    const double hdgLen = std::sqrt(Dot(hdg, hdg, n));
    // Skip the update (keep the current approximation) when a denominator is
    // zero or as good as zero, rather than filling it with Inf and NaN.
    const bool update = std::isfinite(fac) && std::isfinite(fae) &&
                        std::fabs(fac) > kUpdateCosineFloor * dgLen * xiLen &&
                        std::fabs(fae) > kUpdateCosineFloor * dgLen * hdgLen && fac != 0.0 && fae != 0.0;
    if (update) {
      const double facInv = 1.0 / fac;
      const double fad = 1.0 / fae;
      // dg is reused here for the extra BFGS vector, so fac, fae and hdg have to be computed from
      // the gradient difference beforehand.
      for (int i = 1; i <= n; ++i) dg[i] = facInv * xi[i] - fad * hdg[i];
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
          h[i][j] += facInv * xi[i] * xi[j] - fad * hdg[i] * hdg[j] + fae * dg[i] * dg[j];
    } else if (host_.LogEnabled()) {
      host_.LogLine("DFP update skipped: zero denominator");
    }
    // The next direction is -h * g, taken from the old h when the update was skipped.
    for (int i = 1; i <= n; ++i) {
      xi[i] = 0.0;
      for (int j = 1; j <= n; ++j) xi[i] -= h[i][j] * g[j];
    }
  }
  host_.Trace("pause in routine DFPMIN too many iterations");
  if (host_.LogEnabled()) {
    host_.LogLine("pause in routine DFPMIN");
    host_.LogLine("too many iterations");
  }
  return fret;
}

}  // namespace qx::engine

// ---- optimising a sub-model ---------------------------------------------------------

namespace qx::engine {

namespace {

// The minimiser's view of a sub-model at SolvePeriod.
class SubModelHost : public DfpHost {
 public:
  SubModelHost(VariableObjectX& focus, ModelObjectX& model, std::int32_t objective,
               const std::array<VariableObjectX*, kMaxDfpVariables + 1>& vars)
      : focus_(focus), model_(model), objective_(objective), vars_(vars) {}

  double Evaluate(const DfpVector& x, int n) override {
    // Trials overwrite the variables' real values at SolvePeriod, so solve3 has to write the final
    // ones itself.
    for (int i = 1; i <= n; ++i) vars_[i]->SetValue(SolvePeriod, x[i]);
    SolveModel(model_);
    const double v = focus_.ValueAt(SolvePeriod);
    // The minimiser only goes down, so maximising is done by negating: a focus of 7 is returned as
    // -7 unless Objective is 2.
    return objective_ == 2 ? v : -v;
  }
  bool Stopped() override { return StopIterations != 0; }
  void RaiseRunawayStop() override { StopIterations = 1; }
  // The engine:: prefix is needed here and below: without it the member would call itself.
  void ProcessMessages() override { engine::ProcessMessages(); }
  void Trace(const std::string& text) override { TraceMessage(text); }
  void TraceInt(const std::string& name, int value) override { GlobalTracer->SendInteger(name, value); }
  void SolveTrace(const std::string& text) override { CurrentSolveTraceHost().Text(text.c_str()); }
  bool LogEnabled() override { return engine::LogEnabled; }
  void LogLine(const std::string& line) override { engine::LogLine(line); }

 private:
  VariableObjectX& focus_;
  ModelObjectX& model_;
  std::int32_t objective_;
  const std::array<VariableObjectX*, kMaxDfpVariables + 1>& vars_;
};

}  // namespace

std::string OptimisationRefusedMessage(const std::string& modelName, int listedCount, bool hasFocus) {
  if (!hasFocus) return "Model " + modelName + " has no variable to optimise and is not optimised.";
  return "Model " + modelName + " lists " + IntToStr(listedCount) + " variables; 1 to " +
         IntToStr(kMaxDfpVariables) + " can be optimised.";
}

std::int32_t solve3(VariableObjectX* focus, ListNode* listed, ModelObjectX& subModel, std::int32_t objective) {
  const int count = listed != nullptr ? listed->Count() : 0;
  std::array<VariableObjectX*, kMaxDfpVariables + 1> vars{};
  bool usable = focus != nullptr && count >= 1 && count <= kMaxDfpVariables;
  for (int i = 1; usable && i <= count; ++i) {
    const ListNode* node = listed->Child(i - 1);
    BasicObject* item = node != nullptr && node->Entry() != nullptr ? node->Entry()->Item : nullptr;
    // One missing or non-variable entry refuses the whole sub-model, since Evaluate dereferences
    // every entry from 1 to n.
    if (item == nullptr || item->TypeCode != ObjectType::Variable)
      usable = false;
    else
      vars[i] = static_cast<VariableObjectX*>(item);
  }
  if (!usable) {
    const std::string text = OptimisationRefusedMessage(subModel.ShortName, count, focus != nullptr);
    engine::LogLine("***** " + text);
    ReportStatus("***** " + text);
    return 1;
  }
  if (StopIterations != 0) return 1;

  const int n = count;
  DfpVector x{}, start{};
  for (int i = 1; i <= n; ++i) start[i] = x[i] = vars[i]->ValueAt(SolvePeriod);

  TraceMessage("solve3 begin period " + IntToStr(SolvePeriod));
  if (engine::LogEnabled) {
    for (int i = 1; i <= n; ++i) engine::LogLine(IntToStr(i) + " " + FloatToStr(x[i]));
  }

  SubModelHost host(*focus, subModel, objective, vars);
  DfpMinimiser minimiser(host, n);
  // Gives fret the starting value, which stays valid if the single line search is stopped while
  // bracketing.
  double fret = minimiser.ObjectiveValue(x);
  constexpr double kFtol = 1e-6;
  if (n == 1) {
    DfpVector xi{};
    xi[1] = 1.0;
    minimiser.LineMinimize(x, xi, 1, fret);
  } else {
    int iterations = 0;
    fret = minimiser.QuasiNewtonMinimize(x, n, kFtol, iterations);
    if (engine::LogEnabled) {
      engine::LogLine(IntToStr(n) + " ncoef  " + FloatToStr(kFtol) + " ftol  " + IntToStr(iterations) +
                      " iter  " + FloatToStr(fret) + " fret");
      for (int i = 1; i <= n; ++i) engine::LogLine(IntToStr(i) + " " + FloatToStr(x[i]));
    }
  }
  GlobalTracer->SendFloat("solve3 end ", fret);

  // A trial that left the numbers behind gives no optimum: keep the start.
  bool finite = std::isfinite(fret);
  for (int i = 1; i <= n; ++i) finite = finite && std::isfinite(x[i]);
  if (!finite) {
    const std::string text = "Model " + subModel.ShortName + ": the optimisation gave no number; the starting values are kept.";
    engine::LogLine("***** " + text);
    ReportStatus("***** " + text);
    // The trials have already changed these variables, so keeping the start means writing it back.
    for (int i = 1; i <= n; ++i) vars[i]->SetValue(SolvePeriod, start[i]);
    return 1;
  }

  if (engine::LogEnabled)
    engine::LogLine(FloatToStr(subModel.Value) + "  " + FloatToStr(fret) + "  dfp cgt crit");
  // Compared before Value is overwritten. From 5.0, a result of 4.99 gives 2, but 4.9995 gives 1.
  const std::int32_t result = fret <= subModel.Value - 0.001 ? 2 : 1;
  subModel.Value = fret;
  for (int i = 1; i <= n; ++i) vars[i]->SetValue(SolvePeriod, x[i]);
  return result;
}

}  // namespace qx::engine
