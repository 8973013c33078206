// Arbitrary input through the grid's filter matcher and date readers: the
// input is cut at its first zero byte into a condition and a cell text; the
// condition is matched case-sensitively and not, and both halves go through
// the locale, month-first and day-first date readers and the number readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "grid/grid_utilities.h"
#include "platform/core/number_text.h"

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScopedFormatSettings* settings = new ScopedFormatSettings(FormatSettings{});
  (void)settings;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto cut = in.find('\0');
  const std::string_view condition = in.substr(0, cut);
  const std::string_view text = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);
  grid::MatchFilter(condition, text, true);
  grid::MatchFilter(condition, text, false);
  for (std::string_view s : {condition, text}) {
    TDateTime d = 0;
    grid::LocaleStrToDate(s, d);
    try {
      grid::MDYStrToDate(s);
    } catch (const EConvertError&) {
    }
    try {
      grid::DMYStrToDate(s);
    } catch (const EConvertError&) {
    }
    grid::NumberKind(s);
    grid::ExtractNumericText(s);
    grid::ProperNameCase(s);
    grid::SingleCharCount(',', s);
  }
  return 0;
}
