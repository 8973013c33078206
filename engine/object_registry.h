// The object registry's state: the ends of the registry chain, the object
// tables with their counts, the counts of the other object types, the current
// objects and the loader's scratch variable; entering a new object in its
// table, and ResetCounts, which empties all of it before a load.
//
// Used from the application thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/basic_object.h"

namespace qx::engine {

class VariableObjectX;
class EquationObjectX;
class ModelObjectX;
class ProjectObjectX;

// ---- limits ----------------------------------------------------------------

inline constexpr int kMaxVariables = 1000;
inline constexpr int kMaxEquations = 200;
inline constexpr int kMaxModels = 100;
inline constexpr int kMaxProjects = 16;
// The types kept in no table are counted, and bounded as the largest table
// is: a model application describes no more of one kind of view, experiment
// or document than it can hold variables.
inline constexpr int kMaxExperiments = kMaxVariables;
inline constexpr int kMaxTimeViews = kMaxVariables;
inline constexpr int kMaxXYViews = kMaxVariables;
inline constexpr int kMaxDocuments = kMaxVariables;
inline constexpr int kMaxSpreadsheets = kMaxVariables;
inline constexpr int kMaxScreens = kMaxVariables;

// A non-owning pointer to an object of class T (T may be incomplete where the
// reference is declared; it must be complete where Get is used).
template <class T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  template <class U>
  ObjectRef(U* p) : p_(p) {}
  template <class U>
  ObjectRef& operator=(U* p) {
    p_ = p;
    return *this;
  }
  ObjectRef& operator=(std::nullptr_t) {
    p_ = nullptr;
    return *this;
  }
  T* Get() const { return static_cast<T*>(p_); }
  T* operator->() const { return Get(); }
  BasicObject* Base() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const BasicObject* p) const { return p_ == p; }

 private:
  BasicObject* p_ = nullptr;
};

// A fixed table of objects of class T; entries 1..N are used (0 is unused).
// Indexing outside 1..N gives nullptr.
template <class T, int N>
class ObjectTable {
 public:
  static constexpr int Capacity = N;
  T* operator[](int i) const { return static_cast<T*>(Base(i)); }
  BasicObject* Base(int i) const { return (i >= 1 && i <= N) ? slots_[i] : nullptr; }
  void Set(int i, BasicObject* obj) {
    if (i >= 1 && i <= N) slots_[i] = obj;
  }
  // Removes entry I (1..Count) and closes the gap; returns the new count.
  int RemoveAt(int i, int count);
  void Clear() { slots_.fill(nullptr); }

 private:
  std::array<BasicObject*, N + 1> slots_{};
};

template <class T, int N>
int ObjectTable<T, N>::RemoveAt(int i, int count) {
  if (count > N) count = N;
  if (i < 1 || i > count) return count;
  for (int k = i; k < count; ++k) slots_[k] = slots_[k + 1];
  slots_[count] = nullptr;
  return count - 1;
}

// ---- registry and tables ---------------------------------------------------------

inline BasicObject* FirstObject = nullptr;
inline BasicObject* LastObject = nullptr;

inline ObjectTable<VariableObjectX, kMaxVariables> VariableTable;
inline std::int32_t VariableCount = 0;
inline ObjectTable<EquationObjectX, kMaxEquations> EquationTable;
inline std::int32_t EquationCount = 0;
inline ObjectTable<ModelObjectX, kMaxModels> ModelTable;
inline std::int32_t ModelCount = 0;
inline ObjectTable<ProjectObjectX, kMaxProjects> ProjectTable;
inline std::int32_t ProjectCount = 0;
inline std::int32_t ExperimentCount = 0;
inline std::int32_t TimeGraphCount = 0;
inline std::int32_t XYGraphCount = 0;
inline std::int32_t DocumentCount = 0;
inline std::int32_t SpreadsheetCount = 0;
inline std::int32_t ScreenCount = 0;

// ---- current objects ----------------------------------------------------------------

inline ObjectRef<ProjectObjectX> CurrentProject;
inline ObjectRef<ModelObjectX> CurrentModel;
// The multi-view screen shown in the main window (type 7001). Its class
// belongs to the window layer; the engine knows it as a plain object only.
inline ObjectRef<BasicObject> CurrentScreen;
// The loader's work variable; outside the registry, owned through this
// pointer and freed by ResetCounts and FreeAllObjects.
inline VariableObjectX* ScratchVariable = nullptr;
// ScratchVariable as a plain object (nullptr when there is none). Defined
// with the variables (engine/variable.cpp), where the class is complete.
BasicObject* ScratchObject();

// Enters a new object in its table (variables, equations, models, projects)
// or counts it (experiments, views, spreadsheets, documents, screens). A full
// table refuses the object: a message says so, and false is returned (the
// caller then frees the object). Other types are accepted without a count.
bool EnterObject(BasicObject* obj);
// The text of the message shown when the table of the type is full.
std::string TableFullMessage(std::int32_t typeCode);
// Whether the table of the type (variables, equations, models, projects) is full.
bool TableIsFull(std::int32_t typeCode);
// Tells or counts (see below) a record of the type refused by its full table.
void NoteDroppedRecord(std::int32_t typeCode, const std::string& shortName);

// While a model file is read, objects refused by a full table are counted
// here, by message, instead of raising one message each; the loader then
// says in one message how many were dropped and why.
struct DroppedRecords {
  std::string Reason;
  int Count = 0;
};
inline bool CollectDroppedRecords = false;
inline std::vector<DroppedRecords> DroppedRecordCounts;

// Empties the engine before a load: frees every object of the previous load
// (closing its windows first), empties the Lists tree, zeroes the counts,
// creates the registry head "Begin", clears the current objects, the file
// header (engine/load_request.h), LargestLag and StopIterations
// (engine/periods.h). It is the reset of this unit.
void ResetCounts();

}  // namespace qx::engine
