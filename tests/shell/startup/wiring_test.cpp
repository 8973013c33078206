// The whole program started offscreen on the sample model application, the
// way its entry point starts it, with the windows of every part wired
// together: the deferred start loads the model with its views, the view bar
// opens them, a command link of the sample's page reruns the model, and the
// exit writes the settings.

#include <gtest/gtest.h>

#include <QTest>

#include <QGuiApplication>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>

#include <filesystem>
#include <fstream>
#include <functional>
#include <cerrno>
#include <optional>
#include <unistd.h>

#include "controls/button_3d.h"
#include "engine/basic_object.h"
#include "engine/engine_host.h"
#include "engine/engine_state.h"
#include "engine/forms/lists_window.h"
#include "engine/forms/project_editor.h"
#include "engine/forms/project_manager.h"
#include "engine/forms/view_bar.h"
#include "engine/lists_tree.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "engine/variable.h"
#include "platform/core/file_replacement.h"
#include "platform/ui/application.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/timer.h"
#include "shell/dialogs/closing_screen.h"
#include "shell/main_window/busy_marker.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/startup/program_start.h"
#include "shell/startup/startup.h"
#include "shell/startup/wiring.h"
#include "shell/toolbox/solution_log.h"
#include "shell/toolbox/toolbox.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/screen_location_dialog.h"
#include "shell/views/time/time_graph_window.h"
#include "shell/views/time/time_view.h"
#include "shell/views/time/time_view_object.h"
#include "shell/views/view_base.h"
#include "shell/views/view_window_base.h"
#include "shell/views/xy/xy_graph_window.h"
#include "tests/common/file_text.h"
#include "tests/common/radio_group_items.h"
#include "tests/common/scoped_env.h"
#include "tests/common/widget_clicks.h"

namespace fs = std::filesystem;
namespace eng = qx::engine;
using namespace qx::shell;

namespace {

using qx::testing::Slurp;

// Pixels of the picture that differ from its top left corner (the plot's
// background).
int InkedPixels(const QImage& img) {
  if (img.isNull()) return 0;
  const QRgb back = img.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != back) ++n;
  return n;
}

// The program installed in <tmp>/Prog with its settings in <tmp>/cfg, the
// sample application copied to <tmp>/models/macro, started and loaded.
class WiredProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qx_wiring_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    prog_ = root_ / "Prog";
    models_ = root_ / "models" / "macro";
    fs::create_directories(prog_);
    fs::create_directories(root_ / "cfg");
    fs::create_directories(models_);
    fs::copy(fs::path(QX_SOURCE_DIR) / "models" / "macro", models_, fs::copy_options::recursive);
    configDir_.emplace("QX_CONFIG_DIR", (root_ / "cfg").string());
    eng::ResetEngineState();
    eng::ResetViewBarSettings();
    ResetStartupState();
    ProgramEngineHost().HaltOnFatalError = false;
    qx::TTimer::SetManualTicking(true);
    qx::SetInteraction(&ui_);
  }

  void TearDown() override {
    if (TRtgForm* rtg = RtgForm()) {
      if (!ShutDownDone()) {
        eng::ExpRunning = false;
        ShutDown();
      }
      delete rtg;
    }
    delete Status1Form();
    SetShellWindowsHost(nullptr);
    eng::SetViewBarHost(nullptr);
    qx::SetInteraction(nullptr);
    qx::TTimer::SetManualTicking(false);
    eng::SetHost(nullptr);
    eng::ResetEngineState();
    eng::ResetViewBarSettings();
    ResetStartupState();
    configDir_.reset();
    fs::remove_all(root_);
  }

  // Starts the program as its entry point does, shows the main window and
  // fires the deferred start.
  void StartAndLoad() {
    ASSERT_TRUE(StartProgram((prog_ / "quorlix").string(), {(models_ / "macro.QX1").string(), "+macro"}));
    ASSERT_NE(RtgForm(), nullptr);
    RtgForm()->Show();
    ASSERT_TRUE(RtgForm()->Timer2->Enabled());
    qx::TTimer::AdvanceTimers(1000);
    qx::ProcessMessagesNow();
  }

  static eng::TIconButton* ButtonFor(const std::string& name) {
    for (eng::TIconButton* b : eng::IconsForm()->Buttons())
      if (b->ListObject1 != nullptr && b->ListObject1->Item != nullptr && b->ListObject1->Item->ShortName == name)
        return b;
    return nullptr;
  }

  // Whether the window's middle lies inside the main window.
  static bool OverMainWindow(const TViewForm& w) {
    const TRtgForm* rtg = RtgForm();
    const QRect main(rtg->Left(), rtg->Top(), rtg->Width(), rtg->Height());
    return main.contains(w.Left() + w.Width() / 2, w.Top() + w.Height() / 2);
  }

  static eng::VariableObjectX* Var(const char* name) {
    return static_cast<eng::VariableObjectX*>(eng::FindObject(name, eng::ObjectType::Variable));
  }

  fs::path root_, prog_, models_;
  std::optional<qx::testing::ScopedEnv> configDir_;
  qx::ScriptedInteraction ui_;

 public:
  void Start() { StartAndLoad(); }
  // The settings file the program reads at its start (in its settings folder).
  fs::path Ini() const { return root_ / "cfg" / "quorlix.INI"; }
  qx::ScriptedInteraction& Ui() { return ui_; }
};

}  // namespace

TEST_F(WiredProgram, SampleStartsWithItsViewsViewBarAndToolBox) {
  StartAndLoad();

  // The model came in with its views: the time-view records were read into
  // the class with windows, not skipped.
  auto* graph = dynamic_cast<TGraphObject*>(eng::FindObject("Income and Spending", eng::ObjectType::TimeView));
  auto* grid = dynamic_cast<TGraphObject*>(eng::FindObject("National Accounts", eng::ObjectType::TimeView));
  ASSERT_NE(graph, nullptr);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(graph->Subtype, 1);
  EXPECT_EQ(grid->Subtype, 2);
  EXPECT_NE(dynamic_cast<XYGraphObject*>(eng::FindObject("Income-Consumption Path", eng::ObjectType::XYView)),
            nullptr);

  // The project is set up and started.
  ASSERT_TRUE(eng::CurrentProject);
  EXPECT_EQ(eng::CurrentProject.Base()->ShortName, "Multiplier-Accelerator");
  EXPECT_TRUE(eng::ProjectStarted);
  EXPECT_FALSE(eng::ExpRunning);

  // The view bar shows one button per view of the project, beside the tool
  // box button.
  ASSERT_TRUE(eng::IconsFormExists());
  EXPECT_TRUE(eng::IconsForm()->Visible());
  for (const char* name : {"Income and Spending", "National Accounts", "Cycle Screen"}) {
    eng::TIconButton* b = ButtonFor(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(b->isVisible()) << name;
  }
  bool toolBoxButton = false;
  for (eng::TIconButton* b : eng::IconsForm()->Buttons()) toolBoxButton = toolBoxButton || b->Kind == 11;
  EXPECT_TRUE(toolBoxButton);

  // The tool box exists (hidden until the user asks for it, as a new one is).
  EXPECT_TRUE(ToolBoxFormExists());

  // The preloaded time graph opened over the main window's view area and
  // drew its series; the grid, not preloaded, has no window yet.
  TViewForm* window = graph->Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(OverMainWindow(*window));
  EXPECT_EQ(grid->Window(), nullptr);
  EXPECT_GT(InkedPixels(graph->Form1->Box1->Picture()), 200);
}

TEST_F(WiredProgram, ViewBarButtonOpensTheTimeGraphAsAChildThatDrawsItsSeries) {
  StartAndLoad();
  auto* graph = dynamic_cast<TGraphObject*>(eng::FindObject("Income and Spending", eng::ObjectType::TimeView));
  ASSERT_NE(graph, nullptr);
  eng::TIconButton* button = ButtonFor("Income and Spending");
  ASSERT_NE(button, nullptr);

  // Closed by the user, the window goes; the button makes a new one.
  ASSERT_NE(graph->Window(), nullptr);
  graph->Window()->Close();
  qx::ProcessMessagesNow();
  ASSERT_EQ(graph->Window(), nullptr);

  eng::IconsForm()->ClickButton(button);
  qx::ProcessMessagesNow();
  TViewForm* window = graph->Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // The project's entry gives the window its style: a normal window (not a
  // child of the main window) over the main window's view area.
  EXPECT_EQ(graph->FormStyle, 0);
  EXPECT_FALSE(window->ChildOfMain());
  EXPECT_TRUE(OverMainWindow(*window));

  // The series are drawn at the placement the project gives the view.
  EXPECT_GT(InkedPixels(graph->Form1->Box1->Picture()), 200);
  double left = 0, top = 0, right = 0, bottom = 0;
  graph->GetSize(left, top, right, bottom);
  EXPECT_NEAR(left, 0.0, 0.02);
  EXPECT_NEAR(top, 0.0, 0.02);
  EXPECT_NEAR(right, 0.6, 0.02);
  EXPECT_NEAR(bottom, 0.55, 0.02);

  // A second click brings the same window forward instead of a new one.
  eng::IconsForm()->ClickButton(button);
  qx::ProcessMessagesNow();
  EXPECT_EQ(graph->Window(), window);

  // The data grid's button opens the grid inside the main window too.
  auto* grid = dynamic_cast<TGraphObject*>(eng::FindObject("National Accounts", eng::ObjectType::TimeView));
  ASSERT_NE(grid, nullptr);
  eng::IconsForm()->ClickButton(ButtonFor("National Accounts"));
  qx::ProcessMessagesNow();
  ASSERT_NE(grid->Window(), nullptr);
  EXPECT_TRUE(grid->Window()->isVisible());
  EXPECT_TRUE(OverMainWindow(*grid->Window()));
}

// Each view's button brings its open window forward as the active window,
// whatever kind of view it shows: clicked in turn, the time graph's and the
// XY graph's buttons each make their own window the active one again.
TEST_F(WiredProgram, ViewButtonsBringTheirOpenWindowsForwardWhateverTheKindOfView) {
  {
    std::string text = Slurp(models_ / "macro.QX1");
    const std::size_t sketch = text.find("Sketch\r\n  0.000000", text.find("PROJECT\r\n"));
    ASSERT_NE(sketch, std::string::npos) << "the sample's project lists no sketch";
    text.insert(text.find("\r\n\r\n", sketch) + 2,
                "Income-Consumption Path\r\n  0.350000  0.150000  0.850000  0.600000\r\n");
    std::ofstream(models_ / "macro.QX1", std::ios::binary) << text;
  }
  StartAndLoad();
  auto* graph = dynamic_cast<TGraphObject*>(eng::FindObject("Income and Spending", eng::ObjectType::TimeView));
  auto* path = dynamic_cast<XYGraphObject*>(eng::FindObject("Income-Consumption Path", eng::ObjectType::XYView));
  ASSERT_TRUE(graph != nullptr && path != nullptr);
  ASSERT_NE(ButtonFor("Income-Consumption Path"), nullptr) << "the XY view has no button on the view bar";
  struct Click {
    const char* view;
    std::function<QWidget*()> window;
  };
  const std::vector<Click> clicks{
      {"Income-Consumption Path", [path] { return static_cast<QWidget*>(path->Form1.data()); }},
      {"Income and Spending", [graph] { return static_cast<QWidget*>(graph->Window()); }},
      {"Income-Consumption Path", [path] { return static_cast<QWidget*>(path->Form1.data()); }},
      {"Income and Spending", [graph] { return static_cast<QWidget*>(graph->Window()); }},
  };
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    SCOPED_TRACE(std::string(clicks[i].view) + ", click " + std::to_string(i + 1));
    eng::IconsForm()->ClickButton(ButtonFor(clicks[i].view));
    qx::ProcessMessagesNow();
    QWidget* w = clicks[i].window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), w->window());
  }
}

TEST_F(WiredProgram, CommandLinkOfTheSamplePageRerunsTheModelAndRedraws) {
  StartAndLoad();
  auto* graph = dynamic_cast<TGraphObject*>(eng::FindObject("Income and Spending", eng::ObjectType::TimeView));
  ASSERT_NE(graph, nullptr);
  ASSERT_NE(graph->Window(), nullptr);
  eng::VariableObjectX* y = Var("Y");
  ASSERT_NE(y, nullptr);
  const std::int32_t last = eng::Nobs < 30 ? eng::Nobs : 30;
  const double yBefore = y->ValueAt(last);
  const QImage before = graph->Form1->Box1->Picture().copy();

  // The link as the sample's index page carries it.
  const std::string page = Slurp(models_ / "index.htm");
  const std::size_t at = page.find("\"EXP:Spending_Shock\"");
  ASSERT_NE(at, std::string::npos) << "the sample's page links the shock";
  ASSERT_TRUE(ToolBoxForm()->Box().RunLinkCommand("EXP:Spending_Shock", "index.htm", "Macro"));
  qx::ProcessMessagesNow();

  EXPECT_TRUE(ui_.Texts(qx::ScriptedInteraction::kMessage).empty());
  EXPECT_FALSE(eng::ExpRunning);
  EXPECT_NE(y->ValueAt(last), yBefore) << "the spending shock moves income";
  EXPECT_NE(graph->Form1->Box1->Picture(), before) << "the graph was redrawn";
}

TEST_F(WiredProgram, ExitThroughTheViewBarWritesTheSettings) {
  StartAndLoad();
  const fs::path ini = IniFileName();
  ASSERT_FALSE(ini.empty());
  fs::remove(ini);

  // The exit passes the closing screen, whose credits scroll through; its
  // "Exit" ends them and the program shuts down.
  bool closing = false;
  ui_.AnswerModal(0, [&closing](qx::TForm& f) {
    auto* screen = dynamic_cast<TCloseForm*>(&f);
    ASSERT_NE(screen, nullptr);
    closing = true;
    qx::TTimer::AdvanceTimers(600);
    EXPECT_TRUE(screen->Marquee->Active());
    QTest::mouseClick(screen->BvButton1, Qt::LeftButton, {}, screen->BvButton1->rect().center());
    qx::TTimer::AdvanceTimers(100);
  });
  eng::IconsForm()->ExitButtonClick(nullptr);
  qx::ProcessMessagesNow();

  EXPECT_TRUE(closing);
  EXPECT_TRUE(ShutDownDone());
  ASSERT_TRUE(fs::exists(ini)) << ini;
  const std::string text = Slurp(ini);
  EXPECT_NE(text.find("[Setup]"), std::string::npos);
  EXPECT_NE(text.find("ViewBar="), std::string::npos);
  EXPECT_NE(text.find("[LastOpen]"), std::string::npos);
  EXPECT_NE(text.find("LastFile1="), std::string::npos);
}

// The tool box docked by its own menu (its item chosen with the mouse) keeps
// that place for the next start: leaving by the view bar's Exit writes the
// tool box's docking as "ToolBar", though the run's view area kept its
// height meanwhile (the settings' value stayed); so does a tool box made to
// float again.
void ExitAfterTheToolBoxsMenu(WiredProgram& test, int startMode, const std::string& item, int mode) {
  std::ofstream(test.Ini(), std::ios::binary) << "[Setup]\r\nToolBar=" << startMode << "\r\n";
  test.Start();
  ASSERT_EQ(fs::path(IniFileName()), test.Ini());
  ASSERT_EQ(SetupSettings.ToolBar, startMode);
  // (The run's tool box outlives a test: it starts where the settings put it.)
  TToolBoxForm* box = ToolBoxForm();
  box->SetDockMode(startMode);
  box->show();
  box->PopupMenu1->Popup(box->x() + 10, box->y() + 10);
  qx::ProcessMessagesNow();
  QMenu* popup = box->PopupMenu1->Menu();
  ASSERT_TRUE(popup->isVisible());
  QAction* chosen = nullptr;
  for (QAction* a : popup->actions())
    if (a->text() == QString::fromStdString(item)) chosen = a;
  ASSERT_NE(chosen, nullptr);
  qx::testing::ClickAt(popup, popup->actionGeometry(chosen).center());
  qx::ProcessMessagesNow();
  ASSERT_EQ(box->Box().DockMode, mode);
  EXPECT_EQ(SetupSettings.ToolBar, startMode) << "the run's view area changed with the tool box's menu";

  bool closing = false;
  test.Ui().AnswerModal(0, [&closing](qx::TForm& f) {
    auto* screen = dynamic_cast<TCloseForm*>(&f);
    ASSERT_NE(screen, nullptr);
    closing = true;
    QTest::mouseClick(screen->BvButton1, Qt::LeftButton, {}, screen->BvButton1->rect().center());
    qx::TTimer::AdvanceTimers(100);
  });
  eng::IconsForm()->ExitButtonClick(nullptr);
  qx::ProcessMessagesNow();
  ASSERT_TRUE(closing);
  ASSERT_TRUE(ShutDownDone());
  const std::string text = Slurp(IniFileName());
  EXPECT_NE(text.find("ToolBar=" + std::to_string(mode) + "\r\n"), std::string::npos) << text;
}

TEST_F(WiredProgram, ExitWritesTheDockingTheToolBoxsOwnMenuGaveIt) {
  ExitAfterTheToolBoxsMenu(*this, 2, "Docked to Screen Bottom", 1);
}

TEST_F(WiredProgram, ExitWritesTheFloatingTheToolBoxsOwnMenuGaveIt) {
  ExitAfterTheToolBoxsMenu(*this, 0, "Floating", 2);
}

// The settings folder refuses new files (a read-only folder): the user who
// leaves by the view bar's Exit button is told once, before the closing
// screen, that the settings were not saved, with the settings file and the
// reason; the program still ends, and the old settings file stays whole.
TEST_F(WiredProgram, ExitWithAnUnwritableSettingsFolderSaysSoOnce) {
  StartAndLoad();
  const fs::path ini = IniFileName();
  const std::string old = "[Setup]\r\nScreenW=800\r\n";
  std::ofstream(ini, std::ios::binary) << old;
  const std::string folder = (root_ / "cfg").string();
  struct Refused {
    qx::FileWriteFault before;
    ~Refused() { qx::SetFileWriteFault(std::move(before)); }
  } refused{qx::SetFileWriteFault([folder](qx::FileWriteStep step, const std::string& name) {
    return step == qx::FileWriteStep::Create && name.rfind(folder, 0) == 0 ? EACCES : 0;
  })};

  bool closing = false;
  ui_.AnswerModal(0, [&](qx::TForm& f) {
    auto* screen = dynamic_cast<TCloseForm*>(&f);
    ASSERT_NE(screen, nullptr);
    closing = true;
    EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kMessage).size(), 1u) << "told before the closing screen";
    QTest::mouseClick(screen->BvButton1, Qt::LeftButton, {}, screen->BvButton1->rect().center());
    qx::TTimer::AdvanceTimers(100);
  });
  qx::testing::ClickOn(eng::IconsForm()->ExitButton);
  qx::ProcessMessagesNow();

  EXPECT_TRUE(closing);
  EXPECT_TRUE(ShutDownDone());
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kMessage),
            (std::vector<std::string>{"The settings were not saved.\nUnable to write to " + ini.string() +
                                      ". Permission denied"}));
  EXPECT_EQ(Slurp(ini), old);
}

TEST_F(WiredProgram, ScreenButtonLaysOutTheScreenInsideTheMainWindow) {
  StartAndLoad();
  eng::TIconButton* button = ButtonFor("Cycle Screen");
  ASSERT_NE(button, nullptr);
  auto* path = dynamic_cast<XYGraphObject*>(eng::FindObject("Income-Consumption Path", eng::ObjectType::XYView));
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(path->Form1.data(), nullptr);

  eng::IconsForm()->ClickButton(button);
  qx::ProcessMessagesNow();

  ASSERT_TRUE(eng::CurrentScreen);
  EXPECT_EQ(eng::CurrentScreen.Base()->ShortName, "Cycle Screen");
  EXPECT_EQ(RtgForm()->Caption(), "Cycle Screen");
  // The XY view, which had no window, opens inside the main window.
  ASSERT_NE(path->Form1.data(), nullptr);
  EXPECT_TRUE(path->Form1->ChildOfMain());
  EXPECT_TRUE(path->Form1->isVisible());
  EXPECT_EQ(path->FormStyle, 1);

  // A second click on the shown screen only brings the main window forward.
  eng::IconsForm()->ClickButton(button);
  qx::ProcessMessagesNow();
  EXPECT_EQ(eng::CurrentScreen.Base()->ShortName, "Cycle Screen");
  EXPECT_NE(path->Form1.data(), nullptr);
}

TEST_F(WiredProgram, MainMenuReachesTheProjectManagerAndTheNewApplicationDialog) {
  StartAndLoad();
  auto click = [](const std::vector<std::string>& path) {
    qx::TMenuItem* item = RtgForm()->MainMenu1->Items();
    for (const std::string& caption : path) {
      item = item->Find(caption);
      ASSERT_NE(item, nullptr) << caption;
    }
    item->Click();
  };
  click({"Setup", "Project Manager"});
  click({"File", "New"});
  const std::vector<std::string> modals = ui_.Texts(qx::ScriptedInteraction::kModal);
  // File > New ends in the view bar's exit, which passes the closing screen.
  EXPECT_EQ(modals, (std::vector<std::string>{"Project Manager", "New Application", "Closing Quorlix"}));
}

// On the developer's machine, Test > New ToolBox opens a further tool box:
// a child window of the main window, floating, at 0,400 and 320 x 80. The
// run's own tool box goes on showing the solution log as it grows, also
// after the further one is gone.
TEST_F(WiredProgram, TestMenusNewToolBoxOpensAFurtherToolBoxAsAChildWindow) {
  qx::testing::ScopedEnv developer("QX_DEVELOPER_MACHINE", "1");
  StartAndLoad();
  TToolBoxForm* run = ToolBoxForm();
  ASSERT_NE(run, nullptr);
  qx::TMenuItem* item = RtgForm()->MainMenu1->Items()->Find("Test");
  ASSERT_NE(item, nullptr);
  item = item->Find("New ToolBox");
  ASSERT_NE(item, nullptr);
  item->Click();
  qx::ProcessMessagesNow();
  TToolBoxForm* further = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* box = dynamic_cast<TToolBoxForm*>(w); box && box != run) further = box;
  ASSERT_NE(further, nullptr) << "Test > New ToolBox opened no tool box";
  EXPECT_TRUE(further->Visible());
  EXPECT_NE(further->SubWindow(), nullptr) << "the further tool box is not a child window of the main window";
  EXPECT_EQ(further->Box().DockMode, 2);
  EXPECT_EQ(QRect(further->Left(), further->Top(), further->Width(), further->Height()), QRect(0, 400, 320, 80));

  SolutionLog("with two tool boxes");
  EXPECT_EQ(run->Memo1->Lines().front(), "with two tool boxes");
  delete further;
  SolutionLog("after the further one");
  EXPECT_EQ(run->Memo1->Lines().front(), "after the further one");
}

// The project manager, opened from the main menu, lists the projects under
// its "Name" and "Description" headers; its "Edit" opens the project editor,
// where the right button on a view opens "Screen Location" with the view's
// "Stay on Top?" choice: what the user picks goes into the entry and its S
// column.  The pop-up menu's "Screen Location" places only.
TEST_F(WiredProgram, ProjectEditorsRightButtonPlacesAViewWithItsStayOnTopChoice) {
  StartAndLoad();
  eng::ProjectObjectX* project = eng::CurrentProject.Get();
  ASSERT_NE(project, nullptr);
  ASSERT_GT(project->ViewCount(), 0);
  eng::ListObject* entry = project->ViewEntry(0);
  entry->FormStyle = 0;
  bool managed = false, edited = false;
  std::vector<bool> choiceShown;
  ui_.AnswerModal(qx::mrCancel, [&](qx::TForm& m) {
    auto& manager = static_cast<eng::TProjManForm&>(m);
    managed = true;
    EXPECT_TRUE(manager.ListView1->header()->isVisible());
    EXPECT_GT(manager.ListView1->Count(), 0);
    ui_.AnswerModal(qx::mrOk, [&](qx::TForm& e) {
      auto& editor = static_cast<eng::TProjectForm&>(e);
      edited = true;
      qx::TListView* views = editor.ListView1;
      ASSERT_GT(views->Count(), 0);
      const QPoint row = views->visualRect(views->model()->index(0, 0)).center();
      // "Yes", then "OK": the view stays on top.
      ui_.AnswerModal(qx::mrOk, [&](qx::TForm& d) {
        auto& sizes = static_cast<TSizesForm&>(d);
        choiceShown.push_back(sizes.GroupBox1->isVisible());
        EXPECT_TRUE(sizes.NoButton->isChecked());
        int groups = 0;
        EXPECT_TRUE(qx::testing::EveryRadioGroupShowsWhole(sizes, &groups));
        EXPECT_EQ(groups, 2);  // "Horizontal" and "Vertical"
        qx::testing::ClickOn(sizes.RadioGroup1->Button(1));  // "Left Half"
        qx::testing::ClickOn(sizes.YesButton);
        qx::testing::ClickOn(sizes.OKButton);
      });
      qx::testing::ClickAt(views->viewport(), row, Qt::RightButton);
      qx::ProcessMessagesNow();
      EXPECT_EQ(entry->FormStyle, 3);
      EXPECT_DOUBLE_EQ(entry->Right, 0.5);
      EXPECT_EQ(views->Cell(0, 6), "*");
      EXPECT_EQ(views->Cell(0, 2), "0.50");
      // Again: the dialog starts at "Yes"; "No" takes it back.
      ui_.AnswerModal(qx::mrOk, [&](qx::TForm& d) {
        auto& sizes = static_cast<TSizesForm&>(d);
        choiceShown.push_back(sizes.GroupBox1->isVisible());
        EXPECT_TRUE(sizes.YesButton->isChecked());
        qx::testing::ClickOn(sizes.NoButton);
        qx::testing::ClickOn(sizes.OKButton);
      });
      qx::testing::ClickAt(views->viewport(), row, Qt::RightButton);
      qx::ProcessMessagesNow();
      EXPECT_EQ(entry->FormStyle, 0);
      EXPECT_EQ(views->Cell(0, 6), " ");
      // The keyboard's menu key: the pop-up menu, whose "Screen Location"
      // offers no choice to make.
      ui_.AnswerModal(qx::mrOk, [&](qx::TForm& d) {
        auto& sizes = static_cast<TSizesForm&>(d);
        choiceShown.push_back(sizes.GroupBox1->isVisible());
        qx::testing::ClickOn(sizes.OKButton);
      });
      QMenu* shown = nullptr;
      qx::TPopupShower old = qx::SetPopupShower([&](QMenu* m, QPoint) { shown = m; });
      // The menu key, as the window system reports it to the list in focus.
      views->setFocus();
      QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(10, 10), views->mapToGlobal(QPoint(10, 10)));
      QApplication::sendEvent(views, &menuKey);
      qx::SetPopupShower(old);
      ASSERT_NE(shown, nullptr) << "the menu key showed no pop-up menu";
      for (QAction* a : shown->actions())
        if (a->text() == "Screen Location") a->trigger();
      EXPECT_EQ(entry->FormStyle, 0);
    });
    qx::testing::ClickOn(manager.EditButton);
  });
  qx::TMenuItem* item = RtgForm()->MainMenu1->Items()->Find("Setup");
  ASSERT_NE(item, nullptr);
  item = item->Find("Project Manager");
  ASSERT_NE(item, nullptr);
  item->Click();
  EXPECT_TRUE(managed);
  EXPECT_TRUE(edited);
  EXPECT_EQ(choiceShown, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(ui_.Unanswered(), 0);
}

// An "EDIT" line in the model file shows the object editor in the middle of
// the load, over the objects read so far; the load then goes on.
TEST_F(WiredProgram, AnEditLineOfTheModelFileShowsTheObjectEditorDuringTheLoad) {
  const fs::path file = models_ / "macro.QX1";
  std::string bytes = Slurp(file);
  const std::size_t at = bytes.find("\r\nVARIABLE\r\n");
  ASSERT_NE(at, std::string::npos);
  bytes.insert(at, "\r\nEDIT\r\n");
  std::ofstream(file, std::ios::binary) << bytes;
  int variablesThen = -1;
  ui_.AnswerModal(qx::mrOk, [&variablesThen](qx::TForm&) { variablesThen = eng::VariableCount; });
  StartAndLoad();
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kModal), std::vector<std::string>{"Object Editor"});
  EXPECT_EQ(variablesThen, 0);
  EXPECT_GT(eng::VariableCount, 0);
}

// Window positions and sizes of a damaged or hand-made settings file start
// the program with its windows on the screen.
TEST_F(WiredProgram, OutOfRangeWindowSettingsStartWithSaneWindows) {
  const char* settings[] = {
      "ScreenL=2147483647\r\nScreenT=2147483647\r\nScreenW=2147483647\r\nScreenH=2147483647\r\n"
      "SplashL=2147483647\r\nSplashT=-2147483648\r\nSplashW=2147483647\r\nSplashH=-2147483648\r\n",
      "ScreenL=-2147483648\r\nScreenT=-2147483648\r\nScreenW=-2147483648\r\nScreenH=0\r\n"
      "SplashL=-2147483648\r\nSplashT=2147483647\r\nSplashW=0\r\nSplashH=2147483647\r\n",
  };
  for (const char* setup : settings) {
    SCOPED_TRACE(setup);
    std::ofstream(root_ / "cfg" / "quorlix.INI", std::ios::binary) << "[Setup]\r\n" << setup;
    StartAndLoad();
    const TRtgForm* rtg = RtgForm();
    ASSERT_NE(rtg, nullptr);
    const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
    const QRect main(rtg->Left(), rtg->Top(), rtg->Width(), rtg->Height());
    EXPECT_TRUE(desk.contains(main)) << main.x() << "," << main.y() << " " << main.width() << "x" << main.height();
    EXPECT_GE(main.width(), 100);
    EXPECT_GE(main.height(), 100);
    const QRect splash(SetupSettings.SplashL, SetupSettings.SplashT, SetupSettings.SplashW, SetupSettings.SplashH);
    EXPECT_TRUE(desk.contains(splash));
    TearDown();
    SetUp();
  }
}

namespace {

// The Lists window's "Set Screen Location" starts the placement dialog from
// what its last caller gave it (a view's place with its stay-on-top choice)
// and gives the selected entry the dialog's rectangle however it closed.
TEST_F(WiredProgram, TheListsWindowPlacesItsEntryFromWhatThePlacementDialogLastHeld) {
  StartAndLoad();
  eng::TList1Form* lists = eng::List1Form();
  // A member of the project's variables list.
  ASSERT_NE(eng::CurrentProject.Base(), nullptr);
  eng::ListNode* list = eng::CurrentProject.Base()->VariablesNode;
  ASSERT_NE(list, nullptr);
  eng::ListNode* node = list->Child(0);
  ASSERT_NE(node, nullptr);
  lists->SelectNode(node);
  eng::ListObject* entry = node->Entry();
  ASSERT_NE(entry, nullptr);
  auto setScreenLocation = [&] { lists->Menu->Items()->Find("Items")->Find("Set Screen Location")->Click(); };

  // A view's "Screen Location" closed by OK: the dialog last held that.
  TFractions place{0.1, 0.2, 0.6, 0.7};
  std::uint8_t style = 3;
  ui_.AnswerModal(qx::mrOk, [](qx::TForm& d) { qx::testing::ClickOn(static_cast<TSizesForm&>(d).OKButton); });
  ASSERT_TRUE(EditPlacement(place, style));

  // Closed by "OK" after "Right Half": the entry takes what was shown.
  bool choiceShown = false, yes = false;
  double startLeft = -1;
  ui_.AnswerModal(qx::mrOk, [&](qx::TForm& d) {
    auto& sizes = static_cast<TSizesForm&>(d);
    choiceShown = sizes.GroupBox1->isVisible();
    yes = sizes.YesButton->isChecked();
    startLeft = sizes.Edit1->GetFloatValue();
    qx::testing::ClickOn(sizes.RadioGroup1->Button(2));  // "Right Half"
    qx::testing::ClickOn(sizes.OKButton);
  });
  setScreenLocation();
  EXPECT_TRUE(choiceShown) << "the stay-on-top choice shows as the last caller left it";
  EXPECT_TRUE(yes);
  EXPECT_DOUBLE_EQ(startLeft, 0.1);
  EXPECT_DOUBLE_EQ(entry->Left, 0.5);
  EXPECT_DOUBLE_EQ(entry->Right, 1.0);
  EXPECT_DOUBLE_EQ(entry->Top, 0.2);
  EXPECT_DOUBLE_EQ(entry->Bottom, 0.7);

  // Closed by the window manager: the entry takes the rectangle the dialog
  // started from, which is still the view's (the Lists window gives none).
  entry->Left = entry->Right = entry->Top = entry->Bottom = 0.9;
  ui_.AnswerModal(qx::mrCancel, [](qx::TForm& d) {
    qx::testing::ClickOn(static_cast<TSizesForm&>(d).RadioGroup2->Button(1));  // "Top Half", not confirmed
  });
  setScreenLocation();
  EXPECT_DOUBLE_EQ(entry->Left, 0.1);
  EXPECT_DOUBLE_EQ(entry->Right, 0.6);
  EXPECT_DOUBLE_EQ(entry->Top, 0.2);
  EXPECT_DOUBLE_EQ(entry->Bottom, 0.7);
  EXPECT_EQ(ui_.Unanswered(), 0);
}

}  // namespace
