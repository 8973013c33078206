// Arbitrary bytes as style-sheet text: parsed as a linked sheet with a web
// base and with a file base, as the contents of a STYLE element (up to the
// first "<"), and as a STYLE attribute; the rules found are then combined for
// a few elements, with a link among them, so that every stored value is read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "html/css_parser.h"
#include "html/style_properties.h"
#include "html/style_sheet.h"

using namespace qx::html;

namespace {

void Combine(TStyleList& sheet) {
  TPropStack stack;
  stack.Push().InitFromDefault(*sheet.DefaultProps);
  const char* tags[][3] = {{"div", "box", "top"}, {"p", "note", ""}, {"a", "", "x"}, {"span", "", ""}};
  for (const auto& t : tags) {
    TProperties& p = stack.Push();
    p.Inherit(stack[stack.Count() - 2]);
    p.Combine(sheet, stack, t[0], t[1], t[2], std::string(t[0]) == "a" ? "link" : "", "", nullptr);
    TBoxValues values;
    p.GetBoxValues(values);
    TBoxPixels pixels{};
    int autoCount = 0;
    bool top = false, bottom = false;
    ConvertBoxValues(values, 500, 300, p.EmSize, p.ExSize, 0, autoCount, pixels);
    ConvertVerticalMargins(values, 500, p.EmSize, p.ExSize, pixels, top, bottom);
    ConvertCellPadding(values, p.EmSize, p.ExSize, pixels);
    BackgroundPos pos[2];
    p.GetBackgroundPosition(p.EmSize, p.ExSize, pos);
    bool percent = false;
    (void)p.GetLineHeight(16);
    (void)p.GetTextIndent(percent);
    (void)p.GetFont();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TStyleList sheet;
  sheet.Initialize("Times New Roman", "Courier New", 12, 0, 0xFF0000, 0x800080, 0x0000FF, true, 0, 5, 10);
  ParseStyleSheetText(sheet, text, "http://host/css/");
  ParseStyleSheetText(sheet, text, "c:\\site\\");
  std::size_t pos = 0;
  const TCharSource source = [&]() -> char { return pos < text.size() ? text[pos++] : kEndOfText; };
  const TCharSource peek = [&]() -> char { return pos < text.size() ? text[pos] : kEndOfText; };
  char ch = '>';
  ParseStyleSheet(sheet, ch, source, "", peek);
  Combine(sheet);
  TProperties inlineStyle;
  ParseInlineStyle(text, inlineStyle);
  return 0;
}
