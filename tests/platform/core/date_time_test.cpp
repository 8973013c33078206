// Dates and times, the format settings, and the window-free grid cells.
#include "platform/core/date_time.h"

#include <gtest/gtest.h>

#include "platform/core/code_pages.h"
#include "platform/core/format_settings.h"
#include "platform/core/grid_cells.h"

using namespace qx;

TEST(DateTimeTest, EncodeAndDecode) {
  // Day 0 is 30 December 1899, and a date is the count of days from there.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2001, 3, 15), 36965);
  int y = 0, m = 0, d = 0;
  // The fraction .75 is 18:00 and does not change the day. Packing the parts into one number,
  // 20010315, lets a single comparison check all three.
  DecodeDate(36965.75, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20010315);
  DecodeDate(-1, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  // The leap year rule in full: 2001 is no leap year, 1900 is divisible by 100 but not by 400, and
  // 2000 is divisible by 400.
  EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
  int h = 0, n = 0, s = 0, ms = 0;
  DecodeTime(EncodeTime(13, 45, 30, 250), h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 134530250);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTimeTest, MonthAndYearStepsKeepTheDayInTheMonth) {
  // A day the target month lacks becomes that month's last day: 31 January gives 28 February, or
  // 29 in 2004.
  EXPECT_EQ(IncMonth(EncodeDate(2001, 1, 31), 1), EncodeDate(2001, 2, 28));
  EXPECT_EQ(IncMonth(EncodeDate(2004, 1, 31), 1), EncodeDate(2004, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2001, 3, 15), -3), EncodeDate(2000, 12, 15));
  // Eleven months on from March crosses into the next year, and the time of day, 0.25 or 06:00, is
  // carried along.
  EXPECT_EQ(IncMonth(EncodeDate(2001, 3, 15) + 0.25, 11), EncodeDate(2002, 2, 15) + 0.25);
  EXPECT_EQ(IncYear(EncodeDate(2024, 2, 29), 1), EncodeDate(2025, 2, 28));
  EXPECT_EQ(IncYear(EncodeDate(2024, 2, 29), 4), EncodeDate(2028, 2, 29));
}

TEST(DateTimeTest, TextsInTheOrderOfTheSettings) {
  FormatSettings us;
  FormatSettings de;
  de.DateSeparator = '.';
  // The "/" in the format stands for DateSeparator, so this prints 05.03.2001 with dots.
  de.ShortDateFormat = "dd/mm/yyyy";
  de.TimeSeparator = '.';
  const TDateTime d = EncodeDate(2001, 3, 5);
  EXPECT_EQ(DateToStr(d, us), "3/5/2001");
  EXPECT_EQ(DateToStr(d, de), "05.03.2001");
  TDateTime back = 0;
  ASSERT_TRUE(TryStrToDate("3/5/2001", back, us));
  EXPECT_EQ(back, d);
  // Blanks around the text are ignored, and the two-digit year 01 is read as 2001.
  ASSERT_TRUE(TryStrToDate(" 05.03.01 ", back, de));
  EXPECT_EQ(back, d);
  EXPECT_FALSE(TryStrToDate("31/31/2001", back, us));
  EXPECT_FALSE(TryStrToDate("x", back, us));
  // A date without a year takes the year from the clock, so the clock is fixed to 2010 here. The
  // empty function below removes it again; otherwise later tests in the same process would still
  // see 2010.
  SetDateTimeClock([] { return EncodeDate(2010, 7, 1); });
  ASSERT_TRUE(TryStrToDate("3/5", back, us));
  EXPECT_EQ(back, EncodeDate(2010, 3, 5));
  SetDateTimeClock({});
  EXPECT_EQ(TimeToStr(EncodeTime(9, 5, 0, 0), us), "09:05:00");
  EXPECT_EQ(TimeToStr(EncodeTime(9, 5, 0, 0), de), "09.05.00");
  // The long time format decides what shows.
  struct Case {
    const char* format;
    const char* text;
  } cases[] = {{"hh:nn", "09:05"},       {"h:n:s", "9:5:7"},
               {"hh.nn.ss", "09.05.07"}, {"hh:nn:ss.zzz", "09:05:07.042"},
               {"'at' h:nn", "at 9:05"}, {"\"h\" hh", "h 09"}};
  for (const Case& c : cases) {
    FormatSettings f;
    f.LongTimeFormat = c.format;
    // A single letter prints the bare number and a doubled one pads it: 9:5:7 against 09:05:07.
    // Text in either kind of quotes is copied as it stands, so the h inside "h" is not taken for
    // the hour.
    EXPECT_EQ(TimeToStr(EncodeTime(9, 5, 7, 42), f), c.text) << c.format;
  }
  ASSERT_TRUE(TryStrToTime("9:05", back, us));
  EXPECT_EQ(back, EncodeTime(9, 5, 0, 0));
  EXPECT_FALSE(TryStrToTime("25:00", back, us));
}

TEST(FormatSettingsTest, FromTheLocalesDateFormat) {
  struct Case {
    const char* c;
    char sep;
    const char* format;
  } cases[] = {{"%m/%d/%Y", '/', "mm/dd/yyyy"}, {"%d.%m.%Y", '.', "dd/mm/yyyy"}, {"%d/%m/%y", '/', "dd/mm/yy"},
               {"%Y-%m-%d", '-', "yyyy/mm/dd"}, {"%D", '/', "mm/dd/yy"},           {"garbage", '/', "m/d/yyyy"}};
  for (const Case& c : cases) {
    // The separator is stored apart from the order of the parts, so "%Y-%m-%d" gives '-' and
    // "yyyy/mm/dd". "%D" is shorthand for "%m/%d/%y", and a pattern that cannot be read gives
    // m/d/yyyy.
    const FormatSettings fs = FormatSettingsFromDateFormat(c.c);
    EXPECT_EQ(fs.DateSeparator, c.sep) << c.c;
    EXPECT_EQ(fs.ShortDateFormat, c.format) << c.c;
    // Numbers never follow the locale.
    EXPECT_EQ(fs.DecimalSeparator, '.');
    EXPECT_EQ(fs.ThousandSeparator, ',');
  }
  FormatSettings custom;
  custom.DateSeparator = '-';
  {
    ScopedFormatSettings hold(custom);
    EXPECT_EQ(CurrentFormatSettings().DateSeparator, '-');
  }
  EXPECT_NE(&CurrentFormatSettings(), nullptr);
}

TEST(GridCellsTest, SizeMovesAndObjects) {
  TGridCells cells(3, 2);
  for (int c = 0; c < 3; ++c) cells.SetCell(c, 0, std::string(1, static_cast<char>('a' + c)));
  int token = 0;
  cells.SetObject(0, 1, &token);
  // The column is taken out and put in at the new index, not swapped: a b c becomes b c a. Its
  // objects travel with its texts.
  cells.MoveColumn(0, 2);
  EXPECT_EQ(cells.Cell(0, 0), "b");
  EXPECT_EQ(cells.Cell(2, 0), "a");
  EXPECT_EQ(cells.Object(2, 1), &token);
  cells.MoveColumn(2, 0);
  EXPECT_EQ(cells.Cell(0, 0), "a");
  cells.MoveRow(0, 1);
  EXPECT_EQ(cells.Cell(0, 1), "a");
  cells.MoveRow(5, 0);  // out of range: nothing
  cells.SetSize(1, 1);
  EXPECT_EQ(cells.ColCount(), 1);
  EXPECT_EQ(cells.Cell(2, 0), "");
  // Negative sizes count as 0. Writing to a cell outside the grid then does nothing, and reading
  // one gives an empty text.
  cells.SetSize(-1, -1);
  EXPECT_EQ(cells.RowCount(), 0);
  cells.SetCell(0, 0, "x");
  EXPECT_EQ(cells.Cell(0, 0), "");
}

TEST(CodePagesTest, OemTextKeepsItsLength) {
  // Each byte is mapped to one byte: 0x82 is e with an acute accent in the OEM page and 0xE9 in
  // 1252. A character without a counterpart becomes "?".
  EXPECT_EQ(OemToAnsi("caf\x82"), "caf\xe9");
  EXPECT_EQ(OemToAnsi("\xc4\xc4"), "??");  // box drawing has no 1252 form
  EXPECT_EQ(OemToAnsi(""), "");
}
