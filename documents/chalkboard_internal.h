// The drawing helpers the chalkboard's window, its controls and its
// pictures share: the colours of the board's palette, the ellipse outline
// its shapes and rubber bands are drawn with, and its buttons' pictures.
#pragma once

#include <QColor>
#include <QImage>
#include <string>

#include "platform/core/color.h"

class QPainter;

namespace qx::documents {

QColor ColorOf(TColor c);

// The colour of the board's palette at Index (0 to 15).
TColor GridColor(int index);

// The two arcs of an ellipse outline centred at (cx, cy).
void DrawArcs(QPainter& p, int cx, int cy, int rx, int ry);

// The 16 by 16 picture (clear ground) of the drawing tool or the "Input /
// Output" command with that hint; an empty picture for any other hint.
QImage ChalkboardToolPicture(const std::string& hint);

}  // namespace qx::documents
