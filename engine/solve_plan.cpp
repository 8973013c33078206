#include "engine/solve_plan.h"

#include <algorithm>
#include <limits>

#include "engine/equation.h"
#include "engine/variable.h"

namespace qx::engine {

void SolvePlan::Begin(std::int32_t nobs) {
  epoch_ = SolvePlanEpoch;
  nobs_ = nobs;
  allPlanned_ = true;
  first_ = std::numeric_limits<std::int32_t>::min();
  last_ = std::numeric_limits<std::int32_t>::max();
  objects_.clear();
  entries_.clear();
  terms_.clear();
  resolvedAt_ = -1;
}

void SolvePlan::Resolve(std::int32_t p) {
  // Each entry's terms end with a term that reads nothing.
  termsAt_.resize(terms_.size() + entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    for (std::uint32_t k = e.TermBegin; k < e.TermEnd; ++k)
      termsAt_[k + i] = TermAt{terms_[k].Factor, terms_[k].Base + (p & terms_[k].Mask)};
    termsAt_[e.TermEnd + i] = TermAt{0.0, nullptr};
  }
  slotsAt_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i)
    slotsAt_[i] = entries_[i].Values != nullptr ? entries_[i].Values + p : nullptr;
  resolvedAt_ = p;
}

void SolvePlan::FindSharedSlots() {
  std::vector<const VariableObjectX*> sides;
  sides.reserve(entries_.size());
  for (const Entry& e : entries_)
    if (e.Lhs != nullptr) sides.push_back(e.Lhs);
  std::sort(sides.begin(), sides.end());
  slotsApart_ = std::adjacent_find(sides.begin(), sides.end()) == sides.end();
}

void SolvePlan::Add(BasicObject* object, EquationObjectX* equation) {
  objects_.push_back(object);
  Entry entry{};
  const EquationProgram* program = equation != nullptr ? &equation->Program() : nullptr;
  if (program == nullptr || program->TermCount() == 0 || !equation->IsSolvable()) {
    entries_.push_back(entry);
    allPlanned_ = false;
    return;
  }
  VariableObjectX& lhs = *program->LeftHandSide();
  entry.Equation = equation;
  entry.Lhs = &lhs;
  entry.Values = lhs.Values.data();
  entry.Criterion = equation->CgtCrit;
  entry.Maximum = lhs.Maximum;
  entry.Minimum = lhs.Minimum;
  entry.QuietMaximum = std::min(entry.Maximum, divergenceBound_);
  entry.QuietMinimum = std::max(entry.Minimum, -divergenceBound_);
  entry.First = program->FirstCovered();
  entry.Last = program->LastCovered(nobs_);
  first_ = std::max(first_, entry.First);
  last_ = std::min(last_, entry.Last);
  entry.TermBegin = static_cast<std::uint32_t>(terms_.size());
  const EqTerm* t = program->Terms();
  for (int k = 0; k < program->TermCount(); ++k)
    terms_.push_back({t[k].Factor, t[k].Series->data() + t[k].Lag, t[k].PeriodMask});
  entry.TermEnd = static_cast<std::uint32_t>(terms_.size());
  entries_.push_back(entry);
}

}  // namespace qx::engine
