// The model-file reader: the input device (plain and scrambled), the keyword
// reader, project selection, refused files, loading several files, the
// plain-file fetcher, and the sample application.
#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/directories.h"
#include "engine/document_file_source.h"
#include "engine/equation.h"
#include "engine/experiment.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"
#include "engine/object_classes.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "engine/solver.h"
#include "engine_fixture.h"
#include "platform/core/streams.h"
#include "platform/core/system_info.h"

namespace qx::engine::testing {
namespace {

namespace fs = std::filesystem;

// Four line ends, eight bytes, stand before the byte 26, so it lies beyond the first four bytes
// and does end the header.
const std::string kHeader = "\r\n\r\n\r\n\r\n\x1a";

// A plain model file of the given body lines.
std::string PlainFile(const std::vector<std::string>& lines) {
  // Each line gets CR LF, the last one too. An empty string in the list therefore becomes an empty
  // line, which the reader takes as the end of many records.
  std::string s = kHeader;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

std::string FixturePath(const std::string& name) { return std::string(QX_FIXTURES) + "/modelfiles/" + name; }
std::string SamplePath() { return std::string(QX_SOURCE_DIR) + "/models/macro/macro.QX1"; }

// A record class that reads the common head only, standing in for classes
// that are not part of the engine core.
class HeadOnly : public BasicObject {
 public:
  // The type is given at construction, so this one class can stand for projects, time views or any
  // other type a test registers.
  explicit HeadOnly(std::int32_t type) { TypeCode = type; }
};

// Puts the loader's global settings back before and after each test, since record readers,
// ProjectNumber and StartProjectName outlive a single load. The base set-up runs first and the
// base tear-down last, so the engine's state surrounds the loader's.
class LoaderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetRecordReaders();
    ProjectNumber = 0;
    StartProjectName.clear();
  }
  void TearDown() override {
    ResetRecordReaders();
    ProjectNumber = 0;
    StartProjectName.clear();
    EngineTest::TearDown();
  }

  void RegisterHeadOnly(std::int32_t type) {
    // type is captured by value: the factory is called during a later load, when this function's
    // argument is gone.
    RegisterObjectClass(type, ObjectClass{[type]() -> BasicObject* { return new HeadOnly(type); }, {}});
  }

  // Loads the files from the model directory through the host's documents.
  void LoadFiles(const std::string& dir, const std::vector<std::string>& names) {
    // dir is joined to the names as it stands, so it must end with a separator; names carry no
    // extension.
    ModelDirectory = dir;
    FileList = names;
    for (const auto& n : names) {
      const std::string path = dir + n + ".QX1";
      // A file that does not exist is not entered among the host's documents, so the loader itself
      // meets the gap and reports it, and the test sees the message.
      if (fs::exists(path)) host.Documents[path] = FileDocument(ReadFileBytes(path));
    }
    LoadModel();
  }

  std::vector<std::string> Names(std::int32_t type) {
    // Names come in the order ObjectsOfType returns them, so comparisons with this list check the
    // order of entry as well as the names.
    std::vector<std::string> out;
    for (BasicObject* o : ObjectsOfType(type)) out.push_back(o->ShortName);
    return out;
  }
};

// ---- the input device ------------------------------------------------------------

// The scrambled body's byte transform is part of the file format: files
// written earlier must still read. Known bytes, from a position just before
// the table wraps, and the way back.
TEST(Scrambling, KnownBytesAcrossTheTableWrapAndBack) {
  ScrambleState start;
  // Fills the table with a pattern that is easy to rebuild; the cast keeps the low eight bits, so
  // entry 36 is 255 and entry 37 is 262 - 256 = 6.
  for (std::size_t i = 0; i < kScrambleTableSize; ++i) start.Table[i] = static_cast<std::uint8_t>(i * 7 + 3);
  start.State = {1, 2, 3, 4};
  start.Counter = 620;

  // Writer and reader each get their own copy of the start, because the transform works in place
  // and moves State and Counter on as it goes.
  ScrambleState writer = start;
  std::string text = "ABCDEFGHIJ";
  writer.Scramble(text.data(), text.size());
  // The eighth byte is 0, so scrambled text must be handled by its length and never as a
  // zero-terminated string.
  const std::vector<std::uint8_t> expected = {183, 190, 69, 76, 17, 8, 30, 0, 248, 157};
  EXPECT_EQ(std::vector<std::uint8_t>(text.begin(), text.end()), expected);
  EXPECT_EQ(writer.State, (std::array<std::uint8_t, 4>{151, 51, 231, 6}));
  // Counter grows by one per byte, 620 + 10 = 630; it is not reduced when the table wraps.
  EXPECT_EQ(writer.Counter, 630u);

  ScrambleState reader = start;
  reader.Unscramble(text.data(), text.size());
  EXPECT_EQ(text, "ABCDEFGHIJ");
  // Both directions have to leave the same state behind, or a body handled in several pieces would
  // go out of step after the first.
  EXPECT_EQ(reader.State, writer.State);
  EXPECT_EQ(reader.Counter, writer.Counter);
}

TEST_F(LoaderTest, DeviceDecidesTheModeFromTheBytesAfterTheHeader) {
  // "SET" after the byte 26 is plain, whatever the header holds.
  ModelFileBody plain = OpenModelInput("any header text\x1aSET\r\nGROUP\r\n");
  EXPECT_FALSE(plain.Scrambled);
  EXPECT_EQ(plain.Text, "SET\r\nGROUP\r\n");

  // A byte 26 inside the first four bytes does not end the header, but plain
  // text then starts after that first byte 26.
  ModelFileBody early = OpenModelInput("\x1a" "abc\x1aSET\r\n");
  // The literal above is split after \x1a because a hex escape takes in all hex digits that
  // follow, and "abc" would become part of it.
  EXPECT_FALSE(early.Scrambled);
  EXPECT_EQ(early.Text, "abc\x1aSET\r\n");

  // Our own scrambled file reads back to the writer's plain body.
  ModelOutputMode = 1;
  // The bytes must be produced while the mode is 1, which gives the scrambled form. The mode is
  // then set to 2 before the plain body is written for comparison.
  const std::string scrambled = ModelFileBytes();
  ModelOutputMode = 2;
  ModelFileBody body = OpenModelInput(scrambled);
  EXPECT_TRUE(body.Scrambled);
  EXPECT_EQ(body.Text, ModelBodyText());
  // rfind with position 0 can match at the very start alone, so this is a prefix test.
  EXPECT_EQ(body.Text.rfind("SET\r\nGROUP\r\n", 0), 0u);
}

TEST_F(LoaderTest, DeviceRefusesBrokenFiles) {
  // Here the byte 26 follows just four bytes and 600 filler bytes come after it, 605 in all. The
  // other two inputs have no byte 26 at all.
  const std::string shortPrefix = "\r\n\r\n\x1a" + std::string(600, 'x');
  for (const std::string& bytes : {std::string("abc"), std::string("\r\n\r\n\r\nno end of header"), shortPrefix}) {
    // The same fault shows in two ways: the device throws, while ReadModelBytes catches it and
    // returns the reason as text. An empty return stands for success throughout these tests.
    EXPECT_THROW(OpenModelInput(bytes), EModelFileError) << bytes.size();
    EXPECT_FALSE(ReadModelBytes(bytes).empty());
  }
  // A registry with nothing loaded counts 1, not 0, so this is the mark of an unchanged registry
  // here and in the tests below.
  EXPECT_EQ(RegistryCount(), 1);
}

TEST_F(LoaderTest, EmptyBodyShowsEof4AndCreatesNothing) {
  // An empty body is not a refusal: the return is empty and the user is told through a message
  // instead.
  EXPECT_EQ(ReadModelBytes(kHeader), "");
  EXPECT_EQ(host.Messages, std::vector<std::string>{"eof 4"});
  EXPECT_EQ(RegistryCount(), 1);
}

// ---- the keyword reader ------------------------------------------------------------

TEST_F(LoaderTest, HeaderKeywordsSetTheGlobals) {
  // The NOBS and MODELDATE lines carry words after the number; the leading number is what counts,
  // as 25 and 7 show.
  const std::string file = PlainFile({"SET", "GROUP", "Macro group", "", "VERSION", "2.03f", "", "WEBSITE",
                                      "http://example.org/", "", "NOBS", "    25 maximum observations", "",
                                      "MODELDATE", "     7 model date"});
  EXPECT_EQ(ReadModelBytes(file), "");
  EXPECT_EQ(ModelGroup, "Macro group");
  EXPECT_EQ(RequiredVersion, "2.03f");
  EXPECT_EQ(ModelWebSite, "http://example.org/");
  EXPECT_EQ(Nobs, 25);
  EXPECT_EQ(GlobalSampleBegin, 1);
  // The sample is not in the file: NOBS alone sets it to run from 1 to 25.
  EXPECT_EQ(GlobalSampleEnd, 25);
  EXPECT_EQ(ModelDate, 7);
  EXPECT_EQ(SavedModelDate, 7);
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(LoaderTest, OlderSetupRecord) {
  // SETUP packs group, observations and model date into fixed lines. The NOBS that follows
  // replaces its 30 with 31, so a later keyword wins over an earlier one.
  EXPECT_EQ(ReadModelBytes(PlainFile({"SET", "SETUP", "Old group", "30", "4", "skipped", "NOBS", "31"})), "");
  EXPECT_EQ(ModelGroup, "Old group");
  EXPECT_EQ(Nobs, 31);
  EXPECT_EQ(ModelDate, 4);
}

TEST_F(LoaderTest, VariablesBlockAndListsSection) {
  // Two ways to define variables in one file: the block holds one variable per line up to an empty
  // line, the single record spreads one over several lines. In LISTS a line without a tab opens a
  // list and tabbed lines are its entries.
  const std::string file = PlainFile({"SET", "NOBS", "4", "VARIABLES", "A,a,Blue Data 8 2 0 10 3 1",
                                      "B,b,Red Error 6 1 0 5 2 1", "", "LISTS", "Inputs", "\tB", "\tA", "",
                                      "VARIABLE", "C", "VARS.TXT", "     Default Data"});
  EXPECT_EQ(ReadModelBytes(file), "");
  EXPECT_EQ(Names(ObjectType::Variable), (std::vector<std::string>{"A", "B", "C"}));
  // The 3 near the end of A's line is its value, read here in period 4, the last one under NOBS 4.
  EXPECT_EQ(VariableTable[1]->ValueAt(4), 3.0);
  ListNode* inputs = Lists().FindRoot("Inputs");
  ASSERT_NE(inputs, nullptr);
  ASSERT_EQ(inputs->Count(), 2);
  // B comes first although A was defined first: the entries keep the order of the file, not that
  // of the variable table.
  EXPECT_EQ(inputs->Child(0)->Text, "B");
  EXPECT_NE(Lists().FindRoot(kAllVariables), nullptr);
}

TEST_F(LoaderTest, VersionWarning) {
  struct Case {
    const char* required;
    bool warns;
  };
  // The outcomes follow the order of characters, not of numbers: 3.01a comes after 3.01 because it
  // is longer, and 10.0 comes before it because '1' sorts before '3'.
  for (const Case& c : {Case{"2.03f", false}, Case{"3.01", false}, Case{"3.02", true}, Case{"3.01a", true},
                        Case{"10.0", false}}) {
    // All cases share one host, so messages left by the previous case would spoil the count.
    host.Messages.clear();
    ReadModelBytes(PlainFile({"SET", "VERSION", c.required}));
    EXPECT_EQ(host.Messages.size(), c.warns ? 1u : 0u) << c.required;
    if (c.warns) {
      EXPECT_EQ(host.Messages[0], VersionWarningText(c.required));
      // The trailing \r checks that the version sentence is a line of its own; messages use a bare
      // CR as line break.
      EXPECT_NE(host.Messages[0].find("requires version " + std::string(c.required) + " of Quorlix\r"),
                std::string::npos);
    }
  }
}

TEST_F(LoaderTest, CommentWithoutEndSkipsTheRestOfTheFile) {
  // The closing mark counts even with blanks around it. The VARIABLE inside the comment would
  // otherwise swallow the lines after it as its record.
  const std::string closed = PlainFile({"SET", "COMMENT", "VARIABLE", "  //  ", "VARIABLE", "A", "VARS.TXT",
                                        "     Default Data    6  2 -10.00  10.00   0.00   1.00"});
  EXPECT_EQ(ReadModelBytes(closed), "");
  EXPECT_EQ(Names(ObjectType::Variable), std::vector<std::string>{"A"});

  // This file is read on top of the first without a reset, so A is still there. Neither B nor the
  // model M may appear, and an unclosed comment is no reason to refuse the file.
  const std::string open = PlainFile({"SET", "COMMENT", "VARIABLE", "B", "VARS.TXT", "", "MODEL", "M"});
  EXPECT_EQ(ReadModelBytes(open), "");
  EXPECT_EQ(Names(ObjectType::Variable), std::vector<std::string>{"A"});
  EXPECT_EQ(ModelCount, 0);
}

TEST_F(LoaderTest, UnknownLinesAndKeywordsWithoutAClassAreSkippedOneByOne) {
  // No time-view class has joined: the record's lines are passed over, and
  // the variable after it is still read. Keywords compare with case.
  const std::string file = PlainFile({"SET", "variable", "TGRAPH", "View", "GRAPHS.TXT", "Absolute 1 5", "", "",
                                      "T ", "A", "", "", "VARIABLE", "V", "VARS.TXT", "     Default Data"});
  // Lines that are no keyword are passed over one at a time, so "variable" in small letters and
  // the record's own lines, such as "T ", do no harm and the load still succeeds.
  EXPECT_EQ(ReadModelBytes(file), "");
  EXPECT_EQ(Names(ObjectType::Variable), std::vector<std::string>{"V"});
  EXPECT_EQ(TimeGraphCount, 0);
}

TEST_F(LoaderTest, ClassesJoinTheKeywordTableThroughTheFactoryOrByRegistration) {
  // Registering the one class opens all keywords of its type: VARLIST and DATABASE both build time
  // views and differ in Subtype alone, 4 and 2.
  RegisterHeadOnly(ObjectType::TimeView);
  std::vector<std::string> edits;
  // The other way to join: a function called with the keyword, which builds no object. It writes
  // into a local vector, so it must not be called after this test has ended.
  RegisterRecordReader("EDIT", [&](const std::string& k) { edits.push_back(k); });
  const std::string file =
      PlainFile({"SET", "VARLIST", "Meter", "GRAPHS.TXT", "DATABASE", "Grid", "GRAPHS.TXT", "EDIT", "DOCUMENT", "D"});
  EXPECT_EQ(ReadModelBytes(file), "");
  ASSERT_EQ(TimeGraphCount, 2);
  auto views = ObjectsOfType(ObjectType::TimeView);
  EXPECT_EQ(views[0]->ShortName, "Meter");
  EXPECT_EQ(views[0]->Subtype, 4);
  EXPECT_EQ(views[0]->Keyword(), "VARLIST");
  EXPECT_EQ(views[1]->Subtype, 2);
  EXPECT_EQ(edits, std::vector<std::string>{"EDIT"});
  // DOCUMENT has neither a class nor a reader of its own here, so its lines are skipped without a
  // message.
  EXPECT_EQ(DocumentCount, 0);

  ResetRecordReaders();
  // EDIT still has a reader after the reset, so a reset restores the defaults and does not empty
  // the table; registering nullptr is what takes a keyword out.
  EXPECT_NE(FindRecordReader("EDIT"), nullptr);
  RegisterRecordReader("EDIT", nullptr);
  EXPECT_EQ(FindRecordReader("EDIT"), nullptr);
}

TEST_F(LoaderTest, ProjectSelectionByProjectNumber) {
  RegisterHeadOnly(ObjectType::Project);
  const std::string file = PlainFile({"SET", "PROJECT", "P1", "h", "PROJECT", "P2", "h", "PROJECT", "P3", "h"});
  struct Case {
    int number;
    const char* current;
  };
  // ProjectNumber counts from 0, so 1 selects P2. A number past the last project, such as 5 with
  // three projects, falls back to the first.
  for (const Case& c : {Case{0, "P1"}, Case{1, "P2"}, Case{2, "P3"}, Case{5, "P1"}}) {
    // Without this the projects of the previous case would stay in the table and the count of 3
    // would fail.
    ResetCounts();
    ProjectNumber = c.number;
    EXPECT_EQ(ReadModelBytes(file), "");
    ASSERT_EQ(ProjectCount, 3);
    ASSERT_TRUE(CurrentProject);
    EXPECT_EQ(CurrentProject.Base()->ShortName, c.current) << c.number;
  }
}

TEST_F(LoaderTest, StartProjectNameWinsAfterLoading) {
  RegisterHeadOnly(ObjectType::Project);
  host.Documents["dir/app.QX1"] =
      FileDocument(PlainFile({"SET", "PROJECT", "Alpha", "h", "PROJECT", "Beta", "h", "PROJECT", "beta", "h"}));
  ModelDirectory = "dir/";
  FileList = {"app"};
  // Matches both "Beta" and "beta", since case is ignored.
  StartProjectName = "BETA";
  LoadModel();
  ASSERT_TRUE(CurrentProject);
  // Of several matching names the last one becomes current: entry 3, counted from 1. Comparing the
  // pointer, not the name, is what settles which one it is.
  EXPECT_EQ(CurrentProject.Base(), ProjectTable.Base(3));
  EXPECT_TRUE(ProjectStarted);
}

// ---- refused files -------------------------------------------------------------------

TEST_F(LoaderTest, ARefusedFileLeavesNothingOfItself) {
  struct Case {
    std::vector<std::string> tail;
    const char* message;
  };
  // Each tail is a bad end for an otherwise good file. Numbers out of range and text that is no
  // number are both refused; 8000 is the last size allowed.
  const std::vector<Case> cases = {
      {{"NOBS", "8001"}, "The model needs 8001 observations; at most 8000 are possible."},
      {{"NOBS", "0"}, "Invalid maximum observations."},
      {{"NOBS", "many"}, "Invalid maximum observations."},
      {{"MODELDATE", ""}, "Invalid model date."},
      {{"SETUP", "group", "x"}, "Invalid maximum observations."},
      {{"SETUP", "group", "20", "date"}, "Invalid model date."},
  };
  for (const Case& c : cases) {
    ResetCounts();
    // Known values set before the load, so that the checks at the end can tell whether the refused
    // file's settings were taken back.
    Nobs = 10;
    ModelDate = 4;
    // The fault comes last on purpose: by then a variable and a model have been entered and must
    // be removed again.
    std::vector<std::string> lines = {"SET", "VARIABLE", "Early", "VARS.TXT", "     Default Data", "",
                                      "MODEL",  "M",     "MODELS.TXT", "", "     0", "", ""};
    lines.insert(lines.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(ReadModelBytes(PlainFile(lines)), c.message);
    EXPECT_EQ(RegistryCount(), 1) << c.message;
    EXPECT_EQ(VariableCount, 0);
    EXPECT_EQ(ModelCount, 0);
    // The file's model may have become the current one while loading, so the reference to it must
    // go together with the object.
    EXPECT_FALSE(CurrentModel);
    EXPECT_EQ(Nobs, 10);
    EXPECT_EQ(ModelDate, 4);
  }
}

// The Lists tree as text: one line per node, indented by its level.
std::string TreeText() {
  std::string out;
  // A std::function because the lambda calls itself; a plain auto variable could not be named
  // inside its own initialiser. Parents are written before their children, so the text shows order
  // as well as depth.
  std::function<void(const ListNode*)> add = [&](const ListNode* n) {
    out += std::string(static_cast<std::size_t>(n->Level()) * 2, ' ') + n->Text + "\n";
    for (int i = 0; i < n->Count(); ++i) add(n->Child(i));
  };
  for (int i = 0; i < Lists().RootCount(); ++i) add(Lists().Root(i));
  return out;
}

// A refused file takes back what it added to the Lists tree: its named
// lists, its entries for earlier objects and its objects' own lists.
TEST_F(LoaderTest, ARefusedFileLeavesTheListsTreeAsItWas) {
  ResetCounts();
  Nobs = 10;
  // An accepted file comes first, so the tree holds older lists that the refused file can touch.
  ASSERT_EQ(ReadModelBytes(PlainFile({"SET",
                                      "VARIABLE",
                                      "Old",
                                      "VARS.TXT",
                                      "     Default Data",
                                      "",
                                      "EQUATION",
                                      "E",
                                      "EQS.TXT",
                                      "Old = Old[-1] ;",
                                      "",
                                      "",
                                      "",
                                      "MODEL",
                                      "M",
                                      "MODELS.TXT",
                                      "Absolute      1    10",
                                      "     0",
                                      "      1.00 50",
                                      "E",
                                      "",
                                      "LISTS",
                                      "Mine",
                                      "\tOld",
                                      ""})),
            "");
  const std::string before = TreeText();
  const int nodes = Lists().NodeCount();
  // An almost empty tree would make the comparisons below pass without proving much, so some
  // content is demanded first.
  ASSERT_GT(nodes, 3);
  // Touches the tree in several ways before failing on NOBS 8001: a new list Theirs, an entry for
  // the older object Old, an entry in the existing list Mine, and the lists its own model brings.
  EXPECT_NE(ReadModelBytes(PlainFile({"SET",    "VARIABLE",      "Early",   "VARS.TXT",   "     Default Data",
                                      "",       "MODEL",         "M2",      "MODELS.TXT", "Absolute      1    10",
                                      "     0", "      1.00 50", "E",       "",           "LISTS",
                                      "Theirs", "\tOld",         "\tEarly", "Mine",       "\tEarly",
                                      "",       "NOBS",          "8001"})),
            "");
  EXPECT_EQ(TreeText(), before);
  // TreeText sees just the nodes that can be reached from a root; the count is compared as well,
  // so both views of the tree must agree.
  EXPECT_EQ(Lists().NodeCount(), nodes);
}

// Records beyond a full table are dropped with one message for the file,
// which says how many and why, whatever their number.
TEST_F(LoaderTest, DroppedRecordsAreToldInOneMessage) {
  ResetCounts();
  Nobs = 10;
  std::vector<std::string> lines = {"SET"};
  // 2,000 models, each listing the one before it.
  for (int i = 1; i <= 2000; ++i) {
    // The empty string marks the place of the name, which is filled in below as M1, M2 and so on.
    for (const char* l : {"MODEL", "", "MODELS.TXT", "Absolute      1    10", "     0", "      1.00 50"})
      lines.push_back(*l ? l : "M" + std::to_string(i));
    // The first model has no predecessor to list. Beyond the full table, models name others that
    // were dropped themselves, and even that must cause no further message.
    if (i > 1) lines.push_back("M" + std::to_string(i - 1));
    lines.push_back("");
  }
  // Three more than the equation table holds, so one file overflows two tables and the message
  // needs a line for each.
  for (int i = 1; i <= kMaxEquations + 3; ++i)
    for (const std::string& l : {std::string("EQUATION"), "E" + std::to_string(i), std::string("EQS.TXT"),
                                 std::string(" ; "), std::string("")})
      lines.push_back(l);
  // ReadModelBytes gets bytes and no name, so the name shown in the message has to come from this
  // global.
  ModelFileName = "many";
  EXPECT_EQ(ReadModelBytes(PlainFile(lines)), "");
  EXPECT_EQ(ModelCount, kMaxModels);
  ASSERT_EQ(host.Messages.size(), 1u);
  // 1903 is 1900 models plus 3 equations: 2000 models were read and 1900 dropped, so 100 found a
  // place.
  EXPECT_EQ(host.Messages[0], "1903 records of many.QX1 were dropped:\r" + TableFullMessage(ObjectType::Model) +
                                  " (1900 dropped)\r" + TableFullMessage(ObjectType::Equation) + " (3 dropped)");
  // Outside a load each refusal still says so at once.
  host.Messages.clear();
  // A refused object is not taken over: EnterObject returns false and the caller still owns it,
  // hence the delete below.
  auto* extra = new BasicObject();
  extra->TypeCode = ObjectType::Model;
  EXPECT_FALSE(EnterObject(extra));
  delete extra;
  EXPECT_EQ(host.Messages, std::vector<std::string>{TableFullMessage(ObjectType::Model)});
}

// Once a table is full nothing more is built for its records: their lines
// are passed over up to the next record, which is read as usual, and the
// one message counts them, however many there are.
TEST_F(LoaderTest, RecordsBeyondAFullTableAreNotBuilt) {
  ResetCounts();
  Nobs = 10;
  int built = 0;
  // Replaces the engine's equation class with one that counts constructions. The factory refers to
  // the local built, so it must be taken out again before the test returns.
  RegisterObjectClass(ObjectType::Equation, ObjectClass{[&built]() -> BasicObject* {
                                                          ++built;
                                                          return new EquationObjectX();
                                                        },
                                                        {}});
  constexpr int kExtra = 20000;
  std::vector<std::string> lines = {"SET", "VARIABLE", "A", "VARS.TXT", "     Default Data", ""};
  for (int i = 1; i <= kMaxEquations + kExtra; ++i) {
    const std::string name = "E" + std::to_string(i);
    for (const std::string& l :
         {std::string("EQUATION"), name, std::string("EQS.TXT"), std::string("a note"), std::string(" ; "),
          std::string("")})
      lines.push_back(l);
  }
  for (const char* l : {"VARIABLE", "B", "VARS.TXT", "     Default Data", ""}) lines.push_back(l);
  ModelFileName = "huge";
  EXPECT_EQ(ReadModelBytes(PlainFile(lines)), "");
  EXPECT_EQ(EquationCount, kMaxEquations);
  // Counts objects made, not objects kept: building all 20000 extra ones and deleting them again
  // would leave EquationCount right but fail here.
  EXPECT_EQ(built, kMaxEquations);
  // B follows the whole run of skipped equations, so finding it shows that skipping stopped at the
  // right keyword.
  EXPECT_EQ(Names(ObjectType::Variable), (std::vector<std::string>{"A", "B"}));
  // EXPECT with the check for an empty list, not ASSERT: an early return would skip the two resets
  // at the end and leave a factory pointing at the dead counter.
  EXPECT_EQ(host.Messages.size(), 1u);
  if (!host.Messages.empty()) {
    EXPECT_EQ(host.Messages[0], std::to_string(kExtra) + " records of huge.QX1 were dropped:\r" +
                                    TableFullMessage(ObjectType::Equation) + " (" + std::to_string(kExtra) +
                                    " dropped)");
  }
  // The tables are emptied before the classes go back to the defaults, so no object of this test
  // remains for the next one.
  ResetCounts();
  ResetObjectClasses();
}

// The types kept in no table have their bounds too: records past them build
// nothing and are told in the one message, however many a file holds.
TEST_F(LoaderTest, RecordsOfTypesWithoutATableAreBounded) {
  // keyword is what the file says, type what the class is registered for, and bound how many
  // objects of that type one load may build.
  struct Kind {
    const char* keyword;
    std::int32_t type;
    int bound;
  } kinds[] = {
      {"EXPERIMENT", ObjectType::Experiment, kMaxExperiments},
      {"TGRAPH", ObjectType::TimeView, kMaxTimeViews},
      {"XYGRAPH", ObjectType::XYView, kMaxXYViews},
      {"SPREADSHEET", ObjectType::Spreadsheet, kMaxSpreadsheets},
      {"DOCUMENT", ObjectType::Document, kMaxDocuments},
      {"SCREEN", ObjectType::Screen, kMaxScreens},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.keyword);
    ResetCounts();
    host.Messages.clear();
    Nobs = 10;
    int built = 0;
    // A copy for the factory to capture by value; it is also what marks each plain BasicObject as
    // one of the tested type.
    const std::int32_t type = k.type;
    RegisterObjectClass(type, ObjectClass{[&built, type]() -> BasicObject* {
                                            ++built;
                                            auto* o = new BasicObject();
                                            o->TypeCode = type;
                                            return o;
                                          },
                                          {}});
    // Documents go up to 20000 records in all to show that a large number makes no difference; the
    // other types go just 7 past their bound.
    const int extra = k.type == ObjectType::Document ? 20000 - k.bound : 7;
    std::vector<std::string> lines = {"SET"};
    for (int i = 1; i <= k.bound + extra; ++i)
      for (const std::string& l : {std::string(k.keyword), "R" + std::to_string(i), std::string("index.htm"),
                                   std::string("%MODEL%page.htm"), std::string(""), std::string("")})
        lines.push_back(l);
    for (const char* l : {"VARIABLE", "After", "VARS.TXT", "     Default Data", ""}) lines.push_back(l);
    ModelFileName = "views";
    EXPECT_EQ(ReadModelBytes(PlainFile(lines)), "");
    // Exactly as many as the bound were built, so the records past it were skipped before any
    // object was made.
    EXPECT_EQ(built, k.bound);
    EXPECT_EQ(Names(ObjectType::Variable), std::vector<std::string>{"After"});
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0], std::to_string(extra) + " records of views.QX1 were dropped:\r" +
                                    TableFullMessage(k.type) + " (" + std::to_string(extra) + " dropped)");
    // Done inside the loop because built is local to this round; the next round must not find a
    // factory that refers to it.
    ResetCounts();
    ResetObjectClasses();
  }
}

TEST_F(LoaderTest, LoadModelReportsARefusedOrMissingFileAndGoesOn) {
  host.Documents["d/big.QX1"] = FileDocument(PlainFile({"SET", "NOBS", "9000"}));
  host.Documents["d/good.QX1"] =
      FileDocument(PlainFile({"SET", "NOBS", "5", "VARIABLE", "V", "VARS.TXT", "     Default Data"}));
  ModelDirectory = "d/";
  // One file refused, one not there and one good, in this order, so the good one is reached only
  // if the loader goes on after both failures.
  FileList = {"big", "missing", "good"};
  LoadModel();
  ASSERT_EQ(host.Messages.size(), 2u);
  EXPECT_EQ(host.Messages[0],
            "The model file d/big.QX1 cannot be read:\rThe model needs 9000 observations; at most 8000 are "
            "possible.\rNothing of it was loaded.");
  EXPECT_EQ(host.Messages[1], "d/missing.QX1 not found.");
  EXPECT_EQ(Names(ObjectType::Variable), std::vector<std::string>{"V"});
  // FileNumber is the place in FileList, counted from 1. The two failed files keep their numbers,
  // so the third file is 3 although it is the first to load.
  EXPECT_EQ(VariableTable[1]->FileNumber, 3);
  // The names are in capitals with their extension and include the failed files: this is the list
  // of files asked for, not of those that succeeded.
  EXPECT_EQ(LoadedFiles, (std::vector<std::string>{"BIG.QX1", "MISSING.QX1", "GOOD.QX1"}));
  // The name moves on with each file and ends on the last one.
  EXPECT_EQ(ModelFileName, "good");
}

TEST_F(LoaderTest, LoadModelLogsWhereItLoadsFromAndTheProcessWords) {
  host.Documents["d/a.QX1"] = FileDocument(PlainFile({"SET", "NOBS", "5"}));
  ModelFileName = "a";
  BookDirectory = "b/";
  ModelDirectory = "d/";
  FileList = {"a"};
  LoadModel();
  std::vector<std::string> expected = {"Loader1:  ResetCounts", "Loading A.QX1", "From Book b/", "And Model d/"};
  // Five program arguments are logged whether they were given or not, which makes nine lines
  // together with the four above.
  for (int i = 0; i <= 4; ++i) expected.push_back("ParamStr " + std::to_string(i) + " " + ParamStr(i));
  // ASSERT, because the range taken below would otherwise run past the end of a shorter log. More
  // lines may follow; just the first nine are compared.
  ASSERT_GE(host.LogLines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(host.LogLines.begin(), host.LogLines.begin() + 9), expected);
  EXPECT_EQ(host.LogLines[4], "ParamStr 0 " + OwnProgramPath());
}

TEST_F(LoaderTest, NoLoadWhileAComputationRuns) {
  BasicObject* v = AddVariable("Kept");
  host.Documents["d/a.QX1"] = FileDocument(PlainFile({"SET", "VARIABLE", "New", "VARS.TXT", ""}));
  ModelDirectory = "d/";
  FileList = {"a"};
  // Poses as a running computation. It is cleared right after the call, before any check, so that
  // the flag does not stay set for later work.
  ExpRunning = true;
  LoadModel();
  ExpRunning = false;
  EXPECT_EQ(host.Messages, std::vector<std::string>{"Please wait for the previous command to finish."});
  // The same pointer as before: the load was turned away before its usual reset, so existing
  // objects were neither deleted nor replaced.
  EXPECT_EQ(FindObject("Kept", ObjectType::Variable), v);
  EXPECT_EQ(FindObject("New", ObjectType::Variable), nullptr);
}

// ---- loading several files -----------------------------------------------------------

TEST_F(LoaderTest, LaterFilesReferToEarlierOnesAndTheFirstModelIsCurrent) {
  LoadFiles(FixturePath(""), {"first", "second"});
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_EQ(Names(ObjectType::Variable), (std::vector<std::string>{"X", "Y", "Z"}));
  ASSERT_EQ(ModelCount, 2);
  // Loading the second file does not move the current model, which remains the first one entered.
  EXPECT_EQ(CurrentModel.Base(), ModelTable.Base(1));
  EXPECT_EQ(CurrentModel.Base()->ShortName, "First Model");
  auto* second = ModelTable[2];
  ASSERT_EQ(second->MemberCount(), 2);
  EXPECT_EQ(second->Member(1)->ShortName, "Double");
  // The second file's model holds an equation from the first, so names are looked up across files
  // and the object keeps the number of the file that defined it.
  EXPECT_EQ(second->Member(1)->FileNumber, 1);
  EXPECT_EQ(second->FileNumber, 2);
  for (int i = 1; i <= EquationCount; ++i) EXPECT_TRUE(EquationTable[i]->IsSolvable()) << i;

  // The scratch variable exists outside the registry; the default lists
  // are not built, since the models made nodes of their own.
  ASSERT_NE(ScratchVariable, nullptr);
  EXPECT_EQ(FindObject("scratch variable", ObjectType::Variable), nullptr);
  EXPECT_EQ(static_cast<BasicObject*>(ScratchVariable)->ShortName, "scratch variable");
  EXPECT_EQ(Lists().FindRoot(kAllVariables), nullptr);

  // Solving the second model uses the first file's equation.
  InitializeModel(*second);
  ComputeModel(*second, false);
  // Entry 3 is Z, the second file's variable; its value depends on the first file's equation
  // having been solved along with it.
  EXPECT_DOUBLE_EQ(VariableTable[3]->ValueAt(5), 3.0);
}

TEST_F(LoaderTest, DefaultListsWhenNothingMadeAList) {
  host.Documents["d/v.QX1"] = FileDocument(PlainFile({"SET", "VARIABLE", "V", "VARS.TXT", "     Default Data"}));
  ModelDirectory = "d/";
  FileList = {"v"};
  LoadModel();
  // With no list made by the file the loader builds the default ones, so the root exists here,
  // unlike after the two fixture files.
  ListNode* all = Lists().FindRoot(kAllVariables);
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->Count(), 1);
  EXPECT_EQ(all->Child(0)->Text, "V");
}

// An equation read before the variable it names finds it once the load is
// done, and is written back with the name.
TEST_F(LoaderTest, AnEquationFindsAVariableDefinedAfterIt) {
  host.Documents["d/e.QX1"] = FileDocument(PlainFile(
      {"SET",         "NOBS", "5", "", "VARIABLE", "Y", "VARS.TXT", "     Default Data", "", "EQUATION", "E", "EQS.TXT",
       "Y = Z[-2] ;", "",     "",  "", "VARIABLE", "Z", "VARS.TXT", "     Default Data", ""}));
  ModelDirectory = "d/";
  FileList = {"e"};
  // Cleared first so that the 2 checked at the end must come from this load.
  LargestLag = 0;
  LoadModel();
  ASSERT_EQ(EquationCount, 1);
  EquationObjectX* eq = EquationTable[1];
  EXPECT_TRUE(eq->IsSolvable());
  // Tokens are counted from 1: Y, the equals sign, then Z. The lag is kept in the variable's token
  // and is not a token of its own.
  ASSERT_EQ(eq->Tokens[3].Code, TokVariable);
  // Z was unknown when the equation was read, so this pointer can have been set only after Z's own
  // record had been entered.
  EXPECT_EQ(eq->Tokens[3].Variable, VariableTable[2]);
  EXPECT_EQ(eq->Tokens[3].Lag, -2);
  // The lag is stored as -2 in the token but as a positive number of periods here.
  EXPECT_EQ(LargestLag, 2);
}

// Files written by hand end an equation with one empty line, or none, before
// the next record; the record after it is read all the same. The writer's
// two empty lines read as before.
TEST_F(LoaderTest, TheRecordAfterAnEquationIsNeverConsumed) {
  const std::vector<std::string> head = {"SET", "NOBS", "5", "", "VARIABLE", "A", "VARS.TXT", "     Default Data", ""};
  // The record at risk: if the equation took one line too many, the keyword VARIABLE would be lost
  // and B would not appear.
  const std::vector<std::string> next = {"VARIABLE", "B", "VARS.TXT", "     Default Data", ""};
  struct Case {
    const char* name;
    std::vector<std::string> equation;  // the EQUATION record up to the next record's keyword
  } cases[] = {
      {"two lines, one empty line", {"EQUATION", "E", "EQS.TXT", "A = A[-1]", "  + 1;", ""}},
      {"two lines, no empty line", {"EQUATION", "E", "EQS.TXT", "A = A[-1]", "  + 1;"}},
      {"one line, one empty line", {"EQUATION", "E", "EQS.TXT", "A = A[-1] + 1 ;", ""}},
      {"a note after the end", {"EQUATION", "E", "EQS.TXT", "A = A[-1] + 1 ;", "a note", ""}},
      {"as the writer writes it", {"EQUATION", "E", "EQS.TXT", "A = ", "     A[-1]", "   + $C[1] ; ", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = head;
    lines.insert(lines.end(), c.equation.begin(), c.equation.end());
    lines.insert(lines.end(), next.begin(), next.end());
    host.Documents["d/h.QX1"] = FileDocument(PlainFile(lines));
    ModelDirectory = "d/";
    FileList = {"h"};
    // Each load begins by resetting the counts, so the cases do not add up and one equation is
    // expected every time.
    LoadModel();
    EXPECT_EQ(Names(ObjectType::Variable), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(EquationCount, 1);
    EquationObjectX* eq = EquationTable[1];
    EXPECT_TRUE(eq->IsSolvable());
    // A, =, A[-1], +, 1 and the semicolon. The lag adds no token, and $C[1] in the last case takes
    // one place just as the plain 1 does.
    EXPECT_EQ(eq->TokenCount, 6);  // A = A[-1] + 1 ;
  }
}

// ---- the plain-file fetcher -------------------------------------------------------------

TEST(GoGetTest, ReadsPlainFilesInsideTheModelDirectoryOnly) {
  // The process number in the name keeps test runs at the same time from using each other's
  // directory.
  const fs::path dir = fs::temp_directory_path() / ("qx_goget_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  const std::string d = dir.string() + "/";
  WriteFileBytes(d + "sub/Page.HTM", "<p>");
  // This path starts with the directory's own name, so a comparison of prefixes without the
  // closing separator would wrongly count it as inside.
  const std::string outside = dir.string() + "_outside.htm";
  WriteFileBytes(outside, "x");

  // The exact name and another case both find the file; "FILE:///" and
  // "\" are understood.
  for (const std::string& url : {d + "sub/Page.HTM", d + "SUB/page.htm", "FILE:///" + d + "sub\\page.htm"}) {
    FetchedDocument doc = GoGet(url, d, "", 0);
    EXPECT_EQ(doc.Data, "<p>") << url;
    EXPECT_EQ(doc.Status, FetchStatus::Ok);
    // The source tells which way was taken: no archive was named, so the plain file was the first
    // thing to try.
    EXPECT_EQ(doc.Source, FetchSource::NoArchiveThenFile);
  }
  // The engine's default host fetches through it.
  Host plainHost;
  EXPECT_EQ(plainHost.FetchDocument(d + "SUB/PAGE.htm", d, "", 0).Data, "<p>");

  // An archive that exists makes the plain file the second choice.
  WriteFileBytes(d + "APP.QX0", "archive");
  // The archive is found although its name differs in case. It does not hold the page, so the
  // plain file still answers, and Source records the detour.
  EXPECT_EQ(GoGet(d + "sub/page.htm", d, "app.qx0", 0).Source, FetchSource::MemberMissingThenFile);

  // Missing, outside the directory, or on the web: no data.
  for (const std::string& url : {d + "none.htm", outside,
                                 std::string("HTTP://example.org/a.htm")}) {
    FetchedDocument doc = GoGet(url, d, "", 0);
    EXPECT_TRUE(doc.Data.empty()) << url;
    EXPECT_EQ(doc.Status, FetchStatus::Failed);
  }
  // Backslashes turn into slashes and the scheme is put in front, while a name that already has a
  // scheme is returned unchanged.
  EXPECT_EQ(GetFileURL("c:\\models\\", "a.htm"), "FILE:///c:/models/a.htm");
  EXPECT_EQ(GetFileURL("/m/", "http://x/a.htm"), "http://x/a.htm");
  // Reached even when a check above fails, since EXPECT does not leave the test.
  fs::remove(outside);
  fs::remove_all(dir);
}

// ---- the sample application ---------------------------------------------------------------

class SampleAppTest : public LoaderTest {
 protected:
  void LoadSample() {
    const std::string path = SamplePath();
    // Cutting the file name off leaves the directory with its closing slash, as LoadFiles needs
    // it.
    LoadFiles(path.substr(0, path.size() - std::string("macro.QX1").size()), {"macro"});
    // ASSERT leaves this helper only; a test that calls it goes on to its own checks.
    ASSERT_TRUE(host.Messages.empty());
  }
  VariableObjectX* Var(const char* name) {
    // Returns null for an unknown name, and the callers use the result at once, so names must
    // match the sample.
    return static_cast<VariableObjectX*>(FindObject(name, ObjectType::Variable));
  }
};

TEST_F(SampleAppTest, LoadsWithItsModelAndEquations) {
  LoadSample();
  EXPECT_EQ(Nobs, 40);
  EXPECT_EQ(ModelDate, 5);
  EXPECT_EQ(RequiredVersion, "3.01");
  EXPECT_EQ(Names(ObjectType::Variable), (std::vector<std::string>{"Y", "C", "I", "G", "T", "YD", "TaxRate"}));
  EXPECT_EQ(Var("TaxRate")->Kind, VariableKind::Constant);
  // Five equations for seven variables; G and TaxRate are the two that the tests below set by
  // hand.
  ASSERT_EQ(EquationCount, 5);
  for (int i = 1; i <= EquationCount; ++i) EXPECT_TRUE(EquationTable[i]->IsSolvable()) << i;
  EXPECT_EQ(LargestLag, 2);
  ASSERT_TRUE(CurrentModel);
  EXPECT_EQ(CurrentModel.Base()->ShortName, "Macro");
  EXPECT_EQ(CurrentModel->MemberCount(), 5);
  ASSERT_EQ(ProjectCount, 1);
  EXPECT_EQ(CurrentProject.Base()->ShortName, "Multiplier-Accelerator");
}

TEST_F(SampleAppTest, LoadsWholeBeforeTheProgramRegisteredItsClasses) {
  // A loader run before any registration still reads experiments and projects.
  ResetObjectClasses();
  // Cleared together with the classes, so that whatever views host is found after the load was
  // installed by the load itself.
  SetProjectViewsHost(nullptr);
  LoadSample();
  EXPECT_EQ(ProjectCount, 1);
  BasicObject* baseline = FindObject("Baseline", ObjectType::Experiment);
  ASSERT_NE(baseline, nullptr);
  // The project class brings its way of listing views on the current project.
  ListObject* listed = CurrentProjectViewsHost().AddToProject(*baseline, 0.1, 0.2, 0.3, 0.4);
  ASSERT_NE(listed, nullptr) << "the project class installs its project views host";
  EXPECT_EQ(listed->Item, baseline);
  EXPECT_DOUBLE_EQ(listed->Right, 0.3);
}

TEST_F(SampleAppTest, ClassesRegisteredOverTheEngineOnesAreKept) {
  // Adds nothing to the engine's class; its type is all that matters, since dynamic_cast below
  // uses it to tell which factory ran.
  struct WindowExperiment : ExperimentObjectX {};
  RegisterObjectClass(ObjectType::Experiment,
                      ObjectClass{[]() -> BasicObject* { return new WindowExperiment(); }, {}});
  RegisterEngineClasses();  // a second call, as the program's start makes it, keeps the subclass
  LoadSample();
  BasicObject* exp = FindObject("Baseline", ObjectType::Experiment);
  ASSERT_NE(exp, nullptr);
  EXPECT_NE(dynamic_cast<WindowExperiment*>(exp), nullptr);
}

TEST_F(SampleAppTest, EconomicsOfThePage) {
  LoadSample();
  ModelObjectX& model = *CurrentModel.Get();
  // Needed once before the first solution; the later calls of ComputeModel go on with the same
  // model after changing its inputs.
  InitializeModel(model);
  ComputeModel(model, true);
  // The stationary state: the multiplier 2.5 times autonomous spending 160.
  for (int t = 1; t <= Nobs; ++t) {
    // With tax rate 0.2 and a propensity of 0.75 the multiplier is 1 / (1 - 0.75 * 0.8) = 2.5, so
    // income is 400. Disposable income is 0.8 * 400 = 320.
    EXPECT_NEAR(Var("Y")->ValueAt(t), 400.0, 1e-6) << t;
    EXPECT_NEAR(Var("C")->ValueAt(t), 260.0, 1e-6) << t;
    EXPECT_NEAR(Var("YD")->ValueAt(t), 320.0, 1e-6) << t;
  }

  // Spending up by 20 from the model date on: a damped cycle towards 450.
  for (int t = ModelDate; t <= Nobs; ++t) Var("G")->SetValue(t, 120.0);
  ComputeModel(model, true);
  EXPECT_NEAR(Var("Y")->ValueAt(4), 400.0, 1e-9);
  EXPECT_NEAR(Var("Y")->ValueAt(5), 420.0, 1e-9);
  // The expected path follows from d = 20 + 0.6 * d1 + 0.5 * (d1 - d2), where d is the gain over
  // 400 and d1, d2 are those of one and two periods before: 20, then 20 + 12 + 10 = 42, then 56.2,
  // then 60.82 in period 8.
  EXPECT_NEAR(Var("Y")->ValueAt(6), 442.0, 1e-9);
  EXPECT_NEAR(Var("Y")->ValueAt(8), 460.82, 0.005);
  EXPECT_NEAR(Var("Y")->ValueAt(13), 447.86, 0.005);
  EXPECT_NEAR(Var("Y")->ValueAt(40), 450.0, 0.01);
  // Taxes are 0.2 of the new income, 0.2 * 450 = 90.
  EXPECT_NEAR(Var("T")->ValueAt(40), 90.0, 0.01);
  // Period 8 is the peak: later swings of the cycle stay below it, with a tiny margin for
  // rounding.
  for (int t = 6; t <= Nobs; ++t) EXPECT_LE(Var("Y")->ValueAt(t), Var("Y")->ValueAt(8) + 1e-9);

  // The tax rates of the range experiment.
  for (int t = ModelDate; t <= Nobs; ++t) Var("G")->SetValue(t, 100.0);
  struct Case {
    double rate, income;
  };
  for (const Case& c : {Case{0.10, 492.31}, Case{0.20, 400.0}, Case{0.30, 336.84}}) {
    for (int t = ModelDate; t <= Nobs; ++t) Var("TaxRate")->SetValue(t, c.rate);
    ComputeModel(model, false);
    // Read in period 40, when the cycle has died down, so the result can be compared with the
    // stationary formula.
    EXPECT_NEAR(Var("Y")->ValueAt(40), c.income, 0.01) << c.rate;
    // Checks the table of cases itself: for 0.30 the formula gives 160 / 0.475 = 336.84.
    EXPECT_NEAR(160.0 / (1 - 0.75 * (1 - c.rate)), c.income, 0.01);
  }
}

TEST_F(SampleAppTest, ExperimentsOfThePage) {
  RegisterExperimentClass();
  RegisterProjectClass();
  LoadSample();
  // The ASSERT inside leaves this lambda alone, not the test, so an experiment that is not found
  // fails here while the remaining ones still run.
  auto run = [](const char* name) {
    BasicObject* exp = FindObject(name, ObjectType::Experiment);
    ASSERT_NE(exp, nullptr) << name;
    exp->Update();
    // The flag must be down again after the run, because while it is up the loader refuses to
    // work.
    EXPECT_FALSE(ExpRunning);
  };
  run("Baseline");
  EXPECT_NEAR(Var("Y")->ValueAt(40), 400.0, 1e-6);

  // The shock is temporary: G is put back, the solution stays.
  run("Spending Shock");
  EXPECT_NEAR(Var("Y")->ValueAt(8), 460.82, 0.005);
  EXPECT_NEAR(Var("Y")->ValueAt(13), 447.86, 0.005);
  EXPECT_NEAR(Var("Y")->ValueAt(40), 450.0, 0.01);
  // Period 20 lies well after the start of the shock, where G would still be 120 had it not been
  // restored.
  EXPECT_EQ(Var("G")->ValueAt(20), 100.0);

  // The sweep ends on the restored tax rate and its solution.
  run("Tax Rate Range");
  EXPECT_EQ(Var("TaxRate")->ValueAt(20), 0.20);
  // The shock run left 450 here and the sweep tries other tax rates, so 400 shows that the model
  // was solved again after the rate was put back.
  EXPECT_NEAR(Var("Y")->ValueAt(40), 400.0, 1e-6);
  EXPECT_TRUE(host.Messages.empty());
}

}  // namespace
}  // namespace qx::engine::testing
