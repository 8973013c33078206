// Free routines of the grid on texts, numbers and dates: cell references,
// URL tests, number kinds, clipboard quoting and line splitting, proper name
// case, the date readers and the date-series step, and the filter-condition
// language that decides which rows a filter keeps. None keeps state; the
// number and date rules follow the format settings in force. Positions are
// 1-based.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"
#include "platform/core/grid_cells.h"

namespace qx::grid {

// ---- text tests and conversions ---------------------------------------------

bool PointInGridRect(const TGridRect& r, int col, int row);
// The first character of Text that is in Set; '\0' when none is.
char FirstCharOf(std::string_view set, std::string_view text);
// "R12C3" (any case) gives row 12, column 3 in Point (X column, Y row);
// false, the point unchanged, for anything else.
bool ParseCellRef(std::string_view text, TGridCoord& point);
bool IsURL(std::string_view text);
void StripURLProtocol(std::string& text);
// 0 plain, 1 mini-HTML (only with Html set), 2 rich text, 3 formula.
int CellTextKind(std::string_view text, bool html);
// 0 integer, 1 floating point, 2 text.
int NumberKind(std::string_view text, const FormatSettings& fs = CurrentFormatSettings());
// The number inside a display text, with "." as decimal point ("$ 1,234.50
// USD" gives "1234.50").
std::string ExtractNumericText(std::string_view text, const FormatSettings& fs = CurrentFormatSettings());
void FillChars(std::string& text, char c);
// Old console (OEM) text into the program's 8-bit text, in place.
void OemToAnsiText(std::string& text);
std::string BackslashNToCR(std::string_view text);
// Every LF becomes CR LF (a CR in front stays: CR LF becomes CR CR LF).
void LFToCRLF(std::string& text);
void TildeToCRLF(std::string& text);
// CR LF pairs lose their CR, then the whole text goes between double quotes.
void QuoteMultiLine(std::string& text);
std::string CollapseQuotes(char quote, std::string_view text);
int SingleCharPos(char c, std::string_view text);
int SingleCharCount(char c, std::string_view text);
// Cuts the first line (up to the first CR) off Text into Line; with
// MultiLine clear the rest is dropped.
void SplitFirstLine(std::string& text, bool multiLine, std::string& line);
int LineCount(std::string_view text, bool multiLine);
std::string ProperNameCase(std::string_view text);
// Upper case of the 8-bit text (letters with accents too).
std::string AnsiUpperCase(std::string_view text);

// ---- small helpers -------------------------------------------------------------

inline int Max(int a, int b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }
// Pos of Sub in Text, also stored in Position.
int VarPos(std::string_view sub, std::string_view text, int& position);
// Lower case of A..Z only.
inline char LowCaseChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// ---- dates -----------------------------------------------------------------------

// A date in the order of the short date format; false when it is none.
bool LocaleStrToDate(std::string_view text, TDateTime& date, const FormatSettings& fs = CurrentFormatSettings());
// Sort dates: month/day/year and day/month/year, separated by "/", "." or
// "-"; 0 without a separator or when a field is no number; years up to 25
// lie in 2000.., others in 1900... Numbers that form no date raise
// EConvertError.
TDateTime MDYStrToDate(std::string_view text);
TDateTime DMYStrToDate(std::string_view text);
// The next date of a filled series: a day, year or month step alone, else
// the full step. A year or month step to a day the month lacks raises
// EConvertError.
TDateTime NextDateInSeries(std::uint16_t yearStep, std::uint16_t monthStep, std::uint16_t dayStep, double fullStep,
                           TDateTime date);

// ---- filtering -------------------------------------------------------------------

// Condition: terms joined by "&" (and), ";" or "^" (or), taken strictly
// from left to right.
bool MatchFilter(std::string_view condition, std::string_view text, bool caseSensitive);
bool MatchTerm(std::string_view term, std::string_view text, bool caseSensitive);
// A term against a text, both already cased: comparisons (">", ">=", "<",
// "<="), "!" for not, "*" and "?" wildcards.
bool MatchPattern(std::string_view term, std::string_view text);

}  // namespace qx::grid
