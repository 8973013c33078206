// The program started the way its entry point starts it, offscreen, with the
// sample model application: the deferred start, the shutdown, the refusal of
// a second copy, and the main window's timers and close paths.

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWindow>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/basic_object.h"
#include "engine/directories.h"
#include "engine/engine_host.h"
#include "engine/forms/view_bar.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "engine/solver.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/timer.h"
#include "shell/dialogs/closing_screen.h"
#include "shell/document_objects/document_windows.h"
#include "shell/main_window/busy_marker.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/main_window_logic.h"
#include "shell/startup/command_line.h"
#include "shell/startup/diagnostic_log.h"
#include "shell/startup/engine_host_window.h"
#include "shell/startup/program_start.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/solution_log.h"
#include "shell/toolbox/toolbox.h"
#include "shell/toolbox/toolbox_window.h"
#include "skin/form_decorator.h"
#include "tests/common/file_text.h"
#include "tests/common/widget_clicks.h"
#include "tests/doubles/scripted_work.h"
#include "tests/documents/archive_writer.h"
#include "tests/shell/program_fixture.h"

namespace fs = std::filesystem;
namespace eng = qx::engine;
using namespace qx::shell;
using qx::shell::testing::ProgramFolderTest;
using qx::testing::Slurp;
using qx::testing::Spit;

namespace {

bool Has(const std::vector<std::string>& texts, const std::string& want) {
  for (const auto& t : texts)
    if (t == want) return true;
  return false;
}

// Records what the main window asks of the windows other parts make.
class RecordingWindows : public TShellWindowsHost {
 public:
  bool ViewBarExists() override { return viewBar; }
  bool ViewBarVisible() override { return viewBarVisible; }
  void ShowViewBar() override {
    calls.push_back("ShowViewBar");
    viewBarVisible = viewBar;
  }
  void ViewBarExit() override { calls.push_back("ViewBarExit"); }
  void ClickPreloadedViewButtons() override { calls.push_back("ClickPreloaded"); }
  std::int32_t ViewBarWidth() override { return 300; }
  std::int32_t ViewBarHeight() override { return 40; }
  std::int32_t ViewBarExitButtonLeft() override { return 250; }
  void MoveViewBar(std::int32_t left, std::int32_t top) override {
    movedLeft = left;
    movedTop = top;
  }
  bool ToolBoxExists() override { return toolBox; }
  void CreateToolBox() override {
    calls.push_back("CreateToolBox");
    toolBox = true;
  }
  void ShowToolBox() override { calls.push_back("ShowToolBox"); }
  void RedrawViews(bool lines, bool dots, bool all) override {
    calls.push_back(std::string("Redraw ") + (lines ? "1" : "0") + (dots ? "1" : "0") + (all ? "1" : "0"));
  }
  void StoreSettings() override { calls.push_back("StoreSettings"); }
  bool viewBar = false;
  bool viewBarVisible = false;
  bool toolBox = false;
  int movedLeft = -1;
  int movedTop = -1;
  std::vector<std::string> calls;
};

// The program in its own folder (see ProgramFolderTest); the windows of the
// other parts recorded unless a test asks for the program's own.
class Program : public ProgramFolderTest {
 protected:
  Program() : ProgramFolderTest("qx_mainwin_") {}

  // Starts the program as the entry point does; unless the program's own
  // windows are asked for, the windows of the other parts are recorded.
  bool Start(const std::vector<std::string>& words) {
    const bool started = StartProgram(ProgramPath(), words);
    if (record_) SetShellWindowsHost(&windows_);
    return started;
  }

  // Starts the program, shows its main window and lets the deferred start run.
  void StartAndLoad(const std::vector<std::string>& words) {
    ASSERT_TRUE(Start(words));
    ASSERT_NE(RtgForm(), nullptr);
    RtgForm()->Show();
    ASSERT_TRUE(RtgForm()->Timer2->Enabled());
    qx::TTimer::AdvanceTimers(1000);
  }

  eng::VariableObjectX* Var(const char* name) {
    return static_cast<eng::VariableObjectX*>(eng::FindObject(name, eng::ObjectType::Variable));
  }

  RecordingWindows windows_;
  bool record_ = true;
};

}  // namespace

TEST_F(Program, SampleLoadsAfterTheDeferredStartComputesAndShutsDownCleanly) {
  record_ = false;
  SolutionLogMemo().Clear();
  StartAndLoad(SampleWords());
  TRtgForm* rtg = RtgForm();
  EXPECT_FALSE(rtg->Timer2->Enabled()) << "the deferred start is a one-shot";
  EXPECT_EQ(StartMode, smNothing);

  // Loaded and set up.
  ASSERT_TRUE(eng::CurrentProject);
  EXPECT_EQ(eng::CurrentProject.Base()->ShortName, "Multiplier-Accelerator");
  ASSERT_TRUE(eng::CurrentModel);
  EXPECT_EQ(eng::CurrentModel.Base()->ShortName, "Macro");
  EXPECT_TRUE(eng::ProjectStarted);
  EXPECT_FALSE(eng::ExpRunning);
  EXPECT_FALSE(rtg->Panel1->Visible());
  EXPECT_TRUE(rtg->Views1->Visible());
  EXPECT_FALSE(rtg->Open1->Enabled());
  EXPECT_TRUE(rtg->ProjectManager1->Enabled());

  // Computed: the income identity holds over the solved periods.
  eng::VariableObjectX* y = Var("Y");
  ASSERT_NE(y, nullptr);
  for (int t = eng::ModelDate; t <= eng::Nobs; t += 7) {
    const double sum = Var("C")->ValueAt(t) + Var("I")->ValueAt(t) + Var("G")->ValueAt(t);
    EXPECT_NEAR(y->ValueAt(t), sum, 1e-3) << "period " << t;
  }
  EXPECT_GT(static_cast<eng::ModelObjectX*>(eng::CurrentModel.Base())->IterationCount, 0);
  const std::string log = Slurp(cfg_ / "QX.DBG");
  EXPECT_NE(log.find("Compute done"), std::string::npos);

  // The tool box and the view bar were made, and the tool box's log shows
  // the preloaded experiment's run.
  EXPECT_TRUE(ToolBoxFormExists());
  EXPECT_TRUE(eng::IconsFormExists());
  EXPECT_FALSE(SolutionLogMemo().Lines().empty());

  // The command line was recorded for the "Last" button.
  EXPECT_EQ(Slurp(cfg_ / "lastup.ini"), LastCommandLine(SampleWords()) + "\r\n");
  EXPECT_EQ(Messages().size(), 0u) << (Messages().empty() ? "" : Messages().front());

  // The caption shows the program's icon before its text.
  {
    rtg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rtg));
    const QImage shot = rtg->grab().toImage();
    const qx::TRect cap = rtg->oxForm1->CaptionRect();
    int yellow = 0;
    for (int y = cap.Top; y < cap.Bottom && y < shot.height(); ++y)
      for (int x = cap.Left; x < cap.Left + 18 && x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        yellow += c.red() > 200 && c.green() > 150 && c.blue() < 110;
      }
    EXPECT_GT(yellow, 4) << "no icon in the caption";
  }

  // The solve path's arithmetic faults reach the logging viewer as errors of
  // category "Solve" carrying the number.
  {
    qx::TTracer& solve = rtg->TracerObject1.Tracer();
    std::vector<std::string> sent;
    solve.Enabled = true;
    solve.OnSendMsg = [&](qx::TTracer*, qx::TTracerMsgData& data, bool& handled) {
      sent.push_back(std::to_string(data.MsgType) + " " + data.Category + " " + data.Msg);
      handled = true;
    };
    eng::CurrentSolveTraceHost().NamedError("LOG argument <= 0", 0);
    solve.OnSendMsg = nullptr;
    EXPECT_EQ(sent, std::vector<std::string>{"2 Solve LOG argument <= 0 = 0.00"});
  }

  // The shutdown tells the logging viewer of each object once, as it is
  // freed; the loader's scratch variable is no object of the application.
  std::vector<std::string> names;
  for (eng::BasicObject* o = eng::FirstObject; o != nullptr; o = o->NextObject) names.push_back("Free " + o->ShortName);
  std::vector<std::string> freed;
  const bool tracing = qx::GlobalTracer->Enabled;
  qx::GlobalTracer->Enabled = true;
  qx::GlobalTracer->OnSendMsg = [&](qx::TTracer*, qx::TTracerMsgData& data, bool& handled) {
    if (data.Msg.rfind("Free ", 0) == 0) freed.push_back(data.Msg);
    handled = true;
  };
  ShutDown();
  qx::GlobalTracer->OnSendMsg = nullptr;
  qx::GlobalTracer->Enabled = tracing;
  EXPECT_EQ(freed, names);
  EXPECT_TRUE(ShutDownDone());
  EXPECT_EQ(eng::FirstObject, nullptr);
  EXPECT_FALSE(eng::CurrentProject);
  EXPECT_TRUE(eng::FileList.empty());
  const std::string ini = Slurp(cfg_ / "quorlix.INI");
  EXPECT_NE(ini.find("[Setup]"), std::string::npos);
  EXPECT_NE(ini.find("ToolBar=2"), std::string::npos);
  EXPECT_NE(ini.find("ScreenW="), std::string::npos);
  const std::string closed = Slurp(cfg_ / "QX.DBG");
  EXPECT_EQ(closed.substr(closed.size() - std::string("--\r\nClose Exit\r\n").size()), "--\r\nClose Exit\r\n");
  EXPECT_FALSE(LogFile.IsOpen());
  // A second request (the other shutdown timer) does nothing more.
  ShutDown();
  EXPECT_EQ(Slurp(cfg_ / "QX.DBG"), closed);
}

// The sample application packed into a project archive (its model file
// locked with the application's key) loads from the command line through
// the document fetcher, with no plain file beside the archive.
TEST_F(Program, SamplePackedInAProjectArchiveLoadsFromTheCommandLine) {
  record_ = false;
  const fs::path packed = root_ / "packed";
  qx::testing::ArchiveOptions options;
  options.Key = eng::AppKey;
  Spit(packed / "macro.QX0",
       qx::testing::WriteArchive({{"index.htm", Slurp(models_ / "index.htm"), 2, 0, {}, {}, {}, {}},
                                  {"macro.QX1", Slurp(models_ / "macro.QX1"), 4, 2, {}, {}, {}, {}}},
                                 options));
  StartAndLoad({(packed / "macro.QX0").string(), "+macro"});
  EXPECT_TRUE(ArchiveMode);
  EXPECT_EQ(eng::ArcFileName, "macro.QX0");
  EXPECT_EQ(eng::ModelDirectory, packed.string() + "/");
  ASSERT_TRUE(eng::CurrentProject);
  EXPECT_EQ(eng::CurrentProject.Base()->ShortName, "Multiplier-Accelerator");
  eng::VariableObjectX* y = Var("Y");
  ASSERT_NE(y, nullptr);
  for (int t = eng::ModelDate; t <= eng::Nobs; t += 7)
    EXPECT_NEAR(y->ValueAt(t), Var("C")->ValueAt(t) + Var("I")->ValueAt(t) + Var("G")->ValueAt(t), 1e-3);
  EXPECT_EQ(Messages().size(), 0u) << (Messages().empty() ? "" : Messages().front());

  // The same members through the host, with the fetcher's codes.
  const eng::FetchedDocument doc =
      eng::FetchDocument(eng::ModelDirectory + "INDEX.HTM", eng::ModelDirectory, eng::ArcFileName, eng::AppKey);
  EXPECT_EQ(doc.Data, Slurp(models_ / "index.htm"));
  EXPECT_EQ(doc.Source, eng::FetchSource::ArchiveMember);
  EXPECT_EQ(doc.Status, eng::FetchStatus::Ok);
  const eng::FetchedDocument none =
      eng::FetchDocument(eng::ModelDirectory + "in.wks", eng::ModelDirectory, eng::ArcFileName, eng::AppKey);
  EXPECT_EQ(none.Source, eng::FetchSource::MemberMissingThenFile);
  EXPECT_EQ(none.Status, eng::FetchStatus::MemberAndFileMissing);
}

// An archive locked with another key is reported with the reader's message
// and nothing is loaded; the program keeps waiting.
TEST_F(Program, ArchiveLockedWithAnotherKeyIsReportedAndNothingLoads) {
  record_ = false;
  const fs::path packed = root_ / "packed";
  qx::testing::ArchiveOptions options;
  options.Key = eng::AppKey + 1;
  Spit(packed / "macro.QX0",
       qx::testing::WriteArchive({{"macro.QX1", Slurp(models_ / "macro.QX1"), 4, 2, {}, {}, {}, {}}}, options));
  StartAndLoad({(packed / "macro.QX0").string(), "+macro"});
  EXPECT_FALSE(eng::CurrentProject);
  EXPECT_FALSE(eng::ProjectStarted);
  EXPECT_TRUE(Has(Messages(), "File locked -- valid key required"));
  EXPECT_TRUE(RtgForm()->Panel1->Visible());
}

// The windows of the other parts are asked in the start's order: view bar,
// tool box, preloaded views, then the redraw after the computation.
TEST_F(Program, DeferredStartDrivesTheOtherWindowsInOrder) {
  StartAndLoad(SampleWords());
  const std::vector<std::string> expected = {"ShowViewBar", "CreateToolBox", "ClickPreloaded", "Redraw 001"};
  auto at = windows_.calls.begin();
  for (const std::string& step : expected) {
    at = std::find(at, windows_.calls.end(), step);
    ASSERT_NE(at, windows_.calls.end()) << step << " missing or out of order";
  }
}

// The whole life of the program on the real message loop and real timers:
// the window shows, the deferred start loads a second later, closing the
// window (no view bar) passes the closing screen, whose "Exit" ends in the
// shutdown, which ends the loop.
TEST_F(Program, RunsOnTheMessageLoopFromDeferredStartToShutDown) {
  record_ = false;
  qx::TTimer::SetManualTicking(false);
  ui_.AnswerModal(0, [](qx::TForm& f) {
    if (auto* screen = dynamic_cast<TCloseForm*>(&f)) screen->BvButton1Click();
  });
  ASSERT_TRUE(Start(SampleWords()));
  TRtgForm* rtg = RtgForm();
  bool closed = false;
  QTimer watch;
  watch.setInterval(50);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!closed && eng::ProjectStarted && !eng::ExpRunning) {
      closed = true;
      rtg->Close();
    }
  });
  watch.start();
  QTimer::singleShot(0, [rtg] { rtg->Show(); });
  QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
  EXPECT_EQ(QCoreApplication::exec(), 0) << "the loop ended by the shutdown, not the safety timer";
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ShutDownDone());
  EXPECT_EQ(eng::FirstObject, nullptr);
  EXPECT_NE(Slurp(cfg_ / "quorlix.INI").find("[Setup]"), std::string::npos);
  const std::string log = Slurp(cfg_ / "QX.DBG");
  EXPECT_NE(log.find("Compute done"), std::string::npos);
  EXPECT_NE(log.find("Close Exit"), std::string::npos);
}

// After the start page the main window waits at its start buttons; "News"
// opens the news page and "Search" asks for a model file or archive.
TEST_F(Program, StartButtonsAfterTheStartPage) {
  ASSERT_TRUE(Start({"BROWSE"}));
  TRtgForm* rtg = RtgForm();
  rtg->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rtg));
  ASSERT_TRUE(rtg->NewsButton->isVisible());
  qx::testing::ClickOn(rtg->NewsButton);
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kOpen), std::vector<std::string>{"http://www.quorlix.org/news.htm"});
  qx::testing::ClickOn(rtg->SearchButton);
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kFile), std::vector<std::string>{"Search for Quorlix Files"});
  // An ordinary window (no picture shape) that shows each button once.
  EXPECT_FALSE(rtg->StartPictureShown());
  EXPECT_FALSE(rtg->HasWindowRgn());
  std::map<std::string, int> shown;
  for (const qx::TButton* b : rtg->findChildren<qx::TButton*>())
    if (b->isVisible()) ++shown[b->text().toStdString()];
  EXPECT_EQ(shown, (std::map<std::string, int>{
                       {"Load", 1}, {"Last", 1}, {"News", 1}, {"Browse", 1}, {"Search", 1}, {"Start", 1}}));
}

// A load through "Search" is the last application: "Last" (and the start
// page's "Open the last application", which recalls the record before the
// main window shows) loads it again in the next run.
TEST_F(Program, ASearchLoadIsRecordedAsTheLastApplication) {
  // Also from a folder with blanks in its name, as desktops often give.
  const fs::path spaced = root_ / "My Models" / "the macro";
  fs::create_directories(spaced);
  fs::copy(models_, spaced, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const fs::path& folder : {models_, spaced}) {
    SCOPED_TRACE(folder.string());
    CloseProgramWindows();
    eng::ResetEngineState();
    ResetStartupState();
    const std::string file = (folder / "macro.QX1").string();
    ASSERT_TRUE(Start({"browse"}));
    RtgForm()->Show();
    ui_.AnswerFile(true, file);
    qx::testing::ClickOn(RtgForm()->SearchButton);
    ASSERT_TRUE(RtgForm()->Timer2->Enabled());
    qx::TTimer::AdvanceTimers(1000);
    ASSERT_TRUE(eng::ProjectStarted);
    EXPECT_EQ(Slurp(cfg_ / "lastup.ini"), LastCommandLine({file, "+macro"}) + "\r\n");

    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run == 0 ? "the Last button" : "the start page's link");
      CloseProgramWindows();
      eng::ResetEngineState();
      ResetStartupState();
      ASSERT_TRUE(Start({"browse"}));
      TRtgForm* rtg = RtgForm();
      if (run == 0) {
        rtg->Show();
        ASSERT_TRUE(rtg->LastButton->Enabled());
        qx::testing::ClickOn(rtg->LastButton);
      } else {
        ASSERT_TRUE(RecallLastCommand());
        StartMode = smRecallLast;
        rtg->Show();
        qx::TTimer::AdvanceTimers(1000);
      }
      ASSERT_TRUE(eng::ProjectStarted);
      EXPECT_EQ(eng::CurrentProject.Base()->ShortName, "Multiplier-Accelerator");
      EXPECT_EQ(eng::ModelDirectory, folder.string() + "/");
      EXPECT_EQ(eng::ModelFileName, "macro");
    }
  }
}

// A start that finds no project says so and comes back to the start buttons
// on an ordinary window, where a click reaches them.
TEST_F(Program, AFailedStartComesBackToAWindowTheUserCanActIn) {
  Spit(cfg_ / "lastup.ini", " \r\n");  // a record that names no model file
  ASSERT_TRUE(Start({"browse"}));
  TRtgForm* rtg = RtgForm();
  ASSERT_TRUE(RecallLastCommand());
  StartMode = smRecallLast;
  rtg->Show();
  ASSERT_TRUE(rtg->StartPictureShown());
  qx::TTimer::AdvanceTimers(1000);
  EXPECT_TRUE(Has(Messages(), NoProjectMessage(eng::ModelDirectory)));
  EXPECT_FALSE(eng::ProjectStarted);
  EXPECT_FALSE(rtg->StartPictureShown());
  EXPECT_FALSE(rtg->HasWindowRgn());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rtg));
  ASSERT_TRUE(rtg->SearchButton->isVisible());
  EXPECT_FALSE(rtg->oxGraphicButton1->isVisible());
  qx::testing::ClickOn(rtg->SearchButton);
  EXPECT_EQ(ui_.Texts(qx::ScriptedInteraction::kFile), std::vector<std::string>{"Search for Quorlix Files"});
}

TEST_F(Program, EmptyCommandLineTellsToStartFromALinkAndEndsThroughTheOneShotTimer) {
  ASSERT_TRUE(Start({}));
  EXPECT_TRUE(Has(Messages(), StartFromLinkMessage()));
  TRtgForm* rtg = RtgForm();
  rtg->Show();
  EXPECT_FALSE(rtg->LoadButton->Enabled());
  EXPECT_FALSE(rtg->SearchButton->Enabled());
  EXPECT_FALSE(rtg->BrowseButton->Enabled());
  EXPECT_FALSE(rtg->Timer2->Enabled());
  EXPECT_TRUE(rtg->Timer99->Enabled());
  qx::TTimer::AdvanceTimers(999);
  EXPECT_FALSE(ShutDownDone());
  qx::TTimer::AdvanceTimers(1);
  EXPECT_TRUE(ShutDownDone());
  EXPECT_FALSE(rtg->Timer99->Enabled());
  EXPECT_FALSE(eng::ProjectStarted);
  EXPECT_TRUE(fs::exists(cfg_ / "quorlix.INI"));
  // Showing the window again later starts and ends nothing.
  rtg->Hide();
  rtg->Show();
  EXPECT_FALSE(rtg->Timer99->Enabled());
}

TEST_F(Program, SecondCopyIsRefusedWithoutWindowsAndTheFirstLogStaysWhole) {
  TDiagnosticLog first;
  ASSERT_EQ(first.Open((cfg_ / "QX.DBG").string()), TDiagnosticLog::OpenResult::Opened);
  first.WriteLine("first copy at work");
  EXPECT_FALSE(Start(SampleWords()));
  EXPECT_EQ(RtgForm(), nullptr);
  EXPECT_EQ(Status1Form(), nullptr);
  EXPECT_TRUE(Has(Messages(), AnotherCopyMessage(cfg_.string() + "/")));
  EXPECT_EQ(Slurp(cfg_ / "QX.DBG"), "first copy at work\r\n");
  first.WriteLine("still writing");
  EXPECT_EQ(Slurp(cfg_ / "QX.DBG"), "first copy at work\r\nstill writing\r\n");
}

// A model file without a PROJECT record has nothing to start: a message, the
// start window stays, and nothing dereferences the missing project.
TEST_F(Program, ModelFileWithoutAProjectKeepsTheStartWindow) {
  std::string text = Slurp(models_ / "macro.QX1");
  const size_t project = text.find("\nPROJECT");
  ASSERT_NE(project, std::string::npos);
  text.resize(project + 1);
  Spit(models_ / "macro.QX1", text);
  StartAndLoad(SampleWords());
  EXPECT_TRUE(Has(Messages(), NoProjectMessage(eng::ModelDirectory)));
  EXPECT_FALSE(eng::CurrentProject);
  EXPECT_FALSE(eng::ProjectStarted);
  TRtgForm* rtg = RtgForm();
  EXPECT_TRUE(rtg->Panel4->Visible());
  EXPECT_TRUE(rtg->Panel1->Visible());
  EXPECT_FALSE(rtg->Views1->Visible());
  EXPECT_TRUE(rtg->LoadButton->Enabled());
  // A restart with no project does nothing either.
  rtg->Timer3->SetEnabled(true);
  qx::TTimer::AdvanceTimers(1000);
  EXPECT_FALSE(eng::ProjectStarted);
}

// A worksheet beside the model with a record longer than a worksheet record
// may be: the deferred start says so in words, and the application goes on.
TEST_F(Program, AWorksheetRecordTooLongIsReportedAsSuch) {
  std::string wks = std::string("\x00\x00\x02\x00\x04\x04", 6);  // a record of another kind
  wks += std::string("\x0f\x00\x00\x90", 4) + std::string(0x9000, 'x');
  Spit(models_ / "in.wks", wks);
  StartAndLoad(SampleWords());
  EXPECT_TRUE(Has(Messages(),
                  "The worksheet in.wks is damaged: the record at byte 6 is 36864 bytes long, more than "
                  "the 32,767 a record may have. The import stopped there."));
  EXPECT_TRUE(eng::ProjectStarted);
}

// Closing the program while a computation runs waits for it to stop before
// anything is freed.
TEST_F(Program, ClosingDuringAComputationWaitsForItToStop) {
  StartAndLoad(SampleWords());
  TRtgForm* rtg = RtgForm();
  eng::ExpRunning = true;
  rtg->Close();
  EXPECT_TRUE(rtg->Timer5->Enabled()) << "no view bar: shutdown after 500 ms";
  qx::TTimer::AdvanceTimers(500);
  EXPECT_FALSE(ShutDownDone());
  EXPECT_EQ(eng::StopIterations, 2) << "the computation is told to stop";
  EXPECT_NE(eng::FirstObject, nullptr);
  EXPECT_TRUE(eng::CurrentModel);
  EXPECT_TRUE(rtg->Timer5->Enabled()) << "tries again";
  qx::TTimer::AdvanceTimers(1500);
  EXPECT_FALSE(ShutDownDone());
  eng::ExpRunning = false;
  qx::TTimer::AdvanceTimers(500);
  EXPECT_TRUE(ShutDownDone());
  EXPECT_EQ(eng::FirstObject, nullptr);
  EXPECT_FALSE(rtg->Timer5->Enabled());
}

// Without the view bar the close ends the program without its exit
// sequence: the windows holding unsaved work ask first, and an answer that
// keeps the program running keeps it.
TEST_F(Program, ClosingWithTheViewBarHiddenAsksTheWindowsHoldingWorkFirst) {
  StartAndLoad(SampleWords());
  qx::testing::TScriptedWork work;
  work.Show();
  TRtgForm* rtg = RtgForm();
  rtg->Close();
  EXPECT_FALSE(rtg->Timer5->Enabled()) << "the program keeps running";
  work.answer = true;
  rtg->Close();
  EXPECT_TRUE(rtg->Timer5->Enabled());
  qx::TTimer::AdvanceTimers(500);
  EXPECT_TRUE(ShutDownDone());
}

TEST_F(Program, ClosingWithTheViewBarVisibleRunsItsExitSequence) {
  windows_.viewBar = true;
  StartAndLoad(SampleWords());
  TRtgForm* rtg = RtgForm();
  ASSERT_TRUE(windows_.viewBarVisible);
  rtg->Close();
  EXPECT_TRUE(Has(windows_.calls, "ViewBarExit"));
  EXPECT_FALSE(rtg->Timer5->Enabled());
  EXPECT_FALSE(ShutDownDone());
  EXPECT_TRUE(rtg->Visible()) << "the window is never closed directly";
}

TEST_F(Program, RestartWhileBusyIsRefusedAndOtherwiseComputesAgain) {
  StartAndLoad(SampleWords());
  TRtgForm* rtg = RtgForm();
  windows_.calls.clear();
  eng::ExpRunning = true;
  rtg->Timer3->SetEnabled(true);
  qx::TTimer::AdvanceTimers(1000);
  EXPECT_TRUE(Has(Messages(), "Please wait for the previous command to finish."));
  EXPECT_TRUE(windows_.calls.empty());
  eng::ExpRunning = false;
  rtg->Timer3->SetEnabled(true);
  qx::TTimer::AdvanceTimers(1000);
  EXPECT_FALSE(rtg->Timer3->Enabled());
  EXPECT_TRUE(Has(windows_.calls, "Redraw 001"));
  EXPECT_TRUE(eng::ProjectStarted);
}

TEST_F(Program, ViewBarAndBusyMarkerFollowTheMovingWindow) {
  windows_.viewBar = true;
  StartAndLoad(SampleWords());
  TRtgForm* rtg = RtgForm();
  eng::ViewBarDocked = true;
  rtg->SetBounds(100, 80, 800, 600);
  const int border = rtg->ClientOrigin().X - rtg->Left();
  EXPECT_EQ(windows_.movedLeft, rtg->Left() + rtg->Width() - border - 300 - 60);
  EXPECT_EQ(windows_.movedTop, rtg->Top() + border);
  TStatus1Form* marker = Status1Form();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->Left(), windows_.movedLeft + 250);
  EXPECT_EQ(marker->Top(), windows_.movedTop + 40 + 2);

  // Undocked, nothing follows.
  eng::ViewBarDocked = false;
  windows_.movedLeft = -1;
  rtg->SetBounds(150, 90, 800, 600);
  EXPECT_EQ(windows_.movedLeft, -1);
}

TEST_F(Program, BusyMarkerIsHiddenOnceNoComputationRuns) {
  StartAndLoad(SampleWords());
  TStatus1Form* marker = Status1Form();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->Width(), 20);
  EXPECT_EQ(marker->Height(), 10);
  marker->Show();
  eng::ExpRunning = true;
  qx::TTimer::AdvanceTimers(1000);
  EXPECT_TRUE(marker->Visible());
  eng::ExpRunning = false;
  qx::TTimer::AdvanceTimers(1000);
  EXPECT_FALSE(marker->Visible());
}

TEST_F(Program, LastButtonWithoutARecordSaysSoAndKeepsWaiting) {
  ASSERT_TRUE(Start({"browse"}));
  TRtgForm* rtg = RtgForm();
  rtg->Show();
  EXPECT_FALSE(rtg->Timer2->Enabled());
  EXPECT_TRUE(rtg->Panel4->Visible());
  EXPECT_FALSE(rtg->LastButton->Enabled());
  rtg->RecallLast();
  EXPECT_TRUE(Has(Messages(), NoLastCommandMessage()));
  EXPECT_FALSE(eng::ProjectStarted);
  EXPECT_TRUE(rtg->Panel4->Visible());
}

TEST_F(Program, LastButtonRepeatsTheRecordedCommand) {
  Spit(cfg_ / "lastup.ini", LastCommandLine(SampleWords()) + "\r\n");
  ASSERT_TRUE(Start({"browse"}));
  TRtgForm* rtg = RtgForm();
  rtg->Show();
  EXPECT_TRUE(rtg->LastButton->Enabled());
  rtg->LastButton->Click();
  ASSERT_TRUE(eng::CurrentProject);
  EXPECT_EQ(eng::CurrentProject.Base()->ShortName, "Multiplier-Accelerator");
  EXPECT_EQ(eng::ModelFileName, "macro");
}

TEST(EngineHost, PumpLooksAtTheClockOnlyEverySoManyCalls) {
  TEngineHost host;
  std::int64_t now = 0;
  qx::SetPumpClock([&] { return now += 100; });
  const std::int64_t before = qx::PumpCount();
  for (std::uint32_t i = 0; i < 3 * TEngineHost::kPumpEvery; ++i) host.ProcessMessages();
  EXPECT_EQ(qx::PumpCount() - before, 3);
  EXPECT_EQ(host.PumpCalls(), 3u * TEngineHost::kPumpEvery);
  qx::SetPumpClock(nullptr);
}

TEST(EngineHost, FatalErrorShowsTheAbortBoxAndStopsTheEngine) {
  qx::ScriptedInteraction ui;
  qx::ScopedInteraction scoped(&ui);
  TEngineHost host;
  host.HaltOnFatalError = false;
  eng::ScopedHost installed(host);
  EXPECT_THROW(eng::FatalError("broken beyond repair"), eng::FatalErrorRaised);
  ASSERT_EQ(ui.asked().size(), 1u);
  EXPECT_EQ(ui.asked()[0].text, "broken beyond repair");
  EXPECT_EQ(ui.asked()[0].buttons, static_cast<qx::TMsgDlgButtons>(qx::mbAbort));
}

TEST_F(Program, SolveTraceGoesToTheMainWindowsSolveLoggingObject) {
  ASSERT_TRUE(Start(SampleWords()));
  EXPECT_EQ(&eng::CurrentSolveTraceHost(), &RtgForm()->TracerObject1);
  EXPECT_EQ(RtgForm()->TracerObject1.Tracer().Category, "Solve");
  const eng::SolveTraceHost* windows = &RtgForm()->TracerObject1;
  delete RtgForm();
  EXPECT_NE(&eng::CurrentSolveTraceHost(), windows) << "a gone window is no longer the solve path's sink";
}

// The "Start" button builds the Start menu once, from the model directory of
// that moment; with "Load & Go" a choice loads at once.
TEST_F(Program, StartButtonBuildsTheMenuOnceAndLoadAndGoLoads) {
  Spit(root_ / "models" / "dir.txt", "macro|Models\r\nother|Others\r\n");
  Spit(root_ / "models" / "macro" / "dir.txt", "macro +macro|Macro sample\r\n");
  ASSERT_TRUE(Start({"browse"}));
  TRtgForm* rtg = RtgForm();
  rtg->Show();
  eng::ModelDirectory = models_.string() + "/";
  rtg->StartButton->Click();
  ASSERT_EQ(rtg->PopupMenu1->Items()->Count(), 1);
  eng::ModelDirectory = (root_ / "models").string() + "/";
  rtg->StartButton->Click();
  EXPECT_EQ(rtg->PopupMenu1->Items()->Count(), 1) << "not built again";
  rtg->PopupMenu1->Menu()->hide();

  Features[1 - 1] = true;
  rtg->PopupMenu1->Items()->Item(0)->Click();
  ASSERT_TRUE(eng::CurrentProject);
  EXPECT_TRUE(eng::ProjectStarted);
  EXPECT_EQ(eng::ModelFileName, "macro");
}

namespace {

TEST_F(Program, TheMainWindowStartsAsThePictureShapeAndIsRectangularOnceLoaded) {
  record_ = false;
  ASSERT_TRUE(Start(SampleWords()));
  TRtgForm* rtg = RtgForm();
  ASSERT_NE(rtg, nullptr);
  rtg->Show();
  // The start picture's size and shape, without caption or frame.
  EXPECT_EQ(rtg->ClientWidth(), 179);
  EXPECT_EQ(rtg->ClientHeight(), 181);
  ASSERT_TRUE(rtg->HasWindowRgn());
  const QRegion shape = rtg->WindowRgn();
  const qx::TRect client = rtg->ClientRectInWindow();
  EXPECT_TRUE(shape.contains(QPoint(client.Left + 90, client.Top + 90)));
  EXPECT_FALSE(shape.contains(QPoint(client.Left + 2, client.Top + 2)));
  EXPECT_FALSE(shape.contains(QPoint(rtg->Width() / 2, 8)));  // no caption
  EXPECT_TRUE(rtg->oxForm1->RollUpButton()->ShowInCaption);
  // The picture shows inside the shape.
  const QImage shot = rtg->Client()->grab().toImage();
  EXPECT_NE(shot.pixelColor(90, 120), QColor(Qt::white));
  // Any spot of it drags the window.
  const int left = rtg->Left();
  QWindow* win = rtg->windowHandle();
  const QPoint grip(client.Left + 90, client.Top + 100);
  QTest::mousePress(win, Qt::LeftButton, {}, grip);
  QTest::mouseMove(win, grip + QPoint(15, 0));
  QTest::mouseRelease(win, Qt::LeftButton, {}, grip);
  EXPECT_EQ(rtg->Left(), left + 15);

  // Loading drops the picture: an ordinary window with its caption.
  qx::TTimer::AdvanceTimers(1000);
  ASSERT_TRUE(eng::CurrentProject);
  EXPECT_FALSE(rtg->StartPictureShown());
  EXPECT_FALSE(rtg->HasWindowRgn());
  EXPECT_TRUE(rtg->mask().isEmpty());
  EXPECT_EQ(rtg->NCHitTest(QPoint(rtg->Width() / 2, 8)), qx::HTCAPTION);
}

}  // namespace

// A restart of the project (by the Views menu, a "PROJ:" link or the project
// manager, all through the main window's restart timer) closes the main
// window's children and the documents' windows: those of them that hold
// unsaved work ask first; an answer that keeps the work keeps the project on
// the screen as it was (also after a link or the manager made another
// project current) and restarts nothing; other windows are not asked.
TEST_F(Program, ARestartAsksTheDocumentsWindowsHoldingWorkFirst) {
  StartAndLoad(SampleWords());
  eng::BasicObject* sketch = eng::FindObject("Sketch", eng::ObjectType::Document);
  ASSERT_NE(sketch, nullptr) << "the sample has a picture document";
  qx::testing::TScriptedWork board, notADocument;
  board.Show();
  notADocument.Show();
  SetDocumentWindowLookup(
      [&](eng::BasicObject& document, int) -> QWidget* { return &document == sketch ? &board : nullptr; });
  struct TForgetLookup {
    ~TForgetLookup() { SetDocumentWindowLookup({}); }
  } forget;
  TRtgForm* rtg = RtgForm();
  eng::BasicObject* shown = eng::CurrentProject.Base();
  // Another project made current, as a link or the manager does it, then
  // the restart.
  eng::BasicObject* other = eng::NewObject(eng::ObjectType::Project);
  ASSERT_NE(other, nullptr);
  eng::CurrentProject = other;
  windows_.calls.clear();
  rtg->Timer3->SetEnabled(true);
  qx::TTimer::AdvanceTimers(1000);
  EXPECT_EQ(board.asked, 1);
  EXPECT_EQ(notADocument.asked, 0);
  EXPECT_FALSE(Has(windows_.calls, "ClickPreloaded")) << "nothing restarted";
  EXPECT_EQ(eng::CurrentProject.Base(), shown) << "the project on the screen is current again";
  EXPECT_TRUE(board.Visible());

  board.answer = true;
  rtg->Timer3->SetEnabled(true);
  qx::TTimer::AdvanceTimers(1000);
  EXPECT_EQ(board.asked, 2);
  EXPECT_EQ(notADocument.asked, 0);
  EXPECT_TRUE(Has(windows_.calls, "ClickPreloaded")) << "the project started again";
  EXPECT_TRUE(eng::ProjectStarted);
}
