/*
 * Pins down how command words turn into a start mode, directories, file list and project data, and
 * how the last command is recorded for reuse. Most parsing tests pass a TCommandLineState of their
 * own to ParseCommandWords, so they share nothing; the last test goes through ParseCommandLine and
 * the engine's globals instead, and resets them around its work. The record tests follow the words
 * through WriteLastCommand, ReadLastCommand and SplitParameterLine back into a second parse, whose
 * result must equal that of the original words.
 */
#include "shell/startup/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace qx::shell;

namespace {

// The base directory differs from the other two so that a result shows which prefix was used:
// "@first" becomes /data/base/first/, while "sub\file.QX0" lands in /opt/qx/sub/.
TCommandLineState Fresh() {
  TCommandLineState st;
  st.ProgramDirectory = "/opt/qx/";
  st.CurrentDirectory = "/opt/qx/";
  st.BaseDirectory = "/data/base/";
  return st;
}

// One row of the table: the words and the state expected after parsing them. The members with
// defaults describe a parse in which no word touched them, so a row spells out values up to the
// last one that differs. Rows are filled by position; a new member in the middle would shift the
// values behind it.
struct Case {
  const char* name;
  std::vector<std::string> words;
  std::int32_t startMode;
  std::string modelDirectory;
  std::string bookDirectory;
  std::vector<std::string> fileList;
  std::int32_t projectNumber = 0;
  bool archiveMode = false;
  std::string arcFileName = "";
  std::string startProjectName = "";
  std::string startPageName = "PREFACE";
  std::int32_t outputMode = 0;
};

}  // namespace

TEST(CommandLine, TableOfCommandLines) {
  // Several rows depend on words being applied from last to first. With "!p.htm", "$d" the '$'
  // word first asks for the start page, then the '!' word sets smLoad, which stays. For the same
  // reason "@first" beats "@second". A model or archive path counts as word 1 only, and its
  // project number is taken before the other words are applied. A model file moves both
  // directories, but an archive leaves the book directory alone.
  const std::vector<Case> cases = {
      {"no words", {}, smNoWords, "/opt/qx/", "/opt/qx/", {"QX"}},
      {"browse in any case", {"browse"}, smStartPage, "/opt/qx/", "/opt/qx/", {}},
      {"browse ignores the rest", {"BrOwSe", "+x", "@b"}, smStartPage, "/opt/qx/", "/opt/qx/", {}},
      {"immediate load with a drive and a project number",
       {"C:\\M\\model+2.QX1"}, smLoad, "C:/M/", "C:/M/", {"QX"}, 2},
      {"relative archive lies below the program directory",
       {"sub\\file.QX0"}, smLoad, "/opt/qx/sub/", "/opt/qx/", {"QX"}, 0, true, "file.QX0"},
      {"archive in lower case with a project number",
       {"/srv/apps/gdp+12.qx0"}, smLoad, "/srv/apps/", "/opt/qx/", {"QX"}, 12, true, "gdp+12.qx0"},
      {"absolute Linux model file", {"/home/u/gdp/gdp.qx1"}, smLoad, "/home/u/gdp/", "/home/u/gdp/", {"QX"}},
      {"bare model file name lies in the program directory",
       {"gdp.qx1"}, smLoad, "/opt/qx/", "/opt/qx/", {"QX"}},
      {"project number in parentheses is no number",
       {"m+(3).qx1"}, smLoad, "/opt/qx/", "/opt/qx/", {"QX"}, 0},
      {"book directory, files, project name and start page",
       {"@books\\b1+3", "+first", "+second", "*My_Project", "!intro.htm"}, smLoad,
       "/data/base/books/b1/", "/data/base/books/b1/", {"first", "second"}, 3, false, "",
       "My Project", "intro.htm"},
      {"absolute book directory is not prefixed", {"@/abs/dir"}, smLoad, "/abs/dir/", "/abs/dir/", {"QX"}},
      {"book directory with a drive", {"@D:\\books\\"}, smLoad, "D:/books/", "D:/books/", {"QX"}},
      {"empty book directory is the base directory", {"@+4"}, smLoad, "/data/base/", "/data/base/", {"QX"}, 4},
      {"non-numeric project after + keeps the number",
       {"m+7.qx1", "@b+x"}, smLoad, "/data/base/b/", "/data/base/b/", {"QX"}, 7},
      {"the first book word wins", {"@first", "@second"}, smLoad, "/data/base/first/", "/data/base/first/", {"QX"}},
      {"only file words: nothing to start", {"+name"}, smNothing, "/opt/qx/", "/opt/qx/", {"name"}},
      {"start page word without a name", {"!"}, smLoad, "/opt/qx/", "/opt/qx/", {"QX"}},
      {"model directory word shows the start page",
       {"$apps\\one"}, smStartPage, "apps/one/", "/opt/qx/", {"QX"}},
      {"# without a directory", {"#"}, smStartPage, "/opt/qx/", "/opt/qx/", {"QX"}},
      {"! then $: the earlier word is applied last",
       {"!p.htm", "$d"}, smLoad, "d/", "/opt/qx/", {"QX"}, 0, false, "", "", "p.htm"},
      {"a path after word 1 is ignored", {"+a", "/x/y.qx1"}, smNothing, "/opt/qx/", "/opt/qx/", {"a"}},
      {"word 1 path without a file extension",
       {"C:\\apps\\gdp\\run"}, smLoad, "C:/apps/gdp/", "C:/apps/gdp/", {"QX"}},
      {"plain word does nothing", {"plainword"}, smNothing, "/opt/qx/", "/opt/qx/", {"QX"}},
      {"empty process word is skipped", {"", "+a"}, smNothing, "/opt/qx/", "/opt/qx/", {"a"}},
      {"output mode 2", {":2"}, smNothing, "/opt/qx/", "/opt/qx/", {"QX"}, 0, false, "", "", "PREFACE", 2},
      {"output mode colon alone", {":"}, smNothing, "/opt/qx/", "/opt/qx/", {"QX"}, 0, false, "", "", "PREFACE", 1},
      {"output mode 1", {":1"}, smNothing, "/opt/qx/", "/opt/qx/", {"QX"}, 0, false, "", "", "PREFACE", 1},
      {"other output mode text", {":22"}, smNothing, "/opt/qx/", "/opt/qx/", {"QX"}, 0, false, "", "", "PREFACE", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each row is needed because the output mode outlives a parse; a ":2" row
    // would otherwise show up in the rows after it.
    TCommandLineState st = Fresh();
    ParseCommandWords(c.words, st);
    EXPECT_EQ(st.StartMode, c.startMode);
    EXPECT_EQ(st.ModelDirectory, c.modelDirectory);
    EXPECT_EQ(st.BookDirectory, c.bookDirectory);
    EXPECT_EQ(st.FileList, c.fileList);
    // The model file name is the first of the file list. It is empty just for "browse", which
    // leaves the list empty; elsewhere a missing '+' word gives "QX".
    EXPECT_EQ(st.ModelFileName, c.fileList.empty() ? "" : c.fileList.front());
    EXPECT_EQ(st.ProjectNumber, c.projectNumber);
    EXPECT_EQ(st.ArchiveMode, c.archiveMode);
    EXPECT_EQ(st.ArcFileName, c.arcFileName);
    EXPECT_EQ(st.StartProjectName, c.startProjectName);
    EXPECT_EQ(st.StartPageName, c.startPageName);
    // A '!' word changes StartPageName but not this page, so "index.htm" holds for every row.
    EXPECT_EQ(st.PrefacePage, "index.htm");
    EXPECT_EQ(st.ModelOutputMode, c.outputMode);
  }
}

TEST(CommandLine, EachParseStartsAfreshButKeepsTheOutputMode) {
  TCommandLineState st = Fresh();
  ParseCommandWords({"x.QX0", ":2", "+a", "*Old"}, st);
  ASSERT_TRUE(st.ArchiveMode);
  // The second parse has a single '+' word, so whatever else remains in the state must have
  // survived from the first one. The archive flag, archive name and project name are cleared;
  // output mode 2 stays.
  ParseCommandWords({"+b"}, st);
  EXPECT_EQ(st.FileList, std::vector<std::string>{"b"});
  EXPECT_EQ(st.StartProjectName, "");
  EXPECT_FALSE(st.ArchiveMode);
  EXPECT_EQ(st.ArcFileName, "");
  EXPECT_EQ(st.ModelOutputMode, 2);
}

TEST(CommandLine, OddWordsAreTakenWithoutFailing) {
  const std::vector<std::string> odd = {"@", "+", "*", "!", "$", "#", ":", "@@@", "+@", "\\", ":\\",
                                        ".QX0", "a.qx1+", "m+.qx1", "m+99999999999.qx1", "@+", "@x+",
                                        "@x+99999999999", "@:", "\xff\x01", " "};
  // Each odd word is tried twice: as word 1 in front of the whole list, where the special handling
  // of the first word applies, and then alone. None of them is "browse", so a model file name must
  // come out even for a lone "+".
  for (const auto& first : odd) {
    SCOPED_TRACE(first);
    std::vector<std::string> words = odd;
    words.insert(words.begin(), first);
    TCommandLineState st = Fresh();
    ParseCommandWords(words, st);
    ParseCommandWords({first}, st);
    EXPECT_FALSE(st.ModelFileName.empty());
  }
  // 99999999999 is beyond the largest signed 32-bit value, 2147483647. Such a number must give 0,
  // not a wrapped value, both in a file name and after a book directory.
  TCommandLineState st = Fresh();
  ParseCommandWords({"m+99999999999.qx1"}, st);
  EXPECT_EQ(st.ProjectNumber, 0);
  ParseCommandWords({"@x+99999999999"}, st);
  EXPECT_EQ(st.ProjectNumber, 0);
}

TEST(CommandLine, LogLinesOfAnImmediateLoad) {
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, int>> sent;
  // Both callbacks write into the vectors above by reference, so those must live as long as the
  // log is in use.
  TCommandLineLog log{[&](const std::string& l) { lines.push_back(l); },
                      [&](const std::string& n, std::int32_t v) { sent.emplace_back(n, v); }};
  TCommandLineState st = Fresh();
  ParseCommandWords({"C:\\M\\model+2.QX1", "@bk+5"}, st, log);
  // The immediate load of word 1 is logged first, then the words from last to first with their
  // positions. Word 1 comes up again at the end of that pass but adds no further result.
  const std::vector<std::string> expected = {
      "Command Line CmdParms:",
      "Immediate Load C:\\M\\model+2.QX1",
      "Model Directory C:/M/",
      "Project Number 2",
      "   2  @bk+5",
      "Project Num 5",
      "   1  C:\\M\\model+2.QX1",
  };
  EXPECT_EQ(lines, expected);
  // The second callback gets the number from the immediate load, 2; the 5 from "@bk+5" appears in
  // the text lines alone.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], std::make_pair(std::string("Project Number"), 2));
}

TEST(CommandLine, ParameterLineWords) {
  // Runs of blanks part words and never yield empty ones, at the ends of the line either.
  EXPECT_EQ(SplitParameterLine("   a    b   "), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitParameterLine("").empty());
  EXPECT_TRUE(SplitParameterLine("     ").empty());
  EXPECT_EQ(SplitParameterLine("/m/x.qx1 +a *P_Q"),
            (std::vector<std::string>{"/m/x.qx1", "+a", "*P_Q"}));
}

// A folder with blanks in its name, as Search or a desktop path gives it,
// comes back from the record as one word and parses as it did.
TEST(CommandLine, AWordWithBlanksIsQuotedInTheRecordAndReadBackWhole) {
  EXPECT_EQ(SplitParameterLine("\"/home/a b/My Models/x.qx1\"  +a"),
            (std::vector<std::string>{"/home/a b/My Models/x.qx1", "+a"}));
  // Quotes may also open in the middle of a word; they are dropped and the quoted part joins the
  // text around it.
  EXPECT_EQ(SplitParameterLine("/m/\"a b\"/x.qx1"), (std::vector<std::string>{"/m/a b/x.qx1"}));
  const std::vector<std::string> words = {"/home/a b/My Models/macro.QX1", "+macro"};
  // A blank precedes each word, the first included, and quotes go around just the word that needs
  // them.
  EXPECT_EQ(LastCommandLine(words), " \"/home/a b/My Models/macro.QX1\" +macro");
  EXPECT_EQ(SplitParameterLine(LastCommandLine(words)), words);
  // Parsing both forms shows why the quotes matter: without them word 1 would end at "/home/a" and
  // the model directory would be wrong.
  TCommandLineState direct = Fresh(), recalled = Fresh();
  ParseCommandWords(words, direct);
  ParseCommandWords(SplitParameterLine(LastCommandLine(words)), recalled);
  EXPECT_EQ(recalled.ModelDirectory, direct.ModelDirectory);
  EXPECT_EQ(recalled.ModelDirectory, "/home/a b/My Models/");
  EXPECT_EQ(recalled.FileList, direct.FileList);
  EXPECT_EQ(recalled.StartMode, direct.StartMode);
}

// Gives each test an empty directory named after it, removed again afterwards. Slurp returns the
// raw bytes, so the tests can check the CR LF line end itself; a file that cannot be opened reads
// as an empty string.
class LastCommandRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qx_lastup_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
};

TEST_F(LastCommandRecord, RoundTripGivesTheSameParse) {
  const std::vector<std::string> words = {"@books\\b1+3", "+first", "+second", "*My_Project",
                                          "!intro.htm", ":2"};
  const std::string path = (dir_ / "lastup.ini").string();
  ASSERT_TRUE(WriteLastCommand(path, words));
  // The record is one line in the words' original order, backslashes and all: it holds the command
  // as given, not the parsed result.
  EXPECT_EQ(Slurp(path), " @books\\b1+3 +first +second *My_Project !intro.htm :2\r\n");

  auto line = ReadLastCommand(path);
  ASSERT_TRUE(line.has_value());
  // Two separate new states, so that agreement comes from the words and not from something the
  // first parse left behind.
  TCommandLineState direct = Fresh(), recalled = Fresh();
  ParseCommandWords(words, direct);
  ParseCommandWords(SplitParameterLine(*line), recalled);
  EXPECT_EQ(recalled.StartMode, direct.StartMode);
  EXPECT_EQ(recalled.ModelDirectory, direct.ModelDirectory);
  EXPECT_EQ(recalled.BookDirectory, direct.BookDirectory);
  EXPECT_EQ(recalled.FileList, direct.FileList);
  EXPECT_EQ(recalled.ProjectNumber, direct.ProjectNumber);
  EXPECT_EQ(recalled.StartProjectName, direct.StartProjectName);
  EXPECT_EQ(recalled.StartPageName, direct.StartPageName);
  EXPECT_EQ(recalled.ModelOutputMode, direct.ModelOutputMode);
}

TEST_F(LastCommandRecord, RewriteReplacesAndEmptyCommandIsALineEnd) {
  const std::string path = (dir_ / "lastup.ini").string();
  ASSERT_TRUE(WriteLastCommand(path, {"a.qx1", "+b"}));
  ASSERT_TRUE(WriteLastCommand(path, {}));
  EXPECT_EQ(Slurp(path), "\r\n");
  // An empty record still counts as a record: the result holds an empty string, unlike the missing
  // file below, which gives no value at all.
  EXPECT_EQ(ReadLastCommand(path), std::optional<std::string>(""));
  // The rewrite must leave no ".new" file beside the record.
  EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST_F(LastCommandRecord, ReadsLfOnlyAndOnlyTheFirstLine) {
  const std::string path = (dir_ / "lastup.ini").string();
  std::ofstream(path, std::ios::binary) << " x.qx1\nsecond line\n";
  // The leading blank is part of the line and is returned; SplitParameterLine drops it later.
  EXPECT_EQ(ReadLastCommand(path), std::optional<std::string>(" x.qx1"));
}

TEST_F(LastCommandRecord, MissingOrUnwritableIsReportedNotRaised) {
  EXPECT_FALSE(ReadLastCommand((dir_ / "none" / "lastup.ini").string()).has_value());
  EXPECT_FALSE(WriteLastCommand((dir_ / "none" / "lastup.ini").string(), {"a"}));
  // A failed write must not create the missing directory on its way.
  EXPECT_FALSE(fs::exists(dir_ / "none"));
}

// The loader and the writer read the engine's globals; a parse must set
// those, not copies of them.
TEST(CommandLine, ProjectNameAndOutputWordsReachTheEnginesGlobals) {
  ResetCommandLineState();
  // Addresses are compared because equal values would also be found in copies; the two names must
  // mean the same object.
  EXPECT_EQ(&ProjectNumber, &qx::engine::ProjectNumber);
  EXPECT_EQ(&StartProjectName, &qx::engine::StartProjectName);
  EXPECT_EQ(&ModelOutputMode, &qx::engine::ModelOutputMode);
  SetProcessArguments("/opt/qx/quorlix", {"/m/model+2.QX1", "*My_App", ":1"});
  ParseCommandLine();
  EXPECT_EQ(qx::engine::ProjectNumber, 2);
  EXPECT_EQ(qx::engine::StartProjectName, "My App");
  EXPECT_EQ(qx::engine::ModelOutputMode, 1);

  // The second command has neither a project number nor a '*' word, so 2 and "My App" must go back
  // to 0 and an empty name, while ":2" replaces the output mode 1.
  SetProcessArguments("/opt/qx/quorlix", {"/m/model.QX1", ":2"});
  ParseCommandLine();
  EXPECT_EQ(qx::engine::ProjectNumber, 0);
  EXPECT_EQ(qx::engine::StartProjectName, "");
  EXPECT_EQ(qx::engine::ModelOutputMode, 2);
  // These globals are shared by the whole test process, so the values set here must not reach a
  // later test.
  ResetCommandLineState();
}
