#include "skin/menu_layout.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace qx::skin {

namespace {
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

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

bool IsAccel(char ch, const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return Upper(caption[i + 1]) == Upper(ch);
  }
  return false;
}

TMenuCharResult HandleMenuChar(const std::vector<TMenuCharItem>& items, char ch) {
  // One pass over the items with a matching rule; answers false when a
  // disabled match ends the pass at once (first letters).
  int result = 0, first = -1, hilite = -1, next = -1;
  auto pass = [&](const std::function<bool(const TMenuCharItem&)>& match, bool disabledCloses) {
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      const TMenuCharItem& item = items[static_cast<std::size_t>(i)];
      if (!match(item)) continue;
      if (!item.Enabled) {
        if (disabledCloses) return false;
        if (first == -1) first = -2;
        continue;
      }
      if (first < 0) {
        first = i;
        result = 2;
      } else {
        result = 3;
      }
      if (item.Highlighted)
        hilite = i;
      else if (hilite >= 0)
        next = i;
    }
    return true;
  };
  pass([&](const TMenuCharItem& item) { return IsAccel(ch, item.Caption); }, false);
  if (first == -2) return {1, 0};
  if (first == -1) {
    const bool closes = !pass(
        [&](const TMenuCharItem& item) { return !item.Caption.empty() && Upper(item.Caption[0]) == Upper(ch); }, true);
    if (closes) return {1, 0};
  }
  if (result == 2) return {2, first};
  if (result == 3) return {3, next < 0 ? first : next};
  return {0, 0};
}

}  // namespace qx::skin
