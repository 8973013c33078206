// Object model: registry, record head, keywords, sample line and range, and
// the freeing of objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "engine/load_request.h"
#include "engine/log_switch.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "logclient/tracer.h"

namespace qx::engine::testing {
namespace {

// Follows the forward links only, so a wrong back link goes unnoticed here;
// ExpectConsistentRegistry checks those. Names may repeat in the result.
std::vector<std::string> RegistryNames() {
  std::vector<std::string> names;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) names.push_back(o->ShortName);
  return names;
}

// Checks both directions of the chain and both ends.
void ExpectConsistentRegistry() {
  // A failed ASSERT leaves only this helper, not the test that called it; it keeps the lines below
  // from following a null head.
  ASSERT_NE(FirstObject, nullptr);
  EXPECT_EQ(FirstObject->PreviousObject, nullptr);
  EXPECT_EQ(LastObject->NextObject, nullptr);
  BasicObject* prev = nullptr;
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    // prev trails one object behind the walk, so each back link is compared with the object the
    // walk really came from.
    EXPECT_EQ(o->PreviousObject, prev);
    prev = o;
  }
  // The walk must end on LastObject; a tail that was not moved after a free or a detach fails
  // here.
  EXPECT_EQ(prev, LastObject);
}

using RegistryTest = EngineTest;

// Constructing a TestObject is enough to enter it in the registry, behind the "Begin" head that is
// already there. The names are chosen so that type, letter case and first or last match each
// decide one of the searches.
TEST_F(RegistryTest, ObjectsJoinInCreationOrderAndAreFoundByExactNameAndType) {
  auto* a = new TestObject(ObjectType::Variable, "GDP");
  auto* b = new TestObject(ObjectType::Equation, "GDP");
  auto* c = new TestObject(ObjectType::Variable, "gdp");
  auto* d = new TestObject(ObjectType::Variable, "GDP");
  EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"Begin", "GDP", "GDP", "gdp", "GDP"}));
  ExpectConsistentRegistry();

  EXPECT_EQ(FindObject("GDP", ObjectType::Variable), a);
  // Two variables are called GDP, so the search from the end must give d where the search from the
  // start gives a.
  EXPECT_EQ(FindLastObject("GDP", ObjectType::Variable), d);
  EXPECT_EQ(FindObject("GDP", ObjectType::Equation), b);
  EXPECT_EQ(FindObject("gdp", ObjectType::Variable), c);
  EXPECT_EQ(FindObject("Gdp", ObjectType::Variable), nullptr);
  EXPECT_EQ(FindObject("GDP", ObjectType::Model), nullptr);
  // Without a type the earliest object of that name wins, here the variable a, which was made
  // before the equation b.
  EXPECT_EQ(FindObjectByName("GDP"), a);
  EXPECT_EQ(ObjectsOfType(ObjectType::Variable), (std::vector<BasicObject*>{a, c, d}));

  std::vector<std::string> walked;
  ForEachObject(ObjectType::Variable, [&](BasicObject& o) { walked.push_back(o.ShortName); });
  EXPECT_EQ(walked, (std::vector<std::string>{"GDP", "gdp", "GDP"}));
}

TEST_F(RegistryTest, FreeingHeadMiddleOrTailKeepsBothEndsRight) {
  auto* a = new TestObject(ObjectType::Variable, "a");
  auto* b = new TestObject(ObjectType::Variable, "b");
  auto* c = new TestObject(ObjectType::Variable, "c");

  EXPECT_FALSE(FreeObject(FirstObject)) << "the head \"Begin\" is never freed";
  EXPECT_TRUE(FreeObject(b));
  EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"Begin", "a", "c"}));
  ExpectConsistentRegistry();

  EXPECT_TRUE(FreeObject(c));
  // Freeing the tail has to move LastObject back to a; otherwise d, made next, would be linked
  // behind an object that is gone.
  EXPECT_EQ(LastObject, a);
  ExpectConsistentRegistry();
  auto* d = new TestObject(ObjectType::Variable, "d");
  EXPECT_EQ(a->NextObject, d);
  EXPECT_EQ(d->PreviousObject, a);
  EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"Begin", "a", "d"}));

  // Freeing during a walk of the type is safe.
  ForEachObject(ObjectType::Variable, [](BasicObject& o) { FreeObject(&o); });
  // Each callback freed the object it was given, so the walk must not read the next link from it
  // afterwards.
  EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"Begin"}));
  ExpectConsistentRegistry();
}

TEST_F(RegistryTest, DetachedObjectLeavesTheRegistryAndIsNotFreedTwice) {
  auto* a = new TestObject(ObjectType::Variable, "a");
  auto* b = new TestObject(ObjectType::Variable, "b");
  EXPECT_TRUE(DetachObject(b));
  EXPECT_EQ(LastObject, a);
  // The second detach and the free both refuse, because b is no longer linked. From here on the
  // test owns b and deletes it itself.
  EXPECT_FALSE(DetachObject(b));
  EXPECT_FALSE(FreeObject(b)) << "an object outside the registry is not the registry's to free";
  EXPECT_FALSE(DetachObject(FirstObject));
  delete b;
  ExpectConsistentRegistry();
}

TEST_F(RegistryTest, AnObjectTakenOutByHandCannotCutTheChainWhenFreed) {
  auto* a = new TestObject(ObjectType::Variable, "a");
  // Taken out the old way: only its predecessor and the tail are changed.
  auto* scratch = new VariableObjectX();
  // scratch still points back at a, but a no longer points at it, and b then takes its place
  // behind a. If the free trusted the old links of scratch, it would overwrite a's forward link
  // and lose b.
  a->NextObject = nullptr;
  LastObject = a;
  new TestObject(ObjectType::Variable, "b");
  // FreeObject refuses other objects outside the registry; the one held in ScratchVariable is the
  // exception, which is why it is set here.
  ScratchVariable = scratch;
  EXPECT_TRUE(FreeObject(scratch));
  EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"Begin", "a", "b"}));
  ExpectConsistentRegistry();
}

TEST_F(RegistryTest, ResetCountsLeavesOnlyBegin) {
  new TestObject(ObjectType::Variable, "x");
  // The counts are set by hand and do not match the objects that exist, so counting down per freed
  // object would not bring them to zero.
  VariableCount = 3;
  ExperimentCount = 2;
  ScreenCount = 4;
  LargestLag = 2;
  StopIterations = 2;
  FileHeader[0] = "header";
  Lists().AddRoot("list", 13);
  CurrentModel = new TestObject(ObjectType::Model, "m");

  ResetCounts();
  EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"Begin"}));
  // Head and tail are one object again, the "Begin" of type Plain that each load starts from.
  EXPECT_EQ(FirstObject, LastObject);
  EXPECT_EQ(FirstObject->TypeCode, ObjectType::Plain);
  EXPECT_EQ(VariableCount + EquationCount + ModelCount + ProjectCount, 0);
  EXPECT_EQ(ExperimentCount + TimeGraphCount + XYGraphCount + DocumentCount + SpreadsheetCount + ScreenCount, 0);
  EXPECT_EQ(LargestLag, 0);
  EXPECT_EQ(StopIterations, 0);
  EXPECT_TRUE(FileHeader[0].empty());
  EXPECT_FALSE(CurrentModel);
  EXPECT_FALSE(CurrentProject);
  EXPECT_FALSE(CurrentScreen);
  EXPECT_TRUE(Lists().Empty());
}

TEST(KeywordTest, EveryTypeHasItsKeyword) {
  struct Case {
    std::int32_t type, subtype, begin, end;
    const char* keyword;
  };
  // The subtype picks the keyword for type 5001, and one it does not know gives a placeholder
  // text. For 5002 the sample bounds decide: -5 to -5 is an XYGRAPH, -5 to 0 an XY-T GRAPH. Type
  // 8000 has an empty keyword, and an unknown type is spelled out with its number.
  const Case cases[] = {
      {1000, 1, 0, 0, "PROJECT"},       {1002, 1, 0, 0, "EXPERIMENT"},
      {2000, 1, 0, 0, "MODEL"},         {2001, 1, 0, 0, "EQUATION"},
      {3001, 1, 0, 0, "VARIABLE"},      {3002, 1, 0, 0, "VARIABLE LIST"},
      {5001, 1, 0, 0, "TGRAPH"},        {5001, 2, 0, 0, "DATABASE"},
      {5001, 3, 0, 0, "TABLE"},         {5001, 4, 0, 0, "VARLIST"},
      {5001, 7, 0, 0, "** type not specified **"},
      {5002, 1, -5, -5, "XYGRAPH"},     {5002, 1, -5, 0, "XY-T GRAPH"},
      {6002, 1, 0, 0, "SPREADSHEET"},   {6003, 4, 0, 0, "DOCUMENT"},
      {7001, 1, 0, 0, "SCREEN"},        {8001, 1, 0, 0, "TIME DIMENSION"},
      {8002, 1, 0, 0, "AXIS"},          {8000, 1, 0, 0, ""},
      {4242, 1, 0, 0, "TYPE 4242"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeywordOf(c.type, c.subtype, c.begin, c.end), c.keyword) << c.type << "/" << c.subtype;
}

// ---- record head ----------------------------------------------------------------

using RecordHeadTest = EngineTest;

TEST_F(RecordHeadTest, ReadsAndWritesTheHeadByteExactly) {
  struct Case {
    const char* name;
    std::string input;  // what follows the keyword line
    const char* shortName;
    const char* description;
    const char* help;
    const char* help2;
    std::string written;  // TextOut output, or "" for the same as "\r\nEQUATION\r\n" + input
  };
  // Without a comma the description repeats the name, but a comma with nothing after it gives an
  // empty one, as in "Y,". A "+" after the help topic announces a comment line; without it the
  // second topic falls back to the short name. Input with bare LF is written back with CR LF, so
  // that case needs its own expected text.
  const Case cases[] = {
      {"name alone", "Output\r\neq.htm\r\n", "Output", "Output", "eq.htm", "Output", ""},
      {"name and description", "Total output,Y\r\neq.htm\r\n", "Total output", "Y", "eq.htm",
       "Total output", ""},
      {"help with comment", "Y\r\neq.htm+\r\nThe sum of all demands\r\n", "Y", "Y", "eq.htm",
       "The sum of all demands", ""},
      {"LF line ends", "Y,short\neq.htm+\ncomment\n", "Y", "short", "eq.htm", "comment",
       "\r\nEQUATION\r\nY,short\r\neq.htm+\r\ncomment\r\n"},
      {"empty description", "Y,\r\nh\r\n", "Y", "", "h", "Y", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObject obj(ObjectType::Equation);
    ReadInto(obj, c.input);
    EXPECT_EQ(obj.ShortName, c.shortName);
    EXPECT_EQ(obj.Description, c.description);
    EXPECT_EQ(obj.HelpTopic, c.help);
    EXPECT_EQ(obj.HelpTopic2, c.help2);
    // Input with CR LF must come back unchanged, with only the blank line and the keyword in
    // front.
    std::string expected = c.written.empty() ? "\r\nEQUATION\r\n" + c.input : c.written;
    EXPECT_EQ(Written(obj), expected);
  }
}

TEST_F(RecordHeadTest, EmptyHelpLineKeepsEarlierTopicsAndLongLinesAreCut) {
  TestObject obj(ObjectType::Equation);
  // Both topics are filled beforehand so that the test can tell "kept" from "never set".
  obj.HelpTopic = "old.htm";
  obj.HelpTopic2 = "old comment";
  std::string longName(100, 'n');
  // The name line is 100 characters long and is cut to 80. The blank line after it is the help
  // line, and the rest of the long name must not be taken for it.
  MemoryTextIn in(longName + "\r\n\r\nNEXT\r\n");
  ScopedModelInput bind(in);
  obj.TextIn();
  EXPECT_EQ(obj.ShortName, std::string(80, 'n'));
  EXPECT_EQ(obj.HelpTopic, "old.htm");
  EXPECT_EQ(obj.HelpTopic2, "old comment");
  EXPECT_EQ(in.ReadLine(), "NEXT") << "the head reads exactly its own lines";
}

TEST_F(RecordHeadTest, HeadLogLines) {
  TestObject obj(ObjectType::Equation);
  ReadInto(obj, "A,b\r\nh.htm\r\n");
  EXPECT_EQ(host.LogLines, (std::vector<std::string>{">A,b", " help=h.htm"}));
  // The earlier lines are cleared, so an empty log afterwards shows that the second read wrote
  // nothing.
  host.LogLines.clear();
  LogEnabled = false;
  ReadInto(obj, "A,b\r\nh.htm\r\n");
  EXPECT_TRUE(host.LogLines.empty());
}

TEST_F(RecordHeadTest, DeletedReferencesAndTheHeadWriteNothing) {
  // This name marks an object whose target is gone, and such an object is left out of the output
  // altogether.
  TestObject deleted(ObjectType::Equation, "reference deleted");
  EXPECT_EQ(Written(deleted), "");
  EXPECT_EQ(Written(*FirstObject), "");
  TestObject unknown(4242, "u");
  // An unknown type is still written, so its name is not lost. The last, empty line is the missing
  // help topic.
  EXPECT_EQ(Written(unknown), "\r\nTYPE 4242\r\nu\r\n\r\n");
}

TEST_F(RecordHeadTest, ReadingWithNothingBoundIsAnErrorNotACrash) {
  TestObject obj(ObjectType::Equation);
  // No ScopedModelInput or ScopedModelOutput is alive here, so neither call has a stream to work
  // on.
  EXPECT_THROW(obj.TextIn(), std::logic_error);
  EXPECT_THROW(obj.TextOut(), std::logic_error);
}

// ---- sample line and range ----------------------------------------------------

using SampleTest = EngineTest;

TEST_F(SampleTest, ReadsTheSampleLine) {
  // These bounds stand in when an Absolute or Sample line gives no usable first number.
  GlobalSampleBegin = 1;
  GlobalSampleEnd = 50;
  struct Case {
    const char* line;
    std::int32_t mode, begin, end;
  };
  // With no first number, mode 0 gives 0 to 0 and the other two modes take the global range of 1
  // to 50. One number alone serves as both ends, so "Sample 5" is 5 to 5. Reading stops at the
  // first word that is not a number: "Sample x 7" ignores the 7. An unknown word counts as mode 0,
  // but its numbers are still read.
  const Case cases[] = {
      {"", 0, 0, 0},
      {"      ", 0, 0, 0},
      {"Relative    -10     0", 0, -10, 0},
      {"Relative x", 0, 0, 0},
      {"Absolute ", 1, 1, 50},
      {"Absolute", 1, 1, 50},
      {"  Absolute     3    40", 1, 3, 40},
      {"Absolute 3 x", 1, 3, 3},
      {"Sample -2 -1", 2, -2, -1},
      {"Sample 5", 2, 5, 5},
      {"Sample x 7", 2, 1, 50},
      {"Whatever 4 5", 0, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TestObject obj(ObjectType::Model);
    // No case expects 9 or 99, so a field that the reader leaves untouched shows up as a failure.
    obj.SampleMode = 9;
    obj.SampleBegin = obj.SampleEnd = 99;
    MemoryTextIn in(std::string(c.line) + "\r\nNEXT\r\n");
    ScopedModelInput bind(in);
    obj.ReadSampleLine();
    EXPECT_EQ(obj.SampleMode, c.mode);
    EXPECT_EQ(obj.SampleBegin, c.begin);
    EXPECT_EQ(obj.SampleEnd, c.end);
    // Exactly one line is taken, even when it is empty or cannot be understood.
    EXPECT_EQ(in.ReadLine(), "NEXT");
  }
}

TEST_F(SampleTest, WritesTheSampleLineInSixColumns) {
  // After the mode word come a space and two numbers, each right-aligned in six columns.
  EXPECT_EQ(SampleLineText(0, -10, 0), "Relative    -10     0");
  EXPECT_EQ(SampleLineText(1, 1, 2000), "Absolute      1  2000");
  EXPECT_EQ(SampleLineText(2, -2, -1), "Sample     -2    -1");
  // A number of seven digits widens its column; it is not cut.
  EXPECT_EQ(SampleLineText(2, 1234567, 0), "Sample 1234567     0");
  EXPECT_EQ(SampleLineText(3, 1, 2), "");

  TestObject obj(ObjectType::Model);
  // The same output is used for both writes, so the final text also shows that the unknown mode
  // added nothing.
  obj.SampleMode = 5;
  MemoryTextOut out;
  ScopedModelOutput bind(out);
  obj.WriteSampleLine();
  EXPECT_EQ(out.Text(), "") << "an unknown mode writes no line";
  obj.SampleMode = 1;
  obj.SampleBegin = 3;
  obj.SampleEnd = 40;
  obj.WriteSampleLine();
  EXPECT_EQ(out.Text(), "Absolute      3    40\r\n");
}

TEST_F(SampleTest, ResolvesAndBoundsTheRange) {
  // With these figures a relative range is taken from date 10, and each result is bounded to 1 to
  // 20.
  Nobs = 20;
  ModelDate = 10;
  struct Case {
    std::int32_t mode, begin, end;
    std::int32_t callerFirst, callerLast;
    std::int32_t first, last;
  };
  // Mode 0 adds the model date: 10 - 3 = 7 and 10 + 2 = 12. Mode 1 takes the numbers as they are,
  // so 0 to 30 is cut to 1 to 20. In mode 2 the end counts from the last observation: 20 - 1 = 19.
  // The last row would overflow 32 bits at 10 + 2147483647; the result must still be the bound 20,
  // not a wrapped negative number.
  const Case cases[] = {
      {0, -3, 2, 0, 0, 7, 12},
      {0, -20, 20, 0, 0, 1, 20},
      {1, 5, 8, 0, 0, 5, 8},
      {1, 0, 30, 0, 0, 1, 20},
      {2, -2, -1, 0, 0, 1, 19},
      {2, 25, -10, 0, 0, 20, 10},  // first beyond last: the caller computes nothing
      {2, 0, 0, 0, 0, 1, 20},
      {7, 1, 2, 0, 99, 1, 20},     // unknown mode keeps the caller's values, bounded
      {0, 2147483647, -2147483647 - 1, 0, 0, 20, 1},
  };
  for (const Case& c : cases) {
    TestObject obj(ObjectType::Model);
    obj.SampleMode = c.mode;
    obj.SampleBegin = c.begin;
    obj.SampleEnd = c.end;
    // The two values go in as well as out, which matters only for the unknown mode, where the
    // caller's 0 and 99 come back as 1 and 20.
    std::int32_t first = c.callerFirst, last = c.callerLast;
    ResolveSampleRange(obj, first, last);
    EXPECT_EQ(first, c.first) << c.mode << " " << c.begin << " " << c.end;
    EXPECT_EQ(last, c.last) << c.mode << " " << c.begin << " " << c.end;
  }
}

// ---- freeing an object -----------------------------------------------------------

// An object that keeps a reference to another one, as a project keeps its model.
class Holder : public TestObject {
 public:
  explicit Holder(const std::string& name) : TestObject(ObjectType::Project, name) {}
  BasicObject* Held = nullptr;
  int WindowsClosed = 0;
  void CloseForms() override { ++WindowsClosed; }
  void DropReferencesTo(BasicObject& gone) override {
    // The base class clears its own references first; a class that adds a pointer has to extend
    // this method, or the pointer outlives its object.
    BasicObject::DropReferencesTo(gone);
    // Held is a plain reference, not owned, so it is set to null and nothing is deleted.
    if (Held == &gone) Held = nullptr;
  }
};

class RecordingListener : public FreeListener {
 public:
  // Names are stored, not pointers, because the objects are gone by the time a test compares the
  // list.
  std::vector<std::string> Freed;
  void ObjectFreeing(BasicObject& obj) override { Freed.push_back(obj.ShortName); }
};

class RecordingObserver : public ListTreeObserver {
 public:
  std::vector<ListObject*> RemovedEntries;
  void NodeRemoving(ListNode& node) override {
    // Nodes without an entry, such as plain headings, are passed over. Only the number of stored
    // pointers is used later; they should not be followed after the removal.
    if (node.Entry() != nullptr) RemovedEntries.push_back(node.Entry());
  }
  void TreeChanged() override {}
};

using FreeObjectTest = EngineTest;

// Everything that can point at an object does; after FreeObject nothing does.
// Under AddressSanitizer any pointer left behind is caught when the walks below
// touch it.
TEST_F(FreeObjectTest, FreeingClearsEveryTableListAndGlobal) {
  Nobs = 5;
  VariableObjectX* x = AddVariable("x");
  VariableObjectX* y = AddVariable("y");
  auto* model = new Holder("model");
  // Holder starts as a Project, so the type has to change before EnterObject; the checks below
  // expect it in ModelTable.
  model->TypeCode = ObjectType::Model;
  EnterObject(model);
  auto* project = new Holder("project");
  EnterObject(project);
  project->Held = model;
  auto* screen = new Holder("screen");
  screen->TypeCode = ObjectType::Screen;
  CurrentModel = model;
  CurrentProject = project;
  CurrentScreen = screen;

  // Member lists: the model's variables, the project's views (two levels).
  ListTree& tree = Lists();
  model->VariablesNode = tree.AddRoot("model variables", 4);
  tree.AddObject(model->VariablesNode, x);
  tree.AddObject(model->VariablesNode, y);
  project->ViewsNode = tree.AddRoot("project views", 12);
  // This node's own entry has no item; x hangs one level below it, so freeing x has to search
  // deeper than the first level of a list.
  ListNode* trace = tree.AddChild(project->ViewsNode, "trace", 7, std::make_unique<ListObject>());
  tree.AddObject(trace, x);
  BuildDefaultLists();
  ListNode* named = tree.AddRoot("Named", 13);
  tree.AddObject(named, model);
  tree.AddObject(named, x);

  RecordingListener listener;
  AddFreeListener(&listener);
  RecordingObserver observer;
  // Added only once the lists are built, just before the free whose removals are counted.
  tree.AddObserver(&observer);

  ASSERT_TRUE(FreeObject(x));
  EXPECT_EQ(listener.Freed, (std::vector<std::string>{"x"}));
  EXPECT_EQ(VariableCount, 1);
  // The table closes the gap: y moves from slot 2 to slot 1, and the slot left over is null. Slots
  // count from 1.
  EXPECT_EQ(VariableTable[1], y);
  EXPECT_EQ(VariableTable.Base(2), nullptr);
  EXPECT_EQ(observer.RemovedEntries.size(), 4u);  // model list, trace, All Variables, Named
  for (int i = 0; i < tree.RootCount(); ++i) {
    // A lambda cannot name itself, so it is passed in as its own first argument to recurse.
    // Reading ShortName touches each item still listed, which is what exposes a pointer to freed
    // memory.
    auto walk = [](auto&& self, const ListNode* n) -> void {
      if (n->Entry() != nullptr && n->Entry()->Item != nullptr) {
        EXPECT_NE(n->Entry()->Item->ShortName, "x");
      }
      for (int k = 0; k < n->Count(); ++k) self(self, n->Child(k));
    };
    walk(walk, tree.Root(i));
  }
  EXPECT_EQ(model->VariablesNode->Count(), 1);
  EXPECT_EQ(trace->Count(), 0);

  ASSERT_TRUE(FreeObject(model));
  // The project outlives the model here, so its reference must have been cleared through
  // DropReferencesTo.
  EXPECT_EQ(project->Held, nullptr);
  EXPECT_FALSE(CurrentModel);
  EXPECT_EQ(ModelCount, 0);
  EXPECT_EQ(ModelTable.Base(1), nullptr);
  EXPECT_EQ(tree.FindRoot("model variables"), nullptr) << "its own member lists go with it";
  // x went earlier and the model now, so the list is empty, but the list itself stays because no
  // object owns it.
  EXPECT_EQ(named->Count(), 0);

  ASSERT_TRUE(FreeObject(screen));
  EXPECT_FALSE(CurrentScreen);
  ASSERT_TRUE(FreeObject(project));
  EXPECT_FALSE(CurrentProject);
  EXPECT_EQ(ProjectCount, 0);
  EXPECT_EQ(listener.Freed, (std::vector<std::string>{"x", "model", "screen", "project"}));

  // What is left is whole.
  ExpectConsistentRegistry();
  EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"Begin", "y"}));
  // Observer and listener live on this test's stack, so they must be removed before the test ends.
  tree.RemoveObserver(&observer);
  RemoveFreeListener(&listener);
}

TEST_F(FreeObjectTest, WindowsAreClosedBeforeTheObjectGoes) {
  auto* a = new Holder("a");
  // Points into the object itself, so it may be read only until the object is deleted; the
  // listener below runs while it still exists.
  int* closed = &a->WindowsClosed;
  RecordingListener listener;
  AddFreeListener(&listener);
  // The listener runs after the windows closed: check it from there.
  struct Check : FreeListener {
    int* closed;
    // Starting at -1 tells a listener that was never called apart from one that saw no window
    // closed.
    int seen = -1;
    void ObjectFreeing(BasicObject&) override { seen = *closed; }
  } check;
  check.closed = closed;
  AddFreeListener(&check);
  FreeObject(a);
  // The count is already 1 when the listener runs: the windows closed before it, and only once.
  EXPECT_EQ(check.seen, 1);
  RemoveFreeListener(&check);
  RemoveFreeListener(&listener);
}

TEST_F(FreeObjectTest, ResetCountsFreesThePreviousLoadWithItsWindows) {
  Nobs = 3;
  AddVariable("v");
  auto* h = new Holder("h");
  (void)h;
  ScratchVariable = new VariableObjectX();
  ScratchVariable->ShortName = "scratch variable";
  // Out of the registry, the scratch variable is not met by a walk of the chain, so the reset has
  // to free it separately.
  DetachObject(ScratchVariable);
  Lists().AddObject(Lists().AddRoot("l", 13), FindObject("v", ObjectType::Variable));

  RecordingListener listener;
  AddFreeListener(&listener);
  ResetCounts();
  RemoveFreeListener(&listener);
  // The registry goes from head to tail and the scratch variable comes last. "Begin" is freed here
  // too, though FreeObject refuses it, and a new one is made afterwards.
  EXPECT_EQ(listener.Freed, (std::vector<std::string>{"Begin", "v", "h", "scratch variable"}));
  EXPECT_EQ(ScratchVariable, nullptr);
  EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"Begin"}));
  EXPECT_TRUE(Lists().Empty());
}

TEST_F(FreeObjectTest, EachFreedObjectIsTraced) {
  ResetGlobalTracer();
  std::vector<std::string> traced;
  GlobalTracer->OnSendMsg = [&](TTracer*, TTracerMsgData& data, bool&) { traced.push_back(data.Msg); };
  FreeObject(new TestObject(ObjectType::Variable, "v"));
  FreeAllObjects();
  // The handler refers to a local vector, so it is taken off the global tracer before that vector
  // goes out of scope.
  GlobalTracer->OnSendMsg = nullptr;
  EXPECT_EQ(traced, (std::vector<std::string>{"Free v", "Free Begin"}));
}

TEST_F(FreeObjectTest, NothingIsFreedWhileAComputationRuns) {
  auto* a = new TestObject(ObjectType::Variable, "a");
  ExpRunning = true;
  EXPECT_FALSE(FreeObject(a));
  // The flag is global, so it must be cleared again, both for the free below and for later tests.
  ExpRunning = false;
  // The refused call must leave the chain as it was, with a still at its end.
  EXPECT_EQ(LastObject, a);
  EXPECT_TRUE(FreeObject(a));
}

TEST_F(FreeObjectTest, TheScratchVariableCanBeFreedOnItsOwn) {
  ScratchVariable = new VariableObjectX();
  DetachObject(ScratchVariable);
  // Being detached is no obstacle for this one object, and the global is set to null so that it
  // does not point at freed memory.
  EXPECT_TRUE(FreeObject(ScratchVariable));
  EXPECT_EQ(ScratchVariable, nullptr);
  ExpectConsistentRegistry();
}

}  // namespace
}  // namespace qx::engine::testing
