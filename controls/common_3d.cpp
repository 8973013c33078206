/*
 * Draws the frames and borders of the 3-D controls and runs their shared blink timer. Each painter
 * takes a rectangle, draws along its chosen sides and returns what is left inside, so layers are
 * built by feeding one painter's result to the next. PaintEdgeLines draws the lines; the style
 * functions above it pick the colours, either from the system or by shifting the luminance of one
 * base colour through the two conversion functions. The blinking list stands apart: controls
 * attach to one object, made on demand, whose timer flips a phase and passes it on.
 */
#include "controls/common_3d.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qx {

namespace {

// Nearest integer, ties to the even neighbour.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// Luminance is the mean of the largest and smallest channel; hue is the place on the colour
// circle, in sixths, counted from the largest channel. Pure red gives {0, 240, 120}; pure blue has
// h = 4 / 6 and gives {160, 240, 120}. Greys, black and white come back with hue and saturation 0.
THueSatLum ColorToHueSatLum(TColor color) {
  const TColor rgb = ColorToRGB(color);
  const double r = RedOf(rgb) / 255.0, g = GreenOf(rgb) / 255.0, b = BlueOf(rgb) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0, s = 0;
  if (mx != mn) {
    const double d = mx - mn;
    // Since mx and mn differ, neither divisor can be 0: mx + mn is 0 for black alone, 2 - mx - mn
    // for white alone.
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx)
      h = (g - b) / d;
    else if (g == mx)
      h = 2 + (b - r) / d;
    else
      h = 4 + (r - g) / d;
    h /= 6;
    // Reds that lean to blue come out negative and get a whole turn added. For (255, 0, 1) h
    // becomes about 0.9993, which rounds to hue 240.
    if (h < 0) h += 1;
  }
  return {RoundEven(h * 240), RoundEven(s * 240), RoundEven(l * 240)};
}

// m2 is the largest channel and m1 the smallest. The sixth of the circle, k, decides which channel
// takes which, and the fraction f places the remaining one on its way up from m1 or down from m2.
TColor HueSatLumToColor(int hue, int sat, int lum) {
  const double h = hue / 239.0, s = sat / 240.0, l = lum / 240.0;
  const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
  // m2 is a divisor further down, so black has to leave here.
  if (m2 <= 0) return clBlack;
  const double m1 = 2 * l - m2;
  const double x = h * 6;
  const int k = static_cast<int>(x);
  const double f = x - k;
  const double v = m2 * ((m2 - m1) / m2) * f;
  const double up = m1 + v, down = m2 - v;
  double r, g, b;
  switch (k) {
    case 1: r = down, g = m2, b = m1; break;
    case 2: r = m1, g = m2, b = up; break;
    case 3: r = m1, g = down, b = m2; break;
    case 4: r = up, g = m1, b = m2; break;
    case 5: r = m2, g = m1, b = down; break;
    // Taken for k = 0 and also for k = 6: hue 240 gives 240 / 239 * 6, just over 6, which is the
    // red sixth again.
    default: r = m2, g = up, b = m1; break;
  }
  // A luminance above 240 makes channels larger than 1; the clamp turns them into 255 instead of
  // letting them overflow.
  auto channel = [](double c) { return RoundEven(std::clamp(c, 0.0, 1.0) * 255); };
  return RGBColor(channel(r), channel(g), channel(b));
}

// The rectangle is half-open, so the right and bottom lines lie at Right - 1 and Bottom - 1.
// Colour B is drawn last and wins the corners it shares with A. The pen's width is used as it
// stands: PaintEdgeBands and PaintBorderLayers set it to 1 beforehand. Colour, style and mode of
// the pen stay changed afterwards.
TRect PaintEdgeLines(TCanvas& canvas, TRect r, TColor a, TColor b, TSides sides) {
  canvas.Pen.Color = a;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Mode = pmCopy;
  if (sides & SideBit(sdLeft)) {
    canvas.MoveTo(r.Left, r.Top);
    canvas.LineTo(r.Left, r.Bottom);
  }
  if (sides & SideBit(sdTop)) {
    canvas.MoveTo(r.Left, r.Top);
    canvas.LineTo(r.Right, r.Top);
  }
  canvas.Pen.Color = b;
  if (sides & SideBit(sdRight)) {
    canvas.MoveTo(r.Right - 1, r.Top);
    canvas.LineTo(r.Right - 1, r.Bottom);
  }
  if (sides & SideBit(sdBottom)) {
    canvas.MoveTo(r.Left, r.Bottom - 1);
    canvas.LineTo(r.Right, r.Bottom - 1);
  }
  // A side that was not drawn keeps its edge, so the next ring still reaches the outer border
  // there.
  if (sides & SideBit(sdLeft)) ++r.Left;
  if (sides & SideBit(sdTop)) ++r.Top;
  if (sides & SideBit(sdRight)) --r.Right;
  if (sides & SideBit(sdBottom)) --r.Bottom;
  return r;
}

TRect PaintEdgeBands(TCanvas& canvas, TRect r, TColor a, TColor b, int width, TSides sides) {
  canvas.Pen.Width = 1;
  for (int i = 0; i < width; ++i) r = PaintEdgeLines(canvas, r, a, b, sides);
  return r;
}

namespace {

// Two lines, the first and second colour meeting at clean corners; 2 pixels wide.
TRect PaintEtched(TCanvas& canvas, const TRect& r, TColor first, TColor second, TSides sides) {
  const bool left = sides & SideBit(sdLeft), top = sides & SideBit(sdTop);
  const bool right = sides & SideBit(sdRight), bottom = sides & SideBit(sdBottom);
  if (right)
    canvas.SetPixel(r.Right - 1, r.Top, second);
  else if (top)
    canvas.SetPixel(r.Right - 1, r.Top, first);
  if (bottom)
    canvas.SetPixel(r.Left, r.Bottom - 1, second);
  else if (left)
    canvas.SetPixel(r.Left, r.Bottom - 1, first);
  if (top && !left) canvas.SetPixel(r.Left, r.Top + 1, second);
  if (left && !top) canvas.SetPixel(r.Left + 1, r.Top, second);
  if (bottom && !right) canvas.SetPixel(r.Right - 1, r.Bottom - 2, first);
  if (right && !bottom) canvas.SetPixel(r.Right - 2, r.Bottom - 1, first);
  PaintEdgeLines(canvas, {r.Left + 1, r.Top + 1, r.Right, r.Bottom}, second, second, sides);
  PaintEdgeLines(canvas, r, first, first, sides);
  // Each drawn side gives up two pixels, which must agree with the 2 that FrameStyleWidth returns
  // for fsGroove and fsBump.
  TRect inner = r;
  if (left) inner.Left += 2;
  if (top) inner.Top += 2;
  if (right) inner.Right -= 2;
  if (bottom) inner.Bottom -= 2;
  return inner;
}

// Colours of two nested one-pixel rings; the A members go to the left and top, the B members to
// the right and bottom.
struct TwoPass {
  TColor outerA, outerB, innerA, innerB;
};

// The second ring is drawn in the rectangle the first one returns, so together they take two
// pixels from each chosen side.
TRect PaintTwoPass(TCanvas& canvas, const TRect& r, const TwoPass& p, TSides sides) {
  const TRect mid = PaintEdgeLines(canvas, r, p.outerA, p.outerB, sides);
  return PaintEdgeLines(canvas, mid, p.innerA, p.innerB, sides);
}

}  // namespace

// Light on the left and top with dark on the right and bottom looks raised, the reverse looks
// sunken. fsStatus and fsPopup are one pixel wide here; a wider bevel is drawn by PaintLayerFrame.
// A value outside the enumeration draws nothing and returns r unchanged.
TRect PaintFrameStyle(TCanvas& canvas, TRect r, TFrameStyle style, TSides sides) {
  switch (style) {
    case fsNone: return r;
    case fsFlat: return PaintEdgeLines(canvas, r, clWindowFrame, clWindowFrame, sides);
    case fsStatus: return PaintEdgeLines(canvas, r, clBtnShadow, clBtnHighlight, sides);
    case fsPopup: return PaintEdgeLines(canvas, r, clBtnHighlight, clBtnShadow, sides);
    case fsGroove: return PaintEtched(canvas, r, clBtnShadow, clBtnHighlight, sides);
    case fsBump: return PaintEtched(canvas, r, clBtnHighlight, clBtnShadow, sides);
    case fsRaised: return PaintTwoPass(canvas, r, {cl3DLight, clBtnText, clBtnHighlight, clBtnShadow}, sides);
    case fsLowered: return PaintTwoPass(canvas, r, {clBtnShadow, clBtnHighlight, clBtnText, cl3DLight}, sides);
    case fsButtonUp: return PaintTwoPass(canvas, r, {clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnShadow}, sides);
    case fsButtonDown: return PaintTwoPass(canvas, r, {clBtnText, clBtnText, clBtnShadow, clBtnShadow}, sides);
  }
  return r;
}

TRect PaintFrameStyleAll(TCanvas& canvas, const TRect& r, TFrameStyle style) {
  return PaintFrameStyle(canvas, r, style, kAllSides);
}

TRect PaintTintedFrameStyle(TCanvas& canvas, TRect r, TColor base, TFrameStyle style, TSides sides) {
  const THueSatLum hsl = ColorToHueSatLum(base);
  // Shifts luminance while hue and saturation stay. With a base luminance of 200, tint(-50) gives
  // 150 and tint(100) stops at 255, which HueSatLumToColor turns into white.
  auto tint = [&](int n) { return HueSatLumToColor(hsl.Hue, hsl.Sat, std::clamp(hsl.Lum + n, 0, 255)); };
  switch (style) {
    case fsNone: return r;
    case fsFlat: return PaintEdgeLines(canvas, r, tint(-50), tint(-50), sides);
    case fsStatus: return PaintEdgeLines(canvas, r, tint(-50), tint(100), sides);
    case fsPopup: return PaintEdgeLines(canvas, r, tint(100), tint(-50), sides);
    case fsGroove: return PaintEtched(canvas, r, tint(-50), tint(100), sides);
    case fsBump: return PaintEtched(canvas, r, tint(100), tint(-50), sides);
    case fsLowered: return PaintTwoPass(canvas, r, {tint(-50), tint(100), tint(-100), tint(50)}, sides);
    case fsRaised: return PaintTwoPass(canvas, r, {tint(50), tint(-100), tint(100), tint(-50)}, sides);
    case fsButtonUp: return PaintTwoPass(canvas, r, {tint(100), tint(-100), tint(40), tint(-50)}, sides);
    case fsButtonDown: return PaintTwoPass(canvas, r, {tint(-100), tint(-100), tint(-50), tint(-50)}, sides);
  }
  return r;
}

TRect PaintTintedFrameStyleAll(TCanvas& canvas, const TRect& r, TColor base, TFrameStyle style) {
  return PaintTintedFrameStyle(canvas, r, base, style, kAllSides);
}

TRect PaintKeyFrameSides(TCanvas& canvas, const TRect& r, bool down, TSides sides) {
  return PaintFrameStyle(canvas, r, down ? fsButtonDown : fsButtonUp, sides);
}

TRect PaintTintedKeyFrameSides(TCanvas& canvas, const TRect& r, TColor base, bool down, TSides sides) {
  return PaintTintedFrameStyle(canvas, r, base, down ? fsButtonDown : fsButtonUp, sides);
}

TRect PaintKeyFrame(TCanvas& canvas, const TRect& r, bool down) {
  return PaintKeyFrameSides(canvas, r, down, kAllSides);
}

TRect PaintTintedKeyFrame(TCanvas& canvas, const TRect& r, TColor base, bool down) {
  return PaintTintedKeyFrameSides(canvas, r, base, down, kAllSides);
}

// BorderContentRect relies on these widths, so they have to match what PaintLayerFrame draws for
// the same style; a new style needs an entry in both unless it is two pixels wide.
int FrameStyleWidth(TFrameStyle style, int bevelWidth) {
  switch (style) {
    case fsNone: return 0;
    case fsFlat: return 1;
    case fsStatus:
    case fsPopup: return bevelWidth;
    default: return 2;
  }
}

namespace {

// The flat and one-line styles take their colours and bevel width from the layers record; the
// remaining ones use the system colours of PaintFrameStyle.
TRect PaintLayerFrame(TCanvas& canvas, TRect r, TFrameStyle style, const TBorderLayers& b) {
  switch (style) {
    case fsFlat: return PaintEdgeBands(canvas, r, b.FlatColor, b.FlatColor, 1, b.Sides);
    case fsPopup: return PaintEdgeBands(canvas, r, b.Highlight, b.Shadow, b.BevelWidth, b.Sides);
    case fsStatus: return PaintEdgeBands(canvas, r, b.Shadow, b.Highlight, b.BevelWidth, b.Sides);
    default: return PaintFrameStyle(canvas, r, style, b.Sides);
  }
}

}  // namespace

// Works from the outside in, each layer starting in the rectangle the previous one left. The order
// must stay that of the widths added up in BorderContentRect.
TRect PaintBorderLayers(TCanvas& canvas, TRect r, const TBorderLayers& b) {
  canvas.Pen.Width = 1;
  r = PaintEdgeLines(canvas, r, clBlack, clBlack, b.FrameSides);
  r = PaintLayerFrame(canvas, r, b.Outer, b);
  if (b.Width > 0) r = PaintEdgeBands(canvas, r, b.Color, b.Color, b.Width, b.Sides);
  return PaintLayerFrame(canvas, r, b.Inner, b);
}

// Computes the inner rectangle without a canvas. With all sides set, a popup outer frame of bevel
// 2, Width 3 and a lowered inner frame, each side loses 1 + 3 + 2 + 2 = 8 pixels, or 5 when the
// solid border is left out.
TRect BorderContentRect(TRect r, const TBorderLayers& b, bool includeBorderWidth) {
  auto shrink = [&](TSides sides, int n) {
    if (sides & SideBit(sdLeft)) r.Left += n;
    if (sides & SideBit(sdTop)) r.Top += n;
    if (sides & SideBit(sdRight)) r.Right -= n;
    if (sides & SideBit(sdBottom)) r.Bottom -= n;
  };
  shrink(b.FrameSides, 1);
  if (includeBorderWidth) shrink(kAllSides, b.Width);
  shrink(b.Sides, FrameStyleWidth(b.Outer, b.BevelWidth));
  shrink(b.Sides, FrameStyleWidth(b.Inner, b.BevelWidth));
  return r;
}

TFont MakeAngledFont(const TFont& font, int angle) {
  TFont f = font;
  // Orientation counts tenths of a degree, so 45 degrees become 450.
  f.Orientation = angle * 10;
  return f;
}

// ---- the blink timer -----------------------------------------------------------------

TBvBlinkingControlsList::TBvBlinkingControlsList() : timer_(nullptr, "BlinkTimer") {
  // The callback holds a bare this, which is why the destructor switches the timer off. phase_
  // starts at 1, so the first tick goes to the normal phase.
  timer_.OnTimer = [this] { Tick(); };
  timer_.SetInterval(offInterval_);
  timer_.SetEnabled(true);
}

TBvBlinkingControlsList::~TBvBlinkingControlsList() { timer_.SetEnabled(false); }

// Keeps a pointer without owning it: a control has to call Detach before it dies. Attaching twice
// lists it twice, and Detach removes one entry per call.
void TBvBlinkingControlsList::Attach(TBlinkingControl* control) { controls_.push_back(control); }

void TBvBlinkingControlsList::Detach(TBlinkingControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it != controls_.end()) controls_.erase(it);
}

void TBvBlinkingControlsList::Tick() {
  phase_ = phase_ == 0 ? 1 : 0;
  // The interval is set anew on every tick for the phase just entered, so a changed OffInterval or
  // OnInterval takes effect here and not at once.
  timer_.SetInterval(phase_ == 0 ? offInterval_ : onInterval_);
  // A control may go away while it is told; work on a copy.
  const std::vector<TBlinkingControl*> controls = controls_;
  for (TBlinkingControl* c : controls) {
    // Looks in the live list, because a control told earlier in this tick may have detached this
    // one and left its pointer in the copy dangling. Controls attached meanwhile wait for the next
    // tick.
    if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
    if (c->BlinkQuery()) c->BlinkPhaseChanged(phase_);
  }
}

namespace {
std::unique_ptr<TBvBlinkingControlsList> g_blinkingList;
}

TBvBlinkingControlsList* BlinkingList() { return g_blinkingList.get(); }

// Making the list also starts its timer, so it should be called when a control really needs to
// blink.
TBvBlinkingControlsList& EnsureBlinkingList() {
  if (!g_blinkingList) g_blinkingList = std::make_unique<TBvBlinkingControlsList>();
  return *g_blinkingList;
}

// Meant to follow a Detach. Once the list is freed, pointers and references obtained earlier are
// dead and must be fetched again.
void ReleaseBlinkingList() {
  if (g_blinkingList && g_blinkingList->ControlCount() == 0) g_blinkingList.reset();
}

}  // namespace qx
