// A model's solve plan: its member equations whose right-hand side is a
// plain sum, laid out for the solver's sweeps. Each sum's terms are copied
// side by side with their series already offset by their lags, and what a
// sweep needs of the left-hand side (its series, its quiet bounds, the
// convergence criterion) stands beside them, so that a sweep over a few
// hundred equations reads two compact contiguous arrays, the same at every
// period, instead of a handful of scattered objects per equation.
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

class EquationObjectX;
class VariableObjectX;

inline std::uint64_t SolvePlanEpoch = 1;
inline void InvalidateSolvePlans() { ++SolvePlanEpoch; }

class SolvePlan {
 public:
  // One member as every sweep reads it. The member's value at period P is
  // Values[P]. Two entries share a cache line, and lie side by side as
  // their terms do: a sweep over a few hundred members reads both from the
  // first level of the cache, beside the series and the equations and
  // variables of the members that move.
  struct Entry {
    double* Values;  // the left-hand side's series
    double Criterion;
    // The bounds narrowed to the solver's divergence bound (given at
    // Build): a value within them needs no damping and has not diverged.
    double QuietMinimum;
    double QuietMaximum;
  };
  // Where a member's new value is stored besides its slot, read by a sweep
  // only when the value moved (or the member may be damped). Equation is
  // nullptr for a member the plan leaves to the equation itself (a
  // sub-model, or an equation that is not a plain sum).
  struct Holders {
    EquationObjectX* Equation;
    VariableObjectX* Lhs;
  };
  // What only a member's slower ways read: its bounds, the periods at which
  // every read stays within the series and 1..Nobs, and its first term: its
  // terms start at Terms()[TermBegin] and end before the first term whose
  // Base is null, and the next planned member's terms follow that one.
  struct Limits {
    double Maximum;
    double Minimum;
    std::int32_t First;
    std::int32_t Last;
    std::uint32_t TermBegin;
  };
  // Factor x Base[p] at period P: Base already points Lag elements on, and
  // a number's term reads a series of ones as long as the others, so every
  // term is read at the period alike.
  struct Term {
    double Factor;
    const double* Base;
  };

  // True when the plan was built, at the current epoch and number of
  // observations, for the members as they were at MembersVersion (a count
  // their owner moves on whenever it takes them again): every period's
  // solve asks, without walking the members.
  bool Matches(std::uint64_t membersVersion, std::int32_t nobs) const {
    return epoch_ == SolvePlanEpoch && nobs_ == nobs && version_ == membersVersion;
  }

  // Builds the plan for Members (their equations where they are equations,
  // nullptr otherwise) at NOBS observations, as they are at MembersVersion.
  template <class Member>
  void Build(const std::vector<Member>& members, std::int32_t nobs, std::uint64_t membersVersion,
             double divergenceBound) {
    Begin(nobs);
    divergenceBound_ = divergenceBound;
    for (const Member& m : members) Add(m.equation);
    version_ = membersVersion;
    FindSharedSlots();
  }

  // True when no two planned members solve for the same variable: each
  // member's value then stays in its slot until the next sweep.
  bool SlotsApart() const { return slotsApart_; }

  std::uint64_t Epoch() const { return epoch_; }
  // True when every member is a planned equation covering period P: a sweep
  // then needs nothing but the plan.
  bool CoversAll(std::int32_t p) const { return allPlanned_ && p >= first_ && p <= last_; }
  const Entry* Entries() const { return entries_.data(); }
  const Holders* HoldersOf() const { return holders_.data(); }
  const Limits* LimitsOf() const { return limits_.data(); }
  const Term* Terms() const { return terms_.data(); }
  std::size_t Size() const { return entries_.size(); }

 private:
  void Begin(std::int32_t nobs);
  void Add(EquationObjectX* equation);
  void FindSharedSlots();

  std::uint64_t epoch_ = 0;
  std::uint64_t version_ = 0;
  double divergenceBound_ = 0;
  std::int32_t nobs_ = -1;
  bool allPlanned_ = false;
  bool slotsApart_ = false;
  std::int32_t first_ = 0;  // the periods every member covers
  std::int32_t last_ = -1;
  std::vector<Entry> entries_;
  std::vector<Holders> holders_;
  std::vector<Limits> limits_;
  std::vector<Term> terms_;
  std::vector<double> ones_;  // the series numbers' terms read: 1 at 0..Nobs (at least)
};

}  // namespace qx::engine
