// The drawing part of the page engine's container: the one surface through
// which the engine draws (text, rectangles, lines, pictures with masks) and
// the window it draws for (invalidation, cursors). The window layer
// implements it over its canvas; tests record the calls. Coordinates are
// pixels; a rectangle covers Left..Right-1 and Top..Bottom-1.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "html/html_picture.h"
#include "platform/core/font_metrics_service.h"

namespace qx::html {

class ThvPanel;

struct THtmlPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const THtmlPoint&) const = default;
};

struct THtmlRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const THtmlRect&) const = default;
};

// A surface the engine paints on: the screen's paint panel, an off-screen
// picture or a printer page. Text is drawn in the surface's current font
// (the font of the section being painted).
class THtmlCanvas {
 public:
  virtual ~THtmlCanvas() = default;
  // True for surfaces with 1 bit per pixel and 1 plane (a monochrome printer).
  virtual bool Monochrome() const = 0;
  // The font and colour of the text drawn next.
  virtual void SetTextFont(const TFontSpec& font, TColorRef color) {
    (void)font;
    (void)color;
  }
  // Selects a palette as the surface's background palette and realizes it;
  // returns the palette selected before (null for the surface's own), which
  // the caller selects again when done. Surfaces without palettes (every
  // true-colour surface) ignore it.
  virtual const std::vector<TColorRef>* SelectPalette(const std::vector<TColorRef>* palette) {
    (void)palette;
    return nullptr;
  }
  virtual int TextWidth(std::string_view text) = 0;
  virtual int TextHeight(std::string_view text) = 0;
  // Text with its top left corner at (x, y), transparent background, in Color,
  // clipped to Clip.
  virtual void TextOutClipped(const THtmlRect& clip, int x, int y, std::string_view text) = 0;
  // Fills the rectangle with a colour (0x00BBGGRR).
  virtual void FillRect(const THtmlRect& r, TColorRef color) = 0;
  // A one-pixel line through the points, every point included.
  virtual void Polyline(const std::vector<THtmlPoint>& points, TColorRef color) = 0;
  // A picture stretched onto the rectangle (rows and columns dropped or
  // repeated, never blended); pixels under a white mask pixel are left as
  // they were. Mask may be null.
  virtual void StretchPicture(const THtmlRect& dest, const TBitmap& picture, const TBitmap* mask) = 0;
};

// The window that a document is painted for.
class THtmlContainer {
 public:
  virtual ~THtmlContainer() = default;
  // Marks a rectangle of the window for repainting (with its background
  // erased first when Erase is set).
  virtual void InvalidateRect(const THtmlRect& r, bool erase) = 0;
  // Shows one of the engine's cursors (HandCursor ... DownOnlyCursor), or
  // the ordinary arrow for 0.
  virtual void SetCursor(int number) = 0;
  // A new panel window inside this one, out of sight; the engine's plain
  // panel (no window) unless the window layer makes a real one.
  virtual std::unique_ptr<ThvPanel> CreatePanel();
};

}  // namespace qx::html
