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
  entries_.clear();
  holders_.clear();
  limits_.clear();
  terms_.clear();
  // Planned members cover no period beyond Nobs. The ones are only written
  // when the series they stand beside grew: a solve outside a computation
  // builds its plan afresh every time.
  const std::size_t periods = static_cast<std::size_t>(std::max(nobs, 0)) + 1;
  if (ones_.size() < periods) ones_.assign(periods, 1.0);
}

void SolvePlan::FindSharedSlots() {
  std::vector<const VariableObjectX*> sides;
  sides.reserve(entries_.size());
  for (const Holders& h : holders_)
    if (h.Lhs != nullptr) sides.push_back(h.Lhs);
  std::sort(sides.begin(), sides.end());
  slotsApart_ = std::adjacent_find(sides.begin(), sides.end()) == sides.end();
}

void SolvePlan::Add(EquationObjectX* equation) {
  Entry entry{};
  Holders holders{};
  Limits limits{0.0, 0.0, 0, -1, 0};
  const EquationProgram* program = equation != nullptr ? &equation->Program() : nullptr;
  if (program == nullptr || program->TermCount() == 0 || !equation->IsSolvable()) {
    entries_.push_back(entry);
    holders_.push_back(holders);
    limits_.push_back(limits);
    allPlanned_ = false;
    return;
  }
  VariableObjectX& lhs = *program->LeftHandSide();
  holders.Equation = equation;
  holders.Lhs = &lhs;
  entry.Values = lhs.Values.data();
  entry.Criterion = equation->CgtCrit;
  limits.Maximum = lhs.Maximum;
  limits.Minimum = lhs.Minimum;
  entry.QuietMaximum = std::min(limits.Maximum, divergenceBound_);
  entry.QuietMinimum = std::max(limits.Minimum, -divergenceBound_);
  limits.First = program->FirstCovered();
  limits.Last = program->LastCovered(nobs_);
  first_ = std::max(first_, limits.First);
  last_ = std::min(last_, limits.Last);
  limits.TermBegin = static_cast<std::uint32_t>(terms_.size());
  const EqTerm* t = program->Terms();
  for (int k = 0; k < program->TermCount(); ++k) {
    // A term whose period mask is 0 is a number's: its factor times the
    // unit series' one element, 1, whatever the period.
    const double* base = t[k].PeriodMask == 0 ? ones_.data() : t[k].Series->data() + t[k].Lag;
    terms_.push_back({t[k].Factor, base});
  }
  terms_.push_back({0.0, nullptr});
  entries_.push_back(entry);
  holders_.push_back(holders);
  limits_.push_back(limits);
}

}  // namespace qx::engine
