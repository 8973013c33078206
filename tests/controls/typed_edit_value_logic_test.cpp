// The typed edit's value logic without a window: the rules by value type,
// read straight from the functions the widget calls.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "controls/typed_edit_value.h"

namespace qx {
namespace {

TEST(ExtEditValueLogic, NormalizedTextAndItsNumberByType) {
  struct Case {
    TExtEditType type;
    int precision;
    const char* text;
    const char* shown;
    double value;
  };
  const Case cases[] = {
      {etNumeric, 0, "42", "42", 42},
      {etNumeric, 0, "4.2", "0", 0},  // not an integer text
      {etNumeric, 0, "", "", 0},
      {etFloat, 2, "3", "3.00", 3},
      {etFloat, 2, "1,234.5", "1234.50", 1234.5},
      {etFloat, 0, "abc", "0", 0},
      {etMoney, 2, "1234.5", "1,234.50", 1234.5},
      {etMoney, 2, "-", "0.00", 0},  // a lone sign is an integer text worth 0
      {etHex, 0, "ff", "FF", 255},
      {etHex, 0, "1.5", "0", 0},
      {etString, 2, "1.5x", "1.5x", 0},  // no number type: kept, no value
  };
  for (const Case& c : cases) {
    const std::string shown = NormalizedValueText(c.text, c.type, c.precision);
    EXPECT_EQ(shown, c.shown) << c.type << " \"" << c.text << '"';
    EXPECT_DOUBLE_EQ(ValueTextToFloat(shown, c.type, c.precision), c.value) << c.type << " \"" << c.text << '"';
  }
}

TEST(ExtEditValueLogic, NumbersToTextByType) {
  struct Case {
    TExtEditType type;
    int precision;
    double x;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {etNumeric, 0, 2.5, "3"},  // rounded, ties away from zero
      {etNumeric, 0, inf, "0"},
      {etFloat, 3, -1.25, "-1.250"},
      {etFloat, -1, 1e20, "100000000000000000000"},  // general format never turns scientific
      {etFloat, 2, inf, "0"},
      {etMoney, 0, 1234.5, "1234.5"},
      {etHex, 0, 255.9, "FF"},
      {etHex, 0, -1, "FFFFFFFFFFFFFFFF"},
  };
  for (const Case& c : cases) {
    std::string text;
    ASSERT_TRUE(FloatValueText(c.x, c.type, c.precision, text)) << c.type;
    EXPECT_EQ(text, c.text) << c.type << ' ' << c.x;
  }
  std::string text = "kept";
  EXPECT_FALSE(FloatValueText(1, etString, 0, text));
  EXPECT_FALSE(IntValueText(1, etRange, text));
  EXPECT_EQ(text, "kept");
  ASSERT_TRUE(IntValueText(-1, etHex, text));
  EXPECT_EQ(text, "FFFFFFFF");  // an integer keeps its 32 bits
}

TEST(ExtEditValueLogic, RegroupingRebuildsTheIntegerPartOnly) {
  struct Case {
    const char* value;
    bool group;
    const char* regrouped;
  };
  const Case cases[] = {
      {"", true, ""},
      {"0001234", true, "1,234"},
      {"-1234567.891", true, "-1,234,567.891"},
      {"1,2,3,4", false, "1234"},
      {"000", true, "0"},
      {"12345678901234567890", true, "12,345,678,901,234,567,890"},  // every digit kept
  };
  for (const Case& c : cases)
    EXPECT_EQ(RegroupedValue(c.value, etMoney, 3, c.group), c.regrouped) << '"' << c.value << '"';
}

TEST(ExtEditValueLogic, CharactersEachTypeAccepts) {
  struct Case {
    TExtEditType type;
    const char* accepted;
    const char* refused;
  };
  const Case cases[] = {
      {etNumeric, "0123456789-\b\t\r", ".,aA "},
      {etFloat, "09-.,\b", "aE;+ "},
      {etMoney, "09-.\b", ",aE;+ "},
      {etHex, "09aAfF-\b", "gG.x "},
      {etRange, "09,-;\b", ".a "},
      {etString, "aZ9.,- ", ""},
  };
  for (const Case& c : cases) {
    for (const char* p = c.accepted; *p; ++p)
      EXPECT_TRUE(TypeAcceptsChar(c.type, *p, false)) << c.type << " '" << *p << "'";
    for (const char* p = c.refused; *p; ++p)
      EXPECT_FALSE(TypeAcceptsChar(c.type, *p, false)) << c.type << " '" << *p << "'";
  }
  EXPECT_TRUE(TypeAcceptsChar(etNumeric, 'c', true)) << "Control characters reach an integer edit";
  EXPECT_FALSE(TypeAcceptsChar(etHex, 'g', true)) << "only an integer edit lets Control characters through";
  EXPECT_EQ(TypedCaseChar(etUppercase, 'q'), 'Q');
  EXPECT_EQ(TypedCaseChar(etLowerCase, 'Q'), 'q');
  EXPECT_EQ(TypedCaseChar(etString, 'q'), 'q');
  EXPECT_EQ(TypedCaseText(etMixedCase, "mcdonald iii"), "McDonald III");
}

TEST(ExtEditValueLogic, PrefixSuffixCaretAndSelection) {
  // "$ " + "12.50" + " USD": the value runs from window position 2 to 7.
  EXPECT_EQ(ValueOfWindowText("$ 12.50 USD", "$ ", " USD"), "12.50");
  EXPECT_EQ(ValueOfWindowText("12.50 USD", "$ ", " USD"), "12.50");  // prefix missing: nothing cut in front
  EXPECT_EQ(ValueOfWindowText("US", "", " USD"), "");

  int caret = 9;
  int sel = 0;
  EXPECT_TRUE(KeepBeforeSuffix(7, caret, sel));
  EXPECT_EQ(caret, 7);
  caret = 5;
  sel = 4;
  EXPECT_TRUE(KeepBeforeSuffix(7, caret, sel));
  EXPECT_EQ(sel, 2);
  EXPECT_FALSE(KeepBeforeSuffix(7, caret, sel));

  int start = 0;
  int length = 0;
  ValueSelection("http://example.org", 2, true, start, length);
  EXPECT_EQ(start, 9);
  EXPECT_EQ(length, 11);
  ValueSelection("http://example.org", 2, false, start, length);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(length, 18);
  EXPECT_TRUE(IsURLValue("a@b"));
  EXPECT_FALSE(IsURLValue("@b"));

  SelectedValueRange(5, 2, 1, 10, start, length);  // the selection clamped to the value
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 5);

  EXPECT_EQ(ValueAfterDelete("12.50", 2, 4, 0, true), "1.50");
  EXPECT_EQ(ValueAfterDelete("12.50", 2, 4, 0, false), "1250");
  EXPECT_EQ(ValueAfterDelete("12.50", 2, 3, 3, false), "10");
  EXPECT_EQ(ValueAfterDelete("12.50", 2, 7, 0, false), "12.50");

  int newCaret = 0;
  EXPECT_EQ(ToggledSign("12", 2, 3, newCaret), "-12");
  EXPECT_EQ(newCaret, 4);
  EXPECT_EQ(ToggledSign("-12", 2, 2, newCaret), "12");
  EXPECT_EQ(newCaret, 2);  // never into the prefix

  EXPECT_TRUE(RangeSeparatorFits("1-5", 3, 0));
  EXPECT_FALSE(RangeSeparatorFits("1-5", 2, 0));  // beside a separator
  EXPECT_FALSE(RangeSeparatorFits("p:15", 2, 2));  // at the start of the value
}

// The paste rule every road into the edit takes: the text goes in place of
// the selection, and the type decides whether the result may stand.
TEST(ExtEditValueLogic, PasteRuleByType) {
  struct Case {
    TExtEditType type;
    int precision;
    bool signedValue;
    const char* value;
    int start, end;
    const char* line;
    const char* result;  // nullptr: refused
  };
  const Case cases[] = {
      {etString, 0, false, "ab", 1, 1, "X", "aXb"},
      {etString, 0, false, "abc", 0, 2, "X", "Xc"},
      {etPassword, 0, false, "", 0, 0, "pw", "pw"},
      {etFloat, 4, true, "20.0000", 0, 0, "abc", nullptr},  // "abc20.0000" would read as 0
      {etFloat, 4, true, "20.0000", 0, 0, "5", "520.0000"},
      {etFloat, 4, true, "20", 2, 2, "5-", nullptr},  // a sign behind the digits reads as no number
      {etFloat, 4, true, "20", 0, 0, "-", "-20"},
      {etFloat, 4, false, "20", 0, 0, "-", nullptr},   // unsigned: no sign, as typing gives none
      {etFloat, 4, true, "1.5", 3, 3, ".5", nullptr},  // two decimal points
      {etFloat, 0, false, "", 0, 0, "1.5", nullptr},   // no decimals
      {etFloat, 0, false, "", 0, 0, "15", "15"},
      {etFloat, 2, false, "1.00", 0, 4, "2.5", "2.5"},
      {etMoney, 2, false, "", 0, 0, "1234567", "1234567"},
      {etMoney, 2, false, "", 0, 0, "12x", nullptr},
      {etNumeric, 0, false, "4", 1, 1, "2", "42"},
      {etNumeric, 0, false, "4", 1, 1, ".2", nullptr},
      {etNumeric, 0, true, "4", 1, 1, "-", nullptr},
      {etUppercase, 0, false, "A", 1, 1, "bc", "ABC"},
      {etLowerCase, 0, false, "a", 1, 1, "BC", "abc"},
      {etMixedCase, 0, false, "lee", 0, 0, "ann ", "Ann Lee"},
      {etRange, 0, false, "1-2", 3, 3, ",4", nullptr},
      {etHex, 0, false, "F", 1, 1, "F", nullptr},
      {etString, 0, false, "ab", 5, 9, "X", "abX"},  // positions clamped to the value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " + " + c.line + ", type " + std::to_string(c.type));
    std::string result = "unchanged";
    const bool taken = PastedValue(c.value, c.start, c.end, c.line, c.type, c.precision, c.signedValue, result);
    if (c.result == nullptr) {
      EXPECT_FALSE(taken);
      EXPECT_EQ(result, "unchanged");
    } else {
      EXPECT_TRUE(taken);
      EXPECT_EQ(result, c.result);
    }
  }
  EXPECT_EQ(PastedLine("ab\r\ncd"), "ab");
  EXPECT_EQ(PastedLine("ab\ncd"), "ab");
  EXPECT_EQ(PastedLine("\nx"), "");
}

// A question for a number takes, as OK is pressed, only an answer that
// reads as a number of its kind (blanks and well-placed thousand separators
// dropped), and says why it refuses any other.
TEST(ExtEditValueLogic, NumberAnswersTakenAndRefused) {
  struct Case {
    TNumberKind kind;
    const char* answer;
    const char* taken;  // nullptr: refused
  };
  const Case cases[] = {
      {TNumberKind::Real, "12.5", "12.5"},
      {TNumberKind::Real, " -3 ", "-3"},
      {TNumberKind::Real, "1,234.5", "1234.5"},
      {TNumberKind::Real, "-12,345,678", "-12345678"},
      {TNumberKind::Real, "", nullptr},
      {TNumberKind::Real, "-", nullptr},
      {TNumberKind::Real, ".", nullptr},
      {TNumberKind::Real, "1,5", nullptr},  // no group of three: not a number the user meant
      {TNumberKind::Real, ",500", nullptr},
      {TNumberKind::Real, "1.5,000", nullptr},
      {TNumberKind::Real, "5-", nullptr},
      {TNumberKind::Real, "x600", nullptr},
      {TNumberKind::Integer, "-1", "-1"},
      {TNumberKind::Integer, " 7", "7"},
      {TNumberKind::Integer, "2.5", nullptr},
      {TNumberKind::Integer, "-", nullptr},
      {TNumberKind::Integer, "", nullptr},
  };
  for (const Case& c : cases) {
    std::string answer = c.answer;
    const std::string refusal = NumberAnswerRefusal(c.kind, answer);
    if (c.taken) {
      EXPECT_EQ(refusal, "") << "\"" << c.answer << "\"";
      EXPECT_EQ(answer, c.taken) << "\"" << c.answer << "\"";
    } else {
      EXPECT_EQ(refusal, c.kind == TNumberKind::Integer ? "Please enter a whole number." : "Please enter a number.")
          << "\"" << c.answer << "\"";
      EXPECT_EQ(answer, c.answer) << "a refused answer stays as it was";
    }
  }
}

}  // namespace
}  // namespace qx
