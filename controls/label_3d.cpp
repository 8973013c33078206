/*
 * Draws a bordered caption in straight, turned or curved form and keeps the widget's size and
 * colours in step with its settings. A setter stores its value, then either asks for a repaint or
 * goes through Changed, which first fits the widget to the caption. Painting builds the border,
 * background and text in image_ and copies the result to the widget. The shared blinking list and
 * the mouse events change only the colours: the text passes of an enabled label take
 * currentColor_, while font_.Color is the source it is normally set from. AdjustedSize and the
 * drawing methods use the same border widths and shadow depth, so a change to one usually needs a
 * change to the other.
 */
#include "controls/label_3d.h"

#include <QEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "platform/ui/exception_barrier.h"

namespace qx {

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

TBvLabel::TBvLabel(QWidget* parent, const std::string& caption) : TControlOf<QWidget>(parent) {
  normalColor_ = currentColor_ = savedFontColor_ = font_.Color;
  // This size stays when the caption is empty, as SetCaption then finds nothing changed and
  // returns before any automatic sizing.
  resize(65, 17);
  EnsureBlinkingList().Attach(this);
  SetCaption(caption);
}

TBvLabel::~TBvLabel() {
  // The list must let go of the label before the label's share of it is released, or a later blink
  // phase would call into a destroyed object.
  if (TBvBlinkingControlsList* list = BlinkingList()) list->Detach(this);
  ReleaseBlinkingList();
}

// Bounds come first, so that the repaint is asked for at the final size.
void TBvLabel::Changed() {
  AdjustBounds();
  update();
}

void TBvLabel::SetCaption(const std::string& c) {
  if (c == caption_) return;
  caption_ = c;
  Changed();
}

void TBvLabel::SetFont(const TFont& f) {
  if (f == font_) return;
  font_ = f;
  // While blinking, currentColor_ belongs to the blink phases, so a new font colour is not put
  // into it here.
  if (!blinking_) normalColor_ = currentColor_ = f.Color;
  Changed();
}

// An equal value returns early, which saves a repaint and a new measurement. The last argument is
// the method called once the value is stored.
#define QX_SETTER(Name, member, Type, after) \
  void TBvLabel::Set##Name(Type v) {         \
    if (v == member) return;                 \
    member = v;                              \
    after();                                 \
  }
// Changed goes with the properties that AdjustBounds or AdjustedSize reads; update is enough for
// those that alter only the painting. A new property that affects the size must use Changed.
QX_SETTER(Color, color_, TColor, update)
QX_SETTER(Alignment, alignment_, TAlignment, Changed)
QX_SETTER(Layout, layout_, TTextLayout, update)
QX_SETTER(WordWrap, wordWrap_, bool, Changed)
QX_SETTER(AutoSize, autoSize_, bool, Changed)
QX_SETTER(Transparent, transparent_, bool, update)
QX_SETTER(TextStyle, textStyle_, TTextStyle, Changed)
QX_SETTER(LightTextStyle, lightTextStyle_, bool, update)
QX_SETTER(HighlightColor, highlightColor_, TColor, update)
QX_SETTER(ShadowColor, shadowColor_, TColor, update)
QX_SETTER(ShadowDepth, shadowDepth_, int, Changed)
QX_SETTER(CenterPoint, centerPoint_, TCenterPoint, update)
QX_SETTER(BlinkColor, blinkColor_, TColor, update)
QX_SETTER(FrameSides, border_.FrameSides, TSides, Changed)
QX_SETTER(BorderOuter, border_.Outer, TFrameStyle, Changed)
QX_SETTER(BorderInner, border_.Inner, TFrameStyle, Changed)
QX_SETTER(BorderSides, border_.Sides, TSides, Changed)
QX_SETTER(BorderWidth, border_.Width, int, Changed)
QX_SETTER(BorderColor, border_.Color, TColor, update)
QX_SETTER(BorderHighlight, border_.Highlight, TColor, update)
QX_SETTER(BorderShadow, border_.Shadow, TColor, update)
QX_SETTER(BevelWidth, border_.BevelWidth, int, Changed)
QX_SETTER(FlatColor, border_.FlatColor, TColor, update)
#undef QX_SETTER

void TBvLabel::SetAngle(int a) {
  if (a == angle_) return;
  // Brings any angle into 0 to 359: 450 gives 90 and -30 gives 330. A negative multiple such as
  // -360 gives 360 here, which the next line turns into 0.
  angle_ = a < 0 ? 360 + a % 360 : a % 360;
  if (angle_ == 360) angle_ = 0;
  // Every font we draw with can turn, so no face needs replacing here.
  if (angle_ != 0 && rotation_ == roNone) rotation_ = roFlat;
  Changed();
}

void TBvLabel::SetRotation(TRotation r) {
  if (r == rotation_) return;
  rotation_ = r;
  // Choosing flat rotation starts again from angle 0, so set the rotation before the angle. Curved
  // text keeps its angle, which is where its first letter stands.
  if (r == roNone || r == roFlat) angle_ = 0;
  if (r == roFlat) centerPoint_ = cpCenter;
  Changed();
}

void TBvLabel::SetBlinking(bool b) {
  if (b == blinking_) return;
  blinking_ = b;
  // Blinking may stop in the phase that shows the blink colour, so the normal colour is put back
  // at once.
  if (!b) currentColor_ = normalColor_;
  update();
}

int TBvLabel::BlinkIntervalOn() const {
  const TBvBlinkingControlsList* list = BlinkingList();
  return list ? list->OnInterval() : 500;
}

// The list takes 16 bits, so the interval has to lie between 0 and 65535 ms. The list is created
// here if there is none yet.
void TBvLabel::SetBlinkIntervalOn(int ms) { EnsureBlinkingList().SetOnInterval(static_cast<std::uint16_t>(ms)); }

int TBvLabel::BlinkIntervalOff() const {
  const TBvBlinkingControlsList* list = BlinkingList();
  return list ? list->OffInterval() : 500;
}

void TBvLabel::SetBlinkIntervalOff(int ms) { EnsureBlinkingList().SetOffInterval(static_cast<std::uint16_t>(ms)); }

void TBvLabel::SetFlyByEnabled(bool f) {
  if (f == flyByEnabled_) return;
  flyByEnabled_ = f;
  // Switching off while the mouse is over the label puts the saved colour back now, because
  // leaveEvent does nothing once the setting is off.
  if (!f && flyByActive_) {
    flyByActive_ = false;
    TFont font = font_;
    font.Color = savedFontColor_;
    SetFont(font);
  }
}

void TBvLabel::BlinkPhaseChanged(int phase) {
  if (!blinking_) return;
  // Phase 1 shows the blink colour and every other phase the normal one. The repaint that follows
  // is immediate and does not wait for the event loop.
  currentColor_ = phase == 1 ? blinkColor_ : normalColor_;
  repaint();
}

void TBvLabel::enterEvent(QEnterEvent*) {
  if (flyByEnabled_) {
    // The colour must be saved before SetFont replaces it, as leaveEvent and SetFlyByEnabled
    // restore from this copy.
    savedFontColor_ = font_.Color;
    flyByActive_ = true;
    TFont font = font_;
    font.Color = flyByColor_;
    SetFont(font);
  }
  Fire(OnMouseEnter);
}

void TBvLabel::leaveEvent(QEvent*) {
  if (flyByEnabled_ && flyByActive_) {
    flyByActive_ = false;
    TFont font = font_;
    font.Color = savedFontColor_;
    SetFont(font);
  }
  Fire(OnMouseLeave);
}

void TBvLabel::changeEvent(QEvent* e) {
  // A disabled label is drawn in grey with a highlight copy, whatever its text style, so the
  // change needs a repaint.
  if (e->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(e);
}

TPoint TBvLabel::CenterPointAt() const {
  const int m = border_.Width, w = width(), h = height();
  // Flat rotation turns about the middle whatever centerPoint_ holds. Otherwise edge points lie
  // inside by the border width: a 100 by 40 label with width 3 has its lower right point at (97,
  // 37).
  if (rotation_ == roFlat) return {w / 2, h / 2};
  switch (centerPoint_) {
    case cpUpperLeft: return {m, m};
    case cpUpperCenter: return {w / 2, m};
    case cpUpperRight: return {w - m, m};
    case cpLeftCenter: return {m, h / 2};
    case cpCenter: return {w / 2, h / 2};
    case cpRightCenter: return {w - m, h / 2};
    case cpLowerLeft: return {m, h - m};
    case cpLowerCenter: return {w / 2, h - m};
    case cpLowerRight: return {w - m, h - m};
  }
  return {w / 2, h / 2};
}

QSize TBvLabel::AdjustedSize() const {
  TCanvas canvas;
  canvas.Font = font_;
  // Wrapped text is measured at the present width, so only its height is found. A single line gets
  // a width large enough not to limit it.
  TRect r{0, 0, wordWrap_ ? width() : 0x7FFF, 0};
  canvas.DrawText(
      caption_, r,
      (wordWrap_ ? dtWordBreak : dtSingleLine) | dtExpandTabs | dtCalcRect | (ShowAccelChar ? 0u : dtNoPrefix));
  int w = r.Width(), h = r.Height();
  if (wordWrap_) w = width();
  // Counts how many of two opposite sides are drawn, 0 to 2, so that a border on the left alone
  // adds its thickness once.
  auto sideCount = [](TSides s, TSide a, TSide b) { return ((s & SideBit(a)) ? 1 : 0) + ((s & SideBit(b)) ? 1 : 0); };
  w += sideCount(border_.FrameSides, sdLeft, sdRight);
  h += sideCount(border_.FrameSides, sdTop, sdBottom);
  const int layers = FrameStyleWidth(border_.Outer, border_.BevelWidth) +
                     FrameStyleWidth(border_.Inner, border_.BevelWidth) + border_.Width;
  w += layers * sideCount(border_.Sides, sdLeft, sdRight);
  h += layers * sideCount(border_.Sides, sdTop, sdBottom);
  if (textStyle_ == tsShadow && rotation_ == roNone) {
    w += shadowDepth_;
    h += shadowDepth_;
  }
  if (rotation_ == roFlat && angle_ != 0 && angle_ != 180) {
    if (textStyle_ == tsShadow) {
      w += shadowDepth_ / 2;
      h += shadowDepth_ / 2;
    }
    double phi = (angle_ % 90) * std::numbers::pi / 180;
    if (angle_ == 90 || angle_ == 270) phi += std::numbers::pi / 2;
    // The box around the turned text: 60 by 20 at 30 degrees gives 60 * 0.866 + 20 * 0.5, or 62
    // wide, and 20 * 0.866 + 60 * 0.5, or 47 high. At 90 and 270 degrees phi is a right angle, and
    // width and height change places.
    const int nw = RoundEven(w * std::cos(phi) + h * std::sin(phi));
    const int nh = RoundEven(h * std::cos(phi) + w * std::sin(phi));
    w = nw;
    h = nh;
  }
  return {w, h};
}

void TBvLabel::AdjustBounds() {
  if (!autoSize_) return;
  const QSize want = AdjustedSize();
  if (want == size()) return;
  const int right = x() + width();
  // The right edge stays put for right-justified text, and for other text in a right-to-left
  // layout. With x 100 and width 65, growing to 80 moves x to 85.
  const bool keepRight = (alignment_ == taRightJustify) != (layoutDirection() == Qt::RightToLeft);
  setGeometry(keepRight ? right - want.width() : x(), y(), want.width(), want.height());
}

void TBvLabel::StyledTextOut(TCanvas& canvas, const TRect& clip, int x, int y, const std::string& text, int shadow,
                             int mainShift) {
  auto out = [&](int dx, int dy, TColor c) {
    canvas.Font.Color = c;
    canvas.TextRect(clip, x + dx, y + dy, text);
  };
  // The offset copy is drawn first, so that the grey text lies on top of it. The same order holds
  // for the styles below.
  if (!isEnabled()) {
    out(1, 1, clBtnHighlight);
    out(0, 0, clGrayText);
    return;
  }
  if (textStyle_ == tsRaised || textStyle_ == tsRecessed) {
    const TColor dark = textStyle_ == tsRaised ? shadowColor_ : highlightColor_;
    const TColor light = textStyle_ == tsRaised ? highlightColor_ : shadowColor_;
    // The light style leaves out the shadow-coloured copy in both cases: the one at +1 for raised
    // text and the one at -1 for recessed text. The highlight copy remains.
    if (!(textStyle_ == tsRaised && lightTextStyle_)) out(1, 1, dark);
    if (!(textStyle_ == tsRecessed && lightTextStyle_)) out(-1, -1, light);
    out(0, 0, currentColor_);
  } else if (textStyle_ == tsShadow) {
    out(shadow, shadow, shadowColor_);
    out(-mainShift, -mainShift, currentColor_);
  } else {
    out(0, 0, currentColor_);
  }
}

void TBvLabel::DrawStraight(TCanvas& canvas) {
  TRect r = BorderContentRect({0, 0, width(), height()}, border_, true);
  canvas.Font = font_;
  // Flat rotation turns the text about the centre even at angle 0; a curve
  // too small to follow falls back to plain text.
  if (rotation_ == roNone || (rotation_ == roCurve && angle_ == 0)) {
    unsigned flags = (alignment_ == taLeftJustify ? dtLeft : (alignment_ == taRightJustify ? dtRight : dtCenter)) |
                     dtExpandTabs | (wordWrap_ ? dtWordBreak : 0u) | (ShowAccelChar ? 0u : dtNoPrefix);
    if (layout_ != tlTop) {
      // Measured on a copy, because dtCalcRect writes the text's size into the rectangle it is
      // given.
      TRect m = r;
      canvas.DrawText(caption_, m, flags | dtCalcRect);
      // The free space under the text, halved for centred layout. With height 50, no border and
      // the text ending at 20, the text moves down by 30 at the bottom and by 15 in the centre.
      int shift = height() - border_.Width - m.Bottom;
      if (layout_ == tlCenter) shift /= 2;
      r.Top += shift;
      r.Bottom += shift;
    }
    // Text set against the right or bottom edge moves back by as much as its offset copy reaches
    // out, so that the copy stays within the edge.
    const int nudge = textStyle_ == tsShadow ? shadowDepth_ : 1;
    if (alignment_ == taRightJustify) {
      r.Left -= nudge;
      r.Right -= nudge;
    }
    if (layout_ == tlBottom) {
      r.Top -= nudge;
      r.Bottom -= nudge;
    }
    auto at = [&](int dx, int dy, TColor c) {
      TRect moved{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
      canvas.Font.Color = c;
      canvas.DrawText(caption_, moved, flags);
    };
    if (!isEnabled()) {
      at(1, 1, clBtnHighlight);
      at(0, 0, clGrayText);
      return;
    }
    if (textStyle_ == tsRaised || textStyle_ == tsRecessed) {
      const TColor dark = textStyle_ == tsRaised ? shadowColor_ : highlightColor_;
      const TColor light = textStyle_ == tsRaised ? highlightColor_ : shadowColor_;
      if (!(textStyle_ == tsRaised && lightTextStyle_)) at(1, 1, dark);
      if (!(textStyle_ == tsRecessed && lightTextStyle_)) at(-1, -1, light);
    } else if (textStyle_ == tsShadow) {
      at(shadowDepth_, shadowDepth_, shadowColor_);
    }
    at(0, 0, currentColor_);
    return;
  }
  // Turned text about the centre point.
  const int c = textStyle_ == tsShadow ? shadowDepth_ / 2 : 0;
  // The direction at right angles to the text. Moving s along it, a quarter of the line height
  // plus half the shadow, sets the baseline so that the letters lie about the centre point. At 30
  // degrees and s = 8, x grows by 4 and y by 7.
  const double theta = (angle_ + 90) * std::numbers::pi / 180;
  const int s = canvas.TextHeight("Pp") / 4 + c;
  const int w = canvas.TextWidth(caption_) + c;
  const int t = canvas.TextHeight("Pp") + c;
  TPoint p = CenterPointAt();
  int x = p.X, y = p.Y;
  unsigned align = txBaseline;
  const bool centred = alignment_ == taCenter, right = alignment_ == taRightJustify;
  if (angle_ == 90 || angle_ == 270) x -= RoundEven(std::cos(theta) * s);
  // Only the four right angles follow the alignment; any other angle centres the text. At 90
  // degrees the text runs upwards from y, so with Top 0, Bottom 100 and a text width of 60,
  // centred text starts at 80 and ends at 20. At 270 it runs from 20 down to 80.
  switch (angle_) {
    case 0:
      align = centred ? txCenter | txTop : txLeft | txTop;
      if (!centred) x = right ? r.Right - w - c : r.Left + c;
      y -= t / 2;
      break;
    case 90: y = centred ? r.Bottom - (r.Bottom - w) / 2 : (right ? r.Top + w + c : r.Bottom - c); break;
    case 180:
      x = centred ? r.Right - (r.Right - w) / 2 : (right ? r.Left + w : r.Right - c);
      y -= t / 4;
      break;
    case 270: y = centred ? (r.Bottom - w) / 2 : (right ? r.Bottom - w - c : r.Top + c); break;
    default:
      x -= RoundEven(std::cos(theta) * s);
      y += RoundEven(std::sin(theta) * s);
      align = txCenter | txBaseline;
      break;
  }
  canvas.Font = MakeAngledFont(font_, angle_);
  canvas.TextAlign = align;
  // The shadow is split evenly, half forward and half back, which keeps the pair centred.
  StyledTextOut(canvas, r, x, y, caption_, c, c);
  canvas.TextAlign = txLeft | txTop;
}

void TBvLabel::DrawCurved(TCanvas& canvas) {
  const int d = 2 * border_.Width, w = width(), h = height();
  int rx, ry;
  // The ellipse takes the full width or height in a direction where the centre lies on an edge,
  // and half of it where the centre lies in the middle.
  switch (centerPoint_) {
    case cpUpperCenter:
    case cpLowerCenter: rx = w / 2 - d, ry = h - d; break;
    case cpLeftCenter:
    case cpRightCenter: rx = w - d, ry = h / 2 - d; break;
    case cpCenter: rx = w / 2 - d, ry = h / 2 - d; break;
    default: rx = w - d, ry = h - d; break;
  }
  // A label too small for its border has no ellipse to follow.
  if (rx <= 0 || ry <= 0) {
    DrawStraight(canvas);
    return;
  }
  const TPoint centre = CenterPointAt();
  canvas.Font = font_;
  const int lineHeight = canvas.TextHeight("Yy");
  // The angle between letters in radians, the same for all of them: a "w" 10 wide and a radius of
  // 60 give 12 / 60 = 0.2, about 11 degrees.
  const double step = (canvas.TextWidth("w") + 2) / static_cast<double>(rx);
  double theta = angle_ * std::numbers::pi / 180;
  const TRect clip{0, 0, w, h};
  canvas.TextAlign = txCenter | txBaseline;
  for (char ch : caption_) {
    // Angle 0 is straight above the centre and positive angles lie to its left. Since theta falls
    // with each letter, the caption runs clockwise. The radii are shortened by a line height to
    // keep the letters inside.
    const int x = centre.X - RoundEven(std::sin(theta) * (rx - lineHeight));
    const int y = centre.Y - RoundEven(std::cos(theta) * (ry - lineHeight));
    canvas.Font = font_;
    // The orientation is in tenths of a degree, so each letter leans with its place on the curve:
    // 30 degrees gives 300.
    canvas.Font.Orientation = RoundEven(theta * 1800 / std::numbers::pi);
    StyledTextOut(canvas, clip, x, y, std::string(1, ch), shadowDepth_, 0);
    theta -= step;
  }
  canvas.TextAlign = txLeft | txTop;
}

void TBvLabel::paintEvent(QPaintEvent*) {
  // The image is kept between paints and made anew only when the size differs. At least one pixel
  // each way is asked for, as an empty QImage cannot be painted on.
  if (image_.size() != size()) image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  // Clears the last picture; where a transparent label draws nothing, what lies behind the widget
  // shows through.
  image_.fill(Qt::transparent);
  TCanvas canvas(&image_);
  Guarded([&] {
    TRect r = PaintBorderLayers(canvas, {0, 0, width(), height()}, border_);
    if (!transparent_) {
      canvas.Brush.Style = bsSolid;
      canvas.Brush.Color = color_;
      canvas.FillRect(r);
    }
    canvas.Brush.Style = bsClear;
    if (rotation_ == roCurve)
      DrawCurved(canvas);
    else
      DrawStraight(canvas);
  });
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

}  // namespace qx
