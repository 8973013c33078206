// The evaluation of an equation at SolvePeriod as the model solver
// (engine/solver.cpp) calls it, inline: a plain sum is evaluated in place,
// and every other equation (and every period the compiled steps do not
// cover) goes through EvaluateAtModelDate.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/equation.h"
#include "engine/model.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/variable.h"

namespace qx::engine {

// Convergence test, damping and the store of a new value NV at period P; Old
// is the left-hand side's value there before the evaluation. The test uses
// the undamped value. 1 converged, 2 not.
inline std::int32_t StoreEquationResult(EquationObjectX& eq, VariableObjectX& lhs, std::int32_t p, double old,
                                        double nv) {
  const std::int32_t result = std::fabs(nv - old) < eq.CgtCrit ? 1 : 2;

  const double modelDamping = CurrentModel ? CurrentModel->Damping : 1.0;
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

// The same as Eq.EvaluateAtModelDate().
inline std::int32_t EvaluateEquation(EquationObjectX& eq) {
  const EquationProgram& program = eq.Program();
  const std::int32_t p = SolvePeriod;
  if (program.TermCount() > 0 && program.Covers(p, Nobs)) {
    VariableObjectX& lhs = *program.LeftHandSide();
    const double old = lhs.Values[static_cast<std::size_t>(p)];
    return StoreEquationResult(eq, lhs, p, old, program.RunSum(p));
  }
  return eq.EvaluateAtModelDate();
}

}  // namespace qx::engine
