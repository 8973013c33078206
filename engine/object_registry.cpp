/*
 * Counts objects into their tables, refuses those that find no room, and empties the engine before
 * a load. EnterObject sends four types to a table through Append and six to a bare counter found
 * by CountedType; a refusal either way ends in NoteDroppedRecord, which shows or collects the text
 * of TableFullMessage. The counts are shared globals, so ResetCounts must run before the objects
 * of a new load are entered.
 */
#include "engine/object_registry.h"

#include "engine/engine_host.h"
#include "engine/lists_tree.h"
#include "engine/load_request.h"
#include "engine/periods.h"
#include "platform/core/text.h"

namespace qx::engine {

// ---- tables -------------------------------------------------------------------

std::string TableFullMessage(std::int32_t typeCode) {
  // The text also serves as the key under which NoteDroppedRecord groups refusals, so two types
  // must not share a wording. A type without a bound gives an empty string.
  switch (typeCode) {
    case ObjectType::Variable:
      return "Too many variables: a model application holds at most " + IntToStr(kMaxVariables) + ".";
    case ObjectType::Equation:
      return "Too many equations: a model application holds at most " + IntToStr(kMaxEquations) + ".";
    case ObjectType::Model:
      return "Too many models: a model application holds at most " + IntToStr(kMaxModels) + ".";
    case ObjectType::Project:
      return "Too many projects: a model application holds at most " + IntToStr(kMaxProjects) + ".";
    case ObjectType::Experiment:
      return "Too many experiments: a model application holds at most " + IntToStr(kMaxExperiments) + ".";
    case ObjectType::TimeView:
      return "Too many time views: a model application holds at most " + IntToStr(kMaxTimeViews) + ".";
    case ObjectType::XYView:
      return "Too many XY views: a model application holds at most " + IntToStr(kMaxXYViews) + ".";
    case ObjectType::Document:
      return "Too many documents: a model application holds at most " + IntToStr(kMaxDocuments) + ".";
    case ObjectType::Spreadsheet:
      return "Too many spreadsheets: a model application holds at most " + IntToStr(kMaxSpreadsheets) + ".";
    case ObjectType::Screen:
      return "Too many screens: a model application holds at most " + IntToStr(kMaxScreens) + ".";
    default: return {};
  }
}

namespace {

template <class Table>
bool Append(Table& table, std::int32_t& count, BasicObject* obj) {
  // Slots start at 1, so the count is raised first and then used as the index: with 999 variables
  // the next goes to slot 1000, and the one after it is refused. A refusal stores nothing and
  // leaves the object to the caller.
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
  // The log gets a line for each refusal in both modes. While CollectDroppedRecords is set, the
  // message box gives way to one counter per distinct text, so three refused variables make one
  // entry with Count 3.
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

namespace {

// The count and the bound of a type kept in no table; nullptr for the others.
std::int32_t* CountedType(std::int32_t typeCode, int& bound) {
  // Bound is written only when a counter is returned, so callers must test the pointer before they
  // use the bound.
  switch (typeCode) {
    case ObjectType::Experiment: bound = kMaxExperiments; return &ExperimentCount;
    case ObjectType::TimeView: bound = kMaxTimeViews; return &TimeGraphCount;
    case ObjectType::XYView: bound = kMaxXYViews; return &XYGraphCount;
    case ObjectType::Document: bound = kMaxDocuments; return &DocumentCount;
    case ObjectType::Spreadsheet: bound = kMaxSpreadsheets; return &SpreadsheetCount;
    case ObjectType::Screen: bound = kMaxScreens; return &ScreenCount;
    default: return nullptr;
  }
}

}  // namespace

bool TableIsFull(std::int32_t typeCode) {
  switch (typeCode) {
    case ObjectType::Variable: return VariableCount >= decltype(VariableTable)::Capacity;
    case ObjectType::Equation: return EquationCount >= decltype(EquationTable)::Capacity;
    case ObjectType::Model: return ModelCount >= decltype(ModelTable)::Capacity;
    case ObjectType::Project: return ProjectCount >= decltype(ProjectTable)::Capacity;
    default: break;
  }
  int bound = 0;
  const std::int32_t* count = CountedType(typeCode, bound);
  return count != nullptr && *count >= bound;
}

bool EnterObject(BasicObject* obj) {
  if (obj == nullptr) return false;
  switch (obj->TypeCode) {
    case ObjectType::Variable: return Append(VariableTable, VariableCount, obj);
    case ObjectType::Equation: return Append(EquationTable, EquationCount, obj);
    case ObjectType::Model: return Append(ModelTable, ModelCount, obj);
    case ObjectType::Project: return Append(ProjectTable, ProjectCount, obj);
    default: break;
  }
  int bound = 0;
  std::int32_t* count = CountedType(obj->TypeCode, bound);
  // A type with neither table nor counter is accepted here, and TableIsFull likewise answers false
  // for it.
  if (count == nullptr) return true;
  if (*count >= bound) {
    NoteDroppedRecord(obj->TypeCode, obj->ShortName);
    return false;
  }
  ++*count;
  return true;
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
  // The old chain has been freed, so both ends are set to null before the new head is made; no
  // link may lead back to a freed object.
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
