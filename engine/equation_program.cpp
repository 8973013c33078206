#include "engine/equation_program.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/solve_plan.h"
#include "engine/variable.h"

namespace qx::engine {

namespace {

// An entry of the value stack while the steps are laid out. Operands are
// kept pending (not yet pushed) so that the operator that takes them can
// take them as part of its own step; pending entries only ever lie above
// the computed ones.
struct Entry {
  enum Kind : std::uint8_t { Bottom, Done, Const, Var, Product } kind = Done;
  double number = 0.0;
  const std::vector<double>* series = nullptr;
  const VariableObjectX* variable = nullptr;
  std::int32_t lag = 0;
};

class Builder {
 public:
  explicit Builder(std::vector<EqStep>& steps) : steps_(steps) {}

  std::int64_t minLag = 0, maxLag = 0;

  void PushBottom(const TEquationToken& lhs) {
    Entry e;
    e.kind = Entry::Bottom;
    e.series = &lhs.Variable->Values;
    e.lag = lhs.Lag;
    stack_[size_++] = e;
  }
  void PushPending(const Entry& e) { stack_[size_++] = e; }
  void PushDone() { stack_[size_++] = Entry{}; }
  // Entries above the left-hand side; operators may not reach below them.
  int Height() const { return size_ - 1; }
  Entry& Top(int below = 0) { return stack_[size_ - 1 - below]; }
  void Pop(int n) { size_ -= n; }

  // Pushes the pending entries that lie below the top N entries.
  void FlushBelow(int n) {
    int first = size_ - n;
    while (first > 1 && IsPending(stack_[first - 1])) --first;
    for (int i = first; i < size_ - n; ++i) Materialize(stack_[i]);
  }
  // Pushes the entry if it is pending.
  void Materialize(Entry& e) {
    switch (e.kind) {
      case Entry::Const: Emit(EqOp::PushConst, e.number); break;
      case Entry::Var: EmitRead(EqOp::PushVar, e.series, e.lag); break;
      case Entry::Product: EmitRead(EqOp::PushConstVar, e.series, e.lag, e.number); break;
      case Entry::Bottom: EmitRead(EqOp::PushVar, e.series, e.lag); break;
      case Entry::Done: return;
    }
    e.kind = Entry::Done;
  }

  void Emit(EqOp op, double number = 0.0) {
    EqStep s;
    s.Op = op;
    s.Number = number;
    steps_.push_back(s);
  }
  void EmitRead(EqOp op, const std::vector<double>* series, std::int32_t lag, double number = 0.0) {
    EqStep s;
    s.Op = op;
    s.Series = series;
    s.Lag = lag;
    s.Number = number;
    steps_.push_back(s);
    minLag = std::min<std::int64_t>(minLag, lag);
    maxLag = std::max<std::int64_t>(maxLag, lag);
  }

  static bool IsPending(const Entry& e) {
    return e.kind == Entry::Const || e.kind == Entry::Var || e.kind == Entry::Product;
  }

 private:
  std::vector<EqStep>& steps_;
  std::array<Entry, MaxEquationTokens + 2> stack_{};
  int size_ = 0;
};

// Steps of a binary operator: with both operands on the stack, with a number
// or with a variable as its right operand. False when the code is no binary
// operator.
struct BinarySteps {
  EqOp onStack, withConst, withVar;
};
bool BinaryStepsOf(int code, BinarySteps& out) {
  switch (code) {
    case TokPlus: out = {EqOp::Add, EqOp::AddC, EqOp::AddV}; return true;
    case TokMinus: out = {EqOp::Sub, EqOp::SubC, EqOp::SubV}; return true;
    case TokTimes: out = {EqOp::Mul, EqOp::MulC, EqOp::MulV}; return true;
    case TokDivide: out = {EqOp::Div, EqOp::DivC, EqOp::DivV}; return true;
    case TokPower: out = {EqOp::Pow, EqOp::PowC, EqOp::PowV}; return true;
    case TokMin: out = {EqOp::Min, EqOp::MinC, EqOp::MinV}; return true;
    case TokMax: out = {EqOp::Max, EqOp::MaxC, EqOp::MaxV}; return true;
    default: return false;
  }
}

bool BuildSteps(const TEquationToken* tokens, std::vector<EqStep>& steps, std::int64_t& minLag,
                std::int64_t& maxLag) {
  if (tokens[1].Code != TokVariable || tokens[1].Variable == nullptr) return false;

  // The chain from token 1: every link in range and no token twice. Any
  // other chain is the walk's to evaluate (and to report).
  std::array<bool, MaxEquationTokens + 1> seen{};
  std::array<int, MaxEquationTokens + 1> order{};
  int length = 0;
  for (int t = 1; t != 0; t = tokens[t].Link) {
    if (t < 0 || t > MaxEquationTokens || seen[static_cast<std::size_t>(t)]) return false;
    seen[static_cast<std::size_t>(t)] = true;
    order[static_cast<std::size_t>(length++)] = t;
  }

  Builder b(steps);
  b.PushBottom(tokens[1]);
  for (int i = 1; i < length; ++i) {
    const TEquationToken& tok = tokens[order[static_cast<std::size_t>(i)]];
    const int code = tok.Code;
    if (IsOperandCode(code)) {
      Entry e;
      if (code == TokVariable) {
        if (tok.Variable == nullptr) return false;
        e.kind = Entry::Var;
        e.series = &tok.Variable->Values;
        e.variable = tok.Variable;
        e.lag = tok.Lag;
      } else {
        // A number, or an operand that has no value of its own.
        e.kind = Entry::Const;
        e.number = code == TokNumber ? tok.Number : 0.0;
      }
      b.PushPending(e);
      continue;
    }

    if (code == TokSemicolon) {
      b.Materialize(b.Top());
      b.Emit(EqOp::End);
      minLag = b.minLag;
      maxLag = b.maxLag;
      return true;
    }

    BinarySteps bin;
    if (BinaryStepsOf(code, bin)) {
      if (b.Height() < 2) return false;
      b.FlushBelow(2);
      Entry& left = b.Top(1);
      Entry right = b.Top(0);
      if (left.kind == Entry::Const && right.kind == Entry::Var && code == TokTimes) {
        Entry product = right;
        product.kind = Entry::Product;
        product.number = left.number;
        b.Pop(2);
        b.PushPending(product);
        continue;
      }
      b.Materialize(left);
      switch (right.kind) {
        case Entry::Const: b.Emit(bin.withConst, right.number); break;
        case Entry::Var: b.EmitRead(bin.withVar, right.series, right.lag); break;
        case Entry::Product:
          if (code == TokPlus || code == TokMinus) {
            b.EmitRead(code == TokPlus ? EqOp::AddConstVar : EqOp::SubConstVar, right.series, right.lag,
                       right.number);
          } else {
            b.Materialize(right);
            b.Emit(bin.onStack);
          }
          break;
        default: b.Emit(bin.onStack); break;
      }
      b.Pop(2);
      b.PushDone();
      continue;
    }

    if (!IsFunctionCode(code) || b.Height() < 1) return false;
    Entry& arg = b.Top();
    switch (code) {
      case TokFuture: {
        // No evaluation: a 0 lies on top of its argument.
        Entry zero;
        zero.kind = Entry::Const;
        b.PushPending(zero);
        break;
      }
      case TokExpect:
        // The kept value of a variable at the period (its lag does not
        // apply), a number's own value, and 0 for a computed value.
        if (arg.kind == Entry::Var) {
          const std::vector<double>* kept = &arg.variable->SecondValues;
          b.FlushBelow(1);
          b.Pop(1);
          b.EmitRead(EqOp::PushKept, kept, 0);
          b.PushDone();
        } else if (arg.kind == Entry::Product) {
          arg = Entry{};
          arg.kind = Entry::Const;
        } else if (arg.kind == Entry::Done) {
          b.Emit(EqOp::KeptOfValue);
        }
        break;
      default: {
        EqOp op = EqOp::Neg;
        switch (code) {
          case TokNeg: op = EqOp::Neg; break;
          case TokAbs: op = EqOp::Abs; break;
          case TokLog: op = EqOp::Log; break;
          case TokExp: op = EqOp::Exp; break;
          case TokSqrt: op = EqOp::Sqrt; break;
          case TokSqr: op = EqOp::Sqr; break;
          default: return false;
        }
        b.FlushBelow(1);
        b.Materialize(arg);
        b.Emit(op);
        break;
      }
    }
  }
  // The chain ended before a ";".
  return false;
}

// The series of a number's term: 1.0 at index 0, read with a period mask of 0.
const std::vector<double> kUnitSeries{1.0};

// The steps as a plain sum, when they are one: a first operand, then only
// additions and subtractions of numbers, variables and numbers times
// variables.
bool AsSum(const std::vector<EqStep>& steps, std::vector<EqTerm>& terms) {
  terms.clear();
  if (steps.size() < 2 || steps.size() - 1 > EquationProgram::kMaxSumTerms || steps.back().Op != EqOp::End)
    return false;
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    const EqStep& s = steps[i];
    EqTerm t;
    const bool first = i == 0;
    switch (s.Op) {
      case EqOp::PushConst:
      case EqOp::AddC:
      case EqOp::SubC:
        if (first != (s.Op == EqOp::PushConst)) return false;
        t.Factor = s.Op == EqOp::SubC ? -s.Number : s.Number;
        t.Series = &kUnitSeries;
        t.PeriodMask = 0;
        break;
      case EqOp::PushVar:
      case EqOp::AddV:
      case EqOp::SubV:
        if (first != (s.Op == EqOp::PushVar)) return false;
        t.Factor = s.Op == EqOp::SubV ? -1.0 : 1.0;
        t.Series = s.Series;
        t.Lag = s.Lag;
        break;
      case EqOp::PushConstVar:
      case EqOp::AddConstVar:
      case EqOp::SubConstVar:
        if (first != (s.Op == EqOp::PushConstVar)) return false;
        t.Factor = s.Op == EqOp::SubConstVar ? -s.Number : s.Number;
        t.Series = s.Series;
        t.Lag = s.Lag;
        break;
      default: return false;
    }
    terms.push_back(t);
  }
  return true;
}

}  // namespace

void EquationProgram::Clear() {
  InvalidateSolvePlans();
  termCount_ = 0;
  steps_.clear();
  lhs_ = nullptr;
  firstPeriod_ = 1;
  lastPeriod_ = 0;
  maxLag_ = 0;
}

void EquationProgram::Build(const TEquationToken* tokens) {
  Clear();
  std::vector<EqStep> steps;
  steps.reserve(MaxEquationTokens + 2);
  std::int64_t minLag = 0, maxLag = 0;
  if (!BuildSteps(tokens, steps, minLag, maxLag)) return;
  steps.shrink_to_fit();
  steps_ = std::move(steps);
  std::vector<EqTerm> terms;
  if (AsSum(steps_, terms)) {
    std::copy(terms.begin(), terms.end(), terms_.begin());
    termCount_ = static_cast<std::int32_t>(terms.size());
  }
  lhs_ = tokens[1].Variable;
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  firstPeriod_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(1 - minLag, lo, hi));
  maxLag_ = static_cast<std::int32_t>(maxLag);
  TakeBounds();
}

bool EquationProgram::Rebound(std::int32_t p, std::int32_t nobs) {
  if (!Ready() || p < firstPeriod_ || static_cast<std::int64_t>(p) + maxLag_ > nobs || p <= lastPeriod_)
    return false;
  TakeBounds();
  return Covers(p, nobs);
}

void EquationProgram::TakeBounds() {
  // The shortest series read, the left-hand side's included (the result is
  // stored at the period itself, lag 0, which the lag range always holds).
  std::int64_t size = static_cast<std::int64_t>(lhs_->Values.size());
  for (const EqStep& s : steps_)
    if (s.Series != nullptr) size = std::min<std::int64_t>(size, static_cast<std::int64_t>(s.Series->size()));
  const auto last = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      size - 1 - maxLag_, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  if (last != lastPeriod_) InvalidateSolvePlans();
  lastPeriod_ = last;
}

bool EquationProgram::RefersTo(const VariableObjectX& variable) const {
  if (lhs_ == &variable) return true;
  for (const EqStep& s : steps_)
    if (s.Series == &variable.Values || s.Series == &variable.SecondValues) return true;
  return false;
}

}  // namespace qx::engine
