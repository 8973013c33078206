/*
 * Holds a model as two list branches, one for its member equations and sub-models and one for the
 * variables it may optimise over. TextIn fills both from the model's text record by looking names
 * up among the registered objects, and TextOut writes the same layout back. The listing,
 * cross-reference and walking methods read members through Member, which can return null, so they
 * skip such entries. Dropping a reference marks the members stale and invalidates the solve plans.
 */
#include "engine/model.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "engine/engine_host.h"
#include "engine/equation.h"
#include "engine/lists_tree.h"
#include "engine/log_switch.h"
#include "engine/minimiser.h"
#include "engine/model_text.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/series_reference.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

// Null counts as neither kind, so results of Member can be passed in unchecked.
bool IsEquation(const BasicObject* o) { return o != nullptr && o->TypeCode == ObjectType::Equation; }
bool IsModel(const BasicObject* o) { return o != nullptr && o->TypeCode == ObjectType::Model; }

// The member or listed variable that node I of a member list stands for.
BasicObject* ItemOf(const ListNode* list, int i) {
  if (list == nullptr) return nullptr;
  const ListNode* node = list->Child(i);
  if (node == nullptr || node->Entry() == nullptr) return nullptr;
  return node->Entry()->Item;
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

}  // namespace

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
  // The root texts are placeholders until TextIn replaces them with ShortName.
  VariablesNode = Lists().AddRoot("new model variables", kModelImage);
  EquationsNode = Lists().AddRoot("new model equations", kModelImage);
}

ModelObjectX::~ModelObjectX() {
  // Keeps CurrentModel from pointing at a destroyed model.
  if (CurrentModel == this) CurrentModel = nullptr;
}

// ---- members ---------------------------------------------------------------------

int ModelObjectX::MemberCount() const { return EquationsNode != nullptr ? EquationsNode->Count() : 0; }

BasicObject* ModelObjectX::Member(int index) const { return ItemOf(EquationsNode, index); }

int ModelObjectX::ListedVariableCount() const { return VariablesNode != nullptr ? VariablesNode->Count() : 0; }

// Gives null for an entry that is not a variable, although ListedVariableCount still counts it.
VariableObjectX* ModelObjectX::ListedVariable(int index) const {
  BasicObject* o = ItemOf(VariablesNode, index);
  return o != nullptr && o->TypeCode == ObjectType::Variable ? static_cast<VariableObjectX*>(o) : nullptr;
}

// Also finds indirect cycles, such as A holding B and B holding A.
bool ModelObjectX::IncludesItself() const {
  std::vector<const ModelObjectX*> seen;
  return Reaches(*this, *this, seen);
}

// Does not look for duplicates: adding an object twice makes two members. Objects that are neither
// equation nor model get image 0.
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
  // Without this the focus would be left pointing at the object that is going away.
  if (FocusVariable == &gone) FocusVariable = nullptr;
  membersStale_ = true;
  InvalidateSolvePlans();  // the solver looks at membersStale_ only then
}

// ---- the MODEL record ------------------------------------------------------------

void ModelObjectX::TextIn() {
  BasicObject::TextIn();
  ReadSampleLine();
  if (VariablesNode != nullptr) VariablesNode->Text = ShortName;
  if (EquationsNode != nullptr) EquationsNode->Text = ShortName;
  ModelTextIn& in = Input();

  // The sign of the count carries the direction: 3 means maximise over three variables, -3
  // minimise over three, and 0 or unreadable text means no optimisation.
  int n = 0;
  if (!ReadLeadingInt(in.ReadLine(), n)) n = 0;
  MinMode = 0;
  Objective = 0;
  if (n < 0) {
    Objective = 2;
    // INT32_MIN has no positive counterpart, so negating it would overflow.
    n = n == INT32_MIN ? INT32_MAX : -n;
  } else if (n > 0) {
    Objective = 1;
  }

  if (n > 0) {
    MinMode = 1;
    // The focus line is consumed even when it names no known variable; FocusVariable is then left
    // unchanged.
    SeriesRef focus = ParseSeriesRef(in.ReadLine());
    if (focus.Found && focus.Variable != nullptr) {
      FocusVariable = focus.Variable;
      if (LogEnabled) LogLine("max " + FocusVariable->ShortName + " over");
    }
    // A broken count cannot make the reader run past the end of the text.
    for (int i = 0; i < n && !in.Eof(); ++i) {
      SeriesRef ref = ParseSeriesRef(in.ReadLine());
      // The line has been read already, so skipping an unknown name keeps the following lines in
      // step.
      if (!ref.Found || ref.Variable == nullptr) continue;
      AddListedVariable(*this, ref.Variable);
      if (LogEnabled) LogLine(ref.Variable->ShortName);
    }
  }

  std::string line = in.ReadLine();
  // An empty line leaves damping and iteration limit as they were.
  if (!line.empty()) {
    std::size_t start = line.find_first_not_of(' ');
    // Strips the leading blanks that the fixed-width number written by TextOut can have, so that
    // the first blank left separates the two numbers.
    line = start == std::string::npos ? std::string() : line.substr(start);
    const std::size_t blank = line.find(' ');
    const std::string first = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    double d = 0.0;
    if (TryStrToFloat(first, d)) Damping = d;
    // Applies to values already held as well as those just read: "0.005 50" gives a damping of 1.0
    // and a limit of 50.
    if (Damping < 0.01) Damping = 1.0;
    int limit = 0;
    if (TryStrToInt(rest, limit)) IterationLimit = limit;
  }
  if (LogEnabled) LogLine(FixedText(Damping, 10, 3) + " " + IntToStr(IterationLimit));

  while (true) {
    // Taken before the read, so a last name with no blank line after it is still added, and a pass
    // that began at the end is the last one.
    const bool atEnd = in.Eof();
    line = in.ReadLine();
    if (line.empty() || line[0] == ' ') break;
    // Only objects already registered can match, so members have to exist before this record is
    // read. An unknown name adds nothing, and an equation and a model sharing a name are both
    // added.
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
  // A deleted model leaves no record at all.
  if (ShortName == kReferenceDeleted) return;
  BasicObject::TextOut();
  WriteSampleLine();
  ModelTextOut& out = Output();
  const int listed = ListedVariableCount();
  if (MinMode != 0 && listed > 0) {
    // Restores the signed count that TextIn expects: three variables under Objective 2 are written
    // as -3.
    out.WriteLine(IntText(Objective == 2 ? -listed : listed, 6));
    // A missing name still takes a line, here and in the loop, because TextIn reads by line count.
    out.WriteLine(FocusVariable != nullptr ? FocusVariable->ShortName : std::string());
    for (int i = 0; i < listed; ++i) {
      const BasicObject* v = ItemOf(VariablesNode, i);
      out.WriteLine(v != nullptr ? v->ShortName : std::string());
    }
  } else {
    // With nothing listed, the focus is not written either, since TextIn reads no focus line after
    // a zero.
    out.WriteLine(IntText(0, 6));
  }
  out.WriteLine(FixedText(Damping, 10, 2) + " " + IntToStr(IterationLimit));
  for (int i = 0; i < MemberCount(); ++i) {
    const BasicObject* m = Member(i);
    if (m != nullptr) out.WriteLine(m->ShortName);
  }
  // The blank line is what ends the member names for TextIn.
  out.WriteLine("");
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
      // A sub-model is listed by name only; its own equations are not expanded.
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
    // The first member goes on the third row, at 2 * h, and a missing member leaves its row empty.
    if (m != nullptr) canvas.TextOut(5, (k + 1) * h, m->ShortName);
  }
}

void ModelObjectX::ListXref(ListSink& sink) {
  // Users of this model come first, as models, projects and experiments; the separate passes keep
  // those groups apart. What the model itself uses follows.
  sink.Clear();
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (!IsModel(o)) continue;
    const auto* other = static_cast<const ModelObjectX*>(o);
    for (int i = 0; i < other->MemberCount(); ++i) {
      if (other->Member(i) == this) {
        sink.Add(o->ShortName, kModelImage, o);
        // Stops at the first hit, so a model that holds this one twice is added once.
        break;
      }
    }
  }
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode == ObjectType::Project && o->UsesModel(*this))
      sink.Add(o->ShortName, kProjectImage, o);
  }
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode == ObjectType::Experiment && o->UsesModel(*this))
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
  // LevelCursor keeps the position between calls, so one object supports one walk at a time.
  // Passing false starts again at the first member.
  if (!continueWalk) LevelCursor = 0;
  while (LevelCursor >= 0 && LevelCursor < MemberCount()) {
    // The cursor moves on before the null test, so a missing member is passed over rather than met
    // again.
    BasicObject* m = Member(LevelCursor++);
    if (m == nullptr) continue;
    levelKind = IsEquation(m) ? 2 : 1;
    return m;
  }
  // -1 together with the null result marks the end of the walk; a returned member has 2 for an
  // equation and 1 otherwise.
  levelKind = -1;
  return nullptr;
}

}  // namespace qx::engine
