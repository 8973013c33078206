/*
 * Keeps the engine's objects on one doubly linked chain that the base constructor appends to, and
 * reads and writes the record head and sample line they share. Look-ups walk the chain from
 * FirstObject, so creation order decides which of two equal names is found. FreeObject lets the
 * object, the listeners and the other objects let go first, then clears lists, tables and globals,
 * and deletes last. FreeAllObjects empties those shared structures in bulk instead. Both null the
 * object's links beforehand, which tells the destructor that nothing is left to unlink.
 */
#include "engine/basic_object.h"

#include <algorithm>

#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/load_request.h"
#include "engine/model_text.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/solve_plan.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

std::vector<FreeListener*>& FreeListeners() {
  // A function-local static is built on first use, so a listener can register even while other
  // static objects are still being constructed.
  static std::vector<FreeListener*> listeners;
  return listeners;
}

// The text up to the next blank (or the end), and the rest after it.
std::string NextWord(std::string& rest) {
  std::size_t blank = rest.find(' ');
  std::string word = rest.substr(0, blank);
  // The rest keeps its leading blank: "10 20" gives "10" and leaves " 20". The caller must drop
  // blanks before the next call, or that call returns an empty word.
  rest = blank == std::string::npos ? std::string() : rest.substr(blank);
  return word;
}

// Neighbours are only changed where they still point at the object, so that
// an object taken out by hand (links left behind) cannot cut the chain.
void Unlink(BasicObject* obj) {
  BasicObject* n = obj->NextObject;
  BasicObject* p = obj->PreviousObject;
  if (FirstObject == obj) FirstObject = n;
  if (LastObject == obj) LastObject = p;
  if (p != nullptr && p->NextObject == obj) p->NextObject = n;
  if (n != nullptr && n->PreviousObject == obj) n->PreviousObject = p;
  // Null links mark the object as outside the chain, so a later delete does not unlink it a second
  // time.
  obj->NextObject = nullptr;
  obj->PreviousObject = nullptr;
}

template <class Table>
void RemoveFromTable(Table& table, std::int32_t& count, const BasicObject* obj) {
  // Entries are numbered from 1. Walking down from the top means that a removal cannot disturb the
  // positions still to be visited, and the smaller of count and capacity keeps the index inside
  // the table.
  for (int i = std::min<int>(count, Table::Capacity); i >= 1; --i)
    if (table.Base(i) == obj) count = table.RemoveAt(i, count);
}

}  // namespace

// Compares addresses only and never reads through obj, so a pointer to an object already freed may
// be passed. Null gives false. The cost is a walk of the chain.
bool InRegistry(const BasicObject* obj) {
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o == obj) return true;
  return false;
}

// ---- construction ------------------------------------------------------------

BasicObject::BasicObject() {
  // The object is in the registry before any derived constructor body has run, so a walk made at
  // that moment sees it with type Plain and an empty name.
  FileNumber = LoadFileNumber;
  NextObject = nullptr;
  if (LastObject != nullptr) LastObject->NextObject = this;
  PreviousObject = LastObject;
  LastObject = this;
  if (FirstObject == nullptr) FirstObject = this;
}

BasicObject::~BasicObject() {
  // Runs for each object deleted, whichever way it was freed, so no solve plan made earlier stays
  // valid past the deletion.
  InvalidateSolvePlans();
  // An object deleted while still in the registry leaves it first, so that
  // the registry never points at freed memory.
  if (FirstObject == this || PreviousObject != nullptr || NextObject != nullptr) Unlink(this);
}

// ---- keywords ---------------------------------------------------------------

std::string KeywordOf(std::int32_t typeCode, std::int32_t subtype, std::int32_t sampleBegin,
                      std::int32_t sampleEnd) {
  switch (typeCode) {
    case ObjectType::Project: return "PROJECT";
    case ObjectType::Experiment: return "EXPERIMENT";
    case ObjectType::Model: return "MODEL";
    case ObjectType::Equation: return "EQUATION";
    case ObjectType::Variable: return "VARIABLE";
    case ObjectType::VariableList: return "VARIABLE LIST";
    case ObjectType::TimeView:
      switch (subtype) {
        case 1: return "TGRAPH";
        case 2: return "DATABASE";
        case 3: return "TABLE";
        case 4: return "VARLIST";
        default: return "** type not specified **";
      }
    // Equal offsets, such as 0 and 0, give "XYGRAPH"; -10 and 0 give "XY-T GRAPH".
    case ObjectType::XYView: return sampleBegin == sampleEnd ? "XYGRAPH" : "XY-T GRAPH";
    case ObjectType::Spreadsheet: return "SPREADSHEET";
    case ObjectType::Document: return "DOCUMENT";
    case ObjectType::Screen: return "SCREEN";
    case ObjectType::TimeDimension: return "TIME DIMENSION";
    case ObjectType::Axis: return "AXIS";
    case ObjectType::Plain: return "";
    default: return "TYPE " + IntToStr(typeCode);
  }
}

std::string BasicObject::Keyword() const { return KeywordOf(TypeCode, Subtype, SampleBegin, SampleEnd); }

// ---- record head --------------------------------------------------------------

void BasicObject::TextIn() {
  // Reading starts at the name line, so the blank line and the keyword that TextOut writes before
  // it must already have been consumed. A name line without a comma serves as both name and
  // description, which mirrors TextOut writing equal texts once.
  ModelTextIn& in = Input();
  std::string line = in.ReadLine(80);
  std::size_t comma = line.find(',');
  if (comma != std::string::npos) {
    ShortName = line.substr(0, comma);
    Description = line.substr(comma + 1);
  } else {
    ShortName = line;
    Description = line;
  }
  LogLine(">" + ShortName + "," + Description);

  std::string help = in.ReadLine(80);
  if (!help.empty()) {
    // A trailing "+" says that the comment follows on a line of its own. Without it the short name
    // stands in as the comment, and TextOut leaves that value out again. An empty help line
    // changes neither field.
    if (help.back() == '+') {
      HelpTopic = help.substr(0, help.size() - 1);
      HelpTopic2 = in.ReadLine();
    } else {
      HelpTopic2 = ShortName;
      HelpTopic = help;
    }
  }
  LogLine(" help=" + HelpTopic);
}

void BasicObject::TextOut() {
  // The registry head and deleted references have no record.
  if (ShortName == kReferenceDeleted || TypeCode == ObjectType::Plain) return;
  ModelTextOut& out = Output();
  out.WriteLine("");
  out.WriteLine(Keyword());
  out.WriteLine(Description == ShortName ? ShortName : ShortName + "," + Description);
  if (!HelpTopic2.empty() && HelpTopic2 != ShortName) {
    out.WriteLine(HelpTopic + "+");
    out.WriteLine(HelpTopic2);
  } else {
    out.WriteLine(HelpTopic);
  }
}

// ---- sample line ----------------------------------------------------------------

std::string SampleLineText(std::int32_t mode, std::int32_t begin, std::int32_t end) {
  const char* word = nullptr;
  switch (mode) {
    case 0: word = "Relative "; break;
    case 1: word = "Absolute "; break;
    case 2: word = "Sample "; break;
    default: return {};
  }
  return std::string(word) + IntText(begin, 6) + IntText(end, 6);
}

void BasicObject::WriteSampleLine() {
  std::string line = SampleLineText(SampleMode, SampleBegin, SampleEnd);
  if (!line.empty()) Output().WriteLine(line);
}

void BasicObject::ReadSampleLine() {
  // The first letter alone selects the mode, and anything but A or S counts as relative. "Absolute
  // 10 20" gives mode 1 with 10 and 20, "Relative -8" gives mode 0 with -8 for both ends, and a
  // bare "Sample" takes the global sample. An empty line leaves mode 0 with both offsets 0.
  std::string line = DropLeadingBlanks(Input().ReadLine(80));
  SampleMode = 0;
  SampleBegin = 0;
  SampleEnd = 0;
  if (line.empty()) return;
  if (line[0] == 'A' || line[0] == 'S') {
    SampleMode = line[0] == 'A' ? 1 : 2;
    SampleBegin = GlobalSampleBegin;
    SampleEnd = GlobalSampleEnd;
  }
  // Drop the mode word with its blank.
  std::size_t blank = line.find(' ');
  std::string rest = blank == std::string::npos ? std::string() : DropLeadingBlanks(line.substr(blank + 1));
  int first = 0;
  if (!TryStrToInt(NextWord(rest), first)) return;
  // A single number sets both ends, replacing the global end taken above; only a readable second
  // number makes them differ.
  SampleBegin = first;
  SampleEnd = first;
  rest = DropLeadingBlanks(rest);
  int second = 0;
  if (TryStrToInt(NextWord(rest), second)) SampleEnd = second;
}

void ResolveSampleRange(const BasicObject& obj, std::int32_t& first, std::int32_t& last) {
  // The sums are made in 64 bits so that a large offset from the file cannot overflow before it is
  // bounded.
  std::int64_t f = first;
  std::int64_t l = last;
  const std::int64_t nobs = static_cast<std::int32_t>(Nobs);
  switch (obj.SampleMode) {
    case 0:
      // With ModelDate 50, Nobs 52 and offsets -10 and 5, this gives 40 and 55, and the end is
      // then bounded to 52.
      f = std::int64_t{ModelDate} + obj.SampleBegin;
      l = std::int64_t{ModelDate} + obj.SampleEnd;
      break;
    case 1:
      f = obj.SampleBegin;
      l = obj.SampleEnd;
      break;
    case 2:
      // Here the offsets count inwards from the two ends of the data: 0 and 0 cover 1 to Nobs,
      // while 4 and -2 with 100 observations give 5 to 98.
      f = std::int64_t{obj.SampleBegin} + 1;
      l = nobs + obj.SampleEnd;
      break;
    default: break;
  }
  auto bound = [nobs](std::int64_t v) {
    // The upper test comes second and so wins: with no observations both results are 0, not 1. The
    // ends are not swapped, so an absolute 80 to 20 stays reversed and callers must expect first
    // above last.
    if (v < 1) v = 1;
    if (v > nobs) v = nobs;
    return static_cast<std::int32_t>(v);
  };
  first = bound(f);
  last = bound(l);
}

// ---- other base operations ------------------------------------------------------

void BasicObject::SetSize(double, double, double, double) {}
void BasicObject::GetSize(double&, double&, double&, double&) {}
void BasicObject::Compute(bool) {}
void BasicObject::ObsUpdate(std::int32_t) {}
void BasicObject::OneLine(std::int32_t) {}
void BasicObject::List(ListCanvas&) {}

// The base class has no members to walk, so it reports the end at once, with -1 as the level kind.
BasicObject* BasicObject::NextLevel(bool, std::int32_t& levelKind) {
  levelKind = -1;
  return nullptr;
}

void BasicObject::DropReferencesTo(BasicObject& gone) {
  // A node pointer is used only while the tree still contains it, because the node may have been
  // deleted without this field being cleared.
  for (ListNode* node : {VariablesNode, EquationsNode, ExperimentsNode, ViewsNode})
    if (node != nullptr && Lists().Contains(node)) Lists().RemoveEntriesFor(&gone, node);
}

// ---- registry ---------------------------------------------------------------------

BasicObject* FindObject(std::string_view name, std::int32_t typeCode) {
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o->TypeCode == typeCode && o->ShortName == name) return o;
  return nullptr;
}

BasicObject* FindLastObject(std::string_view name, std::int32_t typeCode) {
  BasicObject* found = nullptr;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o->TypeCode == typeCode && o->ShortName == name) found = o;
  return found;
}

BasicObject* FindObjectByName(std::string_view name) {
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o->ShortName == name) return o;
  return nullptr;
}

std::vector<BasicObject*> ObjectsOfType(std::int32_t typeCode) {
  std::vector<BasicObject*> out;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o->TypeCode == typeCode) out.push_back(o);
  return out;
}

void ForEachObject(std::int32_t typeCode, const std::function<void(BasicObject&)>& fn) {
  // Taken first, so that Fn may free the object it is given.
  for (BasicObject* o : ObjectsOfType(typeCode))
    if (InRegistry(o)) fn(*o);
}

int RegistryCount() {
  int n = 0;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) ++n;
  return n;
}

namespace {
// The head made by ResetCounts.
BasicObject* g_head = nullptr;
}  // namespace

// Only records which object is the head, and thereby shields it from DetachObject and FreeObject;
// its place in the chain comes from its constructor.
void SetRegistryHead(BasicObject* head) { g_head = head; }
BasicObject* RegistryHead() { return g_head; }

bool DetachObject(BasicObject* obj) {
  if (obj == nullptr || obj == g_head || !InRegistry(obj)) return false;
  // Only the chain is changed. Tables, lists and globals may still point at the object, so the new
  // owner has to deal with those before deleting it, and FreeObject will refuse it unless it is
  // the scratch variable.
  Unlink(obj);
  return true;
}

void AddFreeListener(FreeListener* listener) {
  auto& ls = FreeListeners();
  // Registering twice has no effect, so a listener is told once per freed object.
  if (std::find(ls.begin(), ls.end(), listener) == ls.end()) ls.push_back(listener);
}

void RemoveFreeListener(FreeListener* listener) {
  auto& ls = FreeListeners();
  ls.erase(std::remove(ls.begin(), ls.end(), listener), ls.end());
}

namespace {

void TellListeners(BasicObject& obj) {
  // A copy: a listener may remove itself.
  std::vector<FreeListener*> ls = FreeListeners();
  for (FreeListener* l : ls) l->ObjectFreeing(obj);
}

void ClearGlobalReferences(const BasicObject* obj) {
  RemoveFromTable(VariableTable, VariableCount, obj);
  RemoveFromTable(EquationTable, EquationCount, obj);
  RemoveFromTable(ModelTable, ModelCount, obj);
  RemoveFromTable(ProjectTable, ProjectCount, obj);
  if (CurrentProject == obj) CurrentProject = nullptr;
  if (CurrentModel == obj) CurrentModel = nullptr;
  if (CurrentScreen == obj) CurrentScreen = nullptr;
}

}  // namespace

bool FreeObject(BasicObject* obj) {
  if (obj == nullptr || obj == g_head || ExpRunning) return false;
  // The scratch variable lives outside the chain, so it is recognised by address and excused from
  // both the registry test and the unlinking.
  const bool scratch = ScratchObject() != nullptr && obj == ScratchObject();
  if (!scratch && !InRegistry(obj)) return false;

  // The object's own clean-up and the listeners come first, while its lists, links and name are
  // still intact for them to use.
  obj->FreeMemory();
  obj->CloseForms();
  TellListeners(*obj);
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject)
    if (o != obj) o->DropReferencesTo(*obj);
  ListTree& tree = Lists();
  tree.RemoveEntriesFor(obj);
  // The member nodes are checked against the tree again, since the removal just above may already
  // have taken some of them.
  for (ListNode* node : {obj->VariablesNode, obj->EquationsNode, obj->ExperimentsNode, obj->ViewsNode})
    if (node != nullptr && tree.Contains(node)) tree.Delete(node);
  obj->VariablesNode = obj->EquationsNode = obj->ExperimentsNode = obj->ViewsNode = nullptr;
  ClearGlobalReferences(obj);
  if (scratch) ScratchVariable = nullptr;
  if (!scratch) Unlink(obj);
  // The trace has to come before the delete because it reads the object's name.
  TraceMessage("Free " + obj->ShortName);
  delete obj;
  return true;
}

void FreeAllObjects() {
  std::vector<BasicObject*> all;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) all.push_back(o);
  BasicObject* scratch = ScratchObject();
  if (scratch != nullptr) all.push_back(scratch);
  // Each stage finishes for all objects before the next begins, so clean-up code and listeners can
  // still reach any other object. Nothing is deleted until the last loop.
  for (BasicObject* o : all) {
    o->FreeMemory();
    o->CloseForms();
  }
  for (BasicObject* o : all) TellListeners(*o);
  Lists().Clear();
  VariableTable.Clear();
  EquationTable.Clear();
  ModelTable.Clear();
  ProjectTable.Clear();
  VariableCount = EquationCount = ModelCount = ProjectCount = 0;
  CurrentProject = nullptr;
  CurrentModel = nullptr;
  CurrentScreen = nullptr;
  ScratchVariable = nullptr;
  g_head = nullptr;
  for (BasicObject* o : all) {
    // With the links and FirstObject cleared, no destructor below tries to unlink itself through a
    // neighbour that has already been deleted.
    o->NextObject = o->PreviousObject = nullptr;
    o->VariablesNode = o->EquationsNode = o->ExperimentsNode = o->ViewsNode = nullptr;
  }
  FirstObject = LastObject = nullptr;
  // The loader's scratch variable lives outside the registry and goes with
  // the application without a trace of its own.
  for (BasicObject* o : all) {
    if (o != scratch) TraceMessage("Free " + o->ShortName);
    delete o;
  }
}

// ---- diagnostics ---------------------------------------------------------------------

void TraceMessage(const std::string& text) { GlobalTracer->SendMsg(text); }

}  // namespace qx::engine
