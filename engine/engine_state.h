// Global state of the engine: the registry ends, the object tables with their
// counts, the current objects, the period numbers, the flags, the shared model
// text streams, names and directories, the constant name tables, and the
// small helpers that several units share.
//
// All of it is used from the application thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/basic_object.h"
#include "engine/model_text.h"

namespace qx::engine {

class VariableObjectX;
class EquationObjectX;
class ModelObjectX;
class ProjectObjectX;
class ScreenObjectX;

// ---- limits ----------------------------------------------------------------

inline constexpr int kMaxVariables = 1000;
inline constexpr int kMaxEquations = 200;
inline constexpr int kMaxModels = 100;
inline constexpr int kMaxProjects = 16;
inline constexpr int kMaxObservations = 8000;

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

// The number of observations. Assigning it makes room for Nobs + 1 values in
// the series of every variable (registry and scratch variable); series never
// shrink. The value is kept at 0..kMaxObservations.
class ObservationCount {
 public:
  constexpr ObservationCount() = default;
  operator std::int32_t() const { return value_; }
  ObservationCount& operator=(std::int32_t n);

 private:
  std::int32_t value_ = 0;
};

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

inline ObjectRef<ProjectObjectX> CurrentProject;
inline ObjectRef<ModelObjectX> CurrentModel;
inline ObjectRef<ScreenObjectX> CurrentScreen;
// The loader's work variable; outside the registry, owned through this
// pointer and freed by ResetCounts and FreeAllObjects.
inline VariableObjectX* ScratchVariable = nullptr;

// Enters a new object in its table (variables, equations, models, projects)
// or counts it (experiments, views, spreadsheets, documents, screens). A full
// table refuses the object: a message says so, and false is returned (the
// caller then frees the object). Other types are accepted without a count.
bool EnterObject(BasicObject* obj);
// The text of the message shown when the table of the type is full.
std::string TableFullMessage(std::int32_t typeCode);

// ---- periods --------------------------------------------------------------------

inline ObservationCount Nobs;
inline std::int32_t ModelDate = 1;
inline std::int32_t SavedModelDate = 1;
inline std::int32_t GlobalSampleBegin = 1;
inline std::int32_t GlobalSampleEnd = 0;
inline std::int32_t SolvePeriod = 0;
inline std::int32_t ActiveFirst = 0;
inline std::int32_t ActiveLast = 0;
inline std::int32_t LargestLag = 0;

// ---- flags ---------------------------------------------------------------------------

inline bool ExpRunning = false;
inline std::int32_t StopIterations = 0;  // 2 user stop, 1 minimiser runaway guard
inline bool LogEnabled = true;
inline bool ViewBarDocked = true;
inline bool NoRedraw = false;
inline bool ProjectStarted = false;

// ---- model text ----------------------------------------------------------------------

// The shared input every TextIn reads and the output every TextOut writes
// (bind them with ScopedModelInput / ScopedModelOutput, engine/model_text.h).
inline ModelTextIn* ModelInput = nullptr;
inline ModelTextOut* ModelOutput = nullptr;

// ---- names and directories ---------------------------------------------------

inline std::string ModelFileName;
inline std::string ArcFileName;
inline std::string ModelDirectory;
inline std::string ProgramDirectory;
inline std::string HelpDirectory;
inline std::string WriteDirectory;
inline std::string BookDirectory;
inline std::string CurrentDirectory;
inline std::string BaseDirectory;
inline std::array<std::string, 4> FileHeader;
inline const std::string ProgramVersion = "3.01";
inline std::string RequiredVersion = "0.00a";
inline constexpr std::string_view kDefaultModelWebSite = "http://www.quorlix.org/";
inline std::string ModelWebSite{kDefaultModelWebSite};
inline std::string ModelGroup;
inline std::string UpdaterVersion;
inline std::string UpdaterLocation;
inline std::vector<std::string> FileList;
inline std::int32_t LoadFileNumber = 1;
inline std::vector<std::string> LoadedFiles;
inline std::vector<std::string> StatusMessages;

// ---- constant name tables ---------------------------------------------------------

inline const std::array<std::string_view, 17> ColorNames = {
    "Default", "Black", "Maroon", "Green", "Olive", "Navy",   "Purple", "Teal",  "Silver",
    "Gray",    "Red",   "Lime",   "Yellow", "Blue", "Fuchsia", "Aqua",  "White"};
inline const std::array<std::string_view, 16> ColorNames16 = {
    "Black",    "Blue",      "Green",      "Cyan",      "Red",      "Magenta",
    "Brown",    "LightGray", "DarkGray",   "LightBlue", "LightGreen", "LightCyan",
    "LightRed", "LightMagenta", "Yellow",  "White"};
inline const std::array<std::string_view, 6> LineStyleNames = {
    "Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"};

struct RgbColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  bool operator==(const RgbColor&) const = default;
};

// ---- routines ----------------------------------------------------------------------

// Empties the engine before a load: frees every object of the previous load
// (closing its windows first), empties the Lists tree, zeroes the counts,
// creates the registry head "Begin", clears the current objects, the file
// header and StopIterations.
void ResetCounts();
// Puts every global of this unit and the solver's counters back to their
// initial values and runs ResetCounts; tests start from it.
void ResetEngineState();

// Base values := working values for every variable (observations 1..Nobs),
// and SavedModelDate := ModelDate; Restore copies back.
void SaveBaseValues();
void RestoreBaseValues();

// Writes the directories to the diagnostic log under a caption.
void LogDirectories(const std::string& caption);

// Image index of an object type in the object image list.
int ObjectImageIndex(std::int32_t typeCode);
// Index of the blank-trimmed name in ColorNames (exact compare; 0 when none).
int ColorIndexOf(std::string_view name);
// Index of the blank-trimmed name in LineStyleNames (0 when none).
int LineStyleIndexOf(std::string_view name);
// Drawing colour of a ColorNames index (0, 1 and unknown: black).
RgbColor ColorOfIndex(int index);
// Document mode of a file extension such as ".htm".
int DocumentModeOf(std::string_view extension);
// Replaces "%XY" escapes in place (see the .cpp for the exact rule).
void DecodePercentEscapes(std::string& text);
// Project number carried in a model file name after "+" (0 when none).
int ProjectNumberOf(std::string_view fileName);
// Reads UpdaterVersion and UpdaterLocation from the installer's updater key
// (both "none" when the key is missing). RegistryFile: the registry stand-in
// to read (default: the configuration folder's).
void ReadUpdaterInfo(const std::string& registryFile = {});

}  // namespace qx::engine
