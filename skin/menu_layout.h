#pragma once
// The window-free arithmetic of the owner-drawn menus: the size of one item
// from its measured text and the menu's settings, the extra room a banner
// takes, and what a typed character does in an open popup (accelerator
// letters first, then first letters).

#include <string>
#include <vector>

#include "platform/core/menu_letters.h"

namespace qx::skin {

// What measuring one item starts from.
struct TMenuItemMetrics {
  bool Separator = false;
  int TextWidth = 0;        // the text measured, short cut included
  int TextHeight = 0;       // all its lines
  int FontHeight = 0;       // the font's character height
  int InternalLeading = 0;  // the line height less the character height
  bool TextEmpty = false;
  bool MenuHasGlyphs = false;  // an image list, or a sibling with a picture
  int GlyphWidth = 16;
  int GlyphHeight = 16;
  bool Win97 = false;
  bool HasParent = true;
  bool AnyItemChecked = false;  // some item of the parent's popup is checked
  int CheckWidth = 13;
  int ExtraWidth = 0;   // from the banner
  int ExtraHeight = 0;  // from the banner
};

struct TMenuItemSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TMenuItemSize&) const = default;
};

TMenuItemSize MenuItemSize(const TMenuItemMetrics& m);

// The room a banner of Width pixels adds to the item at Position among the
// popup's items: a vertical banner widens the items before the popup's first
// column break (its first column), a horizontal one heightens the first item
// and every item that starts a column (StartsColumn: it has Break).
void BannerExtra(bool vertical, int width, int position, bool beforeFirstBreak, bool startsColumn, int& extraWidth,
                 int& extraHeight);

// What a typed character does in an open popup: the menus' letter rules
// (platform/core/menu_letters.h) under the names the owner-drawn menus give
// them.
using TMenuCharItem = TMenuLetterItem;
using TMenuCharResult = TMenuLetterAnswer;
using qx::IsAccel;
inline TMenuCharResult HandleMenuChar(const std::vector<TMenuCharItem>& items, char ch) {
  return MenuLetterAnswer(items, ch);
}

}  // namespace qx::skin
