// Minimiser for optimised sub-models: a quasi-Newton method (inverse-Hessian
// update in the BFGS form) with a forward-difference gradient, and line
// searches by bracketing and Brent's method.
//
// The routines work on 1-based vectors of at most kMaxDfpVariables entries.
// Everything they need from the rest of the engine (the function to minimise,
// the stop flag, message pumping, tracing and the diagnostic log) comes
// through DfpHost, so the numerics can be exercised on plain functions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qx::engine {

inline constexpr int kMaxDfpVariables = 10;

// Index 0 is unused; entries 1..n hold the vector.
using DfpVector = std::array<double, kMaxDfpVariables + 1>;
using DfpMatrix = std::array<DfpVector, kMaxDfpVariables + 1>;

// |a| when b > 0, else -|a| (so a zero b counts as negative).
double SignOf(double a, double b);
// a when b <= a, else b.
double LargerOf(double a, double b);

class DfpHost {
 public:
  virtual ~DfpHost() = default;
  // The function to minimise at x[1..n].
  virtual double Evaluate(const DfpVector& x, int n) = 0;
  // True while the stop flag is raised (by the user or by the runaway guard).
  virtual bool Stopped() = 0;
  // The line search ran away: raise the stop flag with the value 1.
  virtual void RaiseRunawayStop() = 0;
  virtual void ProcessMessages() {}
  // A text message through the global logging object.
  virtual void Trace(const std::string& text) { (void)text; }
  // A named integer through the global logging object.
  virtual void TraceInt(const std::string& name, int value) {
    (void)name;
    (void)value;
  }
  // A text message through the solve path's logging object.
  virtual void SolveTrace(const std::string& text) { (void)text; }
  // The diagnostic log: LogLine is only called while LogEnabled is true.
  virtual bool LogEnabled() { return false; }
  virtual void LogLine(const std::string& line) { (void)line; }
};

class DfpMinimiser {
 public:
  static constexpr double kGold = 1.618034;
  static constexpr double kGrowLimit = 100.0;
  static constexpr double kTiny = 1e-20;
  static constexpr int kBrentIterations = 100;
  static constexpr double kGoldSection = 0.381966;
  static constexpr double kZeroEps = 1e-10;
  static constexpr int kQuasiNewtonIterations = 200;
  static constexpr double kQuasiNewtonEps = 1e-10;
  static constexpr double kLineTolerance = 1e-4;
  static constexpr double kRunawayWarning = 1000000.0;
  static constexpr double kRunawayLimit = 100000000.0;

  struct Bracket {
    double a = 0, b = 0, c = 0;
    double fa = 0, fb = 0, fc = 0;
  };

  DfpMinimiser(DfpHost& host, int n);

  int n() const { return n_; }

  // The function at x (entries 1..n).
  double ObjectiveValue(const DfpVector& x);
  // Forward-difference gradient at x.
  void ForwardGradient(const DfpVector& x, DfpVector& g);
  // The function at the point p + t * xi of the current line search.
  double LineFunction(double t);
  // Brackets a minimum of LineFunction starting from the abscissas a and b.
  // Stops early when the stop flag is (or gets) raised.
  Bracket BracketMinimum(double a, double b);
  // Brent's method on the bracket a < b < c (or c < b < a); returns the
  // minimum value and stores its abscissa in xmin.
  double BrentMinimize(double a, double b, double c, double tol, double& xmin);
  // Minimises along xi from p: on return p is the minimum found, xi the step
  // taken and fret the value there. When the bracketing raised the stop
  // flag, p, xi and fret are left unchanged.
  void LineMinimize(DfpVector& p, DfpVector& xi, int n, double& fret);
  // Quasi-Newton minimisation from p (moved to the minimum). Returns the
  // minimum value; iterations receives the number of iterations run.
  double QuasiNewtonMinimize(DfpVector& p, int n, double ftol, int& iterations);

  // Number of objective evaluations so far (for tests and traces).
  long evaluations() const { return evaluations_; }

 private:
  DfpHost& host_;
  int n_;
  DfpVector pcom_{};
  DfpVector xicom_{};
  int ncom_ = 0;
  long evaluations_ = 0;
};

class ListNode;
class ModelObjectX;
class VariableObjectX;

// Optimises a sub-model at SolvePeriod: chooses the working values of the
// variables listed under Listed (1 to kMaxDfpVariables of them) so that Focus
// becomes as large (Objective 1) or as small (Objective 2) as possible,
// solving SubModel for every trial. Leaves the optimum in the listed
// variables and its objective value in SubModel's Value. Returns 2 when the
// optimum improves on SubModel's previous Value by at least 0.001, else 1.
// A sub-model without a focus variable, or with no or too many listed
// variables, is refused with a message and left as it is (result 1).
std::int32_t solve3(VariableObjectX* focus, ListNode* listed, ModelObjectX& subModel, std::int32_t objective);

// The message of a sub-model that cannot be optimised.
std::string OptimisationRefusedMessage(const std::string& modelName, int listedCount, bool hasFocus);

}  // namespace qx::engine
