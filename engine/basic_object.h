// Object model of the engine: BasicObject, the list entries hung on objects,
// the object registry, the common head of every model-file record and the
// sample line.
//
// Ownership: the registry owns every object in it. Objects are created with
// `new` and join the registry in their constructor (creation order is
// registry order); they leave it only through FreeObject (or DetachObject,
// after which the caller owns the object). Tables, lists, views and globals
// hold plain non-owning pointers, and FreeObject clears all of them before
// the object is deleted.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

class BasicObject;
class ListNode;

// A view-bar button as the engine keeps it: a number that only the view bar
// turns back into its button. Handles are never reused, so a handle whose
// button is gone finds nothing.
enum class ViewButtonHandle : std::uintptr_t { None = 0 };

// Object type codes.
namespace ObjectType {
constexpr std::int32_t Project = 1000;
constexpr std::int32_t Experiment = 1002;
constexpr std::int32_t Model = 2000;
constexpr std::int32_t Equation = 2001;
constexpr std::int32_t ModelOrEquation = 2002;  // picker pseudo-code only
constexpr std::int32_t Variable = 3001;
constexpr std::int32_t VariableList = 3002;  // reserved, never created
constexpr std::int32_t TimeView = 5001;
constexpr std::int32_t XYView = 5002;
constexpr std::int32_t Spreadsheet = 6002;
constexpr std::int32_t Document = 6003;
constexpr std::int32_t Screen = 7001;
constexpr std::int32_t Plain = 8000;
constexpr std::int32_t TimeDimension = 8001;  // reserved, never created
constexpr std::int32_t Axis = 8002;           // reserved, never created
}  // namespace ObjectType

// Name of an object whose record is never written.
inline constexpr std::string_view kReferenceDeleted = "reference deleted";

// The entry of a Lists-tree node or of a view-bar button standing for one
// object. Owned by its tree node.
class ListObject {
 public:
  ListObject() = default;
  explicit ListObject(BasicObject* item) : Item(item) {}

  BasicObject* Item = nullptr;
  std::uint8_t FormStyle = 0;
  std::uint8_t WindowState = 0;
  std::uint8_t SpareFlag = 1;
  std::uint8_t Opened = 0;
  std::uint8_t Selected = 1;
  std::uint8_t ModelFlag1 = 0;
  std::uint8_t ModelFlag2 = 0;
  std::uint8_t PreLoad = 0;
  std::uint8_t MaxText = 0;
  std::uint8_t XYFlag = 0;
  std::int32_t Lag = 0;
  std::int32_t ScaleTransform = 0;
  std::int32_t TimeTransform = 0;
  std::int32_t BaseTransform = 0;
  std::int32_t ColorIndex = 0;
  std::int32_t LineStyle = 0;
  std::int32_t LineWidth = 1;
  std::int32_t FullScreen = 0;
  std::string SpareText;
  double Left = 0.0;
  double Right = 1.0;
  double Top = 0.0;
  double Bottom = 1.0;
  double SpareFactor = 1.0;
  // Buffers a view may keep for an entry (any type); freed with the entry.
  std::array<std::shared_ptr<void>, 3> Blocks;
  ViewButtonHandle Button = ViewButtonHandle::None;
};

// Painting target of an object's listing (the window layer implements it).
class ListCanvas {
 public:
  virtual ~ListCanvas() = default;
  virtual void Clear() = 0;
  virtual int TextHeight(const std::string& text) = 0;
  virtual void TextOut(int x, int y, const std::string& text) = 0;
};

// A list view that object listings fill (cross references, choices).
class ListSink {
 public:
  virtual ~ListSink() = default;
  virtual void Clear() = 0;
  virtual void Add(const std::string& caption, int imageIndex, BasicObject* data) = 0;
};

// The common base of every model object. Only the registry head is a plain
// BasicObject; every other object is of a derived class.
class BasicObject {
 public:
  // Appends the new object to the registry (after LastObject).
  BasicObject();
  virtual ~BasicObject();
  BasicObject(const BasicObject&) = delete;
  BasicObject& operator=(const BasicObject&) = delete;

  BasicObject* NextObject = nullptr;
  BasicObject* PreviousObject = nullptr;
  std::int32_t TypeCode = ObjectType::Plain;
  std::int32_t FileNumber = 0;
  std::uint8_t FormStyle = 0;    // 0 normal, 1 child window, 3 stay on top
  std::uint8_t WindowState = 0;  // 2 maximised
  std::string ShortName;         // the name, the key of every look-up
  std::string Description;       // the short label
  std::string Directory;
  std::string FileName;
  std::string HelpTopic;
  std::string HelpTopic2;  // the comment
  std::uint8_t Marked = 0;
  std::uint8_t ViewOpen = 0;
  std::uint8_t RebuildPending = 0;
  std::int32_t SampleBegin = 0;
  std::int32_t SampleEnd = 0;
  std::int32_t SampleMode = 0;  // 0 relative to ModelDate, 1 absolute, 2 whole sample
  std::int32_t Subtype = 1;
  std::int32_t ErrorCount = 0;
  std::int32_t LevelCursor = 0;
  double Value = 0.0;
  ViewButtonHandle ViewButton = ViewButtonHandle::None;
  ListNode* VariablesNode = nullptr;
  ListNode* EquationsNode = nullptr;
  ListNode* ExperimentsNode = nullptr;
  ListNode* ViewsNode = nullptr;

  // Virtual operations, in slot order. The base versions do what is noted;
  // operations that open windows do nothing in the engine classes.
  virtual void TextOut();         // writes the common head
  virtual void TextIn();          // reads the common head
  virtual void ReadSampleLine();
  virtual void WriteSampleLine();
  virtual void Initialize() {}
  virtual void Setup() { RebuildPending = 0; }
  virtual void SetSize(double left, double top, double right, double bottom);
  virtual void GetSize(double& left, double& top, double& right, double& bottom);
  virtual void CloseForms() {}
  virtual void Specify() {}
  virtual void Compute(bool redraw);
  virtual std::int32_t Solve() { return 999; }
  virtual void BigDot() {}
  virtual void Update() {}
  virtual void DateUpdate() {}
  virtual void ObsUpdate(std::int32_t period);
  virtual void BringForward() {}
  virtual void FreeMemory() {}
  virtual void Specification() {}
  virtual void SpreadSheetExport() {}
  virtual void OneLine(std::int32_t arg);
  virtual void List(ListCanvas& canvas);
  virtual void ListXref(ListSink& sink) { sink.Clear(); }
  virtual void ListChoices(ListSink& sink) { sink.Clear(); }
  // Next member of the object: Continue false starts at the first member,
  // true goes on from LevelCursor. Returns nullptr at the end.
  virtual BasicObject* NextLevel(bool continueWalk, std::int32_t& levelKind);

  // Called by FreeObject on every other object before Gone is deleted: drop
  // every pointer to Gone the object holds. The base version removes the
  // nodes of the object's member lists (at any depth) whose entry stands for
  // Gone. Classes that keep further references (a project's model, an
  // equation's variables) override it and call the base.
  virtual void DropReferencesTo(BasicObject& gone);

  // Whether this object uses Model for its own work (a project's default
  // model, an experiment's focus model); the model's cross-reference list
  // asks every object. Objects that use no model answer false.
  virtual bool UsesModel(const BasicObject& model) const {
    (void)model;
    return false;
  }

  // The model-file keyword of this object's type ("" for a plain object).
  std::string Keyword() const;
};

// Keyword that the record of an object of this type and subtype starts with;
// XY views need the sample offsets (equal: "XYGRAPH"). Empty for type 8000.
std::string KeywordOf(std::int32_t typeCode, std::int32_t subtype = 1,
                      std::int32_t sampleBegin = 0, std::int32_t sampleEnd = 0);

// ---- registry --------------------------------------------------------------

// First object of the given type whose ShortName equals Name exactly.
BasicObject* FindObject(std::string_view name, std::int32_t typeCode);
// The last such object in registry order.
BasicObject* FindLastObject(std::string_view name, std::int32_t typeCode);
// First object of any type with that name.
BasicObject* FindObjectByName(std::string_view name);
// Every object of the type, in registry order.
std::vector<BasicObject*> ObjectsOfType(std::int32_t typeCode);
// Calls Fn(object) for every object of the type in registry order. Fn may
// free the object it is given.
void ForEachObject(std::int32_t typeCode, const std::function<void(BasicObject&)>& fn);
// Number of objects in the registry, head included.
int RegistryCount();

// Takes the object out of the registry without freeing it; the caller owns
// it from then on. The head "Begin" cannot be detached (returns false).
bool DetachObject(BasicObject* obj);

// Frees one object: closes its windows (FreeMemory, CloseForms), tells the
// free listeners, lets every other object drop its references, removes the
// Lists-tree nodes that stand for it and its own member lists, clears the
// tables and globals that point at it, unlinks it and deletes it. Refuses
// (returns false) for nullptr, for the registry head, and while a computation
// runs (ExpRunning: the computation may hold the object; the command that
// asked answers "Please wait for the previous command to finish."). The
// object must be in the registry, or be the scratch variable.
bool FreeObject(BasicObject* obj);

// Whether the object is still one of the registry's (a pointer kept across a
// command may name an object freed since).
bool InRegistry(const BasicObject* obj);

// The head object "Begin" that ResetCounts made (nullptr before).
BasicObject* RegistryHead();
void SetRegistryHead(BasicObject* head);

// Frees every object of the registry, head included, in registry order, and
// leaves the registry empty (FirstObject = LastObject = nullptr).
void FreeAllObjects();

// Parties outside the engine core that keep pointers to objects or list
// entries (view bar, tool box, windows) register here to be told before an
// object is freed.
class FreeListener {
 public:
  virtual ~FreeListener() = default;
  virtual void ObjectFreeing(BasicObject& obj) = 0;
};
void AddFreeListener(FreeListener* listener);
void RemoveFreeListener(FreeListener* listener);

// ---- sample range ------------------------------------------------------------

// The sample line text of a mode and two offsets; empty for an unknown mode.
std::string SampleLineText(std::int32_t mode, std::int32_t begin, std::int32_t end);

// Observation numbers of the object's sample. First and Last are left as they
// are for an unknown mode; then both are bounded to 1..Nobs separately.
void ResolveSampleRange(const BasicObject& obj, std::int32_t& first, std::int32_t& last);

// ---- diagnostics ---------------------------------------------------------------

// Sends a trace text through the logging client's global object.
void TraceMessage(const std::string& text);

}  // namespace qx::engine
