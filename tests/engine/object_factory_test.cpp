// The object factory and the routines that put views on the current project.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lists_tree.h"
#include "engine/project.h"
#include "engine_fixture.h"
#include "engine/object_registry.h"

namespace qx::engine::testing {
namespace {

// A stand-in class for a type whose engine class lives elsewhere.
class StubObject : public BasicObject {
 public:
  // The call list belongs to the test and is optional; without it Specify records nothing.
  explicit StubObject(std::int32_t type, std::vector<std::string>* calls = nullptr) : calls_(calls) {
    TypeCode = type;
  }
  // Stands in for the editor. Writing to the same list as the project and view bar hooks makes the
  // order of the calls visible.
  void Specify() override {
    if (calls_ != nullptr) calls_->push_back("Specify " + ShortName);
    // The editor's user picks a series, unless the test has them cancel.
    if (!CancelEditor) {
      // The node is made on first use. A child below it is what a picked series leaves behind;
      // after a cancel there is none.
      if (VariablesNode == nullptr) VariablesNode = Lists().AddRoot("series", 7);
      Lists().AddChild(VariablesNode, "a series", 0);
    }
  }
  // Static because the view is made inside AddViewToProject, where the test has no object yet to
  // set it on. It outlasts a test, so whoever sets it must put it back.
  static inline bool CancelEditor = false;

 private:
  std::vector<std::string>* calls_;
};

class FactoryTest : public EngineTest {
 protected:
  // Type 3001 is not among the stubs, since new variables are made as VariableObjectX. The second
  // part of each class, the step that sets defaults, is left empty here.
  void RegisterStubs() {
    // The type is copied into the maker, but the call list is reached through the fixture, so
    // these classes must not be used once the fixture is gone.
    for (std::int32_t type : {1000, 1002, 2000, 2001, 5001, 5002, 6002, 6003, 7001})
      RegisterObjectClass(type, ObjectClass{[type, this]() -> BasicObject* { return new StubObject(type, &calls); }, {}});
  }
  std::vector<std::string> calls;
};

TEST_F(FactoryTest, NewObjectNamesAndEntersEveryType) {
  RegisterStubs();
  struct Case {
    std::int32_t type;
    const char* name;
    // A pointer to the global counter of the type, read after the object has been made.
    std::int32_t* count;
  };
  const Case cases[] = {
      {1000, "new project", &ProjectCount},        {1002, "new experiment", &ExperimentCount},
      {2000, "New Model", &ModelCount},            {2001, "new equation", &EquationCount},
      {3001, "New Variable", &VariableCount},      {5001, "new time graph", &TimeGraphCount},
      {5002, "new xy graph", &XYGraphCount},       {6002, "new spreadsheet", &SpreadsheetCount},
      {6003, "new document", &DocumentCount},      {7001, "new screen", &ScreenCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BasicObject* obj = NewObject(c.type);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->TypeCode, c.type);
    EXPECT_EQ(obj->ShortName, c.name);
    EXPECT_EQ(obj->Description, c.name);
    // Each type is made once, so a count of 1 shows that the object was entered, and in the table
    // of its own type.
    EXPECT_EQ(*c.count, 1);
    EXPECT_EQ(LastObject, obj);
  }
  EXPECT_EQ(ProjectTable.Base(1)->TypeCode, 1000);
  EXPECT_EQ(ModelTable.Base(1)->TypeCode, 2000);
  EXPECT_EQ(EquationTable.Base(1)->TypeCode, 2001);
  // Mode 4 is what a new document starts with, which is why its button is of kind 10 in the view
  // tests below.
  EXPECT_EQ(FindObject("new document", 6003)->Subtype, 4);
  EXPECT_EQ(VariableTable[1]->Role, 2);
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(FactoryTest, TwoNewVariablesShareTheDefaultName) {
  BasicObject* a = NewObject(3001);
  BasicObject* b = NewObject(3001);
  ASSERT_EQ(VariableCount, 2);
  // Names are not made unique, so the two can be told apart only by their place in the table,
  // which is the order of their making.
  EXPECT_EQ(VariableTable.Base(1), a);
  EXPECT_EQ(VariableTable.Base(2), b);
  EXPECT_EQ(a->ShortName, b->ShortName);
  EXPECT_EQ(dynamic_cast<VariableObjectX*>(b)->Role, 2);
}

TEST_F(FactoryTest, UnknownOrUnbuiltTypesGiveAMessageAndNothing) {
  ResetObjectClasses();  // projects not registered
  // 1000 is a type the factory can name, but after the reset no class is registered for it, so it
  // fails in the same way as a number it does not know. The messages are cleared for each type
  // because exactly one is expected.
  for (std::int32_t type : {8000, 3002, 8001, 4242, 1000}) {
    host.Messages.clear();
    int before = RegistryCount();
    EXPECT_EQ(NewObject(type), nullptr) << type;
    EXPECT_EQ(RegistryCount(), before);
    EXPECT_EQ(host.Messages, (std::vector<std::string>{"Error:  object type " + std::to_string(type) + " is not defined."}));
  }
}

TEST_F(FactoryTest, AFullTableGivesNothingAndLeavesNoObject) {
  RegisterStubs();
  // Fills the table to its limit; the next request is the one that must fail.
  for (int i = 0; i < kMaxProjects; ++i) ASSERT_NE(NewObject(1000), nullptr);
  int before = RegistryCount();
  EXPECT_EQ(NewObject(1000), nullptr);
  // A count of the whole registry, so an object made before the table was found to be full would
  // show here.
  EXPECT_EQ(RegistryCount(), before);
  EXPECT_EQ(ProjectCount, kMaxProjects);
  EXPECT_EQ(host.Messages, (std::vector<std::string>{TableFullMessage(1000)}));
}

TEST_F(FactoryTest, NewDefaultsOfTheClassApply) {
  RegisterStubs();
  auto* model = NewObject(2000);
  CurrentModel = model;
  BasicObject* seenModel = nullptr;
  // Registering a type again replaces its stub. The second function runs on each new object of the
  // class. It writes to a local of this test, so the class must not be used after the test ends.
  RegisterObjectClass(1000, ObjectClass{[]() -> BasicObject* { return new StubObject(1000); },
                                        [&](BasicObject&) { seenModel = CurrentModel.Base(); }});
  NewObject(1000);
  EXPECT_EQ(seenModel, model);

  // A new screen is numbered with the count that includes it.
  std::vector<std::int32_t> numbers;
  RegisterObjectClass(7001, ObjectClass{[]() -> BasicObject* { return new StubObject(7001); },
                                        [&](BasicObject&) { numbers.push_back(ScreenCount); }});
  NewObject(7001);
  NewObject(7001);
  // The defaults run after the object has been counted: the first screen sees 1 and the second 2.
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(FactoryTest, ViewButtonKinds) {
  StubObject doc(6003);
  // For a document the kind depends on its mode: 1 gives 14, 5 gives 7, and both 4 and 2 give 10.
  const std::pair<std::int32_t, int> byDocMode[] = {{1, 14}, {5, 7}, {4, 10}, {2, 10}};
  for (auto [mode, kind] : byDocMode) {
    doc.Subtype = mode;
    EXPECT_EQ(ViewButtonKind(6003, doc), kind) << mode;
  }
  // An object of type 0 shows that the kind is taken from the type passed in, not from the type
  // code of the object.
  StubObject any(0);
  const std::pair<std::int32_t, int> byType[] = {{5001, 8}, {5002, 9}, {6002, 2}, {7001, 1}, {3001, 0}, {2000, 0}};
  for (auto [type, kind] : byType) EXPECT_EQ(ViewButtonKind(type, any), kind) << type;
}

// Records what the view-adding routines ask of the project's views, its view
// bar and the object picker.
class ViewHooksTest : public FactoryTest,
                      public ProjectViewsHost,
                      public ProjectViewBarHost,
                      public ObjectPickerHost {
 protected:
  void SetUp() override {
    FactoryTest::SetUp();
    RegisterStubs();
    // The stubs must be registered by now, because the project is made from one of them.
    CurrentProject = NewObject(1000);
    SetProjectViewsHost(this);
    SetProjectViewBarHost(this);
    SetObjectPickerHost(this);
  }
  void TearDown() override {
    // The fixture itself is all three hosts, so the global pointers must be cleared before it is
    // destroyed.
    SetProjectViewsHost(nullptr);
    SetProjectViewBarHost(nullptr);
    SetObjectPickerHost(nullptr);
    FactoryTest::TearDown();
  }
  ListObject* AddToProject(BasicObject& obj, double l, double t, double r, double b) override {
    calls.push_back("Add " + obj.ShortName);
    // One entry serves for all calls, so it holds the view added last.
    entry.Item = &obj;
    placement = {l, t, r, b};
    return &entry;
  }
  ViewButtonHandle AddButton(int kind, const std::string& hint, ListObject* e) override {
    calls.push_back("Button " + std::to_string(kind) + " " + hint);
    // The button must be tied to the very entry that AddToProject returned.
    EXPECT_EQ(e, &entry);
    return ViewButtonHandle{7};
  }
  void ClickButton(ViewButtonHandle button) override {
    EXPECT_EQ(button, ViewButtonHandle{7});
    // The mode is read at the moment of the click, so a mode set any later would be missed. The
    // click is not written to the call list.
    clickedSubtype = entry.Item ? entry.Item->Subtype : -1;
  }
  BasicObject* PickObject(std::int32_t type, int mode, double l, double t, double r, double b) override {
    calls.push_back("Pick " + std::to_string(type) + " mode " + std::to_string(mode));
    placement = {l, t, r, b};
    // Null unless the test sets it, which stands for a picker closed without a choice.
    return picked;
  }
  ListObject entry;
  std::vector<double> placement;
  BasicObject* picked = nullptr;
  int clickedSubtype = -1;  // the mode of the view whose button was clicked last
};

TEST_F(ViewHooksTest, AddViewToProjectListsTheViewAndClicksItsButton) {
  BasicObject* doc = AddViewToProject(6003);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"Add new document", "Button 10 new document"}));
  // Left, top, right and bottom: the place a new view gets by default.
  EXPECT_EQ(placement, (std::vector<double>{0.55, 0.05, 0.95, 0.45}));
}

// A new document given its mode as it is made: the button is of that mode's
// kind (web window, report writer, chalkboard), and the document has the
// mode when the button is clicked.
TEST_F(ViewHooksTest, ANewDocumentHasItsModeBeforeItsButtonIsMade) {
  const std::vector<std::pair<int, int>> cases{{1, 14}, {4, 10}, {5, 7}};
  for (const auto& [mode, kind] : cases) {
    calls.clear();
    // The function passed in runs on the new document before it is listed. The copy "mode = mode"
    // is needed because before C++20 a lambda cannot capture a structured binding by its name.
    BasicObject* doc = AddViewToProject(6003, [mode = mode](BasicObject& d) { d.Subtype = mode; });
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(clickedSubtype, mode);
    EXPECT_EQ(calls, (std::vector<std::string>{"Add new document", "Button " + std::to_string(kind) + " new document"}))
        << "mode " << mode;
  }
}

TEST_F(ViewHooksTest, AnXYViewIsSpecifiedBeforeItIsListed) {
  AddViewToProject(5002);
  // Specify comes first, so a cancelled editor leaves nothing to take back from the project or the
  // view bar.
  EXPECT_EQ(calls, (std::vector<std::string>{"Specify new xy graph", "Add new xy graph", "Button 9 new xy graph"}));
}

// An editor cancelled before any series was picked lists nothing, puts no
// button on the view bar and leaves no half-made view behind.
TEST_F(ViewHooksTest, AnXYViewEditorCancelledMakesNoView) {
  StubObject::CancelEditor = true;
  EXPECT_EQ(AddViewToProject(5002), nullptr);
  // Put back right after the call, so the flag cannot reach another test.
  StubObject::CancelEditor = false;
  EXPECT_EQ(calls, (std::vector<std::string>{"Specify new xy graph"}));
  // Walks every object by type and not by name, so a view left behind under another name would be
  // found too.
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) EXPECT_NE(o->TypeCode, 5002);
}

TEST_F(ViewHooksTest, WithoutAProjectTheViewIsMadeButNotListed) {
  CurrentProject = nullptr;
  EXPECT_NE(AddViewToProject(5001), nullptr);
  // Neither list nor bar is asked for anything without a current project. A type that cannot be
  // made still gives null.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(AddViewToProject(8000), nullptr);
}

TEST_F(ViewHooksTest, PickAndAddViewUsesThePicker) {
  // Nothing is picked, so the picker is the only one called, and the placement checked below is
  // the one it was given.
  EXPECT_EQ(PickAndAddView(7001), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"Pick 7001 mode 2"}));
  EXPECT_EQ(placement, (std::vector<double>{0.0, 0.2, 0.65, 0.8}));
  calls.clear();
  picked = NewObject(7001);
  // The button's hint is the view's current name, not the default name it was made with.
  picked->ShortName = "Main screen";
  EXPECT_EQ(PickAndAddView(7001), picked);
  EXPECT_EQ(calls, (std::vector<std::string>{"Pick 7001 mode 2", "Add Main screen", "Button 1 Main screen"}));
}

}  // namespace
}  // namespace qx::engine::testing
