// Arbitrary pasted text and smart fill: the first four bytes give the
// selection (left, top, width, height within a 6 x 8 grid) and the paste's
// switches, the text up to the first zero byte after them is pasted at the
// selection's top left, and what follows the zero byte is the float format
// of a series. Conversion, range and format errors are the fill's answers.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "grid/grid_clipboard.h"
#include "platform/core/format_settings.h"
#include "platform/core/number_text.h"

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScopedFormatSettings* settings = new ScopedFormatSettings(FormatSettings{});
  (void)settings;
  if (size < 4) return 0;
  grid::TGridModel model(6, 8);
  grid::TGridClipboard clip(model);
  clip.Editing = true;
  clip.AllowSmartClipboard = true;
  const int left = data[0] % 6, top = data[1] % 8;
  const int right = left + (data[2] & 7) % (6 - left), bottom = top + (data[3] & 7) % (8 - top);
  clip.AllowClipboardColGrow = (data[2] & 8) != 0;
  clip.AllowClipboardRowGrow = (data[2] & 16) != 0;
  clip.QuoteMultilineClipboard = (data[3] & 8) != 0;
  clip.Multilinecells = (data[3] & 16) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  const auto cut = rest.find('\0');
  const std::string text(rest.substr(0, cut));
  if (cut != std::string_view::npos) clip.FloatFormat = std::string(rest.substr(cut + 1));
  const TGridRect sel{left, top, right, bottom};
  try {
    clip.SmartFill(clip.PasteText(left, top, text), sel);
  } catch (const EConvertError&) {
  } catch (const grid::ERangeError&) {
  }
  clip.RangeText({0, 0, model.ColCount() - 1, model.RowCount() - 1});
  return 0;
}
