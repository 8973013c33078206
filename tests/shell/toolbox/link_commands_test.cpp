// The link-command interpreter on the sample application: every prefix, the
// cleaning of arguments, the busy rule, and the engine's state afterwards.

#include <gtest/gtest.h>

#include <fstream>
#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/directories.h"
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
#include "shell/toolbox/busy_rule.h"
#include "shell/toolbox/link_commands.h"
#include "shell/toolbox/shell_services.h"
#include "shell/toolbox/solution_log.h"
#include "shell/toolbox/toolbox.h"
#include "tests/doubles/recording_host.h"
#include "tests/shell/sample_app.h"

namespace qx::shell {
namespace {

using engine::BasicObject;
using engine::VariableObjectX;
namespace ObjectType = engine::ObjectType;

// The other windows' services, recording what they were asked.
class FakeServices : public TShellServicesHost {
 public:
  // Load fills this again for each sample. The entries belong to the project's view tree, so the
  // pointers go stale once the objects are freed.
  std::vector<engine::ListObject*> entries;  // the view bar's buttons
  // One string per request, in the order received, so a test that compares the whole list also
  // catches extra, missing or swapped calls.
  std::vector<std::string> calls;
  // While this is null there is no pop-up browser, and a POPUP: link has to be handled without
  // doing anything.
  engine::ListObject* popUp = nullptr;

  std::vector<engine::ListObject*> ViewBarEntries() override { return entries; }
  void ClickViewBarButton(engine::ListObject& e) override { calls.push_back("click " + e.Item->ShortName); }
  void ShowStyleDialog() override { calls.push_back("style"); }
  void ExitSequence() override { calls.push_back("exit"); }
  void ShowDiscussion(const std::string& board, const std::string& group, const std::string& address,
                      const std::string& title) override {
    // Address and title are the last two arguments given to RunLinkCommand; board and group come
    // from the link, split at "&&&&". The group is cleaned, so Macro_101 arrives as "Macro 101".
    calls.push_back("discuss " + board + "|" + group + "|" + address + "|" + title);
  }
  // Notes the link as the interpreter passes it on: a.html#part is expected here as a.htm#part,
  // while a MAILTO: link arrives unchanged.
  void LaunchLink(const std::string& link) override { calls.push_back("launch " + link); }
  // Reads the current project at the moment of the call, so the PROJ: row also proves that the
  // project was put in place before the restart was asked for.
  void RestartProject() override { calls.push_back("restart " + engine::CurrentProject.Base()->ShortName); }
  engine::ListObject* PopUpBrowserEntry() override { return popUp; }
};

// A document object that notes how it was placed and set up.
class FakeBrowser : public BasicObject {
 public:
  FakeBrowser() {
    TypeCode = ObjectType::Document;
    ShortName = "PopUp Browser";
  }
  void SetSize(double l, double t, double r, double b) override { placed = {l, t, r, b}; }
  void Setup() override { ++setups; }
  std::vector<double> placed;
  int setups = 0;
};

// Looks the variable up afresh on each call, because reloading the sample replaces the objects and
// a kept pointer would dangle. The name must exist in the loaded sample, as callers use the result
// at once.
VariableObjectX* Var(const char* name) {
  return static_cast<VariableObjectX*>(engine::FindObject(name, ObjectType::Variable));
}

class LinkCommandTest : public ::testing::Test {
 public:
  // Both recorders are installed before Load, so that requests made while loading reach them; Load
  // then wipes what they noted.
  void SetUp() override {
    engine::SetHost(&host);
    SetShellServicesHost(&services);
    Load();
  }
  // The tool box goes first and the engine's host last, so the objects are still freed with a host
  // installed. Free resets the box again, which does nothing on an empty pointer.
  void TearDown() override {
    box.reset();
    SetShellServicesHost(nullptr);
    Free();
    engine::SetHost(nullptr);
  }

  // Builds the whole starting state: classes, sample, solved model, tool box and view bar entries.
  // The classes are registered after the reset and before the sample is read, since reading it
  // creates objects through them. It expects a clean engine, so a second Load needs a Free before
  // it.
  void Load() {
    engine::ResetObjectClasses();
    engine::ResetEngineState();
    engine::RegisterExperimentClass();
    engine::RegisterProjectClass();
    // The views of the sample are read as plain objects (their window
    // classes are no part of this test).
    auto plainView = []() -> BasicObject* {
      auto* view = new BasicObject();
      view->TypeCode = ObjectType::TimeView;
      return view;
    };
    engine::RegisterObjectClass(ObjectType::TimeView, engine::ObjectClass{plainView, {}});
    // A failed ASSERT in a helper leaves only that helper; this macro makes Load return as well
    // instead of going on with half a sample.
    ASSERT_NO_FATAL_FAILURE(testing::LoadSampleApplication(host));
    // The active range shrinks to the single period of the model date, which is 5 in the sample.
    engine::ActiveFirst = engine::ActiveLast = engine::ModelDate;
    // Solving comes before saving, so the base values are the solved ones. CMD:RESET_DATA relies
    // on this when it brings G back to 100 and Y to 400 in period 5.
    engine::CurrentModel.Base()->Compute(true);
    engine::SaveBaseValues();
    // Drops what loading reported, so each check sees only what its own link caused.
    host.Messages.clear();
    services.calls.clear();
    box = std::make_unique<TToolBox>(&ui);
    box->BuildStrips();
    // The arrows start enabled so that a command that disables them can be noticed; the VAR: row
    // turns them off first to see the opposite.
    box->SetUpDownEnabled(true);
    // The view bar holds a button for each of the project's views.
    services.entries.clear();
    auto* views = engine::CurrentProject.Base()->ViewsNode;
    for (int i = 0; i < views->Count(); ++i) services.entries.push_back(views->Child(i)->Entry());
    ASSERT_EQ(services.entries.size(), 2u);
  }
  // Undoes Load. The box is destroyed while the objects it works on still exist, and the two
  // global selections are cleared because they would point at freed objects. The busy flag is
  // dropped too, since the busy test ends with it set.
  void Free() {
    box.reset();
    ToolBoxVariable = ToolBoxExperiment = nullptr;
    engine::ExpRunning = false;
    engine::FreeAllObjects();
    engine::Lists().Clear();
    engine::ResetObjectClasses();
  }

  engine::RecordingHost host;
  FakeServices services;
  TToolBoxUi ui;
  // Declared after ui, so it is destroyed before the object whose address it was given.
  std::unique_ptr<TToolBox> box;
};

// The order of the steps shows in "  /x_y  ": it starts with a blank when leading slashes are
// removed, so its slash survives the later trimming. Escapes are decoded as hexadecimal, so %41
// gives "A", and the slash from %2F stays because it is inside the text.
TEST(CleanLinkArgumentTest, SlashesBlanksEscapesAndUnderscores) {
  const std::pair<const char*, const char*> cases[] = {
      {"My_Shock", "My Shock"},
      {"//My%20Shock", "My Shock"},
      {"  /x_y  ", "/x y"},  // blanks are trimmed after the slashes go
      {"%41b%2Fc", "Ab/c"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CleanLinkArgument(in), out) << in;
}

// One row per link, each on a freshly loaded sample: what the interpreter
// answers and what the engine holds afterwards.
TEST_F(LinkCommandTest, EveryPrefixOnTheSampleApplication) {
  // Expected for FONT:, which looks like a command with an unknown prefix. A plain page name is
  // also left unhandled, but without a message.
  const std::string notRecognized =
      "Command not recognized.\n\nEither you need an update of Quorlix\nto perform this operation or the html\n"
      "contains a mistake.";
  struct Row {
    const char* link;
    bool handled;
    // Runs after the sample is reloaded and just before the link, to bring about the state that
    // the row needs.
    std::function<void(LinkCommandTest&)> before;
    std::function<void(LinkCommandTest&)> check;
  };
  auto none = [](LinkCommandTest&) {};
  // Changes G from 100 to 120 without solving, so Y stays at 400 until a command computes it.
  auto raiseG5 = [](LinkCommandTest&) { Var("G")->SetValue(5, 120.0); };
  // The 20 added to G raises Y in period 5 from 400 to 420, which shows that the command really
  // solved the model. The box must also flash once and disable its arrows.
  auto solved = [](LinkCommandTest& t) {
    EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 420.0);
    EXPECT_EQ(t.box->FlashCount(), 1);
    EXPECT_FALSE(t.box->UpDownEnabled());
  };
  // Y keeps the results of the experiment while G is back at its old value. The value at 8 gets a
  // small tolerance because 460.82 has no exact binary form and rounding errors add up over the
  // periods.
  auto shockRan = [](LinkCommandTest& t) {
    EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(6), 442.0);
    EXPECT_NEAR(Var("Y")->ValueAt(8), 460.82, 1e-9);
    EXPECT_DOUBLE_EQ(Var("G")->ValueAt(6), 100.0);  // the shock is temporary
    EXPECT_FALSE(t.box->UpDownEnabled());
  };
  // The sample starts at date 5 with 2 lags and 40 observations. So up gives 6 and down gives 4, 0
  // is raised to 3, 41 is cut to 40, and a word that is no number leaves 5.
  auto dateIs = [](std::int32_t d) {
    // The date is captured by value because the returned check runs long after this call has
    // ended.
    return [d](LinkCommandTest&) { EXPECT_EQ(engine::ModelDate, d); };
  };
  auto messages = [](std::vector<std::string> m) {
    return [m](LinkCommandTest& t) { EXPECT_EQ(t.host.Messages, m); };
  };
  auto calls = [](std::vector<std::string> c) {
    return [c](LinkCommandTest& t) { EXPECT_EQ(t.services.calls, c); };
  };
  // Joins two checks into one and runs them in the given order; both are copied, since the
  // arguments are gone by the time a row is checked.
  auto both = [](std::function<void(LinkCommandTest&)> a, std::function<void(LinkCommandTest&)> b) {
    return [a, b](LinkCommandTest& t) {
      a(t);
      b(t);
    };
  };

  const Row rows[] = {
      // CMD:
      {"cmd:solve", true, raiseG5, solved},
      {"CMD:QUIET", true, raiseG5, solved},
      {"CMD:Lines", true, raiseG5, solved},
      {"CMD:BIG_DOTS", true, raiseG5, solved},
      {"CMD:/dots", true, raiseG5, solved},
      {"CMD:RESET_DATA", true, raiseG5,
       [](LinkCommandTest&) {
         // Y was not solved after G was raised, so G is the value that has to move back here, from
         // 120 to 100.
         EXPECT_DOUBLE_EQ(Var("G")->ValueAt(5), 100.0);
         EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 400.0);
       }},
      {"CMD:CLEAR%20SCREEN", true, none, [](LinkCommandTest&) {
         EXPECT_EQ(SolutionLogMemo().Lines().front(), "RTG Clear Screen");
       }},
      {"CMD:UP_ARROW", true, [](LinkCommandTest& t) { t.box->SelectVariable(Var("TaxRate")); },
       [](LinkCommandTest& t) {
         // One arrow step is 0.05: from 0.2 the tax rate goes to 0.25 here and to 0.15 in the down
         // row.
         EXPECT_DOUBLE_EQ(Var("TaxRate")->ValueAt(5), 0.25);
         EXPECT_FALSE(t.box->UpDownEnabled());
       }},
      {"CMD:down arrow", true, [](LinkCommandTest& t) { t.box->SelectVariable(Var("TaxRate")); },
       [](LinkCommandTest&) { EXPECT_DOUBLE_EQ(Var("TaxRate")->ValueAt(5), 0.15); }},
      {"CMD:STYLE", true, none, calls({"style"})},
      {"CMD:EXIT", true, none,
       both(calls({"exit"}), [](LinkCommandTest& t) { EXPECT_TRUE(t.box->UpDownEnabled()); })},
      {"CMD:Discussion_Group&&&&http://board.example.org/Econ&&&&Macro_101", true, none,
       calls({"discuss http://board.example.org/Econ|Macro 101|index.htm|Sample"})},
      {"CMD:no such thing", true, none,
       both(messages({}), [](LinkCommandTest& t) {
         // The CMD: prefix alone makes the link count as handled. An unknown command after it
         // still flashes the box and disables the arrows, but shows no message.
         EXPECT_EQ(t.box->FlashCount(), 1);
         EXPECT_FALSE(t.box->UpDownEnabled());
       })},
      // DATE:
      {"DATE:up", true, none, both(dateIs(6), messages({}))},
      {"date:DOWN", true, none, dateIs(4)},
      {"DATE:/12", true, none, dateIs(12)},
      {"DATE:41", true, none, both(dateIs(40), messages({"You cannot go past the maximum observation number."}))},
      {"DATE:up", true, [](LinkCommandTest&) { engine::ModelDate = 40; },
       both(dateIs(40), messages({"You cannot go past the maximum observation number."}))},
      {"DATE:0", true, none, both(dateIs(3), messages({"You need room for 2 lags."}))},
      {"DATE:soon", true, none, both(dateIs(5), messages({}))},
      // PROJ:
      {"PROJ:Multiplier-Accelerator", true, [](LinkCommandTest&) { engine::CurrentProject = nullptr; },
       both(calls({"restart Multiplier-Accelerator"}),
            [](LinkCommandTest& t) { EXPECT_EQ(t.box->FlashCount(), 1); })},
      {"PROJ:Nobody", true, none, calls({})},
      // EXP:
      {"EXP:Spending_Shock", true, none, shockRan},
      {"EXP:/Spending%20Shock", true, none, shockRan},
      {"EXP:Nothing", true, none, [](LinkCommandTest&) { EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(6), 400.0); }},
      // MDL:
      {"MDL:Macro", true, [](LinkCommandTest&) { engine::CurrentModel = nullptr; },
       [](LinkCommandTest& t) {
         // An ASSERT, because the next line dereferences the model; it leaves only this lambda,
         // not the loop over the rows.
         ASSERT_TRUE(engine::CurrentModel);
         EXPECT_EQ(engine::CurrentModel.Base()->ShortName, "Macro");
         EXPECT_FALSE(t.box->UpDownEnabled());
       }},
      // VIEW:
      {"VIEW:National_Accounts, Income_and_Spending", true, none,
       calls({"click National Accounts", "click Income and Spending"})},
      {"VIEW:Y", true, none, calls({})},
      // POPUP:
      {"POPUP:/notes_1.htm", true,
       [](LinkCommandTest& t) {
         auto* browser = new FakeBrowser();
         // Static because the services keep its address until the check has run, after this lambda
         // has returned.
         static engine::ListObject entry;
         entry = engine::ListObject(browser);
         // These five values differ from one another, so a mixed-up side in the placement would
         // show in the check.
         entry.FormStyle = 3;
         entry.Left = 0.1;
         entry.Top = 0.2;
         entry.Right = 0.8;
         entry.Bottom = 0.9;
         t.services.popUp = &entry;
       },
       [](LinkCommandTest& t) {
         auto* browser = static_cast<FakeBrowser*>(t.services.popUp->Item);
         // The file name is cleaned like other arguments: the leading slash goes and the
         // underscore becomes a blank.
         EXPECT_EQ(browser->FileName, "notes 1.htm");
         EXPECT_EQ(browser->Directory, engine::ModelDirectory);
         EXPECT_EQ(browser->FormStyle, 3);
         EXPECT_EQ(browser->placed, (std::vector<double>{0.1, 0.2, 0.8, 0.9}));
         EXPECT_EQ(browser->setups, 1);
         // Load does not reset this pointer, and the next row needs to find no pop-up browser.
         t.services.popUp = nullptr;
       }},
      {"POPUP:page.htm", true, none, calls({})},  // no pop-up browser: nothing
      // VAR:
      {"VAR:TaxRate", true, [](LinkCommandTest& t) { t.box->SetUpDownEnabled(false); },
       [](LinkCommandTest& t) {
         // Selecting a variable by link sets the global selection, moves the highlight and enables
         // the arrows that the row had switched off.
         EXPECT_EQ(ToolBoxVariable, Var("TaxRate"));
         EXPECT_EQ(t.box->HighlightedVariable(), 2);
         EXPECT_TRUE(t.box->UpDownEnabled());
         EXPECT_EQ(SolutionLogMemo().Lines().front(), "VAR taxrate");
       }},
      // SET:
      {"SET:TaxRate=0.25", true, none,
       [](LinkCommandTest&) {
         // The link both stores the value and computes: T becomes 100, which is 0.25 of 400, and Y
         // in period 6 must have left its old 400.
         EXPECT_DOUBLE_EQ(Var("TaxRate")->ValueAt(5), 0.25);
         EXPECT_DOUBLE_EQ(Var("T")->ValueAt(5), 100.0);
         EXPECT_NE(Var("Y")->ValueAt(6), 400.0);
       }},
      {"SET:G=abc", true, none,
       both(messages({}), [](LinkCommandTest&) { EXPECT_DOUBLE_EQ(Var("G")->ValueAt(5), 100.0); })},
      {"SET:G", true, none, [](LinkCommandTest&) { EXPECT_DOUBLE_EQ(Var("G")->ValueAt(5), 100.0); }},
      // HTTP: and MAILTO:
      {"http://www.example.org/a.html#part", true, none, calls({"launch http://www.example.org/a.htm#part"})},
      {"MAILTO:someone@example.org", true, none, calls({"launch MAILTO:someone@example.org"})},
      // not commands
      {"FONT:Arial", false, none, messages({notRecognized})},
      {"plain-page.htm", false, none, messages({})},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.link);
    // SetUp has already loaded a sample, so it is freed before each Load. Rows alter data, dates
    // and selections, and without a reload one row's changes would upset the next.
    Free();
    Load();
    row.before(*this);
    EXPECT_EQ(box->RunLinkCommand(row.link, "index.htm", "Sample"), row.handled);
    row.check(*this);
    // Checked after each row, because a busy flag left set would make later computing links be
    // refused.
    EXPECT_FALSE(engine::ExpRunning);
  }
}

// While a computation runs, every link that would compute or swap what the
// computation uses is refused with the wait message, and nothing changes.
TEST_F(LinkCommandTest, BusyComputationRefusesComputingLinks) {
  // Kept for comparing addresses at the end, which shows that the MDL: and PROJ: links swapped
  // nothing.
  const BasicObject* model = engine::CurrentModel.Base();
  const BasicObject* project = engine::CurrentProject.Base();
  const char* links[] = {"CMD:SOLVE",   "CMD:RESET_DATA", "CMD:UP_ARROW", "SET:TaxRate=0.3",
                         "MDL:Macro",   "PROJ:Multiplier-Accelerator",   "EXP:Baseline"};
  // The arrow command needs a selected variable; without one, an unchanged tax rate would prove
  // nothing about the refusal.
  box->SelectVariable(Var("TaxRate"));
  // Left unsolved on purpose: a solve that slipped through would move Y to 420, and a reset would
  // take G back to 100.
  Var("G")->SetValue(5, 120.0);
  for (const char* link : links) {
    SCOPED_TRACE(link);
    host.Messages.clear();
    // Setting the flag stands for a running computation; no real one is needed for the rule to
    // apply.
    engine::ExpRunning = true;
    // A refused link still counts as handled, since its prefix was recognized.
    EXPECT_TRUE(box->RunLinkCommand(link, "", ""));
    EXPECT_EQ(host.Messages, (std::vector<std::string>{kWaitMessage}));
    // The flag belongs to the computation under way, so a refused link must not clear it.
    EXPECT_TRUE(engine::ExpRunning);
  }
  EXPECT_DOUBLE_EQ(Var("TaxRate")->ValueAt(5), 0.2);
  EXPECT_DOUBLE_EQ(Var("G")->ValueAt(5), 120.0);
  EXPECT_DOUBLE_EQ(Var("Y")->ValueAt(5), 400.0);
  EXPECT_EQ(engine::CurrentModel.Base(), model);
  EXPECT_EQ(engine::CurrentProject.Base(), project);
  // The list was last emptied by Load, so this covers all the links together; a PROJ: link that
  // got through would have left a restart here.
  EXPECT_TRUE(services.calls.empty());
}

// Broken or odd links never crash and never leave the program busy.
TEST_F(LinkCommandTest, OddLinksAreHandledQuietly) {
  // The flag tells whether the link counts as handled: a known prefix is enough, however useless
  // its argument, while an empty link, a lone colon or a page name is not a command.
  const std::pair<const char*, bool> links[] = {
      {"", false},
      {":", false},
      {"CMD:", true},
      {"cmd:%", true},
      {"CMD:%zz%4", true},
      {"CMD:DISCUSSION_GROUP", true},
      {"CMD:DISCUSSION_GROUP&&&&only-a-board", true},
      {"DATE:", true},
      {"DATE:99999999999999999999", true},
      {"DATE:-2147483648", true},
      {"SET:", true},
      {"SET:=", true},
      {"SET:=5", true},
      {"SET:G==5", true},
      {"SET:G=1e999", true},
      {"SET:G=nan", true},
      {"VIEW:,,, ,", true},
      {"EXP:////", true},
      {"POPUP:", true},
      {".html", false},
      {"x.HTML:y", false},
  };
  // All links run on one sample without a reload, so any damage done by one stays visible to the
  // checks that follow.
  for (const auto& [link, handled] : links) {
    SCOPED_TRACE(link);
    EXPECT_EQ(box->RunLinkCommand(link, "", ""), handled);
    EXPECT_FALSE(engine::ExpRunning);
    // The bounds are those of the clamp, 2 lags + 1 and 40 observations. They must hold even for a
    // DATE: number too large for 32 bits.
    EXPECT_GE(engine::ModelDate, 3);
    EXPECT_LE(engine::ModelDate, 40);
  }
  // None of the odd SET: links may store a value: 1e999 is beyond the range of a double, and a
  // stored nan would fail this comparison too.
  EXPECT_DOUBLE_EQ(Var("G")->ValueAt(5), 100.0);
}

// The view bar as the project's set-up fills it: each button links its entry.
class FakeViewBar : public engine::ProjectViewBarHost {
 public:
  std::vector<std::pair<std::string, engine::ListObject*>> buttons;
  std::vector<std::string> clicked;
  void RemoveIconButtons() override { buttons.clear(); }
  void ResetBar() override {}
  void AddGap() override {}
  engine::ViewButtonHandle AddButton(int, const std::string& hint, engine::ListObject* entry) override {
    buttons.emplace_back(hint, entry);
    // A distinct number stands for the button: the engine only hands it back.
    const auto button = static_cast<engine::ViewButtonHandle>(++made);
    // A button may come without an entry. Where there is one, it keeps the handle, which links the
    // entry to its button.
    if (entry != nullptr) entry->Button = button;
    tokens[button] = hint;
    return button;
  }
  // Turns the handle back into the hint, so tests can compare readable names. A handle that was
  // not given out would be noted as an empty string.
  void ClickButton(engine::ViewButtonHandle button) override { clicked.push_back(tokens[button]); }
  std::map<engine::ViewButtonHandle, std::string> tokens;
  // Counts up before use, so the first handle is 1. Removing the buttons does not restart it, so
  // no handle is used twice.
  std::uintptr_t made = 0;
};

TEST_F(LinkCommandTest, ViewLinksClickTheProjectsViewBarButtonsByDefault) {
  SetShellServicesHost(nullptr);  // the program's own services
  FakeViewBar bar;
  // Has to be in place before the project's Setup, which adds the buttons through it.
  engine::SetProjectViewBarHost(&bar);
  auto plainDocument = []() -> BasicObject* {
    auto* doc = new BasicObject();
    doc->TypeCode = ObjectType::Document;
    return doc;
  };
  // Registered before Setup so that documents created from then on are plain objects and need no
  // browser window.
  engine::RegisterObjectClass(ObjectType::Document, engine::ObjectClass{plainDocument, {}});
  engine::CurrentProject.Base()->Setup();

  EXPECT_TRUE(box->RunLinkCommand("VIEW:Web_Browser,National_Accounts,PopUp_Browser", "", ""));
  // The clicks follow the order of names in the link. The pop-up browser's name causes no click,
  // although the project has that browser, as the POPUP: link below shows.
  EXPECT_EQ(bar.clicked, (std::vector<std::string>{"Web Browser", "National Accounts"}));

  // POPUP: opens the project's pop-up browser at the page.
  ASSERT_NE(engine::PopUpBrowserItem, nullptr);
  EXPECT_TRUE(box->RunLinkCommand("POPUP:notes.htm", "", ""));
  EXPECT_EQ(engine::PopUpBrowserItem->Item->FileName, "notes.htm");
  EXPECT_EQ(engine::PopUpBrowserItem->Item->Directory, engine::ModelDirectory);
  // The bar is local to this test and TearDown does not clear this host, so it is withdrawn here.
  engine::SetProjectViewBarHost(nullptr);
}

}  // namespace
}  // namespace qx::shell
