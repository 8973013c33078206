/*
 * Checks the start of the program: reading, clamping and writing the settings file, settling the
 * directories, parsing the command line, and opening the diagnostic log that keeps a second copy
 * out. Much of what is checked is global state (SetupSettings, Features, StartMode, ParameterLine,
 * LogFile and the eng:: directories), so the fixture resets it around each test and gives each
 * test its own temporary folders. Some tests call CheckIniFile and then CheckDirectories
 * themselves; others run the whole sequence through Preliminaries with a fake host that records
 * what the start asked of it. Results on disk are checked by reading the files back.
 */
#include "shell/startup/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/directories.h"
#include "engine/engine_state.h"
#include "engine/load_request.h"
#include "engine/log_switch.h"
#include "shell/startup/command_line.h"
#include "platform/core/file_replacement.h"
#include "shell/startup/shell_host.h"
#include "tests/doubles/recording_host.h"
#include "tests/common/file_text.h"
#include "tests/common/scoped_env.h"

namespace fs = std::filesystem;
using qx::testing::Slurp;
using qx::testing::Spit;
namespace eng = qx::engine;
using namespace qx::shell;

namespace {

// Stands in for the window side of the start and keeps or counts each request instead of acting on
// it. Terminate only counts, so control comes back to the caller and a test can check that nothing
// more happened after a refusal.
class FakeStartupHost : public TStartupHost {
 public:
  // Preliminaries takes its default window sizes from here, which is why the marker file test
  // expects a ScreenW of 1024 although its file says 800.
  std::int32_t ScreenWidth() override { return 1024; }
  std::int32_t ScreenHeight() override { return 768; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void Terminate() override { ++terminated; }
  void ShowStartPage() override { ++startPages; }
  void CreateHistoryBrowser() override { ++historyBrowsers; }
  std::vector<std::string> messages;
  int terminated = 0;
  int startPages = 0;
  int historyBrowsers = 0;
};

// A program installed in <tmp>/Prog with its settings folder <tmp>/cfg.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs that go on at the same time apart. The folder is
    // removed first in case an earlier run with the same id ended before TearDown.
    root_ = fs::temp_directory_path() /
            ("qx_startup_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    prog_ = root_ / "Prog";
    cfg_ = root_ / "cfg";
    fs::create_directories(prog_);
    fs::create_directories(cfg_);
    // Must be set before any start code looks for the settings, or the files a test puts into cfg
    // would not be found.
    configDir_.emplace("QX_CONFIG_DIR", cfg_.string());
    eng::ResetEngineState();
    ResetStartupState();
    // The program's directory is taken from this path; no file of that name is needed. Tests that
    // want command words call this again before Preliminaries.
    SetProcessArguments((prog_ / "quorlix").string(), {});
  }
  void TearDown() override {
    // The globals are cleared while the folders they name still exist; then the environment
    // variable is given back, and the folders go last.
    ResetStartupState();
    eng::ResetEngineState();
    configDir_.reset();
    fs::remove_all(root_);
  }
  // The engine keeps its directories with a closing slash, so the expected values carry one too
  // and can be compared whole.
  std::string ProgDir() const { return prog_.string() + "/"; }
  std::string CfgDir() const { return cfg_.string() + "/"; }
  fs::path Ini() const { return cfg_ / "quorlix.INI"; }

  fs::path root_, prog_, cfg_;
  // Optional, so that SetUp can begin the setting and TearDown can end it at a chosen point,
  // before the fixture itself is destroyed.
  std::optional<qx::testing::ScopedEnv> configDir_;
  TShellHost engineHost_;
  // Has to stay below engineHost_: members are destroyed in reverse order, so the host outlives
  // the scope that refers to it.
  eng::ScopedHost scopedHost_{engineHost_};
};

}  // namespace

TEST_F(StartUp, MissingSettingsFileGivesTheDefaults) {
  CheckIniFile(1024, 768);
  CheckDirectories();
  TSetupSettings expected;
  // The four sizes follow the screen passed to CheckIniFile. The rest is expected to equal a
  // freshly made TSetupSettings, and two of those values are pinned by number below, so a changed
  // initialiser shows up.
  expected.SplashW = expected.ScreenW = 1024;
  expected.SplashH = expected.ScreenH = 768;
  EXPECT_EQ(SetupSettings, expected);
  EXPECT_EQ(SetupSettings.ToolBar, 2);
  EXPECT_EQ(SetupSettings.BlackWhite, 1);
  EXPECT_EQ(Features, TFeatures{});
  EXPECT_EQ(TracerDestination, "Viewer");
  // Without a "Write-Enabled Disk" entry the write directory falls back to the settings folder,
  // while the four others checked here settle on the program's folder.
  EXPECT_EQ(eng::WriteDirectory, CfgDir());
  EXPECT_EQ(eng::ProgramDirectory, ProgDir());
  EXPECT_EQ(eng::CurrentDirectory, ProgDir());
  EXPECT_EQ(eng::BaseDirectory, ProgDir());
  EXPECT_EQ(eng::ModelDirectory, ProgDir());
}

// The position of a character is the number of its switch, counted from 1. A "1" turns the switch
// on; the other characters tried here leave it off but still use up a position, so "x1y1 1" gives
// 2, 4 and 6. Positions after 40 are dropped: behind 39 zeros the first "1" of "1111" is switch 40
// and the other three have no effect.
TEST_F(StartUp, FeatureSwitchesFromText) {
  struct {
    std::string text;
    std::vector<int> on;
  } cases[] = {
      {"", {}},
      {"1", {1}},
      {"0101", {2, 4}},
      {std::string(40, '0') + "1", {}},
      {std::string(39, '0') + "1111", {40}},
      {"x1y1 1", {2, 4, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TFeatures expected{};
    // Switch numbers start at 1 and array elements at 0, so switch 40 is element 39.
    for (int i : c.on) expected[static_cast<size_t>(i - 1)] = true;
    EXPECT_EQ(FeaturesFromText(c.text), expected);
  }
}

TEST_F(StartUp, SettingsAreReadFromSectionSetup) {
  // [Other] comes first with a ScreenW of its own: a reader that ignored section names could
  // return 5 instead of 800. Base shows the change of path form, from \data\books to /data/books/.
  Spit(Ini(),
       "[Other]\r\nScreenW=5\r\n"
       "[Setup]\r\nBase=\\data\\books\r\nFeatures=0101\r\nTracer=Viewer,detail\r\n"
       "SplashF=1\r\nSplashL=3\r\nScreenL=10\r\nScreenT=20\r\nScreenW=800\r\nScreenH=wide\r\n"
       "ViewBar=7\r\nToolBar=0\r\nBlackWhite=0\r\nWrite-Enabled Disk=" +
           (root_ / "w").string() + "\r\n");
  CheckIniFile(1024, 768);
  CheckDirectories();
  EXPECT_EQ(SetupSettings.SplashF, 1);
  EXPECT_EQ(SetupSettings.SplashL, 3);
  EXPECT_EQ(SetupSettings.SplashT, 0);
  // Not in the file, so it takes the width passed to CheckIniFile; SplashT, missing as well,
  // becomes 0.
  EXPECT_EQ(SetupSettings.SplashW, 1024);
  EXPECT_EQ(SetupSettings.ScreenL, 10);
  EXPECT_EQ(SetupSettings.ScreenT, 20);
  EXPECT_EQ(SetupSettings.ScreenW, 800);
  EXPECT_EQ(SetupSettings.ScreenH, 768);  // not a number: the default
  EXPECT_EQ(SetupSettings.ViewBar, 7);
  EXPECT_EQ(SetupSettings.ToolBar, 0);
  EXPECT_EQ(SetupSettings.BlackWhite, 0);
  // "0101" turns on switches 2 and 4, which are elements 1 and 3.
  EXPECT_TRUE(Features[1]);
  EXPECT_TRUE(Features[3]);
  EXPECT_FALSE(Features[0]);
  EXPECT_EQ(TracerDestination, "Viewer,detail");
  // Directories from the settings file end in "/", so names join onto them.
  EXPECT_EQ(eng::BaseDirectory, "/data/books/");
  // No command line has been parsed here, so the model directory is still the base directory.
  EXPECT_EQ(eng::ModelDirectory, "/data/books/");
  EXPECT_EQ(eng::WriteDirectory, (root_ / "w").string() + "/");
}

// Window rectangles from the settings are brought onto the desktop before
// any window is made: sizes within [the smallest window, the desktop],
// positions so that the whole window lies on it, without overflow.
TEST_F(StartUp, WindowRectanglesOfTheSettingsAreBroughtOntoTheDesktop) {
  struct Case {
    const char* name;
    std::int32_t l, t, w, h;      // as read
    std::int32_t el, et, ew, eh;  // as used
  };
  constexpr std::int32_t kMax = 2147483647;
  // The literal 2147483648 does not fit a 32-bit int, so the smallest value is built from one that
  // does.
  constexpr std::int32_t kMin = -2147483647 - 1;
  // The position is limited by the room the clamped size leaves. At the largest position, 1024 -
  // 800 = 224 and 768 - 600 = 168; off the right edge, 1024 - 300 = 724 and 768 - 200 = 568. A
  // size cut to the whole desktop leaves no room, so 10, 20 becomes 0, 0. Sizes below 100,
  // negative ones included, are raised to 100.
  const Case cases[] = {
      {"inside", 10, 20, 800, 600, 10, 20, 800, 600},
      {"largest position", kMax, kMax, 800, 600, 224, 168, 800, 600},
      {"smallest position", kMin, kMin, 800, 600, 0, 0, 800, 600},
      {"largest size", 10, 20, kMax, kMax, 0, 0, 1024, 768},
      {"negative size", 10, 20, -5, kMin, 10, 20, 100, 100},
      {"zero size", 0, 0, 0, 0, 0, 0, 100, 100},
      {"off the right edge", 1000, 700, 300, 200, 724, 568, 300, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSetupSettings s;
    // The main window and the splash window get the same input because the same rules are expected
    // of both.
    s.ScreenL = s.SplashL = c.l;
    s.ScreenT = s.SplashT = c.t;
    s.ScreenW = s.SplashW = c.w;
    s.ScreenH = s.SplashH = c.h;
    ClampSetupGeometry(s, {0, 0, 1024, 768});
    EXPECT_EQ((std::vector<std::int32_t>{s.ScreenL, s.ScreenT, s.ScreenW, s.ScreenH}),
              (std::vector<std::int32_t>{c.el, c.et, c.ew, c.eh}));
    EXPECT_EQ((std::vector<std::int32_t>{s.SplashL, s.SplashT, s.SplashW, s.SplashH}),
              (std::vector<std::int32_t>{c.el, c.et, c.ew, c.eh}));
  }
  // A desktop of two screens, the second left of the first.
  TSetupSettings s;
  // The desktop is given as left, top, width and height, so it reaches from -1280 to -1280 + 2304
  // = 1024. The left edge moves from -1500 to -1280 and not to 0: negative positions are valid
  // here. The top stays, since 100 + 600 fits into 1024.
  s.ScreenL = -1500;
  s.ScreenT = 100;
  s.ScreenW = 800;
  s.ScreenH = 600;
  ClampSetupGeometry(s, {-1280, 0, 2304, 1024});
  EXPECT_EQ((std::vector<std::int32_t>{s.ScreenL, s.ScreenT, s.ScreenW, s.ScreenH}),
            (std::vector<std::int32_t>{-1280, 100, 800, 600}));
}

// An entry with nothing after the equals sign counts as missing. CheckDirectories is not called,
// so CheckIniFile alone must settle the write directory.
TEST_F(StartUp, EmptyWriteDiskIsTheDefaultFolder) {
  Spit(Ini(), "[Setup]\r\nWrite-Enabled Disk=\r\n");
  CheckIniFile(640, 480);
  EXPECT_EQ(eng::WriteDirectory, CfgDir());
}

TEST_F(StartUp, HelpDirectory) {
  CheckIniFile(1024, 768);
  CheckDirectories();
  // The name is given even though no such folder exists yet. Each step below adds something that
  // outranks the steps before it, and each CheckDirectories call looks again.
  EXPECT_EQ(eng::HelpDirectory, ProgDir() + "HELP/");

  fs::create_directories(prog_ / "help");  // installed in lower case
  CheckDirectories();
  EXPECT_EQ(eng::HelpDirectory, ProgDir() + "help/");

  // The archive beside the program wins over the help folder, which is still there from the step
  // before.
  Spit(prog_ / "qx.hlp", "archive");
  CheckDirectories();
  EXPECT_EQ(eng::HelpDirectory, ProgDir());

  // Switch 20 outranks both the archive and the folder and names a fixed place.
  Features[20 - 1] = true;
  CheckDirectories();
  EXPECT_EQ(eng::HelpDirectory, "W:/QX-HELP/");
}

TEST_F(StartUp, WrittenSettingsReadBackAndTheRestOfTheFileStays) {
  // Holds what a write must leave alone (Features, the write disk and the whole [LastOpen]
  // section) next to ScreenW, which it must replace.
  const std::string before =
      "[Setup]\r\nFeatures=1001\r\nWrite-Enabled Disk=/x/\r\nScreenW=1\r\n[LastOpen]\r\nLastFile1=/m/\r\n";
  Spit(Ini(), before);
  CheckIniFile(1024, 768);
  CheckDirectories();
  SetupSettings.ScreenL = 12;
  SetupSettings.ScreenW = 640;
  SetupSettings.ToolBar = 1;
  SetupSettings.BlackWhite = 0;
  const TSetupSettings written = SetupSettings;
  WriteIniSettings();

  const std::string after = Slurp(Ini());
  EXPECT_NE(after.find("Features=1001\r\n"), std::string::npos);
  EXPECT_NE(after.find("Write-Enabled Disk=/x/\r\n"), std::string::npos);
  EXPECT_NE(after.find("[LastOpen]\r\nLastFile1=/m/\r\n"), std::string::npos);
  EXPECT_NE(after.find("ScreenW=640\r\n"), std::string::npos);

  // Cleared so that the values can only come from the file; otherwise a read that did nothing
  // would pass.
  SetupSettings = TSetupSettings{};
  CheckIniFile(1024, 768);
  EXPECT_EQ(SetupSettings, written);
}

TEST_F(StartUp, MarkerFileSwitchesOffSettingsLogAndGuard) {
  Spit(Ini(), "[Setup]\r\nScreenW=800\r\nFeatures=1\r\n");
  // The marker is a file named "cd" in the program's folder; it works though it is empty.
  Spit(prog_ / "cd", "");
  SetProcessArguments((prog_ / "quorlix").string(), {"@books+2"});
  FakeStartupHost host;
  ASSERT_TRUE(Preliminaries(host));
  EXPECT_FALSE(eng::LogEnabled);
  EXPECT_EQ(SetupSettings.ScreenW, 1024);  // not read
  EXPECT_EQ(Features, TFeatures{});
  // With no write directory there is no place for the log, so both folders where it might appear
  // are checked below.
  EXPECT_EQ(eng::WriteDirectory, "");
  EXPECT_FALSE(LogFile.IsOpen());
  EXPECT_FALSE(fs::exists(cfg_ / "QX.DBG"));
  EXPECT_FALSE(fs::exists(prog_ / "QX.DBG"));
  EXPECT_EQ(StartMode, smLoad);  // the command line is still parsed

  // Changes a value so that a write would show: with the marker present, neither WriteIniSettings
  // nor RecordLastCommand may touch the disk.
  SetupSettings.ScreenW = 1;
  WriteIniSettings();
  EXPECT_EQ(Slurp(Ini()), "[Setup]\r\nScreenW=800\r\nFeatures=1\r\n");
  RecordLastCommand();
  EXPECT_FALSE(fs::exists(cfg_ / "lastup.ini"));
}

// A program that ships its start pages opens them instead; command words
// still decide as before.
TEST_F(StartUp, EmptyCommandLineShowsTheShippedStartPages) {
  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // Preliminaries looks for it.
  std::ofstream(prog_ / "preface.arc", std::ios::binary) << "archive";
  FakeStartupHost host;
  ASSERT_TRUE(Preliminaries(host));
  EXPECT_EQ(host.startPages, 1);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(StartMode, smStartPage) << "no link chosen: the main window waits at its buttons";
  EXPECT_EQ(eng::ModelDirectory, ProgDir());

  // A second start within one test needs fresh startup state. preface.arc is still in place, so it
  // is the command word alone that now leads to a load.
  ResetStartupState();
  SetProcessArguments((prog_ / "quorlix").string(), {"macro.qx1"});
  FakeStartupHost loading;
  ASSERT_TRUE(Preliminaries(loading));
  EXPECT_EQ(loading.startPages, 0);
  EXPECT_EQ(StartMode, smLoad);
}

TEST_F(StartUp, EmptyCommandLineEndsWithTheModelLinkMessage) {
  FakeStartupHost host;
  ASSERT_TRUE(Preliminaries(host));
  EXPECT_EQ(StartMode, smNoWords);
  // Without command words the file list falls back to this single name.
  EXPECT_EQ(eng::FileList, std::vector<std::string>{"QX"});
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            "Quorlix has to start from a Model Link.\nGo to http://www.quorlix.org/models.htm\n"
            "and click on a Model Link.");
  EXPECT_EQ(host.terminated, 0);  // the main window ends the program
  EXPECT_EQ(host.startPages, 0);
  EXPECT_EQ(host.historyBrowsers, 1);
  EXPECT_EQ(eng::StatusMessages, std::vector<std::string>{"Program Initialization"});
  EXPECT_EQ(HelpPage, "index.htm");

  // Written between start and close so that the check below can show the closing lines directly
  // after it.
  LogFile.WriteLine("engine line");
  CloseDiagnosticLog();
  const std::string log = Slurp(cfg_ / "QX.DBG");
  // A backward search from position 0 can only match at the very beginning, so this requires the
  // log to start with that line. The loop below only asks that each part occurs, not in which
  // order.
  EXPECT_EQ(log.rfind("3.01\r\n", 0), 0u) << log;
  for (const char* part : {"Check directories 1:\r\n", "Check directories 2:\r\n", "Screen\r\n",
                           " 1024 x 768\r\n", "Command Line CmdParms:\r\n", "Check parameters:\r\n",
                           "engine line\r\n--\r\nClose Exit\r\n"})
    EXPECT_NE(log.find(part), std::string::npos) << part;
}

TEST_F(StartUp, BrowseShowsTheStartPage) {
  // No start page archive is installed here, so it is the word itself that brings up the page.
  SetProcessArguments((prog_ / "quorlix").string(), {"Browse"});
  FakeStartupHost host;
  ASSERT_TRUE(Preliminaries(host));
  EXPECT_EQ(StartMode, smStartPage);
  EXPECT_EQ(host.startPages, 1);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(StartUp, SecondCopyIsRefusedWithoutHarmingTheFirstLog) {
  // The first copy runs and holds its log.
  TDiagnosticLog first;
  // The log file doubles as the guard against a second copy: while this object holds it open, the
  // start below cannot open it, even within the same process.
  ASSERT_EQ(first.Open(CfgDir() + "QX.DBG"), TDiagnosticLog::OpenResult::Opened);
  first.WriteLine("3.01");
  first.WriteLine("first copy at work");

  // A start that went on would show the start page for this word, so a count of 0 proves that it
  // stopped first.
  SetProcessArguments((prog_ / "quorlix").string(), {"Browse"});
  FakeStartupHost host;
  EXPECT_FALSE(Preliminaries(host));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "Another copy of Quorlix is already running\nor directory " + CfgDir() +
                                  " is not write-enabled.");
  EXPECT_EQ(host.terminated, 1);
  // The refused copy stops: no start page, no parse.
  EXPECT_EQ(host.startPages, 0);
  EXPECT_EQ(StartMode, smNothing);
  EXPECT_FALSE(LogFile.IsOpen());
  CloseDiagnosticLog();  // its shutdown must not touch the file either

  first.WriteLine("still at work");
  // The exact text shows that neither the refused start nor its shutdown emptied the file or added
  // to it.
  EXPECT_EQ(Slurp(cfg_ / "QX.DBG"), "3.01\r\nfirst copy at work\r\nstill at work\r\n");
}

TEST_F(StartUp, WriteDirectoryThatCannotBeWrittenIsRefused) {
  // The parent folder "no" is missing too, so the log cannot be created there, and the start is
  // refused rather than making the folders. The message is the same one a second copy gets, as
  // both cases end in a log that does not open.
  Spit(Ini(), "[Setup]\r\nWrite-Enabled Disk=" + (root_ / "no" / "such").string() + "\r\n");
  FakeStartupHost host;
  EXPECT_FALSE(Preliminaries(host));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find((root_ / "no" / "such").string() + "/ is not write-enabled."),
            std::string::npos);
  EXPECT_EQ(host.terminated, 1);
}

TEST_F(StartUp, LastCommandRecordAndRecall) {
  // Each word sets something different: the number after "@books\b1" is the project number,
  // "+first" names the file to load, and "*My_Project" gives the project name, with its underscore
  // read as a space.
  SetProcessArguments((prog_ / "quorlix").string(), {"@books\\b1+3", "+first", "*My_Project"});
  FakeStartupHost host;
  ASSERT_TRUE(Preliminaries(host));
  // Kept because the parse of "+other" below may change it, and the recall has to bring it back.
  const std::string model = eng::ModelDirectory;
  RecordLastCommand();
  EXPECT_EQ(Slurp(cfg_ / "lastup.ini"), " @books\\b1+3 +first *My_Project\r\n");

  // Something else is chosen meanwhile; the recall brings the record back.
  ParameterLine = "+other";
  // Makes the parser take its words from ParameterLine instead of the process arguments. The
  // recall leaves it false for the same reason.
  RealCommandLine = false;
  ParseCommandLine();
  ASSERT_EQ(eng::FileList, std::vector<std::string>{"other"});
  ASSERT_TRUE(RecallLastCommand());
  EXPECT_FALSE(RealCommandLine);
  EXPECT_EQ(ParameterLine, " @books\\b1+3 +first *My_Project");
  EXPECT_EQ(eng::ModelDirectory, model);
  EXPECT_EQ(eng::FileList, std::vector<std::string>{"first"});
  EXPECT_EQ(ProjectNumber, 3);
  EXPECT_EQ(StartProjectName, "My Project");
  EXPECT_EQ(StartMode, smLoad);
}

TEST_F(StartUp, RecordKeepsTheWordsOfAStartMenuChoice) {
  SetProcessArguments((prog_ / "quorlix").string(), {"BROWSE"});
  FakeStartupHost host;
  ASSERT_TRUE(Preliminaries(host));
  // The record must follow these later words and not the "BROWSE" the process was started with. It
  // is written with a leading space although the line has none here.
  ParameterLine = "/apps/gdp/ run";
  RealCommandLine = false;
  ParseCommandLine();
  RecordLastCommand();
  EXPECT_EQ(Slurp(cfg_ / "lastup.ini"), " /apps/gdp/ run\r\n");
}

TEST_F(StartUp, RecallWithoutARecordChangesNothing) {
  FakeStartupHost host;
  ASSERT_TRUE(Preliminaries(host));
  // The fresh settings folder has no lastup.ini, so the recall reports false and leaves the flag
  // and the start mode as the start set them.
  EXPECT_FALSE(RecallLastCommand());
  EXPECT_TRUE(RealCommandLine);
  EXPECT_EQ(StartMode, smNoWords);
}

TEST_F(StartUp, StartButtonsFollowTheFiles) {
  SetProcessArguments((prog_ / "quorlix").string(), {"BROWSE"});
  FakeStartupHost host;
  ASSERT_TRUE(Preliminaries(host));
  // Set by hand because the Load button depends on a model file of this name being present.
  eng::ModelFileName = "QX";
  TStartButtons none = StartButtonStates();
  EXPECT_FALSE(none.Browse);
  EXPECT_FALSE(none.Last);
  EXPECT_FALSE(none.Load);

  // The files are named INDEX.HTM and qx.QX1 while the program works with "index.htm" and "QX", so
  // the lookups must not depend on case. The buttons are worked out anew on each call.
  Spit(prog_ / "INDEX.HTM", "<html>");
  Spit(prog_ / "qx.QX1", "model");
  Spit(cfg_ / "lastup.ini", " +a\r\n");
  TStartButtons all = StartButtonStates();
  EXPECT_TRUE(all.Browse);
  EXPECT_TRUE(all.Last);
  EXPECT_TRUE(all.Load);
}

TEST_F(StartUp, UpdaterInfoFromTheRegistryStandIn) {
  // With no registry.ini both values become the word "none", not an empty text.
  ReadUpdaterInfo();
  EXPECT_EQ(eng::UpdaterVersion, "none");
  EXPECT_EQ(eng::UpdaterLocation, "none");
  // The full path of the registry key serves as the section name. The next call reads the file
  // again and replaces both values.
  Spit(cfg_ / "registry.ini",
       "[HKEY_LOCAL_MACHINE\\Software\\Quorlix\\Updater]\r\nVersion=3.02\r\nLocation=/srv/update\r\n");
  ReadUpdaterInfo();
  EXPECT_EQ(eng::UpdaterVersion, "3.02");
  EXPECT_EQ(eng::UpdaterLocation, "/srv/update");
}

TEST_F(StartUp, BrokenSettingsFileGivesDefaultsAndIsNotFatal) {
  fs::create_directories(Ini());  // a folder where the file should be
  CheckIniFile(800, 600);
  EXPECT_EQ(SetupSettings, DefaultSetupSettings(800, 600));
  EXPECT_EQ(eng::WriteDirectory, CfgDir());
  CheckDirectories();
  SetupSettings.ScreenW = 1;
  WriteIniSettings();  // cannot be written: the old state stays, nothing is raised
  EXPECT_TRUE(fs::is_directory(Ini()));

  // The folder has to go before a file can take its name.
  fs::remove_all(Ini());
  const char garbage[] = "\0\xff[Setup\r\n=\r\n[Setup]\r\nScreenW\r\n==\r\nToolBar= 1 \r\n\x1a";
  // The text contains zero bytes, so its length must be passed; built from the pointer alone, the
  // string would end at the first byte and be empty. The 1 taken off is the terminator that sizeof
  // counts.
  Spit(Ini(), std::string(garbage, sizeof garbage - 1));
  CheckIniFile(800, 600);
  // A ScreenW line without an equals sign counts as missing and gives the default 800. The blanks
  // around ToolBar's 1 are ignored, and the proper [Setup] heading is found after the broken one.
  EXPECT_EQ(SetupSettings.ScreenW, 800);
  EXPECT_EQ(SetupSettings.ToolBar, 1);
}

// Settings that cannot be saved (the folder refuses new files) are told once
// in the run, naming the file and the reason; each failure is an error line
// of the log, and the old files stay as they were.
TEST_F(StartUp, SettingsThatCannotBeSavedAreToldOnce) {
  Spit(Ini(), "[Setup]\r\nScreenW=800\r\n");
  Spit(cfg_ / "lastup.ini", " old.qx1\r\n");
  CheckIniFile(1024, 768);
  CheckDirectories();
  SetProcessArguments((prog_ / "quorlix").string(), {"new.qx1"});
  // Takes over from the fixture's host for the rest of the test, so that messages and log lines
  // can be counted.
  eng::RecordingHost host;
  eng::ScopedHost scoped(host);
  // While it lives, each attempt to create a file fails with EACCES; the other steps return 0,
  // which means no fault. The destructor puts the earlier hook back however the block is left, so
  // the fault cannot leak into later tests. Unlike folder permissions, this also works when the
  // tests run as root.
  struct Refused {
    qx::FileWriteFault before = qx::SetFileWriteFault(
        [](qx::FileWriteStep step, const std::string&) { return step == qx::FileWriteStep::Create ? EACCES : 0; });
    ~Refused() { qx::SetFileWriteFault(std::move(before)); }
  };
  {
    Refused refused;
    SetupSettings.ScreenW = 640;
    WriteIniSettings();
    RecordLastCommand();
    WriteIniSettings();
  }
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0],
            "The settings were not saved.\nUnable to write to " + Ini().string() + ". Permission denied");
  // Three writes failed: the settings, the last command, and the settings again. Each leaves an
  // error line, but only the first brought up a message.
  EXPECT_EQ(std::count_if(host.LogLines.begin(), host.LogLines.end(), eng::IsErrorLogLine), 3);
  EXPECT_EQ(Slurp(Ini()), "[Setup]\r\nScreenW=800\r\n");
  EXPECT_EQ(Slurp(cfg_ / "lastup.ini"), " old.qx1\r\n");

  // Once the folder takes files again, the settings are saved without a word.
  WriteIniSettings();
  RecordLastCommand();
  EXPECT_EQ(host.Messages.size(), 1u);
  // The 640 stayed in SetupSettings through the failed attempts, so the later write still saves
  // it.
  EXPECT_NE(Slurp(Ini()).find("ScreenW=640\r\n"), std::string::npos);
  EXPECT_EQ(Slurp(cfg_ / "lastup.ini"), " new.qx1\r\n");
}

TEST_F(StartUp, SecondProcessStartingUpIsRefused) {
  SetProcessArguments((prog_ / "quorlix").string(), {"Browse"});
  FakeStartupHost host;
  ASSERT_TRUE(Preliminaries(host));
  ASSERT_TRUE(LogFile.IsOpen());
  LogFile.WriteLine("first copy at work");
  // Read after the line above was written, so it holds the whole log as it must still stand once
  // the child has ended.
  const std::string before = Slurp(cfg_ / "QX.DBG");

  // The child plays the second copy. It begins with a copy of this process's memory and open
  // files, which is why it first has to shed the log and the startup state.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A second program would not have the first one's open log.
    LogFile.Close();
    ResetStartupState();
    eng::ResetEngineState();
    SetProcessArguments((prog_ / "quorlix").string(), {"@books+1"});
    FakeStartupHost second;
    bool started = Preliminaries(second);
    CloseDiagnosticLog();
    // A failed gtest check in the child would stay in the child's memory, so the outcome travels
    // as the exit status instead. Leaving by _exit also skips the fixture's TearDown, which would
    // delete the folders the parent still uses.
    bool ok = !started && second.terminated == 1 && second.messages.size() == 1 &&
              second.messages[0].rfind("Another copy of Quorlix is already running\n", 0) == 0;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // False if a signal ended the child; WEXITSTATUS has a meaning only after a normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent's log must still be open for writing although the child closed its own copy.
  LogFile.WriteLine("still at work");
  EXPECT_EQ(Slurp(cfg_ / "QX.DBG"), before + "still at work\r\n");
}
