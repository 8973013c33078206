#pragma once
// The grid's own scroll bars' look: the style its two bars take while the
// grid draws them itself (proportional scrolling on). The bars are normal
// (raised), flat, or flat with the part under the pointer raised; their
// trough takes a colour of the grid's choosing and both take one thickness
// (the vertical bar's width, the horizontal bar's height).

#include <QProxyStyle>
#include <cstdint>

#include "grid/grid_model.h"

namespace qx::grid {

enum class TScrollType { ssNormal, ssFlat, ssEncarta };

class TGridScrollBarStyle : public QProxyStyle {
 public:
  TScrollType Type = TScrollType::ssNormal;
  // The trough's colour (the class library's colour value); kNoColor: the
  // usual scroll bar colour.
  std::uint32_t Color = kNoColor;
  // Width of the vertical bar, height of the horizontal one, in pixels.
  int Extent = 16;

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
};

}  // namespace qx::grid
