/*
 * Paints a scroll bar's trough, line buttons and slider with plain painter calls, and hands other
 * controls and other metrics to the base style. For each part drawComplexControl takes the
 * rectangle from subControlRect, picks a face from the scroll type and the pointer state, lets
 * DrawFace fill and edge it, and lets DrawArrow mark the two buttons. The trough is filled first,
 * so the parts lie on top of it.
 */
#include "grid/grid_scroll_bars.h"

#include <QPainter>
#include <QPolygon>
#include <QStyleOptionSlider>
#include <algorithm>

#include "platform/core/color.h"
#include "platform/ui/canvas.h"

namespace qx::grid {

namespace {

// A part's face: raised with the 3-D edges, sunken (pressed), or flat with a
// thin outline.
enum class TFace { Raised, Sunken, Flat };

void DrawFace(QPainter& p, const QRect& r, TFace face) {
  p.fillRect(r, ToQColor(clBtnFace));
  const QRect in = r.adjusted(0, 0, -1, -1);
  switch (face) {
    case TFace::Raised:
      p.setPen(ToQColor(cl3DLight));
      p.drawLine(in.topLeft(), in.topRight());
      p.drawLine(in.topLeft(), in.bottomLeft());
      // Drawn after the light edges, so the two corners both pairs share, top right and bottom
      // left, end up dark.
      p.setPen(ToQColor(cl3DDkShadow));
      p.drawLine(in.bottomLeft(), in.bottomRight());
      p.drawLine(in.topRight(), in.bottomRight());
      p.setPen(ToQColor(clBtnHighlight));
      p.drawLine(in.topLeft() + QPoint(1, 1), in.topRight() + QPoint(-1, 1));
      p.drawLine(in.topLeft() + QPoint(1, 1), in.bottomLeft() + QPoint(1, -1));
      p.setPen(ToQColor(clBtnShadow));
      p.drawLine(in.bottomLeft() + QPoint(1, -1), in.bottomRight() + QPoint(-1, -1));
      p.drawLine(in.topRight() + QPoint(-1, 1), in.bottomRight() + QPoint(-1, -1));
      break;
    case TFace::Sunken:
    case TFace::Flat:
      p.setPen(ToQColor(clBtnShadow));
      p.setBrush(Qt::NoBrush);
      // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
      // so a 16 by 16 part outlined through a 15 by 15 rectangle stays within its own pixels.
      p.drawRect(in);
      break;
  }
}

// The small arrow of a line button, pointing along the bar: back (up or
// left) or forward.
void DrawArrow(QPainter& p, const QRect& r, bool horizontal, bool back, bool enabled, bool pressed) {
  // A 16 by 16 button gives size 4; with its centre at 7, a back arrow has its tip at 5 and its
  // base at 9, spreading 4 pixels to each side.
  const int size = std::max(2, std::min(r.width(), r.height()) / 4);
  QPoint c = r.center();
  if (pressed) c += QPoint(1, 1);
  QPolygon arrow;
  if (horizontal) {
    const int tip = back ? c.x() - size / 2 : c.x() + size / 2;
    const int base = back ? tip + size : tip - size;
    arrow << QPoint(tip, c.y()) << QPoint(base, c.y() - size) << QPoint(base, c.y() + size);
  } else {
    const int tip = back ? c.y() - size / 2 : c.y() + size / 2;
    const int base = back ? tip + size : tip - size;
    arrow << QPoint(c.x(), tip) << QPoint(c.x() - size, base) << QPoint(c.x() + size, base);
  }
  const QColor ink = ToQColor(enabled ? clBtnText : clGrayText);
  p.setPen(ink);
  p.setBrush(ink);
  p.drawPolygon(arrow);
}

}  // namespace

int TGridScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  if (metric == PM_ScrollBarExtent) return Extent;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

void TGridScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  // The cast gives null when the option is not a slider option, and the base style then draws the
  // control.
  if (control != CC_ScrollBar || bar == nullptr) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(bar->rect, ToQColor(Color == kNoColor ? clScrollBar : static_cast<TColor>(Color)));
  const bool horizontal = bar->orientation == Qt::Horizontal;
  const bool enabled = bar->state & State_Enabled;
  for (const SubControl part : {SC_ScrollBarSubLine, SC_ScrollBarAddLine, SC_ScrollBarSlider}) {
    const QRect r = subControlRect(CC_ScrollBar, bar, part, widget);
    if (!r.isValid() || r.isEmpty()) continue;
    // A disabled bar, or one with nothing to scroll, shows bare trough between its buttons.
    if (part == SC_ScrollBarSlider && (!enabled || bar->maximum == bar->minimum)) continue;
    // The state flags describe the whole bar; only together with activeSubControls do they tell
    // which part is pressed or under the pointer.
    const bool active = bar->activeSubControls & part;
    const bool pressed = active && (bar->state & State_Sunken);
    const bool hot = active && (bar->state & State_MouseOver);
    TFace face = TFace::Raised;
    switch (Type) {
      // The slider stays raised while it is dragged; only the line buttons sink.
      case TScrollType::ssNormal: face = pressed && part != SC_ScrollBarSlider ? TFace::Sunken : TFace::Raised; break;
      case TScrollType::ssFlat: face = TFace::Flat; break;
      case TScrollType::ssEncarta: face = hot && !pressed ? TFace::Raised : TFace::Flat; break;
    }
    DrawFace(p, r, face);
    if (part != SC_ScrollBarSlider)
      DrawArrow(p, r, horizontal, part == SC_ScrollBarSubLine, enabled, pressed && Type == TScrollType::ssNormal);
  }
  p.restore();
}

}  // namespace qx::grid
