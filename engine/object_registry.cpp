#include "engine/object_registry.h"

#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/load_request.h"
#include "engine/periods.h"
#include "platform/core/text.h"

namespace qx::engine {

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
    NoteDroppedRecord(obj->TypeCode, obj->ShortName);
    return false;
  }
  ++count;
  table.Set(count, obj);
  return true;
}

}  // namespace

void NoteDroppedRecord(std::int32_t typeCode, const std::string& shortName) {
  std::string msg = TableFullMessage(typeCode);
  LogLine("***** " + msg + "  " + shortName);
  if (!CollectDroppedRecords) {
    ShowMessage(msg);
    return;
  }
  for (DroppedRecords& d : DroppedRecordCounts)
    if (d.Reason == msg) {
      ++d.Count;
      return;
    }
  DroppedRecordCounts.push_back({msg, 1});
}

bool TableIsFull(std::int32_t typeCode) {
  switch (typeCode) {
    case ObjectType::Variable: return VariableCount >= decltype(VariableTable)::Capacity;
    case ObjectType::Equation: return EquationCount >= decltype(EquationTable)::Capacity;
    case ObjectType::Model: return ModelCount >= decltype(ModelTable)::Capacity;
    case ObjectType::Project: return ProjectCount >= decltype(ProjectTable)::Capacity;
    default: return false;
  }
}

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

}  // namespace qx::engine
