// The engine's built-in pictures (the globe shown while an image is missing
// or still loading, the error picture of images that failed, and the mask the
// error picture is drawn through) and the pictures of its five cursors (the
// pointing hand, the thick I-beam and the three arrows of middle-button
// scrolling), made once on first use.
#pragma once

#include "html/html_picture.h"

namespace qx::html {

// 16 x 16, 16 colours.
const TBitmap& DefaultImageBitmap();
const TBitmap& ErrorImageBitmap();
// 16 x 16, one bit: black over the error picture's square, white at its cut-off corners.
const TBitmap& DefaultImageMask();

// A cursor: a 32 x 32 picture (black and white), its mask (white = transparent)
// and its hot spot.
struct THtmlCursorImage {
  TBitmap Picture;
  TBitmap Mask;
  int HotX = 0;
  int HotY = 0;
};
// The cursor of a number HandCursor ... DownOnlyCursor; null for others.
const THtmlCursorImage* BuiltInCursor(int number);

}  // namespace qx::html
