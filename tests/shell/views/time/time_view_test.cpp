// The time-view object without windows: its record, the series list, the
// scales, the numbers text and the cross references.
#include "shell/views/time/time_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine_state.h"
#include "engine/model_file_reader.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "tests/common/scratch_dir.h"
#include "tests/engine/engine_fixture.h"

namespace eng = qx::engine;
using namespace qx::shell;

namespace {

// Gives each test an engine of 40 periods holding the variables Y, C and I, with the time-view
// class registered. The tests either feed record text to a view or build one in code, then check
// its fields, the text it writes back or the lines it logs. The variables have to exist before a
// record is read, because a series line is resolved by variable name during reading.
class TimeViewTest : public eng::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTimeViewClass();
    // PointBuffersFollowNobs depends on this number: buffers made for a new series hold Nobs + 1 =
    // 41 entries.
    eng::Nobs = 40;
    y = AddVariable("Y");
    c = AddVariable("C");
    i = AddVariable("I");
    // The descriptions, not the short names, become the column headings that NumbersText checks,
    // so changing their length changes the expected padding and cutting there.
    y->Description = "Income";
    c->Description = "Consume";
    i->Description = "Invest";
  }

  // Reads a record (the text after its keyword line) into a new view.
  TGraphObjectX* Read(const std::string& body, std::int32_t subtype = 1) {
    auto* v = new TGraphObjectX();
    ReadInto(*v, body);
    // The body carries no keyword line, so the kind of view has to be set by hand. It decides
    // which keyword the view is written under: 1 TGRAPH, 2 DATABASE, 3 TABLE, 4 VARLIST.
    v->Subtype = subtype;
    return v;
  }

  eng::VariableObjectX* y = nullptr;
  eng::VariableObjectX* c = nullptr;
  eng::VariableObjectX* i = nullptr;
};

// The last line gets its line end too, so a list finishing with "" produces the empty line that
// closes a record.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

TEST_F(TimeViewTest, RecordsRoundTripByteForByte) {
  struct Case {
    std::int32_t subtype;
    std::string keyword;
    std::vector<std::string> body;
  };
  // The spacing in these lines is part of the test, since the writer has to reproduce the padded
  // numbers and the blanks after the mode letter. Values equal to a default are left out in
  // writing: two columns give no "C2" in the first case, while three give "C3" in the second.
  const std::vector<Case> cases = {
      {1, "TGRAPH",
       {"Income and Spending,Incomes", "GRAPHS.TXT", "Absolute      1    40", "Period", "Billions per period",
        "T  Square", "A", "", "Y", "C", "I", ""}},
      {2, "DATABASE",
       {"Accounts", "GRAPHS.TXT+", "The national accounts", "Relative     -2     5", "", "", "E 5 40 ByCase Square C3",
        "C  1.00000000000000E+0002 -2.50000000000000E-0001", "Y", "Y[-1],Dash", "C,*", "I,*,Dot", ""}},
      {3, "TABLE",
       {"Table", "GRAPHS.TXT", "Sample      0     0", "", "", "P 3 25 C1", "S", "C", "d:Y", "%:C[-2]-#", ""}},
      {4, "VARLIST", {"Meter", "GRAPHS.TXT", "Absolute      1    40", "", "", "T ", "A", "", ""}},
      // Transformed series are written in forms the reader takes back.
      {1, "TGRAPH",
       {"Transforms", "GRAPHS.TXT", "Absolute      1    40", "", "", "T  Square", "A", "",
        "d:log(Y[-1])", "(C-#)/#,*", "1/I-#,Dash", "(%:sqrt(Y)-#)/#,*,DashDotDot", "ilogit(C)", "exp(I[2])",
        "sqr(Y)", "logit(C)", "Y", ""}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keyword + " " + k.body[0]);
    TGraphObjectX* v = Read(Crlf(k.body), k.subtype);
    // The written record starts with an empty line and its keyword, neither of which was in the
    // text read, so both are put in front of the body before comparing.
    EXPECT_EQ(Written(*v), "\r\n" + k.keyword + "\r\n" + Crlf(k.body));
  }
}

// Each part of a transformed line must land in its own field. "d:log(Y[-1])" becomes item Y, lag
// -1, scale transform Log and time transform Difference; the plain Y at the end shows that the
// reader carries on after such lines.
TEST_F(TimeViewTest, TransformedSeriesKeepTheirTransformsAndTheSeriesAfterThem) {
  TGraphObjectX* v = Read(Crlf({"V", "", "Absolute 1 40", "", "", "T ", "A", "", "d:log(Y[-1])", "(C-#)/#,*",
                                "1/I-#,Dash", "Y", ""}));
  ASSERT_EQ(v->SeriesCount(), 4);
  const eng::ListObject* a = v->SeriesEntry(0);
  EXPECT_EQ(a->Item, y);
  EXPECT_EQ(a->TimeTransform, eng::TimeTransform::Difference);
  EXPECT_EQ(a->ScaleTransform, eng::ScaleTransform::Log);
  EXPECT_EQ(a->Lag, -1);
  const eng::ListObject* b = v->SeriesEntry(1);
  EXPECT_EQ(b->Item, c);
  EXPECT_EQ(b->BaseTransform, eng::BaseTransform::Percentage);
  EXPECT_EQ(b->Selected, 1);
  const eng::ListObject* d = v->SeriesEntry(2);
  EXPECT_EQ(d->Item, i);
  EXPECT_EQ(d->ScaleTransform, eng::ScaleTransform::Reciprocal);
  EXPECT_EQ(d->BaseTransform, eng::BaseTransform::Difference);
  EXPECT_EQ(d->LineStyle, 2);
  EXPECT_EQ(v->SeriesVariable(3), y);
}

// The same variable may appear several times, each line making an entry with its own lag, mark and
// style. An unknown style name such as "Nonsense" costs only the style, which becomes 0; the
// series itself stays.
TEST_F(TimeViewTest, SeriesLinesMarksAndStyles) {
  TGraphObjectX* v =
      Read(Crlf({"V", "", "Absolute 1 40", "", "", "T ", "A", "", "Y[-1],Dash", "Y,*", "Y,*,Dot", "C,Nonsense", ""}));
  ASSERT_EQ(v->SeriesCount(), 4);
  struct Want {
    std::int32_t lag, selected, style;
  };
  const Want want[] = {{-1, 0, 2}, {0, 1, 0}, {0, 1, 3}, {0, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(v->SeriesEntry(k)->Lag, want[k].lag);
    EXPECT_EQ(v->SeriesEntry(k)->Selected, want[k].selected);
    EXPECT_EQ(v->SeriesEntry(k)->LineStyle, want[k].style);
    EXPECT_NE(TGraphObjectX::PointBuffersOf(*v->SeriesEntry(k)), nullptr);
  }
  EXPECT_EQ(v->SeriesLine(2), "Y,*,Dot");
  // A style beyond the table has no name; the series is written without one.
  v->SeriesEntry(0)->LineStyle = 9;
  EXPECT_EQ(v->SeriesLine(0), "Y[-1]");
}

TEST_F(TimeViewTest, ALineNamingNoVariableIsSkippedAndTheListGoesOn) {
  // "Nobody" stands on the reference-variable line and "Deleted[-1]" among the series, so an
  // unknown name is tried in both places.
  eng::MemoryTextIn in(Crlf({"V", "", "Absolute 1 40", "", "", "T ", "A", "Nobody", "Y", "Deleted[-1]", "C", "", "TAIL"}));
  // TextIn takes no argument and reads from the bound model input, so the binding must be in place
  // before the call.
  eng::ScopedModelInput bind(in);
  auto* v = new TGraphObjectX();
  v->TextIn();
  EXPECT_EQ(v->ReferenceVariable, nullptr);
  ASSERT_EQ(v->SeriesCount(), 2);
  EXPECT_EQ(v->SeriesVariable(0), y);
  EXPECT_EQ(v->SeriesVariable(1), c);
  // The record ended at its empty line; the next line is left to the loader.
  EXPECT_EQ(in.ReadLine(), "TAIL");
  EXPECT_FALSE(host.ErrorLogLines().empty());
}

TEST_F(TimeViewTest, ARecordWithoutItsEmptyLineLeavesTheNextRecordToItsReader) {
  // After the first view's "Y" the closing "" is missing and "TABLE" follows directly. The reader
  // must recognise it as a keyword and hand it back; otherwise the second view would be lost or
  // its lines taken for series of the first.
  const std::string file = std::string("QX\r\n\r\n\x1aSET\r\nNOBS\r\n40\r\n\r\nTGRAPH\r\n") +
                           Crlf({"First", "", "Absolute 1 40", "", "", "T ", "A", "", "Y", "TABLE", "Second", "",
                                 "Absolute 1 40", "", "", "T  C3", "A", "", "C", ""});
  ASSERT_EQ(eng::ReadModelBytes(file), "");
  auto views = eng::ObjectsOfType(eng::ObjectType::TimeView);
  ASSERT_EQ(views.size(), 2u);
  auto* second = static_cast<TGraphObjectX*>(eng::FindObject("Second", eng::ObjectType::TimeView));
  auto* first = static_cast<TGraphObjectX*>(eng::FindObject("First", eng::ObjectType::TimeView));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->SeriesCount(), 1);
  EXPECT_EQ(first->Subtype, 1);
  EXPECT_EQ(second->Subtype, 3);
  EXPECT_EQ(second->Columns, 3);
  EXPECT_EQ(second->SeriesVariable(0), c);
}

TEST_F(TimeViewTest, TheLoaderMakesAViewOfEachKeyword) {
  std::string file = "QX\r\n\r\n\x1aSET\r\nNOBS\r\n40\r\n";
  // The order matters: the keyword at index s - 1 belongs to subtype s in the loop below. Each
  // keyword also serves as the view's name, which is how the view is found again.
  const char* keywords[] = {"TGRAPH", "DATABASE", "TABLE", "VARLIST"};
  for (const char* k : keywords)
    file += std::string("\r\n") + k + "\r\n" + Crlf({k, "", "Absolute 1 40", "", "", "T ", "A", "", "Y", ""});
  ASSERT_EQ(eng::ReadModelBytes(file), "");
  EXPECT_EQ(eng::TimeGraphCount, 4);
  for (int s = 1; s <= 4; ++s) {
    auto* v = dynamic_cast<TGraphObjectX*>(eng::FindObject(keywords[s - 1], eng::ObjectType::TimeView));
    ASSERT_NE(v, nullptr) << keywords[s - 1];
    EXPECT_EQ(v->Subtype, s);
    EXPECT_EQ(v->Keyword(), keywords[s - 1]);
    // Views are grouped in the lists by kind, under a node titled with their keyword.
    EXPECT_EQ(v->VariablesNode->Text, keywords[s - 1]);
  }
}

TEST_F(TimeViewTest, ModeLines) {
  struct Case {
    std::string line;
    std::int32_t mode, begin, end, ppp;
    std::uint8_t byCase, square;
    std::int32_t columns;
  };
  // The second number depends on the mode: "E 5 40" sets the end date to 40, but "P 3 25" sets 25
  // pixels per period and leaves the end at 0. An unreadable number does not stop the line: "E x
  // 40 C1" still gets its end date and its single column. Negative numbers are accepted as they
  // are, as the -4 shows.
  const Case cases[] = {
      {"E 5 40 ByCase Square C3", 1, 5, 40, 16, 1, 1, 3},
      {"Square", 0, 0, 0, 16, 0, 0, 2},  // "Sq" is taken for the mode
      {"T ", 0, 0, 0, 16, 0, 0, 2},      // the default Square is turned off
      {"T  Square C4", 0, 0, 0, 16, 0, 1, 4},
      {"P 3 25", 2, 3, 0, 25, 0, 0, 2},
      {"E x 40 C1", 1, 0, 40, 16, 0, 0, 1},
      {"E 7", 1, 0, 0, 16, 0, 0, 2},  // no blank after the mode: nothing read
      {"P 99999999999 -4 ByCase", 2, 0, 0, -4, 1, 0, 2},  // a number too large is not read
      {"", 0, 0, 0, 16, 0, 0, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    TGraphObjectX v;
    ParseModeLine(v, k.line);
    EXPECT_EQ(v.HorizontalMode, k.mode);
    EXPECT_EQ(v.BeginDate, k.begin);
    EXPECT_EQ(v.EndDate, k.end);
    EXPECT_EQ(v.PixelsPerPeriod, k.ppp);
    EXPECT_EQ(v.ByCase, k.byCase);
    EXPECT_EQ(v.Square, k.square);
    EXPECT_EQ(v.Columns, k.columns);
  }
  TGraphObjectX v;
  ParseModeLine(v, "E 5 40 ByCase Square C3");
  EXPECT_EQ(ModeLineText(v), "E 5 40 ByCase Square C3");
  v.Columns = 2;
  v.HorizontalMode = 0;
  v.ByCase = 0;
  // The dates 5 and 40 are still stored in the view, but mode 0 writes none of them.
  EXPECT_EQ(ModeLineText(v), "T  Square");
}

TEST_F(TimeViewTest, ScaleLines) {
  struct Case {
    std::string line;
    std::int32_t mode;
    double min, max;
  };
  // A "C" line replaces the whole range, and reading stops at the first bad number: "C x 9" gives
  // 0 and 0, not 0 and 9, while "C 3 y" keeps the 3. Lines with another letter leave the preset 5
  // and 6 untouched.
  const Case cases[] = {
      {"C 1 9", 2, 1, 9},
      {"C  1.00000000000000E+0002 -2.50000000000000E-0001", 2, 100, -0.25},
      {"C x 9", 2, 0, 0},
      {"C 3 y", 2, 3, 0},
      {"C", 2, 0, 0},
      {"C 1e999 3", 2, 0, 0},  // beyond the range of a real
      {"A", 0, 5, 6},
      {"S", 1, 5, 6},
      {"", 0, 5, 6},
      {"Z 1 2", 1, 5, 6},  // an unknown letter keeps the mode (1 set below)
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    TGraphObjectX v;
    v.ScaleMode = 1;
    v.ScaleMin = 5;
    v.ScaleMax = 6;
    ParseScaleLine(v, k.line);
    EXPECT_EQ(v.ScaleMode, k.mode);
    EXPECT_DOUBLE_EQ(v.ScaleMin, k.min);
    EXPECT_DOUBLE_EQ(v.ScaleMax, k.max);
  }
}

// The width is fixed: a sign column (blank unless negative), one digit, the point, 14 decimals,
// "E", the exponent's sign and four exponent digits make 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23. Negative
// zero is written like zero, without a minus.
TEST(TextWriterRealTest, TwentyThreeCharacters) {
  EXPECT_EQ(TextWriterReal(100), " 1.00000000000000E+0002");
  EXPECT_EQ(TextWriterReal(-0.25), "-2.50000000000000E-0001");
  EXPECT_EQ(TextWriterReal(0), " 0.00000000000000E+0000");
  EXPECT_EQ(TextWriterReal(1.5e-300), " 1.50000000000000E-0300");
  EXPECT_EQ(TextWriterReal(-0.0), " 0.00000000000000E+0000");
  EXPECT_EQ(TextWriterReal(123456789.123), " 1.23456789123000E+0008");
}

// The scale mode picks the series that count. Mode 0 spans all of them, from C's -20 to I's 900;
// mode 1 spans only the selected C, -20 to 300; mode 2 keeps the range set by hand. With no series
// to count, the range falls back to 0 and 0.
TEST_F(TimeViewTest, AutoScale) {
  y->Minimum = 0;
  y->Maximum = 500;
  c->Minimum = -20;
  c->Maximum = 300;
  i->Minimum = 10;
  i->Maximum = 900;
  TGraphObjectX v;
  v.AutoScale();
  EXPECT_EQ(v.ScaleMin, 0);
  EXPECT_EQ(v.ScaleMax, 0);
  v.AddSeries(y);
  v.AddSeries(c)->Selected = 1;
  v.AddSeries(i);
  v.AutoScale();
  EXPECT_EQ(v.ScaleMin, -20);
  EXPECT_EQ(v.ScaleMax, 900);
  v.ScaleMode = 1;
  v.AutoScale();
  EXPECT_EQ(v.ScaleMin, -20);
  EXPECT_EQ(v.ScaleMax, 300);
  v.SeriesEntry(1)->Selected = 0;
  v.AutoScale();  // nothing selected
  EXPECT_EQ(v.ScaleMin, 0);
  EXPECT_EQ(v.ScaleMax, 0);
  v.ScaleMode = 2;
  v.ScaleMin = 1;
  v.ScaleMax = 2;
  v.AutoScale();
  EXPECT_EQ(v.ScaleMin, 1);
  EXPECT_EQ(v.ScaleMax, 2);
}

TEST_F(TimeViewTest, NumbersText) {
  TGraphObjectX v;
  v.FirstPeriod = 3;
  v.LastPeriod = 4;
  // Without series the text still has its heading and one line per period, both periods included.
  EXPECT_EQ(v.NumbersText(), " obs  \r\n   3  \r\n   4  \r\n");
  y->Width = 8;
  y->Decimals = 2;
  c->Width = 4;  // "Consume" cut to 4 characters
  c->Decimals = 0;
  i->Width = 18;  // "Invest" gets at most 8 blanks
  i->Decimals = 1;
  y->SetValue(3, 400);
  y->SetValue(4, 412.375);
  c->SetValue(3, 260);
  c->SetValue(4, -3.5);
  i->SetValue(3, 1);
  v.AddSeries(y, "Y[-1]")->Lag = -1;  // the numbers are the working values, without the lag
  v.AddSeries(c);
  v.AddSeries(i);
  EXPECT_EQ(v.NumbersText(), std::string(" obs  \t  Income\tCons\t        Invest\r\n") +
                                 "   3  \t  400.00\t 260\t               1.0\r\n" +
                                 "   4  \t  412.38\t  -4\t               0.0\r\n");

  qx::testing::ScratchDir scratch("qx-tgfx-numbers");
  ASSERT_TRUE(scratch.ok());
  const auto dir = scratch.path();
  std::string error;
  ASSERT_TRUE(v.WriteNumbersFile((dir / "n.txt").string(), error));
  // Binary mode keeps the CR LF pairs as they are on disk, so the comparison covers the line ends
  // as well.
  std::ifstream f(dir / "n.txt", std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(ss.str(), v.NumbersText());
  // The writer does not create a missing directory; it returns false and fills in the error text.
  EXPECT_FALSE(v.WriteNumbersFile((dir / "missing" / "n.txt").string(), error));
  EXPECT_FALSE(error.empty());
}

// Setup only logs its complaints and still takes over the sample as first and last period. A
// sample of one period, 7 to 7, already counts as a bad time dimension, and a view without series
// has the range 0 to 0, which triggers the max <= min warning.
TEST_F(TimeViewTest, CheckParametersWarnsAboutAnEmptyView) {
  TGraphObjectX v;
  v.ShortName = "Empty";
  v.SampleMode = 1;
  v.SampleBegin = 7;
  v.SampleEnd = 7;
  v.Setup();
  EXPECT_EQ(v.FirstPeriod, 7);
  EXPECT_EQ(v.LastPeriod, 7);
  const std::vector<std::string> want = {"**** numvar = 0 for Empty",
                                         "**** max <= min for  Empty",
                                         "  min,max =  0.00000000000000E+0000  0.00000000000000E+0000",
                                         "**** time dimension for Empty", "beg 7 >= end 7"};
  for (const auto& w : want)
    EXPECT_NE(std::find(host.LogLines.begin(), host.LogLines.end(), w), host.LogLines.end()) << w;
}

// Records the rows a view lists, so tests can look at them without a window. It keeps bare
// pointers to the listed objects and does not own them.
class Sink : public eng::ListSink {
 public:
  void Clear() override { items.clear(); }
  void Add(const std::string& caption, int image, eng::BasicObject* data) override {
    items.push_back({caption, image, data});
  }
  struct Item {
    std::string caption;
    int image;
    eng::BasicObject* data;
  };
  std::vector<Item> items;
};

TEST_F(TimeViewTest, CrossReferencesChoicesAndLevels) {
  auto* v = new TGraphObjectX();
  v->ShortName = "View";
  v->AddSeries(y);
  v->AddSeries(c);
  auto* project = new eng::testing::TestObject(eng::ObjectType::Project, "Project");
  project->ViewsNode = eng::Lists().AddRoot("views", 0);
  eng::Lists().AddObject(project->ViewsNode, v);
  // This project's view list stays empty, so it must not turn up among the cross references.
  auto* other = new eng::testing::TestObject(eng::ObjectType::Project, "Other");
  other->ViewsNode = eng::Lists().AddRoot("views", 0);

  Sink s;
  v->ListXref(s);
  ASSERT_EQ(s.items.size(), 3u);
  EXPECT_EQ(s.items[0].caption, "Y");
  EXPECT_EQ(s.items[1].data, c);
  EXPECT_EQ(s.items[2].data, project);
  EXPECT_EQ(s.items[2].image, 12);

  // The same sink is used again, so a count of 3 instead of 6 also shows that the earlier rows
  // were cleared. The choices include I, which is not in the view.
  v->ListChoices(s);
  ASSERT_EQ(s.items.size(), 3u);
  EXPECT_EQ(s.items[2].data, i);

  std::int32_t kind = 0;
  // False starts again at the first series and true moves on to the next one. Past the last series
  // the result is null, and a further call with false begins anew.
  EXPECT_EQ(v->NextLevel(false, kind), y);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(v->NextLevel(true, kind), c);
  EXPECT_EQ(v->NextLevel(true, kind), nullptr);
  EXPECT_EQ(v->NextLevel(false, kind), y);

  // Freeing a variable takes its series and the reference with it.
  v->ReferenceVariable = c;
  ASSERT_TRUE(eng::FreeObject(c));
  // The variable is gone after FreeObject, so the fixture's pointer must not be left pointing at
  // it.
  c = nullptr;
  EXPECT_EQ(v->ReferenceVariable, nullptr);
  EXPECT_EQ(v->SeriesCount(), 1);
}

TEST_F(TimeViewTest, PointBuffersFollowNobs) {
  TGraphObjectX v;
  eng::ListObject* e = v.AddSeries(y);
  TPointBuffers* b = TGraphObjectX::PointBuffersOf(*e);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->PointY.size(), 41u);
  b->Fit(2000);
  // Both arrays have to grow together, again to one entry more than the number of periods asked
  // for.
  EXPECT_EQ(b->PointY.size(), 2001u);
  EXPECT_EQ(b->PointValid.size(), 2001u);
  b->Fit(10);  // never shrinks
  EXPECT_EQ(b->PointY.size(), 2001u);
}

}  // namespace

namespace {

TEST_F(TimeViewTest, TheSampleApplicationsViewsAreWrittenAsTheyWereRead) {
  // The sample brings its own variables, so the fixture's objects, lists and engine state are
  // cleared first. The members y, c and i must not be used after this.
  eng::FreeAllObjects();
  eng::Lists().Clear();
  eng::ResetEngineState();
  // Binary mode matters here: the records are compared with their CR LF line ends, and text mode
  // on Windows would translate those and stop at a \x1a byte.
  std::ifstream in(std::string(QX_SOURCE_DIR) + "/models/macro/macro.QX1", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string file = ss.str();
  ASSERT_EQ(eng::ReadModelBytes(file), "");
  const auto views = eng::ObjectsOfType(eng::ObjectType::TimeView);
  // Without this check an empty list would let the loop below pass without comparing anything.
  ASSERT_GE(views.size(), 2u);
  for (eng::BasicObject* v : views) {
    SCOPED_TRACE(v->ShortName);
    const std::string written = Written(*v);
    // Searching the whole file makes the order of the views irrelevant, while the match still
    // covers a complete record from its leading empty line and keyword onwards.
    EXPECT_NE(file.find(written), std::string::npos) << written;
  }
}

}  // namespace
