// The tool box without its window: the Model Date field, the busy rule of
// every computing command, the stop signal, the Up and Down steps, solve and
// reset on the sample application, and the clearing of the screen.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/experiment.h"
#include "engine/lists_tree.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "engine/variable.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/busy_rule.h"
#include "shell/toolbox/shell_services.h"
#include "shell/toolbox/solution_log.h"
#include "shell/toolbox/toolbox.h"
#include "shell/views/redraw.h"
#include "tests/doubles/recording_host.h"
#include "tests/shell/sample_app.h"

namespace qx::shell {
namespace {

using engine::BasicObject;
using engine::VariableObjectX;
namespace ObjectType = engine::ObjectType;

// A window stand-in: scripted keys, input answers and picks; counts what it is told.
class FakeUi : public TToolBoxUi {
 public:
  // Default keys mean a plain click; a test sets Ctrl here before a click to reach the branch that
  // asks for input instead.
  TKeys keys;
  std::vector<std::string> inputs;  // answers in order; none left: cancel
  std::vector<std::string> prompts;
  BasicObject* pickVariable = nullptr;
  BasicObject* pickExperiment = nullptr;
  int convergenceForms = 0;
  int flashes = 0;
  // Holds each value told to the field, in order, so a test can check both the values and that a
  // call did not happen.
  std::vector<std::int32_t> spins;

  TKeys Keys() override { return keys; }
  void SignalFlashed() override { ++flashes; }
  void SpinChanged(std::int32_t v) override { spins.push_back(v); }
  // Uses up one scripted answer per call. The prompt is noted before the check for answers, so a
  // cancelled query still shows in prompts, and a cancel leaves value as the caller passed it.
  bool InputQuery(const std::string&, const std::string& prompt, std::string& value) override {
    prompts.push_back(prompt);
    if (inputs.empty()) return false;
    value = inputs.front();
    inputs.erase(inputs.begin());
    return true;
  }
  BasicObject* PickVariable() override { return pickVariable; }
  BasicObject* PickExperiment() override { return pickExperiment; }
  void ShowConvergenceForm() override { ++convergenceForms; }
};

// The sample application loaded, its project set up and computed once, as
// the deferred start leaves it.
class SampleToolBoxTest : public ::testing::Test {
 protected:
  // The order matters: the host is in place before the engine is touched, and the classes and
  // state are reset before the sample is loaded, so nothing of an earlier test shows through.
  void SetUp() override {
    engine::SetHost(&host);
    engine::ResetObjectClasses();
    engine::ResetEngineState();
    engine::RegisterExperimentClass();
    engine::RegisterProjectClass();
    ASSERT_NO_FATAL_FAILURE(testing::LoadSampleApplication(host));
    ASSERT_TRUE(engine::CurrentModel);
    engine::ActiveFirst = engine::ActiveLast = engine::ModelDate;
    engine::CurrentModel.Base()->Compute(true);
    // Drops whatever loading and computing reported, so that a test can compare the whole message
    // list and not just its tail.
    host.Messages.clear();
    box = std::make_unique<TToolBox>(&ui);
    box->BuildStrips();
  }
  // The box goes first and the focus globals are nulled before the objects they point at are
  // freed. The host is detached last, while the fixture member behind it still exists.
  void TearDown() override {
    box.reset();
    ToolBoxVariable = ToolBoxExperiment = nullptr;
    engine::ExpRunning = false;
    engine::FreeAllObjects();
    engine::Lists().Clear();
    engine::ResetObjectClasses();
    engine::SetHost(nullptr);
  }

  // The cast is unchecked and callers use the result at once, so the name must be that of a
  // variable in the sample.
  static VariableObjectX* Var(const char* name) {
    return static_cast<VariableObjectX*>(engine::FindObject(name, ObjectType::Variable));
  }
  static BasicObject* Experiment(const char* name) { return engine::FindObject(name, ObjectType::Experiment); }

  engine::RecordingHost host;
  FakeUi ui;
  std::unique_ptr<TToolBox> box;
};

// ---- Model Date ---------------------------------------------------------------------

TEST_F(SampleToolBoxTest, ModelDateFieldClampsWithItsMessageAndShowsOnlyChanges) {
  // Two lags make period 3 the first date allowed, which is why 1 becomes 3 below; 99 comes down
  // to 40.
  ASSERT_EQ(engine::LargestLag, 2);
  box->ModelDateChanged(1);
  EXPECT_EQ(engine::ModelDate, 3);
  box->ModelDateChanged(99);
  EXPECT_EQ(engine::ModelDate, 40);
  box->ModelDateChanged(12);
  EXPECT_EQ(engine::ModelDate, 12);
  // Two messages for three changes: 12 lies within 3..40 and is taken silently.
  EXPECT_EQ(host.Messages, (std::vector<std::string>{"You need room for 2 lags.", kPastMaximumMessage}));
  // The field is told the date after clamping, not the one that was asked for: 3 and 40 in place
  // of 1 and 99.
  EXPECT_EQ(ui.spins, (std::vector<std::int32_t>{3, 40, 12}));

  // Showing the date the field already holds runs nothing; a new one is clamped.
  ShowModelDate();
  // ModelDate and the field both stand at 12, so the count stays at three.
  EXPECT_EQ(ui.spins.size(), 3u);
  // Writing the engine's date directly goes round the field's clamp; the next showing has to bring
  // 0 up to 3, and says so with a third message.
  engine::ModelDate = 0;
  ShowModelDate();
  EXPECT_EQ(engine::ModelDate, 3);
  EXPECT_EQ(host.Messages.size(), 3u);
}

// ---- busy rule --------------------------------------------------------------------------

TEST_F(SampleToolBoxTest, EveryComputingCommandWaitsWhileAComputationRuns) {
  // Picks and focus are all filled in, so no command can stay idle for want of a choice; the busy
  // flag is what has to hold it back.
  ui.pickVariable = Var("G");
  ui.pickExperiment = Experiment("Baseline");
  ToolBoxVariable = Var("G");
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"solve", [&] { box->SolveButtonClick(TSolveButton::Lines); }},
      {"solve dots", [&] { box->SolveButtonClick(TSolveButton::Dots); }},
      {"reset", [&] { box->ResetButtonClick(); }},
      {"store base", [&] { box->StoreBaseButtonClick(); }},
      {"clear", [&] { box->ClearButtonClick(); }},
      {"experiments", [&] { box->ExperimentsButtonClick(); }},
      {"variables", [&] { box->VariablesButtonClick(); }},
      {"up", [&] { box->UpButtonClick(); }},
      {"down", [&] { box->DownButtonClick(); }},
  };
  const double g5 = Var("G")->ValueAt(5);
  const double y10 = Var("Y")->ValueAt(10);
  // G stands at 100 here, and nothing is computed after this write, so Y keeps its old value
  // unless one of the commands slips through.
  Var("G")->SetValue(10, 150.0);  // a solve would move Y
  for (const auto& [name, run] : commands) {
    host.Messages.clear();
    SolutionLogMemo().Clear();
    // The test plays the other computation that owns the flag. It is raised afresh for each
    // command, so one that wrongly lowers it cannot hide the result of the next.
    engine::ExpRunning = true;
    run();
    EXPECT_EQ(host.Messages, (std::vector<std::string>{kWaitMessage})) << name;
    EXPECT_TRUE(engine::ExpRunning) << name << " let go of another command's flag";
    EXPECT_TRUE(SolutionLogMemo().Lines().empty()) << name;
  }
  EXPECT_EQ(Var("G")->ValueAt(5), g5);
  EXPECT_EQ(Var("Y")->ValueAt(10), y10);
  EXPECT_EQ(ui.convergenceForms, 0);
}

// The click does two separate things: it sets StopIterations to 2 whatever is running, and then
// asks the busy rule whether the convergence form may open. While busy, the second part ends in
// the wait message.
TEST_F(SampleToolBoxTest, SignalSquareRaisesTheStopFlagEvenWhenBusy) {
  engine::ExpRunning = true;
  box->SignalSquareClick();
  EXPECT_EQ(engine::StopIterations, 2);
  EXPECT_EQ(host.Messages, (std::vector<std::string>{kWaitMessage}));
  EXPECT_EQ(ui.convergenceForms, 0);

  // With nothing running the same click opens the form. The stop flag is still up afterwards, so
  // the next solve has to lower it or it would end at once.
  engine::ExpRunning = false;
  box->SignalSquareClick();
  EXPECT_EQ(ui.convergenceForms, 1);
  EXPECT_FALSE(engine::ExpRunning);

  // The next solve clears the flag and really computes.
  Var("G")->SetValue(5, 120.0);
  box->SolveButtonClick(TSolveButton::Lines);
  EXPECT_EQ(engine::StopIterations, 0);
  // G goes from 100 to 120 in period 5 and Y follows one for one in that period: 400 + 20 = 420.
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 420.0);
  EXPECT_FALSE(engine::ExpRunning);
}

// A host whose message pump clicks the signal square after some pumps, as a
// user's click arrives while the solver pumps.
class ClickingHost : public engine::RecordingHost {
 public:
  std::function<void()> click;
  int clickAfter = 0;
  void ProcessMessages() override {
    // The count is raised before the comparison, so a clickAfter of 0 never matches on a count
    // that starts from 0, and the click comes once per count. It runs inside the pump, while the
    // solve is still on the stack.
    if (++Pumps == clickAfter && click) click();
  }
};

TEST_F(SampleToolBoxTest, StopSignalEndsASolveMidway) {
  ClickingHost clicking;
  // The documents are carried over so that the replacing host offers the same ones as the
  // fixture's.
  clicking.Documents = host.Documents;
  engine::ScopedHost scoped(clicking);
  clicking.click = [&] { box->SignalSquareClick(); };
  // Count the pumps of one whole solve, then click at a quarter of them.
  box->SolveCurrentModel();
  const int pumpsPerSolve = clicking.Pumps;
  // With more than 20 pumps, a quarter is at least 5, so the click cannot fall on the very first
  // pump.
  ASSERT_GT(pumpsPerSolve, 20);
  clicking.Pumps = 0;
  // If the pumps spread evenly over the 40 periods, the click falls near period 10: past period 5,
  // which must be solved, and well short of period 30, which must not.
  clicking.clickAfter = pumpsPerSolve / 4;

  Var("G")->SetValue(20, 200.0);  // raises Y from period 20 on
  Var("G")->SetValue(5, 120.0);   // and from period 5 on
  box->SolveCurrentModel();
  EXPECT_EQ(engine::StopIterations, 2);
  // The solve holds the busy flag when the click arrives, so the click is refused the form but
  // still gets its stop flag through.
  EXPECT_EQ(clicking.Messages, (std::vector<std::string>{kWaitMessage}));
  // The click comes at a quarter; the bound of a half leaves the solver some pumps to notice the
  // flag and wind down.
  EXPECT_LT(clicking.Pumps, pumpsPerSolve / 2);
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 420.0);     // solved before the click
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(30), 400.0);    // never reached
  EXPECT_FALSE(engine::ExpRunning);
}

// ---- solve, reset, store ------------------------------------------------------------------

TEST_F(SampleToolBoxTest, SolveResetAndStoreBaseValues) {
  // SetUp stores no base, so it is done here while G is still 100; the first reset returns to
  // this.
  engine::SaveBaseValues();
  Var("G")->SetValue(5, 120.0);
  box->SolveButtonClick(TSolveButton::LinesAndDots);
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 420.0);
  EXPECT_EQ(SolutionLogMemo().Lines().front(), "RTG Solve");

  box->ResetButtonClick();
  EXPECT_DOUBLE_EQ(Var("G")->ValueAt(5), 100.0);
  // Nothing solves between the reset and this check, so the reset itself must recompute Y.
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 400.0);

  // Store makes the changed data the base that a reset returns to.
  Var("G")->SetValue(5, 110.0);
  box->StoreBaseButtonClick();
  // A third value, different from both the old base of 100 and the stored 110, so that the reset
  // shows which base it used.
  Var("G")->SetValue(5, 130.0);
  box->ResetButtonClick();
  EXPECT_DOUBLE_EQ(Var("G")->ValueAt(5), 110.0);
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 410.0);

  // Ctrl asks for a file and resets nothing, but still recomputes.
  ui.keys.Ctrl = true;
  Var("G")->SetValue(5, 130.0);
  box->ResetButtonClick();
  EXPECT_EQ(host.Messages, (std::vector<std::string>{"What file?"}));
  // 400 + 30: G kept its 130, so the data was not reset, yet Y was brought up to date with it.
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 430.0);
  EXPECT_FALSE(engine::ExpRunning);
}

TEST_F(SampleToolBoxTest, CommandsWithoutAModelDoNothing) {
  engine::CurrentModel = nullptr;
  // A focus is set so that Up has a variable to step; the absent model is then the reason it does
  // nothing.
  ToolBoxVariable = Var("G");
  const double g5 = Var("G")->ValueAt(5);
  box->ResetButtonClick();
  box->StoreBaseButtonClick();
  box->UpButtonClick();
  box->SolveButtonClick(TSolveButton::Lines);
  EXPECT_EQ(Var("G")->ValueAt(5), g5);
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_FALSE(engine::ExpRunning);
}

// ---- focus and steps -------------------------------------------------------------------

TEST_F(SampleToolBoxTest, StripsCopyTheProjectListsAndFocusTheirEntries) {
  auto names = [](const std::vector<engine::ListNode*>& nodes) {
    std::vector<std::string> out;
    for (auto* n : nodes) out.push_back(n->Entry()->Item->ShortName);
    return out;
  };
  EXPECT_EQ(names(box->VariableEntries()), (std::vector<std::string>{"Y", "G", "TaxRate"}));
  EXPECT_EQ(names(box->ExperimentEntries()),
            (std::vector<std::string>{"Baseline", "Spending Shock", "Tax Rate Range"}));
  // Entries count from 0, so 2 is the third variable. The flag picks the strip: false for
  // variables, true for experiments. An index past the end gives an empty hint.
  EXPECT_EQ(box->StripHint(false, 2), "  2 TaxRate");
  EXPECT_EQ(box->StripHint(true, 7), "");

  box->VariableStripClick(1);
  EXPECT_EQ(ToolBoxVariable, Var("G"));
  EXPECT_EQ(box->HighlightedVariable(), 1);
  EXPECT_TRUE(box->UpDownEnabled());
  EXPECT_EQ(SolutionLogMemo().Lines().front(), "VAR Govt");

  // A second showing replaces the strip lists instead of adding more roots.
  const int roots = engine::Lists().RootCount();
  box->BuildStrips();
  EXPECT_EQ(engine::Lists().RootCount(), roots);

  // Picking a variable appends it; the strip then focuses its first entry.
  ui.pickVariable = Var("C");
  box->VariablesButtonClick();
  EXPECT_EQ(names(box->VariableEntries()), (std::vector<std::string>{"Y", "G", "TaxRate", "C"}));
  EXPECT_EQ(ToolBoxVariable, Var("Y"));
}

TEST_F(SampleToolBoxTest, UpAndDownStepTheFocusVariableAtTheModelDateAndRecompute) {
  // The step is a twentieth of the range, (1 - 0) / 20 = 0.05, so one Up takes 0.20 to 0.25. Just
  // the Model Date's period, 5, is written; period 6 keeps 0.20.
  ToolBoxVariable = Var("TaxRate");  // range 0..1: steps of 0.05
  box->UpButtonClick();
  EXPECT_DOUBLE_EQ(Var("TaxRate")->ValueAt(5), 0.25);
  EXPECT_DOUBLE_EQ(Var("TaxRate")->ValueAt(6), 0.20);
  // 0.25 of an income of 400. The check on Y looks at period 6, where the change in period 5
  // shows.
  EXPECT_DOUBLE_EQ(Var("T")->ValueAt(5), 100.0);  // recomputed
  EXPECT_NE(Var("Y")->ValueAt(6), 400.0);
  box->DownButtonClick();
  box->DownButtonClick();
  // Two steps down from 0.25. Repeated steps of 0.05 are not exact in binary, hence the tolerance.
  EXPECT_NEAR(Var("TaxRate")->ValueAt(5), 0.15, 1e-12);
  // Index 1, not the front: a line logged after the arrow's own stands above it.
  EXPECT_EQ(SolutionLogMemo().Lines()[1], "down arrow");

  // Ctrl asks for the value until it reads as a number.
  ui.keys.Ctrl = true;
  // "abc" does not read as a number, so the question is put again and "0.3" is taken; that makes
  // two identical prompts.
  ui.inputs = {"abc", "0.3"};
  box->UpButtonClick();
  EXPECT_DOUBLE_EQ(Var("TaxRate")->ValueAt(5), 0.3);
  EXPECT_EQ(ui.prompts, (std::vector<std::string>{"Enter value for taxrate:", "Enter value for taxrate:"}));
  EXPECT_TRUE(DrawLines);
  EXPECT_FALSE(engine::ExpRunning);
}

TEST_F(SampleToolBoxTest, UpAndDownRunAFocusedShockExperiment) {
  box->ExperimentStripClick(1);  // Spending Shock runs once on its click
  auto* shock = static_cast<engine::ExperimentObjectX*>(Experiment("Spending Shock"));
  ASSERT_EQ(ToolBoxExperiment, shock);
  // The shock adds 42 to the base of 400 here; run downwards further on, it takes the same 42 away
  // and gives 358.
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(6), 442.0);

  host.Messages.clear();
  SolutionLogMemo().Clear();
  box->DownButtonClick();
  // The run is not refused by the busy flag of the button itself.
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_EQ(shock->AddShock, 0);
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(6), 358.0);
  EXPECT_FALSE(engine::ExpRunning);
}

TEST_F(SampleToolBoxTest, FreedFocusObjectsAreForgotten) {
  ToolBoxVariable = Var("TaxRate");
  // Freeing the object must also null the global focus; otherwise the Up click below would work on
  // freed memory.
  ASSERT_TRUE(engine::FreeObject(Var("TaxRate")));
  EXPECT_EQ(ToolBoxVariable, nullptr);
  box->UpButtonClick();  // nothing focused: nothing happens
  EXPECT_FALSE(engine::ExpRunning);
}

TEST_F(SampleToolBoxTest, NewExperimentIsNamedAddedToTheStripAndRun) {
  ui.keys.Ctrl = true;
  ui.inputs = {"Big Spending Push"};
  box->ExperimentsButtonClick();
  BasicObject* made = engine::FindObject("Big Spending Push", ObjectType::Experiment);
  ASSERT_NE(made, nullptr);
  // The description is the first eight characters of the name, the space included.
  EXPECT_EQ(made->Description, "Big Spen");
  EXPECT_EQ(ui.prompts, (std::vector<std::string>{"Please enter a name for this experimant:"}));
  ASSERT_EQ(box->ExperimentEntries().size(), 4u);
  EXPECT_EQ(box->ExperimentEntries().back()->Entry()->Item, made);
  ASSERT_FALSE(host.StatusLines.empty());
  EXPECT_EQ(host.StatusLines.back(), "EXP Big Spending Push");  // it ran

  // Without Ctrl the picker's choice runs.
  ui.keys.Ctrl = false;
  ui.pickExperiment = Experiment("Spending Shock");
  box->ExperimentsButtonClick();
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(6), 442.0);
  // Five, though Spending Shock was in the strip from the start: a picked experiment is appended
  // without a check for duplicates.
  EXPECT_EQ(box->ExperimentEntries().size(), 5u);
}

// ---- clear screen -------------------------------------------------------------------------

std::vector<std::string> g_viewCalls;

// A view that writes down what the clear-screen pass does to it.
class NotingView : public BasicObject {
 public:
  NotingView(const char* name, std::int32_t type, bool open, bool pending) {
    ShortName = name;
    TypeCode = type;
    ViewOpen = open ? 1 : 0;
    RebuildPending = pending ? 1 : 0;
  }
  // Setup still runs the base class's work before noting itself; the other overrides just write
  // down the call.
  void Setup() override {
    BasicObject::Setup();
    g_viewCalls.push_back(ShortName + ".Setup");
  }
  void Update() override { g_viewCalls.push_back(ShortName + ".Update"); }
  void FreeMemory() override { g_viewCalls.push_back(ShortName + ".FreeMemory"); }
  // Four different values, so that edges stored in the wrong place would show in the checks on
  // Left and Bottom.
  void GetSize(double& l, double& t, double& r, double& b) override {
    g_viewCalls.push_back(ShortName + ".GetSize");
    l = 0.25, t = 0.5, r = 0.75, b = 1.0;
  }
};

class ClickingServices : public TShellServicesHost {
 public:
  // Notes the click but opens nothing, which is why no Setup of the pending view follows it in the
  // expected calls.
  void ClickViewBarButton(engine::ListObject& e) override { g_viewCalls.push_back("click " + e.Item->ShortName); }
};

TEST(ClearScreenTest, RebuildsPendingViewsAndRefreshesTheOthers) {
  engine::RecordingHost host;
  engine::ScopedHost scoped(host);
  engine::ResetEngineState();
  ClickingServices services;
  SetShellServicesHost(&services);
  g_viewCalls.clear();
  struct ShowingScreens : TRedrawHost {
    void ShowScreen(BasicObject& s) override {
      g_viewCalls.push_back("show " + s.ShortName);
      s.Marked = 1;
    }
  };
  // Static, so the pointer handed to the redraw global stays valid even if the test ends early.
  static ShowingScreens redraw;
  SetRedrawHost(&redraw);

  // No delete follows for the objects made here; they are left to FreeAllObjects at the end.
  auto* project = new BasicObject();
  project->TypeCode = ObjectType::Project;
  project->ViewsNode = engine::Lists().AddRoot("project", 12);
  engine::CurrentProject = project;
  engine::ListNode* pendingNode =
      engine::Lists().AddObject(project->ViewsNode, new NotingView("pending", ObjectType::TimeView, true, true));
  // Besides the pending view, this open one should be refreshed in place, while the closed one and
  // the spreadsheet should leave no call at all.
  engine::Lists().AddObject(project->ViewsNode, new NotingView("open", ObjectType::XYView, true, false));
  engine::Lists().AddObject(project->ViewsNode, new NotingView("closed", ObjectType::TimeView, false, false));
  engine::Lists().AddObject(project->ViewsNode, new NotingView("sheet", ObjectType::Spreadsheet, true, false));

  auto* screen = new BasicObject();
  screen->TypeCode = ObjectType::Screen;
  screen->ShortName = "screen";
  screen->Marked = 1;
  screen->VariablesNode = engine::Lists().AddRoot("screen", 9);
  engine::CurrentScreen = screen;
  // Pending like the first view, but it sits on the current screen, so it is expected to be set up
  // and updated directly, without a click on the view bar.
  auto* onScreen = new NotingView("onscreen", ObjectType::TimeView, false, true);
  engine::ListNode* screenNode = engine::Lists().AddObject(screen->VariablesNode, onScreen);
  engine::Lists().AddObject(screen->VariablesNode, new NotingView("doc", ObjectType::Document, false, false));
  // Raised beforehand so that the check at the end proves the pass lowers it.
  engine::NoRedraw = true;

  TToolBox box;
  box.ClearScreen();
  // The order is part of the check. Sizes of the screen's entries are read before the screen is
  // shown again, and the pending view's size before its memory is freed, since it must be kept for
  // the rebuild. The screen's own views are refreshed last.
  EXPECT_EQ(g_viewCalls, (std::vector<std::string>{"onscreen.GetSize", "doc.GetSize", "show screen",
                                                    "pending.GetSize", "pending.FreeMemory", "click pending",
                                                    "open.Setup", "open.Update", "onscreen.Setup",
                                                    "onscreen.Update"}));
  // The sizes answered by GetSize have been copied into the list entries, for the project's view
  // and for the one on the screen.
  EXPECT_EQ(pendingNode->Entry()->Left, 0.25);
  EXPECT_EQ(screenNode->Entry()->Bottom, 1.0);
  EXPECT_EQ(onScreen->RebuildPending, 0);
  EXPECT_FALSE(engine::NoRedraw);

  // The services object is local to this test, so the global must let go of it before it is
  // destroyed.
  SetShellServicesHost(nullptr);
  SetRedrawHost(nullptr);
  engine::FreeAllObjects();
  engine::Lists().Clear();
}

}  // namespace
}  // namespace qx::shell
