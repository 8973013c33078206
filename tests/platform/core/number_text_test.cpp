/*
 * Pins down, character by character, how numbers become text and how text becomes numbers. The
 * writing side covers fixed decimals, general and shortest forms and thousands groups; the reading
 * side covers strict conversions, ones that report a bad position and ones that stop after a
 * leading number. A round trip from FixedText through StrToFloat ties the two sides together. The
 * last test repeats some of the calls under a comma locale and must put the process-wide settings
 * back, since later tests in the same process share them.
 */
#include "platform/core/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>

namespace qx {
namespace {

// One row for FixedText: width is a minimum filled with blanks on the left, decimals the exact
// count of digits after the point.
struct FixedCase {
  double value;
  int width;
  int decimals;
  const char* text;
};

TEST(FixedText, RoundsExactTiesAwayFromZeroAndAlignsRight) {
  // Scaling in double arithmetic would not pass these rows: 0.155 * 100 comes out as exactly 15.5
  // and would round up to 0.16, while the stored value lies just below the tie and must give 0.15.
  // Padding follows rounding, so 999.5 in width 6 first carries to 1000 and then gets two blanks.
  const FixedCase cases[] = {
      // Exact binary ties go away from zero.
      {2.5, 0, 0, "3"},
      {-2.5, 0, 0, "-3"},
      {0.5, 0, 0, "1"},
      {1.5, 0, 0, "2"},
      {0.125, 0, 2, "0.13"},
      {-0.125, 0, 2, "-0.13"},
      {0.375, 0, 2, "0.38"},
      // Not ties in binary: decided by the exact value of the double.
      {0.145, 0, 2, "0.14"},   // 0.14499999999999999...
      {1.005, 0, 2, "1.00"},   // 1.00499999999999989...
      {2.675, 0, 2, "2.67"},   // 2.67499999999999982...
      {0.155, 0, 2, "0.15"},   // 0.15499999999999999888...
      {0.035, 0, 2, "0.04"},   // 0.03500000000000000333...
      // Carries through nines.
      {9.995, 0, 2, "9.99"},   // 9.9949999999999992...
      {9.9951, 0, 2, "10.00"},
      {999.5, 6, 0, "  1000"},
      // Width, padding and growth.
      {3.14159, 10, 4, "    3.1416"},
      {123456.789, 5, 2, "123456.79"},
      {-1.5, 1, 1, "-1.5"},
      {42, 10, 6, " 42.000000"},
      {0.001, 0, 6, "0.001000"},
      // Very large and very small values.
      {1e20, 0, 0, "100000000000000000000"},
      {1e-20, 8, 4, "  0.0000"},
      {123456789012345678.0, 0, 1, "123456789012345680.0"},
      {std::numeric_limits<double>::denorm_min(), 0, 3, "0.000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FixedText(c.value, c.width, c.decimals), c.text) << c.value << ":" << c.width << ":" << c.decimals;
}

// The sign depends on the rounded digits, not on the value: -0.001 at two decimals has only zeros
// left, so the minus goes and the width of 6 is filled with two blanks.
TEST(FixedText, NegativeZeroAndValuesRoundingToZeroHaveNoMinus) {
  EXPECT_EQ(FixedText(-0.0, 0, 2), "0.00");
  EXPECT_EQ(FixedText(-0.001, 6, 2), "  0.00");
  EXPECT_EQ(FixedText(-0.4, 0, 0), "0");
  EXPECT_EQ(FixedText(-0.005, 0, 2), "-0.01");  // -0.005000000000000000104...
}

// The words keep the width but take no decimals: Nan in width 4 gets one blank.
TEST(FixedText, NonFiniteValues) {
  EXPECT_EQ(FixedText(std::numeric_limits<double>::infinity(), 6, 2), "   Inf");
  EXPECT_EQ(FixedText(-std::numeric_limits<double>::infinity(), 0, 2), "-Inf");
  EXPECT_EQ(FixedText(std::nan(""), 4, 2), " Nan");
}

TEST(FixedText, WholeRangeRoundTripsAtFullPrecision) {
  // 17 significant digits always give the same double back.
  const double values[] = {1.0 / 3, 2.0 / 3, 1e-7 + 1e-9, 6.02214076e23 / 1e20, 1234.5678};
  for (double v : values) {
    // Thirty decimals are enough for the smallest value too: 1.01e-7 has its first digit at the
    // seventh decimal, which leaves 24 significant digits.
    const std::string t = FixedText(v, 0, 30);
    EXPECT_EQ(StrToFloat(t), v) << t;
  }
}

TEST(IntText, RightAlignedAndGrows) {
  EXPECT_EQ(IntText(42, 5), "   42");
  EXPECT_EQ(IntText(-42, 2), "-42");
  // The smallest 64-bit value has no positive counterpart in its own type, so its digits cannot be
  // had by simply negating it.
  EXPECT_EQ(IntText(std::numeric_limits<std::int64_t>::min(), 0), "-9223372036854775808");
  EXPECT_EQ(IntText(1, 2000000000).size(), 4096u);  // absurd widths from a file stay bounded
}

TEST(FloatToStr, FifteenSignificantDigitsGeneralFormat) {
  // Plain notation holds from 0.0001 up to values below 1E15; outside that range the exponent form
  // is used. The choice follows the rounding to 15 digits, and trailing zeros are dropped: 0.1 +
  // 0.2 is stored as 0.30000000000000004 and comes out as 0.3.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {100, "100"},
      {-12.5, "-12.5"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {1e-5, "1E-5"},
      {0.0001, "0.0001"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      {999999999999999.9, "1E15"},  // rounds up into the next decade
      {-2.5e-300, "-2.5E-300"},
      {0.1 + 0.2, "0.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  // FloatToStr writes these in capitals, unlike FixedText with Inf and Nan.
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
}

TEST(OtherNumberTexts, ShortestGeneralAndThousands) {
  EXPECT_EQ(ShortestText(0.1), "0.1");
  // ShortestText spends as many digits as it takes to tell this double from its neighbours, so the
  // sum does not collapse to 0.3 as it does in FloatToStr.
  EXPECT_EQ(ShortestText(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(ShortestText(1e20), "1e+20");
  EXPECT_EQ(GeneralText(3.14159), "3.142");
  // Format with %.4g gives 1.235E4 for the same number, so the two are not interchangeable.
  EXPECT_EQ(GeneralText(12345.0), "1.234e+04");  // an exact tie: to even, as printf
  EXPECT_EQ(GeneralText(123456.0), "1.235e+05");
  EXPECT_EQ(GeneralText(0.0001), "0.0001");
  EXPECT_EQ(GeneralText(100.0), "100");
  EXPECT_EQ(NumberText(1234567.891), "1,234,567.89");
  EXPECT_EQ(NumberText(-1234.5), "-1,234.50");
  // Grouping works on the rounded digits: 999.999 becomes 1000.00 first, and only then needs a
  // comma.
  EXPECT_EQ(NumberText(999.999), "1,000.00");
  EXPECT_EQ(NumberText(123.0), "123.00");
  EXPECT_EQ(NumberText(-0.001), "0.00");
  EXPECT_EQ(NumberText(1234567.0, 0), "1,234,567");
}

TEST(Parsing, StrictIntegers) {
  // Leading blanks and tabs are skipped, a trailing blank is refused. A $ after the optional sign
  // starts hexadecimal, which may fill all 32 bits: $FFFFFFFF is -1, though decimal 2147483648 is
  // out of range.
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},
      {"123", true, 123},
      {"-45", true, -45},
      {"+7", true, 7},
      {"  12", true, 12},
      {"\t12", true, 12},
      {"$FF", true, 255},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<int>::min()},
      {"2147483648", false, 0},
      {"12 ", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"1.0", false, 0},
      {"12a", false, 0},
      {"1e3", false, 0},
      {"$", false, 0},
      {"$1FFFFFFFF", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -99, so an untouched target can be told from a written one.
    int v = -99;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
      EXPECT_EQ(v, -99) << "failed conversion must leave the target alone: " << c.text;
      EXPECT_EQ(StrToIntDef(c.text, 5), 5);
      EXPECT_FALSE(IsValidInteger(c.text));
    }
  }
  EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  // One more than the largest 64-bit value, so the default comes back.
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
}

TEST(Parsing, StrictRealsAndErrorText) {
  // Unlike the integers, reals may end in a blank. A value too small for a double becomes 0 and is
  // accepted, one too large is refused; 0.000e999 passes because its digits are all zero, whatever
  // the exponent.
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1", true, 1},
      {"-2.5", true, -2.5},
      {"+.5", true, 0.5},
      {"5.", true, 5},
      {" 1e3 ", true, 1000},
      {"1E-2", true, 0.01},
      {"0.1", true, 0.1},
      {"1e-400", true, 0},
      {"0.000e999", true, 0},
      {"1e400", false, 0},
      {"1,5", false, 0},
      {".", false, 0},
      {"e5", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"0x10", false, 0},
      {"1 2", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    double v = -99;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(StrToFloatDef(c.text, 7.5), 7.5) << c.text;
    }
    EXPECT_EQ(IsValidReal(c.text), c.ok) << c.text;
  }
  try {
    StrToFloat("abc");
    // FAIL leaves the test at once, so the integer half below is then not run.
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
  }
  try {
    StrToInt("4x");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'4x' is not a valid integer value");
  }
}

TEST(Parsing, ValReportsTheFirstBadPosition) {
  // The code is 0 for success, else a position counted from 1. Text that ends too early reports
  // the place just past its end, as "-" gives 2. For 99999999999 it is 10: nine digits still fit
  // an int, the tenth does not.
  const struct {
    const char* text;
    int code;
  } intCases[] = {{"12", 0}, {"  12", 0}, {"12a", 3}, {"a", 1}, {"", 1}, {"  ", 3},
                  {"-", 2}, {"12 ", 3}, {"99999999999", 10}};
  for (const auto& c : intCases) {
    int v = 1;
    EXPECT_EQ(ValInt(c.text, v), c.code) << '"' << c.text << '"';
    if (c.code != 0) {
      // A failure sets the target to 0, where TryStrToInt leaves it alone; starting from 1 makes
      // the difference visible.
      EXPECT_EQ(v, 0);
    }
  }
  const struct {
    const char* text;
    int code;
  } realCases[] = {{"1.5", 0}, {" 2e3", 0}, {"1.5x", 4}, {"x", 1}, {"", 1}, {"1e", 3},
                   {"1.5 ", 4}, {"--1", 2}};
  // The trailing blank that TryStrToFloat accepts is an error here, at position 4 of "1.5 ".
  for (const auto& c : realCases) {
    double v = 1;
    EXPECT_EQ(ValReal(c.text, v), c.code) << '"' << c.text << '"';
  }
}

TEST(Parsing, LeadingIntegerOfALine) {
  int v = -1;
  std::string_view rest;
  ASSERT_TRUE(ReadLeadingInt("  42 VARIABLE", v, rest));
  EXPECT_EQ(v, 42);
  EXPECT_EQ(rest, " VARIABLE");
  ASSERT_TRUE(ReadLeadingInt("\t-7", v));
  EXPECT_EQ(v, -7);
  // Letters right after the digits just end the number, where TryStrToInt refuses "12a".
  ASSERT_TRUE(ReadLeadingInt("12abc", v));
  EXPECT_EQ(v, 12);
  v = 5;
  EXPECT_FALSE(ReadLeadingInt("", v));
  EXPECT_FALSE(ReadLeadingInt("  x1", v));
  EXPECT_FALSE(ReadLeadingInt("-", v));
  EXPECT_FALSE(ReadLeadingInt("99999999999", v));
  EXPECT_EQ(v, 5);
  double d = 0;
  ASSERT_TRUE(ReadLeadingReal(" 1.25e1 rest", d, rest));
  EXPECT_EQ(d, 12.5);
  EXPECT_EQ(rest, " rest");
}

// A number punctuation with a decimal comma and grouping, for the C++ side.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character's value is the group size, so this is the number 3 and not the digit '3'.
  std::string do_grouping() const override { return "\3"; }
};

// The user's locale must never leak into number text. Qt sets the C locale
// from the environment at start, so try a comma locale if one is installed,
// and always set a comma facet as the global C++ locale.
TEST(NumberTextLocale, IndependentOfProcessLocale) {
  // Copied into a string because later setlocale calls may overwrite the text the pointer leads
  // to.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // The locale owns the new facet and deletes it. A locale combined this way has no name, so
  // making it global leaves the C locale as it was; the loop below changes that one.
  const std::locale oldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"};
  for (const char* name : candidates)
    if (std::setlocale(LC_ALL, name)) break;
  EXPECT_EQ(FixedText(1234.5, 10, 2), "   1234.50");
  EXPECT_EQ(FloatToStr(0.25), "0.25");
  EXPECT_EQ(ShortestText(0.25), "0.25");
  EXPECT_EQ(GeneralText(2.5), "2.5");
  EXPECT_EQ(NumberText(1234.5), "1,234.50");
  // A stream that followed the global locale would write 1.234.567 here.
  EXPECT_EQ(IntText(1234567, 0), "1234567");
  EXPECT_EQ(StrToFloat("2.5"), 2.5);
  EXPECT_FALSE(IsValidReal("2,5"));
  // Setting a named C++ locale also sets the C locale, so the saved C name is put back last.
  std::locale::global(oldGlobal);
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace qx
