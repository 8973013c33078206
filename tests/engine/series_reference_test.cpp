// Series references: parse, format and evaluate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/periods.h"
#include "engine/series_reference.h"
#include "engine_fixture.h"

namespace qx::engine::testing {
namespace {

// Checks the path from the text of a series reference to a displayed value. ParseSeriesRef turns
// text into a variable, a lag and transform codes, FormatSeriesRef turns these back into text, and
// EvalSeriesRef applies them to one observation and gives a number with its display text. The
// tests share the fixture's variable X, whose five observations are refilled before each test.
// Expected results are worked out by hand from those numbers, so changing a value in SetUp changes
// what the tables must say.
class SeriesRefTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Nobs = 5;
    x = AddVariable("X");
    // Width 8 with 3 decimals gives the padded texts in the evaluation table, such as three spaces
    // and 2.000.
    x->Width = 8;
    x->Decimals = 3;
    // Observation 3 is 0 so that log and reciprocal fail, 4 is -1 so that the square root fails,
    // and 5 is 0.5 so that logit gives exactly 0. The base value 0 at observation 4 makes the
    // division by base fail.
    const double work[] = {0, 2, 4, 0, -1, 0.5};
    const double base[] = {0, 1, 2, 2, 0, 0.25};
    // Slot 0 lies before the sample, which runs from 1 to Nobs; evaluating observation 0 must give
    // stars although the slot holds a number.
    for (int i = 0; i <= 5; ++i) {
      x->Values[i] = work[i];
      x->BaseValues[i] = base[i];
    }
  }
  VariableObjectX* x = nullptr;
};

TEST_F(SeriesRefTest, ParsesReferences) {
  VariableObjectX* odd = AddVariable("A-#B");
  auto* eq = new TestObject(ObjectType::Equation, "E");
  (void)eq;
  struct Case {
    const char* text;
    bool found;
    VariableObjectX* variable;
    std::int32_t time, lag, base;
    bool selected;
  };
  // Names are case-sensitive, so "x" does not find X. After the comma only "*" selects; another
  // suffix is dropped and the reference is still found.
  const Case cases[] = {
      {"d:X[-1],*", true, x, 1, -1, 0, true},
      {"%:X", true, x, 2, 0, 0, false},
      {"X-#", true, x, 0, 0, 1, false},
      {"X[-2]-#", true, x, 0, -2, 1, false},
      {"  X,*  ", true, x, 0, 0, 0, true},
      {"X,x", true, x, 0, 0, 0, false},
      {"A-#B", true, odd, 0, 0, 0, false},  // "-#" not at the end: part of the name
      {"X[2", false, nullptr, 0, 0, 0, false},
      {"X[x]", false, nullptr, 0, 0, 0, false},
      {"log(X)", false, nullptr, 0, 0, 0, false},
      {"(X-#)/#", false, nullptr, 0, 0, 0, false},
      {"x", false, nullptr, 0, 0, 0, false},
      {"E", false, nullptr, 0, 0, 0, false},  // an equation is not a series
      {"", false, nullptr, 0, 0, 0, false},
      {",*", false, nullptr, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SeriesRef r = ParseSeriesRef(c.text);
    EXPECT_EQ(r.Found, c.found);
    EXPECT_EQ(r.Variable, c.variable);
    // Parsing never yields a scale transform here: "log(X)" is refused as a whole.
    EXPECT_EQ(r.ScaleTransform, 0);
    if (!c.found) continue;
    EXPECT_EQ(r.TimeTransform, c.time);
    EXPECT_EQ(r.Lag, c.lag);
    EXPECT_EQ(r.BaseTransform, c.base);
    EXPECT_EQ(r.Selected, c.selected);
  }
}

TEST_F(SeriesRefTest, FormatsReferencesAndParsedOnesComeBackUnchanged) {
  struct Case {
    std::int32_t time, scale, lag, base;
    bool selected;
    const char* text;
  };
  // The text is built from the inside out: lag, scale function, time prefix, base comparison, then
  // the selection mark. Scale 3 adds no function, so with lag 2 the result is just "y[2]".
  const Case cases[] = {
      {0, 0, 0, 0, false, "y"},
      {0, 3, 2, 0, false, "y[2]"},
      {1, 5, -1, 1, true, "d:log(y[-1])-#,*"},
      {2, 6, 0, 2, false, "(%:1/y-#)/#"},
      {0, 1, 0, 0, false, "exp(y)"},
      {0, 2, 0, 0, false, "sqr(y)"},
      {0, 4, 0, 0, false, "sqrt(y)"},
      {0, 7, 0, 0, false, "logit(y)"},
      {0, 8, 0, 0, false, "ilogit(y)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatSeriesRef("y", c.time, c.scale, c.lag, c.base, c.selected), c.text);

  // Only spellings that the formatter itself produces can come back unchanged; the padded "  X,*
  // " parses too but would return without its spaces.
  for (const char* text : {"d:X[-1],*", "%:X-#", "X[3]", "X,*", "X"}) {
    SeriesRef r = ParseSeriesRef(text);
    // A failed parse leaves Variable null, so the test must stop before ShortName is read.
    ASSERT_TRUE(r.Found) << text;
    EXPECT_EQ(FormatSeriesRef(r.Variable->ShortName, r.TimeTransform, r.ScaleTransform, r.Lag,
                              r.BaseTransform, r.Selected),
              text);
  }
}

TEST_F(SeriesRefTest, EvaluatesWithTransformsLagsAndErrors) {
  struct Case {
    std::int32_t obs, time, scale, lag, base;
    double value;
    const char* text;  // nullptr: the value in the variable's format
  };
  const double ln4 = std::log(4.0);
  // Stars mean the lagged observation is outside 1 to 5, dashes that a time transform has no
  // earlier observation, and ERROR that the arithmetic fails; Value is 0 in all three. Scale 2
  // squares the base as well, 4*4 - 2*2 = 12, while scale 6 leaves it alone, 1/4 - 2.
  const Case cases[] = {
      {1, 0, 0, 0, 0, 2, "   2.000"},
      {3, 0, 0, -1, 0, 4, nullptr},
      {0, 0, 0, 0, 0, 0, "*****"},
      {6, 0, 0, 0, 0, 0, "*****"},
      {1, 0, 0, -1, 0, 0, "*****"},          // lag before the sample
      {5, 0, 0, 1, 0, 0, "*****"},           // lag past the sample
      {3, 0, 0, 2147483647, 0, 0, "*****"},  // no overflow
      {1, 1, 0, 0, 0, 0, "-----"},
      {2, 1, 0, -1, 0, 0, "-----"},
      {2, 1, 0, 0, 0, 2, nullptr},           // 4 - 2
      {2, 2, 0, 0, 0, 1, nullptr},           // (4 - 2) / 2
      {3, 1, 0, 0, 0, -4, "  -4.000"},
      {4, 2, 0, 0, 0, 0, "ERROR"},           // previous value 0
      {2, 0, 5, 0, 0, ln4, "   1.386"},
      {3, 0, 5, 0, 0, 0, "ERROR"},           // log 0
      {4, 0, 4, 0, 0, 0, "ERROR"},           // sqrt of -1
      {3, 0, 6, 0, 0, 0, "ERROR"},           // 1/0
      {5, 0, 7, 0, 0, 0, "   0.000"},        // logit 0.5
      {1, 0, 7, 0, 0, 0, "ERROR"},           // logit of 2
      {1, 0, 8, 0, 0, std::exp(2.0) / (std::exp(2.0) + 1), "   0.881"},
      {2, 1, 6, 0, 0, 0.25 - 2, nullptr},    // the previous value enters untransformed
      {2, 0, 0, 0, 1, 2, nullptr},           // 4 - base 2
      {2, 0, 0, 0, 2, 1, nullptr},           // (4 - 2) / 2
      {4, 0, 0, 0, 2, 0, "ERROR"},           // base 0
      {2, 1, 0, 0, 1, 1, nullptr},           // (4 - 2) - (2 - 1)
      {2, 2, 0, 0, 2, 0, nullptr},           // ((4-2)/2 - (2-1)/1) / 1
      {2, 0, 2, 0, 1, 12, nullptr},          // 16 - 4
      {2, 0, 6, 0, 1, 0.25 - 2, nullptr},    // the base enters untransformed
      {4, 2, 0, 0, 1, 0, "ERROR"},           // the time transform's error wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.obs << " " << c.time << " " << c.scale << " " << c.lag << " " << c.base);
    SeriesValue v = EvalSeriesRef(x, c.obs, c.time, c.scale, c.lag, c.base);
    EXPECT_NEAR(v.Value, c.value, 1e-12);
    EXPECT_EQ(v.Text, c.text != nullptr ? std::string(c.text) : x->FormatValue(c.value));
  }
}

TEST_F(SeriesRefTest, StringVariablesGiveTheirText) {
  VariableObjectX* s = AddVariable("S");
  s->Kind = VariableKind::String;
  s->SetStringValue(2, "abcdefghij");
  // Time, scale and base transforms are all requested, yet the string comes back as text with a
  // Value of 0.
  SeriesValue v = EvalSeriesRef(s, 2, 1, 5, 0, 2);
  EXPECT_EQ(v.Text, "abcdefg") << "kept to 7 characters";
  EXPECT_EQ(v.Value, 0.0);
  EXPECT_EQ(EvalSeriesRef(s, 9, 0, 0, 0, 0).Text, "*****");
  // The period checks still apply to strings: a time transform at observation 1 would need
  // observation 0.
  EXPECT_EQ(EvalSeriesRef(s, 1, 1, 0, 0, 0).Text, "-----");
  EXPECT_EQ(EvalSeriesRef(nullptr, 1, 0, 0, 0, 0).Text, "ERROR");
}

}  // namespace
}  // namespace qx::engine::testing
