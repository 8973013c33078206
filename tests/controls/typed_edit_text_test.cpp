// Text routines of the typed edit.
#include <gtest/gtest.h>

#include "controls/typed_edit_text.h"

namespace qx {
namespace {

TEST(ExtEditText, ClassifyNumberText) {
  struct Case {
    const char* text;
    int kind;
  };
  const Case cases[] = {
      {"", 2},      {"-12", 0},   {"12", 0},   {"-", 0},     {"1,234.5", 1}, {"1.5", 1},
      {"1,23", 1},  {",123", 2},  {"1,,2", 2}, {"1F", 5},    {"abc", 5},     {"1e5", 5},
      {"FF-", 5},   {"1.2.3", 2}, {"--4", 2},  {"1-2-", 2},  {"xyz", 2},     {"1 2", 2},
      {"1.5E3", 2}, {"$12", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyNumberText(c.text), c.kind) << '"' << c.text << '"';
}

TEST(ExtEditText, TextToFloat) {
  struct Case {
    const char* text;
    int precision;
    double value;
  };
  const Case cases[] = {
      {"1,234.5", 0, 1234.5},
      {"1,50", 2, 1.5},  // a thousand separator where the decimal point belongs
      {"12,5", 2, 125},  // not at that place: only dropped
      {"-3.25", 4, -3.25},
      {"1e3", 0, 1000},
      {" 7 ", 0, 7},
      {"abc", 0, 0},
      {"", 2, 0},
      {"-", 0, 0},
      {"1.2.3", 0, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextToFloat(c.text, c.precision), c.value) << c.text;
}

TEST(ExtEditText, HexToInt) {
  EXPECT_EQ(HexToInt("FF"), 255);
  EXPECT_EQ(HexToInt("ff"), 255);
  EXPECT_EQ(HexToInt("1-0"), 256);  // "-" reads as 0 and still takes a place
  EXPECT_EQ(HexToInt("7FFFFFFF"), 0x7FFFFFFF);
  EXPECT_EQ(HexToInt("FFFFFFFF"), -1);
  EXPECT_EQ(HexToInt("100000001"), 1);  // the ninth digit from the end drops out
  EXPECT_EQ(HexToInt(""), 0);
  EXPECT_EQ(HexDigitValue('g'), 0);
  EXPECT_EQ(HexText(0), "0");
  EXPECT_EQ(HexText(0xABCu), "ABC");
}

TEST(ExtEditText, ProperNameCase) {
  struct Case {
    const char* text;
    const char* proper;
  };
  const Case cases[] = {
      {"o'neil-smith mcbride iii", "O'Neil-Smith McBride III"},
      {"ann mcbride ii", "Ann McBride II"},
      {"mcdonald", "McDonald"},
      {"MACDONALD", "Macdonald"},
      {"a mcb mcc", "A McB Mcc"},  // only the first " Mc" counts
      {"henry ii of x", "Henry Ii Of X"},  // Roman numerals only at the end
      {"st.john,jr", "St.John,Jr"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ProperNameCase(c.text), c.proper) << c.text;
}

TEST(ExtEditText, IntegerPartEnd) {
  EXPECT_EQ(IntegerPartEnd("123.4"), 4);
  EXPECT_EQ(IntegerPartEnd("1,234.5"), 5);
  EXPECT_EQ(IntegerPartEnd("123"), 4);
  EXPECT_EQ(IntegerPartEnd(".5"), 1);
  EXPECT_EQ(IntegerPartEnd(""), 1);
}

TEST(ExtEditText, DecimalsFull) {
  struct Case {
    const char* value;
    int caret, prefixLen, precision;
    bool full;
  };
  const Case cases[] = {
      {"0.0000", 6, 0, 4, true},  {"0.0000", 5, 0, 4, true},  {"0.0000", 2, 0, 4, true},
      {"0.0000", 1, 0, 4, false}, {"0.00", 4, 0, 4, false},   {"0.0000", 3, 1, 4, true},
      {"0.0000", 6, 0, 0, false}, {"10000", 5, 0, 4, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecimalsFull(c.value, c.caret, c.prefixLen, c.precision), c.full) << c.value << " @" << c.caret;
}

TEST(ExtEditText, ThousandSeparatorMisplaced) {
  struct Case {
    const char* value;
    int caret, prefixLen;
    bool misplaced;
  };
  const Case cases[] = {
      {"1234", 1, 0, false},    // no separator yet: anywhere
      {"1,234", 3, 0, true},    // next to the separator
      {"1,234", 4, 0, true},
      {"1,234", 5, 0, false},   // three digits away
      {"1,2345", 6, 0, true},   // four digits away
      {"1,234", 6, 1, false},  // the prefix does not count
      {"1,234,567", 9, 0, false},
      {"1,234,567", 8, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThousandSeparatorMisplaced(c.value, c.caret, c.prefixLen), c.misplaced)
        << c.value << " @" << c.caret;
}

}  // namespace
}  // namespace qx
