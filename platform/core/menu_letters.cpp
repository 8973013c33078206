/*
 * Answers a typed letter in at most two passes that share one call's running state: accelerators
 * first, then first letters if no accelerator matched, not even a disabled one.
 */
#include "platform/core/menu_letters.h"

#include <cctype>
#include <functional>

namespace qx {

namespace {
// toupper is undefined for negative values other than EOF, which a plain char may hold.
char UpperLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

bool IsAccel(char ch, const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      // Skips both characters, so "A&&B&C" yields C.
      ++i;
      continue;
    }
    return UpperLetter(caption[i + 1]) == UpperLetter(ch);
  }
  return false;
}

TMenuLetterAnswer MenuLetterAnswer(const std::vector<TMenuLetterItem>& items, char ch) {
  // One pass over the items with a matching rule; answers false when a
  // disabled match ends the pass at once (first letters).
  int result = 0, first = -1, hilite = -1, next = -1;
  auto pass = [&](const std::function<bool(const TMenuLetterItem&)>& match, bool disabledCloses) {
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      const TMenuLetterItem& item = items[static_cast<std::size_t>(i)];
      if (!match(item)) continue;
      if (!item.Enabled) {
        if (disabledCloses) return false;
        // -2 means only disabled matches so far; a later enabled one overwrites it.
        if (first == -1) first = -2;
        continue;
      }
      if (first < 0) {
        first = i;
        result = 2;
      } else {
        result = 3;
      }
      // Highlighted items that don't match never get here. Matches 0, 2, 5 with 0 highlighted give
      // 5; with 5 highlighted, next stays -1 and 0 is answered.
      if (item.Highlighted)
        hilite = i;
      else if (hilite >= 0)
        next = i;
    }
    return true;
  };
  pass([&](const TMenuLetterItem& item) { return IsAccel(ch, item.Caption); }, false);
  if (first == -2) return {1, 0};
  if (first == -1) {
    // A disabled match closes even after an enabled one.
    const bool closes = !pass(
        [&](const TMenuLetterItem& item) {
          return !item.Caption.empty() && UpperLetter(item.Caption[0]) == UpperLetter(ch);
        },
        true);
    if (closes) return {1, 0};
  }
  if (result == 2) return {2, first};
  if (result == 3) return {3, next < 0 ? first : next};
  return {0, 0};
}

}  // namespace qx
