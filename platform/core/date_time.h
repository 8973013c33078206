// Dates and times as the controls keep them: a double counting days since
// 30 December 1899 (day 0), the fraction being the time of day. Encoding,
// decoding, month and year steps, and date and time texts in the order and
// with the separators of the format settings. The clock that "now" reads can
// be replaced (tests).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/format_settings.h"
#include "platform/core/number_text.h"

namespace qx {

using TDateTime = double;

bool IsLeapYear(int year);
// Days of the month (1..12) in the year; 0 for a month out of range.
int DaysInMonth(int year, int month);

// Years 1..9999. The raising forms raise EConvertError "Invalid argument to
// date encode" / "Invalid argument to time encode".
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& out);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);

// The date Months months later (or earlier), the time of day kept; a day that
// the new month lacks becomes its last day (31 January + 1 month = 28 or 29
// February).
TDateTime IncMonth(TDateTime value, int months);
// The same day Years years later; 29 February in a year without it becomes
// 28 February.
TDateTime IncYear(TDateTime value, int years);

// The clock: Now() reads it, SetDateTimeClock replaces it (an empty function
// brings the system clock back).
TDateTime Now();
void SetDateTimeClock(std::function<TDateTime()> clock);

// Date text in the short date format ("m/d/yyyy" gives "3/15/2001").
std::string DateToStr(TDateTime value, const FormatSettings& fs = CurrentFormatSettings());
// Time text in the long time format: h, n and s the hours, minutes and
// seconds (doubled: two digits), z the milliseconds (zzz: three digits), ":"
// the time separator, quoted text as it stands, anything else itself
// ("hh:nn:ss" gives "09:05:00", "h:nn" gives "9:05").
std::string TimeToStr(TDateTime value, const FormatSettings& fs = CurrentFormatSettings());
// A date in the order of the short date format, fields split at the date
// separator; two fields take the current year, a year under 100 lies in
// 2000..2099. Blanks around the text are allowed.
bool TryStrToDate(std::string_view text, TDateTime& out, const FormatSettings& fs = CurrentFormatSettings());
// "h:n" or "h:n:s" at the time separator.
bool TryStrToTime(std::string_view text, TDateTime& out, const FormatSettings& fs = CurrentFormatSettings());

}  // namespace qx
