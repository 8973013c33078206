// The drawing helpers the chalkboard's window, its controls and its
// pictures share: the colours of the board's palette and the ellipse
// outline its shapes and rubber bands are drawn with.
#pragma once

#include <QColor>

#include "platform/core/color.h"

class QPainter;

namespace qx::documents {

QColor ColorOf(TColor c);

// The colour of the board's palette at Index (0 to 15).
TColor GridColor(int index);

// The two arcs of an ellipse outline centred at (cx, cy).
void DrawArcs(QPainter& p, int cx, int cy, int rx, int ry);

}  // namespace qx::documents
