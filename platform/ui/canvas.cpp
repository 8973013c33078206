/*
 * Draws lines, shapes, text and pictures into a QImage that the canvas points to, and shows one
 * such image in a widget. One-pixel lines, frames and patterned fills write 32-bit pixels straight
 * into the scan lines, while wide pens, plain fills, curves and text go through a QPainter opened
 * for that one call. Pen position and dash phase carry over from call to call, so the order of
 * line calls changes the picture. A finished drawing call reports through OnChange, which the
 * paint box turns into update(), and its paint event then copies the image to the screen.
 */
#include "platform/ui/canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/core/code_pages.h"
#include "platform/ui/exception_barrier.h"
#include "platform/ui/qt_text.h"

namespace qx {

// ColorToRGB comes first, so that an entry of the system palette is turned into its present value
// before the red, green and blue parts are taken.
QColor ToQColor(TColor c) {
  TColor rgb = ColorToRGB(c);
  return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

namespace {

// Packs a colour as Qt's 32-bit formats store it, with the top byte opaque: red 16, green 132,
// blue 208 becomes 0xFF1084D0.
quint32 ToPixel(TColor c) {
  TColor rgb = ColorToRGB(c);
  return 0xFF000000u | (static_cast<quint32>(RedOf(rgb)) << 16) | (static_cast<quint32>(GreenOf(rgb)) << 8) |
         static_cast<quint32>(BlueOf(rgb));
}

// On/off run lengths of the styled one-pixel pens.
struct DashPattern {
  // Runs alternate between drawn and gap, starting with a drawn one. Only the first `count`
  // entries are used, and the count is even so that the pattern joins up when it repeats.
  int runs[6];
  int count;
};

// Returns nullptr for a pen without dashes. That includes psClear, so callers must sort out the
// clear pen themselves before they draw a line.
const DashPattern* PatternOf(TPenStyle s) {
  static const DashPattern kDash{{18, 6}, 2};
  static const DashPattern kDot{{3, 3}, 2};
  static const DashPattern kDashDot{{9, 6, 3, 6}, 4};
  static const DashPattern kDashDotDot{{9, 3, 3, 3, 3, 3}, 6};
  switch (s) {
    case psDash: return &kDash;
    case psDot: return &kDot;
    case psDashDot: return &kDashDot;
    case psDashDotDot: return &kDashDotDot;
    default: return nullptr;
  }
}

int PatternLength(const DashPattern& p) {
  int n = 0;
  for (int i = 0; i < p.count; ++i) n += p.runs[i];
  return n;
}

// True when position `phase` of the pattern is in a drawn run.
bool PatternOn(const DashPattern& p, int phase) {
  // Expects a phase of zero or more. In the dash-dot pattern (9, 6, 3, 6; length 24) phase 40
  // wraps to 16, passes the runs of 9 and 6, and lands at 1 in the third run, which is drawn.
  phase %= PatternLength(p);
  for (int i = 0; i < p.count; ++i) {
    if (phase < p.runs[i]) return i % 2 == 0;
    phase -= p.runs[i];
  }
  return true;
}

QPainter::CompositionMode ModeOf(TPenMode m) {
  switch (m) {
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

}  // namespace

TRect TCanvas::ClipRect() const {
  if (!image_) return {};
  return {0, 0, image_->width(), image_->height()};
}

void TCanvas::Changed() const {
  if (OnChange) OnChange();
}

// The caller must have checked that there is an image, and its pixels must be 32 bits wide. Points
// outside are dropped here, so callers may pass them freely.
void TCanvas::PlotPixel(int x, int y, quint32 rgb) {
  if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return;
  quint32* p = reinterpret_cast<quint32*>(image_->scanLine(y)) + x;
  switch (Pen.Mode) {
    case pmCopy: *p = rgb; break;
    // The top byte is set again because XOR of two opaque pixels would clear it. Plotting the same
    // ink twice brings the old colour back.
    case pmXor: *p = 0xFF000000u | ((*p ^ rgb) & 0xFFFFFFu); break;
    case pmNot: *p = 0xFF000000u | (~*p & 0xFFFFFFu); break;
    case pmNotXor: *p = 0xFF000000u | (~(*p ^ rgb) & 0xFFFFFFu); break;
  }
}

namespace {

// Cuts the segment to the rectangle [lo, hi] in both axes (Liang-Barsky);
// false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double lo_x, double lo_y, double hi_x,
                 double hi_y) {
  // t0 and t1 bound the part still inside, as fractions of the segment. A segment from x = -10 to
  // 30 cut to 0..20 enters at 10/40 = 0.25 and leaves at 30/40 = 0.75, which gives the ends 0 and
  // 20.
  double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - lo_x, hi_x - x0, y0 - lo_y, hi_y - y0};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either wholly outside or not cut by it, and a
    // division by zero is avoided.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  // All four results are worked out before the first is stored, since each needs the original
  // start point.
  double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
  x0 = nx0;
  y0 = ny0;
  x1 = nx1;
  y1 = ny1;
  return true;
}

// Lines longer than this are first cut to the image, so that a point far
// off the picture costs nothing.
constexpr long long kLongLine = 1 << 16;

}  // namespace

// One-pixel line from (x0, y0) up to but not including (x1, y1).  A styled
// pen keeps its pattern phase from one segment to the next; with a solid
// brush the gaps take the brush colour.
void TCanvas::ThinLine(int ax0, int ay0, int ax1, int ay1) {
  const DashPattern* pattern = PatternOf(Pen.Style);
  const quint32 ink = ToPixel(Pen.Color);
  // Gaps are painted only in copy mode; in the other pen modes the pixels under a gap stay as they
  // are.
  const bool opaqueGaps = Brush.Style == bsSolid && Pen.Mode == pmCopy;
  const quint32 gap = ToPixel(Brush.Color);
  // Widened before subtracting, because the distance between two int coordinates may not fit in an
  // int.
  long long x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
  const long long steps = std::max(std::llabs(x1 - x0), std::llabs(y1 - y0));
  if (steps > kLongLine) {
    // Far ends: draw only the part near the image.  The pattern phase moves
    // on by the whole length.
    if (pattern) dashPhase_ = static_cast<int>((dashPhase_ + steps) % PatternLength(*pattern));
    double fx0 = static_cast<double>(x0), fy0 = static_cast<double>(y0);
    double fx1 = static_cast<double>(x1), fy1 = static_cast<double>(y1);
    const double m = 2;
    // The margin of 2 pixels puts the cut ends outside the image even after they are rounded.
    if (!ClipSegment(fx0, fy0, fx1, fy1, -m, -m, image_->width() + m, image_->height() + m)) return;
    x0 = std::llround(fx0);
    y0 = std::llround(fy0);
    x1 = std::llround(fx1);
    y1 = std::llround(fy1);
    // A cut end lies on the margin, outside the image, so leaving it out
    // changes nothing.
  }
  // Bresenham's algorithm for all directions; dy is kept negative so that one error term serves
  // both axes. From (0, 0) to (4, 2) the error starts at 4 - 2 = 2 and the pixels are (0, 0), (1,
  // 1), (2, 1) and (3, 2).
  long long dx = std::llabs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  long long dy = -std::llabs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  long long err = dx + dy;
  long long x = x0, y = y0;
  // The end point is tested before plotting, so it is left out and a line of no length draws
  // nothing.
  while (x != x1 || y != y1) {
    const int px = static_cast<int>(std::clamp<long long>(x, -1, INT_MAX));
    const int py = static_cast<int>(std::clamp<long long>(y, -1, INT_MAX));
    if (!pattern) {
      PlotPixel(px, py, ink);
    } else {
      if (PatternOn(*pattern, dashPhase_)) {
        PlotPixel(px, py, ink);
      } else if (opaqueGaps) {
        PlotPixel(px, py, gap);
      }
      // The phase moves on for pixels outside the image too, so the dashes do not shift when part
      // of a line is off the picture.
      dashPhase_ = (dashPhase_ + 1) % PatternLength(*pattern);
    }
    // Both tests use the error from before the step. When both hold, the line moves diagonally.
    long long e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

// Limits a box to just beyond the image. With an image 100 wide, x from -5000 to 1000000 becomes
// -2 to 102. The QRect is built from two corner points, so right() and bottom() give back the
// limited x2 and y2; callers take right() - left() as the width, not width().
QRect TCanvas::Visible(int x1, int y1, int x2, int y2) const {
  auto clampX = [&](int v) { return std::clamp(v, -2, image_->width() + 2); };
  auto clampY = [&](int v) { return std::clamp(v, -2, image_->height() + 2); };
  return QRect(QPoint(clampX(x1), clampY(y1)), QPoint(clampX(x2), clampY(y2)));
}

void TCanvas::LineTo(int x, int y) {
  if (image_ && !image_->isNull() && Pen.Style != psClear) {
    if (Pen.Width <= 1) {
      ThinLine(PenPos.X, PenPos.Y, x, y);
    } else {
      // Wide pens draw solid with round ends, cut to the image first.
      const int width = std::min(Pen.Width, 2 * (image_->width() + image_->height()));
      double x0 = PenPos.X, y0 = PenPos.Y, x1 = x, y1 = y;
      // The margin grows with the pen width, so that the round end at a cut stays out of sight.
      const double m = width + 2.0;
      if (ClipSegment(x0, y0, x1, y1, -m, -m, image_->width() + m, image_->height() + m)) {
        QPainter p(image_);
        p.setCompositionMode(ModeOf(Pen.Mode));
        p.setPen(QPen(ToQColor(Pen.Color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QLineF(x0, y0, x1, y1));
      }
    }
  }
  // The pen moves even when nothing was drawn, for example with a clear pen or no image, so that a
  // following LineTo starts at the right place.
  PenPos = {x, y};
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  TPoint saved = PenPos;
  // The listener is taken off while the segments are drawn, so the whole polyline reports one
  // change instead of one for each LineTo.
  auto onChange = std::move(OnChange);
  // A moved-from std::function has no specified content, so it is emptied explicitly.
  OnChange = nullptr;
  MoveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
  OnChange = std::move(onChange);
  PenPos = saved;
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (!image_ || image_->isNull() || points.empty()) return;
  QPolygon poly;
  for (const auto& pt : points) poly << QPoint(pt.X, pt.Y);
  QPainter p(image_);
  // The pen mode applies to the filling here as well as to the outline, unlike Rectangle, which
  // fills in plain copy.
  p.setCompositionMode(ModeOf(Pen.Mode));
  // Width 0 is Qt's cosmetic pen, which is one pixel wide.
  if (Pen.Style == psClear)
    p.setPen(Qt::NoPen);
  else
    p.setPen(QPen(ToQColor(Pen.Color), Pen.Width <= 1 ? 0 : Pen.Width));
  p.setBrush(Brush.Style == bsSolid ? QBrush(ToQColor(Brush.Color)) : QBrush(Qt::NoBrush));
  p.drawPolygon(poly);
  // The painter lets go of the image before the listener hears of the change, since the listener
  // may use the image.
  p.end();
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (!image_ || image_->isNull()) return;
  // The corners may come in any order; the sizes and edges below rely on x1 <= x2 and y1 <= y2.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  {
    // Edges far outside stay outside, and sizes cannot overflow.
    QRect v = Visible(x1, y1, x2, y2);
    x1 = v.left();
    y1 = v.top();
    x2 = v.right();
    y2 = v.bottom();
  }
  if (Pen.Style == psClear) {
    // The right and bottom edges are exclusive, and without an outline the filling stops one pixel
    // earlier still: (0, 0, 10, 5) fills 9 by 4 pixels.
    if (Brush.Style == bsSolid && x2 - x1 > 1 && y2 - y1 > 1) {
      QPainter p(image_);
      p.fillRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), ToQColor(Brush.Color));
    }
    Changed();
    return;
  }
  // With an outline only the inside is filled: (0, 0, 10, 5) fills 8 by 3 pixels from (1, 1), and
  // the edge pixels are left for the pen.
  if (Brush.Style == bsSolid && x2 - x1 > 2 && y2 - y1 > 2) {
    QPainter p(image_);
    p.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), ToQColor(Brush.Color));
  }
  if (x2 - x1 < 1 || y2 - y1 < 1) {
    Changed();
    return;
  }
  if (Pen.Width <= 1) {
    // The sides use up dash phase as they are drawn. It is put back afterwards, so a rectangle
    // between two LineTo calls does not disturb their pattern.
    int phase = dashPhase_;
    // The sides run round in a ring and each leaves out its end point, which the next one starts
    // with. In a box more than one pixel wide and high, each corner is thus plotted once, which
    // matters in the XOR modes.
    ThinLine(x1, y1, x2 - 1, y1);
    ThinLine(x2 - 1, y1, x2 - 1, y2 - 1);
    ThinLine(x2 - 1, y2 - 1, x1, y2 - 1);
    ThinLine(x1, y2 - 1, x1, y1);
    dashPhase_ = phase;
  } else {
    QPainter p(image_);
    p.setCompositionMode(ModeOf(Pen.Mode));
    p.setPen(QPen(ToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // Half the pen width is taken off at each side so that the stroke stays within the box. With a
    // pen of 4 and a box of 20 the drawn rectangle starts at 2 and is 15 wide, and its stroke
    // reaches from 0 to 19.
    int inset = Pen.Width / 2;
    p.drawRect(QRect(x1 + inset, y1 + inset, x2 - x1 - 1 - 2 * inset, y2 - y1 - 1 - 2 * inset));
  }
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (!image_ || image_->isNull()) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // Computed as double so that far-apart corners cannot overflow. The 1 taken off makes the right
  // and bottom edges exclusive; an empty box gives -1 and is not drawn below.
  const double w = static_cast<double>(x2) - x1 - 1, h = static_cast<double>(y2) - y1 - 1;
  QPainter p(image_);
  p.setCompositionMode(ModeOf(Pen.Mode));
  if (Pen.Style == psClear)
    p.setPen(Qt::NoPen);
  else
    p.setPen(QPen(ToQColor(Pen.Color), Pen.Width <= 1 ? 0 : Pen.Width));
  p.setBrush(Brush.Style == bsSolid ? QBrush(ToQColor(Brush.Color)) : QBrush(Qt::NoBrush));
  if (w >= 0 && h >= 0) p.drawEllipse(QRectF(x1, y1, w, h));
  p.end();
  Changed();
}

void TCanvas::FillRect(const TRect& r) {
  if (!image_ || image_->isNull() || Brush.Style == bsClear) return;
  if (r.Right > r.Left && r.Bottom > r.Top) {
    QRect v = Visible(r.Left, r.Top, r.Right, r.Bottom);
    // Built from a width and a height, because the right and bottom edges of the given rectangle
    // are exclusive.
    const QRect area(v.left(), v.top(), v.right() - v.left(), v.bottom() - v.top());
    if (!BrushPattern.isNull()) {
      // The pattern repeats from the image's origin, so neighbouring fills join.
      const QImage pattern = BrushPattern.convertToFormat(QImage::Format_RGB32);
      const int pw = pattern.width(), ph = pattern.height();
      // The loops start at 0 or later, which also keeps the remainders into the pattern from going
      // negative. In a pattern 8 wide, x = 19 reads column 3.
      for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image_->height() - 1); ++y) {
        const quint32* src = reinterpret_cast<const quint32*>(pattern.constScanLine(y % ph));
        quint32* dst = reinterpret_cast<quint32*>(image_->scanLine(y));
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image_->width() - 1); ++x)
          dst[x] = 0xFF000000u | src[x % pw];
      }
    } else {
      QPainter p(image_);
      p.fillRect(area, ToQColor(Brush.Color));
    }
  }
  Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
  if (!image_ || image_->isNull() || rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  QRect v = Visible(rect.Left, rect.Top, rect.Right, rect.Bottom);
  const TRect r{v.left(), v.top(), v.right(), v.bottom()};
  quint32 ink = ToPixel(Brush.Color);
  // PlotPixel follows the pen mode, but a frame is always plain brush colour. Copy mode also makes
  // it harmless that the corners are plotted twice.
  TPenMode saved = Pen.Mode;
  Pen.Mode = pmCopy;
  for (int x = r.Left; x < r.Right; ++x) {
    PlotPixel(x, r.Top, ink);
    PlotPixel(x, r.Bottom - 1, ink);
  }
  for (int y = r.Top; y < r.Bottom; ++y) {
    PlotPixel(r.Left, y, ink);
    PlotPixel(r.Right - 1, y, ink);
  }
  Pen.Mode = saved;
  Changed();
}

int TCanvas::DrawText(std::string_view text, TRect& r, unsigned flags) {
  int qflags = 0;
  qflags |= (flags & dtCenter) ? Qt::AlignHCenter : ((flags & dtRight) ? Qt::AlignRight : Qt::AlignLeft);
  if (flags & dtSingleLine) {
    qflags |= Qt::TextSingleLine;
    qflags |= (flags & dtVCenter) ? Qt::AlignVCenter : ((flags & dtBottom) ? Qt::AlignBottom : Qt::AlignTop);
  } else {
    qflags |= Qt::AlignTop;
  }
  if (flags & dtWordBreak) qflags |= Qt::TextWordWrap;
  if (flags & dtExpandTabs) qflags |= Qt::TextExpandTabs;
  // Unless told otherwise, an ampersand marks the next character as the underlined shortcut letter
  // and is not shown itself.
  if (!(flags & dtNoPrefix)) qflags |= Qt::TextShowMnemonic;
  const QFont font = ToQFont(Font);
  const QFontMetrics fm(font);
  const QString q = ToQ(text);
  const QRect box(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
  // Measured without vertical alignment, as only the size is wanted here.
  const QRect need = fm.boundingRect(box, qflags & ~(Qt::AlignVCenter | Qt::AlignBottom), q);
  const int height = text.empty() ? fm.height() : need.height();
  // Measuring only: the rectangle is changed and nothing is drawn, so this works without an image.
  // Wrapped text keeps its right edge, because that width was the limit it was wrapped to.
  if (flags & dtCalcRect) {
    r.Bottom = r.Top + height;
    if (flags & dtSingleLine || !(flags & dtWordBreak)) r.Right = r.Left + need.width();
    return height;
  }
  if (!image_ || image_->isNull()) return height;
  QPainter p(image_);
  p.setFont(font);
  p.setPen(ToQColor(Font.Color));
  p.drawText(box, qflags, q);
  p.end();
  Changed();
  return height;
}

ScopedClassicPalette::ScopedClassicPalette() {
  // The present colours are kept as plain RGB values for the destructor. The palette is shared, so
  // other drawing sees the classic colours too while this object lives, and nested objects must
  // end in reverse order.
  for (int i = 0; i < kSystemColorCount; ++i) saved_[i] = ColorToRGB(SystemColor(i));
  struct Entry {
    TColor which;
    TColor value;
  };
  static const Entry kClassic[] = {
      {clScrollBar, RGBColor(192, 192, 192)},   {clBackground, RGBColor(0, 128, 128)},
      {clActiveCaption, RGBColor(0, 0, 128)},    {clInactiveCaption, RGBColor(128, 128, 128)},
      {clMenu, RGBColor(192, 192, 192)},         {clWindow, RGBColor(255, 255, 255)},
      {clWindowFrame, RGBColor(0, 0, 0)},        {clMenuText, RGBColor(0, 0, 0)},
      {clWindowText, RGBColor(0, 0, 0)},         {clCaptionText, RGBColor(255, 255, 255)},
      {clActiveBorder, RGBColor(192, 192, 192)}, {clInactiveBorder, RGBColor(192, 192, 192)},
      {clAppWorkSpace, RGBColor(128, 128, 128)}, {clHighlight, RGBColor(0, 0, 128)},
      {clHighlightText, RGBColor(255, 255, 255)}, {clBtnFace, RGBColor(192, 192, 192)},
      {clBtnShadow, RGBColor(128, 128, 128)},    {clGrayText, RGBColor(128, 128, 128)},
      {clBtnText, RGBColor(0, 0, 0)},            {clInactiveCaptionText, RGBColor(192, 192, 192)},
      {clBtnHighlight, RGBColor(255, 255, 255)}, {cl3DDkShadow, RGBColor(64, 64, 64)},
      {cl3DLight, RGBColor(223, 223, 223)},      {clInfoText, RGBColor(0, 0, 0)},
      {clInfoBk, RGBColor(255, 255, 225)},      {clGradientActiveCaption, RGBColor(16, 132, 208)},
      {clGradientInactiveCaption, RGBColor(192, 192, 192)},
  };
  for (const Entry& e : kClassic) SetSystemColor(e.which, e.value);
}

ScopedClassicPalette::~ScopedClassicPalette() {
  for (int i = 0; i < kSystemColorCount; ++i) SetSystemColor(SystemColor(i), saved_[i]);
}

int TCanvas::TextWidth(std::string_view text) const { return FontMetrics().TextWidth(Font, text); }

int TCanvas::TextHeight(std::string_view) const { return FontMetrics().TextHeight(Font); }

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
  if (!image_ || image_->isNull()) return;
  const int w = TextWidth(text), h = TextHeight(text);
  QPainter p(image_);
  // The clip is set before the painter is moved and turned, so it stays an upright rectangle in
  // image coordinates.
  p.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
  p.translate(x, y);
  // Orientation counts tenths of a degree counterclockwise while QPainter turns clockwise, hence
  // the sign: 900 becomes -90 degrees.
  if (Font.Orientation != 0) p.rotate(-Font.Orientation / 10.0);
  // The point given is the text's top left corner unless TextAlign moves it
  // to the centre or right, or down to the base line.
  const int ascent = FontMetrics().Ascent(Font);
  // Applied after the turn, so the shift runs along the text's own direction. Text 80 wide moves
  // by -40 when centred and by -80 when right-aligned.
  const int dx = (TextAlign & txCenter) == txCenter ? -w / 2 : ((TextAlign & txRight) ? -w : 0);
  const int dy = (TextAlign & txBaseline) == txBaseline ? -ascent : 0;
  p.translate(dx, dy);
  if (Brush.Style == bsSolid) p.fillRect(QRect(0, 0, w, h), ToQColor(Brush.Color));
  p.setFont(ToQFont(Font));
  p.setPen(ToQColor(Font.Color));
  p.drawText(0, ascent, ToQ(text, Font.CodePage));
  p.end();
  // The pen is left after the text, so the next output can go on from there.
  PenPos = {x + w, y};
  Changed();
}

void TCanvas::TextPart(const TRect& r, int x, int y, std::string_view text) {
  // Short text, turned text, text placed by its width, text on a filled
  // cell and text whose characters may take two bytes are drawn whole.
  constexpr std::size_t kAlwaysWhole = 64;
  if (text.size() <= kAlwaysWhole || Font.Orientation != 0 || (TextAlign & (txCenter | txRight)) ||
      Brush.Style == bsSolid || IsDoubleByteCodePage(Font.CodePage)) {
    TextRect(r, x, y, text);
    return;
  }
  if (!image_ || image_->isNull()) return;
  const int left = std::max(r.Left, 0), right = std::min(r.Right, image_->width());
  // No pixel of the part lies on the image, so the text need not be measured.
  if (left >= right || std::max(r.Top, 0) >= std::min(r.Bottom, image_->height())) return;
  const QFont font = ToQFont(Font);
  const QFontMetricsF fm(font);
  // A glyph may reach beyond its advance (italics, accents): characters that
  // stand that close to the edges are drawn too.
  const qreal margin = std::max(fm.maxWidth(), fm.height());
  // The text is not kerned: each character advances by its own width, so the
  // characters before the part place it.
  std::array<qreal, 256> advance;
  // Widths are measured once for each byte value; -1 marks one not measured yet.
  advance.fill(-1);
  const auto advanceOf = [&](char c) {
    // A plain char may be negative, so it is made unsigned before it serves as an index.
    qreal& a = advance[static_cast<unsigned char>(c)];
    if (a < 0) a = fm.horizontalAdvance(ToQ(std::string_view(&c, 1), Font.CodePage));
    return a;
  };
  std::size_t first = 0;
  qreal start = x;
  while (first < text.size() && start + advanceOf(text[first]) < left - margin) start += advanceOf(text[first++]);
  std::size_t last = first;
  // With characters 10 wide, x = -500, a part from 0 to 200 and a margin of 20, the first 47
  // characters are skipped, start is -30, and 25 characters are drawn, up to 220.
  for (qreal at = start; last < text.size() && at < right + margin; ++last) at += advanceOf(text[last]);
  if (last == first) return;
  QPainter p(image_);
  p.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
  // The point given is the text's top left corner unless TextAlign moves it
  // down to the base line.
  const int ascent = FontMetrics().Ascent(Font);
  const int dy = (TextAlign & txBaseline) == txBaseline ? -ascent : 0;
  // Only the height is moved here, since `start` already holds the x position in the image.
  p.translate(0, y + dy);
  p.setFont(font);
  p.setPen(ToQColor(Font.Color));
  p.drawText(QPointF(start, ascent), ToQ(text.substr(first, last - first), Font.CodePage));
  p.end();
  Changed();
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (!image_ || image_->isNull()) return;
  TextRect(ClipRect(), x, y, text);
}

// Outside the image, or without one, the answer is kInvalidColor, so callers can tell it from a
// real pixel.
TColor TCanvas::Pixel(int x, int y) const {
  if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return kInvalidColor;
  QRgb c = image_->pixel(x, y);
  return RGBColor(qRed(c), qGreen(c), qBlue(c));
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  if (!image_ || image_->isNull()) return;
  // The pen mode is set aside because PlotPixel would otherwise combine the colour with the old
  // pixel.
  TPenMode saved = Pen.Mode;
  Pen.Mode = pmCopy;
  PlotPixel(x, y, ToPixel(c));
  Pen.Mode = saved;
  Changed();
}

void TCanvas::Draw(int x, int y, const QImage& picture) {
  if (!image_ || image_->isNull() || picture.isNull()) return;
  QPainter p(image_);
  p.drawImage(x, y, picture);
  p.end();
  Changed();
}

void TCanvas::StretchDraw(const TRect& r, const QImage& picture) {
  if (!image_ || image_->isNull() || picture.isNull()) return;
  QPainter p(image_);
  p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), picture);
  p.end();
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
  if (!image_ || image_->isNull() || !source.image_ || source.image_->isNull()) return;
  // Copy first when drawing from an image onto itself.
  QImage src = source.image_->copy(QRect(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height()));
  if (CopyMode == cmPatInvert || CopyMode == cmDstInvert || CopyMode == cmMergePaint) {
    // Pixel by pixel: the brush pattern (or colour) or the inverted source
    // combines with what is there.
    const QImage s32 = src.scaled(dest.Width(), dest.Height()).convertToFormat(QImage::Format_RGB32);
    const QImage pattern = BrushPattern.isNull() ? QImage() : BrushPattern.convertToFormat(QImage::Format_RGB32);
    const quint32 brush = static_cast<quint32>(ColorToRGB(Brush.Color));
    for (int y = 0; y < dest.Height(); ++y)
      for (int x = 0; x < dest.Width(); ++x) {
        const int dx = dest.Left + x, dy = dest.Top + y;
        // Skipping points outside the image also keeps dx and dy from being negative in the
        // pattern remainders below.
        if (dx < 0 || dy < 0 || dx >= image_->width() || dy >= image_->height()) continue;
        const TColor d = Pixel(dx, dy);
        TColor out = d;
        if (CopyMode == cmDstInvert) {
          out = ~d & 0xFFFFFF;
        } else if (CopyMode == cmPatInvert) {
          TColor pc = pattern.isNull() ? static_cast<TColor>(brush)
                                       : FromQColor(QColor(pattern.pixel(dx % pattern.width(), dy % pattern.height())));
          out = (pc ^ d) & 0xFFFFFF;
        } else if (!s32.isNull()) {
          // A white source pixel leaves the target as it is, and a black one turns it white.
          out = ((~FromQColor(QColor(s32.pixel(x, y)))) | d) & 0xFFFFFF;
        }
        image_->setPixel(dx, dy, ToQColor(out).rgb());
      }
    Changed();
    return;
  }
  QPainter p(image_);
  switch (CopyMode) {
    // These modes were finished above; they are listed so that the switch names them.
    case cmPatInvert:
    case cmDstInvert:
    case cmMergePaint: break;
    case cmSrcCopy: p.setCompositionMode(QPainter::CompositionMode_Source); break;
    case cmSrcInvert: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case cmSrcAnd: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case cmSrcPaint: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
  }
  p.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), src);
  p.end();
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
  if (!image_ || image_->isNull() || r.Width() <= 0 || r.Height() <= 0) return;
  // A checkerboard dot pattern along the edge, each pixel inverted once.
  const int parity = (r.Left + r.Top) & 1;
  auto flip = [this, parity](int x, int y) {
    if (((x + y) & 1) != parity) return;
    if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return;
    image_->setPixel(x, y, image_->pixel(x, y) ^ 0x00FFFFFFu);
  };
  const int right = r.Right - 1, bottom = r.Bottom - 1;
  for (int x = r.Left; x <= right; ++x) {
    flip(x, r.Top);
    if (bottom != r.Top) flip(x, bottom);
  }
  // The corners belong to the horizontal edges and are left out here. Like the tests for a height
  // or width of one pixel, this keeps a pixel from being flipped twice and so back.
  for (int y = r.Top + 1; y < bottom; ++y) {
    flip(r.Left, y);
    if (right != r.Left) flip(right, y);
  }
  Changed();
}

// ---------------------------------------------------------------------------

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
  // The paint event covers the widget with the image, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  canvas_.SetTarget(&image_);
  canvas_.OnChange = [this] { update(); };
  FitImage();
}

void TPaintBox::SetBounds(int left, int top, int width, int height) {
  setGeometry(left, top, width, height);
  // Qt may hold back the resize event of a hidden widget until it is shown. Fitting at once lets
  // the owner draw at the new size straight away, and the later event finds nothing to do.
  FitImage();
}

void TPaintBox::FitImage() {
  // At least one pixel each way, so the image is never null and the canvas can always draw.
  QSize want = size().expandedTo(QSize(1, 1));
  if (!image_.isNull() && image_.size() == want) return;
  QImage next(want, QImage::Format_RGB32);
  next.fill(ToQColor(color_));
  // The old picture is kept at the top left until the box is drawn anew; added space shows the
  // background colour.
  if (!image_.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, image_);
  }
  image_ = std::move(next);
  canvas_.SetTarget(&image_);
  stale_ = true;
}

void TPaintBox::Repaint() {
  FitImage();
  // OnPaint may itself call Repaint; the flag stops it from being entered again.
  if (OnPaint && !inPaint_) {
    inPaint_ = true;
    // Cleared before the call, so that a change of size during OnPaint can mark the image stale
    // again.
    stale_ = false;
    Guarded([this] { OnPaint(); });
    inPaint_ = false;
  }
  update();
}

// The paint event shows the image as it was drawn: what a window drew while
// the model computed stays until the window draws anew.  Only an image that
// holds no picture for its size yet (a new or resized box) is drawn first.
void TPaintBox::paintEvent(QPaintEvent*) {
  FitImage();
  if (stale_ && OnPaint && !inPaint_) {
    stale_ = false;
    inPaint_ = true;
    // The canvas listener calls update(), which during a paint event would ask for yet another
    // one. It is put back once the drawing is done.
    auto onChange = std::move(canvas_.OnChange);
    canvas_.OnChange = nullptr;
    Guarded([this] { OnPaint(); });
    canvas_.OnChange = std::move(onChange);
    inPaint_ = false;
  }
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

void TPaintBox::resizeEvent(QResizeEvent*) { FitImage(); }

void TPaintBox::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) {
    QPoint pt = e->position().toPoint();
    Guarded([&] { OnMouseDown(e->button(), e->modifiers(), pt.x(), pt.y()); });
  }
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) {
    QPoint pt = e->position().toPoint();
    Guarded([&] { OnMouseUp(e->button(), e->modifiers(), pt.x(), pt.y()); });
  }
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) {
    QPoint pt = e->position().toPoint();
    // A move passes the set of buttons held down, where press and release pass the one button that
    // changed.
    Guarded([&] { OnMouseMove(e->buttons(), e->modifiers(), pt.x(), pt.y()); });
  }
}

}  // namespace qx
