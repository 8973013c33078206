// The model-file writer: pass order and skipped objects, round trips of the
// sample application in plain and scrambled mode, backups, writes that fail
// halfway, and sub-models made after the models that list them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/directories.h"
#include "engine/engine_state.h"
#include "engine/equation.h"
#include "engine/experiment.h"
#include "engine/load_request.h"
#include "engine/model.h"
#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/project.h"
#include "engine/variable.h"
#include "engine_fixture.h"
#include "platform/core/streams.h"
#include "tests/common/failing_disk.h"

namespace qx::engine::testing {
namespace {

namespace fs = std::filesystem;

// Checks what saving an application writes to disk and what a later load gets back from it.
// SaveTest gives its tests a folder of their own and points the engine's global settings
// (ModelDirectory, ModelFileName, Nobs, ModelOutputMode) at it. The tests then fill the engine by
// loading bytes or building objects, and look at the result through ModelBodyText, ModelFileBytes
// or SaveModel. SetSaveFileWriter and SetSaveFileRenamer swap in steps that fail. These hooks and
// settings outlive a test body, so SetUp and TearDown put them back. The last suite runs the same
// save through the shared failing-disk checks.
std::string SampleBytes() { return ReadFileBytes(std::string(QX_SOURCE_DIR) + "/models/macro/macro.QX1"); }

// The records of a body text, each from its keyword line up to its first
// empty line.
std::vector<std::string> RecordsOf(const std::string& body, const std::string& keyword) {
  std::vector<std::string> out;
  // The empty line in front is part of the pattern, so a keyword counts only when it opens a
  // record, not when it turns up as a name inside one.
  const std::string start = "\r\n\r\n" + keyword + "\r\n";
  std::size_t pos = 0;
  while ((pos = body.find(start, pos)) != std::string::npos) {
    const std::size_t end = body.find("\r\n\r\n", pos + start.size());
    // Skipping 2 bytes drops one line end and keeps the other, so a later search for the record
    // matches only at the start of a line. With MODEL found at 10, the pattern is 11 bytes long,
    // the end is sought from 21, and an end at 40 gives substr(12, 28).
    out.push_back(body.substr(pos + 2, (end == std::string::npos ? body.size() : end) - pos - 2));
    // Moves past the heading only, not to the end of the record: the empty line that closes this
    // record may also be the one that opens the next.
    pos += start.size();
  }
  return out;
}

// Fixture for saves into a real folder. The base class is set up first and torn down last, so the
// settings made here are laid over its fresh engine state.
class SaveTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetRecordReaders();
    ModelOutputMode = 2;
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders; the remove_all below clears what an earlier run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("qx_save_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Needs the closing slash, because file names are appended to it directly.
    ModelDirectory = dir_.string() + "/";
    ModelFileName = "app";
    // A model holds at least one observation; with none nothing is saved.
    Nobs = 1;
  }
  void TearDown() override {
    // A null hook brings back the normal writer, and likewise the normal renamer, so a failure set
    // up by one test cannot reach the next.
    SetSaveFileWriter(nullptr);
    SetSaveFileRenamer(nullptr);
    ModelOutputMode = 2;
    fs::remove_all(dir_);
    EngineTest::TearDown();
  }

  // ext carries its own dot, as in ".QX1".
  std::string PathOf(const std::string& ext) const { return (dir_ / ("app" + ext)).string(); }
  std::string Bytes(const std::string& ext) const { return ReadFileBytes(PathOf(ext)); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting lets the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  void Load(const std::string& bytes) {
    ResetCounts();
    // A failing ASSERT leaves only this helper, not the test that called it, so the caller's later
    // checks still run.
    ASSERT_EQ(ReadModelBytes(bytes), "");
  }

  fs::path dir_;
};

TEST_F(SaveTest, SampleRoundTripsInPlainMode) {
  const std::string sample = SampleBytes();
  Load(sample);
  const std::string first = ModelFileBytes();
  // rfind with position 0 tests for a prefix without searching further. The file opens with four
  // line ends and the byte 0x1a, nine bytes in all; the hex escape stops at the S because S is no
  // hex digit.
  EXPECT_EQ(first.rfind("\r\n\r\n\r\n\r\n\x1aSET\r\nGROUP\r\nMacroeconomics\r\n", 0), 0u);
  Load(first);
  // Loading what was written and writing it again must give the same bytes, so the first save
  // already has the writer's settled form.
  EXPECT_EQ(ModelFileBytes(), first);

  // The records the engine reads come back exactly as the sample has them.
  int records = 0;
  for (const char* keyword : {"VARIABLE", "EQUATION", "MODEL"}) {
    for (const std::string& rec : RecordsOf(first, keyword)) {
      EXPECT_NE(sample.find(rec), std::string::npos) << rec;
      ++records;
    }
  }
  // The fixed count keeps the loop above from passing with nothing found: a changed heading format
  // would give 0 records and no failed comparison.
  EXPECT_EQ(records, 13);
}

TEST_F(SaveTest, SampleRoundTripsWithItsExperimentsAndProject) {
  // Both classes are registered before the load so that their records are read into objects and
  // can be written again.
  RegisterExperimentClass();
  RegisterProjectClass();
  const std::string sample = SampleBytes();
  Load(sample);
  EXPECT_EQ(ExperimentCount, 3);
  ASSERT_EQ(ProjectCount, 1);
  ASSERT_TRUE(CurrentProject);
  EXPECT_EQ(CurrentProject.Base()->ShortName, "Multiplier-Accelerator");

  // Everything comes back byte for byte, except what only the time-view
  // class reads: its two records and the project's entries of them.
  std::string expected = sample;
  if (!IsObjectClassRegistered(ObjectType::TimeView)) {
    const std::size_t views = expected.find("\r\nTGRAPH\r\n");
    // The six line ends before EQUATION belong to the match, so the cut stops in front of them and
    // the gap between the passes stays in the expected text.
    const std::size_t equations = expected.find("\r\n\r\n\r\n\r\n\r\n\r\nEQUATION");
    // A missing TGRAPH gives npos, the largest size_t, and fails here before the erase could
    // throw.
    ASSERT_LT(views, equations);
    expected.erase(views, equations - views);
    for (const std::string entry : {"Income and Spending\r\n  0.000000  0.000000  0.600000  0.550000  PreLoad\r\n",
                                    "National Accounts\r\n  0.000000  0.550000  1.000000  1.000000\r\n"}) {
      // Looked up afresh for each entry, because every erase shifts the text behind it.
      const std::size_t at = expected.find(entry);
      ASSERT_NE(at, std::string::npos);
      expected.erase(at, entry.size());
    }
  }
  // Likewise the screen's record and the project's entry of it.
  if (!IsObjectClassRegistered(ObjectType::Screen)) {
    const std::size_t screen = expected.find("SCREEN\r\n");
    // The + 2 steps over the line end, so the cut stops exactly at the P of PROJECT and leaves
    // that line whole. If PROJECT is missing, npos + 2 wraps to 1 and the check below stops the
    // test.
    const std::size_t project = expected.find("\r\nPROJECT\r\n") + 2;
    ASSERT_LT(screen, project);
    expected.erase(screen, project - screen);
    const std::string entry = "Cycle Screen\r\n  0.000000  0.000000  1.000000  1.000000\r\n";
    const std::size_t at = expected.find(entry);
    ASSERT_NE(at, std::string::npos);
    expected.erase(at, entry.size());
  }
  // And the documents' records and entries.
  if (!IsObjectClassRegistered(ObjectType::Document)) {
    const std::size_t document = expected.find("DOCUMENT\r\n");
    const std::size_t project = expected.find("\r\nPROJECT\r\n") + 2;
    ASSERT_LT(document, project);
    expected.erase(document, project - document);
    for (const std::string entry : {"Index Page\r\n  0.600000  0.000000  1.000000  0.550000  PreLoad\r\n",
                                    "Guide Steps\r\n  0.600000  0.550000  1.000000  1.000000\r\n",
                                    "Sketch\r\n  0.000000  0.000000  1.000000  1.000000\r\n"}) {
      const std::size_t at = expected.find(entry);
      ASSERT_NE(at, std::string::npos);
      expected.erase(at, entry.size());
    }
  }
  EXPECT_EQ(ModelFileBytes(), expected);
}

TEST_F(SaveTest, ScrambledFilesReadBackToTheSameObjects) {
  Load(SampleBytes());
  const std::string plain = ModelFileBytes();
  ModelOutputMode = 1;
  const std::string a = ModelFileBytes();
  const std::string b = ModelFileBytes();
  EXPECT_NE(a, b);  // a fresh table each time
  // Scrambling keeps the length of the text and adds only the prefix, so the sizes can be compared
  // exactly although the bytes differ on every save.
  EXPECT_EQ(a.size(), plain.size() + kScramblePrefixSize);
  EXPECT_EQ(a.find("Consumption"), std::string::npos);
  // Offset 9 lies just after the eight bytes of line ends and the 0x1a, which is where the text
  // begins in a plain file.
  EXPECT_EQ(a.substr(9, 4), std::string(reinterpret_cast<const char*>(kScrambleSignature.data()), 4));

  Load(a);
  // Back to plain mode before comparing: two scrambled texts of the same objects differ, two plain
  // ones do not.
  ModelOutputMode = 2;
  EXPECT_EQ(ModelFileBytes(), plain);
  ASSERT_TRUE(CurrentModel);
  EXPECT_EQ(CurrentModel->MemberCount(), 5);
}

// The objects are added in an order unlike the expected one, the project first and the variable
// near the end, so the order in the text can come only from the writer's passes.
TEST_F(SaveTest, PassOrderAndObjectsNeverWritten) {
  Nobs = 3;
  RequiredVersion = "3.01";
  auto add = [](std::int32_t type, const std::string& name) { return new TestObject(type, name); };
  add(ObjectType::Project, "Proj");
  add(ObjectType::Document, "Web Browser");
  // Differs from the skipped name above by one space and must be written, which shows that names
  // are compared whole.
  add(ObjectType::Document, "WebBrowser");
  add(ObjectType::Document, "VerazUroru");
  add(ObjectType::Document, "PopUp Browser");
  add(ObjectType::Spreadsheet, "Spreadsheet");
  add(ObjectType::Spreadsheet, "Sheet");
  add(ObjectType::TimeView, "Graph");
  AddVariable("V");
  // Comes out under the heading TYPE 4444, after the project. The next object has the same type
  // but is left out for its name, and the one of type 1222 is not written at all.
  add(4444, "Odd");
  add(4444, "coefficients");
  add(1222, "Hidden");
  BasicObject* gone = AddVariable("reference deleted");

  const std::string body = ModelBodyText();
  // Pins the header down to its spacing: the empty line after GROUP is the group name, left empty
  // here, while 3.01 and 3 come from RequiredVersion and Nobs set above.
  EXPECT_EQ(body.rfind("SET\r\nGROUP\r\n\r\n\r\nVERSION\r\n3.01\r\n\r\nWEBSITE\r\nhttp://www.quorlix.org/\r\n\r\n"
                       "NOBS\r\n     3 maximum observations\r\n\r\nMODELDATE\r\n     1 model date\r\n"
                       "\r\n\r\n\r\n\r\n\r\n\r\nVARIABLE\r\nV\r\n",
                       0),
            0u);
  std::vector<std::string> order;
  std::size_t pos = 0;
  for (const char* name : {"VARIABLE\r\nV\r\n", "TGRAPH\r\nGraph\r\n", "SPREADSHEET\r\nSheet\r\n",
                           "DOCUMENT\r\nWebBrowser\r\n", "PROJECT\r\nProj\r\n", "TYPE 4444\r\nOdd\r\n"}) {
    // Each search starts at the previous hit, so a heading that is written but too early counts as
    // missing. A miss leaves pos alone, and the later names are still checked from the last good
    // place.
    const std::size_t at = body.find(name, pos);
    EXPECT_NE(at, std::string::npos) << name;
    if (at != std::string::npos) pos = at;
  }
  // The line ends around Spreadsheet make it match as a whole line, that is, as an object's name.
  for (const char* never : {"Web Browser", "VerazUroru", "PopUp Browser", "\r\nSpreadsheet\r\n", "coefficients",
                            "Hidden", "reference deleted", "Begin"})
    EXPECT_EQ(body.find(never), std::string::npos) << never;
  // Every object written (or skipped by name in its pass) has its mark cleared.
  EXPECT_EQ(gone->Marked, 0);
  EXPECT_EQ(FindObject("Sheet", ObjectType::Spreadsheet)->Marked, 0);
  EXPECT_EQ(FindObject("Spreadsheet", ObjectType::Spreadsheet)->Marked, 0);
}

TEST_F(SaveTest, SubModelMadeAfterItsParentSurvivesTheNextLoad) {
  Nobs = 5;
  VariableObjectX* x = AddVariable("X");
  x->Mean = 2;
  AddVariable("Y");
  auto* eq = new EquationObjectX();
  eq->ShortName = eq->Description = "E";
  EnterObject(eq);
  ReadInto(*eq, "E\r\nEQS.TXT\r\nY = 3 * X ;\r\n\r\n\r\n");
  // The parent is entered before the model it lists, so writing the models in the order of entry
  // would put Parent first.
  auto* parent = new ModelObjectX();
  parent->ShortName = parent->Description = "Parent";
  EnterObject(parent);
  auto* sub = new ModelObjectX();
  sub->ShortName = sub->Description = "Sub";
  EnterObject(sub);
  AddMember(*sub, eq);
  AddMember(*parent, sub);

  const std::string body = ModelBodyText();
  // Sub must stand before Parent, whose record refers to it by name. If Sub were missing, its npos
  // would fail the comparison as well.
  EXPECT_LT(body.find("MODEL\r\nSub\r\n"), body.find("MODEL\r\nParent\r\n"));
  // ModelBodyText leaves out the nine opening bytes of a file, so they are put back before the
  // text is read.
  Load("\r\n\r\n\r\n\r\n\x1a" + body);
  auto* loaded = static_cast<ModelObjectX*>(FindObject("Parent", ObjectType::Model));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->MemberCount(), 1);
  EXPECT_EQ(loaded->Member(0)->ShortName, "Sub");
  // Saved again, the file is unchanged.
  EXPECT_EQ(ModelBodyText(), body);
}

TEST_F(SaveTest, SavingRotatesThreeBackups) {
  Nobs = 1;
  std::vector<std::string> versions;
  for (int i = 1; i <= 5; ++i) {
    // A different group name makes the bytes of each save distinct, so each backup can be traced
    // to the save that made it.
    ModelGroup = "version " + std::to_string(i);
    SaveModel();
    // Nothing changes after the save and plain mode is repeatable, so these are the bytes that
    // SaveModel has just written.
    versions.push_back(ModelFileBytes());
  }
  EXPECT_EQ(Bytes(".QX1"), versions[4]);
  EXPECT_EQ(Bytes(".QX2"), versions[3]);
  EXPECT_EQ(Bytes(".QX3"), versions[2]);
  // Five saves fill four places: versions[4] is the model file, versions[3] to versions[1] are the
  // backups, and versions[0] has dropped off the end.
  EXPECT_EQ(Bytes(".QX4"), versions[1]);
  EXPECT_EQ(Files(), (std::vector<std::string>{"app.QX1", "app.QX2", "app.QX3", "app.QX4"}));
}

TEST_F(SaveTest, AModelFileNamedInAnotherCaseIsSavedInPlace) {
  WriteFileBytes((dir_ / "APP.qx1").string(), "old");
  WriteFileBytes((dir_ / "app.qx2").string(), "older");
  SaveModel();
  // The model file keeps the spelling found on disk, while the backups take the upper-case
  // extension: "old" moves to app.QX2 and "older" from app.qx2 to app.QX3. Capitals sort before
  // small letters, so APP.qx1 comes first.
  EXPECT_EQ(Files(), (std::vector<std::string>{"APP.qx1", "app.QX2", "app.QX3"}));
  EXPECT_EQ(ReadFileBytes((dir_ / "APP.qx1").string()), ModelFileBytes());
  EXPECT_EQ(Bytes(".QX2"), "old");
  EXPECT_EQ(Bytes(".QX3"), "older");
}

TEST_F(SaveTest, AWriteThatFailsHalfwayLeavesEveryFileAsItWas) {
  WriteFileBytes(PathOf(".QX1"), "current");
  WriteFileBytes(PathOf(".QX2"), "backup 2");
  WriteFileBytes(PathOf(".QX3"), "backup 3");
  WriteFileBytes(PathOf(".QX4"), "backup 4");
  // Really creates a file and writes half of the bytes before throwing, so the save has a partial
  // file to clear away.
  SetSaveFileWriter([](const std::string& path, const std::string& bytes) {
    TFileStream file(path, FileMode::Create);
    file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size() / 2));
    throw EWriteError("Stream write error");
  });
  try {
    SaveModel();
    FAIL() << "the save reported success";
  } catch (const EModelSaveError& e) {
    EXPECT_NE(std::string(e.what()).find("Stream write error"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("unchanged"), std::string::npos);
  }
  EXPECT_EQ(Bytes(".QX1"), "current");
  EXPECT_EQ(Bytes(".QX2"), "backup 2");
  EXPECT_EQ(Bytes(".QX3"), "backup 3");
  EXPECT_EQ(Bytes(".QX4"), "backup 4");
  // The same four names show that the partial file is gone; the four contents above show that no
  // backup was moved before the write had succeeded.
  EXPECT_EQ(Files(), (std::vector<std::string>{"app.QX1", "app.QX2", "app.QX3", "app.QX4"}));

  // With the writer mended the same save goes through.
  SetSaveFileWriter(nullptr);
  SaveModel();
  EXPECT_EQ(Bytes(".QX2"), "current");
  // Each file moves one place on: "current" to .QX2, "backup 2" to .QX3, "backup 3" to .QX4, and
  // "backup 4" is dropped.
  EXPECT_EQ(Bytes(".QX4"), "backup 3");
}

TEST_F(SaveTest, AFolderThatCannotHoldTheFileIsReported) {
  // The "folder" is a regular file, so nothing can be created in it (this
  // holds for every user, root included).
  WriteFileBytes((dir_ / "plain").string(), "x");
  ModelDirectory = (dir_ / "plain").string() + "/";
  EXPECT_THROW(SaveModel(), EModelSaveError);
  EXPECT_EQ(Files(), std::vector<std::string>{"plain"});
}

// ---- saves that fail -----------------------------------------------------------------

// Runs SaveModel in a child process under a file-size limit of Limit bytes,
// with the signal of that limit at its default (ending the process), and
// returns the save's message ("" when it reported success). The child must
// end normally.
std::string SaveUnderFileSizeLimit(rlim_t limit) {
  return qx::testing::failing_disk_detail::InChild(
      [limit] {
        ::signal(SIGXFSZ, SIG_DFL);
        struct rlimit rl {};
        rl.rlim_cur = rl.rlim_max = limit;
        ::setrlimit(RLIMIT_FSIZE, &rl);
      },
      [] {
        try {
          SaveModel();
        } catch (const std::exception& e) {
          return std::string(e.what());
        }
        return std::string();
      });
}

// Each fault leaves the model file and all its backups byte for byte as
// they were, leaves no temporary file behind, and reports the cause with the
// model file's name. Four failed saves in a row lose no backup either.
TEST_F(SaveTest, ASaveThatFailsLeavesTheModelFileAndItsBackupsAndSaysWhy) {
  // One way to make the save fail: arrange sets it up, limitFileSize sends the attempt through the
  // child process, and reason is the system's error text that the message must contain.
  struct Fault {
    const char* name;
    std::function<void()> arrange;
    bool limitFileSize;
    const char* reason;
  };
  const Fault faults[] = {
      {"final rename fails", [] { SetSaveFileRenamer([](const std::string&, const std::string&) { return EIO; }); },
       false, "Input/output error"},
      {"file system full",
       [] {
         SetSaveFileWriter([](const std::string& path, const std::string& bytes) {
           WriteFileBytes(path, bytes.substr(0, bytes.size() / 2));
           throw std::system_error(ENOSPC, std::generic_category());
         });
       },
       false, "No space left on device"},
      {"file-size limit", [] {}, true, "File too large"},
      {"folder in place of the model file",
       [this] {
         fs::remove(PathOf(".QX1"));
         fs::create_directory(PathOf(".QX1"));
       },
       false, "Is a directory"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Hooks set by the previous fault would otherwise still act here. Those set by arrange stay on
    // through all four attempts.
    SetSaveFileWriter(nullptr);
    SetSaveFileRenamer(nullptr);
    WriteFileBytes(PathOf(".QX1"), "current");
    WriteFileBytes(PathOf(".QX2"), "backup 2");
    WriteFileBytes(PathOf(".QX3"), "backup 3");
    WriteFileBytes(PathOf(".QX4"), "backup 4");
    f.arrange();
    // Listed after arrange, because a fault may change the folder itself: the last one turns
    // app.QX1 into a directory.
    const std::vector<std::string> before = Files();
    Nobs = 1;
    // Makes the file longer than the 64 bytes allowed in the file-size case, so that the limit is
    // sure to be hit.
    ModelGroup = std::string(200, 'g');
    // Four attempts are one more than there are backups: a save that moved the backups before
    // failing would have pushed all three out by then.
    for (int attempt = 1; attempt <= 4; ++attempt) {
      std::string message;
      if (f.limitFileSize) {
        message = SaveUnderFileSizeLimit(64);
      } else {
        try {
          SaveModel();
        } catch (const EModelSaveError& e) {
          message = e.what();
        }
      }
      // A save that reports success leaves the message empty, so this check fails for it too.
      EXPECT_NE(message.find(f.reason), std::string::npos) << attempt << ": " << message;
      EXPECT_NE(message.find(PathOf(".QX1")), std::string::npos) << message;
      // The message must name the model file, not a dot file beside it that the user has never
      // seen.
      EXPECT_EQ(message.find("/.app"), std::string::npos) << message;
      EXPECT_NE(message.find("unchanged"), std::string::npos) << message;
    }
    EXPECT_EQ(Files(), before);
    // In the folder case app.QX1 is a directory with no bytes to read; the list comparison above
    // covers it.
    if (fs::is_regular_file(PathOf(".QX1"))) {
      EXPECT_EQ(Bytes(".QX1"), "current");
    }
    EXPECT_EQ(Bytes(".QX2"), "backup 2");
    EXPECT_EQ(Bytes(".QX3"), "backup 3");
    EXPECT_EQ(Bytes(".QX4"), "backup 4");
  }
}

// A load that was refused leaves no observations: saving then would put an
// empty model in place of the file on disk.
TEST_F(SaveTest, NothingIsSavedAfterARefusedLoad) {
  Load(SampleBytes());
  SaveModel();
  const std::string saved = Bytes(".QX1");
  // The same file is opened again, and this time it is refused.
  FileList = {"app"};
  // The load takes its text from host.Documents, keyed by full path, so the refused text never
  // touches the file on disk.
  host.Documents[PathOf(".QX1")] = FileDocument(std::string("\r\n\r\n\r\n\r\n\x1aSET\r\nNOBS\r\n9000\r\n"));
  LoadModel();
  ASSERT_EQ(host.Messages.size(), 1u);
  host.Messages.clear();
  try {
    SaveModel();
    FAIL() << "the save reported success";
  } catch (const EModelSaveError& e) {
    EXPECT_NE(std::string(e.what()).find("nothing was loaded"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(PathOf(".QX1")), std::string::npos) << e.what();
  }
  EXPECT_EQ(Bytes(".QX1"), saved);
  // No app.QX2 either: the save is turned down before it makes a backup.
  EXPECT_EQ(Files(), (std::vector<std::string>{"app.QX1"}));
  FileList.clear();
}

// ---- round trips ---------------------------------------------------------------------------

// Files that load, save and load again with the same objects and numbers:
// what the keypad or a deleted variable left in an equation survives.
TEST_F(SaveTest, EquationRecordsSurviveLoadSaveLoad) {
  struct Case {
    const char* name;
    const char* equationLine;
    const char* words;  // the equation read back, "?" for an unrecognised operand
    double damping;
    double crit;
  };
  // A missing tolerance reads back as 1e-5. In the first case the second ";" is dropped while the
  // two numbers behind it are still read, as 0.5 and 0.001.
  const Case cases[] = {
      {"a second \";\" written before the damping", "Y = X ; ;      0.500             0.001000", "Y = X ;", 0.5, 0.001},
      {"damping below 1", "Y = X ;      0.250", "Y = X ;", 0.25, 1e-5},
      {"a tolerance of its own", "Y = X ;      1.000             0.002000", "Y = X ;", 1.0, 0.002},
      {"an operand naming no variable", "Y = X + Gone[-1] ;      0.750", "Y = X + ? ;", 0.75, 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file =
        std::string("\r\n\r\n\r\n\r\n\x1aSET\r\nNOBS\r\n    10 maximum observations\r\n\r\n") +
        "VARIABLE\r\nX\r\nVARS.TXT\r\n     Default Data\r\n\r\n" +
        "VARIABLE\r\nY\r\nVARS.TXT\r\n     Default Data\r\n\r\n" + "EQUATION\r\nE\r\nEQS.TXT\r\n" + c.equationLine +
        "\r\n\r\n\r\n\r\n" +
        "MODEL\r\nM\r\nMODELS.TXT\r\nAbsolute      1    10\r\n     0\r\n      1.00 50\r\nE\r\n\r\n";
    std::string saved;
    // Round 1 loads the handwritten text, round 2 what round 1 saved. Both must give the same
    // tokens and numbers, so nothing is lost on either way.
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      Load(round == 1 ? file : saved);
      ASSERT_EQ(EquationCount, 1);
      ASSERT_EQ(VariableCount, 2);
      ASSERT_EQ(ModelCount, 1);
      // The object tables and the token list count from 1, unlike Member, which counts from 0.
      EquationObjectX* eq = EquationTable[1];
      std::string words;
      for (int i = 1; i <= eq->TokenCount; ++i) {
        const TEquationToken& t = eq->Tokens[static_cast<std::size_t>(i)];
        if (i > 1) words += ' ';
        words += t.Code == TokVariable ? t.Variable->ShortName : TokenString(t.Code);
      }
      EXPECT_EQ(words, c.words);
      EXPECT_DOUBLE_EQ(eq->Damping, c.damping);
      EXPECT_DOUBLE_EQ(eq->CgtCrit, c.crit);
      ASSERT_EQ(static_cast<ModelObjectX*>(ModelTable[1])->MemberCount(), 1);
      const std::string again = ModelBodyText();
      if (round == 2) {
        // Only round 2 can compare, since saved is still empty in round 1. Cutting at SET removes
        // the opening bytes that ModelBodyText does not give.
        EXPECT_EQ(again, saved.substr(saved.find("SET")));
      }
      SaveModel();
      saved = Bytes(".QX1");
    }
    if (std::string(c.equationLine).find("Gone") != std::string::npos) {
      // The operand reads back as "?", yet its name and lag must stay in the file, or the next
      // save would lose what the user wrote.
      EXPECT_NE(saved.find("Gone[-1]"), std::string::npos);
    }
  }
}

// ---- applications of several files ------------------------------------------------------

// Each file is written back with the objects read from it, so that load,
// save and load again gives each object once.
TEST_F(SaveTest, AnApplicationOfSeveralFilesSavesEachFileWithItsOwnObjects) {
  // Works on copies, so the saves below never change the fixture files.
  for (const char* name : {"first", "second"})
    fs::copy_file(std::string(QX_FIXTURES) + "/modelfiles/" + name + ".QX1", dir_ / (std::string(name) + ".QX1"));
  const std::string dir = ModelDirectory;
  // Starts over as a new session would: objects and lists are emptied and the state reset before
  // the folder and file list are set again. The documents are read from disk on each call, so the
  // second load sees what was saved.
  auto loadBoth = [this, dir] {
    FreeAllObjects();
    Lists().Clear();
    ResetEngineState();
    ModelDirectory = dir;
    FileList = {"first", "second"};
    for (const char* name : {"first", "second"}) {
      const std::string path = ModelDirectory + name + ".QX1";
      host.Documents[path] = FileDocument(ReadFileBytes(path));
    }
    LoadModel();
  };
  // Reads ModelTable[2], so it must not be called before two models are loaded; the ASSERT on
  // ModelCount stands before its first use.
  auto counts = [] { return std::vector<int>{VariableCount, EquationCount, ModelCount, ModelTable[2]->MemberCount()}; };
  loadBoth();
  ASSERT_EQ(ModelCount, 2);
  const std::vector<int> loaded = counts();
  SaveModel();
  const std::string first = ReadFileBytes((dir_ / "first.QX1").string());
  const std::string second = ReadFileBytes((dir_ / "second.QX1").string());
  EXPECT_EQ(first.find("\r\nZ\r\n"), std::string::npos);
  EXPECT_EQ(first.find("Second Model"), std::string::npos);
  EXPECT_EQ(second.find("First Model"), std::string::npos);
  // Name and EQS.TXT together are the start of the equation's own record, so a mere mention of
  // Double elsewhere in the second file would not count.
  EXPECT_EQ(second.find("\r\nDouble\r\nEQS.TXT"), std::string::npos);

  loadBoth();
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_EQ(counts(), loaded);
  SaveModel();
  EXPECT_EQ(ReadFileBytes((dir_ / "first.QX1").string()), first);
  EXPECT_EQ(ReadFileBytes((dir_ / "second.QX1").string()), second);

  // A file of the application that the load refused is left alone; what the
  // user adds goes into the last file read.
  const std::string refused = "\r\n\r\n\r\n\r\n\x1aSET\r\nNOBS\r\n9000\r\n";
  WriteFileBytes((dir_ / "third.QX1").string(), refused);
  const std::string dir2 = ModelDirectory;
  FreeAllObjects();
  Lists().Clear();
  ResetEngineState();
  ModelDirectory = dir2;
  FileList = {"first", "second", "third"};
  for (const char* name : {"first", "second", "third"}) {
    const std::string path = ModelDirectory + name + ".QX1";
    host.Documents[path] = FileDocument(ReadFileBytes(path));
  }
  LoadModel();
  EXPECT_EQ(counts(), loaded);
  // Made in the session and not read from a file, so the save has to choose a home for it: second,
  // as third was refused.
  auto* added = static_cast<VariableObjectX*>(NewObject(ObjectType::Variable));
  ASSERT_NE(added, nullptr);
  added->ShortName = added->Description = "Added";
  SaveModel();
  EXPECT_EQ(ReadFileBytes((dir_ / "third.QX1").string()), refused);
  EXPECT_EQ(ReadFileBytes((dir_ / "first.QX1").string()), first);
  EXPECT_NE(ReadFileBytes((dir_ / "second.QX1").string()).find("\r\nAdded\r\n"), std::string::npos);
  // The refused file gets no backup either, so the save passed it over altogether.
  EXPECT_FALSE(fs::exists(dir_ / "third.QX2"));
  FileList.clear();
}

// The model save on a failing disk, as every other writer of the program:
// the model file stays byte for byte, no temporary file stays, and the
// message names the file and gives the system's reason.
class ModelSaveOnAFailingDisk : public EngineTest, public ::testing::WithParamInterface<qx::testing::DiskCondition> {};

TEST_P(ModelSaveOnAFailingDisk, KeepsTheModelFileAndSaysWhichAndWhy) {
  // Some disk conditions cannot be set up on every machine; those are skipped with the reason
  // instead of failing.
  if (const std::string why = qx::testing::DiskConditionUnavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  const qx::testing::WriterCase save{"SaveModel",
                                     [](const std::string& path, const std::string& payload) {
                                       const fs::path p(path);
                                       // SaveModel takes no path, so the given one is split into
                                       // the globals it uses: /tmp/x/app.QX1 becomes the folder
                                       // /tmp/x/ and the name app.
                                       ModelDirectory = p.parent_path().string() + "/";
                                       ModelFileName = p.stem().string();
                                       Nobs = 1;
                                       // The payload travels as the group name, which is written
                                       // into the file, so its length sets how much the save has
                                       // to write.
                                       ModelGroup = payload;
                                       try {
                                         SaveModel();
                                         return std::string();
                                       } catch (const EModelSaveError& e) {
                                         return std::string(e.what());
                                       }
                                     },
                                     "app.QX1"};
  qx::testing::ExpectWritersKeepTheOldFile(GetParam(), {save});
}

// The disk condition's name becomes part of the test name, so a failure shows at once which
// condition caused it.
INSTANTIATE_TEST_SUITE_P(Disk, ModelSaveOnAFailingDisk, ::testing::ValuesIn(qx::testing::AllDiskConditions()),
                         [](const auto& info) { return qx::testing::DiskConditionName(info.param); });

}  // namespace
}  // namespace qx::engine::testing
