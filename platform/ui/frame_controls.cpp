/*
 * Draws edges, button faces and colour-keyed bitmaps on a canvas. Edges are built from one-pixel
 * rings, each shrinking its rectangle so that the next lands inside it. DrawFrameControl combines
 * these edges with fills and strokes, choosing the shape from the kind and the low byte of the
 * state. DrawEdge and DrawFrameControl put back the pen and brush they change, while the helpers
 * leave that to them. DrawTransparent bypasses pen and brush and writes straight into the canvas
 * image.
 */
#include "platform/ui/frame_controls.h"

#include <algorithm>

namespace qx {

namespace {

void Side(TCanvas& c, int x1, int y1, int x2, int y2, TColor color) {
  c.Pen.Color = color;
  c.Pen.Width = 1;
  c.Pen.Style = psSolid;
  c.Pen.Mode = pmCopy;
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

// One ring of an edge: the top and left sides in one colour, the bottom
// and right ones in another, drawn over the first at the corners.
void Ring(TCanvas& c, TRect& r, unsigned flags, TColor topLeft, TColor bottomRight) {
  // An empty rectangle is neither drawn nor shrunk, so its width and height cannot go negative
  // here.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  if (flags & bfTop) Side(c, r.Left, r.Top, r.Right, r.Top, topLeft);
  if (flags & bfLeft) Side(c, r.Left, r.Top, r.Left, r.Bottom, topLeft);
  // Right and Bottom are exclusive, so the last row is Bottom - 1 and the last column Right - 1.
  if (flags & bfBottom) Side(c, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1, bottomRight);
  if (flags & bfRight) Side(c, r.Right - 1, r.Top, r.Right - 1, r.Bottom, bottomRight);
  // Shrinks just the sides drawn, and after all four lines are placed. Two full rings turn (0, 0,
  // 10, 10) into (2, 2, 8, 8).
  if (flags & bfTop) ++r.Top;
  if (flags & bfLeft) ++r.Left;
  if (flags & bfBottom) --r.Bottom;
  if (flags & bfRight) --r.Right;
}

}  // namespace

void DrawEdge(TCanvas& canvas, TRect& rect, unsigned edge, unsigned flags) {
  const TPen savedPen = canvas.Pen;
  TRect r = rect;
  // Soft swaps the top left colours of the outer and inner rings; the bottom right colours stay
  // the same.
  const bool soft = flags & bfSoft;
  // Mono takes precedence when the flat flag is set too.
  if (flags & bfMono) {
    if (edge & (bdrRaisedOuter | bdrSunkenOuter)) Ring(canvas, r, flags, clWindowFrame, clWindowFrame);
    if (edge & (bdrRaisedInner | bdrSunkenInner)) Ring(canvas, r, flags, clWindow, clWindow);
  } else if (flags & bfFlat) {
    if (edge & (bdrRaisedOuter | bdrSunkenOuter)) Ring(canvas, r, flags, clBtnShadow, clBtnShadow);
    // The inner ring has the face colour, so it does not show on a button face, but it still takes
    // up its pixel.
    if (edge & (bdrRaisedInner | bdrSunkenInner)) Ring(canvas, r, flags, clBtnFace, clBtnFace);
  } else {
    if (edge & bdrRaisedOuter) Ring(canvas, r, flags, soft ? clBtnHighlight : cl3DLight, cl3DDkShadow);
    else if (edge & bdrSunkenOuter) Ring(canvas, r, flags, soft ? cl3DDkShadow : clBtnShadow, clBtnHighlight);
    if (edge & bdrRaisedInner) Ring(canvas, r, flags, soft ? cl3DLight : clBtnHighlight, clBtnShadow);
    else if (edge & bdrSunkenInner) Ring(canvas, r, flags, soft ? clBtnShadow : cl3DDkShadow, cl3DLight);
  }
  // By now r lies inside the rings, so the fill cannot cover the edge.
  if (flags & bfMiddle) {
    const TBrush saved = canvas.Brush;
    canvas.Brush = {clBtnFace, bsSolid};
    canvas.FillRect(r);
    canvas.Brush = saved;
  }
  canvas.Pen = savedPen;
  if (flags & bfAdjust) rect = r;
}

namespace {

// A caption's close button: the raised face, a cross of two-pixel strokes
// in its middle (down and right by one while pushed).
void DrawCaptionClose(TCanvas& canvas, const TRect& rect, unsigned state) {
  TRect r = rect;
  // Brush and pen stay changed on return; DrawFrameControl saves and restores them.
  canvas.Brush = {clBtnFace, bsSolid};
  canvas.FillRect(r);
  DrawEdge(canvas, r, state & dfcsPushed ? edgeSunken : edgeRaised, bfRect | bfAdjust);
  const int side = std::min(r.Width(), r.Height());
  // Half the cross's extent, at least 1. A 16 by 14 button at (0, 0) leaves 12 by 10 inside its
  // edge, so side is 10, arm 3 and the unpushed centre (7, 6).
  const int arm = std::max(1, (side - 4) / 2);
  const int shift = state & dfcsPushed ? 1 : 0;
  const int cx = r.Left + (r.Width() - 1) / 2 + shift, cy = r.Top + (r.Height() - 1) / 2 + shift;
  auto cross = [&](int dx, int dy, TColor c) {
    canvas.Pen = {c, 1, psSolid, pmCopy};
    // The second pass repeats both strokes one pixel to the right, which makes them two pixels
    // wide.
    for (int w = 0; w < 2; ++w) {
      canvas.MoveTo(cx - arm + dx + w, cy - arm + dy);
      canvas.LineTo(cx + arm + dx + w, cy + arm + dy + 1);
      canvas.MoveTo(cx - arm + dx + w, cy + arm + dy);
      canvas.LineTo(cx + arm + dx + w, cy - arm + dy - 1);
    }
  };
  if (state & dfcsInactive) {
    // The highlight goes first, one pixel down and right, so that the shadow cross covers it where
    // they overlap and the rest looks engraved.
    cross(1, 1, clBtnHighlight);
    cross(0, 0, clBtnShadow);
  } else {
    cross(0, 0, clBtnText);
  }
}

}  // namespace

void DrawFrameControl(TCanvas& canvas, const TRect& rect, unsigned kind, unsigned state) {
  if ((kind != dfcButton && kind != dfcCaption) || rect.Width() <= 0 || rect.Height() <= 0) return;
  const TPen savedPen = canvas.Pen;
  const TBrush savedBrush = canvas.Brush;
  if (kind == dfcCaption) {
    DrawCaptionClose(canvas, rect, state);
    canvas.Pen = savedPen;
    canvas.Brush = savedBrush;
    return;
  }
  const bool inactive = state & dfcsInactive;
  // The low byte holds the button type and the state flags start at 0x100: 0x204 is a pushed radio
  // button. Any type other than push or radio is drawn as a check box.
  if ((state & 0xFF) == dfcsButtonPush) {
    TRect r = rect;
    canvas.Brush = {clBtnFace, bsSolid};
    canvas.FillRect(r);
    if (state & dfcsFlat) {
      DrawEdge(canvas, r, state & dfcsPushed ? edgeSunken : edgeRaised, bfRect | bfFlat);
    } else if (state & dfcsPushed) {
      Ring(canvas, r, bfRect, clWindowFrame, clWindowFrame);
      // The first ring has shrunk r, so this one lies directly inside it.
      Ring(canvas, r, bfRect, clBtnShadow, clBtnShadow);
    } else {
      DrawEdge(canvas, r, edgeRaised, bfRect);
    }
  } else if ((state & 0xFF) == dfcsButtonRadio) {
    // A round box of the smaller side, centred.
    const int d = std::min(rect.Width(), rect.Height());
    // A 20 by 13 rectangle gives d = 13, with the circle 3 pixels in from the left.
    const int x = rect.Left + (rect.Width() - d) / 2, y = rect.Top + (rect.Height() - d) / 2;
    canvas.Pen = {clBtnShadow, 1, psSolid, pmCopy};
    canvas.Brush = {(inactive || (state & dfcsPushed)) ? clBtnFace : clWindow, bsSolid};
    canvas.Ellipse(x, y, x + d + 1, y + d + 1);
    if (state & dfcsChecked) {
      // The mark is a small square about a third of the circle wide: for d = 13 it is 4 pixels,
      // placed 4 in from x and y.
      const int dot = std::max(2, d / 3);
      const int dx = x + (d - dot) / 2, dy = y + (d - dot) / 2;
      canvas.Brush = {inactive ? clBtnShadow : clWindowText, bsSolid};
      canvas.FillRect({dx, dy, dx + dot, dy + dot});
    }
  } else {
    TRect r = rect;
    if (state & dfcsFlat) {
      Ring(canvas, r, bfRect, clBtnShadow, clBtnShadow);
    } else {
      // bfAdjust is needed here so that the fill below spares the edge; in the flat case Ring has
      // already shrunk r.
      DrawEdge(canvas, r, edgeSunken, bfRect | bfAdjust);
    }
    canvas.Brush = {(inactive || (state & dfcsPushed)) ? clBtnFace : clWindow, bsSolid};
    canvas.FillRect(r);
    if (state & dfcsChecked) {
      // The tick: a short stroke down to the right, then a long one up,
      // three pixels thick, centred in the box.
      const TColor ink = inactive ? clBtnShadow : clWindowText;
      // For a 13 by 13 box at (0, 0) with the sunken edge, r is (2, 2, 11, 11) and the centre (6,
      // 6). The first stroke then runs from (3, 5) towards (5, 7), the second on towards (10, 2).
      // The offsets are fixed, so the tick does not grow with the box.
      const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
      for (int k = 0; k < 3; ++k) {
        Side(canvas, cx - 3, cy - 1 + k, cx - 1, cy + 1 + k, ink);
        Side(canvas, cx - 1, cy + 1 + k, cx + 4, cy - 4 + k, ink);
      }
    }
  }
  canvas.Pen = savedPen;
  canvas.Brush = savedBrush;
}

void DrawTransparent(TCanvas& canvas, int x, int y, const QImage& bitmap, TColor transparent) {
  QImage* target = canvas.Image();
  if (!target || target->isNull() || bitmap.isNull()) return;
  const QImage src = bitmap.convertToFormat(QImage::Format_RGB32);
  // The top byte is forced to 0xFF here and on the source pixels, so that the comparison depends
  // on colour alone.
  const quint32 key = ToQColor(transparent).rgb() | 0xFF000000u;
  // Clips in bitmap coordinates. With x = -5 the copy starts at source column 5, which lands in
  // target column 0; a bitmap wholly outside leaves the ranges empty.
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(src.width(), target->width() - x), y1 = std::min(src.height(), target->height() - y);
  for (int sy = y0; sy < y1; ++sy) {
    const quint32* s = reinterpret_cast<const quint32*>(src.constScanLine(sy));
    // Rows are written as 32-bit pixels, so the canvas image must have a 32-bit format.
    quint32* d = reinterpret_cast<quint32*>(target->scanLine(y + sy)) + x;
    for (int sx = x0; sx < x1; ++sx)
      if ((s[sx] | 0xFF000000u) != key) d[sx] = s[sx] | 0xFF000000u;
  }
}

void DrawTransparent(TCanvas& canvas, int x, int y, const QImage& bitmap) {
  // Must come before the call below, which reads pixel (0, 0).
  if (bitmap.isNull()) return;
  DrawTransparent(canvas, x, y, bitmap, FromQColor(QColor::fromRgb(bitmap.pixel(0, 0))));
}

}  // namespace qx
