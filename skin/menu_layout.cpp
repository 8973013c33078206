/*
 * Turns measured text, glyph and banner numbers into the size of one item, and works out the
 * banner room such a size has to include.
 */
#include "skin/menu_layout.h"

#include <algorithm>

namespace qx::skin {

TMenuItemSize MenuItemSize(const TMenuItemMetrics& m) {
  TMenuItemSize s;
  if (m.Separator) {
    s.Height = m.ExtraHeight + 8;
    s.Width = m.CheckWidth;
    return s;
  }
  const int h = std::max(m.TextHeight, m.FontHeight + m.InternalLeading);
  if (m.MenuHasGlyphs) {
    s.Height = std::max(h, m.GlyphHeight) + m.ExtraHeight + 4;
    s.Width = m.GlyphWidth + m.TextWidth + m.ExtraWidth + 4;
  } else {
    s.Height = h + m.ExtraHeight + 4;
    s.Width = m.TextWidth + m.ExtraWidth + 4;
    if (m.Win97) s.Width += s.Height;
  }
  // With a 16 x 16 glyph, text 40 wide and 13 high, character height 11 and no extras, the width
  // so far is 60; nothing checked takes off 13, and the text margin below adds 22, giving 69.
  if ((m.HasParent && !m.AnyItemChecked) || m.Win97) s.Width -= m.CheckWidth;
  if (!m.TextEmpty) s.Width += 2 * m.FontHeight;
  return s;
}

void BannerExtra(bool vertical, int width, int position, bool beforeFirstBreak, bool startsColumn, int& extraWidth,
                 int& extraHeight) {
  extraWidth = 0;
  extraHeight = 0;
  if (vertical) {
    if (beforeFirstBreak) extraWidth = width;
  } else if (position == 0 || startsColumn) {
    extraHeight = width;
  }
}

}  // namespace qx::skin
