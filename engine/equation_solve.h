// The store of an equation's new value (convergence test, damping) and the
// evaluation of a plain sum from the model's solve plan, inline for the
// model solver (engine/solver.cpp); every other equation, and every period
// the plan does not cover, goes through EvaluateAtModelDate.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/equation.h"
#include "engine/model.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solve_plan.h"
#include "engine/variable.h"

namespace qx::engine {

// Convergence test, damping and the store of a new value NV at period P; Old
// is the left-hand side's value there before the evaluation and
// ModelDamping the current model's damping (1 without a model). The test
// uses the undamped value. 1 converged, 2 not.
inline std::int32_t StoreEquationResult(EquationObjectX& eq, VariableObjectX& lhs, std::int32_t p, double old,
                                        double nv, double modelDamping) {
  const std::int32_t result = std::fabs(nv - old) < eq.CgtCrit ? 1 : 2;

  if (nv > lhs.Maximum || nv < lhs.Minimum || modelDamping < 0.999) {
    eq.Damped = 1;
    eq.EffectiveDamping = eq.Damping <= 0.999 ? eq.Damping * modelDamping : modelDamping;
  }
  if (eq.Damped) nv = (1.0 - eq.EffectiveDamping) * old + eq.EffectiveDamping * nv;

  eq.Value = nv;
  lhs.Value = nv;
  lhs.Values[static_cast<std::size_t>(p)] = nv;
  return result;
}

inline double CurrentModelDamping() { return CurrentModel ? CurrentModel->Damping : 1.0; }

inline std::int32_t StoreEquationResult(EquationObjectX& eq, VariableObjectX& lhs, std::int32_t p, double old,
                                        double nv) {
  return StoreEquationResult(eq, lhs, p, old, nv, CurrentModelDamping());
}

// What evaluating the members of a model reads besides the equations and
// their series: the period, the number of observations and the model's
// damping. None of them changes while a sweep runs except through the host's
// event handlers or a sub-model's solve, so the solver takes them once and
// again after each of those.
struct SweepContext {
  std::int32_t Period;
  std::int32_t Nobs;
  double ModelDamping;

  static SweepContext Take() { return {SolvePeriod, engine::Nobs, CurrentModelDamping()}; }
};

// The evaluation of a planned equation at a period its entry covers, P:
// the sum of the plan's terms, then the test, the damping and the store. The
// new value (what the equation's Value now holds) goes to Value.
inline std::int32_t EvaluatePlanned(const SolvePlan::Entry& e, const SolvePlan::Holders& holders,
                                    const SolvePlan::Limits& limits, const SolvePlan::Term* terms, std::int32_t p,
                                    double modelDamping, double& value) {
  // Added from the left with each product rounded first, as the program's
  // sum does.
  const SolvePlan::Term* t = terms + limits.TermBegin;
  double nv = t->Factor * t->Base[p];
  for (++t; t->Base != nullptr; ++t) nv = nv + t->Factor * t->Base[p];

  double* const slot = e.Values + p;
  const double old = *slot;
  const std::int32_t result = std::fabs(nv - old) < e.Criterion ? 1 : 2;
  EquationObjectX& eq = *holders.Equation;
  if (nv > limits.Maximum || nv < limits.Minimum || modelDamping < 0.999) {
    eq.Damped = 1;
    eq.EffectiveDamping = eq.Damping <= 0.999 ? eq.Damping * modelDamping : modelDamping;
  }
  if (eq.Damped) nv = (1.0 - eq.EffectiveDamping) * old + eq.EffectiveDamping * nv;
  eq.Value = nv;
  holders.Lhs->Value = nv;
  *slot = nv;
  value = nv;
  return result;
}

}  // namespace qx::engine
