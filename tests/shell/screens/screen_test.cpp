// Multi-view screens without a window: the SCREEN record, its placement
// lines, the objects it attaches, and the lists it fills.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/model_file_reader.h"
#include "engine/model_file_writer.h"
#include "engine/object_registry.h"
#include "engine/project.h"
#include "shell/screens/screen.h"
#include "shell/views/time/time_view.h"
#include "shell/views/xy/xy_view.h"
#include "tests/engine/engine_fixture.h"

namespace qx::shell {
namespace {

using engine::BasicObject;
namespace ObjectType = engine::ObjectType;

// A view with no window behind it. Creating one with new is enough for a screen's record to find
// it by name, as no test registers it, and both name fields get the same text.
struct TestView : BasicObject {
  TestView(std::int32_t type, const std::string& name) {
    TypeCode = type;
    ShortName = Description = name;
  }
};

struct RecordingSink : engine::ListSink {
  // ListsAndWalks fills one sink twice and expects just the second list's rows, so that check also
  // needs ListChoices to clear the sink before adding.
  void Clear() override { rows.clear(); }
  void Add(const std::string& caption, int image, BasicObject* data) override {
    rows.push_back({caption, image, data});
  }
  struct Row {
    std::string caption;
    int image;
    BasicObject* data;
    // Lets a test compare whole row lists at once: caption, picture index, the object's address
    // and the order of the rows must all match.
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;
};

// Adds the screen class to the engine's fixture. The static_casts from NewObject to ScreenObjectX
// are unchecked and rely on this registration.
class ScreenTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterScreenClass();
  }
  // Takes the record's text from the line after the SCREEN keyword. Names are matched to objects
  // during the reading, so a test must create its views before calling this.
  ScreenObjectX* Read(const std::string& text) {
    auto* s = static_cast<ScreenObjectX*>(engine::NewObject(ObjectType::Screen));
    ReadInto(*s, text);
    return s;
  }
};

TEST_F(ScreenTest, RecordRoundTripsWithPlacementsInLeftTopRightBottomOrder) {
  auto* gdp = new TestView(ObjectType::TimeView, "GDP");
  auto* path = new TestView(ObjectType::XYView, "Path");
  // Each name is followed by its fractions as left, top, right, bottom, and an empty line ends the
  // list. Spacing and decimals matter here, since the written record is compared byte by byte.
  const std::string body =
      "Overview,Over\r\nscreen.htm\r\n"
      "GDP\r\n  0.000000  0.000000  0.500000  1.000000\r\n"
      "Path\r\n  0.500000  0.250000  1.000000  0.750000\r\n"
      "\r\n";
  ScreenObjectX* s = Read(body);
  // The writer puts a line break and the keyword in front of what the reader took in.
  EXPECT_EQ(Written(*s), "\r\nSCREEN\r\n" + body);
  ASSERT_EQ(s->ViewCount(), 2);
  EXPECT_EQ(s->ViewEntry(0)->Item, gdp);
  EXPECT_EQ(s->ViewNode(0)->ImageIndex, 6);
  EXPECT_EQ(s->ViewNode(1)->ImageIndex, 7);
  EXPECT_DOUBLE_EQ(s->ViewEntry(1)->Left, 0.5);
  EXPECT_DOUBLE_EQ(s->ViewEntry(1)->Top, 0.25);
  EXPECT_DOUBLE_EQ(s->ViewEntry(1)->Right, 1.0);
  EXPECT_DOUBLE_EQ(s->ViewEntry(1)->Bottom, 0.75);
  // The constructor of TestView does not touch FormStyle; the value is checked after the screen
  // has attached the view.
  EXPECT_EQ(gdp->FormStyle, 1);
  EXPECT_EQ(path->FormStyle, 1);
  EXPECT_EQ(s->VariablesNode->Text, "Overview");
  EXPECT_EQ(s->ScreenNumber, 1);
}

TEST_F(ScreenTest, NamesAttachTheViewsOfThatName) {
  AddVariable("Y");
  auto* graph = new TestView(ObjectType::TimeView, "Y");
  auto* sheet = new TestView(ObjectType::Spreadsheet, "Y");
  new TestView(ObjectType::Experiment, "Run");
  ScreenObjectX* s = Read(
      "S\r\n\r\n"
      "Y\r\n 0 0 1 1\r\n"
      "Run\r\n 0 0 1 1\r\n"
      "Unknown\r\n 0 0 1 1\r\n"
      "\r\n");
  // The one name Y brings in both the time view and the spreadsheet, but not the variable. Run is
  // an experiment and Unknown matches nothing, so both are passed over without a message.
  ASSERT_EQ(s->ViewCount(), 2);
  EXPECT_EQ(s->ViewEntry(0)->Item, graph);
  EXPECT_EQ(s->ViewEntry(1)->Item, sheet);
  EXPECT_EQ(s->ViewNode(1)->ImageIndex, 0);
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(ScreenTest, BadPlacementsSayHowAndKeepTheEntry) {
  new TestView(ObjectType::TimeView, "G");
  ScreenObjectX* s = Read("S\r\n\r\nG\r\n 0.1 x\r\n\r\n");
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0], "Invalid parameters for multi-view screen\nS");
  ASSERT_EQ(s->ViewCount(), 1);

  // A name without its placement line: the empty line ends the list, and
  // the next record stays for the file's reader.
  engine::MemoryTextIn in("T\r\n\r\nG\r\n\r\nPROJECT\r\n");
  // TextIn reads from the bound input. Calling it directly, not through Read, keeps the input at
  // hand, so the test can see which line comes next.
  engine::ScopedModelInput bind(in);
  auto* t = static_cast<ScreenObjectX*>(engine::NewObject(ObjectType::Screen));
  t->TextIn();
  EXPECT_EQ(t->ViewCount(), 1);
  EXPECT_EQ(in.ReadLine(), "PROJECT");
}

TEST_F(ScreenTest, ListsAndWalks) {
  auto* a = new TestView(ObjectType::TimeView, "A");
  auto* b = new TestView(ObjectType::Document, "B");
  auto* c = new TestView(ObjectType::XYView, "C");
  new TestView(ObjectType::Spreadsheet, "D");
  ScreenObjectX* s = Read("S\r\n\r\nA\r\n0 0 1 1\r\nB\r\n0 0 1 1\r\n\r\n");
  // An empty screen is made current, so marks taken from the current screen would come out wrong
  // for A and B.
  auto* other = static_cast<ScreenObjectX*>(engine::NewObject(ObjectType::Screen));
  engine::CurrentScreen = other;

  RecordingSink sink;
  s->ListXref(sink);
  EXPECT_EQ(sink.rows, (std::vector<RecordingSink::Row>{{"A", 6, a}, {"B", 8, b}}));

  // The marks tell what this screen holds, whichever screen is current.
  s->ListChoices(sink);
  // A is on the screen and keeps picture 6, while C is not and gets 7 + 15 = 22. The spreadsheet D
  // gets no row.
  EXPECT_EQ(sink.rows, (std::vector<RecordingSink::Row>{{"A", 6, a}, {"B", 11, b}, {"C", 7 + 15, c}}));

  std::int32_t kind = 0;
  // False starts the walk at the first view, true moves on to the next, and null marks the end.
  EXPECT_EQ(s->NextLevel(false, kind), a);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(s->NextLevel(true, kind), b);
  EXPECT_EQ(s->NextLevel(true, kind), nullptr);

  // A freed view leaves the screen.
  engine::FreeObject(a);
  // From here on neither a nor the sink's rows that point to it may be used.
  EXPECT_EQ(s->ViewCount(), 1);
}

// The whole road: the reader makes the XY view and the screen from a model
// file, and the writer gives both records back unchanged.
TEST_F(ScreenTest, ModelFileRoundTrip) {
  RegisterXYViewClass();
  // Both tests that read a whole file register their classes first, then reset the readers, then
  // read.
  engine::ResetRecordReaders();
  const std::string records =
      "XYGRAPH\r\nCycle\r\nGRAPHS.TXT\r\nRelative      0     0\r\nIncome\r\nConsumption\r\nA\r\nA\r\n"
      "Path,Y,C,Red\r\n\r\n"
      "SCREEN\r\nDashboard\r\nscreen.htm\r\nCycle\r\n  0.500000  0.000000  1.000000  0.600000\r\n\r\n";
  // Order matters: the variables Y and C come before the graph whose trace uses them, and the
  // graph before the screen that names it.
  const std::string file = std::string("Quorlix model\r\n\r\n\r\n\r\n\x1a") +
                           "SET\r\nNOBS\r\n    10 maximum observations\r\n\r\nMODELDATE\r\n     3 model date\r\n\r\n"
                           "VARIABLE\r\nY\r\n\r\n        Blue Data    8  2     0.00   500.00   400.00     1.00\r\n\r\n"
                           "VARIABLE\r\nC\r\n\r\n       Green Data    8  2     0.00   500.00   260.00     1.00\r\n\r\n" +
                           records;
  EXPECT_EQ(engine::ReadModelBytes(file), "");
  ASSERT_EQ(engine::XYGraphCount, 1);
  ASSERT_EQ(engine::ScreenCount, 1);
  const std::string body = engine::ModelBodyText();
  // A search, not a comparison of the whole text, because the body holds the settings and
  // variables too.
  EXPECT_NE(body.find("\r\nXYGRAPH\r\nCycle\r\nGRAPHS.TXT\r\nRelative      0     0\r\nIncome\r\nConsumption\r\nA\r\nA\r\n"
                      "Path,Y,C,Red\r\n\r\n"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("\r\nSCREEN\r\nDashboard\r\nscreen.htm\r\nCycle\r\n  0.500000  0.000000  1.000000  0.600000\r\n\r\n"),
            std::string::npos)
      << body;
}

}  // namespace
}  // namespace qx::shell

namespace qx::shell {
namespace {

// The sample application's screen and XY graph come back from a save as
// the file has them, with every view class that the screen names.
TEST_F(ScreenTest, SampleApplicationKeepsItsScreenAndXYGraph) {
  RegisterXYViewClass();
  RegisterTimeViewClass();
  engine::RegisterProjectClass();
  engine::ResetRecordReaders();
  // Binary mode keeps the \r\n line ends that the searches below look for.
  std::ifstream in(std::string(QX_SOURCE_DIR) + "/models/macro/macro.QX1", std::ios::binary);
  const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(engine::ReadModelBytes(sample), "");
  auto* screen = static_cast<ScreenObjectX*>(engine::FindObject("Cycle Screen", ObjectType::Screen));
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->ViewCount(), 2);
  EXPECT_EQ(screen->ViewEntry(1)->Item->TypeCode, ObjectType::XYView);

  const std::string first = engine::ModelFileBytes();
  for (const char* keyword : {"XYGRAPH", "SCREEN"}) {
    const std::size_t at = sample.find(std::string("\r\n") + keyword + "\r\n");
    ASSERT_NE(at, std::string::npos) << keyword;
    // Cuts from the line break before the keyword up to the first empty line:
    // "\r\nSCREEN\r\nName\r\n\r\n" gives "\r\nSCREEN\r\nName". Anything a record holds after an
    // empty line of its own is not compared.
    const std::string record = sample.substr(at, sample.find("\r\n\r\n", at + 2) - at);
    EXPECT_NE(first.find(record), std::string::npos) << record;
  }
  // In a SCREEN record the file line follows the name, so this match, with fractions straight
  // after it, comes from another record that places the screen itself.
  EXPECT_NE(first.find("Cycle Screen\r\n  0.000000  0.000000  1.000000  1.000000\r\n"), std::string::npos);
  // The first reading's objects and lists must go before the second, or they would mix with the
  // newly read ones.
  engine::FreeAllObjects();
  engine::Lists().Clear();
  ASSERT_EQ(engine::ReadModelBytes(first), "");
  // Compared with the first save, not with the sample: saving, reading and saving again must
  // change nothing, even where the writer's layout differs from the sample's.
  EXPECT_EQ(engine::ModelFileBytes(), first);
}

}  // namespace
}  // namespace qx::shell
