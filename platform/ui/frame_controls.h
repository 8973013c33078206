#pragma once
// Edges and frame controls drawn by hand on the canvas in the system
// colours: raised and sunken edges (outer and inner, soft, flat, mono, the
// rectangle shrunk past them on request), and the check box, radio button
// and push button faces; and the copy of a bitmap that leaves out its
// transparent colour.

#include <QImage>

#include "platform/ui/canvas.h"

namespace qx {

// Edge kinds and the sides they go on.
enum TEdgeBits : unsigned {
  bdrRaisedOuter = 1,
  bdrSunkenOuter = 2,
  bdrRaisedInner = 4,
  bdrSunkenInner = 8,
  edgeRaised = bdrRaisedOuter | bdrRaisedInner,
  edgeSunken = bdrSunkenOuter | bdrSunkenInner,
  edgeEtched = bdrSunkenOuter | bdrRaisedInner,
  edgeBump = bdrRaisedOuter | bdrSunkenInner,
};
enum TEdgeFlagBits : unsigned {
  bfLeft = 1,
  bfTop = 2,
  bfRight = 4,
  bfBottom = 8,
  bfRect = 15,
  bfMiddle = 0x800,
  bfSoft = 0x1000,
  bfAdjust = 0x2000,
  bfFlat = 0x4000,
  bfMono = 0x8000,
};

// Draws the edge on the sides the flags name; with bfAdjust R becomes the
// part inside it, with bfMiddle that part is filled with the button face.
void DrawEdge(TCanvas& canvas, TRect& r, unsigned edge, unsigned flags);

// Frame control kinds and states: buttons, and the close button of a
// caption.
enum TFrameControlBits : unsigned {
  dfcCaption = 1,
  dfcsCaptionClose = 0,
  dfcButton = 4,
  dfcsButtonCheck = 0,
  dfcsButtonRadio = 4,
  dfcsButtonPush = 0x10,
  dfcsInactive = 0x100,
  dfcsPushed = 0x200,
  dfcsChecked = 0x400,
  dfcsFlat = 0x4000,
  dfcsMono = 0x8000,
};

// Draws a check box, radio button or push button face, or a caption's close
// button (a raised face with a cross), filling R.
void DrawFrameControl(TCanvas& canvas, const TRect& r, unsigned kind, unsigned state);

// Draws the bitmap with its top left corner at (x, y); its pixels of the
// transparent colour leave the canvas as it is.
void DrawTransparent(TCanvas& canvas, int x, int y, const QImage& bitmap, TColor transparent);
// The same, the transparent colour being the bitmap's pixel (0, 0).
void DrawTransparent(TCanvas& canvas, int x, int y, const QImage& bitmap);

}  // namespace qx
