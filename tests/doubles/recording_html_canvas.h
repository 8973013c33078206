/*
 * Keeps two views of the same drawing: strings in Calls and pixels in Surface. Fills, lines and
 * pictures go to both, while text is only recorded, so it leaves no pixels to check. The font and
 * the palette are state that lasts from one call to the next, so SetTextFont must come before the
 * text it applies to. Pixels pass through Plot, which drops those outside the surface.
 */
#pragma once
// A page-engine canvas that records every drawing call as a line of text and
// keeps a small picture of what was filled and drawn, with fixed text figures
// (every character 6 pixels wide, a line 10 high), so that tests can check
// the calls, the font of every text, the palettes and the pixels.

#include <string>
#include <string_view>
#include <vector>

#include "html/html_container.h"

namespace qx::html {

class RecordingHtmlCanvas : public THtmlCanvas {
 public:
  explicit RecordingHtmlCanvas(int width = 64, int height = 64) : Surface(width, height, 24) {}

  bool Monochrome() const override { return IsMonochrome; }
  void SetTextFont(const TFontSpec& font, TColorRef color) override {
    // Held as text until the next call; TextOutClipped copies it, so entry i of TextFonts belongs
    // to the i-th text line in Calls.
    CurrentFont = font.Name + " " + std::to_string(font.Size) + " " + std::to_string(font.Style) + " " + Hex(color);
  }
  const std::vector<TColorRef>* SelectPalette(const std::vector<TColorRef>* palette) override {
    Palettes.push_back(palette ? "select " + std::to_string(palette->size()) : "select none");
    // The former palette is handed back so that the caller can select it again later. Only the
    // pointer is kept, so a palette must live as long as it is selected.
    const std::vector<TColorRef>* previous = Selected;
    Selected = palette;
    return previous;
  }
  int TextWidth(std::string_view text) override { return 6 * static_cast<int>(text.size()); }
  int TextHeight(std::string_view) override { return 10; }
  void TextOutClipped(const THtmlRect& clip, int x, int y, std::string_view text) override {
    Calls.push_back("text " + Rect(clip) + " " + std::to_string(x) + "," + std::to_string(y) + " '" +
                    std::string(text) + "'");
    TextFonts.push_back(CurrentFont);
  }
  void FillRect(const THtmlRect& r, TColorRef color) override {
    Calls.push_back("fill " + Rect(r) + " " + Hex(color));
    // Right and bottom are exclusive: 0,0,2,2 colours four pixels.
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) Plot(x, y, color);
  }
  void Polyline(const std::vector<THtmlPoint>& points, TColorRef color) override {
    std::string s = "line";
    for (const THtmlPoint& p : points) s += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
    Calls.push_back(s + " " + Hex(color));
    for (std::size_t i = 1; i < points.size(); ++i) {
      THtmlPoint a = points[i - 1];
      const THtmlPoint b = points[i];
      Plot(a.X, a.Y, color);
      // Each step moves at most one pixel on each axis towards b, so a slanted line runs
      // diagonally first and then straight: 0,0 to 5,2 passes 1,1 2,2 3,2 4,2 and ends on 5,2.
      // Both end points are coloured.
      while (a.X != b.X || a.Y != b.Y) {
        a.X += (b.X > a.X) - (b.X < a.X);
        a.Y += (b.Y > a.Y) - (b.Y < a.Y);
        Plot(a.X, a.Y, color);
      }
    }
  }
  void StretchPicture(const THtmlRect& dest, const TBitmap& picture, const TBitmap* mask) override {
    Calls.push_back("picture " + Rect(dest) + " " + std::to_string(picture.Width()) + "x" +
                    std::to_string(picture.Height()) + (mask ? " masked" : ""));
    // The divisions below need a positive width and height, and an empty picture has no pixel to
    // read. The call has already been recorded by then.
    if (picture.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
    for (int y = dest.Top; y < dest.Bottom; ++y)
      for (int x = dest.Left; x < dest.Right; ++x) {
        // Takes the nearest source pixel, rounding down: a picture 2 wide stretched to 4 reads
        // columns 0, 0, 1, 1.
        const int sx = (x - dest.Left) * picture.Width() / dest.Width();
        const int sy = (y - dest.Top) * picture.Height() / dest.Height();
        // A transparent spot is skipped, so what was drawn there before stays visible.
        if (mask && mask->MaskTransparent(sx, sy)) continue;
        Plot(x, y, picture.Pixel(sx, sy));
      }
  }

  TColorRef At(int x, int y) const { return Surface.Pixel(x, y); }

  bool IsMonochrome = false;
  std::vector<std::string> Calls;
  // The font of each text call ("name points style #colour"), and the
  // palettes selected, in order.
  std::string CurrentFont;
  std::vector<std::string> TextFonts;
  std::vector<std::string> Palettes;
  const std::vector<TColorRef>* Selected = nullptr;
  TBitmap Surface;

 private:
  void Plot(int x, int y, TColorRef c) {
    // Drawing past the edge is still in Calls but changes no pixel.
    if (x >= 0 && y >= 0 && x < Surface.Width() && y < Surface.Height()) Surface.SetPixel(x, y, c);
  }
  static std::string Rect(const THtmlRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
  }
  static std::string Hex(TColorRef c) {
    static const char* digits = "0123456789ABCDEF";
    std::string s = "#";
    for (int shift = 20; shift >= 0; shift -= 4) s += digits[(c >> shift) & 0xF];
    return s;
  }
};

}  // namespace qx::html
