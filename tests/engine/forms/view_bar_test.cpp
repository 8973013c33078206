// The view bar: its buttons for the current project's views, their layout,
// what a click opens, and the exit sequence.
#include <QButtonGroup>
#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "engine/directories.h"
#include "engine/experiment.h"
#include "engine/forms/experiment_editor.h"
#include "engine/forms/project_editor.h"
#include "engine/forms/view_bar.h"
#include "engine/model_text.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "forms_fixture.h"
#include "platform/core/ini_file.h"
#include "tests/common/scratch_dir.h"
#include "tests/common/widget_clicks.h"
#include "tests/doubles/scripted_work.h"

namespace qx::engine::testing {
namespace {

// A view that counts what the bar does with it. Its record is read up to the
// two empty lines that end a view record of the sample application.
class CountingView : public BasicObject {
 public:
  CountingView() { TypeCode = ObjectType::TimeView; }
  // A single empty line does not end the record, only two in a row do. For the lines "a", "", "b",
  // "", "" the loop consumes all five and leaves the reader at the next record. The end of the
  // text also ends the loop, so a last record without the two empty lines is accepted.
  void TextIn() override {
    BasicObject::TextIn();
    bool lastEmpty = false;
    while (!ModelInput->Eof()) {
      const bool empty = ModelInput->ReadLine().empty();
      if (empty && lastEmpty) break;
      lastEmpty = empty;
    }
  }
  // ViewOpen has to be set here: RecordingBarHost::DocumentWindow returns null for a document
  // whose ViewOpen is 0, so without it no window would be made after the view opens.
  void SetSize(double l, double t, double r, double b) override {
    ++Opens;
    Placement = {l, t, r, b};
    ViewOpen = 1;
  }
  void Setup() override { ++Setups; }
  void BringForward() override { ++Raises; }
  int Opens = 0, Setups = 0, Raises = 0;
  std::array<double, 4> Placement{};
};

// Differs from CountingView in its type code alone, like the two classes below. The tests can
// therefore cast objects of these types to CountingView* and read the same counters.
class CountingDocument : public CountingView {
 public:
  CountingDocument() { TypeCode = ObjectType::Document; }
};

class CountingXYView : public CountingView {
 public:
  CountingXYView() { TypeCode = ObjectType::XYView; }
};

class CountingScreen : public CountingView {
 public:
  CountingScreen() { TypeCode = ObjectType::Screen; }
};

// Records what the bar asks of the application around it.
class RecordingBarHost : public ViewBarHost {
 public:
  bool ToolBoxVisible() override { return toolBoxVisible; }
  bool ToolBoxKeepHidden() override { return false; }
  // Logged on each call, even when the tool box is visible already, so the expected call lists
  // hold repeated "show tool box" entries.
  void ShowToolBox() override {
    toolBoxVisible = true;
    calls.push_back("show tool box");
  }
  void HideToolBox() override {
    toolBoxVisible = false;
    calls.push_back("hide tool box");
  }
  // Looks for an existing window first, then refuses documents that are not open, and only then
  // makes one. A second request for the same document thus gets the same widget, and
  // webWindowsMade counts windows made in mode 1, not requests. The map owns the widget and the
  // caller receives a bare pointer.
  QWidget* DocumentWindow(BasicObject& doc, int mode) override {
    auto it = windows.find(&doc);
    if (it != windows.end()) return it->second.get();
    if (doc.ViewOpen == 0) return nullptr;
    if (mode == 1) ++webWindowsMade;
    return (windows[&doc] = std::make_unique<QWidget>()).get();
  }
  void ShowClosingScreen() override { calls.push_back("closing screen"); }
  void PasteChalkboard(BasicObject& doc) override { calls.push_back("paste " + doc.ShortName); }
  void ShowScreen(BasicObject& screen) override { calls.push_back("screen " + screen.ShortName); }
  void ShowMainWindow() override { calls.push_back("main window"); }
  void SetMainCaption(const std::string& caption) override { calls.push_back("caption " + caption); }
  void RestartProject() override { calls.push_back("restart"); }
  // Shares the prefix "screen " with ShowScreen. A size is recognised by its form, as in "screen
  // 800x600", where ShowScreen adds the short name of the object.
  void SetScreenSize(int w, int h) override { calls.push_back("screen " + std::to_string(w) + "x" + std::to_string(h)); }
  void SetBackdropSize(int w, int h) override { calls.push_back("app " + std::to_string(w) + "x" + std::to_string(h)); }
  void HideBackdrop() override { calls.push_back("app none"); }
  std::string IniFileName() override { return ini; }

  bool toolBoxVisible = false;
  int webWindowsMade = 0;
  std::string ini;
  // Kept in call order, and compared as a whole in most tests, so an extra or reordered host call
  // fails them. Tests clear it before the step they want to look at alone.
  std::vector<std::string> calls;
  std::map<BasicObject*, std::unique_ptr<QWidget>> windows;
};

// Puts the bar between a recording host and counting views. A test clicks buttons on the bar, then
// reads what reached the views from their counters and what reached the application from
// barHost.calls.
class ViewBarTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    RegisterProjectWindows();
    RegisterExperimentWindows();
    // From here on the registry creates counting views for these four types, whether a sample is
    // loaded or NewObject is called. The static_casts to CountingView* in the tests rely on this.
    RegisterObjectClass(ObjectType::TimeView, ObjectClass{[]() -> BasicObject* { return new CountingView(); }, {}});
    RegisterObjectClass(ObjectType::Document,
                        ObjectClass{[]() -> BasicObject* { return new CountingDocument(); }, {}});
    RegisterObjectClass(ObjectType::XYView, ObjectClass{[]() -> BasicObject* { return new CountingXYView(); }, {}});
    RegisterObjectClass(ObjectType::Screen, ObjectClass{[]() -> BasicObject* { return new CountingScreen(); }, {}});
    SetViewBarHost(&barHost);
    InstallViewBar();
    bar = IconsForm();
    // Each test has to start from a bar without view buttons. The layout test, for one, expects a
    // width of 74 at first and exactly three buttons after adding three.
    bar->RemoveIconButtons();
    bar->ResetBar();
  }
  // barHost is a member of the fixture and is destroyed after TearDown returns, so both host
  // pointers are cleared here, while it still exists.
  void TearDown() override {
    bar->RemoveIconButtons();
    SetProjectViewBarHost(nullptr);
    SetViewBarHost(nullptr);
    FormsTest::TearDown();
  }

  static std::vector<std::string> Hints(const std::vector<TIconButton*>& buttons) {
    std::vector<std::string> out;
    for (TIconButton* b : buttons) out.push_back(b->Hint());
    return out;
  }

  RecordingBarHost barHost;
  TIconsForm* bar = nullptr;
};

TEST_F(ViewBarTest, SampleProjectGetsOneButtonPerViewThatOpensThenRaisesIt) {
  LoadSample();
  CurrentProject->Setup();
  const std::vector<TIconButton*> buttons = bar->Buttons();
  // Tool box, the project's views, then the built-in documents (those with buttons).
  EXPECT_EQ(Hints(buttons),
            (std::vector<std::string>{"ToolBar", "Income and Spending", "Index Page", "National Accounts",
                                      "Cycle Screen", "Guide Steps", "Sketch", "DezoruReveza", "VerazUroru",
                                      "Web Browser"}));
  // Fatal on a mismatch, because the lines below index into the vector.
  ASSERT_EQ(buttons.size(), 10u);
  EXPECT_EQ(buttons[1]->Kind, 8);
  EXPECT_EQ(buttons[2]->Kind, 3);  // the index page, a web document
  EXPECT_EQ(buttons[3]->Kind, 8);
  EXPECT_EQ(buttons[4]->Kind, 1);
  // The default is the first view's button, not the tool box button in front of it, and it is
  // stored as a handle rather than a pointer.
  EXPECT_EQ(DefaultViewButton, buttons[1]->Handle);
  // Laid out from the left after the tool box button and a 5-pixel gap.
  EXPECT_EQ(buttons[0]->Left(), 2);
  // Buttons advance by 20 pixels: 2 + 20 + 5 for the gap gives 27, then 47, 67, 87 and 107 follow
  // without gaps.
  EXPECT_EQ(buttons[1]->Left(), 27);
  EXPECT_EQ(buttons[2]->Left(), 47);
  EXPECT_EQ(buttons[3]->Left(), 67);
  EXPECT_EQ(buttons[4]->Left(), 87);
  EXPECT_EQ(buttons[5]->Left(), 107);
  // Index 6 falls at 127, so 152 is 127 + 20 plus another 5-pixel gap, which sets the built-in
  // documents apart from the project's seven entries before them.
  EXPECT_EQ(buttons[7]->Left(), 152);

  auto* income = Find<CountingView>("Income and Spending", ObjectType::TimeView);
  auto* accounts = Find<CountingView>("National Accounts", ObjectType::TimeView);
  ASSERT_NE(income, nullptr);
  ASSERT_NE(accounts, nullptr);
  bar->ClickButton(buttons[1]);
  // The first click sizes, sets up and raises the view, once each.
  EXPECT_EQ(income->Opens, 1);
  EXPECT_EQ(income->Setups, 1);
  EXPECT_EQ(income->Raises, 1);
  EXPECT_EQ(income->Placement, (std::array<double, 4>{0.0, 0.0, 0.6, 0.55}));  // left, top, right, bottom
  bar->ClickButton(buttons[3]);
  EXPECT_EQ(accounts->Opens, 1);
  // Placements are fractions, not pixels. This view starts at 0.55, where the bottom of the first
  // one lies, so the two stack without overlapping.
  EXPECT_EQ(accounts->Placement, (std::array<double, 4>{0.0, 0.55, 1.0, 1.0}));
  EXPECT_TRUE(buttons[3]->isChecked());
  EXPECT_FALSE(buttons[1]->isChecked());  // one view button down at a time
  // A second click raises the open window instead of opening another.
  bar->ClickButton(buttons[1]);
  EXPECT_EQ(income->Opens, 1);
  // One raise came from the opening click and one from this click, while Opens stays at 1.
  EXPECT_EQ(income->Raises, 2);
  // Holds the button clicked last, here buttons[1] again after buttons[3].
  EXPECT_EQ(ViewBarSender, buttons[1]);

  // The screen's button shows the screen and names the main window after it;
  // the main window comes to the front with it, the screen laid out anew
  // (the first click) or as it is (the next).
  bar->ClickButton(buttons[4]);
  EXPECT_EQ(CurrentScreen.Base(), FindObject("Cycle Screen", ObjectType::Screen));
  // The first three entries belong to the three view clicks above (buttons 1, 3 and 1). The screen
  // click adds the remaining four, in this order.
  EXPECT_EQ(barHost.calls,
            (std::vector<std::string>{"show tool box", "show tool box", "show tool box", "screen Cycle Screen",
                                      "main window", "show tool box", "caption Cycle Screen"}));
  barHost.calls.clear();
  bar->ClickButton(buttons[4]);
  EXPECT_EQ(barHost.calls, (std::vector<std::string>{"main window", "show tool box", "caption Cycle Screen"}));

  // Set up again: the same buttons, no stale ones, and the entries point at them.
  CurrentProject->Setup();
  // The buttons are fetched anew after the second Setup, since pointers in the earlier vector may
  // no longer belong to the bar.
  EXPECT_EQ(bar->Buttons().size(), 10u);
  // View entry 0 matches button 1, because button 0 is the tool box.
  EXPECT_EQ(CurrentProject->ViewEntry(0)->Button, bar->Buttons()[1]->Handle);
}

// The fixed letters show their hints when the pointer rests on them, while
// another window is the active one.
TEST_F(ViewBarTest, LettersShowTheirHintsUnderThePointer) {
  bar->Show();
  // The pointer can only rest on a window that is on the screen, so the test waits for the bar to
  // be exposed before it goes on.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
  TForm other;
  other.SetBounds(300, 300, 200, 120);
  other.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  other.activateWindow();
  // Activation is decided by the window system and arrives later, hence the wait of up to 30
  // seconds. Both conditions are needed: the hints are to be read while the bar itself is
  // inactive.
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow() && !bar->isActiveWindow(); }, 30000));
  EXPECT_EQ(qx::testing::HoverHint(bar->EditButton), "Object Editor");
  EXPECT_EQ(qx::testing::HoverHint(bar->HelpButton), "Help System");
  EXPECT_EQ(qx::testing::HoverHint(bar->ExitButton), "Exit");
  // TearDown removes the buttons but does not hide the bar, so the test does it.
  bar->Hide();
}

TEST_F(ViewBarTest, LayoutGrowsToTheLeftWithFixedButtonsAtTheRightEnd) {
  // Taken while the bar is empty, as the reference for how far it moves when buttons are added.
  const int left = bar->BarLeft();
  EXPECT_EQ(bar->BarWidth(), 74);
  EXPECT_EQ(bar->BarHeight(), 24);
  std::vector<TIconButton*> made;
  for (int kind : {8, 9, 2}) made.push_back(bar->AddIconButton(kind, "v", nullptr));
  // Three buttons of 20 pixels: 74 + 60 = 134.
  EXPECT_EQ(bar->BarWidth(), 134);
  EXPECT_EQ(bar->Width(), 134);
  // The left edge moves by the same 60 pixels by which the width grows, so the right edge stays
  // where it was.
  EXPECT_EQ(bar->BarLeft(), left - 60);
  EXPECT_EQ(made[0]->Left(), 2);
  EXPECT_EQ(made[1]->Left(), 22);
  EXPECT_EQ(made[2]->Left(), 42);
  // The three view buttons end at 2 + 60 = 62, and a gap of 5 puts the first fixed letter at 67.
  // The next follows directly at 87, and Exit comes after another gap, at 87 + 20 + 5 = 112.
  EXPECT_EQ(bar->EditButton->x(), 67);
  EXPECT_EQ(bar->HelpButton->x(), 87);
  EXPECT_EQ(bar->ExitButton->x(), 112);
  EXPECT_EQ(bar->ButtonCount(), 3);
  // Glyphs by kind: time and XY views share image 0, the spreadsheet has 1.
  EXPECT_EQ(made[0]->GlyphIndex, 0);
  EXPECT_EQ(made[1]->GlyphIndex, 0);
  EXPECT_EQ(made[2]->GlyphIndex, 1);

  // The tool box button is outside the radio group: it never releases the
  // view button that is down, and it pops up again itself.
  TIconButton* toolBox = bar->AddIconButton(11, "ToolBar", nullptr);
  bar->ClickButton(made[0]);
  ASSERT_TRUE(made[0]->isChecked());
  bar->ClickButton(toolBox);
  EXPECT_TRUE(made[0]->isChecked());
  EXPECT_FALSE(toolBox->isDown());
  EXPECT_TRUE(barHost.toolBoxVisible);
  // The same button toggles: the host reported the tool box as visible after the first click, so
  // this click hides it.
  bar->ClickButton(toolBox);
  EXPECT_FALSE(barHost.toolBoxVisible);
  // Group 0 is no group, while view buttons share group 1 and so release each other.
  EXPECT_EQ(toolBox->GroupIndex, 0);
  EXPECT_EQ(made[0]->GroupIndex, 1);
}

TEST_F(ViewBarTest, NewViewsOfTheFactoryGetAButtonThatOpensThem) {
  LoadSample();
  CurrentProject->Setup();
  // Counted after Setup, so that the difference below is due to the new view alone.
  const std::size_t before = bar->Buttons().size();
  BasicObject* view = AddViewToProject(ObjectType::TimeView);
  ASSERT_NE(view, nullptr);
  const std::vector<TIconButton*> buttons = bar->Buttons();
  // The new button is appended at the end, which is why back() finds it here and for the document
  // below.
  ASSERT_EQ(buttons.size(), before + 1);
  EXPECT_EQ(buttons.back()->Hint(), "new time graph");
  EXPECT_EQ(static_cast<CountingView*>(view)->Opens, 1);  // clicked at once
  // A view that comes without a placement of its own gets this rectangle. The hand-made project
  // further down opens its view at the same place.
  EXPECT_EQ(static_cast<CountingView*>(view)->Placement, (std::array<double, 4>{0.55, 0.05, 0.95, 0.45}));
  // A document of the factory is a report: kind 10.
  BasicObject* doc = AddViewToProject(ObjectType::Document);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(bar->Buttons().back()->Kind, 10);
}

TEST_F(ViewBarTest, WebDocumentOpensOneWindowAndRaisesItAfterwards) {
  LoadSample();
  CurrentProject->Setup();
  // Found by its hint, because its index depends on how many views the project has: 9 in the
  // sample, 5 in the hand-made project with two views.
  TIconButton* web = nullptr;
  for (TIconButton* b : bar->Buttons())
    if (b->Hint() == "Web Browser") web = b;
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->Kind, 14);
  bar->ClickButton(web);
  bar->ClickButton(web);
  // The host counts a window only when it makes one, so two clicks giving 1 means that the second
  // click found the first window.
  EXPECT_EQ(barHost.webWindowsMade, 1);
  EXPECT_NE(web->Form1, nullptr);
  EXPECT_EQ(web->GlyphIndex, 5);
  EXPECT_EQ(web->ListObject1->Opened, 1);
  // A web document ends by hiding the tool box, where a click on a time view shows it.
  EXPECT_EQ(barHost.calls.back(), "hide tool box");
}

TEST_F(ViewBarTest, ButtonsForgetEntriesAndViewsThatGo) {
  LoadSample();
  CurrentProject->Setup();
  // The button outlives the view it stands for. Freeing the view clears the button's ListObject1
  // and leaves the button itself in place, so this pointer can be used after FreeObject.
  TIconButton* button = bar->Buttons()[1];
  ASSERT_NE(button->ListObject1, nullptr);
  ASSERT_TRUE(FreeObject(FindObject("Income and Spending", ObjectType::TimeView)));
  EXPECT_EQ(button->ListObject1, nullptr);
  bar->ClickButton(button);  // nothing left to open; no crash
  // A new load frees everything the bar's buttons stood for.
  SaveAndReload();
  for (TIconButton* b : bar->Buttons()) EXPECT_EQ(b->ListObject1, nullptr) << b->Hint();
}

TEST_F(ViewBarTest, ExitWritesTheModelDirectoryUnlessTheMarkerFileIsThere) {
  qx::testing::ScratchDir scratch("qx-viewbar-exit");
  ASSERT_TRUE(scratch.ok());
  const std::filesystem::path dir = scratch.path();
  // The trailing slash is added by hand, as path() returns the directory without one.
  ProgramDirectory = dir.string() + "/";
  ModelDirectory = "/models/macro/";
  barHost.ini = (dir / "QX.INI").string();

  // While a model solves and the user says No: nothing happens.
  ExpRunning = true;
  // ExpRunning is set by hand and no model solves here. With the flag set, Exit asks its question
  // first, and a No has to leave the ini file, the host and the docking state untouched.
  host.YesNoAnswer = false;
  ViewBarDocked = true;
  bar->ExitButtonClick(bar->ExitButton);
  ExpRunning = false;
  // Fatal, because Questions[0] is read next.
  ASSERT_EQ(host.Questions.size(), 1u);
  EXPECT_EQ(host.Questions[0], kExitWhileSolvingQuestion);
  EXPECT_FALSE(std::filesystem::exists(barHost.ini));
  EXPECT_TRUE(barHost.calls.empty());
  EXPECT_TRUE(ViewBarDocked);

  // The flag is off again, so this exit runs through: the bar is undocked, the model directory is
  // written to the ini file and the closing screen follows.
  bar->ExitButtonClick(bar->ExitButton);
  EXPECT_FALSE(ViewBarDocked);
  EXPECT_EQ(TIniFile(barHost.ini).ReadString("LastOpen", "LastFile1", ""), "/models/macro/");
  EXPECT_EQ(barHost.calls, (std::vector<std::string>{"closing screen"}));

  // With the "cd" marker (any case) nothing is written, the closing screen still comes.
  std::filesystem::remove(barHost.ini);
  { std::ofstream(dir / "CD") << ""; }
  bar->ExitButtonClick(bar->ExitButton);
  // The ini file of the exit before was removed above, so a file found here would have been
  // written by this exit.
  EXPECT_FALSE(std::filesystem::exists(barHost.ini));
  // The list was not cleared in between: one closing screen from the previous exit and one from
  // this exit.
  EXPECT_EQ(barHost.calls.size(), 2u);
}

// A window holding unsaved work asks before the closing screen; an answer
// that keeps the program running ends the sequence, the bar docked as
// before: no closing screen, nothing written.
TEST_F(ViewBarTest, ExitAsksTheWindowsHoldingUnsavedWorkFirst) {
  qx::testing::TScriptedWork work;
  work.Show();
  qx::testing::ScratchDir scratch("qx-viewbar-exit");
  ASSERT_TRUE(scratch.ok());
  // The scratch directory is new and holds no "cd" marker, so the marker cannot be the reason why
  // the ini file is missing below.
  ProgramDirectory = scratch.path().string() + "/";
  barHost.ini = (scratch.path() / "QX.INI").string();
  ViewBarDocked = true;
  bar->ExitButtonClick(bar->ExitButton);
  // The window was asked once, and its answer kept the program running.
  EXPECT_EQ(work.asked, 1);
  EXPECT_TRUE(ViewBarDocked);
  EXPECT_TRUE(barHost.calls.empty()) << "no closing screen";
  EXPECT_FALSE(std::filesystem::exists(barHost.ini));

  work.answer = true;
  bar->ExitButtonClick(bar->ExitButton);
  // An earlier refusal is not remembered in either direction: each exit asks the window anew,
  // which makes two questions in all.
  EXPECT_EQ(work.asked, 2);
  EXPECT_EQ(barHost.calls, (std::vector<std::string>{"closing screen"}));
}

TEST_F(ViewBarTest, ExitDuringASolveWaitsForTheSolveToStop) {
  qx::testing::ScratchDir scratch("qx-viewbar-exit");
  ASSERT_TRUE(scratch.ok());
  const std::filesystem::path dir = scratch.path();
  ProgramDirectory = dir.string() + "/";
  barHost.ini = (dir / "QX.INI").string();
  ExpRunning = true;
  host.YesNoAnswer = true;
  // The Yes does not close anything yet. It only requests the stop, and the closing screen has to
  // wait while ExpRunning is still true.
  bar->ExitButtonClick(bar->ExitButton);
  EXPECT_EQ(StopIterations, 2);  // the solve is told to stop
  EXPECT_TRUE(barHost.calls.empty());
  // Clearing the flag plays the part of the solve coming to its end.
  ExpRunning = false;
  // The rest of the exit sequence runs from the event loop, so events have to be processed here.
  // The loop ends at the first host call, or after 50 rounds of at most about 30 ms each, roughly
  // 1.5 seconds, so that a lost exit fails the test instead of hanging it.
  for (int i = 0; i < 50 && barHost.calls.empty(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  EXPECT_EQ(barHost.calls, (std::vector<std::string>{"closing screen"}));
}

}  // namespace
}  // namespace qx::engine::testing

namespace qx::engine::testing {
namespace {

TEST_F(ViewBarTest, HandMadeProjectGetsItsButtonsAndOpensItsViews) {
  auto* project = static_cast<ProjectObjectX*>(NewObject(ObjectType::Project));
  ASSERT_NE(project, nullptr);
  // Nothing is loaded in this test, so the current project has to be set by hand before its views
  // are added and set up.
  CurrentProject = project;
  auto* a = static_cast<CountingView*>(NewObject(ObjectType::TimeView));
  auto* b = static_cast<CountingView*>(NewObject(ObjectType::TimeView));
  a->ShortName = "first";
  b->ShortName = "second";
  project->AddView(a);
  // Full screen is set on the entry in the project, not on the view. The placement passed to the
  // view is still the default rectangle, as checked below.
  project->AddView(b)->Entry()->FullScreen = 1;
  project->Setup();
  const std::vector<TIconButton*> buttons = bar->Buttons();
  // The view buttons follow the order of the AddView calls, and the built-in documents come after
  // them without any sample loaded.
  EXPECT_EQ(Hints(buttons), (std::vector<std::string>{"ToolBar", "first", "second", "DezoruReveza", "VerazUroru",
                                                      "Web Browser"}));
  bar->ClickButton(buttons[2]);
  EXPECT_EQ(b->Opens, 1);
  EXPECT_EQ(b->Setups, 1);
  EXPECT_EQ(b->Placement, (std::array<double, 4>{0.55, 0.05, 0.95, 0.45}));
  bar->ClickButton(buttons[2]);
  EXPECT_EQ(b->Opens, 1);
  // Opening raised the view once and the second click raised it again.
  EXPECT_EQ(b->Raises, 2);
  EXPECT_EQ(a->Opens, 0);
  EXPECT_TRUE(barHost.toolBoxVisible);
}

}  // namespace
}  // namespace qx::engine::testing

namespace qx::engine::testing {
namespace {

TEST_F(ViewBarTest, WebBrowserOfTheDiscussionJoinsTheProjectAndOpens) {
  auto* project = static_cast<ProjectObjectX*>(NewObject(ObjectType::Project));
  CurrentProject = project;
  // No Setup is called here. AddWebBrowser itself creates the document, enters it in the current
  // project, adds the button and clicks it.
  BasicObject* doc = bar->AddWebBrowser("http://www.quorlix.org/board");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Subtype, 1);
  EXPECT_EQ(doc->FileName, "http://www.quorlix.org/board");
  // The address goes into FileName whole and is not split into a directory and a name.
  EXPECT_EQ(doc->Directory, "");
  ASSERT_EQ(project->ViewCount(), 1);
  const ListObject* e = project->ViewEntry(0);
  EXPECT_EQ(e->Item, doc);
  EXPECT_EQ(e->Left, 0.0);  // the default placement
  EXPECT_EQ(e->Right, 1.0);
  TIconButton* b = bar->Buttons().back();
  // Kind 3 is that of a web document of the project, like the sample's index page. The built-in
  // Web Browser has kind 14.
  EXPECT_EQ(b->Kind, 3);
  // The button and the project share one entry, so a change made through either is seen by both.
  EXPECT_EQ(b->ListObject1, e);
  EXPECT_EQ(static_cast<CountingView*>(doc)->Opens, 1);  // clicked at once
  EXPECT_EQ(barHost.webWindowsMade, 1);
}

// Table-driven: each case names a submenu, an item in it and the one host call that the item has
// to cause. The calls are cleared for every case, so that a stray second call is noticed as well.
TEST_F(ViewBarTest, PopUpMenuSizesTheScreenAndApplicationAreas) {
  struct Case {
    const char* menu;
    const char* item;
    const char* call;
  };
  const Case cases[] = {{"MVS Size", "1024 x 768", "screen 1024x768"}, {"MVS Size", "800 x 600", "screen 800x600"},
                        {"MVS Size", "640 x 480", "screen 640x480"},   {"App Size", "800 x 600", "app 800x600"},
                        {"App Size", "1024 x 768", "app 1024x768"},    {"App Size", "None", "app none"}};
  for (const Case& c : cases) {
    barHost.calls.clear();
    TMenuItem* menu = bar->PopupMenu1->Items()->Find(c.menu);
    // Fatal, since the next line dereferences the menu; the message names the case that failed.
    ASSERT_NE(menu, nullptr) << c.menu;
    TMenuItem* item = menu->Find(c.item);
    ASSERT_NE(item, nullptr) << c.item;
    item->Click();
    EXPECT_EQ(barHost.calls, (std::vector<std::string>{c.call})) << c.menu << " " << c.item;
  }
  barHost.calls.clear();
  bar->PopupMenu1->Items()->Find("ViewBar Location")->Find("Top of Screen")->Click();
  bar->PopupMenu1->Items()->Find("Proj2")->Click();
  // Neither of these two items reaches the host.
  EXPECT_TRUE(barHost.calls.empty());
}

}  // namespace
}  // namespace qx::engine::testing

namespace qx::engine::testing {
namespace {

TEST_F(ViewBarTest, SpreadsheetsAndDocumentsOpenByTheirKind) {
  // SetUp does not register spreadsheets. The type code is set after construction because the
  // constructor of CountingView has set it to TimeView.
  RegisterObjectClass(ObjectType::Spreadsheet, ObjectClass{[]() -> BasicObject* {
                                                             auto* v = new CountingView();
                                                             v->TypeCode = ObjectType::Spreadsheet;
                                                             return v;
                                                           },
                                                           {}});
  auto* project = static_cast<ProjectObjectX*>(NewObject(ObjectType::Project));
  CurrentProject = project;
  // Sets the name and subtype before the view joins the project, as Setup derives the buttons,
  // their hints and kinds from them.
  auto add = [&](std::int32_t type, const char* name, std::int32_t subtype) {
    auto* v = static_cast<CountingView*>(NewObject(type));
    v->ShortName = name;
    v->Subtype = subtype;
    project->AddView(v);
    return v;
  };
  CountingView* sheet1 = add(ObjectType::Spreadsheet, "sheet one", 1);
  CountingView* sheet2 = add(ObjectType::Spreadsheet, "sheet two", 2);
  CountingView* report = add(ObjectType::Document, "report", 4);
  CountingView* board = add(ObjectType::Document, "board", 5);
  CountingView* odd = add(ObjectType::Document, "odd", 6);
  project->Setup();
  const std::vector<TIconButton*> b = bar->Buttons();
  // One tool box button and five views make six; the built-in documents may follow, so this is a
  // lower bound.
  ASSERT_GE(b.size(), 6u);
  EXPECT_EQ(b[1]->Kind, 2);
  EXPECT_EQ(b[3]->Kind, 10);
  // Document subtype 5 becomes kind 7, while subtypes 4 and 6 both become kind 10.
  EXPECT_EQ(b[4]->Kind, 7);
  EXPECT_EQ(b[5]->Kind, 10);

  barHost.calls.clear();
  bar->ClickButton(b[1]);  // a spreadsheet of subtype 1 only shows the tool box
  EXPECT_EQ(sheet1->Opens, 0);
  EXPECT_EQ(barHost.calls, (std::vector<std::string>{"show tool box"}));
  bar->ClickButton(b[2]);
  EXPECT_EQ(sheet2->Opens, 1);
  EXPECT_EQ(sheet2->Raises, 1);

  bar->ClickButton(b[3]);
  bar->ClickButton(b[3]);
  // The first click opened the report and the host made its window, so the second click does not
  // open it again.
  EXPECT_EQ(report->Opens, 1);
  EXPECT_NE(b[3]->Form1, nullptr);
  EXPECT_EQ(report->ViewButton, b[3]->Handle);

  barHost.calls.clear();
  bar->ClickButton(b[4]);
  bar->ClickButton(b[4]);
  EXPECT_EQ(board->Opens, 1);
  EXPECT_EQ(barHost.calls, (std::vector<std::string>{"paste board"}));  // only when first shown

  bar->ClickButton(b[5]);  // nothing opens a window of this mode
  EXPECT_EQ(odd->Opens, 0);
  EXPECT_EQ(b[5]->Form1, nullptr);
  // The entry is marked as opened although Form1 is null, so Opened does not tell whether a window
  // exists.
  EXPECT_EQ(b[5]->ListObject1->Opened, 1);
}

}  // namespace
}  // namespace qx::engine::testing
