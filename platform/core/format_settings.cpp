/*
 * Keeps the one process-wide set of date, time and number settings, and works it out from the
 * user's locale. The first read through CurrentFormatSettings fills an empty slot; a set installed
 * before that read means the locale is not consulted. ScopedFormatSettings swaps the whole set and
 * puts its saved copy back.
 */
#include "platform/core/format_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <optional>

namespace qx {

namespace {

std::optional<FormatSettings>& Slot() {
  static std::optional<FormatSettings> settings;
  return settings;
}

}  // namespace

// Gathers the order of the parts and the first separator after a part. "%d.%m.%y" gives the order
// "dmy" and '.', hence "dd/mm/yy" with DateSeparator '.'.
FormatSettings FormatSettingsFromDateFormat(const std::string& cFormat) {
  FormatSettings s;
  std::string order;
  bool twoDigitYear = false;
  char sep = 0;
  for (std::size_t i = 0; i < cFormat.size(); ++i) {
    const char c = cFormat[i];
    if (c == '%' && i + 1 < cFormat.size()) {
      const char k = cFormat[++i];
      if (k == 'd' || k == 'e') order += 'd';
      else if (k == 'm') order += 'm';
      else if (k == 'Y' || k == 'y') {
        order += 'y';
        twoDigitYear = k == 'y';
      } else if (k == 'D') {
        order = "mdy";
        sep = '/';
        twoDigitYear = true;
      } else if (k == 'F') {
        order = "ymd";
        sep = '-';
      }
    } else if (sep == 0 && !order.empty() && (c == '/' || c == '.' || c == '-')) {
      sep = c;
    }
  }
  if (order.size() != 3 || sep == 0) return s;  // unreadable: month first with "/"
  s.DateSeparator = sep;
  s.ShortDateFormat.clear();
  for (char part : order) {
    if (!s.ShortDateFormat.empty()) s.ShortDateFormat += '/';
    s.ShortDateFormat += part == 'd' ? "dd" : part == 'm' ? "mm" : (twoDigitYear ? "yy" : "yyyy");
  }
  return s;
}

FormatSettings LocaleFormatSettings() {
  FormatSettings s;
  // A locale object of its own leaves the process locale as it is.
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return s;
  const char* dateFormat = nl_langinfo_l(D_FMT, loc);
  // This replaces the whole set, so it must come before the time separator is stored.
  if (dateFormat != nullptr) s = FormatSettingsFromDateFormat(dateFormat);
  const char* timeFormat = nl_langinfo_l(T_FMT, loc);
  if (timeFormat != nullptr) {
    const std::string t = timeFormat;
    const auto p = t.find("%H");
    // "%H:%M:%S" gives ':'; a format without "%H", such as "%T", keeps the separator already set.
    if (p != std::string::npos && p + 2 < t.size() && t[p + 2] != '%') s.TimeSeparator = t[p + 2];
  }
  s.LongTimeFormat = std::string("hh") + s.TimeSeparator + "nn" + s.TimeSeparator + "ss";
  freelocale(loc);
  return s;
}

const FormatSettings& CurrentFormatSettings() {
  auto& slot = Slot();
  if (!slot) slot = LocaleFormatSettings();
  return *slot;
}

void SetFormatSettings(const FormatSettings& settings) { Slot() = settings; }

ScopedFormatSettings::ScopedFormatSettings(const FormatSettings& settings) : saved_(CurrentFormatSettings()) {
  SetFormatSettings(settings);
}

ScopedFormatSettings::~ScopedFormatSettings() { SetFormatSettings(saved_); }

}  // namespace qx
