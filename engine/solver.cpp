#include "engine/solver.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/engine_host.h"
#include "engine/equation.h"
#include "engine/equation_solve.h"
#include "engine/lists_tree.h"
#include "engine/log_switch.h"
#include "engine/minimiser.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solve_plan.h"
#include "engine/variable.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

SolveTraceHost* g_solveTrace = nullptr;
// ComputeModel calls under way: within one the plans stay good until
// something counts the epoch up.
int computeDepth = 0;

void TraceText(const char* text) { CurrentSolveTraceHost().Text(text); }

bool IsEquation(const BasicObject* o) { return o != nullptr && o->TypeCode == ObjectType::Equation; }
bool IsModel(const BasicObject* o) { return o != nullptr && o->TypeCode == ObjectType::Model; }

std::int32_t SolvedRole(const VariableObjectX& v) {
  return v.Kind == VariableKind::Data ? VariableRole::Solved : VariableRole::SolvedOther;
}

std::int32_t RightHandRole(const VariableObjectX& v) {
  return v.Kind == VariableKind::Data ? VariableRole::RightHand : VariableRole::RightHandOther;
}

// The first model reachable from Top (Top included) that is among its own
// members; nullptr when there is none.
const ModelObjectX* FindSelfIncluding(const ModelObjectX& top) {
  bool hasSubModels = false;
  for (int i = 0; i < top.MemberCount() && !hasSubModels; ++i) hasSubModels = IsModel(top.Member(i));
  if (!hasSubModels) return nullptr;
  std::vector<const ModelObjectX*> reached{&top};
  for (std::size_t k = 0; k < reached.size(); ++k) {
    const ModelObjectX* x = reached[k];
    if (x->IncludesItself()) return x;
    for (int i = 0; i < x->MemberCount(); ++i) {
      const BasicObject* m = x->Member(i);
      if (!IsModel(m)) continue;
      const auto* sub = static_cast<const ModelObjectX*>(m);
      if (std::find(reached.begin(), reached.end(), sub) == reached.end()) reached.push_back(sub);
    }
  }
  return nullptr;
}

void ReportSelfIncluding(const ModelObjectX& model, bool showMessage) {
  const std::string text = SelfIncludingModelMessage(model.ShortName);
  LogLine("***** " + text);
  ReportStatus("***** " + text);
  if (showMessage) ShowMessage(text);
}

// Marks what the members of Model use and gives the variables their roles.
// Path holds the models being examined, so that a model among its own
// members is reported instead of being examined without end.
void CheckXYZ(ModelObjectX& model, std::vector<ModelObjectX*>& path) {
  if (LogEnabled) LogLine("Check XYZ for " + model.ShortName);
  path.push_back(&model);
  ModelObjectX* current = CurrentModel.Get();
  if (model.MinMode == 1) {
    for (int i = 0; i < model.ListedVariableCount(); ++i) {
      VariableObjectX* v = model.ListedVariable(i);
      if (v == nullptr) continue;
      v->Marked = 1;
      v->Role = SolvedRole(*v);
    }
  }
  for (int i = 0; i < model.MemberCount(); ++i) {
    BasicObject* m = model.Member(i);
    if (IsModel(m)) {
      auto* sub = static_cast<ModelObjectX*>(m);
      bool onPath = false;
      for (ModelObjectX* p : path)
        if (p == sub) onPath = true;
      if (onPath) {
        if (LogEnabled) LogLine("***** " + SelfIncludingModelMessage(sub->ShortName));
        continue;
      }
      CheckXYZ(*sub, path);
    } else if (IsEquation(m)) {
      auto* eq = static_cast<EquationObjectX*>(m);
      eq->Marked = 1;
      VariableObjectX* lhs = eq->LeftHandSide();
      if (lhs != nullptr) {
        if (lhs->Role == VariableRole::Solved || lhs->Role == VariableRole::SolvedOther) {
          if (current != nullptr) current->ErrorCount = 1;
          ShowMessage(DuplicateLeftHandSideMessage(lhs->ShortName));
        }
        lhs->Marked = 1;
        lhs->Role = SolvedRole(*lhs);
      }
      const int count = std::min(eq->TokenCount, static_cast<std::int32_t>(MaxEquationTokens));
      for (int t = 2; t <= count; ++t) {
        const TEquationToken& tok = eq->Tokens[t];
        if (tok.Code == TokLog) {
          if (current != nullptr) current->TwoPass = 1;
        } else if (tok.Code == TokVariable && tok.Variable != nullptr) {
          auto* v = static_cast<VariableObjectX*>(tok.Variable);
          if (v->Role == VariableRole::Unused) v->Role = RightHandRole(*v);
        }
      }
    }
  }
  path.pop_back();
}

// One step of a computation at SolvePeriod: solve, optimise or nothing.
void ComputeStep(ModelObjectX& model) {
  if (model.MinMode == 0) {
    SolveModel(model);
  } else if (model.MinMode == 1) {
    solve3(model.FocusVariable, model.VariablesNode, model, model.Objective);
  }
}

// The values of the first N planned members at period P, as their slots
// hold them, stored in their equations and left-hand sides.
inline void StoreSlotValues(const SolvePlan& plan, std::size_t n, std::int32_t p) {
  const SolvePlan::Entry* entries = plan.Entries();
  const SolvePlan::Holders* holders = plan.HoldersOf();
  for (std::size_t i = 0; i < n; ++i) {
    const double v = entries[i].Values[p];
    holders[i].Equation->Value = v;
    holders[i].Lhs->Value = v;
  }
}

// The sum of a planned member's terms at period P, added from the left with
// each product rounded first, as the program's sum does; T is left at the
// next member's first term.
inline double PlannedSum(const SolvePlan::Term*& t, std::ptrdiff_t p) {
  double nv = t->Factor * t->Base[p];
  for (++t; t->Base != nullptr; ++t) nv = nv + t->Factor * t->Base[p];
  ++t;
  return nv;
}

// True when A and B are the same number to the last bit (signed zeros and
// not-a-number included): storing A where B is changes nothing.
inline bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Planned members From to To - 1 at period P, each as EvaluatePlanned and
// the solver's tests after it would take it (the sum, the convergence test
// on the undamped value, the damping, the stores, the divergence bound): the
// usual case, a value within its quiet bounds and no damping, takes one
// test. Settled is cleared when one has not settled. NoneDamped: no member
// is damped (the solve cleared them all), so the usual case need not look
// at the equation; NoneDamped is cleared when one takes the long way (and
// may have become damped).
//
// InPlace: the members before it hold their slot's value in their equation
// and left-hand side (see SolveModel), so a member among them whose new
// value is its old one to the last bit stores it in its slot alone: a sweep
// then touches the equations and variables of the members that still move,
// not those of the ones that have settled for good (the recursive part of
// a model, after its first sweep). A sweep that starts among them moves
// InPlace on to its end.
inline void SweepPlanned(const SolvePlan& plan, std::size_t from, std::size_t to, std::int32_t p, double modelDamping,
                         bool& settled, bool& diverged, bool& noneDamped, std::size_t& inPlace) {
  if (from >= to) return;
  const std::size_t held = inPlace;
  const SolvePlan::Entry* entries = plan.Entries();
  const SolvePlan::Holders* holders = plan.HoldersOf();
  const SolvePlan::Term* t = plan.Terms() + plan.LimitsOf()[from].TermBegin;
  const bool dampAll = modelDamping < 0.999;
  bool allSettled = settled;
  // While the model damps every member none stays undamped: the usual case
  // then needs no test of its own for it.
  bool undamped = noneDamped && !dampAll;
  for (std::size_t i = from; i < to; ++i) {
    const SolvePlan::Entry& e = entries[i];
    double nv = PlannedSum(t, p);
    double* const slot = e.Values + p;
    const double old = *slot;
    allSettled = allSettled & (std::fabs(nv - old) < e.Criterion);
    // Not a number fails both comparisons and takes the long way.
    if (!(nv <= e.QuietMaximum && nv >= e.QuietMinimum) || (!undamped && (dampAll || holders[i].Equation->Damped))) {
      EquationObjectX& eq = *holders[i].Equation;
      undamped = false;
      const SolvePlan::Limits& limits = plan.LimitsOf()[i];
      if (nv > limits.Maximum || nv < limits.Minimum || dampAll) {
        eq.Damped = 1;
        eq.EffectiveDamping = eq.Damping <= 0.999 ? eq.Damping * modelDamping : modelDamping;
      }
      if (eq.Damped) nv = (1.0 - eq.EffectiveDamping) * old + eq.EffectiveDamping * nv;
      // Beyond the bound either way, infinite, or not a number.
      if (!(std::fabs(nv) <= kDivergenceBound)) diverged = true;
    }
    // The slot first: the next members read it. A value that stays where
    // it is is not stored at all, so that the next members reading it need
    // not wait for this one's store.
    if (i >= held || !SameBits(nv, old)) {
      *slot = nv;
      holders[i].Equation->Value = nv;
      holders[i].Lhs->Value = nv;
    }
  }
  settled = allSettled;
  noneDamped = undamped;
  if (from <= held && plan.SlotsApart()) inPlace = std::max(held, to);
}

// The rest of an undamped sweep from member From on, stored in full, when
// that member's value left its quiet bounds (rare: kept out of line). The
// members are then all in place.
[[gnu::noinline]] void FinishSweep(const SolvePlan& plan, std::size_t from, std::size_t count, std::int32_t p,
                                   double modelDamping, bool& settled, bool& diverged, bool& noneDamped,
                                   std::size_t& inPlace) {
  StoreSlotValues(plan, from, p);
  inPlace = from;
  SweepPlanned(plan, from, count, p, modelDamping, settled, diverged, noneDamped, inPlace);
}

// A whole sweep at period P while no member is damped and the model damps
// nothing, each value stored in its slot alone: the equations' and
// left-hand sides' Value are written after the last sweep (nothing reads
// them between; none of the members is in place meanwhile). False when a
// value left its quiet bounds: the values before it are then stored in full
// and the sweep is finished from that member on as usual.
inline bool SweepUndamped(const SolvePlan& plan, std::size_t count, std::int32_t p, double modelDamping, bool& settled,
                          bool& diverged, bool& noneDamped, std::size_t& inPlace) {
  const SolvePlan::Entry* entries = plan.Entries();
  const SolvePlan::Term* t = plan.Terms();
  bool allSettled = true;
  for (std::size_t i = 0; i < count; ++i) {
    const SolvePlan::Entry& e = entries[i];
    const double nv = PlannedSum(t, p);
    double* const slot = e.Values + p;
    if (!(nv <= e.QuietMaximum && nv >= e.QuietMinimum)) {
      settled = allSettled;
      FinishSweep(plan, i, count, p, modelDamping, settled, diverged, noneDamped, inPlace);
      return false;
    }
    const double old = *slot;
    allSettled = allSettled & (std::fabs(nv - old) < e.Criterion);
    // A value that stays where it is is not stored (see SweepPlanned).
    if (!SameBits(nv, old)) *slot = nv;
  }
  settled = allSettled;
  return true;
}

// Whole iterations at period P while the solve goes on and none of their
// pumps falls due (the first one's pumps are counted already, and so is
// the iteration): every member a planned sum covering P, nothing else runs
// between the sweeps, so they follow each other at once.
void QuietIterations(ModelObjectX& model, const SolvePlan& plan, Host& host, std::int32_t p, double modelDamping,
                     bool& converged, bool& diverged, bool& noneDamped, std::size_t& inPlace) {
  const std::size_t count = plan.Size();
  const auto calls = static_cast<std::uint32_t>(count + 1);
  std::int32_t iterations = model.IterationCount;
  const std::int32_t limit = model.IterationLimit;
  bool settled;
  bool runaway = diverged;
  // While nothing is damped and three more sweeps fit before a pump, the
  // values are stored in the equations and left-hand sides once, after the
  // last sweep (with fewer, storing them afterwards costs what it saves).
  bool fast = noneDamped && modelDamping >= 0.999 && plan.SlotsApart() && host.PumpsBeforeDue() >= 3 * calls;
  if (fast) inPlace = 0;
  while (fast) {
    settled = true;
    fast = SweepUndamped(plan, count, p, modelDamping, settled, runaway, noneDamped, inPlace);
    if (settled || iterations >= limit || runaway || !host.SkipPumps(calls)) {
      if (fast) {
        StoreSlotValues(plan, count, p);
        inPlace = count;
      }
      model.IterationCount = iterations;
      converged = settled;
      diverged = runaway;
      return;
    }
    ++iterations;
  }
  for (;;) {
    settled = true;
    SweepPlanned(plan, 0, count, p, modelDamping, settled, runaway, noneDamped, inPlace);
    if (settled || iterations >= limit || runaway || !host.SkipPumps(calls)) break;
    ++iterations;
  }
  model.IterationCount = iterations;
  converged = settled;
  diverged = runaway;
}

// Swaps the working and the kept value of every member equation's left-hand
// side at period T.
void SwapKeptValues(ModelObjectX& model, std::int32_t t) {
  for (int i = 0; i < model.MemberCount(); ++i) {
    BasicObject* m = model.Member(i);
    if (!IsEquation(m)) continue;
    VariableObjectX* lhs = static_cast<EquationObjectX*>(m)->LeftHandSide();
    if (lhs == nullptr) continue;
    const double working = lhs->ValueAt(t);
    lhs->SetValue(t, lhs->SecondValueAt(t));
    lhs->SetSecondValue(t, working);
  }
}

}  // namespace

void SetSolveTraceHost(SolveTraceHost* host) { g_solveTrace = host; }

SolveTraceHost& CurrentSolveTraceHost() {
  static SolveTraceHost none;
  return g_solveTrace != nullptr ? *g_solveTrace : none;
}

ScopedSolveTraceHost::ScopedSolveTraceHost(SolveTraceHost& host) : previous_(g_solveTrace) { g_solveTrace = &host; }
ScopedSolveTraceHost::~ScopedSolveTraceHost() { g_solveTrace = previous_; }

void ModelObjectX::RefreshMembers() {
  // Member(I) walked straight through the member list, which every period's
  // solve takes afresh.
  members_.clear();
  hasSubModels_ = false;
  const int count = EquationsNode != nullptr ? EquationsNode->Count() : 0;
  for (int i = 0; i < count; ++i) {
    const ListNode* node = EquationsNode->Child(i);
    const ListObject* entry = node != nullptr ? node->Entry() : nullptr;
    BasicObject* m = entry != nullptr ? entry->Item : nullptr;
    if (m == nullptr) continue;
    ModelObjectX* sub = IsModel(m) ? static_cast<ModelObjectX*>(m) : nullptr;
    members_.push_back({m, IsEquation(m) ? static_cast<EquationObjectX*>(m) : nullptr, sub});
    if (sub != nullptr) hasSubModels_ = true;
  }
  membersStale_ = false;
  membersEpoch_ = SolvePlanEpoch;
  ++membersVersion_;
}

// ---- initialisation ----------------------------------------------------------------

void ModelObjectX::Initialize() { InitializeModel(*this); }

void InitializeModel(ModelObjectX& model) {
  CurrentModel = &model;
  CurrentSolveTraceHost().NamedString("Initialize Model", model.ShortName);
  ModelInUse(model.ShortName);
  ResolveSampleRange(model, ActiveFirst, ActiveLast);

  for (int i = 1; i <= VariableCount; ++i)
    if (BasicObject* v = VariableTable.Base(i)) v->Marked = 0;
  for (int i = 1; i <= ModelCount; ++i)
    if (BasicObject* m = ModelTable.Base(i)) m->Marked = 0;
  model.Marked = 1;
  for (int i = 1; i <= EquationCount; ++i) {
    if (BasicObject* e = EquationTable.Base(i)) {
      e->Marked = 0;
      e->RebuildPending = 0;
    }
  }

  for (int i = 0; i < model.MemberCount(); ++i) {
    BasicObject* m = model.Member(i);
    if (m == nullptr) continue;
    if (LogEnabled) LogLine("&" + m->ShortName);
    m->Marked = 1;
    if (IsEquation(m)) {
      if (VariableObjectX* lhs = static_cast<EquationObjectX*>(m)->LeftHandSide()) lhs->Marked = 1;
    }
  }

  model.ErrorCount = 0;
  model.TwoPass = 0;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o->TypeCode == ObjectType::Variable) static_cast<VariableObjectX*>(o)->Role = VariableRole::Unused;

  std::vector<ModelObjectX*> path;
  CheckXYZ(model, path);
  if (const ModelObjectX* cyclic = FindSelfIncluding(model)) ReportSelfIncluding(*cyclic, true);

  TraceText("Model initialized");
}

// ---- the solver of one period -------------------------------------------------------

std::int32_t ModelObjectX::Solve() { return SolveModel(*this); }

std::int32_t SolveModel(ModelObjectX& model) {
  if (StopIterations != 0) {
    TraceText("Stop Iterations:  Solve");
    return SolveResult::IterationLimit;
  }
  if (SolvePeriod <= LargestLag || SolvePeriod <= 0 || SolvePeriod > Nobs) return SolveResult::OutOfRange;

  // A model among its own members would solve itself without end: a model
  // that reaches one is not solved at all. Inside a solve the check has been
  // made; the flag only guards against members changed meanwhile.
  static int depth = 0;
  if (model.solving_) {
    ReportSelfIncluding(model, false);
    return SolveResult::IterationLimit;
  }
  // A solve from outside a computation starts afresh: the objects may have
  // been edited since the last one.
  if (computeDepth == 0 && depth == 0) InvalidateSolvePlans();
  // The members are taken before the check: a model without sub-models
  // (most of them) reaches no other model, and includes none. Within a
  // computation they are taken again only when something may have changed
  // them.
  if (model.membersStale_ || model.membersEpoch_ != SolvePlanEpoch) model.RefreshMembers();
  if (depth == 0 && model.hasSubModels_) {
    if (const ModelObjectX* cyclic = FindSelfIncluding(model)) {
      ReportSelfIncluding(*cyclic, false);
      return SolveResult::IterationLimit;
    }
  }
  struct Guard {
    ModelObjectX& m;
    explicit Guard(ModelObjectX& model) : m(model) {
      m.solving_ = true;
      ++depth;
    }
    ~Guard() {
      m.solving_ = false;
      --depth;
    }
  } guard(model);

  // Without a tracer installed nothing would be sent: the calls are skipped.
  if (g_solveTrace != nullptr) g_solveTrace->CheckpointText("Model Solve", model.ShortName);

  const bool undamp = model.IterationLimit > 1;
  for (const ModelObjectX::SolveMember& m : model.members_) {
    m.object->Value = 1000.0;
    if (undamp && m.equation != nullptr) m.equation->Damped = 0;
  }
  // Whether every member is still undamped (false once one may be).
  bool noneDamped = undamp;
  // The planned members before InPlace hold their slot's value in their
  // equation and left-hand side: each was stored there in this solve, and
  // nothing has written either since (no two members solve for the same
  // variable, and the epoch has not moved: no event handler ran, nothing
  // was rebuilt). Sweeps need not store a value that stays the same in
  // them. Taken back to none whenever the epoch moves.
  std::size_t inPlace = 0;
  std::uint64_t inPlaceEpoch = SolvePlanEpoch;
  auto checkInPlace = [&] {
    if (inPlaceEpoch != SolvePlanEpoch) {
      inPlace = 0;
      inPlaceEpoch = SolvePlanEpoch;
    }
  };

  model.IterationCount = 0;
  bool diverged = false;
  bool converged = false;
  Host& host = CurrentHost();
  SweepContext cx = SweepContext::Take();
  SolvePlan& plan = model.plan_;
  // Takes the context and the plan again when anything may have changed them.
  auto refresh = [&] {
    inPlace = 0;
    cx = SweepContext::Take();
    if (!plan.Matches(model.membersVersion_, cx.Nobs))
      plan.Build(model.members_, cx.Nobs, model.membersVersion_, kDivergenceBound);
  };
  refresh();
  do {
    ++model.IterationCount;
    // The usual iteration: the plan is good, covers the period and holds
    // every member, no pump falls due (this iteration's nor the members')
    // and no tracer listens. The sweep reads the plan alone.
    if (g_solveTrace == nullptr && plan.Epoch() == SolvePlanEpoch && plan.CoversAll(cx.Period) &&
        host.SkipPumps(static_cast<std::uint32_t>(plan.Size()) + 1)) {
      checkInPlace();
      QuietIterations(model, plan, host, cx.Period, cx.ModelDamping, converged, diverged, noneDamped, inPlace);
      continue;
    }
    // What ran in the pump may have solved or damped anything.
    if (host.Pump() && plan.Epoch() != SolvePlanEpoch) noneDamped = false;
    converged = true;
    // Only RefreshMembers changes the members: their place and count are
    // kept at hand and taken again after each refresh.
    const ModelObjectX::SolveMember* members = model.members_.data();
    std::size_t count = model.members_.size();
    // Processing messages may free objects: the members (and the plan) are
    // then taken afresh before the next one is touched.
    auto retakeMembers = [&] {
      model.RefreshMembers();
      members = model.members_.data();
      count = model.members_.size();
      refresh();
    };
    // Whatever may have changed the members (an object freed) or what the
    // plan copied counts the epoch up: one test covers both.
    auto retake = [&] {
      if (model.membersStale_)
        retakeMembers();
      else
        refresh();
    };
    // Members From to To - 1, every one a planned sum that covers this
    // period, with no pump falling due among them: nothing can change the
    // plan on the way, so they read the plan alone.
    auto sweepPlanned = [&](std::size_t from, std::size_t to) {
      checkInPlace();
      SweepPlanned(plan, from, to, cx.Period, cx.ModelDamping, converged, diverged, noneDamped, inPlace);
    };
    if (plan.Epoch() != SolvePlanEpoch) retake();
    if (plan.CoversAll(cx.Period) && host.SkipPumps(static_cast<std::uint32_t>(count))) {
      sweepPlanned(0, count);
      if (g_solveTrace != nullptr) g_solveTrace->CheckpointInt("iter", model.IterationCount);
      continue;
    }
    for (std::size_t i = 0;; ++i) {
      if (plan.Epoch() != SolvePlanEpoch) retake();
      if (i >= count) break;
      // A pump falls due within the sweep: the members before it are summed
      // as a whole sweep is, their pumps counted at once.
      if (plan.CoversAll(cx.Period)) {
        const std::size_t quiet = std::min<std::size_t>(count - i, host.PumpsBeforeDue());
        if (quiet > 0 && host.SkipPumps(static_cast<std::uint32_t>(quiet))) {
          sweepPlanned(i, i + quiet);
          i += quiet - 1;
          continue;
        }
      }
      // What ran in the pump may have solved or damped anything.
      if (host.Pump() && plan.Epoch() != SolvePlanEpoch) {
        noneDamped = false;
        retake();
        if (i >= count) break;
      }
      const SolvePlan::Entry& e = plan.Entries()[i];
      const SolvePlan::Holders& holders = plan.HoldersOf()[i];
      const SolvePlan::Limits& limits = plan.LimitsOf()[i];
      const ModelObjectX::SolveMember& m = members[i];
      if (holders.Equation != nullptr && cx.Period >= limits.First && cx.Period <= limits.Last) {
        // Planned equations are sound (their program was built by a clean
        // check): whether one has settled changes from sweep to sweep, so
        // the flag is worked out without a jump the processor would
        // mispredict.
        double value;
        const bool unsettled = EvaluatePlanned(e, holders, limits, plan.Terms(), cx.Period, cx.ModelDamping, value) > 1;
        if (holders.Equation->Damped) noneDamped = false;
        converged = converged & !unsettled;
        // Beyond the bound either way, infinite, or not a number (which
        // fails every comparison): one test covers them all.
        if (!(std::fabs(value) <= kDivergenceBound)) diverged = true;
        // Stored in full: in place now, and the next sweep may go on from it.
        checkInPlace();
        if (i == inPlace && plan.SlotsApart()) inPlace = i + 1;
      } else if (EquationObjectX* eq = m.equation) {
        // What is not planned may write anything: no member counts as in
        // place after it.
        inPlace = 0;
        // A faulty equation reports itself (once per check) and is left
        // out: it neither holds the model back from converging nor counts
        // as diverged.
        const bool unsettled = eq->EvaluateAtModelDate() > 1;
        if (eq->Damped) noneDamped = false;
        converged = converged & !(unsettled & eq->IsSolvable());
        if (!(std::fabs(eq->Value) <= kDivergenceBound)) diverged = true;
      } else if (ModelObjectX* sub = m.model) {
        // A sub-model may damp equations it shares with this one, and store
        // their values.
        noneDamped = false;
        inPlace = 0;
        if (sub->MinMode == 0)
          SolveModel(*sub);
        else if (sub->MinMode == 1)
          solve3(sub->FocusVariable, sub->VariablesNode, *sub, sub->Objective);
      }
    }
    if (g_solveTrace != nullptr) g_solveTrace->CheckpointInt("iter", model.IterationCount);
    // A stop raised while messages were processed (the tool box's signal, the
    // program's exit) ends the iterations too: a period that never converges
    // would otherwise hold the program until its iteration limit.
  } while (!(converged || model.IterationCount >= model.IterationLimit || diverged || StopIterations != 0));

  if (StopIterations != 0 && !converged && !diverged && model.IterationCount < model.IterationLimit) {
    TraceText("Stop Iterations:  Solve");
    return SolveResult::IterationLimit;
  }
  if (diverged) {
    LogLine("***** | Variable | < 1 million exceeded solving model.");
    ReportStatus("***** | Variable | < 1 million exceeded.");
    return SolveResult::Diverged;
  }
  if (model.IterationCount >= model.IterationLimit) {
    ++SolveCounters[2];
    ReportStatus("***** Iteration limit " + IntToStr(model.IterationLimit) + " exceeded.  " +
                 IntToStr(model.IterationCount) + " iterations.");
    return SolveResult::IterationLimit;
  }
  return SolveResult::Converged;
}

// ---- the computation over the sample ------------------------------------------------

void ModelObjectX::Compute(bool redrawAll) { ComputeModel(*this, redrawAll); }

void ComputeModel(ModelObjectX& model, bool redrawAll) {
  if (StopIterations != 0) {
    TraceText("Stop Iterations:  Compute");
    return;
  }
  // The objects may have been edited since the last computation.
  InvalidateSolvePlans();
  struct Computing {
    Computing() { ++computeDepth; }
    ~Computing() { --computeDepth; }
  } computing;
  CurrentSolveTraceHost().NamedString("Model Compute", model.ShortName);
  ResolveSampleRange(model, model.FirstPeriod, model.LastPeriod);
  ModelDateChanged();
  model.Value = 1000000.0;
  if (const ModelObjectX* cyclic = FindSelfIncluding(model)) {
    ReportSelfIncluding(*cyclic, false);
    return;
  }

  // Keep the working values: "E(" reads these during the computation.
  for (int i = 0; i < model.MemberCount(); ++i) {
    BasicObject* m = model.Member(i);
    if (!IsEquation(m)) continue;
    VariableObjectX* lhs = static_cast<EquationObjectX*>(m)->LeftHandSide();
    if (lhs == nullptr) continue;
    for (std::int32_t t = model.FirstPeriod; t <= model.LastPeriod; ++t) lhs->SetSecondValue(t, lhs->ValueAt(t));
  }

  for (SolvePeriod = model.FirstPeriod; SolvePeriod <= model.LastPeriod; ++SolvePeriod) {
    if (model.TwoPass) {
      // The first pass's solution becomes the kept value that "E(" reads,
      // and the working value returns to what it was before the pass.
      ComputeStep(model);
      SwapKeptValues(model, SolvePeriod);
    }
    ComputeStep(model);
    if (!NoRedraw) {
      TraceMessage("Redrawing");
      PeriodSolved(SolvePeriod, redrawAll);
    }
  }
  ModelInUse(model.ShortName);
  if (LogEnabled) LogLine("Compute done");
}

}  // namespace qx::engine
