#pragma once
// The window-free arithmetic of the owner-drawn menus: the size of one item
// from its measured text and the menu's settings, the extra room a banner
// takes, and what a typed character does in an open popup (accelerator
// letters first, then first letters).

#include <string>
#include <vector>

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

// An item of an open popup as the typed-character rules see it.
struct TMenuCharItem {
  std::string Caption;
  bool Enabled = true;
  bool Highlighted = false;
};

// 0 nothing, 1 close the popup, 2 execute Index, 3 highlight Index.
struct TMenuCharResult {
  int Command = 0;
  int Index = 0;
  bool operator==(const TMenuCharResult&) const = default;
  // The answer as one number: the command in the high word, Index below.
  unsigned Code() const { return (static_cast<unsigned>(Command) << 16) | static_cast<unsigned>(Index & 0xFFFF); }
};

// Whether Ch is the accelerator ("&" letter, "&&" being a plain "&") of the
// caption, compared without case.
bool IsAccel(char ch, const std::string& caption);

// Several enabled matches highlight the last one after the highlighted item
// (the first match when none follows); a single one executes; only disabled
// matches close the popup.  Without any accelerator match the first letters
// of the captions are tried the same way, a disabled one closing at once.
TMenuCharResult HandleMenuChar(const std::vector<TMenuCharItem>& items, char ch);

}  // namespace qx::skin
