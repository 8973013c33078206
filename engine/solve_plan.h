// A model's solve plan: its member equations whose right-hand side is a
// plain sum, laid out for the solver's sweeps. Each sum's terms are copied
// side by side with their series already resolved to the first element they
// read, and the left-hand side's bounds and convergence criterion stand
// beside them, so that a sweep over a few hundred equations reads a few
// contiguous arrays instead of a handful of scattered objects per equation.
//
// A plan holds copies and raw series pointers, so it is only good while
// nothing it was built from changes. Everything that could change it counts
// SolvePlanEpoch up: every call into the engine's host (event handlers run
// there), a series that grows, an equation's program built, cleared or
// rebound, and an object freed. The solver builds the plan again whenever
// the epoch moved or the members differ.
#pragma once

#include <cstdint>
#include <vector>

namespace qx::engine {

class BasicObject;
class EquationObjectX;
class VariableObjectX;

inline std::uint64_t SolvePlanEpoch = 1;
inline void InvalidateSolvePlans() { ++SolvePlanEpoch; }

class SolvePlan {
 public:
  // One member; Equation is nullptr for a member the plan leaves to the
  // equation itself (a sub-model, or an equation that is not a plain sum).
  struct Entry {
    EquationObjectX* Equation;
    VariableObjectX* Lhs;
    double* Values;  // the left-hand side's series
    double Criterion;
    double Maximum;
    double Minimum;
    // Periods at which every read stays within the series and 1..Nobs.
    std::int32_t First;
    std::int32_t Last;
    std::uint32_t TermBegin;
    std::uint32_t TermEnd;
    // The bounds narrowed to the solver's divergence bound (given at
    // Build): a value within them needs no damping and has not diverged.
    double QuietMinimum;
    double QuietMaximum;
  };
  // Factor x Base[p & Mask]: Base already points Lag elements on.
  struct Term {
    double Factor;
    const double* Base;
    std::int32_t Mask;
  };

  // A term at one period: its factor beside the element it reads.
  struct TermAt {
    double Factor;
    const double* Value;
  };

  // True when the plan was built, at the current epoch and number of
  // observations, for the members as they were at MembersVersion (a count
  // their owner moves on whenever it takes them again): every period's
  // solve asks, without walking the members.
  bool Matches(std::uint64_t membersVersion, std::int32_t nobs) const {
    return epoch_ == SolvePlanEpoch && nobs_ == nobs && version_ == membersVersion;
  }

  // Builds the plan for Members (objects, and their equations where they
  // are equations) at NOBS observations, as they are at MembersVersion.
  template <class Member>
  void Build(const std::vector<Member>& members, std::int32_t nobs, std::uint64_t membersVersion,
             double divergenceBound) {
    Begin(nobs);
    divergenceBound_ = divergenceBound;
    for (const Member& m : members) Add(m.object, m.equation);
    version_ = membersVersion;
    FindSharedSlots();
  }

  // The terms and the left-hand sides' elements at period P, for the
  // sweeps of one period's solve: every sweep of a period reads the same
  // elements, so their places are worked out once (and again after the
  // plan was built again). Only for a period the plan covers. Entry I's
  // terms start at TermsAt()[TermBegin + I] and end before the first term
  // whose Value is null.
  void ResolveAt(std::int32_t p) {
    if (resolvedAt_ != p) Resolve(p);
  }
  const TermAt* TermsAt() const { return termsAt_.data(); }
  double* const* SlotsAt() const { return slotsAt_.data(); }

  // True when no two planned members solve for the same variable: each
  // member's value then stays in its slot until the next sweep.
  bool SlotsApart() const { return slotsApart_; }

  std::uint64_t Epoch() const { return epoch_; }
  // True when every member is a planned equation covering period P: a sweep
  // then needs nothing but the plan.
  bool CoversAll(std::int32_t p) const { return allPlanned_ && p >= first_ && p <= last_; }
  const Entry* Entries() const { return entries_.data(); }
  const Term* Terms() const { return terms_.data(); }
  std::size_t Size() const { return entries_.size(); }

 private:
  void Begin(std::int32_t nobs);
  void Resolve(std::int32_t p);
  void Add(BasicObject* object, EquationObjectX* equation);
  void FindSharedSlots();

  std::uint64_t epoch_ = 0;
  std::uint64_t version_ = 0;
  std::int32_t resolvedAt_ = -1;  // the period termsAt_ and slotsAt_ are for; -1: none
  std::vector<TermAt> termsAt_;
  std::vector<double*> slotsAt_;
  double divergenceBound_ = 0;
  std::int32_t nobs_ = -1;
  bool allPlanned_ = false;
  bool slotsApart_ = false;
  std::int32_t first_ = 0;  // the periods every member covers
  std::int32_t last_ = -1;
  std::vector<BasicObject*> objects_;
  std::vector<Entry> entries_;
  std::vector<Term> terms_;
};

}  // namespace qx::engine
