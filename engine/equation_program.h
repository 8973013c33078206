// Compiled form of an equation's evaluation chain: a short list of steps on
// a value stack, with the operands resolved to their series and lags, the
// numbers inlined, and the common shapes fused ("number x variable", "add a
// number x variable", an operator whose right operand is a number or a
// variable). The chain walk (eq_eval.h) stays the reference: the steps do
// the same operations in the same order, so their results are the same to
// the last bit, and every chain the steps cannot express exactly is left to
// the walk.
//
// A program is built by the equation's check and dropped whenever the
// tokens are read again or a variable it refers to is freed. It keeps
// pointers to the variables' series vectors, not to their elements: series
// grow (and move) when Nobs rises, but never shrink, so the size each had
// when the program was built stays a safe bound.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/equation_eval.h"
#include "engine/equation_tokens.h"

namespace qx::engine {

enum class EqOp : std::uint8_t {
  PushConst,    // c
  PushVar,      // v[p + lag]
  PushKept,     // kept value of v at p ("E(" of a variable)
  PushConstVar, // c * v[p + lag]
  // Binary operators on the two top entries.
  Add, Sub, Mul, Div, Pow, Min, Max,
  // Binary operators whose right operand is the number c.
  AddC, SubC, MulC, DivC, PowC, MinC, MaxC,
  // Binary operators whose right operand is v[p + lag].
  AddV, SubV, MulV, DivV, PowV, MinV, MaxV,
  // top + c * v[p + lag], top - c * v[p + lag]
  AddConstVar, SubConstVar,
  // Functions of the top entry.
  Neg, Abs, Log, Exp, Sqrt, Sqr,
  KeptOfValue,  // "E(" of a computed value: 0
  End,          // the top entry is the result
};

struct EqStep {
  double Number = 0.0;
  const std::vector<double>* Series = nullptr;
  std::int32_t Lag = 0;
  EqOp Op = EqOp::End;
};

// A term of a program that is a plain sum: Factor x the series' value at
// p + Lag. A number is a term over a one-element series of 1.0 whose period
// mask is 0, so every term is read the same way.
struct EqTerm {
  double Factor = 0.0;
  const std::vector<double>* Series = nullptr;
  std::int32_t Lag = 0;
  std::int32_t PeriodMask = -1;
};

class EquationProgram {
 public:
  // Builds the program of a checked chain that starts at token 1. Leaves the
  // program empty (Ready() false) when the chain is one the walk would refuse
  // or one the steps cannot express; the walk then evaluates it.
  void Build(const TEquationToken* tokens);
  void Clear();
  bool Ready() const { return lhs_ != nullptr; }

  // True when every read at period P stays within 1..Nobs and within the
  // series, so that the steps need no bounds of their own. The left-hand
  // side's slot at P lies within them too.
  bool Covers(std::int32_t p, std::int32_t nobs) const {
    return p >= firstPeriod_ && p <= lastPeriod_ && static_cast<std::int64_t>(p) + maxLag_ <= nobs;
  }

  // The periods Covers accepts at NOBS observations: FirstCovered() to
  // LastCovered(NOBS) (none when the first is above the last).
  std::int32_t FirstCovered() const { return firstPeriod_; }
  std::int32_t LastCovered(std::int32_t nobs) const {
    return static_cast<std::int32_t>(std::min<std::int64_t>(lastPeriod_, static_cast<std::int64_t>(nobs) - maxLag_));
  }

  // Called when Covers(P) fails: when the series have grown since the
  // bounds were taken (Nobs rose), takes them again. True when P is then
  // covered.
  bool Rebound(std::int32_t p, std::int32_t nobs);

  // Evaluates at period P (Covers(P) must hold). Undefined arithmetic gives
  // the walk's substitute values and is reported to Sink.MathError.
  template <class Sink>
  double Run(std::int32_t p, Sink& sink) const;
  // Evaluates a plain sum (TermCount() > 0) at period P (Covers(P) must hold).
  double RunSum(std::int32_t p) const;

  const std::vector<EqStep>& Steps() const { return steps_; }
  // The terms when the right-hand side is a plain sum of at most
  // kMaxSumTerms numbers, variables and numbers times variables; none
  // otherwise, and the steps are run.
  static constexpr int kMaxSumTerms = 8;
  int TermCount() const { return termCount_; }
  const EqTerm* Terms() const { return terms_.data(); }
  // The left-hand-side variable (token 1) of the equation it was built for.
  VariableObjectX* LeftHandSide() const { return lhs_; }
  // True when a step reads one of the variable's series.
  bool RefersTo(const VariableObjectX& variable) const;

 private:
  // Takes lastPeriod_ from the series as they are now.
  void TakeBounds();

  // Periods whose reads stay within 1 and the shortest series, and the
  // largest lead (0 at least).
  std::int32_t firstPeriod_ = 1;
  std::int32_t lastPeriod_ = 0;
  std::int32_t maxLag_ = 0;
  std::int32_t termCount_ = 0;
  VariableObjectX* lhs_ = nullptr;
  // The terms are kept in place, right behind the bounds, so that a sum is
  // evaluated from the cache lines of the equation itself.
  std::array<EqTerm, kMaxSumTerms> terms_{};
  std::vector<EqStep> steps_;
};

namespace eqprog_detail {

inline double Read(const EqStep& s, std::int32_t p) {
  return s.Series->data()[static_cast<std::ptrdiff_t>(p) + s.Lag];
}

// The operators that can meet undefined arithmetic; the others are written
// out where they are used.
template <class Sink>
inline double Divide(double l, double r, Sink& sink) {
  if (std::fabs(r) > kMathEps) return l / r;
  sink.MathError(MathError::Divide, r);
  return 100000.0;
}

template <class Sink>
inline double Power(double l, double r, Sink& sink) {
  if (l > kMathEps && r < 100.0) return std::exp(r * std::log(l));
  if (l > 0.0)
    sink.MathError(MathError::PowerLargeExponent, r);
  else
    sink.MathError(MathError::PowerNonPositiveBase, l);
  return 0.0;
}

}  // namespace eqprog_detail

inline double EquationProgram::RunSum(std::int32_t p) const {
  // Added from the left as the chain adds. Each product is rounded before
  // its sum (the build does not let the compiler fuse multiply and add), and
  // x - c v is x + (-c) v to the last bit, as 1 v and c 1 are v and c.
  const EqTerm* t = terms_.data();
  const EqTerm* const end = t + termCount_;
  double sum = t->Factor * t->Series->data()[(p & t->PeriodMask) + t->Lag];
  for (++t; t != end; ++t) sum = sum + t->Factor * t->Series->data()[(p & t->PeriodMask) + t->Lag];
  return sum;
}

template <class Sink>
double EquationProgram::Run(std::int32_t p, Sink& sink) const {
  using eqprog_detail::Read;
  if (termCount_ > 0) return RunSum(p);
  // The top entry lives in Top; Below points at the entry under it
  // (stack[0] stands under the first entry and is never read).
  double stack[MaxEquationTokens + 2];
  double* below = stack;
  double top = 0.0;
  for (const EqStep* s = steps_.data();; ++s) {
    switch (s->Op) {
      case EqOp::PushConst: *++below = top; top = s->Number; break;
      case EqOp::PushVar: *++below = top; top = Read(*s, p); break;
      case EqOp::PushKept: *++below = top; top = s->Series->data()[p]; break;
      case EqOp::PushConstVar: *++below = top; top = s->Number * Read(*s, p); break;

      case EqOp::Add: top = *below-- + top; break;
      case EqOp::Sub: top = *below-- - top; break;
      case EqOp::Mul: top = *below-- * top; break;
      case EqOp::Div: top = eqprog_detail::Divide(*below--, top, sink); break;
      case EqOp::Pow: top = eqprog_detail::Power(*below--, top, sink); break;
      case EqOp::Min: {
        const double l = *below--;
        top = l >= top ? top : l;
        break;
      }
      case EqOp::Max: {
        const double l = *below--;
        top = l > top ? l : top;
        break;
      }

      case EqOp::AddC: top = top + s->Number; break;
      case EqOp::SubC: top = top - s->Number; break;
      case EqOp::MulC: top = top * s->Number; break;
      case EqOp::DivC: top = eqprog_detail::Divide(top, s->Number, sink); break;
      case EqOp::PowC: top = eqprog_detail::Power(top, s->Number, sink); break;
      case EqOp::MinC: top = top >= s->Number ? s->Number : top; break;
      case EqOp::MaxC: top = top > s->Number ? top : s->Number; break;

      case EqOp::AddV: top = top + Read(*s, p); break;
      case EqOp::SubV: top = top - Read(*s, p); break;
      case EqOp::MulV: top = top * Read(*s, p); break;
      case EqOp::DivV: top = eqprog_detail::Divide(top, Read(*s, p), sink); break;
      case EqOp::PowV: top = eqprog_detail::Power(top, Read(*s, p), sink); break;
      case EqOp::MinV: {
        const double r = Read(*s, p);
        top = top >= r ? r : top;
        break;
      }
      case EqOp::MaxV: {
        const double r = Read(*s, p);
        top = top > r ? top : r;
        break;
      }

      // The product is rounded on its own before the sum, as in the walk
      // (the build does not let the compiler fuse multiply and add).
      case EqOp::AddConstVar: top = top + s->Number * Read(*s, p); break;
      case EqOp::SubConstVar: top = top - s->Number * Read(*s, p); break;

      case EqOp::Neg: top = -top; break;
      case EqOp::Abs: top = std::fabs(top); break;
      case EqOp::Log:
        if (top > kMathEps) {
          top = std::log(top);
        } else {
          sink.MathError(MathError::Log, top);
          top = -14.0;
        }
        break;
      case EqOp::Exp:
        if (std::fabs(top) < 100.0) {
          top = std::exp(top);
        } else {
          sink.MathError(MathError::Exp, top);
          top = 100000.0;
        }
        break;
      case EqOp::Sqrt:
        if (top >= 0.0) {
          top = std::sqrt(top);
        } else {
          sink.MathError(MathError::Sqrt, top);
          top = 0.0;
        }
        break;
      case EqOp::Sqr: top = top * top; break;
      case EqOp::KeptOfValue: top = 0.0; break;
      case EqOp::End: return top;
    }
  }
}

}  // namespace qx::engine
