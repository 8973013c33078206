#pragma once
// Measuring and drawing the items of the owner-drawn menus: the glyph box,
// the check-mark column, captions of several lines, the short cut, the
// separators, the selection looks and the disabled look; the banner band
// and the background of a popup, painted once into two cache pictures and
// copied from there.  Drawing goes through TMenuPainter, so that tests can
// record the calls; TCanvasMenuPainter draws on a canvas.

#include <QImage>
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/menus.h"
#include "skin/menu_layout.h"
#include "skin/menu_settings.h"

namespace qx::skin {

class TMenuPainter {
 public:
  virtual ~TMenuPainter() = default;
  // The font text is measured and drawn with; its colour is the text colour.
  TFont Font;

  // One line, "&" marks not counted.
  virtual int TextWidth(const std::string& line) = 0;
  // The font's character height, and the height of a line (the character
  // height and the internal leading).
  virtual int CharHeight() = 0;
  virtual int LineHeight() = 0;
  virtual void FillRect(const TRect& r, TColor c) = 0;
  virtual void FrameRect(const TRect& r, TColor c) = 0;
  // From (x1, y1) to (x2, y2), the end point left out.
  virtual void Line(int x1, int y1, int x2, int y2, TColor c) = 0;
  // DrawFrame3D; a positive width leaves r shrunk by it.
  virtual void Frame3D(TRect& r, TColor topLeft, int width, TColor bottomRight) = 0;
  // Text (lines separated by CR LF; "&" underlines the next letter) with
  // its top left corner at (x, y), never shortened.
  virtual void Text3D(int x, int y, const std::string& text, T3DEffect effect) = 0;
  virtual void Picture(int x, int y, const QImage& picture) = 0;
  virtual void StretchPicture(const TRect& r, const QImage& picture) = 0;
  // A mask's ink in a colour.
  virtual void Mask(int x, int y, const QImage& mask, TColor c) = 0;
  // The disabled look of a mask (only its shadow edge when ShadowOnly).
  virtual void Embossed(int x, int y, const QImage& mask, bool shadowOnly) = 0;
  // The checkered look of a checked glyph box.
  virtual void Dither(const TRect& r) = 0;
  // Part of a cache picture ("banner" or "background") copied to Dest.
  virtual void CopyCache(const char* what, const TRect& dest, const QImage& source, const TRect& sourceRect) = 0;
};

class TCanvasMenuPainter : public TMenuPainter {
 public:
  explicit TCanvasMenuPainter(TCanvas& canvas) : canvas_(canvas) {}
  int TextWidth(const std::string& line) override;
  int CharHeight() override;
  int LineHeight() override;
  void FillRect(const TRect& r, TColor c) override;
  void FrameRect(const TRect& r, TColor c) override;
  void Line(int x1, int y1, int x2, int y2, TColor c) override;
  void Frame3D(TRect& r, TColor topLeft, int width, TColor bottomRight) override;
  void Text3D(int x, int y, const std::string& text, T3DEffect effect) override;
  void Picture(int x, int y, const QImage& picture) override;
  void StretchPicture(const TRect& r, const QImage& picture) override;
  void Mask(int x, int y, const QImage& mask, TColor c) override;
  void Embossed(int x, int y, const QImage& mask, bool shadowOnly) override;
  void Dither(const TRect& r) override;
  void CopyCache(const char* what, const TRect& dest, const QImage& source, const TRect& sourceRect) override;

 private:
  TCanvas& canvas_;
};

// The size of the system's check mark (13 x 13 unless a test sets another).
int MenuCheckWidth();
int MenuCheckHeight();
void SetMenuCheckSize(int width, int height);
// Our own check mark and radio bullet, black ink on white, check-mark size.
const QImage& CheckBitmap();
const QImage& BulletBitmap();

// The cache pictures forget which popup they show (a setting changed).
void ForgetMenuCaches();
// How often the banner and the background were painted into their caches.
struct TMenuCachePaints {
  int Banner = 0;
  int Background = 0;
};
TMenuCachePaints MenuCachePaints();

// Whether an item is measured with a glyph column, has a glyph, or shows
// its short cut; whether any item of a popup is checked.
bool MenuHasGlyphs(const ToxMenuData& data, const TMenuItem& item);
bool ItemHasGlyph(const ToxMenuData& data, const TMenuItem& item);
bool ShortCutShows(const TMenuItem& item);
bool AnyItemChecked(const TMenuItem& parent);
// The glyph's size (the image list's, else 16 x 16).
int GlyphWidth(const ToxMenuData& data);
int GlyphHeight(const ToxMenuData& data);
// The caption (with the short cut when it shows, and line breaks under
// oxmMultiLine) as it is measured.
std::string MeasuredText(const ToxMenuData& data, const TMenuItem& item);

// The font a menu measures and draws with when it has no font of its own.
TFont SystemMenuFont();

TMenuItemSize MeasureMenuItem(ToxMenuData& data, TMenuItem& item, TMenuPainter& painter);
// An item that measures and draws itself (its OnMeasureItem, OnDrawItem),
// on a canvas in the system menu font; drawn with the highlight colours
// when selected, the menu's colours otherwise.
TMenuItemSize MeasureByItem(ToxMenuData& data, TMenuItem& item, TCanvas& canvas);
void DrawByItem(ToxMenuData& data, TMenuItem& item, TCanvas& canvas, const TRect& rect, bool selected);
// Paints what lies under the items of Parent's popup: the background and
// the banner, from their caches.
void PaintMenuPopup(ToxMenuData& data, TMenuItem& parent, TMenuPainter& painter, const TRect& extent);
// Draws one item into Rect (item-area coordinates, Extent the whole area).
void DrawMenuItem(ToxMenuData& data, TMenuItem& item, TMenuPainter& painter, const TRect& extent, TRect rect,
                  bool selected);

}  // namespace qx::skin
