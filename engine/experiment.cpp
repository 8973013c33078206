/*
 * Runs stored experiments and reads, writes and lists their records. Update hands the object to
 * RunExperiment, which takes the busy flag, checks the references, picks the model and sets the
 * range ActiveFirst..ActiveLast; an ExperimentRun then acts according to ExperimentType. The range
 * has to be set first, because saving, shocking and restoring the variable walk those same
 * periods. Variables and models are plain pointers found by name in the object registry, and
 * DropReferencesTo clears them when an object goes away. TextIn and TextOut have to keep the same
 * order of lines and numbers, since the record is read by position.
 */
#include "engine/experiment.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/model.h"
#include "engine/model_text.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

// The last object in registry order that is a model or an equation named Name.
BasicObject* FindLastModelOrEquation(const std::string& name) {
  // The walk goes on after a match, so with repeated names the latest object wins. Without a match
  // the result is nullptr, which TextIn turns into "use the current model".
  BasicObject* found = nullptr;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if ((o->TypeCode == ObjectType::Model || o->TypeCode == ObjectType::Equation) && o->ShortName == name) found = o;
  return found;
}

VariableObjectX* FindLastVariable(const std::string& name) {
  // The cast relies on the lookup being limited to the type Variable; a nullptr passes through it
  // unchanged.
  return static_cast<VariableObjectX*>(FindLastObject(name, ObjectType::Variable));
}

// The blank-separated words of a line.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of a line leave start equal to i, and this test keeps them from adding an
    // empty word: "4 1.50 " gives two words.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Relies on the kinds 4 to 9 being consecutive numbers; a kind numbered in between would be taken
// for a shock.
bool NeedsVariable(std::int32_t type) {
  return type == ExperimentKind::Range ||
         (type >= ExperimentKind::IncreaseByConstant && type <= ExperimentKind::ReplaceWithVariable);
}

// Kinds 7 to 9, whose operand is a second series instead of Constant.
bool NeedsSubVariable(std::int32_t type) {
  return type >= ExperimentKind::IncreaseByVariable && type <= ExperimentKind::ReplaceWithVariable;
}

// The kinds that solve a model. RunExperiment refuses them when there is no current model to use,
// while the kinds that only edit values or equation lists may go on without one.
bool Computes(std::int32_t type) {
  return type == ExperimentKind::SolveModel || type == ExperimentKind::SetModel || NeedsVariable(type);
}

// Takes 64 bits so that ModelDate plus an offset cannot overflow before it is clamped to 1..Nobs.
// With Nobs 100, ModelDate 98 and an offset of 5, the sum 103 becomes 100.
std::int32_t Bounded(std::int64_t v) {
  const std::int64_t nobs = static_cast<std::int32_t>(Nobs);
  if (v < 1) v = 1;
  if (v > nobs) v = nobs;
  return static_cast<std::int32_t>(v);
}

// At the last observation the date stays where it is and the user is told; the caller carries on
// with the unchanged date.
void AdvanceModelDate() {
  if (ModelDate >= Nobs)
    ShowMessage(kModelDatePastEndMessage);
  else
    ++ModelDate;
}

// The projects whose experiment lists hold the experiment.
bool ListsExperiment(const BasicObject& project, const BasicObject& experiment) {
  const ListNode* node = project.ExperimentsNode;
  // The node is followed only once the tree confirms that it holds it.
  if (node == nullptr || !Lists().Contains(node)) return false;
  for (int i = 0; i < node->Count(); ++i) {
    const ListNode* child = node->Child(i);
    if (child != nullptr && child->Entry() != nullptr && child->Entry()->Item == &experiment) return true;
  }
  return false;
}

// ---- the run ---------------------------------------------------------------------

// One run of an experiment: the model it computes and the periods it changes.
class ExperimentRun {
 public:
  // The model may be nullptr for kinds that do not solve. The experiment is held by reference and
  // must outlive the run.
  ExperimentRun(ExperimentObjectX& e, BasicObject* model) : e_(e), model_(model) {}

  void Act() {
    switch (e_.ExperimentType) {
      case ExperimentKind::SolveModel:
      // Both kinds solve in the same way here; they differ at the end of RunExperiment, where
      // SetModel can leave the focus model as the current one.
      case ExperimentKind::SetModel:
        Compute(false);
        ViewsChanged(e_.DrawLines != 0, e_.DrawDots != 0, true);
        break;
      case ExperimentKind::Range: RangeSweep(); break;
      case ExperimentKind::IncreaseByConstant:
      case ExperimentKind::MultiplyByConstant:
      case ExperimentKind::ReplaceWithConstant:
      case ExperimentKind::IncreaseByVariable:
      case ExperimentKind::MultiplyByVariable:
      case ExperimentKind::ReplaceWithVariable: Shock(); break;
      case ExperimentKind::SetValues: SetListedValues(); break;
      case ExperimentKind::ExchangeEquations: ExchangeListedEquations(); break;
      default: break;  // none, Monte Carlo, load data: nothing to do
    }
  }

 private:
  void Compute(bool redrawAll) {
    if (model_ != nullptr) model_->Compute(redrawAll);
  }

  // The working values of the variable over the active range.
  void Save() {
    // Index 0 belongs to ActiveFirst: for the range 20..24 five values are kept, and period 22 is
    // at index 2. Restore and SavedAt use the same mapping, so the range must not change between
    // them.
    saved_.clear();
    for (std::int32_t t = ActiveFirst; t <= ActiveLast; ++t) saved_.push_back(e_.Variable->ValueAt(t));
  }
  void Restore() {
    std::size_t k = 0;
    for (std::int32_t t = ActiveFirst; t <= ActiveLast && k < saved_.size(); ++t, ++k)
      e_.Variable->SetValue(t, saved_[k]);
  }
  double SavedAt(std::int32_t t) const {
    // A period before ActiveFirst turns into a very large unsigned index, so the one comparison
    // below catches both ends of the range.
    const std::size_t k = static_cast<std::size_t>(t - ActiveFirst);
    return k < saved_.size() ? saved_[k] : 0.0;
  }

  // Solves and draws the base case first, then changes the variable and solves again, so that the
  // views receive both results. The values are saved before the first solve, because that solve
  // may itself write to the variable.
  void Shock() {
    VariableObjectX& v = *e_.Variable;
    v.Marked = 1;
    Save();
    Compute(true);
    ViewsChanged(true, true, true);
    const bool add = e_.AddShock != 0;
    bool divisionByZero = false;
    for (std::int32_t t = ActiveFirst; t <= ActiveLast; ++t) {
      // The shock starts from the saved value, not from what the base solve may have left in the
      // series.
      const double s = SavedAt(t);
      // A period keeps its saved value unless a case below assigns another one.
      double x = s;
      switch (e_.ExperimentType) {
        case ExperimentKind::IncreaseByConstant: x = add ? s + e_.Constant : s - e_.Constant; break;
        case ExperimentKind::IncreaseByVariable: {
          // Unlike s, the second variable is read now, after the base solve.
          const double u = e_.SubVariable->ValueAt(t);
          x = add ? s + u : s - u;
          break;
        }
        case ExperimentKind::MultiplyByConstant:
        case ExperimentKind::MultiplyByVariable: {
          // With s = 10 and c = 4, a set AddShock gives 40 and a clear one gives 2.5.
          const double c = e_.ExperimentType == ExperimentKind::MultiplyByConstant ? e_.Constant
                                                                                   : e_.SubVariable->ValueAt(t);
          if (add) {
            x = s * c;
          } else if (c == 0.0) {
            // A division by zero would put an infinity into the series: the
            // period keeps its value.
            divisionByZero = true;
          } else {
            x = s / c;
          }
          break;
        }
        // The two replacing kinds ignore both the saved value and AddShock.
        case ExperimentKind::ReplaceWithConstant: x = e_.Constant; break;
        case ExperimentKind::ReplaceWithVariable: x = e_.SubVariable->ValueAt(t); break;
        default: break;
      }
      v.SetValue(t, x);
    }
    // Reported once after the loop, however many periods had a zero divisor.
    if (divisionByZero) {
      LogLine("***** Experiment " + e_.ShortName + ":  division by zero; " + v.ShortName +
              " keeps its value where the divisor is 0.");
      ReportStatus("***** " + e_.ShortName + ":  ZERO DIVIDE");
    }
    Compute(true);
    ViewsChanged(true, true, true);
    // Puts back the variable's own values without another solve here, so the results of the
    // shocked solve are not recomputed at this point.
    if (e_.Temporary) Restore();
  }

  // Solves at the minimum and then once per step: minimum 1, increment 0.5 and 4 steps give 1,
  // 1.5, 2, 2.5 and 3. With Relative set, these numbers are added to the saved value of each
  // period instead of replacing it.
  void RangeSweep() {
    e_.Variable->Marked = 1;
    Save();
    for (std::int32_t t = ActiveFirst; t <= ActiveLast; ++t)
      e_.Variable->SetValue(t, e_.Relative ? SavedAt(t) + e_.RangeMinimum : e_.RangeMinimum);
    Compute(false);
    ViewsChanged(false, false, false);
    const std::string trace =
        "Experiment  using " + (e_.UseCurrentModel || model_ == nullptr ? std::string() : model_->ShortName);
    // Starts at 1 because the minimum has been solved above. Each value is computed from k, not
    // from the step before, so rounding errors do not build up over a long sweep.
    for (std::int32_t k = 1; k <= e_.RangeSteps; ++k) {
      for (std::int32_t t = ActiveFirst; t <= ActiveLast; ++t)
        e_.Variable->SetValue(t, e_.Relative ? SavedAt(t) + e_.RangeMinimum + k * e_.RangeIncrement
                                             : k * e_.RangeIncrement + e_.RangeMinimum);
      GlobalTracer->SendMsg(trace);
      Compute(false);
      // The minimiser's runaway stop ends one step only; the user's stop
      // ends the whole sweep.
      if (StopIterations != 2) StopIterations = 0;
      ViewsChanged(true, false, false);
      // After the user's stop every further step would return at once
      // without even pumping messages; a long sweep would freeze the
      // program, so the sweep ends here.
      if (StopIterations == 2) break;
    }
    // A sweep puts the variable back whatever Temporary says, and the solve that follows works
    // from the original values again.
    Restore();
    Compute(true);
    ViewsChanged(false, false, true);
  }

  // Name and value pairs "NAME,value,NAME,value..." of kind 10.
  void SetListedValues() {
    // Consumes the list from the front, two fields per round: "A,0.2,B,50" sets A to 0.2 and then
    // B to 50. A pair with an unknown name or an unreadable number is passed over and the later
    // pairs still apply.
    std::string rest = e_.ValueList;
    for (;;) {
      const std::size_t c1 = rest.find(',');
      if (c1 == std::string::npos) break;  // a last name without a value
      const std::string name = TrimBlanks(rest.substr(0, c1));
      rest.erase(0, c1 + 1);
      const std::size_t c2 = rest.find(',');
      // Without a second comma c2 is npos, and substr then takes the whole remainder as the last
      // value.
      const std::string valueText = rest.substr(0, c2);
      rest = c2 == std::string::npos ? std::string() : rest.substr(c2 + 1);
      double value = 0.0;
      if (TryStrToFloat(valueText, value)) {
        if (VariableObjectX* v = FindLastVariable(name)) {
          // A constant gets the value in the periods 1..Nobs, another variable only at ModelDate.
          // The old values are not saved, so the change outlasts the run.
          if (v->Kind == VariableKind::Constant) {
            for (std::int32_t t = 1; t <= Nobs; ++t) v->SetValue(t, value);
          } else {
            v->SetValue(ModelDate, value);
          }
          // Keeps the variable's single Value in step with its series at the model date.
          v->Value = v->ValueAt(ModelDate);
        }
      }
      if (c2 == std::string::npos) break;
    }
    SignalActivity();
  }

  // Pairs of equation names of kind 11: each model that has one of a pair as
  // a member gets the other in its place.
  void ExchangeListedEquations() {
    std::string rest = e_.ValueList;
    for (;;) {
      const std::size_t c1 = rest.find(',');
      if (c1 == std::string::npos) break;
      const std::string first = TrimBlanks(rest.substr(0, c1));
      rest.erase(0, c1 + 1);
      const std::size_t c2 = rest.find(',');
      const std::string second = TrimBlanks(rest.substr(0, c2));
      rest = c2 == std::string::npos ? std::string() : rest.substr(c2 + 1);
      BasicObject* a = FindLastObject(first, ObjectType::Equation);
      BasicObject* b = FindLastObject(second, ObjectType::Equation);
      // A pair is exchanged only if both names are found; otherwise the models stay as they are
      // for that pair.
      if (a != nullptr && b != nullptr) Exchange(a, b);
      if (c2 == std::string::npos) break;
    }
    SignalActivity();
  }

  // Works in both directions: a model that lists a gets b, one that lists b gets a, and one with
  // both has them swapped. Running the same exchange again undoes it.
  static void Exchange(BasicObject* a, BasicObject* b) {
    for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
      if (o->TypeCode != ObjectType::Model) continue;
      ListNode* members = o->EquationsNode;
      if (members == nullptr || !Lists().Contains(members)) continue;
      for (int i = 0; i < members->Count(); ++i) {
        ListObject* entry = members->Child(i)->Entry();
        if (entry == nullptr) continue;
        if (entry->Item == a)
          entry->Item = b;
        else if (entry->Item == b)
          entry->Item = a;
      }
    }
  }

  ExperimentObjectX& e_;
  BasicObject* model_;
  std::vector<double> saved_;
};

}  // namespace

// ---- the class ---------------------------------------------------------------------

ExperimentObjectX::ExperimentObjectX() {
  TypeCode = ObjectType::Experiment;
  HelpTopic = "EXPER.TXT";
}

// Tests the FocusModel pointer alone; a model the experiment would reach through CurrentModel is
// not reported.
bool ExperimentObjectX::UsesModel(const BasicObject& model) const { return FocusModel == &model; }

BasicObject* ExperimentObjectX::RunModel() const {
  return UseCurrentModel ? CurrentModel.Base() : FocusModel;
}

std::string ExperimentObjectX::RealText(double value) const {
  int width = 6;
  int decimals = 2;
  if (Variable != nullptr) {
    width = Variable->Width;
    decimals = Variable->Decimals;
  }
  if (decimals < 0) decimals = 0;
  // The record must give back the number it holds: a constant of 0.005 on a
  // two-decimal variable is written with three decimals.
  std::string text = FixedText(value, width, decimals);
  // A NaN never equals itself, so the search below could not succeed for it.
  if (!std::isfinite(value)) return text;
  // Reads the text back and adds a decimal until the number matches, up to 17 decimals. With two
  // decimals to start from, 1.0625 fails at two and three and is accepted at four.
  for (int d = decimals; d < 17; ++d) {
    double back = 0.0;
    if (TryStrToFloat(text, back) && back == value) break;
    text = FixedText(value, width, d + 1);
  }
  return text;
}

// Names are looked up while the record is being read, so the model and the variables must already
// be registered by then.
void ExperimentObjectX::TextIn() {
  BasicObject::TextIn();
  ReadSampleLine();
  ModelTextIn& in = Input();

  FocusModel = FindLastModelOrEquation(in.ReadLine());
  // An empty line and a name that is not found both lead to the current model.
  UseCurrentModel = FocusModel == nullptr ? 1 : 0;

  const std::string names = DropLeadingBlanks(in.ReadLine());
  const std::size_t comma = names.find(',');
  if (comma != std::string::npos) {
    Variable = FindLastVariable(names.substr(0, comma));
    SubVariable = FindLastVariable(DropLeadingBlanks(names.substr(comma + 1)));
  } else {
    Variable = FindLastVariable(names);
    SubVariable = nullptr;
  }

  // Files written before version 2.03f have no draw flags on this line.
  const bool withDrawFlags = CompareStr(RequiredVersion, "2.03f") >= 0;
  const std::vector<std::string> words = Words(in.ReadLine());
  std::size_t next = 0;
  // Once a number fails to read, ok stays false and the later calls do nothing, so those targets
  // keep the values they had and no later word slips into the wrong field.
  bool ok = true;
  auto readInt = [&](std::int32_t& out) {
    if (!ok) return;
    int v = 0;
    if (next < words.size() && TryStrToInt(words[next], v)) {
      out = v;
      ++next;
    } else {
      ok = false;
    }
  };
  auto readReal = [&](double& out) {
    if (!ok) return;
    double v = 0.0;
    if (next < words.size() && TryStrToFloat(words[next], v)) {
      out = v;
      ++next;
    } else {
      ok = false;
    }
  };
  // Starting from the present flags keeps them when the line breaks off early; the draw flags
  // start at 0 for files that do not have them.
  std::int32_t temporary = Temporary, relative = Relative;
  std::int32_t lines = 0, dots = 0;
  // The order of these reads is the order in which TextOut writes the numbers.
  readInt(ExperimentType);
  readReal(Constant);
  readReal(RangeMinimum);
  readReal(RangeMaximum);
  readInt(RangeSteps);
  readReal(RangeIncrement);
  readReal(DrawStdDev);
  readInt(temporary);
  readInt(relative);
  if (withDrawFlags) {
    readInt(lines);
    readInt(dots);
  }
  Temporary = temporary != 0 ? 1 : 0;
  Relative = relative != 0 ? 1 : 0;
  // Only exactly 1 turns a draw flag on, while Temporary and Relative accept a number other than
  // 0.
  DrawLines = lines == 1 ? 1 : 0;
  DrawDots = dots == 1 ? 1 : 0;
  // The message does not end the reading: the value list still has to be taken from the input.
  if (!ok) ShowMessage(std::string(kInvalidExperimentMessage) + "\n" + ShortName);

  GlobalTracer->SendBoolean("draw lines", DrawLines != 0);
  GlobalTracer->SendBoolean("draw dots", DrawDots != 0);

  if (NeedsSubVariable(ExperimentType) && SubVariable == nullptr) ++ErrorCount;

  // Read for all kinds, even when empty, because TextOut writes this line in each record.
  ValueList = in.ReadLine();
}

void ExperimentObjectX::TextOut() {
  // An object marked as deleted leaves no record.
  if (ShortName == kReferenceDeleted) return;
  BasicObject::TextOut();
  WriteSampleLine();
  ModelTextOut& out = Output();
  // An empty line stands for the current model, which is how TextIn reads it.
  out.WriteLine(!UseCurrentModel && FocusModel != nullptr ? FocusModel->ShortName : std::string());
  std::string names;
  // A second variable without a first is not written, since its name would be read back as the
  // first.
  if (Variable != nullptr) {
    names = Variable->ShortName;
    if (SubVariable != nullptr) names += "," + SubVariable->ShortName;
  }
  out.WriteLine(names);
  std::string numbers = IntText(ExperimentType, 4);
  numbers += " " + RealText(Constant);
  numbers += " " + RealText(RangeMinimum);
  numbers += " " + RealText(RangeMaximum);
  numbers += " " + IntText(RangeSteps, 4);
  numbers += " " + RealText(RangeIncrement);
  numbers += " " + RealText(DrawStdDev);
  // Flags are written as 0 or 1 after the reals, in the order TextIn expects.
  for (std::uint8_t flag : {Temporary, Relative, DrawLines, DrawDots}) numbers += " " + IntText(flag ? 1 : 0, 2);
  numbers += " ";
  out.WriteLine(numbers);
  out.WriteLine(ValueList);
  out.WriteLine("");
}

void ExperimentObjectX::Update() { RunExperiment(*this); }

void ExperimentObjectX::ListXref(ListSink& sink) {
  sink.Clear();
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o->TypeCode == ObjectType::Project && ListsExperiment(*o, *this)) sink.Add(o->ShortName, kProjectImage, o);
  if (!UseCurrentModel && FocusModel != nullptr)
    sink.Add(FocusModel->ShortName, kModelImage, FocusModel);
  else
    sink.Add("Current Model", kModelImage, nullptr);
  if (Variable != nullptr) sink.Add(Variable->ShortName, kVariableImage, Variable);
  if (SubVariable != nullptr) sink.Add(SubVariable->ShortName, kVariableImage, SubVariable);
}

void ExperimentObjectX::DropReferencesTo(BasicObject& gone) {
  BasicObject::DropReferencesTo(gone);
  if (Variable == &gone) Variable = nullptr;
  if (SubVariable == &gone) SubVariable = nullptr;
  // UseCurrentModel stays as it is, so an experiment that loses its own model stops with a message
  // at the next run instead of quietly solving the current one.
  if (FocusModel == &gone) FocusModel = nullptr;
}

// ---- RunExperiment -------------------------------------------------------------------

void RunExperiment(ExperimentObjectX& e) {
  // The flag is held until this function leaves, on every path.
  ExpRunningGuard busy;
  if (!busy.Taken()) {
    ShowMessage(kBusyMessage);
    return;
  }
  // Counts start from zero for each run.
  SolveCounters.fill(0);
  GlobalTracer->SendStringOfType(cmtUserAction, "Run experiment", e.ShortName);
  ReportStatus("EXP " + e.ShortName);

  // A kind that changes a variable it does not have ends here, before
  // anything has changed.
  if (NeedsVariable(e.ExperimentType) && e.Variable == nullptr) {
    ShowMessage(kNoVariableMessage);
    return;
  }
  if (NeedsSubVariable(e.ExperimentType) && e.SubVariable == nullptr) {
    ShowMessage(kNoSubVariableMessage);
    return;
  }

  // Moves the date before the range is computed, so the sample moves with it; the value 2 moves it
  // only after the run.
  if (e.TimeIncrement == 1) AdvanceModelDate();

  // Kept before the focus model is initialized, so that the end of the run can put it back.
  ModelObjectX* remembered = CurrentModel.Get();
  BasicObject* model = nullptr;
  if (!e.UseCurrentModel) {
    if (e.FocusModel == nullptr) {
      ShowMessage(kNoModelMessage);
      return;
    }
    e.FocusModel->Initialize();
    model = e.FocusModel;
  } else {
    model = CurrentModel.Base();
    // Setting values and exchanging equations get past this point with a null model.
    if (model == nullptr && Computes(e.ExperimentType)) {
      ShowMessage(kNoModelMessage);
      return;
    }
  }

  // SampleBegin and SampleEnd are offsets from the model date: date 40 with -2 and 10 gives the
  // periods 38..50, if Nobs allows.
  ActiveFirst = Bounded(std::int64_t{ModelDate} + e.SampleBegin);
  ActiveLast = Bounded(std::int64_t{ModelDate} + e.SampleEnd);
  GlobalTracer->SendInteger("Exp Type", e.ExperimentType);
  ExperimentRun(e, model).Act();

  if (e.TimeIncrement == 2) AdvanceModelDate();

  // SetModel leaves its focus model in place only if that is a real model, not a single equation.
  // In other cases the remembered model becomes current again and is initialized anew; if there
  // was none, nothing is put back.
  const bool keepFocusModel = e.ExperimentType == ExperimentKind::SetModel && !e.UseCurrentModel &&
                              e.FocusModel != nullptr && e.FocusModel->TypeCode == ObjectType::Model;
  if (!keepFocusModel && remembered != nullptr) {
    CurrentModel = remembered;
    remembered->Initialize();
  }
}

void ListExperimentText(const ExperimentObjectX& e, std::vector<std::string>& lines) {
  lines.clear();
  lines.emplace_back();
  lines.push_back("EXPERIMENT:  " + e.ShortName);
  if (!e.UseCurrentModel && e.FocusModel != nullptr) lines.push_back("     MODEL:  " + e.FocusModel->ShortName);
  if (e.Variable != nullptr) lines.push_back("     VAR:    " + e.Variable->ShortName);
}

void RegisterExperimentClass() {
  RegisterObjectClass(ObjectType::Experiment,
                      ObjectClass{[]() -> BasicObject* { return new ExperimentObjectX(); }, {}});
}

}  // namespace qx::engine
