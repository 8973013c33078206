// What a letter typed at a menu does, window-free: the items whose "&" letter
// it is, else the items whose caption begins with it (compared without case).
// Several enabled matches highlight the last one after the highlighted item
// (the first match when none follows); a single one is chosen; only disabled
// matches close the menu.  Every menu bar and every open menu answer by it (the
// hooks of an owner-drawn menu may answer first).
#pragma once

#include <string>
#include <vector>

namespace qx {

// An item of the menu as the letter rules see it.
struct TMenuLetterItem {
  std::string Caption;
  bool Enabled = true;
  bool Highlighted = false;
};

// 0 nothing, 1 close the menu, 2 choose Index, 3 highlight Index.
struct TMenuLetterAnswer {
  int Command = 0;
  int Index = 0;
  bool operator==(const TMenuLetterAnswer&) const = default;
  // The answer as one number: the command in the high word, Index below.
  unsigned Code() const { return (static_cast<unsigned>(Command) << 16) | static_cast<unsigned>(Index & 0xFFFF); }
};

// Whether Ch is the accelerator ("&" letter, "&&" being a plain "&") of the
// caption, compared without case.
bool IsAccel(char ch, const std::string& caption);

// The accelerators are tried first; without any accelerator match the first
// letters of the captions are tried the same way, a disabled one closing at
// once.
TMenuLetterAnswer MenuLetterAnswer(const std::vector<TMenuLetterItem>& items, char ch);

}  // namespace qx
