// The format settings that number and date texts of the controls follow:
// decimal and thousands separators (always "." and ",", whatever the user's
// locale says, so model values read the same everywhere), and the date and
// time separators and formats, which come from the user's locale.
//
// One process-wide set, read once on first use; tests install their own
// with ScopedFormatSettings.
#pragma once

#include <string>

namespace qx {

struct FormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  // Letters d, m and y give day, month and year; the separator stands as "/".
  // "m/d/yyyy" is month first; "dd/mm/yyyy" day first.
  std::string ShortDateFormat = "m/d/yyyy";
  // Letters h, n and s; "hh:nn:ss" is a 24-hour time.
  std::string LongTimeFormat = "hh:nn:ss";
};

// The settings in force.
const FormatSettings& CurrentFormatSettings();
// Replaces the settings in force.
void SetFormatSettings(const FormatSettings& settings);
// The settings the user's locale (LC_TIME) gives, numbers as decision above.
FormatSettings LocaleFormatSettings();
// The date settings of a C library date format ("%m/%d/%Y", "%d.%m.%y").
FormatSettings FormatSettingsFromDateFormat(const std::string& cFormat);

// Installs a set for a scope (tests), restoring the previous one after.
class ScopedFormatSettings {
 public:
  explicit ScopedFormatSettings(const FormatSettings& settings);
  ~ScopedFormatSettings();
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

 private:
  FormatSettings saved_;
};

}  // namespace qx
