#pragma once
// What every view window shares and that needs no window: the colours and
// pen settings the views draw with, the help topic of the active view, and
// the arithmetic that turns a view's placement (four fractions of the main
// window's view area) into pixels and back.

#include <cstdint>
#include <string>

#include "platform/core/color.h"

namespace qx::shell {

// ---- view colours and styles (set by the settings form and the style dialog) --

inline TColor ViewFrameColor = clBtnFace;
inline TColor ViewTitleColor = clBtnText;
inline TColor ViewFontColor = clBtnText;
inline TColor ViewPenColor = clBtnText;
inline TColor ViewDateColor = clYellow;
// 1 white, 2 black plot background.
inline std::int32_t GraphBackground = 1;
// Above 1 it overrides the line width of every series.
inline std::int32_t GraphPenWidth = 1;
// The help topic of the view that was last activated.
inline std::string ViewHelpTopic;

// Puts the values above back to their defaults (tests).
void ResetViewStyles();

// ---- placement ------------------------------------------------------------

// Where a view's windows live: the size of the main window's view area and
// the screen position of the main window's client area.
struct TViewArea {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t OriginX = 0;
  std::int32_t OriginY = 0;
  // The least a window placed there is, whatever its fractions: room for
  // its caption and boxes, so that edges that meet (an emptied field of the
  // placement dialog reads as 0) leave a window the user can still reach.
  std::int32_t LeastWidth = 0;
  std::int32_t LeastHeight = 0;
};

struct TPixelPlace {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t W = 0;
  std::int32_t H = 0;
  bool operator==(const TPixelPlace&) const = default;
};

struct TFractions {
  double Left = 0.0;
  double Top = 0.0;
  double Right = 1.0;
  double Bottom = 1.0;
};

// Pixels of a placement. A child of the main window is placed in view-area
// pixels; any other window in screen pixels (the client origin added).
// Results are rounded to the nearest pixel (ties to even) and kept within
// the 32-bit range, so that wild fractions in a file cannot overflow; the
// size is never below the area's least.
TPixelPlace PixelsOfFractions(const TFractions& f, const TViewArea& area, bool childOfMain);

// The fractions of a window's bounds: the exact inverse of
// PixelsOfFractions, so that reading a window's place and placing it again
// leaves it where it was. An empty view area gives zeros.
TFractions FractionsOfPixels(const TPixelPlace& p, const TViewArea& area, bool childOfMain);

}  // namespace qx::shell
