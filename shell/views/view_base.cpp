/*
 * Converts a view's place between fractions of the view area and pixels, and resets the shared
 * view styles.
 */
#include "shell/views/view_base.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx::shell {

void ResetViewStyles() {
  ViewFrameColor = clBtnFace;
  ViewTitleColor = clBtnText;
  ViewFontColor = clBtnText;
  ViewPenColor = clBtnText;
  ViewDateColor = clYellow;
  GraphBackground = 1;
  GraphPenWidth = 1;
  ViewHelpTopic.clear();
}

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. NaN gives 0, and values beyond the
// range are clamped, since casting them would be undefined.
std::int32_t RoundPixel(double v) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(v)) return 0;
  v = std::nearbyint(v);  // the default rounding mode: ties to even
  if (v < lo) return std::numeric_limits<std::int32_t>::min();
  if (v > hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

// Sums in 64 bits, where two 32-bit numbers cannot overflow, then clamps.
std::int32_t AddClamped(std::int32_t a, std::int32_t b) {
  std::int64_t s = std::int64_t{a} + b;
  if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(s);
}

}  // namespace

// With a width of 800, Left 0.25 and Right 0.75 give X 200 and W 400, or LeastWidth if that is
// larger.
TPixelPlace PixelsOfFractions(const TFractions& f, const TViewArea& area, bool childOfMain) {
  TPixelPlace p;
  p.X = RoundPixel(area.Width * f.Left);
  p.Y = RoundPixel(area.Height * f.Top);
  p.W = std::max(RoundPixel((f.Right - f.Left) * area.Width), area.LeastWidth);
  p.H = std::max(RoundPixel((f.Bottom - f.Top) * area.Height), area.LeastHeight);
  if (!childOfMain) {
    p.X = AddClamped(p.X, area.OriginX);
    p.Y = AddClamped(p.Y, area.OriginY);
  }
  return p;
}

TFractions FractionsOfPixels(const TPixelPlace& p, const TViewArea& area, bool childOfMain) {
  double l = p.X;
  double t = p.Y;
  if (!childOfMain) {
    l -= area.OriginX;
    t -= area.OriginY;
  }
  TFractions f{0.0, 0.0, 0.0, 0.0};
  // An area without width leaves Left and Right at 0 instead of dividing by zero.
  if (area.Width != 0) {
    f.Left = l / area.Width;
    f.Right = (l + p.W) / area.Width;
  }
  if (area.Height != 0) {
    f.Top = t / area.Height;
    f.Bottom = (t + p.H) / area.Height;
  }
  return f;
}

}  // namespace qx::shell
