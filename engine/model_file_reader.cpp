#include "engine/model_file_reader.h"

#include <map>
#include <set>
#include <vector>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/equation.h"
#include "engine/experiment.h"
#include "engine/lists_tree.h"
#include "engine/load_request.h"
#include "engine/log_switch.h"
#include "engine/model.h"
#include "engine/model_text.h"
#include "engine/object_classes.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/system_info.h"
#include "platform/core/text.h"

namespace qx::engine {

// ---- scrambling -------------------------------------------------------------------

// Each body byte is combined with the table byte of its position (modulo the
// table size) and the state byte of its position (modulo 4); the state byte
// then takes in the plain byte, so the same text never scrambles the same
// way twice in one file.
namespace {

// The byte a body byte at the state's position is combined with.
std::uint8_t MaskAt(const ScrambleState& s) {
  return static_cast<std::uint8_t>(s.Table[static_cast<std::size_t>(s.Counter % kScrambleTableSize)] ^
                                   s.State[static_cast<std::size_t>(s.Counter % 4)]);
}

// Takes the plain byte into the state and moves to the next position.
void Advance(ScrambleState& s, std::uint8_t plain) {
  std::uint8_t& state = s.State[static_cast<std::size_t>(s.Counter % 4)];
  state = static_cast<std::uint8_t>(state * 5u + plain + 1u);
  ++s.Counter;
}

}  // namespace

std::uint8_t ScrambleState::Scramble(std::uint8_t plain) {
  const std::uint8_t coded = static_cast<std::uint8_t>(plain ^ MaskAt(*this));
  Advance(*this, plain);
  return coded;
}

std::uint8_t ScrambleState::Unscramble(std::uint8_t coded) {
  const std::uint8_t plain = static_cast<std::uint8_t>(coded ^ MaskAt(*this));
  Advance(*this, plain);
  return plain;
}

void ScrambleState::Scramble(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<char>(Scramble(static_cast<std::uint8_t>(data[i])));
}

void ScrambleState::Unscramble(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<char>(Unscramble(static_cast<std::uint8_t>(data[i])));
}

// ---- the input device ----------------------------------------------------------------

ModelFileBody OpenModelInput(std::string_view bytes) {
  constexpr char kEndOfHeader = 26;
  // The header: at least four bytes, then everything up to the next byte 26.
  if (bytes.size() < 4) throw EModelFileError("The file is too short to be a model file.");
  const std::size_t eoh = bytes.find(kEndOfHeader, 4);
  if (eoh == std::string_view::npos) throw EModelFileError("The file has no end of header (byte 26).");
  std::string_view after = bytes.substr(eoh + 1);

  ModelFileBody body;
  if (after.empty() || after.substr(0, 3) == "SET") {
    // Plain text starts after the first byte 26 of the file.
    const std::size_t first = bytes.find(kEndOfHeader);
    body.Text.assign(bytes.substr(first + 1));
    return body;
  }
  if (after.size() < kScramblePrefixSize)
    throw EModelFileError("The scrambled file is shorter than its prefix.");
  ScrambleState st;
  for (std::size_t i = 0; i < 4; ++i) st.State[i] = static_cast<std::uint8_t>(after[i]);
  for (std::size_t i = 0; i < kScrambleTableSize; ++i) st.Table[i] = static_cast<std::uint8_t>(after[4 + i]);
  body.Scrambled = true;
  body.Text.assign(after.substr(kScramblePrefixSize));
  st.Unscramble(body.Text.data(), body.Text.size());
  return body;
}

// ---- the keyword table -------------------------------------------------------------------

namespace {

BasicObject* CreateRecordObject(std::int32_t typeCode) {
  if (BasicObject* obj = CreateObject(typeCode)) return obj;
  // Every record of the engine's own types is read, whether or not the
  // program has registered its classes yet.
  RegisterEngineClasses();
  return CreateObject(typeCode);
}

void ReadVariableRecord(const std::string&) {
  if (BasicObject* v = ReadObjectRecord(ObjectType::Variable))
    LogLine(">" + v->ShortName + "< new variable " + IntToStr(VariableCount));
}

void ReadEquationRecord(const std::string&) {
  auto* eq = static_cast<EquationObjectX*>(ReadObjectRecord(ObjectType::Equation));
  if (eq == nullptr) return;
  std::string message;
  if (eq->BuildEvaluationChain(message) != 0) LogLine("***** " + message);
  LogLine(">" + eq->ShortName + "< new equation");
}

void ReadModelRecord(const std::string&) {
  BasicObject* m = ReadObjectRecord(ObjectType::Model);
  if (m != nullptr && !CurrentModel) CurrentModel = m;
}

void ReadProjectRecord(const std::string&) {
  BasicObject* p = ReadObjectRecord(ObjectType::Project);
  if (p == nullptr) return;
  if (!CurrentProject) CurrentProject = p;
  if (ProjectNumber == 0) CurrentProject = p;
  --ProjectNumber;
}

void DropRecord(std::int32_t typeCode);

void ReadScreenRecord(const std::string&) {
  // Screens are numbered by the factory, which also counts them.
  if (!IsObjectClassRegistered(ObjectType::Screen)) return;
  if (TableIsFull(ObjectType::Screen)) {
    DropRecord(ObjectType::Screen);
    return;
  }
  if (BasicObject* s = NewObject(ObjectType::Screen)) s->TextIn();
}

RecordReader TypedReader(std::int32_t typeCode, std::int32_t subtype = 0) {
  return [typeCode, subtype](const std::string&) { ReadObjectRecord(typeCode, subtype); };
}

std::map<std::string, RecordReader> DefaultReaders() {
  std::map<std::string, RecordReader> m;
  m["VARIABLE"] = ReadVariableRecord;
  m["EQUATION"] = ReadEquationRecord;
  m["MODEL"] = ReadModelRecord;
  m["EXPERIMENT"] = TypedReader(ObjectType::Experiment);
  m["PROJECT"] = ReadProjectRecord;
  m["TGRAPH"] = TypedReader(ObjectType::TimeView, 1);
  m["DATABASE"] = TypedReader(ObjectType::TimeView, 2);
  m["TABLE"] = TypedReader(ObjectType::TimeView, 3);
  m["VARLIST"] = TypedReader(ObjectType::TimeView, 4);
  m["XYGRAPH"] = TypedReader(ObjectType::XYView);
  m["XY-T GRAPH"] = TypedReader(ObjectType::XYView);
  m["SCREEN"] = ReadScreenRecord;
  m["SPREADSHEET"] = TypedReader(ObjectType::Spreadsheet);
  m["DOCUMENT"] = TypedReader(ObjectType::Document);
  // The object editor in the middle of a load: the program sets it when it
  // wires its windows; without windows the line is passed over.
  m["EDIT"] = [](const std::string&) {};
  return m;
}

std::map<std::string, RecordReader>& Readers() {
  static std::map<std::string, RecordReader> readers = DefaultReaders();
  return readers;
}

}  // namespace

void RegisterRecordReader(const std::string& keyword, RecordReader reader) {
  if (reader)
    Readers()[keyword] = std::move(reader);
  else
    Readers().erase(keyword);
}

void ResetRecordReaders() { Readers() = DefaultReaders(); }

const RecordReader* FindRecordReader(const std::string& keyword) {
  auto it = Readers().find(keyword);
  return it == Readers().end() ? nullptr : &it->second;
}

bool IsModelFileKeyword(const std::string& line) {
  for (const char* k : {"GROUP", "WEBSITE", "NOBS", "MODELDATE", "VERSION", "SETUP", "VARIABLES", "LISTS", "COMMENT"})
    if (line == k) return true;
  return FindRecordReader(line) != nullptr;
}

namespace {

// Nothing is built for a record its table or bound cannot take: its lines are
// passed over up to the next record's keyword, and it is counted.
void DropRecord(std::int32_t typeCode) {
  ModelTextIn& in = Input();
  std::string name = in.ReadLine(80);
  name = name.substr(0, name.find(','));
  while (!in.Eof()) {
    std::string line = in.ReadLine();
    if (IsModelFileKeyword(line)) {
      in.PutBack(std::move(line));
      break;
    }
  }
  NoteDroppedRecord(typeCode, name);
}

}  // namespace

BasicObject* ReadObjectRecord(std::int32_t typeCode, std::int32_t subtype) {
  if (TableIsFull(typeCode)) {
    DropRecord(typeCode);
    return nullptr;
  }
  BasicObject* obj = CreateRecordObject(typeCode);
  if (obj == nullptr) return nullptr;
  obj->TextIn();
  if (!EnterObject(obj)) {
    FreeObject(obj);
    return nullptr;
  }
  if (subtype > 0) obj->Subtype = subtype;
  return obj;
}

// ---- ReadSpecs ---------------------------------------------------------------------------

std::string VersionWarningText(const std::string& required) {
  return "Warning:  This application requires version " + required + " of Quorlix\r" +
         "and you are running version " + ProgramVersion + ".\r\r" +
         "Please update by selecting Programs | Quorlix |Quorlix Update\r" +
         "from your \"Start\" menu.  This will automatically download the update.\r\r" +
         "The present model will load, but some features may not work correctly.";
}

namespace {

const char* const kInvalidNobs = "Invalid maximum observations.";
const char* const kInvalidDate = "Invalid model date.";

// The integer at the start of the next line; a line without one refuses the
// file with Message.
int ReadHeaderInt(ModelTextIn& in, const char* message) {
  int n = 0;
  if (!ReadLeadingInt(in.ReadLine(), n)) throw EModelFileError(message);
  return n;
}

void SetObservationCount(int n) {
  if (n < 1) throw EModelFileError(kInvalidNobs);
  if (n > kMaxObservations)
    throw EModelFileError("The model needs " + IntToStr(n) + " observations; at most " +
                          IntToStr(kMaxObservations) + " are possible.");
  Nobs = n;
  GlobalSampleBegin = 1;
  GlobalSampleEnd = Nobs;
}

void SkipComment(ModelTextIn& in) {
  while (!in.Eof())
    if (Trim(in.ReadLine()) == "//") return;
}

void ActOnLine(ModelTextIn& in, const std::string& line) {
  if (line == "GROUP") {
    ModelGroup = in.ReadLine();
    LogLine(ModelGroup);
  } else if (line == "WEBSITE") {
    ModelWebSite = in.ReadLine();
    LogLine(ModelWebSite + " model web site");
  } else if (line == "NOBS") {
    SetObservationCount(ReadHeaderInt(in, kInvalidNobs));
  } else if (line == "MODELDATE") {
    ModelDate = ReadHeaderInt(in, kInvalidDate);
    SavedModelDate = ModelDate;
    LogLine(IntText(ModelDate, 10) + " model date");
  } else if (line == "VERSION") {
    RequiredVersion = in.ReadLine();
    LogLine(std::string(10 > RequiredVersion.size() ? 10 - RequiredVersion.size() : 0, ' ') + RequiredVersion +
            " program version needed");
    LogLine(std::string(10 > ProgramVersion.size() ? 10 - ProgramVersion.size() : 0, ' ') + ProgramVersion +
            " program version installed");
    if (CompareText(RequiredVersion, ProgramVersion) > 0) ShowMessage(VersionWarningText(RequiredVersion));
  } else if (line == "SETUP") {
    ModelGroup = in.ReadLine();
    LogLine(ModelGroup);
    SetObservationCount(ReadHeaderInt(in, kInvalidNobs));
    ModelDate = ReadHeaderInt(in, kInvalidDate);
    SavedModelDate = ModelDate;
    in.ReadLine();
    LogLine(IntText(Nobs, 10) + " nobs maximum observations");
    LogLine(IntText(ModelDate, 10) + "      model date");
    LogLine(IntText(GlobalSampleBegin, 10) + " nbeg sample period");
    LogLine(IntText(GlobalSampleEnd, 10) + " nend sample period");
  } else if (line == "VARIABLES") {
    ReadVariablesBlock();
  } else if (line == "LISTS") {
    ReadLists();
  } else if (line == "COMMENT") {
    SkipComment(in);
  } else if (const RecordReader* reader = FindRecordReader(line)) {
    (*reader)(line);
  }
  // Anything else is skipped, one line at a time.
}

}  // namespace

void ReadSpecs() {
  ModelTextIn& in = Input();
  LogLine("ReadSpecs:  " + ModelFileName);
  GlobalTracer->SendMsg("Read Input File");
  GlobalTracer->SendString("QxFileName", ModelFileName);

  Nobs = 1;
  GlobalSampleBegin = 1;
  GlobalSampleEnd = Nobs;
  ModelDate = 1;
  SavedModelDate = 1;
  RequiredVersion = "0.00a";
  ModelGroup.clear();

  // The first line is logged once on its own and once more as it is read.
  std::string line = in.ReadLine();
  LogLine("-- " + line + " --");
  for (;;) {
    LogLine("-- " + line + " --");
    ActOnLine(in, line);
    if (in.Eof()) break;
    line = in.ReadLine();
  }
}

namespace {

// The state a refused file must not change.
struct LoadSnapshot {
  BasicObject* last = LastObject;
  std::int32_t projectNumber = ProjectNumber;
  std::int32_t nobs = Nobs;
  std::int32_t modelDate = ModelDate;
  std::int32_t savedModelDate = SavedModelDate;
  std::int32_t sampleBegin = GlobalSampleBegin;
  std::int32_t sampleEnd = GlobalSampleEnd;
  std::int32_t largestLag = LargestLag;
  std::string requiredVersion = RequiredVersion;
  std::string group = ModelGroup;
  std::string webSite = ModelWebSite;
  // The nodes of the Lists tree; reading a file adds nodes (its LISTS
  // section, its objects' lists) but never moves or deletes earlier ones.
  std::set<const ListNode*> nodes = ListNodes();

  static std::set<const ListNode*> ListNodes() {
    std::set<const ListNode*> out;
    std::vector<const ListNode*> open;
    for (int i = 0; i < Lists().RootCount(); ++i) open.push_back(Lists().Root(i));
    while (!open.empty()) {
      const ListNode* n = open.back();
      open.pop_back();
      out.insert(n);
      for (int i = 0; i < n->Count(); ++i) open.push_back(n->Child(i));
    }
    return out;
  }

  // Frees every object made since the snapshot, newest first, takes every
  // node added since out of the Lists tree, and puts the header values back.
  void Restore() const {
    std::vector<BasicObject*> made;
    BasicObject* o = last != nullptr ? last->NextObject : FirstObject;
    for (; o != nullptr; o = o->NextObject) made.push_back(o);
    for (auto it = made.rbegin(); it != made.rend(); ++it) FreeObject(*it);
    std::vector<ListNode*> added;
    std::vector<ListNode*> open;
    for (int i = 0; i < Lists().RootCount(); ++i) open.push_back(Lists().Root(i));
    while (!open.empty()) {
      ListNode* n = open.back();
      open.pop_back();
      if (nodes.count(n) == 0) {
        added.push_back(n);  // with its subtree
        continue;
      }
      for (int i = 0; i < n->Count(); ++i) open.push_back(n->Child(i));
    }
    for (ListNode* n : added) Lists().Delete(n);
    ProjectNumber = projectNumber;
    Nobs = nobs;
    ModelDate = modelDate;
    SavedModelDate = savedModelDate;
    GlobalSampleBegin = sampleBegin;
    GlobalSampleEnd = sampleEnd;
    LargestLag = largestLag;
    RequiredVersion = requiredVersion;
    ModelGroup = group;
    ModelWebSite = webSite;
  }
};

}  // namespace

std::string DroppedRecordsMessage(const std::vector<DroppedRecords>& dropped) {
  int total = 0;
  for (const DroppedRecords& d : dropped) total += d.Count;
  std::string text = IntToStr(total) + (total == 1 ? " record of " : " records of ") + ModelFileName + ".QX1 " +
                     (total == 1 ? "was" : "were") + " dropped:";
  for (const DroppedRecords& d : dropped) text += "\r" + d.Reason + " (" + IntToStr(d.Count) + " dropped)";
  return text;
}

std::string ReadModelBytes(std::string_view bytes) {
  LoadSnapshot snapshot;
  // Records refused by a full table are told in one message at the end.
  struct Collect {
    bool was = CollectDroppedRecords;
    Collect() {
      CollectDroppedRecords = true;
      DroppedRecordCounts.clear();
    }
    ~Collect() {
      CollectDroppedRecords = was;
      DroppedRecordCounts.clear();
    }
  } collect;
  try {
    ModelFileBody body = OpenModelInput(bytes);
    LastModelFileScrambled = body.Scrambled;
    MemoryTextIn in(std::move(body.Text));
    ScopedModelInput bind(in);
    if (in.Eof()) ShowMessage("eof 4");
    ReadSpecs();
    if (!DroppedRecordCounts.empty()) ShowMessage(DroppedRecordsMessage(DroppedRecordCounts));
    return {};
  } catch (const FatalErrorRaised&) {
    throw;
  } catch (const std::exception& e) {
    snapshot.Restore();
    return e.what();
  }
}

void LoadModel() {
  // A running computation holds the objects that a load would free.
  if (ExpRunning) {
    ShowMessage(kBusyMessage);
    return;
  }
  GlobalTracer->SendMsg("Load Model");
  GlobalTracer->SendBoolean("logit", LogEnabled);
  ResetCounts();
  LogLine("Loader1:  ResetCounts");
  LogLine("Loading " + UpperCase(ModelFileName) + ".QX1");
  LogLine("From Book " + BookDirectory);
  LogLine("And Model " + ModelDirectory);
  for (int i = 0; i <= 4; ++i) LogLine("ParamStr " + IntToStr(i) + " " + ParamStr(i));

  if (!FileList.empty()) ModelFileName = FileList.front();
  StatusMessages.push_back(" Model Directory:  " + ModelDirectory);

  const std::vector<std::string> files = FileList;
  int filesRead = 0;
  UnreadFiles.clear();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    LoadFileNumber = static_cast<std::int32_t>(i + 1);
    ModelFileName = name;
    const std::string upper = UpperCase(name) + ".QX1";
    LogLine("Reading File " + upper);
    StatusMessages.push_back("       Load File:  " + upper);
    LoadedFiles.push_back(upper);

    const std::string url = ModelDirectory + name + ".QX1";
    GlobalTracer->SendString("Fetch", url);
    GlobalTracer->SendInteger("AppKey", static_cast<std::int32_t>(AppKey));
    FetchedDocument doc = FetchDocument(url, ModelDirectory, ArcFileName, AppKey);
    GlobalTracer->SendString("GoGet " + name + ".QX1 in", ModelDirectory + " | " + ArcFileName);
    GlobalTracer->SendInteger("loc", static_cast<std::int32_t>(doc.Source));
    GlobalTracer->SendInteger("ier", static_cast<std::int32_t>(doc.Status));
    GlobalTracer->SendInteger("Stream Size", static_cast<std::int32_t>(doc.Data.size()));

    if (doc.Data.empty()) {
      ShowMessage(ModelDirectory + name + ".QX1 not found.");
      UnreadFiles.push_back(name);
      continue;
    }
    const std::string error = ReadModelBytes(doc.Data);
    if (!error.empty()) {
      const std::string msg = "The model file " + ModelDirectory + name + ".QX1 cannot be read:\r" + error +
                              "\rNothing of it was loaded.";
      LogLine("***** " + msg);
      ShowMessage(msg);
      UnreadFiles.push_back(name);
    } else {
      ++filesRead;
    }
  }
  // Nothing was read: no model, no observations (and nothing to save).
  if (filesRead == 0 && !files.empty()) {
    Nobs = 0;
    GlobalSampleBegin = 1;
    GlobalSampleEnd = 0;
  }

  // Equations read before the variables they name find them now.
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode != ObjectType::Equation) continue;
    auto* eq = static_cast<EquationObjectX*>(o);
    if (eq->ResolveOperands()) {
      std::string message;
      if (eq->BuildEvaluationChain(message) != 0) LogLine("***** " + message);
    }
  }

  // The loader's work variable lives outside the registry.
  if (ScratchVariable == nullptr) {
    BasicObject* made = CreateRecordObject(ObjectType::Variable);
    auto* scratch = static_cast<VariableObjectX*>(made);
    scratch->ShortName = "scratch variable";
    scratch->Description = scratch->ShortName;
    DetachObject(scratch);
    scratch->ResizeSeries(Nobs);
    ScratchVariable = scratch;
  }

  StatusMessages.push_back(" Current Project:  " + (CurrentProject ? CurrentProject.Base()->ShortName : std::string()));
  StatusMessages.push_back("   Current Model:  " + (CurrentModel ? CurrentModel.Base()->ShortName : std::string()));

  if (Lists().Empty()) BuildDefaultLists();

  if (!StartProjectName.empty()) {
    for (int i = 1; i <= ProjectCount; ++i) {
      BasicObject* p = ProjectTable.Base(i);
      if (p != nullptr && UpperCase(p->ShortName) == UpperCase(StartProjectName)) CurrentProject = p;
    }
  }
  ProjectStarted = true;
}

}  // namespace qx::engine
