#include "engine/engine_state.h"

#include <algorithm>

#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/model.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "platform/core/number_text.h"
#include "platform/core/registry.h"
#include "platform/core/text.h"

namespace qx::engine {

ObservationCount& ObservationCount::operator=(std::int32_t n) {
  value_ = std::clamp<std::int32_t>(n, 0, kMaxObservations);
  EnsureAllSeries(value_);
  return *this;
}

// ---- tables -------------------------------------------------------------------

std::string TableFullMessage(std::int32_t typeCode) {
  switch (typeCode) {
    case ObjectType::Variable:
      return "Too many variables: a model application holds at most " + IntToStr(kMaxVariables) + ".";
    case ObjectType::Equation:
      return "Too many equations: a model application holds at most " + IntToStr(kMaxEquations) + ".";
    case ObjectType::Model:
      return "Too many models: a model application holds at most " + IntToStr(kMaxModels) + ".";
    case ObjectType::Project:
      return "Too many projects: a model application holds at most " + IntToStr(kMaxProjects) + ".";
    default: return {};
  }
}

namespace {

template <class Table>
bool Append(Table& table, std::int32_t& count, BasicObject* obj) {
  if (count < 0) count = 0;
  if (count >= Table::Capacity) {
    std::string msg = TableFullMessage(obj->TypeCode);
    LogLine("***** " + msg + "  " + obj->ShortName);
    ShowMessage(msg);
    return false;
  }
  ++count;
  table.Set(count, obj);
  return true;
}

}  // namespace

bool EnterObject(BasicObject* obj) {
  if (obj == nullptr) return false;
  switch (obj->TypeCode) {
    case ObjectType::Variable: return Append(VariableTable, VariableCount, obj);
    case ObjectType::Equation: return Append(EquationTable, EquationCount, obj);
    case ObjectType::Model: return Append(ModelTable, ModelCount, obj);
    case ObjectType::Project: return Append(ProjectTable, ProjectCount, obj);
    case ObjectType::Experiment: ++ExperimentCount; return true;
    case ObjectType::TimeView: ++TimeGraphCount; return true;
    case ObjectType::XYView: ++XYGraphCount; return true;
    case ObjectType::Document: ++DocumentCount; return true;
    case ObjectType::Spreadsheet: ++SpreadsheetCount; return true;
    case ObjectType::Screen: ++ScreenCount; return true;
    default: return true;
  }
}

// ---- reset ----------------------------------------------------------------------

void ResetCounts() {
  VariableCount = EquationCount = ModelCount = ProjectCount = 0;
  ExperimentCount = TimeGraphCount = XYGraphCount = DocumentCount = SpreadsheetCount = ScreenCount = 0;
  LargestLag = 0;
  // The objects of an earlier load go, with their windows and every
  // reference to them, before the new registry starts.
  FreeAllObjects();
  Lists().Clear();
  LastObject = nullptr;
  FirstObject = nullptr;
  auto* head = new BasicObject();
  head->ShortName = "Begin";
  SetRegistryHead(head);
  CurrentProject = nullptr;
  CurrentScreen = nullptr;
  CurrentModel = nullptr;
  for (auto& line : FileHeader) line.clear();
  StopIterations = 0;
}

void ResetEngineState() {
  ResetCounts();
  Nobs = 0;
  ModelDate = 1;
  SavedModelDate = 1;
  GlobalSampleBegin = 1;
  GlobalSampleEnd = 0;
  SolvePeriod = 0;
  ActiveFirst = 0;
  ActiveLast = 0;
  LargestLag = 0;
  ExpRunning = false;
  StopIterations = 0;
  SolveCounters.fill(0);
  LogEnabled = true;
  ViewBarDocked = true;
  NoRedraw = false;
  ProjectStarted = false;
  ModelInput = nullptr;
  ModelOutput = nullptr;
  ModelFileName.clear();
  ArcFileName.clear();
  ModelDirectory.clear();
  ProgramDirectory.clear();
  HelpDirectory.clear();
  WriteDirectory.clear();
  BookDirectory.clear();
  CurrentDirectory.clear();
  BaseDirectory.clear();
  RequiredVersion = "0.00a";
  ModelWebSite = std::string(kDefaultModelWebSite);
  ModelGroup.clear();
  UpdaterVersion.clear();
  UpdaterLocation.clear();
  FileList.clear();
  LoadFileNumber = 1;
  LoadedFiles.clear();
  StatusMessages.clear();
}

// ---- base values ------------------------------------------------------------------

void SaveBaseValues() {
  SavedModelDate = ModelDate;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode != ObjectType::Variable) continue;
    auto* v = static_cast<VariableObjectX*>(o);
    for (std::int32_t i = 1; i <= Nobs; ++i) v->SetBaseValue(i, v->ValueAt(i));
  }
}

void RestoreBaseValues() {
  ModelDate = SavedModelDate;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode != ObjectType::Variable) continue;
    auto* v = static_cast<VariableObjectX*>(o);
    for (std::int32_t i = 1; i <= Nobs; ++i) v->SetValue(i, v->BaseValueAt(i));
  }
}

void LogDirectories(const std::string& caption) {
  if (!LogEnabled) return;
  LogLine("");
  LogLine(caption);
  LogLine("PROGRAM DIRECTORY:  " + ProgramDirectory);
  LogLine("   HELP DIRECTORY:  " + HelpDirectory);
  LogLine("CURRENT DIRECTORY:  " + CurrentDirectory);
  LogLine("  WRITE DIRECTORY:  " + WriteDirectory);
  LogLine("   BOOK DIRECTORY:  " + BookDirectory);
  LogLine("  MODEL DIRECTORY:  " + ModelDirectory);
  LogLine("       MODEL FILE:  " + ModelFileName);
  LogLine("         ARC FILE:  " + ArcFileName);
  LogLine("");
}

// ---- helpers ----------------------------------------------------------------------

int ObjectImageIndex(std::int32_t typeCode) {
  switch (typeCode) {
    case ObjectType::Project: return 12;
    case ObjectType::Experiment: return 1;
    case ObjectType::Model: return 2;
    case ObjectType::Equation: return 3;
    case ObjectType::Variable: return 4;
    case ObjectType::VariableList: return 5;
    case ObjectType::TimeView: return 6;
    case ObjectType::XYView: return 7;
    case ObjectType::Screen: return 9;
    case ObjectType::Spreadsheet: return 10;
    case ObjectType::Document: return 11;
    default: return 0;
  }
}

int ColorIndexOf(std::string_view name) {
  std::string t = TrimBlanks(name);
  for (int i = static_cast<int>(ColorNames.size()) - 1; i >= 1; --i)
    if (t == ColorNames[static_cast<std::size_t>(i)]) return i;
  return 0;
}

int LineStyleIndexOf(std::string_view name) {
  std::string t = TrimBlanks(name);
  for (int i = static_cast<int>(LineStyleNames.size()) - 1; i >= 1; --i)
    if (t == LineStyleNames[static_cast<std::size_t>(i)]) return i;
  return 0;
}

RgbColor ColorOfIndex(int index) {
  // Index 8 ("Silver") draws the darker grey and 9 ("Gray") the lighter one,
  // the order of the 16-colour grid that picks them.
  static const RgbColor table[17] = {
      {0, 0, 0},       {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},   {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},   {255, 0, 255}, {0, 255, 255},   {255, 255, 255}};
  if (index < 0 || index > 16) return {};
  return table[index];
}

int DocumentModeOf(std::string_view extension) {
  std::string e = UpperCase(extension);
  if (e == ".HTM") return 1;
  if (e == ".QXD") return 2;
  if (e == ".QXC") return 3;
  if (e == ".PNG" || e == ".BMP") return 5;
  return 4;
}

void DecodePercentEscapes(std::string& text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] != '%') continue;
    int value = 0;
    if (i + 2 < text.size()) value = digit(text[i + 1]) * 16 + digit(text[i + 2]);
    if (value > 0) text.replace(i, 3, 1, static_cast<char>(value));
  }
}

int ProjectNumberOf(std::string_view fileName) {
  std::size_t plus = fileName.find('+');
  if (plus == std::string_view::npos || fileName.empty()) return 0;
  std::string_view withoutLast = fileName.substr(0, fileName.size() - 1);
  std::string rest = plus + 1 <= withoutLast.size() ? std::string(withoutLast.substr(plus + 1)) : std::string();
  std::size_t dot = rest.find('.');
  if (dot == std::string::npos || dot == 0) return 0;
  rest.resize(dot);
  std::size_t paren = rest.find('(');
  if (paren != std::string::npos) rest.resize(paren);
  std::size_t bracket = rest.find('[');
  if (bracket != std::string::npos) rest.resize(bracket);
  int n = 0;
  return TryStrToInt(rest, n) ? n : 0;
}

void ReadUpdaterInfo(const std::string& registryFile) {
  TRegistry reg(RegRoot::LocalMachine, registryFile);
  if (!reg.OpenKeyReadOnly("\\Software\\Quorlix\\Updater")) {
    UpdaterVersion = "none";
    UpdaterLocation = "none";
    return;
  }
  UpdaterVersion = reg.ReadString("Version");
  UpdaterLocation = reg.ReadString("Location");
}

}  // namespace qx::engine
