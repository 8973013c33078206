// XY views without a window: the record, the axis lines, the autoscale, the
// stored-reference forms, the numbers export and the pixel arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/views/xy/xy_view.h"
#include "tests/engine/engine_fixture.h"

namespace qx::shell {
namespace {

using engine::ListObject;
using engine::VariableObjectX;

// Sets up an engine with the XY view class registered and two variables, Y and C. The tests read
// record text into a view, or build one by hand, then check its fields, the text it writes back or
// the bounds derived from the variables. The ranges 300..500 and 200..350 overlap but share no
// end, so an axis bound shows which variable it came from.
class XYTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterXYViewClass();
    y_ = AddVariable("Y");
    c_ = AddVariable("C");
    y_->Minimum = 300;
    y_->Maximum = 500;
    c_->Minimum = 200;
    c_->Maximum = 350;
  }
  // Reads a record (the lines after its keyword) into a new view.
  XYGraphObjectX* Read(const std::string& text) {
    // The cast is unchecked, so it depends on the class registration done in SetUp.
    auto* v = static_cast<XYGraphObjectX*>(engine::CreateObject(engine::ObjectType::XYView));
    ReadInto(*v, text);
    return v;
  }
  VariableObjectX* y_ = nullptr;
  VariableObjectX* c_ = nullptr;
};

// The lines have a fixed order: names, file, offsets, two captions, the X axis, the Y axis, then
// the traces up to a blank line. A trace is label, X series, Y series and then optional colour,
// style and width.
const std::string kBody =
    "Path,Path1\r\nGRAPHS.TXT\r\nAbsolute      5     5\r\nIncome\r\nConsumption\r\n"
    "C  1.00000000000000E+0002  5.00000000000000E+0002\r\nA\r\n"
    "Main,Y,C,Red,Dash,3\r\n"
    "Lagged,Y[-1],d:C\r\n"
    "Share,log(Y),(C-#)/#,Blue\r\n"
    "Dotted,Y,C-#,Default,Dot\r\n"
    "\r\n";

TEST_F(XYTest, RecordRoundTripsByteForByte) {
  XYGraphObjectX* v = Read(kBody);
  EXPECT_EQ(Written(*v), "\r\nXYGRAPH\r\n" + kBody);
  EXPECT_EQ(v->OverTime, 0);

  ASSERT_EQ(v->TraceCount(), 4);
  const ListObject* main = v->TraceEntry(0);
  EXPECT_EQ(main->ColorIndex, 10);
  EXPECT_EQ(main->LineStyle, 2);
  EXPECT_EQ(main->LineWidth, 3);
  EXPECT_EQ(v->XVariable(0), y_);
  EXPECT_EQ(v->YVariable(0), c_);
  EXPECT_EQ(v->XEntry(1)->Lag, -1);
  EXPECT_EQ(v->YEntry(1)->TimeTransform, engine::TimeTransform::Difference);
  // The transformed forms the writer gives read back as such.
  EXPECT_EQ(v->XEntry(2)->ScaleTransform, engine::ScaleTransform::Log);
  EXPECT_EQ(v->YEntry(2)->BaseTransform, engine::BaseTransform::Percentage);
  // "C-#" is a difference from the base and sets BaseTransform, whereas the "d:" prefix above sets
  // TimeTransform.
  EXPECT_EQ(v->YEntry(3)->BaseTransform, engine::BaseTransform::Difference);
  EXPECT_EQ(v->XMode, XYRangeMode::Custom);
  EXPECT_DOUBLE_EQ(v->XMin, 100.0);
  EXPECT_DOUBLE_EQ(v->XMax, 500.0);

  // Offsets that differ make the over-time keyword; it reads back the same.
  v->SampleEnd = 30;
  const std::string overTime = Written(*v);
  EXPECT_EQ(overTime.rfind("\r\nXY-T GRAPH\r\nPath,Path1\r\nGRAPHS.TXT\r\nAbsolute      5    30\r\n", 0), 0u);
  // Read takes only the lines after the keyword, so the keyword is cut off here. OverTime
  // therefore comes back as 1 from the offsets 5 and 30 themselves.
  XYGraphObjectX* again = Read(overTime.substr(std::string("\r\nXY-T GRAPH\r\n").size()));
  EXPECT_EQ(again->OverTime, 1);
  EXPECT_EQ(Written(*again), overTime);
}

TEST_F(XYTest, TraceLinesOfWidthStyleAndColour) {
  XYGraphObjectX* v = Read("V\r\n\r\nRelative      0     0\r\n\r\n\r\nA\r\nA\r\nT,Y,C\r\n\r\n");
  ListObject* t = v->TraceEntry(0);
  struct Case {
    int color, style, width;
    const char* line;
  } cases[] = {
      {0, 0, 1, "T,Y,C"},
      {10, 0, 1, "T,Y,C,Red"},
      {10, 3, 1, "T,Y,C,Red,Dot"},
      {0, 0, 2, "T,Y,C,Default,Default,2"},
      // Values beyond the name tables are written as the defaults.
      {20, 9, 1, "T,Y,C"},
      {-3, 2, 1, "T,Y,C,Default,Dash"},
  };
  // One trace serves all the cases, so each sets all three fields. Trailing defaults are dropped,
  // but a default before a set field must be written to hold its place: width 2 alone gives
  // "Default,Default,2".
  for (const Case& c : cases) {
    t->ColorIndex = c.color;
    t->LineStyle = c.style;
    t->LineWidth = c.width;
    EXPECT_EQ(v->TraceLine(0), c.line) << c.color << "/" << c.style << "/" << c.width;
  }
}

TEST_F(XYTest, UnreadableTracesAreSkippedAndTheRestIsRead) {
  // "Gone" names an unknown variable, so it is dropped with one line in the error log. The blank
  // line ends the traces before VARIABLE can be taken for one.
  XYGraphObjectX* v = Read(
      "V\r\n\r\nRelative      0     0\r\n\r\n\r\nS\r\nC 1\r\n"
      "Gone,Nothing,C\r\n"
      "Kept,Y,C,Lime\r\n"
      "\r\nVARIABLE\r\n");
  ASSERT_EQ(v->TraceCount(), 1);
  EXPECT_EQ(v->TraceNode(0)->Text, "Kept");
  EXPECT_EQ(v->TraceEntry(0)->ColorIndex, 11);
  EXPECT_EQ(host.ErrorLogLines().size(), 1u);
  // "C" with a single number: mode C, the minimum read, the maximum 0.
  EXPECT_EQ(v->YMode, XYRangeMode::Custom);
  EXPECT_DOUBLE_EQ(v->YMin, 1.0);
  EXPECT_DOUBLE_EQ(v->YMax, 0.0);

  // A line with fewer than two commas ends the traces; the lines after it
  // are left to the file's reader.
  engine::MemoryTextIn in("V\r\n\r\nRelative      0     0\r\n\r\n\r\nA\r\nA\r\nT,Y,C\r\nno commas\r\nLater,Y,C\r\n\r\n");
  // The input is bound by hand instead of through Read, so that the reading position after TextIn
  // can be checked.
  engine::ScopedModelInput bind(in);
  auto* w = static_cast<XYGraphObjectX*>(engine::CreateObject(engine::ObjectType::XYView));
  w->TextIn();
  EXPECT_EQ(w->TraceCount(), 1);
  // The line that ended the traces has been consumed, so the next one read is the line after it.
  EXPECT_EQ(in.ReadLine(), "Later,Y,C");
}

TEST_F(XYTest, ATraceWithoutItsVariablesIsNotWritten) {
  auto* v = static_cast<XYGraphObjectX*>(engine::CreateObject(engine::ObjectType::XYView));
  v->ShortName = v->Description = "V";
  // The trace with empty series references stays in the view; just the writer passes over it.
  v->AddTrace("New", engine::SeriesRef{}, engine::SeriesRef{});
  engine::SeriesRef x;
  x.Variable = y_;
  engine::SeriesRef y;
  y.Variable = c_;
  v->AddTrace("Full", x, y);
  const std::string out = Written(*v);
  EXPECT_EQ(out.find("New"), std::string::npos);
  EXPECT_NE(out.find("\r\nFull,Y,C\r\n\r\n"), std::string::npos);

  // Freeing a variable takes its traces along.
  engine::FreeObject(c_);
  // The object is gone, so the fixture's pointer must not be used again. The trace "New" survives
  // because it refers to no variable.
  c_ = nullptr;
  EXPECT_EQ(v->TraceCount(), 1);
  EXPECT_EQ(v->TraceNode(0)->Text, "New");
}

TEST_F(XYTest, AxisLines) {
  struct Case {
    const char* text;
    int mode;
    double min, max;
  } cases[] = {
      {"", 0, 0, 0},
      {"A", 0, 0, 0},
      {"S", 1, 0, 0},
      {"X 1 2", 0, 0, 0},
      {"C", 2, 0, 0},
      {"C   -2.5    7", 2, -2.5, 7},
      {"C  1.00000000000000E+0002  5.00000000000000E+0002", 2, 100, 500},
      {"C x 7", 2, 0, 0},
  };
  for (const Case& c : cases) {
    // The outputs start at -1, so a value the parser failed to set would show. In "C x 7" the
    // unreadable first number also stops the second from being read, leaving 0 and 0.
    std::int32_t mode = -1;
    double lo = -1, hi = -1;
    XYGraphObjectX::ParseAxisLine(c.text, mode, lo, hi);
    EXPECT_EQ(mode, c.mode) << c.text;
    EXPECT_DOUBLE_EQ(lo, c.min) << c.text;
    EXPECT_DOUBLE_EQ(hi, c.max) << c.text;
  }
  // Fourteen decimals and a four-digit exponent, with a blank in the sign's place for values that
  // are not negative, keep each number 23 characters wide.
  EXPECT_EQ(XYWriterReal(100), " 1.00000000000000E+0002");
  EXPECT_EQ(XYWriterReal(-0.00125), "-1.25000000000000E-0003");
  EXPECT_EQ(XYWriterReal(0), " 0.00000000000000E+0000");
}

TEST_F(XYTest, AutoScalePerAxis) {
  VariableObjectX* g = AddVariable("G");
  g->Minimum = 50;
  g->Maximum = 900;
  // X joins Y's 300..500 with G's 50..900, giving 50..900. The other axis joins C's 200..350 with
  // Y's 300..500, giving 200..500.
  XYGraphObjectX* v = Read("V\r\n\r\nRelative      0     0\r\n\r\n\r\nS\r\nA\r\nT,Y,C\r\nU,G,Y\r\n\r\n");
  // Every series counts as marked after reading: S gives the range of A.
  EXPECT_DOUBLE_EQ(v->XMin, 50);
  EXPECT_DOUBLE_EQ(v->XMax, 900);
  EXPECT_DOUBLE_EQ(v->YMin, 200);
  EXPECT_DOUBLE_EQ(v->YMax, 500);

  // Entry 1 is G, the X series of trace U. Unmarking it leaves just Y's range on the S axis.
  v->XEntry(1)->Selected = 0;
  v->AutoScale();
  EXPECT_DOUBLE_EQ(v->XMin, 300);
  EXPECT_DOUBLE_EQ(v->XMax, 500);

  // Nothing taken: the bounds stay.
  v->XEntry(0)->Selected = 0;
  v->AutoScale();
  EXPECT_DOUBLE_EQ(v->XMin, 300);
  EXPECT_DOUBLE_EQ(v->XMax, 500);

  // A custom axis keeps its bounds.
  v->YMode = XYRangeMode::Custom;
  v->YMin = -1;
  v->YMax = 1;
  v->AutoScale();
  EXPECT_DOUBLE_EQ(v->YMin, -1);
  EXPECT_DOUBLE_EQ(v->YMax, 1);
}

TEST_F(XYTest, NumbersTextOfThreePoints) {
  y_->Width = 8;
  y_->Decimals = 1;
  y_->Description = "Income";
  c_->Width = 4;
  c_->Decimals = 0;
  c_->Description = "Consumption";
  XYGraphObjectX* v = Read("V\r\n\r\nRelative      0     0\r\n\r\n\r\nA\r\nA\r\nT,Y,C\r\n\r\n");
  // PointCount is the last index, not the number of points: 2 gives rows 0, 1 and 2.
  v->PointCount = 2;
  auto* xs = XYGraphObjectX::SeriesPointsOf(*v->XEntry(0));
  auto* ys = XYGraphObjectX::SeriesPointsOf(*v->YEntry(0));
  auto* tp = XYGraphObjectX::TracePointsOf(*v->TraceEntry(0));
  ASSERT_TRUE(xs && ys && tp);
  for (int i = 0; i < 3; ++i) {
    // Point 1 is 410.25, which is exact in binary and prints as 410.3, so the tie is not rounded
    // to even.
    xs->Values[i] = 400 + i * 10.25;
    ys->Values[i] = 260 + i;
  }
  tp->PointValid[1] = 1;
  tp->PointValid[2] = 1;
  // A heading is cut or padded to its variable's width, so width 4 turns "Consumption" into
  // "Cons". The star follows the points whose PointValid is set; point 0 was left unset.
  EXPECT_EQ(v->NumbersText(),
            "  pt  \t  Income\tCons\r\n"
            "   0  \t   400.0\t 260 \r\n"
            "   1  \t   410.3\t 261*\r\n"
            "   2  \t   420.5\t 262*\r\n");
  // Past the buffers nothing is read.
  v->PointCount = 5000;
  const std::string all = v->NumbersText();
  // One heading line plus one row per buffer slot, however large PointCount is.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1 + kXYPointSlots);
}

TEST_F(XYTest, NextLevelWalksTheSeriesVariables) {
  XYGraphObjectX* v = Read("V\r\n\r\nRelative      0     0\r\n\r\n\r\nA\r\nA\r\nT,Y,C\r\nU,C,Y\r\n\r\n");
  std::int32_t kind = 0;
  std::vector<std::pair<engine::BasicObject*, int>> seen;
  // False starts the walk and true continues it until null. A variable is visited once per use,
  // trace by trace with X (kind 7) before Y (kind 8), so Y and C each appear twice.
  for (engine::BasicObject* o = v->NextLevel(false, kind); o != nullptr; o = v->NextLevel(true, kind))
    seen.emplace_back(o, kind);
  std::vector<std::pair<engine::BasicObject*, int>> want = {{y_, 7}, {c_, 8}, {c_, 7}, {y_, 8}};
  EXPECT_EQ(seen, want);
}

// The offset from the minimum is scaled to the extent, and a reversed axis counts from the far
// end. Values off the axis are kept, as -3 gives -60, until the limits -1000 and 10000, which also
// catch infinity and NaN.
TEST(XYPixel, MapsClampsAndSurvivesDegenerateAxes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value, min, max;
    int extent;
    bool reversed;
    int px;
  } cases[] = {
      {0, 0, 10, 200, false, 0},
      {10, 0, 10, 200, false, 200},
      {5, 0, 10, 200, true, 100},
      {10, 0, 10, 200, true, 0},
      {0, 0, 10, 200, true, 200},
      {0.0125, 0, 10, 200, false, 0},   // 0.25 rounds to 0
      {1, 0, 4, 6, false, 2},           // 1.5 rounds to even
      {3, 0, 4, 6, false, 4},           // 4.5 as well
      {1e9, 0, 10, 200, false, 10000},  // limited
      {-1e9, 0, 10, 200, false, -1000},
      {-3, 0, 10, 200, false, -60},
      {inf, 0, 10, 200, false, 10000},
      {nan, 0, 10, 200, false, -1000},
      // Equal bounds: no scale, the middle of the axis.
      {7, 5, 5, 200, false, 100},
      {7, 5, 5, 201, true, 100},
      {5, 5, 5, 200, true, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XYPixelOf(c.value, c.min, c.max, c.extent, c.reversed), c.px)
        << c.value << " in " << c.min << ".." << c.max;
}

}  // namespace
}  // namespace qx::shell
