#include "engine/model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/equation_solve.h"
#include "engine/equation.h"
#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/minimiser.h"
#include "engine/engine_state.h"
#include "engine/model_text.h"
#include "engine/series_reference.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

constexpr std::int32_t kModelImage = 2;
constexpr std::int32_t kEquationImage = 3;
constexpr std::int32_t kVariableImage = 4;
constexpr std::int32_t kProjectImage = 12;
constexpr std::int32_t kExperimentImage = 1;

void TraceText(const char* text) {
  if (SolveTracer != nullptr) SolveTracer->Text(text);
}

bool IsEquation(const BasicObject* o) { return o != nullptr && o->TypeCode == ObjectType::Equation; }
bool IsModel(const BasicObject* o) { return o != nullptr && o->TypeCode == ObjectType::Model; }

// The member or listed variable that node I of a member list stands for.
BasicObject* ItemOf(const ListNode* list, int i) {
  if (list == nullptr) return nullptr;
  const ListNode* node = list->Child(i);
  if (node == nullptr || node->Entry() == nullptr) return nullptr;
  return node->Entry()->Item;
}

std::int32_t SolvedRole(const VariableObjectX& v) {
  return v.Kind == VariableKind::Data ? VariableRole::Solved : VariableRole::SolvedOther;
}

std::int32_t RightHandRole(const VariableObjectX& v) {
  return v.Kind == VariableKind::Data ? VariableRole::RightHand : VariableRole::RightHandOther;
}

// Depth-first search for the model among the members of Current. Seen holds
// the models already looked into, so that a cycle that does not pass through
// Model still ends and a sub-model shared by several models is searched once.
bool Reaches(const ModelObjectX& current, const ModelObjectX& model, std::vector<const ModelObjectX*>& seen) {
  seen.push_back(&current);
  for (int i = 0; i < current.MemberCount(); ++i) {
    const BasicObject* m = current.Member(i);
    if (!IsModel(m)) continue;
    const auto* sub = static_cast<const ModelObjectX*>(m);
    if (sub == &model) return true;
    if (std::find(seen.begin(), seen.end(), sub) == seen.end() && Reaches(*sub, model, seen)) return true;
  }
  return false;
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

ModelUserHooks& ModelUsers() {
  static ModelUserHooks hooks;
  return hooks;
}

std::string DuplicateLeftHandSideMessage(const std::string& variableName) {
  return variableName + " appears more than once on the left-hand side of equations.";
}

std::string SelfIncludingModelMessage(const std::string& modelName) {
  return "Model " + modelName + " includes itself as a sub-model and cannot be solved.";
}

// ---- construction ----------------------------------------------------------------

ModelObjectX::ModelObjectX() {
  TypeCode = ObjectType::Model;
  HelpTopic = "MODELS.TXT";
  VariablesNode = Lists().AddRoot("new model variables", kModelImage);
  EquationsNode = Lists().AddRoot("new model equations", kModelImage);
}

ModelObjectX::~ModelObjectX() {
  if (CurrentModel == this) CurrentModel = nullptr;
}

// ---- members ---------------------------------------------------------------------

int ModelObjectX::MemberCount() const { return EquationsNode != nullptr ? EquationsNode->Count() : 0; }

BasicObject* ModelObjectX::Member(int index) const { return ItemOf(EquationsNode, index); }

int ModelObjectX::ListedVariableCount() const { return VariablesNode != nullptr ? VariablesNode->Count() : 0; }

VariableObjectX* ModelObjectX::ListedVariable(int index) const {
  BasicObject* o = ItemOf(VariablesNode, index);
  return o != nullptr && o->TypeCode == ObjectType::Variable ? static_cast<VariableObjectX*>(o) : nullptr;
}

bool ModelObjectX::IncludesItself() const {
  std::vector<const ModelObjectX*> seen;
  return Reaches(*this, *this, seen);
}

void AddMember(ModelObjectX& model, BasicObject* object) {
  if (object == nullptr || model.EquationsNode == nullptr) return;
  auto entry = std::make_unique<ListObject>(object);
  entry->ModelFlag1 = 0;
  entry->ModelFlag2 = 0;
  const std::int32_t image = IsEquation(object) ? kEquationImage : IsModel(object) ? kModelImage : 0;
  Lists().AddChild(model.EquationsNode, object->ShortName, image, std::move(entry));
}

void AddListedVariable(ModelObjectX& model, VariableObjectX* variable) {
  if (variable == nullptr || model.VariablesNode == nullptr) return;
  auto entry = std::make_unique<ListObject>(variable);
  entry->ModelFlag1 = 0;
  entry->ModelFlag2 = 0;
  Lists().AddChild(model.VariablesNode, variable->ShortName, kVariableImage, std::move(entry));
}

void ModelObjectX::DropReferencesTo(BasicObject& gone) {
  BasicObject::DropReferencesTo(gone);
  if (FocusVariable == &gone) FocusVariable = nullptr;
  membersStale_ = true;
}

void ModelObjectX::RefreshMembers() {
  members_.clear();
  for (int i = 0; i < MemberCount(); ++i) {
    BasicObject* m = Member(i);
    if (m == nullptr) continue;
    members_.push_back({m, IsEquation(m) ? static_cast<EquationObjectX*>(m) : nullptr,
                        IsModel(m) ? static_cast<ModelObjectX*>(m) : nullptr});
  }
  membersStale_ = false;
}

// ---- the MODEL record ------------------------------------------------------------

void ModelObjectX::TextIn() {
  BasicObject::TextIn();
  ReadSampleLine();
  if (VariablesNode != nullptr) VariablesNode->Text = ShortName;
  if (EquationsNode != nullptr) EquationsNode->Text = ShortName;
  ModelTextIn& in = Input();

  int n = 0;
  if (!ReadLeadingInt(in.ReadLine(), n)) n = 0;
  MinMode = 0;
  Objective = 0;
  if (n < 0) {
    Objective = 2;
    n = n == INT32_MIN ? INT32_MAX : -n;
  } else if (n > 0) {
    Objective = 1;
  }

  if (n > 0) {
    MinMode = 1;
    SeriesRef focus = ParseSeriesRef(in.ReadLine());
    if (focus.Found && focus.Variable != nullptr) {
      FocusVariable = focus.Variable;
      if (LogEnabled) LogLine("max " + FocusVariable->ShortName + " over");
    }
    // A broken count cannot make the reader run past the end of the text.
    for (int i = 0; i < n && !in.Eof(); ++i) {
      SeriesRef ref = ParseSeriesRef(in.ReadLine());
      if (!ref.Found || ref.Variable == nullptr) continue;
      AddListedVariable(*this, ref.Variable);
      if (LogEnabled) LogLine(ref.Variable->ShortName);
    }
  }

  std::string line = in.ReadLine();
  if (!line.empty()) {
    std::size_t start = line.find_first_not_of(' ');
    line = start == std::string::npos ? std::string() : line.substr(start);
    const std::size_t blank = line.find(' ');
    const std::string first = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    double d = 0.0;
    if (TryStrToFloat(first, d)) Damping = d;
    if (Damping < 0.01) Damping = 1.0;
    int limit = 0;
    if (TryStrToInt(rest, limit)) IterationLimit = limit;
  }
  if (LogEnabled) LogLine(FixedText(Damping, 10, 3) + " " + IntToStr(IterationLimit));

  while (true) {
    const bool atEnd = in.Eof();
    line = in.ReadLine();
    if (line.empty() || line[0] == ' ') break;
    for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
      if ((IsEquation(o) || IsModel(o)) && o->ShortName == line) {
        AddMember(*this, o);
        if (LogEnabled) LogLine(o->ShortName);
      }
    }
    if (atEnd) break;
  }
}

void ModelObjectX::TextOut() {
  if (ShortName == kReferenceDeleted) return;
  BasicObject::TextOut();
  WriteSampleLine();
  ModelTextOut& out = Output();
  const int listed = ListedVariableCount();
  if (MinMode != 0 && listed > 0) {
    out.WriteLine(IntText(Objective == 2 ? -listed : listed, 6));
    out.WriteLine(FocusVariable != nullptr ? FocusVariable->ShortName : std::string());
    for (int i = 0; i < listed; ++i) {
      const BasicObject* v = ItemOf(VariablesNode, i);
      out.WriteLine(v != nullptr ? v->ShortName : std::string());
    }
  } else {
    out.WriteLine(IntText(0, 6));
  }
  out.WriteLine(FixedText(Damping, 10, 2) + " " + IntToStr(IterationLimit));
  for (int i = 0; i < MemberCount(); ++i) {
    const BasicObject* m = Member(i);
    if (m != nullptr) out.WriteLine(m->ShortName);
  }
  out.WriteLine("");
}

// ---- initialisation ----------------------------------------------------------------

void ModelObjectX::Initialize() { InitializeModel(*this); }

void InitializeModel(ModelObjectX& model) {
  CurrentModel = &model;
  if (SolveTracer != nullptr) SolveTracer->NamedString("Initialize Model", model.ShortName);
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
  if (depth == 0) {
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

  if (SolveTracer != nullptr) SolveTracer->CheckpointText("Model Solve", model.ShortName);

  model.RefreshMembers();
  for (const ModelObjectX::SolveMember& m : model.members_) {
    m.object->Value = 1000.0;
    if (model.IterationLimit > 1 && m.equation != nullptr) m.equation->Damped = 0;
  }

  model.IterationCount = 0;
  bool diverged = false;
  bool converged = false;
  Host& host = CurrentHost();
  do {
    ++model.IterationCount;
    host.ProcessMessages();
    converged = true;
    for (std::size_t i = 0;; ++i) {
      // Processing messages may free objects: the members are then taken
      // afresh before the next one is touched.
      if (model.membersStale_) model.RefreshMembers();
      if (i >= model.members_.size()) break;
      host.ProcessMessages();
      if (model.membersStale_) {
        model.RefreshMembers();
        if (i >= model.members_.size()) break;
      }
      const ModelObjectX::SolveMember& m = model.members_[i];
      if (EquationObjectX* eq = m.equation) {
        // A faulty equation reports itself (once per check) and is left
        // out: it neither holds the model back from converging nor counts
        // as diverged.
        if (EvaluateEquation(*eq) > 1 && eq->IsSolvable()) converged = false;
        const double v = eq->Value;
        // A value that is not a number never passes a comparison, so it is
        // tested on its own.
        if (!std::isfinite(v) || v > kDivergenceBound || v < -kDivergenceBound) diverged = true;
      } else if (ModelObjectX* sub = m.model) {
        if (sub->MinMode == 0)
          SolveModel(*sub);
        else if (sub->MinMode == 1)
          solve3(sub->FocusVariable, sub->VariablesNode, *sub, sub->Objective);
      }
    }
    if (SolveTracer != nullptr) SolveTracer->CheckpointInt("iter", model.IterationCount);
  } while (!(converged || model.IterationCount >= model.IterationLimit || diverged));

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
  if (SolveTracer != nullptr) SolveTracer->NamedString("Model Compute", model.ShortName);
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

// ---- listings ------------------------------------------------------------------------

void ListModelText(const ModelObjectX& model, std::vector<std::string>& lines) {
  lines.emplace_back();
  lines.push_back("MODEL:  " + model.ShortName);
  for (int i = 0; i < model.MemberCount(); ++i) {
    const BasicObject* m = model.Member(i);
    if (m == nullptr) continue;
    lines.emplace_back();
    if (IsModel(m)) {
      lines.push_back("SUBMODEL:  " + m->ShortName);
    } else if (IsEquation(m)) {
      lines.push_back("EQ:  " + m->ShortName);
      FormatEquationLines(*static_cast<const EquationObjectX*>(m), lines);
    }
  }
}

void ModelObjectX::List(ListCanvas& canvas) {
  canvas.Clear();
  const int h = canvas.TextHeight("A");
  for (int k = 1; k <= MemberCount(); ++k) {
    const BasicObject* m = Member(k - 1);
    if (m != nullptr) canvas.TextOut(5, (k + 1) * h, m->ShortName);
  }
}

void ModelObjectX::ListXref(ListSink& sink) {
  sink.Clear();
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (!IsModel(o)) continue;
    const auto* other = static_cast<const ModelObjectX*>(o);
    for (int i = 0; i < other->MemberCount(); ++i) {
      if (other->Member(i) == this) {
        sink.Add(o->ShortName, kModelImage, o);
        break;
      }
    }
  }
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode == ObjectType::Project && ModelUsers().ProjectUses && ModelUsers().ProjectUses(*o, *this))
      sink.Add(o->ShortName, kProjectImage, o);
  }
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode == ObjectType::Experiment && ModelUsers().ExperimentUses &&
        ModelUsers().ExperimentUses(*o, *this))
      sink.Add(o->ShortName, kExperimentImage, o);
  }
  if (MinMode == 1) {
    if (FocusVariable != nullptr) sink.Add(FocusVariable->ShortName, kVariableImage, FocusVariable);
    for (int i = 0; i < ListedVariableCount(); ++i) {
      BasicObject* v = ItemOf(VariablesNode, i);
      if (v != nullptr) sink.Add(v->ShortName, kVariableImage, v);
    }
  }
  for (int i = 0; i < MemberCount(); ++i) {
    BasicObject* m = Member(i);
    if (m != nullptr) sink.Add(m->ShortName, IsEquation(m) ? kEquationImage : kModelImage, m);
  }
}

void ModelObjectX::ListChoices(ListSink& sink) {
  sink.Clear();
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (IsModel(o))
      sink.Add(o->ShortName, kModelImage, o);
    else if (IsEquation(o))
      sink.Add(o->ShortName, kEquationImage, o);
  }
}

BasicObject* ModelObjectX::NextLevel(bool continueWalk, std::int32_t& levelKind) {
  if (!continueWalk) LevelCursor = 0;
  while (LevelCursor >= 0 && LevelCursor < MemberCount()) {
    BasicObject* m = Member(LevelCursor++);
    if (m == nullptr) continue;
    levelKind = IsEquation(m) ? 2 : 1;
    return m;
  }
  levelKind = -1;
  return nullptr;
}

}  // namespace qx::engine
