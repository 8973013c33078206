// Projects: the PROJECT record, the set-up that makes a project active (its
// model, the view bar, the built-in documents), the preloads, the lists and
// the view-adding routines of the factory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/directories.h"
#include "engine/engine_state.h"
#include "engine/experiment.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "engine/solver.h"
#include "engine_fixture.h"
#include "experiment_fixture.h"

namespace qx::engine::testing {
namespace {

using ::testing::ElementsAre;

// A view bar that writes down what the set-up asked of it.
class FakeViewBar : public ProjectViewBarHost {
 public:
  // Bar requests in order, with a button written as its kind and hint, such as "8 GX".
  std::vector<std::string> calls;
  std::vector<ListObject*> entries;  // of each button, in order
  std::vector<std::string> clicks;

  void RemoveIconButtons() override { calls.push_back("remove"); }
  void ResetBar() override { calls.push_back("reset"); }
  void AddGap() override { calls.push_back("gap"); }
  ViewButtonHandle AddButton(int kind, const std::string& hint, ListObject* entry) override {
    calls.push_back(std::to_string(kind) + " " + hint);
    // The same text is kept by button number, so a later click can be written down under the text
    // of its button.
    names_.push_back(calls.back());
    entries.push_back(entry);
    return Button(names_.size() - 1);
  }
  void ClickButton(ViewButtonHandle button) override {
    // Takes back the 1 that Button adds: the first button has handle 1 and its text is at index 0.
    clicks.push_back(names_[static_cast<std::size_t>(button) - 1]);
  }
  // The button made by the I-th AddButton call.
  static ViewButtonHandle Button(std::size_t i) { return static_cast<ViewButtonHandle>(i + 1); }

 private:
  std::vector<std::string> names_;
};

class ProjectTest : public ExperimentEngineTest {
 protected:
  void SetUp() override {
    ExperimentEngineTest::SetUp();
    // The window classes of views and documents come later; plain objects
    // of their types stand in for them.
    for (std::int32_t type : {ObjectType::TimeView, ObjectType::XYView, ObjectType::Spreadsheet,
                              ObjectType::Document, ObjectType::Screen})
      RegisterObjectClass(type, ObjectClass{[type]() -> BasicObject* { return new TestObject(type); }, {}});
    SetProjectViewBarHost(&bar);
  }

  // The views the fixture's projects name, then the fixture.
  void LoadWithViews(std::int32_t projectNumber = 0) {
    // The projects refer to their views by name, so the views must exist before the fixture is
    // read. "X" is also the name of a variable, which tests that a view entry finds the view.
    View(ObjectType::TimeView, "GX");
    View(ObjectType::TimeView, "X");
    View(ObjectType::Document, "GDOC");
    // Chooses which project of the fixture becomes the current one, counted from 0: 0 is First and
    // 1 is Second. It must be set before the load.
    ProjectNumber = projectNumber;
    LoadFixture();
  }
  static BasicObject* View(std::int32_t type, const std::string& name) {
    // The factory gives a default name, which is replaced at once.
    BasicObject* v = NewObject(type);
    v->ShortName = v->Description = name;
    return v;
  }
  static std::vector<std::string> Names(const std::vector<ListObject*>& entries) {
    std::vector<std::string> out;
    for (const ListObject* e : entries) out.push_back(e->Item->ShortName);
    return out;
  }
  static int CountNamed(const std::string& name) {
    int n = 0;
    // Counts over all types, so a variable and a document of one name make 2.
    for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) n += o->ShortName == name ? 1 : 0;
    return n;
  }

  FakeViewBar bar;
};

// Writes each item as caption and image number, and is emptied by the list routine between
// listings.
struct NameSink : ListSink {
  std::vector<std::string> items;
  void Clear() override { items.clear(); }
  void Add(const std::string& caption, int image, BasicObject*) override {
    items.push_back(caption + "/" + std::to_string(image));
  }
};

// ---- the record ------------------------------------------------------------------

TEST_F(ProjectTest, TheFixtureProjectsReadWithTheirListsAndFlags) {
  LoadWithViews();
  ProjectObjectX* first = Proj("First");
  ASSERT_NE(first, nullptr);
  // The model, experiments and variables are compared by address, so the names in the record must
  // have led to the registered objects and not to copies.
  EXPECT_EQ(first->DefaultModel, Mdl("MAIN"));
  ASSERT_EQ(first->ExperimentEntryCount(), 2);
  EXPECT_EQ(first->ExperimentEntry(0)->Item, Exp("SOLVE"));
  EXPECT_EQ(first->ExperimentEntry(0)->PreLoad, 1);
  EXPECT_EQ(first->ExperimentEntry(1)->PreLoad, 0);
  ASSERT_EQ(first->VariableEntryCount(), 1);
  EXPECT_EQ(first->VariableEntry(0)->Item, Var("X"));
  ASSERT_EQ(first->ViewCount(), 2);
  const ListObject* gx = first->ViewEntry(0);
  EXPECT_EQ(gx->Item->ShortName, "GX");
  EXPECT_DOUBLE_EQ(gx->Left, 0.55);
  EXPECT_DOUBLE_EQ(gx->Top, 0.05);
  EXPECT_DOUBLE_EQ(gx->Right, 0.95);
  EXPECT_DOUBLE_EQ(gx->Bottom, 0.45);
  // The words of the placement line become numbers: StayOnTop is FormStyle 3, and a view without
  // Maximize has WindowState 0.
  EXPECT_EQ(gx->FormStyle, 3);
  EXPECT_EQ(gx->PreLoad, 1);
  EXPECT_EQ(gx->WindowState, 0);
  // A view named like a variable is the time view of that name.
  EXPECT_EQ(first->ViewEntry(1)->Item->TypeCode, ObjectType::TimeView);
  EXPECT_EQ(first->ViewsNode->Text, "First");
  EXPECT_EQ(first->ExperimentsNode->Text, "First");

  ProjectObjectX* second = Proj("Second");
  EXPECT_EQ(second->DefaultModel, Mdl("ALT"));  // "alt" matches whatever the case
  ASSERT_EQ(second->ExperimentEntryCount(), 3);
  EXPECT_EQ(second->ExperimentEntry(0)->Item, Exp("SETALT"));  // blanks around the name
  EXPECT_EQ(second->ExperimentsNode->Child(0)->Text, "SETALT");
  const ListObject* doc = second->ViewEntry(0);
  // Here the line has StayOnTop, MaxText and Maximize but no PreLoad, which gives FormStyle 3,
  // MaxText 1, WindowState 2 and PreLoad 0.
  EXPECT_EQ(doc->WindowState, 2);
  EXPECT_EQ(doc->MaxText, 1);
  EXPECT_EQ(doc->FormStyle, 3);
  EXPECT_EQ(doc->PreLoad, 0);
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(ProjectTest, RecordsAreWrittenBackInTheirOwnForm) {
  LoadWithViews();
  const std::string file = ReadExperimentFixture("experiments.qx1");
  const std::string first = Written(*Proj("First"));
  // Finds the record in the fixture by its head and compares as many characters as were written,
  // so First must come back exactly as it stands in the file.
  const std::size_t at = file.find("\r\nPROJECT\r\nFirst\r\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(file.substr(at, first.size()), first);

  // Second is spelled out because its record does not come back as it was: the model is written by
  // its own name, ALT for "alt", and the blanks around SETALT are gone.
  EXPECT_EQ(Written(*Proj("Second")),
            "\r\nPROJECT\r\nSecond\r\nPROJ.TXT\r\nALT\r\n"
            "SETALT,  PreLoad\r\nRANGE\r\nCURRENT,  PreLoad\r\n\r\n"
            "Z\r\nW\r\n\r\n"
            "GDOC\r\n  0.000000  0.000000  1.000000  1.000000  StayOnTop  MaxText  Maximize\r\n\r\n\r\n");
}

TEST_F(ProjectTest, ARecordWithAModelTwoExperimentsAndAView) {
  auto* main = new ModelObjectX();
  main->ShortName = main->Description = "MAIN";
  EnterObject(main);
  auto* project = static_cast<ProjectObjectX*>(NewObject(ObjectType::Project));
  project->ShortName = project->Description = "P";
  project->HelpTopic = "PROJ.TXT";
  project->DefaultModel = main;
  for (const char* name : {"Shock", "Base"}) {
    BasicObject* e = NewObject(ObjectType::Experiment);
    e->ShortName = e->Description = name;
    // The second argument is the preload flag. It is true for Base alone, so only that line ends
    // in "PreLoad".
    project->AddExperiment(e, std::string(name) == "Base");
  }
  // Without a placement of its own the view gets the default one, 0.55 0.05 0.95 0.45, seen in the
  // text below.
  ListNode* node = project->AddView(View(ObjectType::TimeView, "GDP"));
  node->Entry()->FormStyle = 3;
  // Each list ends with a blank line, even an empty one. The two blank lines after Base end the
  // experiments and the variables, of which there are none.
  EXPECT_EQ(Written(*project),
            "\r\nPROJECT\r\nP\r\nPROJ.TXT\r\n"
            "MAIN\r\nShock\r\nBase,  PreLoad\r\n\r\n\r\n"
            "GDP\r\n  0.550000  0.050000  0.950000  0.450000  StayOnTop\r\n\r\n\r\n");
}

TEST_F(ProjectTest, ThePlacementLineOfAView) {
  View(ObjectType::TimeView, "G");
  View(ObjectType::TimeView, "H");
  // An entry starts out as 0 0 1 1, and the line replaces what it can: "0.1 0.2 nonsense" gives
  // 0.1 0.2 1 1. The option words are found even when run together, as in "FullScreenPreLoad".
  // They are written in a fixed order, so "Maximize  StayOnTop" comes back the other way round.
  struct Case {
    const char* views;  // the view lines of the record
    int entries;
    int messages;
    const char* written;  // the views as written back
  };
  const Case cases[] = {
      // FullScreen is read anywhere on the line and written back.
      {"G\r\n0.1 0.2 0.3 0.4 FullScreenPreLoad\r\n\r\n", 1, 0,
       "G\r\n  0.100000  0.200000  0.300000  0.400000  PreLoad  FullScreen\r\n"},
      // A broken line: one message, and the entry with what was read.
      {"G\r\n0.1 0.2 nonsense\r\nH\r\n0.5 0.5 0.6 0.6\r\n\r\n", 2, 1,
       "G\r\n  0.100000  0.200000  1.000000  1.000000\r\nH\r\n  0.500000  0.500000  0.600000  0.600000\r\n"},
      // A missing placement line ends the views; the next record stays whole.
      {"G\r\n\r\nVARIABLE\r\n", 1, 1, "G\r\n  0.000000  0.000000  1.000000  1.000000\r\n"},
      // Names of no view are dropped.
      {"nothing\r\n0 0 1 1\r\nG\r\n0 0 1 1  Maximize  StayOnTop\r\n\r\n", 1, 0,
       "G\r\n  0.000000  0.000000  1.000000  1.000000  StayOnTop  Maximize\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.views);
    host.Messages.clear();
    auto* p = new ProjectObjectX();
    // The fixed head: the name, an empty help topic, a model name that matches no model, and two
    // blank lines that end the empty experiment and variable lists.
    const std::string text = std::string("P\r\n\r\nno model\r\n\r\n\r\n") + c.views;
    // Declared outside the block below, so that what TextIn left unread can still be read after
    // the binding has ended.
    MemoryTextIn in(text);
    {
      ScopedModelInput bind(in);
      p->TextIn();
    }
    EXPECT_EQ(p->ViewCount(), c.entries);
    EXPECT_EQ(static_cast<int>(host.Messages.size()), c.messages);
    if (c.messages > 0) {
      EXPECT_EQ(host.Messages[0], "Invalid parameters for project\nP");
    }
    EXPECT_EQ(p->DefaultModel, nullptr);
    // The four line ends after the name are the empty help topic, the missing model and the ends
    // of the two empty lists.
    EXPECT_EQ(Written(*p), std::string("\r\nPROJECT\r\nP\r\n\r\n\r\n\r\n\r\n") + c.written + "\r\n\r\n");
    if (std::string(c.views).find("VARIABLE") != std::string::npos) {
      // Reading stopped at the blank line where a placement was due and took nothing beyond it, so
      // the next record still has its keyword.
      EXPECT_EQ(in.ReadLine(), "VARIABLE");
    }
  }
}

// ---- set-up ----------------------------------------------------------------------------

TEST_F(ProjectTest, SetUpOfEachFixtureProjectMakesItsModelButtonsAndPreloads) {
  struct Case {
    std::int32_t projectNumber;
    const char* project;
    const char* model;
    // The first is the tool bar button, which is followed by a gap; the others are the project's
    // own views.
    std::vector<std::string> buttons;
    std::vector<std::string> preloadedViews;
    std::vector<std::string> preloadedExperiments;
  };
  // Three buttons for four built-in documents: "PopUp Browser" gets an entry but no button.
  const std::vector<std::string> builtIns = {"10 DezoruReveza", "7 VerazUroru", "14 Web Browser"};
  const Case cases[] = {
      {0, "First", "MAIN", {"11 ToolBar", "8 GX", "8 X"}, {"GX"}, {"SOLVE"}},
      {1, "Second", "ALT", {"11 ToolBar", "10 GDOC"}, {}, {"SETALT", "CURRENT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    // Each row starts from an empty engine. The bar is assigned and not replaced, so its address,
    // which the engine was given, stays the same while its calls and button numbers start over.
    ResetEngineState();
    bar = FakeViewBar{};
    LoadWithViews(c.projectNumber);
    ASSERT_TRUE(CurrentProject);
    ProjectObjectX* project = CurrentProject.Get();
    EXPECT_EQ(project->ShortName, c.project);

    project->Setup();
    EXPECT_EQ(CurrentModel.Base()->ShortName, c.model);

    // The old buttons go first. Then come the tool bar, the project's views and the built-in
    // documents, with a gap between the groups.
    std::vector<std::string> expected = {"remove", "reset", c.buttons[0], "gap"};
    expected.insert(expected.end(), c.buttons.begin() + 1, c.buttons.end());
    expected.push_back("gap");
    expected.insert(expected.end(), builtIns.begin(), builtIns.end());
    EXPECT_EQ(bar.calls, expected);
    EXPECT_EQ(DefaultViewButton, bar.Button(1));  // the first view's button
    // Entry 0 belongs to the tool bar button, which has no list entry and so passes null. The
    // views start at 1.
    EXPECT_EQ(bar.entries[1], project->ViewEntry(0));
    EXPECT_EQ(bar.entries[0], nullptr);

    // Only entries marked PreLoad are returned, in list order: GX but not X for First, and no view
    // for Second.
    EXPECT_EQ(Names(PreloadedViewEntries(*project)), c.preloadedViews);
    std::vector<std::string> exps;
    for (ExperimentObjectX* e : PreloadedExperiments(*project)) exps.push_back(e->ShortName);
    EXPECT_EQ(exps, c.preloadedExperiments);
  }
}

TEST_F(ProjectTest, SetUpReplacesTheBuiltInDocumentsEachTime) {
  LoadWithViews();
  VariableObjectX* namesake = AddVariable("Web Browser");  // not a document: it stays
  // Set before the set-up, which copies it to the documents of modes 4 and 5. The two browsers get
  // an empty directory.
  ModelDirectory = "/models/app/";
  ProjectObjectX* first = Proj("First");
  first->Setup();
  // The second set-up must put new documents in place of those of the first, so one of each name
  // remains.
  first->Setup();
  for (const char* name : {"DezoruReveza", "VerazUroru", "PopUp Browser"}) EXPECT_EQ(CountNamed(name), 1) << name;
  // The variable and one document. Replacing goes by type as well as name, or the variable would
  // have been lost.
  EXPECT_EQ(CountNamed("Web Browser"), 2);
  EXPECT_EQ(FindObject("Web Browser", ObjectType::Variable), namesake);

  struct Case {
    const char* name;
    std::int32_t mode;
    const char* directory;
    double left, right, top, bottom;
  };
  const Case cases[] = {
      {"DezoruReveza", 4, "/models/app/", 0.4, 1.0, 0.5, 1.0},
      {"VerazUroru", 5, "/models/app/", 0.1, 0.9, 0.1, 0.9},
      {"Web Browser", 1, "", 0.3, 0.9, 0.3, 0.95},
      {"PopUp Browser", 1, "", 0.1, 0.9, 0.1, 0.9},
  };
  // Checked with ASSERT because the loop below indexes the entries. The table is in the order in
  // which the set-up makes them.
  ASSERT_EQ(first->BuiltInEntries().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const ListObject& e = *first->BuiltInEntries()[i];
    ASSERT_NE(e.Item, nullptr);
    EXPECT_EQ(e.Item, FindObject(c.name, ObjectType::Document));
    EXPECT_EQ(e.Item->Subtype, c.mode);
    EXPECT_EQ(e.Item->Directory, c.directory);
    EXPECT_EQ(e.Item->Marked, 1);
    EXPECT_EQ(e.FormStyle, 3);
    EXPECT_DOUBLE_EQ(e.Left, c.left);
    EXPECT_DOUBLE_EQ(e.Right, c.right);
    EXPECT_DOUBLE_EQ(e.Top, c.top);
    EXPECT_DOUBLE_EQ(e.Bottom, c.bottom);
  }
  // The global points into the project's own list, at the last of the four entries.
  EXPECT_EQ(PopUpBrowserItem, first->BuiltInEntries()[3].get());
  // The built-in documents are no views of the project.
  EXPECT_EQ(first->ViewCount(), 2);

  // The spreadsheet operation makes the spreadsheet with its button.
  bar.calls.clear();
  BasicObject* sheet = first->Spreadsheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->TypeCode, ObjectType::Spreadsheet);
  // The spreadsheet's entry is added at the end of the built-in ones, with style 0 where the
  // documents have 3.
  EXPECT_EQ(first->BuiltInEntries().back()->FormStyle, 0);
  EXPECT_THAT(bar.calls, ElementsAre("2 Spreadsheet"));
}

TEST_F(ProjectTest, SetUpWithoutADefaultModelKeepsTheCurrentModel) {
  LoadWithViews();
  ProjectObjectX* first = Proj("First");
  first->DefaultModel = nullptr;
  // Makes ALT the current model, which a set-up without a default model must leave alone.
  InitializeModel(*Mdl("ALT"));
  first->Setup();
  EXPECT_EQ(CurrentModel.Base(), Mdl("ALT"));
  // The rest of the set-up still runs: the built-in documents are made.
  EXPECT_EQ(CountNamed("DezoruReveza"), 1);
}

TEST_F(ProjectTest, SetUpWaitsForARunningComputation) {
  LoadWithViews();
  // While a computation runs, Setup gives the busy message and returns before it touches the bar
  // or makes a document.
  ExpRunning = true;
  Proj("Second")->Setup();
  EXPECT_EQ(host.Messages, (std::vector<std::string>{kBusyMessage}));
  EXPECT_TRUE(bar.calls.empty());
  EXPECT_EQ(CountNamed("DezoruReveza"), 0);
  // A global flag, cleared so that it does not block the set-up in later tests.
  ExpRunning = false;
}

TEST_F(ProjectTest, ButtonKindsOfViews) {
  struct IndexedByName : DocumentIndexIconHost {
    bool ShowsIndexIcon(const BasicObject& doc) override { return doc.ShortName == "indexed"; }
  };
  // Static, so the host pointer given to the engine stays valid after the test returns.
  static IndexedByName icons;
  SetDocumentIndexIconHost(&icons);
  struct Case {
    std::int32_t type;
    std::int32_t mode;
    const char* name;
    const char* fileName;
    const char* directory;
    int kind;
  };
  // The rows for documents of mode 1 show the order of the checks. A web address in the file name
  // or the directory gives 14, whatever its case and even for the document that shows an index
  // icon. Otherwise the index icon gives 15, and a plain local page gives 3. Other modes do not
  // look at the file.
  const Case cases[] = {
      {ObjectType::TimeView, 1, "t", "", "", 8},
      {ObjectType::XYView, 1, "xy", "", "", 9},
      {ObjectType::Spreadsheet, 1, "s", "", "", 2},
      {ObjectType::Screen, 1, "m", "", "", 1},
      {ObjectType::Document, 1, "web", "http://example.org/a.htm", "", 14},
      {ObjectType::Document, 1, "indexed", "", "Http://host/", 14},
      {ObjectType::Document, 1, "indexed", "page.htm", "", 15},
      {ObjectType::Document, 1, "local", "page.htm", "", 3},
      {ObjectType::Document, 5, "board", "", "", 7},
      {ObjectType::Document, 4, "report", "", "", 10},
      {ObjectType::Document, 2, "other", "", "", 10},
      {ObjectType::Variable, 1, "v", "", "", 0},
  };
  for (const Case& c : cases) {
    TestObject o(c.type, c.name);
    o.Subtype = c.mode;
    o.FileName = c.fileName;
    o.Directory = c.directory;
    EXPECT_EQ(ProjectViewButtonKind(o), c.kind) << c.name << " " << c.type;
    // The object is a local, so it is taken out of the engine's lists before it goes out of scope.
    DetachObject(&o);
  }
}

// ---- lists and the walk over the views ----------------------------------------------------

TEST_F(ProjectTest, ListsOfAProject) {
  LoadWithViews();
  BasicObject* s1 = View(ObjectType::Screen, "S1");
  View(ObjectType::Screen, "S2");
  ProjectObjectX* first = Proj("First");
  // Only S1 joins the project; S2 stays outside so that the two can be told apart in the choices.
  first->AddView(s1);
  NameSink sink;
  first->ListXref(sink);
  // The order is the model, the views, the experiments and the variables. X appears twice: as a
  // view with image 6 and as a variable with image 4.
  EXPECT_THAT(sink.items, ElementsAre("MAIN/2", "GX/6", "X/6", "S1/9", "SOLVE/1", "SHOCKT/1", "X/4"));
  first->ListChoices(sink);
  // A screen in the project has image 9, as in the listing above, and one outside it has 24. The
  // time views GX and X are not offered.
  EXPECT_THAT(sink.items, ElementsAre("GDOC/26", "S1/9", "S2/24"));

  std::int32_t kind = 0;
  std::vector<std::string> walked;
  first->ViewEntry(1)->Item = nullptr;  // an entry whose view is gone is passed over
  // False gives the first view and true the next one, until null ends the walk. The kind is 3 for
  // a view.
  for (BasicObject* v = first->NextLevel(false, kind); v != nullptr; v = first->NextLevel(true, kind)) {
    walked.push_back(v->ShortName);
    EXPECT_EQ(kind, 3);
  }
  EXPECT_THAT(walked, ElementsAre("GX", "S1"));
  // After the end, false starts the walk again from the first entry.
  EXPECT_EQ(first->NextLevel(false, kind), first->ViewEntry(0)->Item);
}

TEST_F(ProjectTest, FreeingObjectsLeavesNoReferenceInTheProject) {
  LoadWithViews();
  ProjectObjectX* first = Proj("First");
  // The set-up must come first, because it makes the built-in entries and the pop-up item whose
  // removal is tested.
  first->Setup();
  ASSERT_NE(PopUpBrowserItem, nullptr);
  ASSERT_TRUE(FreeObject(FindObject("PopUp Browser", ObjectType::Document)));
  // Freeing the document removes its entry from the project, so the global pointer to that entry
  // must be cleared with it. Three of the four entries remain.
  EXPECT_EQ(PopUpBrowserItem, nullptr);
  EXPECT_EQ(first->BuiltInEntries().size(), 3u);
  ASSERT_TRUE(FreeObject(Mdl("MAIN")));
  EXPECT_EQ(first->DefaultModel, nullptr);
  ASSERT_TRUE(FreeObject(Exp("SOLVE")));
  EXPECT_EQ(first->ExperimentEntryCount(), 1);
  first->Setup();  // no model, a view list of two: still sound
  // The second set-up makes the pop-up browser again, so the pointer has a new entry to name.
  EXPECT_NE(PopUpBrowserItem, nullptr);
  ASSERT_TRUE(FreeObject(first));
  // The entry belongs to the project and goes with it, so the pointer must be null here too.
  EXPECT_EQ(PopUpBrowserItem, nullptr);
}

// ---- the factory ----------------------------------------------------------------------------

TEST_F(ProjectTest, NewProjectsTakeTheCurrentModelAndNewViewsJoinTheCurrentProject) {
  LoadWithViews();
  // Must come before the project is made, since a new project takes its default model from the
  // current one.
  InitializeModel(*Mdl("ALT"));
  auto* fresh = dynamic_cast<ProjectObjectX*>(NewObject(ObjectType::Project));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->ShortName, "new project");
  EXPECT_EQ(fresh->DefaultModel, Mdl("ALT"));
  // New projects are entered at the end of the table, which counts from 1, so the count is also
  // the place of the last.
  EXPECT_EQ(ProjectTable.Base(ProjectCount), fresh);

  // Making a project does not make it the current one. Views join whichever project is current, so
  // it is set by hand.
  CurrentProject = fresh;
  BasicObject* graph = AddViewToProject(ObjectType::TimeView);
  ASSERT_EQ(fresh->ViewCount(), 1);
  const ListObject* e = fresh->ViewEntry(0);
  EXPECT_EQ(e->Item, graph);
  EXPECT_DOUBLE_EQ(e->Left, 0.55);
  EXPECT_DOUBLE_EQ(e->Top, 0.05);
  EXPECT_DOUBLE_EQ(e->Right, 0.95);
  EXPECT_DOUBLE_EQ(e->Bottom, 0.45);
  // The only bar call so far: neither loading the fixture nor making a project touches the bar;
  // that is left to Setup and to added views.
  EXPECT_THAT(bar.calls, ElementsAre("8 new time graph"));
  EXPECT_THAT(bar.clicks, ElementsAre("8 new time graph"));
  // The button is tied to the entry in the project's own list, the one checked above.
  EXPECT_EQ(bar.entries[0], e);
}

}  // namespace
}  // namespace qx::engine::testing
