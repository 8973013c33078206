// Variables: the VARIABLE record, the compact VARIABLES block, the series and
// the cross-reference listings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "engine/name_tables.h"
#include "engine/object_registry.h"
#include "engine/periods.h"

namespace qx::engine::testing {
namespace {

std::string ReadFixture(const std::string& name) {
  // Binary mode keeps the line ends exactly as stored, which the byte comparisons below depend on.
  // A file that cannot be opened yields an empty string and no error, so callers should check for
  // that.
  std::ifstream in(std::string(QX_FIXTURES) + "/engine/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void ExpectFlat(const VariableObjectX& v, double value) {
  // Periods run from 1 to Nobs and slot 0 is not checked. Nobs must be set first: with 0 the loop
  // does nothing and the check passes without looking at a value.
  for (std::int32_t i = 1; i <= Nobs; ++i) {
    EXPECT_EQ(v.ValueAt(i), value) << v.ShortName << " at " << i;
    EXPECT_EQ(v.BaseValueAt(i), value) << v.ShortName << " at " << i;
    EXPECT_EQ(v.SecondValueAt(i), value) << v.ShortName << " at " << i;
  }
}

using VariableRecordTest = EngineTest;

TEST_F(VariableRecordTest, DefaultDataLineIs53Characters) {
  VariableObjectX v;
  // A new variable's colour index is 1, the first colour of the editor's grid.
  EXPECT_EQ(v.DataLine(), "       Black Data    6  2 -10.00  10.00   0.00   1.00");
  // The colour name is right-aligned in 12 characters, the kind, width and decimals take 13, and
  // the four numbers take 7 each: 12 + 13 + 28 = 53.
  EXPECT_EQ(v.DataLine().size(), 53u);
  EXPECT_EQ(v.HelpTopic, "VARS.TXT");
  EXPECT_EQ(v.TypeCode, ObjectType::Variable);
}

TEST_F(VariableRecordTest, RecordsRoundTripByteExactly) {
  Nobs = 6;
  const std::string text = ReadFixture("variables.qx");
  ASSERT_FALSE(text.empty());
  MemoryTextIn in(text);
  ScopedModelInput bind(in);
  while (!in.Eof()) {
    // This loop consumes the VARIABLE line itself, and TextIn then reads the record that follows
    // it. Other lines, such as the empty ones between records, are skipped.
    if (in.ReadLine() != "VARIABLE") continue;
    auto* v = new VariableObjectX();
    v->TextIn();
    EnterObject(v);
  }
  ASSERT_EQ(VariableCount, 5);

  auto* gdp = VariableTable[1];
  EXPECT_EQ(gdp->ShortName, "GDP");
  EXPECT_EQ(gdp->Description, "Y");
  EXPECT_EQ(gdp->ColorIndex, 0);
  ExpectFlat(*gdp, 0.0);
  auto* rate = VariableTable[2];
  EXPECT_EQ(rate->Kind, VariableKind::Error);
  EXPECT_EQ(rate->HelpTopic2, "The central bank's rate");
  EXPECT_EQ(rate->ColorIndex, ColorIndexOf("Blue"));
  EXPECT_EQ(std::tie(rate->Width, rate->Decimals), std::make_tuple(8, 3));
  ExpectFlat(*rate, 5.0);  // a Data or Error series starts at its mean
  auto* tax = VariableTable[3];
  EXPECT_EQ(tax->Kind, VariableKind::Constant);
  EXPECT_DOUBLE_EQ(tax->Value, 0.3);
  ExpectFlat(*tax, 0.3);  // a Constant at its value
  EXPECT_EQ(VariableTable[4]->Kind, VariableKind::String);

  MemoryTextOut out;
  ScopedModelOutput bindOut(out);
  // The table counts from 1 and keeps the order of entry, so writing it from front to back has to
  // reproduce the file byte for byte.
  for (int i = 1; i <= VariableCount; ++i) VariableTable[i]->TextOut();
  EXPECT_EQ(out.Text(), text);
}

TEST_F(VariableRecordTest, WrittenSeriesDoNotSurviveTheRecord) {
  Nobs = 3;
  VariableObjectX* v = AddVariable("v");
  v->Mean = 2.5;
  // Slot 0 is a filler, and 7, 8 and 9 belong to periods 1 to 3. The record carries the mean but
  // not the series, so the variable read back is flat at 2.5.
  v->Values = {0, 7, 8, 9};
  const std::string written = Written(*v);
  VariableObjectX* back = AddVariable("back");
  // ReadInto expects the text after the keyword line, so the leading empty line and VARIABLE are
  // cut off first.
  ReadInto(*back, written.substr(std::string("\r\nVARIABLE\r\n").size()));
  ExpectFlat(*back, 2.5);
}

TEST_F(VariableRecordTest, DataLinesWithMissingOrBadFields) {
  Nobs = 4;
  struct Case {
    const char* line;
    std::uint16_t colour;
    std::int32_t kind, width, decimals;
    double minimum, maximum, mean, sd, value;
  };
  // Each field falls back on its own: an unknown colour gives index 0, an unknown kind gives 0,
  // and a missing or unreadable width and decimals give 8 and 2. A kind is recognised from its
  // first letter, as "S" shows. The fifth number counts only for a Constant: Navy takes 7.25,
  // whereas the Teal Data line ignores its 9 and uses the mean of 0.5.
  const Case cases[] = {
      {"     Default Data ", 0, 0, 8, 2, 0, 0, 0, 0, 0},
      {"      Purple", 6, 0, 8, 2, 0, 0, 0, 0, 0},
      {"     Purple2 Data 6 2 1 2 3 4", 0, 0, 6, 2, 1, 2, 3, 4, 3},
      {"        Navy Constant   6  2 0 1 0.5 1 7.25", 5, 2, 6, 2, 0, 1, 0.5, 1, 7.25},
      {"        Teal Data 6 2 0 1 0.5 1 9", 7, 0, 6, 2, 0, 1, 0.5, 1, 9},
      {"        Teal S w d a b c d e", 7, 3, 8, 2, 0, 0, 0, 0, 0},
      {"       Green Xyz 3", 3, 0, 3, 2, 0, 0, 0, 0, 0},
      {"", 0, 0, 8, 2, 0, 0, 0, 0, 0},
      {"Red", 10, 0, 8, 2, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    VariableObjectX v;
    ReadInto(v, std::string("n\r\nh\r\n") + c.line + "\r\n");
    EXPECT_EQ(v.ColorIndex, c.colour);
    EXPECT_EQ(v.Kind, c.kind);
    EXPECT_EQ(v.Width, c.width);
    EXPECT_EQ(v.Decimals, c.decimals);
    EXPECT_EQ(std::make_tuple(v.Minimum, v.Maximum, v.Mean, v.StdDev, v.Value),
              std::make_tuple(c.minimum, c.maximum, c.mean, c.sd, c.value));
    ExpectFlat(v, c.value);
  }
  VariableObjectX unknown;
  ReadInto(unknown, "n\r\nh\r\n     Purple2 Data 6 2 1 2 3 4\r\n");
  // The unknown name is not kept. Index 0 is written back as "Default", so reading and writing
  // such a file changes that line.
  EXPECT_EQ(unknown.DataLine().substr(0, 12), "     Default");
}

TEST_F(VariableRecordTest, AbsurdFormatsFromAFileStayBounded) {
  VariableObjectX v;
  ReadInto(v, "n\r\nh\r\n     Default Data 2000000000 2000000000 1 2 3 4\r\n");
  EXPECT_EQ(v.Width, 2000000000);
  // The huge width is stored as read, and the bound applies only when text is formatted. Negative
  // decimals count as none there, so 1.5 is rounded to "2".
  EXPECT_LT(v.DataLine().size(), 2000u);
  ReadInto(v, "n\r\nh\r\n     Default Data -5 -7 1 2 3 4\r\n");
  EXPECT_EQ(v.FormatValue(1.5), "2");
}

TEST_F(VariableRecordTest, DeletedReferenceWritesNoRecord) {
  VariableObjectX v;
  v.ShortName = "reference deleted";
  EXPECT_EQ(Written(v), "");
}

TEST_F(VariableRecordTest, VariablesCreatedBeforeNobsGrowWithIt) {
  VariableObjectX* early = AddVariable("early");
  EXPECT_EQ(early->Values.size(), 1u);
  Nobs = 12;
  ReadInto(*early, "early\r\nh\r\n     Default Data 6 2 0 1 4 1\r\n");
  // The series holds Nobs + 1 slots: 1 while Nobs was still 0, and 13 after it became 12. Reading
  // the record is what brings the size up to date.
  EXPECT_EQ(early->Values.size(), 13u);
  ExpectFlat(*early, 4.0);
}

// ---- VARIABLES block --------------------------------------------------------------

using VariablesBlockTest = EngineTest;

TEST_F(VariablesBlockTest, DeclaresVariablesLineByLine) {
  Nobs = 3;
  MemoryTextIn in(ReadFixture("variables_block.qx"));
  ScopedModelInput bind(in);
  ReadVariablesBlock();
  // The empty line is consumed as part of the block, so the caller goes on directly with the line
  // after it.
  EXPECT_EQ(in.ReadLine(), "AFTER") << "the block ends at the empty line";

  ASSERT_EQ(VariableCount, 4);
  struct Expect {
    const char* name;
    const char* description;
    std::uint16_t colour;
    std::int32_t kind, width, decimals;
    double minimum, maximum, mean, sd;
  };
  const Expect expected[] = {
      {"GDP", "Gross product", 1, 0, 8, 2, 0, 100, 50, 5},
      {"C", "Consumption", 4, 1, 6, 1, 0, 80, 40, 4},
      {"K", "Capital", 15, 0, 8, 2, 0, 0, 0, 0},
      {"L", "Labour", 14, 0, 8, 2, 0, 0, 0, 0},
  };
  for (int i = 0; i < 4; ++i) {
    const Expect& e = expected[i];
    VariableObjectX* v = VariableTable[i + 1];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(v->ShortName, e.name);
    EXPECT_EQ(v->Description, e.description);
    EXPECT_EQ(v->ColorIndex, e.colour);
    EXPECT_EQ(v->Kind, e.kind);
    EXPECT_EQ(std::tie(v->Width, v->Decimals), std::make_tuple(e.width, e.decimals));
    EXPECT_EQ(std::make_tuple(v->Minimum, v->Maximum, v->Mean, v->StdDev),
              std::make_tuple(e.minimum, e.maximum, e.mean, e.sd));
    ExpectFlat(*v, e.mean);
  }
  // The block's colour index is kept as it is: "Blue" (1) is "Black" in the record.
  EXPECT_EQ(VariableTable[1]->DataLine().substr(0, 12), "       Black");

  // Both lines are refused for want of a name before a comma. They are logged and create no
  // variable, and the lines after them are still read.
  EXPECT_EQ(host.ErrorLogLines(),
            (std::vector<std::string>{"***** Unrecognized \"variable\" line: no comma here",
                                      "***** Unrecognized \"variable\" line: ,leading comma"}));
  EXPECT_NE(std::find(host.LogLines.begin(), host.LogLines.end(), ">GDP< new variable"), host.LogLines.end());
}

TEST_F(VariablesBlockTest, ABlockIsWrittenBackAsVariableRecords) {
  Nobs = 3;
  {
    // The inner scope ends the input binding before the output is bound. The expected text is a
    // separate fixture because the compact lines come back as full VARIABLE records.
    MemoryTextIn in(ReadFixture("variables_block.qx"));
    ScopedModelInput bind(in);
    ReadVariablesBlock();
  }
  MemoryTextOut out;
  ScopedModelOutput bind(out);
  for (int i = 1; i <= VariableCount; ++i) VariableTable[i]->TextOut();
  EXPECT_EQ(out.Text(), ReadFixture("variables_block_written.qx"));
}

TEST_F(VariablesBlockTest, EndsAtTheEndOfTheTextWithTheLastLineRead) {
  Nobs = 2;
  // The last line has neither a line end nor an empty line after it, so the reader must handle the
  // text it got before it reacts to the end of the input.
  MemoryTextIn in("A,a,Green Data 5 1 0 1 0.5 1\r\nB,b,Red Error 5 1 0 1 2 1");
  ScopedModelInput bind(in);
  ReadVariablesBlock();
  ASSERT_EQ(VariableCount, 2);
  EXPECT_EQ(VariableTable[2]->ShortName, "B");
  ExpectFlat(*VariableTable[2], 2.0);
}

TEST_F(VariablesBlockTest, AFullTableSkipsTheRestWithOneMessage) {
  Nobs = 1;
  // This leaves one free slot, which A takes. B's declaration runs over two lines; if the second
  // were not consumed along with the first, "b" would be taken for a new variable.
  VariableCount = kMaxVariables - 1;
  MemoryTextIn in("A,a,Green Data 5 1 0 1 0 1\r\nB,\r\nb,Red Data 5 1 0 1 0 1\r\nC,c,Red Data\r\n\r\nAFTER\r\n");
  ScopedModelInput bind(in);
  ReadVariablesBlock();
  EXPECT_EQ(VariableCount, kMaxVariables);
  EXPECT_EQ(VariableTable[kMaxVariables]->ShortName, "A");
  EXPECT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(FindObject("B", ObjectType::Variable), nullptr);
  EXPECT_EQ(FindObject("C", ObjectType::Variable), nullptr);
  EXPECT_EQ(in.ReadLine(), "AFTER") << "the continuation line of a skipped variable is still consumed";
}

// ---- listings ----------------------------------------------------------------------

// An equation whose member walk yields the variables of its tokens.
class FakeEquation : public TestObject {
 public:
  FakeEquation(const std::string& name, std::vector<BasicObject*> vars)
      : TestObject(ObjectType::Equation, name), vars_(std::move(vars)) {}
  // A false cont restarts the walk and a true one continues it. The position lives in the object,
  // so two walks over the same equation cannot overlap. A null result marks the end.
  BasicObject* NextLevel(bool cont, std::int32_t& kind) override {
    if (!cont) LevelCursor = 0;
    kind = 3;
    if (LevelCursor >= static_cast<int>(vars_.size())) return nullptr;
    return vars_[static_cast<std::size_t>(LevelCursor++)];
  }

 private:
  std::vector<BasicObject*> vars_;
};

class FakeSink : public ListSink {
 public:
  std::vector<std::tuple<std::string, int, BasicObject*>> Items;
  void Clear() override { Items.clear(); }
  void Add(const std::string& caption, int image, BasicObject* data) override {
    Items.emplace_back(caption, image, data);
  }
};

class FakeCanvas : public ListCanvas {
 public:
  std::vector<std::tuple<int, int, std::string>> Lines;
  int Clears = 0;
  void Clear() override { ++Clears; }
  // A fixed height makes the row positions predictable, whatever the text or font.
  int TextHeight(const std::string&) override { return 13; }
  void TextOut(int x, int y, const std::string& text) override { Lines.emplace_back(x, y, text); }
};

TEST_F(VariableRecordTest, ListingsNameEveryObjectThatUsesTheVariable) {
  VariableObjectX* x = AddVariable("x");
  VariableObjectX* y = AddVariable("y");
  // The variable x occurs twice here, but e1 may be listed only once. The second equation uses
  // only y and must not appear at all.
  auto* e1 = new FakeEquation("e1", {y, x, x});
  new FakeEquation("e2", {y});
  auto* e3 = new FakeEquation("e3", {x});
  auto* graph = new TestObject(ObjectType::TimeView, "graph");
  graph->VariablesNode = Lists().AddRoot("graph series", 6);
  Lists().AddObject(graph->VariablesNode, x);
  auto* xy = new TestObject(ObjectType::XYView, "xy");
  xy->VariablesNode = Lists().AddRoot("xy traces", 7);
  // An XY view keeps its variables one level deeper, below a trace, while the time view holds them
  // directly. The search must therefore descend into the traces to find x.
  ListNode* trace = Lists().AddChild(xy->VariablesNode, "trace", 7, std::make_unique<ListObject>());
  Lists().AddObject(trace, y);
  Lists().AddObject(trace, x);
  auto* otherXy = new TestObject(ObjectType::XYView, "other");
  otherXy->VariablesNode = Lists().AddRoot("other traces", 7);
  Lists().AddObject(Lists().AddChild(otherXy->VariablesNode, "t", 7), y);

  FakeSink sink;
  // This entry has to be gone afterwards, which shows that ListXref clears the sink before adding
  // to it.
  sink.Add("stale", 0, nullptr);
  x->ListXref(sink);
  using Item = std::tuple<std::string, int, BasicObject*>;
  EXPECT_EQ(sink.Items, (std::vector<Item>{{"e1", 3, e1}, {"e3", 3, e3}, {"graph", 6, graph}, {"xy", 7, xy}}));

  FakeCanvas canvas;
  x->List(canvas);
  EXPECT_EQ(canvas.Clears, 1);
  using Line = std::tuple<int, int, std::string>;
  // List draws only the equations and leaves out the views that ListXref includes. With rows of 13
  // the first name stands at 2 * 13 = 26 and the next at 39.
  EXPECT_EQ(canvas.Lines, (std::vector<Line>{{5, 26, "e1"}, {5, 39, "e3"}}));
}

}  // namespace
}  // namespace qx::engine::testing
