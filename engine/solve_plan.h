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
  };
  // Factor x Base[p & Mask]: Base already points Lag elements on.
  struct Term {
    double Factor;
    const double* Base;
    std::int32_t Mask;
  };

  // True when the plan was built for exactly these members (the objects
  // in this order) at the current epoch and number of observations.
  template <class Member>
  bool Matches(const std::vector<Member>& members, std::int32_t nobs) const {
    if (epoch_ != SolvePlanEpoch || nobs_ != nobs || objects_.size() != members.size()) return false;
    for (std::size_t i = 0; i < members.size(); ++i)
      if (objects_[i] != members[i].object) return false;
    return true;
  }

  // Builds the plan for Members (objects, and their equations where they
  // are equations) at NOBS observations.
  template <class Member>
  void Build(const std::vector<Member>& members, std::int32_t nobs) {
    Begin(nobs);
    for (const Member& m : members) Add(m.object, m.equation);
  }

  std::uint64_t Epoch() const { return epoch_; }
  // True when every member is a planned equation covering period P: a sweep
  // then needs nothing but the plan.
  bool CoversAll(std::int32_t p) const { return allPlanned_ && p >= first_ && p <= last_; }
  const Entry* Entries() const { return entries_.data(); }
  const Term* Terms() const { return terms_.data(); }

 private:
  void Begin(std::int32_t nobs);
  void Add(BasicObject* object, EquationObjectX* equation);

  std::uint64_t epoch_ = 0;
  std::int32_t nobs_ = -1;
  bool allPlanned_ = false;
  std::int32_t first_ = 0;  // the periods every member covers
  std::int32_t last_ = -1;
  std::vector<BasicObject*> objects_;
  std::vector<Entry> entries_;
  std::vector<Term> terms_;
};

}  // namespace qx::engine
