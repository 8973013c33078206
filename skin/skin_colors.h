#pragma once
// Colour arithmetic and small helpers shared by the skinned components,
// window-free: hue/saturation/luminance on a 0..240 scale, ShadeColor and
// the shade codes that lighten or darken what lies beneath, the "||" line
// breaks of captions, the gradient's colour table and the integer helpers.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/color.h"

namespace qx::skin {

// Misuse of a skinned component.
class ENotOwnerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EInvalidIndex : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A colour whose top byte is $30 asks to shade what lies underneath; its low
// 16 bits minus 256 are the delta.
constexpr bool IsShadeCode(TColor c) { return (static_cast<std::uint32_t>(c) >> 24) == 0x30; }
constexpr int ShadeDelta(TColor c) { return static_cast<int>(static_cast<std::uint32_t>(c) & 0xFFFF) - 256; }
constexpr TColor ShadeCode(int delta) { return static_cast<TColor>(0x30000000u | static_cast<std::uint32_t>(delta + 256)); }

// Rounds to the nearest integer, exact halves to the even neighbour.
int RoundHalfEven(double v);

void ColorToHSL(TColor c, double& h, double& s, double& l);
TColor HSLToColor(double h, double s, double l);
void ColorToHSL240(TColor c, int& h, int& s, int& l);
TColor HSL240ToColor(int h, int s, int l);
int GetLuminance(TColor c);
void SetLuminance(TColor& c, int l);

// The colour with its luminance moved by Delta: -8..8 moves it by eighths of
// the way to black or white, larger deltas add to it on the 0..240 scale.
// System colours are resolved first; -1 and delta 0 give the colour back.
TColor ShadeColor(TColor c, int delta);
// Forgets the cached results (tests).
void ResetShadeCache();
// How many results ShadeColor worked out instead of finding (tests).
std::int64_t ShadeComputations();

// How well two colours read on each other: the ratio of their relative
// luminances (each plus 0.05), 1 for equal colours up to 21 for black and
// white. System colours are resolved first.
double ContrastRatio(TColor a, TColor b);
// A text colour that reads on Background: Colour itself when its contrast is
// at least 4.5 to 1, otherwise white or black, whichever reads better.
TColor ReadableTextColor(TColor colour, TColor background);

// "||" becomes CR LF; answers the number of lines.
int CaptionToLines(std::string& text);
// CR LF followed by more text becomes "||"; a CR LF at the very end ends the
// text there.
void LinesToCaption(std::string& text);

// The gradient table: Steps entries from Start towards End, the last one a
// step short of End (system colours resolved first).
std::vector<TColor> GradientTable(TColor start, TColor end, int steps);

constexpr int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int ChooseInt(bool flag, int a, int b) { return flag ? a : b; }
int MaxOf(const std::vector<int>& values, int highest);

template <class T>
void AddToSharedList(std::vector<T>*& list, T item) {
  if (!list) list = new std::vector<T>;
  list->push_back(item);
}
template <class T>
void RemoveFromSharedList(std::vector<T>*& list, T item) {
  if (!list) return;
  for (auto it = list->begin(); it != list->end(); ++it)
    if (*it == item) {
      list->erase(it);
      break;
    }
  if (list->empty()) {
    delete list;
    list = nullptr;
  }
}

}  // namespace qx::skin
