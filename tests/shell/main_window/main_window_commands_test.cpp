// The main window's commands on the program started with the sample
// application: every menu item reaches its dialog or command, Open and Save
// round-trip the model file, and Cascade and Tile place the child windows.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include <QApplication>
#include <QTest>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/forms/model_editor.h"
#include "engine/forms/object_picker.h"
#include "engine/forms/view_bar.h"
#include "engine/load_request.h"
#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/project.h"
#include "engine/variable.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/timer.h"
#include "shell/main_window/busy_marker.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/main_window_commands.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/object_editor/object_editor.h"
#include "shell/startup/command_line.h"
#include "shell/startup/engine_host_window.h"
#include "shell/startup/program_start.h"
#include "shell/startup/startup.h"
#include "shell/startup/wiring.h"
#include "shell/toolbox/toolbox_window.h"
#include "tests/common/file_text.h"
#include "tests/common/scoped_env.h"
#include "tests/shell/program_fixture.h"

// The window classes of the views (their headers bring the view-window base,
// which this test does not need).
namespace qx::shell {
void RegisterTimeViewWindows();
void RegisterXYViewWindows();
void RegisterScreenWindows();
void RegisterDocumentClass();
}  // namespace qx::shell

namespace fs = std::filesystem;
namespace eng = qx::engine;
namespace OT = eng::ObjectType;
using namespace qx::shell;
using qx::shell::testing::ProgramFolderTest;
using qx::testing::Slurp;

namespace {

// Notes what the shell asks of its windows as text, in order of arrival, so a test can compare a
// whole sequence at once. The three flags of a redraw become digits: RedrawViews(true, false,
// true) is noted as "Redraw 101".
class CommandWindows : public TShellWindowsHost {
 public:
  void ViewBarExit() override { calls.push_back("ViewBarExit"); }
  void RedrawViews(bool lines, bool dots, bool all) override {
    calls.push_back(std::string("Redraw ") + (lines ? "1" : "0") + (dots ? "1" : "0") + (all ? "1" : "0"));
  }
  std::vector<std::string> calls;
};

// The program in its own folder (see ProgramFolderTest), with the window
// classes of the views and no command hooks.
class MainCommands : public ProgramFolderTest {
 protected:
  MainCommands() : ProgramFolderTest("qx_rtgcmds_") {}

  // The command host is a global pointer that a test may have set, so it is cleared here to start
  // without hooks. CurrentMainCommandHost() still gives a host to ask after that, which the News
  // tests depend on.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    RegisterTimeViewWindows();
    RegisterXYViewWindows();
    RegisterScreenWindows();
    RegisterDocumentClass();
    SetMainCommandHost(nullptr);
  }

  // The object editor exists only in tests that opened it, hence the question before EditorForm()
  // is used.
  void TearDown() override {
    if (EditorFormExists()) delete EditorForm();
    CloseProgramWindows();
    // Tests give a pointer to a host on their own stack; clearing it keeps that pointer from
    // reaching the next test.
    SetMainCommandHost(nullptr);
    ProgramFolderTest::TearDown();
  }

  // Starts the program on the sample model and brings it to the loaded state. The load waits for a
  // timer, so the timers are moved on by hand instead of waiting, and ProjectStarted then proves
  // that it ran. An ASSERT that fails in here leaves only this helper, not the test that called
  // it.
  void StartAndLoad() {
    ASSERT_TRUE(StartProgram((root_ / "Prog" / "quorlix").string(), {(models_ / "macro.QX1").string(), "+macro"}));
    // Set before the window shows and the timers run, so that the calls made during the load
    // already arrive in windows_.
    SetShellWindowsHost(&windows_);
    rtg_ = RtgForm();
    ASSERT_NE(rtg_, nullptr);
    rtg_->Show();
    qx::TTimer::AdvanceTimers(1000);
    ASSERT_TRUE(eng::ProjectStarted);
  }

  // Goes down one menu level for each caption, starting from the root of the main menu: {"Views",
  // "Solve"} finds "Views" first and then looks for "Solve" among its items. A caption that is not
  // found is reported by name as a failure that does not end the test, and the result is null.
  qx::TMenuItem* Menu(const std::vector<std::string>& path) {
    qx::TMenuItem* item = rtg_->MainMenu1->Items();
    for (const std::string& caption : path) {
      item = item->Find(caption);
      if (item == nullptr) {
        ADD_FAILURE() << "no menu item " << caption;
        return nullptr;
      }
    }
    return item;
  }
  // Runs the item's handler directly, without opening a menu on the screen. When the path is
  // wrong, Menu has already reported it and nothing is clicked.
  void Click(const std::vector<std::string>& path) {
    if (qx::TMenuItem* item = Menu(path)) item->Click();
  }
  // Captions of the modal windows asked for since the last ui_.Clear(), in order.
  std::vector<std::string> Modals() const { return ui_.Texts(qx::ScriptedInteraction::kModal); }

  CommandWindows windows_;
  // Not owned here: the form belongs to the program, and each test fetches it again after its own
  // start.
  TRtgForm* rtg_ = nullptr;
};

// Items that open a dialog of another part call its hook; the rest act at
// once. Each row: the item, then what it is expected to have done.
TEST_F(MainCommands, EachMenuItemReachesItsDialogOrCommand) {
  StartAndLoad();
  std::vector<std::string> hooks;
  // Makes a handler that adds a name to hooks. The list is held by reference, so no such handler
  // may stay in place once this test has ended; Restore below sees to that.
  auto record = [&hooks](const char* name) { return [&hooks, name] { hooks.push_back(name); }; };
  // Holds a reference to the same list as the button handlers from record, so one comparison
  // covers both ways a menu item can act: through the host or through a tool box button.
  struct RecordingCommands : TMainCommandHost {
    explicit RecordingCommands(std::vector<std::string>& calls) : calls(calls) {}
    void NewApplication() override { calls.push_back("NewApplication"); }
    void Settings() override { calls.push_back("Settings"); }
    void ApplicationManager() override { calls.push_back("ApplicationManager"); }
    void ProjectManager() override { calls.push_back("ProjectManager"); }
    void ScreenSize() override { calls.push_back("ScreenSize"); }
    void LineStyles() override { calls.push_back("LineStyles"); }
    void About() override { calls.push_back("About"); }
    void DiscussionGroup() override { calls.push_back("DiscussionGroup"); }
    void Discuss1() override { calls.push_back("Discuss1"); }
    void Updater() override { calls.push_back("Updater"); }
    void NewToolBox() override { calls.push_back("NewToolBox"); }
    void ScreenCapture() override { calls.push_back("ScreenCapture"); }
    void PrintMainWindow(TRtgForm&) override { calls.push_back("Print"); }
    std::vector<std::string>& calls;
  } commands(hooks);
  SetMainCommandHost(&commands);
  // The tool box outlives the test: its buttons get their handlers back.
  TToolBoxForm* box = ToolBoxForm();
  // Pairs a button's handler slot with a copy of the handler it held, taken before the slots are
  // overwritten below. The destructor puts the copy back however the test is left. The array is
  // declared after hooks and so destroyed before it, which means no slot is left referring to a
  // dead list.
  struct Restore {
    std::function<void()>& slot;
    std::function<void()> handler;
    ~Restore() { slot = handler; }
  } restore[] = {{box->SolveBtn->OnClick, box->SolveBtn->OnClick},
                 {box->ResetBtn->OnClick, box->ResetBtn->OnClick},
                 {box->ClearBtn->OnClick, box->ClearBtn->OnClick}};
  box->SolveBtn->OnClick = record("SolveBtn");
  box->ResetBtn->OnClick = record("ResetBtn");
  box->ClearBtn->OnClick = record("ClearBtn");

  // A row names everything that may happen: an empty hooks list means that no hook may be called,
  // and an empty modal means that no modal window may show.
  struct Case {
    std::vector<std::string> path;
    std::vector<std::string> hooks;  // hooks called
    std::string modal;               // caption of a modal window asked for
  };
  // Some items share a target: both Solve items press the tool box's button, and "Discussion
  // Group" and "Disc1" call the same hook.
  const Case cases[] = {
      {{"File", "New"}, {"NewApplication"}, ""},
      {{"Setup", "Quorlix Setup"}, {"Settings"}, ""},
      {{"Setup", "Application Manager"}, {"ApplicationManager"}, ""},
      {{"Setup", "Project Manager"}, {"ProjectManager"}, ""},
      {{"Setup", "Object Editor"}, {}, "Object Editor"},
      {{"Setup", "Main Screen Size"}, {"ScreenSize"}, ""},
      {{"Setup", "Lines Styles"}, {"LineStyles"}, ""},
      {{"Views", "Single Views", "Add Existing", "Time View"}, {}, "Pick Time View"},
      {{"Views", "Single Views", "Add Existing", "XY View"}, {}, "Pick XY View"},
      {{"Views", "Single Views", "Add Existing", "File View"}, {}, "Pick Document"},
      {{"Views", "Single Views", "Add Existing", "MV Screen"}, {}, "Pick Multi-View Screen"},
      {{"Views", "Multi-View Screen", "Select"}, {}, "Pick Multi-View Screen"},
      {{"Views", "Multi-View Screen", "Print"}, {"Print"}, ""},
      {{"Views", "Solve"}, {"SolveBtn"}, ""},
      {{"Views", "Reset Data"}, {"ResetBtn"}, ""},
      {{"Views", "Clear Screen"}, {"ClearBtn"}, ""},
      {{"&Model", "Select Model"}, {}, "Pick Model"},
      {{"&Model", "Solve"}, {"SolveBtn"}, ""},
      {{"Test", "Editor"}, {}, "Object Editor"},
      {{"Test", "Discussion Group"}, {"DiscussionGroup"}, ""},
      {{"Test", "Disc1"}, {"DiscussionGroup"}, ""},
      {{"Test", "Discuss1"}, {"Discuss1"}, ""},
      {{"Test", "New ToolBox"}, {"NewToolBox"}, ""},
      {{"Test", "Screen Capture"}, {"ScreenCapture"}, ""},
      {{"Test", "Update"}, {"Updater"}, ""},
      {{"&Help", "About"}, {"About"}, ""},
  };
  for (const Case& c : cases) {
    // Both logs start empty for each row, so a call left over from the row before cannot satisfy
    // or spoil this one.
    hooks.clear();
    // Cleared before the answer is queued. The modal window runs inside Click, so its answer has
    // to be waiting by then.
    ui_.Clear();
    // A modal window shows (its caption as the user reads it) and is left.
    if (!c.modal.empty()) ui_.AnswerModal(qx::mrCancel);
    Click(c.path);
    std::string where;
    for (const auto& p : c.path) where += p + " > ";
    EXPECT_EQ(hooks, c.hooks) << where;
    // The comparison is with a list of one caption, so a second modal window fails the row as
    // well.
    if (!c.modal.empty())
      EXPECT_EQ(Modals(), std::vector<std::string>{c.modal}) << where;
    else
      EXPECT_TRUE(Modals().empty()) << where;
  }
  // File > New and File > Exit end in the view bar's exit sequence.
  windows_.calls.clear();
  // The table's File > New row had already reached the view bar, so the list was emptied first and
  // two clicks must give exactly two entries. The recorder only notes the exit, so the windows
  // stay open for the clicks that follow.
  Click({"File", "New"});
  Click({"File", "Exit"});
  EXPECT_EQ(windows_.calls, (std::vector<std::string>{"ViewBarExit", "ViewBarExit"}));

  // The convergence and damping forms are the engine's own.
  Click({"Setup", "Convergence"});
  EXPECT_TRUE(eng::Cgt1Form()->Visible());
  Click({"&Model", "Eq Cgt"});
  EXPECT_TRUE(eng::CgtForm()->Visible());
  // Help and news reach the help window and the desktop.
  ui_.Clear();
  Click({"&Help", "News"});
  // The scripted interaction notes the page it is asked to open, so this compares the address and
  // needs no browser.
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kOpen), std::vector<std::string>{CurrentMainCommandHost().NewsPage()});
}

// "News" on a desktop where nothing opens web addresses (no browser on the
// path): the user is told, by the menu item and by the start button alike.
// Views > Multi-View Screen > Print prints the main window as the screen
// shows it: the views over it, windows of their own, are on its image where
// they stand.
TEST_F(MainCommands, TheMainWindowsPrintedImageHoldsTheViewsOverIt) {
  StartAndLoad();
  QWidget* view = nullptr;
  // Looks for a window large enough to be a view and lying wholly inside the main window, so that
  // its whole area falls within the image. Popups and tool tips are passed over. The loop does not
  // stop at a match, so the last one found is used.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != rtg_ && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
        w->width() > 100 && w->height() > 100 && rtg_->geometry().contains(w->geometry()))
      view = w;
  ASSERT_NE(view, nullptr) << "no view shows over the main window";
  const QImage image = MainWindowAsShown(*rtg_);
  // The main window drawn without the separate windows that stand over it, as the picture to
  // compare with.
  const QImage bare = rtg_->grab().toImage();
  // Equal sizes are required because the loop below reads both images at the same coordinates.
  ASSERT_EQ(image.size(), bare.size());
  // Turns the view's place on the screen into a place in the image by taking off the main window's
  // corner. With the main window at (100, 50), a view at (150, 120) is looked for at (50, 70).
  const QRect at = view->geometry().translated(-rtg_->geometry().topLeft());
  // Every fourth pixel is compared in both directions: a view of 120 by 120 gives 30 * 30 = 900
  // samples, of which more than 450 must differ. Half is enough because a view may share some
  // colours with the area beneath it.
  int differ = 0, total = 0;
  for (int y = at.top(); y <= at.bottom(); y += 4)
    for (int x = at.left(); x <= at.right(); x += 4, ++total) differ += image.pixel(x, y) != bare.pixel(x, y);
  EXPECT_GT(differ, total / 2) << "the printed image shows the main window's own area where a view stands";
}

TEST_F(MainCommands, NewsSaysSoWhenNoProgramOpensItsPage) {
  // The questions stay scripted; the page goes to the desktop's real opener.
  class DesktopOpener : public qx::ScriptedInteraction {
   public:
    // The scripted base only logs the target here and its answer is dropped. The desktop's own
    // result is returned, and that result is what decides whether the user is told.
    bool OpenDocument(const std::string& target) override {
      qx::ScriptedInteraction::OpenDocument(target);
      return qx::QtInteraction().OpenDocument(target);
    }
  } ui;
  StartAndLoad();
  // Swapped in after the start, so the program starts and loads under the fixture's own script.
  qx::SetInteraction(&ui);
  const std::filesystem::path empty = root_ / "nobrowser";
  std::filesystem::create_directories(empty);
  // The folder exists but holds nothing, so a search of the path finds no program that could open
  // the page.
  qx::testing::ScopedEnv path("PATH", empty.string());
  qx::testing::ScopedEnv browser("BROWSER", "");
  qx::testing::ScopedEnv defaultBrowser("DEFAULT_BROWSER", "");
  // The message ends with the page's address, so a user without a browser can still read where the
  // news is.
  const std::string said = kNewsNotOpenedMessage + CurrentMainCommandHost().NewsPage();
  Click({"&Help", "News"});
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kOpen), std::vector<std::string>{CurrentMainCommandHost().NewsPage()});
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage), std::vector<std::string>{said});
  // Emptied so that the message checked next can only come from the button.
  ui.Clear();
  rtg_->Panel4->SetVisible(true);  // the start buttons, as a failed start shows them
  rtg_->Panel4->raise();
  // A real mouse event at the middle of the button, so the button's own click handling is tested
  // and not just the command behind it.
  QTest::mouseClick(rtg_->NewsButton, Qt::LeftButton, {}, rtg_->NewsButton->rect().center());
  EXPECT_EQ(ui.Texts(qx::ScriptedInteraction::kMessage), std::vector<std::string>{said});
  // ui is local to this test; the fixture's interaction has to be back before it goes out of scope
  // and TearDown runs.
  qx::SetInteraction(&ui_);
}

// The discussion-board windows and the updater live with the documents:
// the program's commands reach them through the hooks the entry point sets.
TEST_F(MainCommands, CommunicationCommandsReachTheWindowsTheEntryPointGives) {
  StartAndLoad();
  std::vector<std::string> opened;
  // These hooks are global function objects, and the lambdas hold opened by reference. No
  // recording host is set in this test, so the menu clicks run the program's own commands, which
  // end in these hooks.
  DiscussionWizardWindow = [&] { opened.push_back("wizard"); };
  CentreFromWizardWindow = [&] { opened.push_back("centre from wizard"); };
  CommunicationsWindow = [&] { opened.push_back("centre"); };
  UpdaterWindow = [&] { opened.push_back("updater"); };
  DiscussionGroupWindow = [&](const std::string& board, const std::string& group, const std::string& page,
                              const std::string& title) {
    opened.push_back("centre " + board + "|" + group + "|" + page + "|" + title);
  };
  Click({"Test", "Discussion Group"});
  Click({"Test", "Disc1"});
  Click({"Test", "Discuss1"});
  Click({"Test", "Update"});
  // The view bar's way to the windows, called on its host. It must open the centre without a board
  // or group, noted as plain "centre".
  WiredViewBarHost().ShowCommunications();
  // The tool box's services, as the program installs them with the tool box.
  TToolBoxServices services;
  SetShellServicesHost(&services);
  // The text after CMD: is split at &&&& into the command, the board and the group, and the blanks
  // round each part are dropped: " Macro Group " arrives as "Macro Group". The page and the title
  // come from the other two arguments and reach the hook unchanged.
  ToolBoxForm()->Box().RunLinkCommand("CMD:DISCUSSION GROUP &&&& 127.0.0.1/cgi-bin/board.cgi &&&& Macro Group ",
                                      "file:///models/macro/index.htm", "Macro");
  // The order is that of the calls above. "wizard" stands twice because "Discussion Group" and
  // "Disc1" lead to the same window.
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "wizard", "wizard", "centre from wizard", "updater", "centre",
                        "centre 127.0.0.1/cgi-bin/board.cgi|Macro Group|file:///models/macro/index.htm|Macro"}));
  // Emptied before opened goes out of scope, since the lambdas refer to it.
  DiscussionWizardWindow = CentreFromWizardWindow = CommunicationsWindow = UpdaterWindow = nullptr;
  DiscussionGroupWindow = nullptr;
  // services is a local object, so the program must not keep its address after the test.
  SetShellServicesHost(nullptr);
}

TEST_F(MainCommands, MessagesOfTheTestAndViewItems) {
  StartAndLoad();
  ui_.Clear();
  // Sends the multi-view screen commands down their path for having no screen.
  eng::CurrentScreen = nullptr;
  Click({"Views", "Single Views", "Create New", "Spreadsheet"});
  Click({"Test", "Monte Carlo Global"});
  Click({"Views", "Multi-View Screen", "Add Existing View", "Time View"});
  Click({"Views", "Multi-View Screen", "Create New View", "XY View"});
  Click({"Views", "Multi-View Screen", "Specify"});
  Click({"Views", "Multi-View Screen", "Copy Info", "Copy Graphics to Clipboard"});
  Click({"Test", "Model Directory"});
  // One message for each click, in click order. The first two items are not enabled, the next two
  // need a screen, Specify has a message of its own, and "Model Directory" shows the directory
  // itself.
  EXPECT_EQ(Messages(), (std::vector<std::string>{kNotEnabledMessage, kNotEnabledMessage, kNoScreenMessage,
                                                  kNoScreenMessage, kNoScreenToSpecifyMessage, CopyGraphicsMessage(),
                                                  eng::ModelDirectory}));
  EXPECT_EQ(CopyGraphicsMessage(),
            "Under development.\nUse the \"Print Screen\" key\nto copy the entire screen to the clipboard.");
  // A screen command without a screen made nothing.
  EXPECT_EQ(eng::ObjectsOfType(OT::XYView).size(), 1u);

  ui_.Clear();
  // A screen made straight in the registry and set as current. No window for it is needed by the
  // commands below.
  eng::BasicObject* screen = eng::NewObject(OT::Screen);
  screen->ShortName = "Board";
  eng::CurrentScreen = screen;
  Click({"Test", "Current Selections"});
  // Project, screen and model are named in this order, joined by " || ".
  EXPECT_EQ(Messages(), std::vector<std::string>{eng::CurrentProject.Base()->ShortName + " || Board || " +
                                                 eng::CurrentModel.Base()->ShortName});
  // With a screen: a new view made, then placed through the picker.
  ui_.Clear();
  // Queued before the click, because the picker opens while the command is still running.
  ui_.AnswerModal(qx::mrCancel);
  Click({"Views", "Multi-View Screen", "Create New View", "Web Browser"});
  EXPECT_EQ(Modals(), std::vector<std::string>{"Pick Document"});
  // Cancelling the picker does not undo the creation: the new document is still there as the last
  // of its type, with the subtype of a web browser view.
  EXPECT_EQ(eng::ObjectsOfType(OT::Document).back()->Subtype, 1);
}

TEST_F(MainCommands, CreateNewViewsJoinTheProject) {
  StartAndLoad();
  // Counted beforehand because the sample application may bring time views of its own.
  const size_t timeViews = eng::ObjectsOfType(OT::TimeView).size();
  Click({"Views", "Single Views", "Create New", "Time View"});
  EXPECT_EQ(eng::ObjectsOfType(OT::TimeView).size(), timeViews + 1);
  // Menu captions with the Subtype that the new document must carry. New objects join at the end
  // of their type's list, so back() is the one just made.
  const std::pair<const char*, std::int32_t> docs[] = {{"Web Browser", 1}, {"DezoruReveza", 4}, {"VerazUroru", 5}};
  for (const auto& [caption, mode] : docs) {
    Click({"Views", "Single Views", "Create New", caption});
    // back() on an empty list is undefined, so the test stops here if nothing was made.
    ASSERT_FALSE(eng::ObjectsOfType(OT::Document).empty());
    EXPECT_EQ(eng::ObjectsOfType(OT::Document).back()->Subtype, mode) << caption;
  }
}

// Escape in the editor of a new XY view, before any series is picked,
// cancels it: no view is made and no button joins the view bar.
TEST_F(MainCommands, EscapeInANewXYViewsEditorMakesNoView) {
  StartAndLoad();
  // Buttons and views are counted apart, so a button left behind without a view, or a view without
  // a button, is noticed too.
  const int buttons = eng::IconsForm()->ButtonCount();
  const size_t xyViews = eng::ObjectsOfType(OT::XYView).size();
  ui_.Clear();
  // The callback receives the editor while it is open and types Escape into it, so the editor's
  // own key handling takes part in the test.
  ui_.AnswerModal(qx::mrCancel, [](qx::TForm& editor) { QTest::keyClick(&editor, Qt::Key_Escape); });
  Click({"Views", "Single Views", "Create New", "XY View"});
  EXPECT_EQ(Modals().size(), 1u);
  EXPECT_EQ(eng::IconsForm()->ButtonCount(), buttons);
  EXPECT_EQ(eng::ObjectsOfType(OT::XYView).size(), xyViews);
}

TEST_F(MainCommands, SelectModelMakesThePickedModelCurrent) {
  StartAndLoad();
  eng::BasicObject* model = eng::CurrentModel.Base();
  // Cleared so that only the picker can bring the model back. Otherwise the last check would hold
  // even if the pick had no effect.
  eng::CurrentModel = nullptr;
  // The row is chosen by its caption while the picker is open; the answer mrOk then accepts the
  // selection.
  ui_.AnswerModal(qx::mrOk, [](qx::TForm&) {
    eng::TPickobjForm* f = eng::PickobjForm();
    for (int r = 0; r < f->List->Count(); ++r)
      if (f->List->Caption(r) == "Macro") f->List->SetSelected(r, true);
  });
  Click({"&Model", "Select Model"});
  EXPECT_EQ(eng::CurrentModel.Base(), model);
}

TEST_F(MainCommands, OpenThenSaveRoundTripsTheModelFile) {
  // A copy of the application elsewhere, opened through File > Open.
  const fs::path other = root_ / "other";
  fs::create_directories(other);
  // The copy's name has a capital M, unlike the sample's. The name "Macro" expected below can
  // therefore only come from the file picked in the dialog.
  fs::copy_file(models_ / "macro.QX1", other / "Macro.QX1");
  ASSERT_TRUE(StartProgram((root_ / "Prog" / "quorlix").string(), {"@" + other.string()}));
  SetShellWindowsHost(&windows_);
  rtg_ = RtgForm();
  eng::FileList = {"QX"};
  // Queued first, because the file dialog is answered inside Open1Click.
  ui_.AnswerFile(true, (other / "Macro.QX1").string());
  Open1Click();
  EXPECT_EQ(ui_.asked().back().text, "Search for Quorlix Files");
  // The folder of the picked file, kept with a slash at its end, while ModelFileName holds the
  // name without its extension.
  EXPECT_EQ(eng::ModelDirectory, other.string() + "/");
  EXPECT_EQ(eng::ModelFileName, "Macro");
  EXPECT_EQ(StartMode, smLoad);
  EXPECT_FALSE(ArchiveMode);
  // Open only sets the directory, name and start mode and starts this timer; the model is read
  // when the timer fires. Without the timer, advancing the timers below would load nothing.
  ASSERT_TRUE(rtg_->Timer2->Enabled());
  qx::TTimer::AdvanceTimers(1000);
  ASSERT_TRUE(eng::ProjectStarted);
  ASSERT_NE(eng::FindObject("Y", OT::Variable), nullptr);

  // Change the model and save through the menu.
  eng::BasicObject* g = eng::FindObject("G", OT::Variable);
  g->HelpTopic2 = "Spending of every level of government";
  eng::BasicObject* first = eng::FindObject("Y", OT::Variable);
  // G now comes before Y. The file thus has two changes to carry, a text and an order, and both
  // are looked for after reading it back.
  ASSERT_TRUE(MoveObjectBefore(g, first));
  // Starts from a different mode, so the 2 found after the click was set by the save.
  eng::ModelOutputMode = 1;
  Click({"File", "Save"});
  EXPECT_EQ(eng::ModelFileName, "Macro");
  EXPECT_EQ(eng::ModelOutputMode, 2);
  EXPECT_TRUE(fs::exists(other / "Macro.QX2"));
  // Kept from before the reload, to compare with the bytes made from the reloaded model at the
  // end.
  const std::string saved = Slurp(other / "Macro.QX1");
  EXPECT_NE(saved.find("Spending of every level of government"), std::string::npos);

  // Read back: the change and the new order are there.
  eng::LoadModel();
  std::vector<std::string> names;
  for (eng::BasicObject* o : eng::ObjectsOfType(OT::Variable)) names.push_back(o->ShortName);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "G");
  // G is looked up by name again, since g was fetched before the reload.
  EXPECT_EQ(eng::FindObject("G", OT::Variable)->HelpTopic2, "Spending of every level of government");
  // Writing the model that was just read gives the same file, byte for byte.
  EXPECT_EQ(eng::ModelFileBytes(), saved);
}

TEST_F(MainCommands, OpenRefusesOtherFileTypesAndLoadsNothing) {
  ASSERT_TRUE(StartProgram((root_ / "Prog" / "quorlix").string(), {"@" + models_.string()}));
  SetShellWindowsHost(&windows_);
  rtg_ = RtgForm();
  // Stopped so that a running timer seen later can only have been started by Open1Click.
  rtg_->Timer2->SetEnabled(false);
  const std::string before = eng::ModelDirectory;
  // This test writes neither this file nor the archive named below: Open judges the picked name by
  // its type, and reading would come only with the timer.
  ui_.AnswerFile(true, (root_ / "notes.txt").string());
  Open1Click();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Quorlix does not open files of type .txt"});
  EXPECT_FALSE(rtg_->Timer2->Enabled());
  EXPECT_EQ(eng::ModelDirectory, before);
  // A project archive sets the archive fields.
  ui_.AnswerFile(true, (root_ / "pack" / "Macro+2.qx0").string());
  Open1Click();
  EXPECT_TRUE(ArchiveMode);
  // The archive keeps its full file name with the extension, while its folder goes into
  // ModelDirectory as for a model file.
  EXPECT_EQ(eng::ArcFileName, "Macro+2.qx0");
  EXPECT_EQ(eng::ProjectNumber, eng::ProjectNumberOf("Macro+2.qx0"));
  EXPECT_EQ(eng::ModelDirectory, (root_ / "pack").string() + "/");
  EXPECT_TRUE(rtg_->Timer2->Enabled());
  // Keeps the archive from being loaded, and lets the cancelled dialog below show that it leaves
  // the timer off.
  rtg_->Timer2->SetEnabled(false);
  // A cancelled dialog changes nothing.
  ui_.AnswerFile(false);
  Open1Click();
  EXPECT_FALSE(rtg_->Timer2->Enabled());
}

TEST_F(MainCommands, CascadeAndTilePlaceTheChildWindows) {
  ASSERT_TRUE(StartProgram((root_ / "Prog" / "quorlix").string(), {"@" + models_.string()}));
  SetShellWindowsHost(&windows_);
  rtg_ = RtgForm();
  // No load may run here, as it could bring windows of its own among the children.
  rtg_->Timer2->SetEnabled(false);
  rtg_->SetBounds(0, 0, 900, 700);
  rtg_->Show();
  std::vector<qx::TForm*> children;
  for (int i = 0; i < 5; ++i) {
    auto* f = new qx::TForm(qx::fsMDIChild);
    f->SetCaption("child " + std::to_string(i));
    // All children start at the same place and size, so any difference found later comes from
    // Cascade or Tile.
    f->SetBounds(300, 300, 200, 150);
    f->Show();
    children.push_back(f);
  }
  // Lets the show events be handled before the windows are placed.
  qx::ProcessMessagesNow();
  CascadeChildren(*rtg_);
  // Each child stands 22 further right and down than the one before: (0, 0), (22, 22), (44, 44).
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(children[static_cast<size_t>(i)]->Left(), 22 * i);
    EXPECT_EQ(children[static_cast<size_t>(i)]->Top(), 22 * i);
  }
  TileChildren(*rtg_, 801, 601);
  // The area of 801 by 601 is cut into four quarters with whole-number division, giving 400 by
  // 300. They are filled left to right and then down, and the fifth child starts again at the
  // first quarter.
  const TTileRect expected[] = {{0, 0, 400, 300}, {400, 0, 400, 300}, {0, 300, 400, 300}, {400, 300, 400, 300},
                                {0, 0, 400, 300}};
  for (size_t i = 0; i < 5; ++i) {
    const qx::TForm* f = children[i];
    EXPECT_EQ((TTileRect{f->Left(), f->Top(), f->Width(), f->Height()}), expected[i]) << i;
  }
  // Index 1 is the upper right quarter: half of 1000 across, at the top, 500 wide and 250 high.
  EXPECT_EQ(TileRectOf(1, 1000, 500), (TTileRect{500, 0, 500, 250}));
  // The test made the children with new and deletes them itself, before TearDown closes the
  // program's windows.
  for (qx::TForm* f : children) delete f;
}

}  // namespace

namespace {

TEST_F(MainCommands, AFailedSaveIsReportedAndLeavesTheFileAsItWas) {
  StartAndLoad();
  const std::string before = Slurp(models_ / "macro.QX1");
  eng::FindObject("G", OT::Variable)->HelpTopic2 = "changed";
  // Leaves half of the bytes at the path it is given and then throws, like a disk that fills up
  // during the write. The stream is a temporary, closed at the end of its statement, so the half
  // file is really on the disk when the exception leaves.
  eng::SetSaveFileWriter([](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    throw std::runtime_error("disk full");
  });
  ui_.Clear();
  Click({"File", "Save"});
  // The normal writer returns before the first ASSERT, which could end the test and leave the
  // failing one in place.
  eng::SetSaveFileWriter(nullptr);
  ASSERT_EQ(Messages().size(), 1u);
  // rfind with position 0 tries only the start of the text, so this asks whether the message
  // begins with these words; the reason that follows is left open.
  EXPECT_EQ(Messages().front().rfind("The model file was not saved: ", 0), 0u) << Messages().front();
  EXPECT_EQ(Slurp(models_ / "macro.QX1"), before);
  EXPECT_EQ(eng::ModelFileName, "macro");
}

TEST_F(MainCommands, TracerItemsSetTheDestinationAndRecordIt) {
  StartAndLoad();
  Click({"Test", "Tracer", "Both"});
  // "Both" gives a list that starts with the viewer; what comes after the comma is not fixed here.
  EXPECT_EQ(TracerDestination.rfind("Viewer,", 0), 0u);
  // Read from the disk straight after the click, so the choice must be recorded at once and not
  // when the program closes.
  const std::string ini = Slurp(IniFileName());
  EXPECT_NE(ini.find("Tracer=" + TracerDestination), std::string::npos);
  Click({"Test", "Tracer", "Viewer"});
  EXPECT_EQ(TracerDestination, "Viewer");
  EXPECT_NE(Slurp(IniFileName()).find("Tracer=Viewer"), std::string::npos);
}

}  // namespace
