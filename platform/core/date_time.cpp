/*
 * Converts between day numbers and calendar fields, and between those and texts laid out by the
 * format settings. Dates pass through a count of days from 1970, which is then shifted to the day
 * zero of TDateTime; the time of day is a fraction handled apart from the date. The Try forms
 * report bad input by returning false, and the raising forms are built on them. The replaceable
 * clock is the one shared state: it feeds Now, and through it the parsing of dates written without
 * a year.
 */
#include "platform/core/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/system_info.h"
#include "platform/core/text.h"

namespace qx {

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is taken to begin in March, so that the leap day falls at its very end and the month
  // lengths before it follow one formula. January and February therefore belong to the year
  // before.
  y -= m <= 2;
  // An era is 400 years or 146097 days, after which the calendar repeats. The 399 makes the
  // division round down for negative years too.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March counts as month 0, and (153 * month + 2) / 5 gives the days before it: 0, 31, 61, 92 and
  // so on.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 days lie between 1 March of year 0 and 1 January 1970, so the latter gives 4 * 146097 +
  // 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters on the final day of an
  // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Back from months counted from March: 0 to 9 are March to December, 10 and 11 are January and
  // February, which belong to the next calendar year.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

constexpr std::int64_t kDay0 = -25569;  // 30 December 1899, counted from 1970

std::function<TDateTime()>& Clock() {
  // Built on first use, so it also works when called while other static objects are still being
  // set up. An empty function means the system clock.
  static std::function<TDateTime()> clock;
  return clock;
}

// Whole fields of a text cut at a separator; false when one is no integer.
bool Fields(std::string_view text, char sep, std::vector<int>& out) {
  out.clear();
  std::string t = Trim(text);
  std::size_t start = 0;
  while (true) {
    const std::size_t p = t.find(sep, start);
    const std::string field = Trim(t.substr(start, p == std::string::npos ? std::string::npos : p - start));
    int v = 0;
    // An empty field fails the whole text, so "3//2001" is refused; blanks around a field are
    // fine. On failure the fields before it remain in the output.
    if (field.empty() || !TryStrToInt(field, v)) return false;
    out.push_back(v);
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return true;
}

std::string Pad2(int v) { return (v < 10 ? "0" : "") + IntToStr(v); }

}  // namespace

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  // The output is left untouched when the date is refused.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  out = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDay0);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d = 0;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return false;
  // Noon is 43200000 / 86400000 = 0.5; the result stays below 1, since hour 24 is refused.
  out = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime t = 0;
  if (!TryEncodeTime(hour, minute, second, millisecond, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  // Cutting towards zero suits days before day zero, whose fraction is read without its sign:
  // -1.25 is 29 December 1899, 06:00.
  CivilFromDays(static_cast<std::int64_t>(std::trunc(value)) + kDay0, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
  double f = std::fabs(value - std::trunc(value));
  // Rounded to the nearest millisecond, because most times have no exact binary fraction and
  // cutting could lose one.
  std::int64_t ms = std::llround(f * 86400000.0);
  // A fraction that rounds up to a full day stays at 23:59:59.999, as DecodeDate would not move on
  // to the next day with it.
  if (ms >= 86400000) ms = 86399999;
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  millisecond = static_cast<int>(ms % 1000);
}

TDateTime IncMonth(TDateTime value, int months) {
  int y = 0, m = 0, d = 0;
  DecodeDate(value, y, m, d);
  // Months are counted from 0 in one running number: 31 January 2001 plus 1 gives 24013, which is
  // year 2001 and month 2, and the day drops to 28. A result outside the years 1 to 9999 makes
  // EncodeDate raise.
  const int total = y * 12 + (m - 1) + months;
  y = total / 12;
  m = total % 12 + 1;
  if (d > DaysInMonth(y, m)) d = DaysInMonth(y, m);
  return EncodeDate(y, m, d) + (value - std::trunc(value));
}

TDateTime IncYear(TDateTime value, int years) { return IncMonth(value, years * 12); }

TDateTime Now() {
  if (Clock()) return Clock()();
  const LocalDateTime t = NowLocal();
  return EncodeDate(t.Year, t.Month, t.Day) + EncodeTime(t.Hour, t.Minute, t.Second, t.Millisecond);
}

void SetDateTimeClock(std::function<TDateTime()> clock) { Clock() = std::move(clock); }

std::string DateToStr(TDateTime value, const FormatSettings& fs) {
  int y = 0, m = 0, d = 0;
  DecodeDate(value, y, m, d);
  std::string out;
  const std::string& f = fs.ShortDateFormat;
  for (std::size_t i = 0; i < f.size();) {
    const char c = static_cast<char>(LowCase(f[i]));
    // A run of the same letter in either case is one field, and its length picks the form: in 2001
    // "yy" gives 01 and "yyyy" gives 2001. A run of "m" gives digits however long it is.
    std::size_t n = 1;
    while (i + n < f.size() && LowCase(f[i + n]) == c) ++n;
    if (c == 'd') out += n >= 2 ? Pad2(d) : IntToStr(d);
    else if (c == 'm') out += n >= 2 ? Pad2(m) : IntToStr(m);
    else if (c == 'y') out += n <= 2 ? Pad2(y % 100) : IntToStr(y);
    else if (c == '/') out += std::string(n, fs.DateSeparator);
    else out += f.substr(i, n);
    i += n;
  }
  return out;
}

std::string TimeToStr(TDateTime value, const FormatSettings& fs) {
  int h = 0, n = 0, s = 0, ms = 0;
  DecodeTime(value, h, n, s, ms);
  std::string out;
  const std::string& f = fs.LongTimeFormat;
  for (std::size_t i = 0; i < f.size();) {
    const char c = static_cast<char>(LowCase(f[i]));
    if (c == '"' || c == '\'') {
      // Quoted text stands as it is.
      const std::size_t end = f.find(f[i], i + 1);
      // Only a mark of the opening kind closes the text, so the other kind can stand inside it.
      // Without a closing mark the rest of the format is plain text.
      out += f.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? f.size() : end + 1;
      continue;
    }
    std::size_t k = 1;
    while (i + k < f.size() && LowCase(f[i + k]) == c) ++k;
    // Minutes are "n"; an "m" is copied as it stands. For 45 milliseconds "zzz" joins "04" and "5"
    // to "045", while shorter runs give "45".
    if (c == 'h')
      out += k >= 2 ? Pad2(h) : IntToStr(h);
    else if (c == 'n')
      out += k >= 2 ? Pad2(n) : IntToStr(n);
    else if (c == 's')
      out += k >= 2 ? Pad2(s) : IntToStr(s);
    else if (c == 'z')
      out += k >= 3 ? Pad2(ms / 10) + static_cast<char>('0' + ms % 10) : IntToStr(ms);
    else if (c == ':')
      out += std::string(k, fs.TimeSeparator);
    else
      out += f.substr(i, k);
    i += k;
  }
  return out;
}

bool TryStrToDate(std::string_view text, TDateTime& out, const FormatSettings& fs) {
  std::vector<int> f;
  if (!Fields(text, fs.DateSeparator, f)) return false;
  // Order of day, month and year in the short format.
  const std::string upper = UpperCase(fs.ShortDateFormat);
  const auto pd = upper.find('D'), pm = upper.find('M'), py = upper.find('Y');
  int y = 0, m = 0, d = 0;
  if (f.size() == 2) {
    int ny = 0, nm = 0, nd = 0;
    // The year comes from Now, so a replaced clock decides it too.
    DecodeDate(Now(), ny, nm, nd);
    y = ny;
    if (pm < pd) {
      m = f[0];
      d = f[1];
    } else {
      d = f[0];
      m = f[1];
    }
  } else if (f.size() == 3) {
    struct Part {
      std::size_t pos;
      int* slot;
    } parts[3] = {{pd, &d}, {pm, &m}, {py, &y}};
    // Sorts the three slots by where their letters stand in the format, so the fields can be dealt
    // out in order: with "d/m/yyyy" the text "15/3/2001" fills day, month and year.
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j)
        if (parts[j].pos < parts[i].pos) std::swap(parts[i], parts[j]);
    for (int i = 0; i < 3; ++i) *parts[i].slot = f[i];
    // Done before the range check, so 0 becomes 2000 and 99 becomes 2099.
    if (y >= 0 && y < 100) y += 2000;
  } else {
    return false;
  }
  return TryEncodeDate(y, m, d, out);
}

bool TryStrToTime(std::string_view text, TDateTime& out, const FormatSettings& fs) {
  std::vector<int> f;
  // Needs two or three fields; missing seconds count as 0. The result is a bare time of day
  // without a date.
  if (!Fields(text, fs.TimeSeparator, f) || f.size() < 2 || f.size() > 3) return false;
  return TryEncodeTime(f[0], f[1], f.size() == 3 ? f[2] : 0, 0, out);
}

}  // namespace qx
