// The grid's text, number and date routines.
#include "grid/grid_utilities.h"

#include <gtest/gtest.h>

#include "platform/core/number_text.h"

namespace qx::grid {
namespace {

// Feeds fixed inputs to the grid's helper functions and checks the results, edge cases above all.
// Number and date cases take a FormatSettings, either the default or a German one with comma
// decimals and day-first dates, and the two can class the same text differently. Several functions
// edit their string in place, so each such call starts from a newly set string.
FormatSettings English() { return FormatSettings{}; }

FormatSettings German() {
  FormatSettings fs;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.DateSeparator = '.';
  fs.ShortDateFormat = "dd/mm/yyyy";
  return fs;
}

TEST(GridTextTest, CellReferencesAndRectangles) {
  TGridCoord p{7, 7};
  EXPECT_TRUE(ParseCellRef("R12C3", p));
  // The coordinate is column first, the text row first: R12C3 gives {3, 12}.
  EXPECT_EQ(p, (TGridCoord{3, 12}));
  EXPECT_TRUE(ParseCellRef("r1c22", p));
  EXPECT_EQ(p, (TGridCoord{22, 1}));
  for (const char* bad : {"R1C", "RC12", "X1C2", "R1X2", "R1C2X", "R12"}) {
    TGridCoord q{7, 7};
    EXPECT_FALSE(ParseCellRef(bad, q)) << bad;
    EXPECT_EQ(q, (TGridCoord{7, 7})) << bad;
  }
  // Corners are left, top, right, bottom, and the edges count as inside: (3, 4) hits, (3, 5) lies
  // one row below.
  const TGridRect r{1, 2, 3, 4};
  EXPECT_TRUE(PointInGridRect(r, 1, 2));
  EXPECT_TRUE(PointInGridRect(r, 3, 4));
  EXPECT_FALSE(PointInGridRect(r, 0, 2));
  EXPECT_FALSE(PointInGridRect(r, 3, 5));
  EXPECT_EQ(FirstCharOf("xyz", "abzyx"), 'z');
  EXPECT_EQ(FirstCharOf("xyz", "abc"), '\0');
}

TEST(GridTextTest, LinksAndKinds) {
  EXPECT_TRUE(IsURL("see http://x.org"));
  EXPECT_TRUE(IsURL("mailto:a@b"));
  EXPECT_FALSE(IsURL("www.x.org"));
  std::string s = "http://x.org/a";
  StripURLProtocol(s);
  EXPECT_EQ(s, "x.org/a");
  s = "mailto:a@b";
  StripURLProtocol(s);
  EXPECT_EQ(s, "a@b");
  s = "plain";
  StripURLProtocol(s);
  EXPECT_EQ(s, "plain");

  // With html on, "a<Ib" is kind 1 without any closing tag; a lone "=" stays 0, while "=A1" gives
  // 3.
  struct Kind {
    const char* text;
    bool html;
    int kind;
  } kinds[] = {{"=", false, 0}, {"=A1", false, 3}, {"{\\rtf1}", false, 2}, {"<B>x</B>", true, 1},
               {"<B>x</B>", false, 0}, {"a<Ib", true, 1}, {"ab", true, 0}};
  for (const Kind& k : kinds) EXPECT_EQ(CellTextKind(k.text, k.html), k.kind) << k.text;
}

// Kind 0 includes an empty text and a lone minus; 1 needs separators that fit the settings.
// "12,345,678" is 1 in English, where commas group digits, but 2 in German, where the decimal
// comma cannot repeat.
TEST(GridTextTest, NumberKinds) {
  struct Case {
    const char* text;
    int english;
    int german;
  } cases[] = {
      {"", 0, 0},           {"-", 0, 0},        {"123", 0, 0},       {"-12", 0, 0},      {"1.5", 1, 1},
      {"1.2.3", 2, 2},      {"1,234", 1, 1},    {"1,234.5", 1, 1},   {",123", 2, 1},     {"1,2,3", 2, 2},
      {"12,345,678", 1, 2}, {"1-2-3", 2, 2},    {"abc", 2, 2},       {"1e5", 2, 2},      {"1,5", 1, 1},       {"12,5", 1, 1},       {"1,23,4", 1, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberKind(c.text, English()), c.english) << c.text;
    EXPECT_EQ(NumberKind(c.text, German()), c.german) << c.text;
  }
}

TEST(GridTextTest, NumericText) {
  EXPECT_EQ(ExtractNumericText("$ 1,234.50 USD", English()), "1234.50");
  // Decimals come out with a dot whatever the settings, and the grouping separator is dropped.
  EXPECT_EQ(ExtractNumericText("EUR 1.234,50", German()), "1234.50");
  EXPECT_EQ(ExtractNumericText("-12abc", English()), "-12");
  EXPECT_EQ(ExtractNumericText("x", English()), "");
  EXPECT_EQ(ExtractNumericText("", English()), "");
  EXPECT_EQ(ExtractNumericText("abc", English()), "");
}

TEST(GridTextTest, QuotingAndLines) {
  std::string t = "a\r\nb";
  QuoteMultiLine(t);
  EXPECT_EQ(t, "\"a\nb\"");
  std::string inner = "a\nb";
  LFToCRLF(inner);
  EXPECT_EQ(inner, "a\r\nb");
  // A CR already in front stays: CR LF becomes CR CR LF.
  std::string twice = "a\r\nb";
  LFToCRLF(twice);
  EXPECT_EQ(twice, "a\r\r\nb");
  std::string none = "a\rb";
  LFToCRLF(none);
  EXPECT_EQ(none, "a\rb");
  std::string tilde = "a~b";
  TildeToCRLF(tilde);
  EXPECT_EQ(tilde, "a\r\nb");
  // The input is a, backslash, n, b, backslash: the pair becomes one CR, and the backslash with no
  // n after it stays.
  EXPECT_EQ(BackslashNToCR("a\\nb\\"), "a\rb\\");

  struct Split {
    const char* text;
    bool multi;
    const char* line;
    const char* rest;
  } splits[] = {{"x\r\ny", false, "x", ""}, {"x\r\ny", true, "x", "y"}, {"x\ry\rz", true, "x", "y\rz"},
                {"xy", true, "xy", ""},     {"", true, "", ""}};
  for (const Split& s : splits) {
    // The preset "old" shows that even an empty text overwrites the line. With multi false,
    // whatever follows the first break is dropped.
    std::string text = s.text, line = "old";
    SplitFirstLine(text, s.multi, line);
    EXPECT_EQ(line, s.line) << s.text;
    EXPECT_EQ(text, s.rest) << s.text;
  }
  EXPECT_EQ(LineCount("a\rb\rc", true), 3);
  EXPECT_EQ(LineCount("a\rb\rc", false), 1);

  EXPECT_EQ(CollapseQuotes('"', ""), "");
  EXPECT_EQ(CollapseQuotes('"', "abc"), "abc");
  EXPECT_EQ(CollapseQuotes('"', "\"a\"\"b\""), "\"a\"b\"");
  EXPECT_EQ(CollapseQuotes('"', "\"\"a"), "\"\"a");
  // Positions count from 1 and 0 means none: in "a,,b,c" the pair at 2 and 3 is passed over and 5
  // is found.
  EXPECT_EQ(SingleCharPos(',', "a,,b,c"), 5);
  EXPECT_EQ(SingleCharPos(',', ",a"), 1);
  EXPECT_EQ(SingleCharPos(',', ",,a"), 0);
  EXPECT_EQ(SingleCharPos(',', "a,"), 2);
  EXPECT_EQ(SingleCharPos(',', "abc"), 0);
  // A doubled separator is no separator.
  EXPECT_EQ(SingleCharCount(',', "a,b,,c,d"), 2);
  EXPECT_EQ(SingleCharCount(';', ""), 0);

  std::string pw = "secret";
  FillChars(pw, '*');
  EXPECT_EQ(pw, "******");
  std::string oem = "caf\x82 \xe1";  // e acute and sharp s in the old console page
  OemToAnsiText(oem);
  EXPECT_EQ(oem, "caf\xe9 \xdf");
}

TEST(GridTextTest, ProperNames) {
  EXPECT_EQ(ProperNameCase("mcdonald o'neil-smith"), "McDonald O'Neil-Smith");
  EXPECT_EQ(ProperNameCase("JOHN SMITH"), "John Smith");
  EXPECT_EQ(ProperNameCase("henry ii"), "Henry II");
  EXPECT_EQ(ProperNameCase("henry iii"), "Henry III");
  EXPECT_EQ(ProperNameCase("old mcgregor farm"), "Old McGregor Farm");
  // Guards the numeral rule: the leading "iv" of a longer word must not be capitalized as IV.
  EXPECT_EQ(ProperNameCase("ivan"), "Ivan");
  EXPECT_EQ(ProperNameCase(""), "");
}

TEST(GridDateTest, LocaleDates) {
  TDateTime d = 0;
  ASSERT_TRUE(LocaleStrToDate("3/15/2001", d, English()));
  EXPECT_EQ(d, EncodeDate(2001, 3, 15));
  ASSERT_TRUE(LocaleStrToDate("15.3.2001", d, German()));
  EXPECT_EQ(d, EncodeDate(2001, 3, 15));
  // A two-digit year stays a year of the first century.
  ASSERT_TRUE(LocaleStrToDate("1/2/3", d, English()));
  EXPECT_EQ(d, EncodeDate(3, 1, 2));
  // In turn: month 15, a day February lacks, day 0, two parts only, letters, empty text, year 0.
  for (const char* bad : {"15/3/2001", "2/31/2001", "1/0/2001", "1/2", "a/b/c", "", "1/2/0"}) {
    EXPECT_FALSE(LocaleStrToDate(bad, d, English())) << bad;
  }
}

TEST(GridDateTest, SortDates) {
  EXPECT_EQ(MDYStrToDate("1/2/03"), EncodeDate(2003, 1, 2));
  // The century turns between 25 and 26: 26 gives 1926, 25 gives 2025.
  EXPECT_EQ(DMYStrToDate("1.2.26"), EncodeDate(1926, 2, 1));
  EXPECT_EQ(DMYStrToDate("1-2-25"), EncodeDate(2025, 2, 1));
  // Four-digit years are shifted too, so such dates keep their order.
  EXPECT_EQ(MDYStrToDate("1/2/2001"), EncodeDate(3901, 1, 2));
  EXPECT_LT(MDYStrToDate("1/2/1999"), MDYStrToDate("1/2/2001"));
  // Text without three numeric parts gives 0, but three numbers that name no real day throw, so
  // callers meet two kinds of failure.
  EXPECT_EQ(MDYStrToDate("20010102"), 0);
  EXPECT_EQ(MDYStrToDate("a/b/c"), 0);
  EXPECT_EQ(MDYStrToDate("1/2"), 0);
  EXPECT_THROW(MDYStrToDate("2/30/01"), EConvertError);
  EXPECT_THROW(DMYStrToDate("31.4.99"), EConvertError);
}

TEST(GridDateTest, SeriesSteps) {
  const TDateTime d = EncodeDate(2001, 3, 15);
  // Month 3 + 11 = 14 wraps to February of the next year.
  EXPECT_EQ(NextDateInSeries(0, 11, 0, 0, d), EncodeDate(2002, 2, 15));
  EXPECT_EQ(NextDateInSeries(0, 1, 0, 0, d), EncodeDate(2001, 4, 15));
  EXPECT_EQ(NextDateInSeries(2, 0, 0, 0, d), EncodeDate(2003, 3, 15));
  EXPECT_EQ(NextDateInSeries(0, 0, 20, 0, d), EncodeDate(2001, 4, 4));
  // A nonzero fourth argument is a step in days and overrides the year and month steps.
  EXPECT_EQ(NextDateInSeries(1, 1, 0, 7.0, d), d + 7.0);
  // The day is not cut to the month's length: 31 April throws, and so does 29 February 2005.
  EXPECT_THROW(NextDateInSeries(0, 1, 0, 0, EncodeDate(2001, 3, 31)), EConvertError);
  EXPECT_THROW(NextDateInSeries(1, 0, 0, 0, EncodeDate(2004, 2, 29)), EConvertError);
}

TEST(GridTextTest, AnsiUpperCaseAndHelpers) {
  // In Windows-1252, 0xF7 is the division sign and has no upper case, while the capital of 0xFF
  // sits at 0x9F, not 0x20 lower as for 0xE9.
  EXPECT_EQ(AnsiUpperCase("ab\xe9\xf7\xff"), "AB\xc9\xf7\x9f");
  int p = 0;
  EXPECT_EQ(VarPos("c", "abc", p), 3);
  EXPECT_EQ(p, 3);
  EXPECT_EQ(LowCaseChar('Q'), 'q');
  EXPECT_EQ(LowCaseChar('\xc9'), '\xc9');
  EXPECT_EQ(Max(2, 3), 3);
  EXPECT_EQ(Min(2, 3), 2);
}

}  // namespace
}  // namespace qx::grid
