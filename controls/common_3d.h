#pragma once
// What the 3-D control family (buttons, panels, tool bar, status bar, label)
// shares: the enumerations of their properties, hue/saturation/luminance
// conversion on the 0..240 scale, border lines and the ten frame styles
// (from system colours or tinted from one base colour), the angled font, and
// the one blink timer that drives every blinking label.

#include <cstdint>
#include <vector>

#include "platform/core/color.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/timer.h"

namespace qx {

enum TAlignmentVertical { avTop, avCenter, avBottom };
enum TTextStyle { tsNormal, tsRaised, tsRecessed, tsShadow };
enum TOrientation { orHorizontal, orVertical };
enum TFrameStyle { fsNone, fsFlat, fsGroove, fsBump, fsLowered, fsButtonDown, fsRaised, fsButtonUp, fsStatus, fsPopup };
enum TSide { sdLeft, sdTop, sdRight, sdBottom };
// A set of sides: bit 1 left, 2 top, 4 right, 8 bottom.
using TSides = unsigned;
constexpr TSides SideBit(TSide s) { return 1u << static_cast<unsigned>(s); }
constexpr TSides kNoSides = 0;
constexpr TSides kAllSides = 15;

// Horizontal place of a caption.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Hue, saturation and luminance, each 0..240.
struct THueSatLum {
  int Hue = 0;
  int Sat = 0;
  int Lum = 0;
  bool operator==(const THueSatLum&) const = default;
};

THueSatLum ColorToHueSatLum(TColor color);
// Hue is read on a 239 scale; a luminance above 240 is accepted and each
// channel is limited to 255.
TColor HueSatLumToColor(int hue, int sat, int lum);

// One-pixel lines: colour A on the left and top, colour B on the right and
// bottom, each on the chosen sides; returns the rectangle inside them.
TRect PaintEdgeLines(TCanvas& canvas, TRect r, TColor a, TColor b, TSides sides);
// PaintEdgeLines `width` times, each inside the last.
TRect PaintEdgeBands(TCanvas& canvas, TRect r, TColor a, TColor b, int width, TSides sides);
TRect PaintFrameStyle(TCanvas& canvas, TRect r, TFrameStyle style, TSides sides);
TRect PaintFrameStyleAll(TCanvas& canvas, const TRect& r, TFrameStyle style);
TRect PaintTintedFrameStyle(TCanvas& canvas, TRect r, TColor base, TFrameStyle style, TSides sides);
TRect PaintTintedFrameStyleAll(TCanvas& canvas, const TRect& r, TColor base, TFrameStyle style);
// Button frames: up (fsButtonUp) or down (fsButtonDown), all four sides.
TRect PaintKeyFrame(TCanvas& canvas, const TRect& r, bool down);
TRect PaintTintedKeyFrame(TCanvas& canvas, const TRect& r, TColor base, bool down);
TRect PaintKeyFrameSides(TCanvas& canvas, const TRect& r, bool down, TSides sides);
TRect PaintTintedKeyFrameSides(TCanvas& canvas, const TRect& r, TColor base, bool down, TSides sides);

// The layered border of panels and labels: black lines on FrameSides, the
// outer frame, a solid border, the inner frame (the last three on Sides).
struct TBorderLayers {
  TSides FrameSides = kNoSides;
  TFrameStyle Outer = fsNone;
  TFrameStyle Inner = fsNone;
  TSides Sides = kAllSides;
  int Width = 0;
  TColor Color = clBtnFace;
  TColor Highlight = clBtnHighlight;
  TColor Shadow = clBtnShadow;
  int BevelWidth = 1;
  TColor FlatColor = clBlack;
};
// Width of one frame of a style: fsFlat 1, fsStatus and fsPopup the bevel
// width, the two-line styles 2, fsNone 0.
int FrameStyleWidth(TFrameStyle style, int bevelWidth);
// Paints the layers into r; returns the rectangle inside them.
TRect PaintBorderLayers(TCanvas& canvas, TRect r, const TBorderLayers& b);
// The rectangle inside the layers, with or without the solid border.
TRect BorderContentRect(TRect r, const TBorderLayers& b, bool includeBorderWidth);

// The font turned by `angle` degrees (its base line's escapement).
TFont MakeAngledFont(const TFont& font, int angle);

inline int SmallerOf(int a, int b) { return a < b ? a : b; }
inline int LargerOf(int a, int b) { return a > b ? a : b; }

// A control that can blink on the shared timer.
class TBlinkingControl {
 public:
  virtual ~TBlinkingControl() = default;
  virtual bool BlinkQuery() const = 0;
  // 0: the normal phase, 1: the blink phase.
  virtual void BlinkPhaseChanged(int phase) = 0;
};

// The one timer behind every blinking control.  Each tick flips the phase
// and tells every listed control that is blinking.
class TBvBlinkingControlsList {
 public:
  TBvBlinkingControlsList();
  virtual ~TBvBlinkingControlsList();
  TBvBlinkingControlsList(const TBvBlinkingControlsList&) = delete;
  TBvBlinkingControlsList& operator=(const TBvBlinkingControlsList&) = delete;

  void Attach(TBlinkingControl* control);
  void Detach(TBlinkingControl* control);
  virtual int ControlCount() const { return static_cast<int>(controls_.size()); }
  void Tick();

  int Phase() const { return phase_; }
  std::uint16_t OffInterval() const { return offInterval_; }
  std::uint16_t OnInterval() const { return onInterval_; }
  void SetOffInterval(std::uint16_t ms) { offInterval_ = ms; }
  void SetOnInterval(std::uint16_t ms) { onInterval_ = ms; }
  TTimer& Timer() { return timer_; }

 private:
  TTimer timer_;
  std::vector<TBlinkingControl*> controls_;
  int phase_ = 1;
  std::uint16_t offInterval_ = 500;
  std::uint16_t onInterval_ = 500;
};

// The shared list, or nullptr while no blinking control exists.
TBvBlinkingControlsList* BlinkingList();
// The shared list, made when missing.
TBvBlinkingControlsList& EnsureBlinkingList();
// Frees the shared list when it holds no control.
void ReleaseBlinkingList();

}  // namespace qx
