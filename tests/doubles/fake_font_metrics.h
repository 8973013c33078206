#pragma once
// Font metrics with fixed figures, so that measured and laid-out text does not
// depend on the fonts of the machine the tests run on.

#include <string_view>

#include "platform/ui/font.h"

namespace qx {

// Fixed figures: every character is half the pixel size wide (rounded up,
// one more when bold), a line is the pixel size high, the base line sits at
// four fifths of it.
class FakeFontMetrics : public IFontMetrics {
 public:
  int CharWidth(const TFont& f) const { return (f.PixelSize() + 1) / 2 + ((f.Style & fsBold) ? 1 : 0); }
  int TextWidth(const TFont& f, std::string_view text) override {
    return static_cast<int>(text.size()) * CharWidth(f);
  }
  int TextHeight(const TFont& f) override { return f.PixelSize(); }
  int Ascent(const TFont& f) override { return f.PixelSize() * 4 / 5; }
};

}  // namespace qx
