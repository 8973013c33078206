/*
 * Measures and paints owner-drawn popup menus: item rows, popup background and banner. The drawing
 * goes through a TMenuPainter, which TCanvasMenuPainter carries out on a canvas; MeasureByItem and
 * DrawByItem instead hand a canvas to the item's own MeasureItem and DrawItem. PaintMenuPopup has
 * to run before DrawMenuItem, because with oxmBackground set the rows leave their ground unfilled
 * and let the popup's picture show through. The check and bullet masks and one cached picture each
 * for background and banner are module state, shared by all menus. The measuring and painting
 * entry points set data.CurrentItem first and leave it set.
 */
#include "skin/menu_drawing.h"

#include <QIcon>
#include <QPointer>
#include <algorithm>

#include "platform/ui/list_view.h"

namespace qx::skin {

namespace {

// The size of the mark box. SetMenuCheckSize changes it and repaints both marks at once, so the
// numbers and the pictures stay in step.
int g_checkWidth = 13;
int g_checkHeight = 13;
QImage g_check;
QImage g_bullet;

// A picture painted for one popup at one size.
struct TBackgroundBits {
  QImage Bits;
  // A QPointer turns null when its item is destroyed, so a new item at the same address cannot
  // match an old picture.
  QPointer<TMenuItem> Handle;  // the popup's parent item; none: nothing cached
};
// Each cache holds one picture, known by parent item and size alone. A new colour, picture or
// caption for a popup of unchanged size shows only after ForgetMenuCaches, or after another popup
// has taken the entry.
TBackgroundBits g_backgroundCache;
TBackgroundBits g_bannerCache;
TMenuCachePaints g_paints;

// Makes the text as it appears on screen: "&&" gives one ampersand, a single "&" vanishes and a
// tab becomes a space. "R&&D &List\tF2" comes out as "R&D List F2".
std::string WithoutPrefix(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += s[i] == '\t' ? ' ' : s[i];
  }
  return out;
}

// Returns at least one line: empty text gives one empty line, and a trailing "\r\n" adds an empty
// last one. Heights computed from the count are therefore never zero lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t p = text.find("\r\n", start);
    if (p == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, p - start));
    start = p + 2;
  }
}

// Both marks are masks, black on white; their colour is chosen when they are drawn. The size is
// raised to at least 1 so that the images are never null, which would make the getters paint them
// again on each call.
void MakeMarks() {
  const int w = std::max(1, g_checkWidth), h = std::max(1, g_checkHeight);
  g_check = QImage(w, h, QImage::Format_RGB32);
  g_check.fill(Qt::white);
  // Has to be copied while the box is still blank; after the loop below it would carry the tick as
  // well.
  g_bullet = g_check;
  // A tick seven pixels wide, three thick, in the middle of the box.
  static const char* kTick[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
  // In a 13 by 13 box the tick starts at 3,3 and covers 3 to 9. In a box smaller than 7 the start
  // may be negative, hence the bounds checks, which clip the tick.
  const int x0 = (w - 7) / 2, y0 = (h - 7) / 2;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      if (kTick[y][x] == '#' && x0 + x >= 0 && y0 + y >= 0 && x0 + x < w && y0 + y < h)
        g_check.setPixel(x0 + x, y0 + y, 0xFF000000u);
  // A round bullet of a third of the box.
  const double r = std::max(2.0, std::min(w, h) / 6.0);
  // For a 13 by 13 box the centre is 6,6 and r about 2.17, so pixels with a squared distance up to
  // 5 turn black: a disc five pixels wide without its corners.
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + 0.5) g_bullet.setPixel(x, y, 0xFF000000u);
}

// A missing list or an index out of range gives a null image, which DrawGlyph tests for before it
// draws.
QImage ImageOf(const TImageList* images, int index) {
  if (!images || index < 0 || index >= images->Count()) return {};
  return images->Icon(index).pixmap(images->Width, images->Height).toImage();
}

int GlyphIndex(const ToxMenuData& data, const TMenuItem& item) {
  return data.Has(oxmUseTagAsImageIndex) ? item.Tag : item.ImageIndex;
}

bool BannerShows(ToxMenuData& data, TMenuItem& parent) {
  return data.Has(oxmBanner) && PopupBanner(data, parent).Enabled();
}

// Counts visible items only, since hidden ones take no place in the popup. An item without a
// parent, or one that is hidden, gets 0.
int PositionOf(const TMenuItem& item) {
  const TMenuItem* parent = item.Parent();
  if (!parent) return 0;
  const auto items = parent->VisibleItems();
  const auto it = std::find(items.begin(), items.end(), &item);
  return it == items.end() ? 0 : static_cast<int>(it - items.begin());
}

// Whether no item of the popup up to this one (itself included) has Break.
bool BeforeFirstBreak(const TMenuItem& item) {
  const TMenuItem* parent = item.Parent();
  if (!parent) return !item.Break;
  for (const TMenuItem* i : parent->VisibleItems()) {
    if (i->Break) return false;
    if (i == &item) return true;
  }
  return true;
}

// A picture from the list is drawn at its own size, while the item's own bitmap is stretched to
// the glyph size. The bitmap is used only if the index is -1 or the menu has no list. A disabled
// item shows just the embossed mask of its picture.
void DrawGlyph(const ToxMenuData& data, TMenuPainter& p, int x, int y, bool selected, const TMenuItem& item) {
  const int index = GlyphIndex(data, item);
  const TImageList* images = data.Menu ? data.Menu->Images() : nullptr;
  const bool fromList = index != -1 && images;
  if (item.Enabled()) {
    if (fromList) {
      const QImage picture = ImageOf(images, index);
      if (!picture.isNull()) p.Picture(x, y, picture);
    } else if (!item.Bitmap.isNull()) {
      p.StretchPicture(TRect{x, y, x + GlyphWidth(data), y + GlyphHeight(data)}, item.Bitmap);
    }
    return;
  }
  const QImage source = fromList ? ImageOf(images, index) : item.Bitmap;
  if (source.isNull()) return;
  p.Embossed(x, y, MakeMask(source), selected && data.Style == oxmWin95);
}

void DrawCheckMark(const ToxMenuData& data, TMenuPainter& p, int x, int y, bool selected, const TMenuItem& item) {
  if (!item.Checked()) return;
  const QImage& mark = item.RadioItem() ? BulletBitmap() : CheckBitmap();
  if (!item.Enabled()) {
    // The light copy, one pixel right and down, must come first so that the shadow-coloured mark
    // covers it and leaves an etched edge. On a selected row it is left out unless the style is
    // oxmWin97.
    if (!selected || data.Style == oxmWin97) p.Mask(x + 1, y + 1, mark, clBtnHighlight);
    p.Mask(x, y, mark, clBtnShadow);
  } else {
    // The mark takes the painter's current font colour, so the caller has to set that before
    // calling.
    p.Mask(x, y, mark, p.Font.Color);
  }
}

// The banner's own caption wins, then the menu's. The parent item's caption is the last resort,
// and a parent that has no parent itself never gets that far: it yields the menu's caption even if
// empty.
std::string BannerText(ToxMenuData& data, TMenuItem& parent, const ToxBanner& b) {
  if (!b.Caption().empty()) return b.Caption();
  if (!data.Caption.empty() || !parent.Parent()) return data.Caption;
  return parent.Caption();
}

void DrawBanner(ToxMenuData& data, TMenuItem& parent, TMenuPainter& p, const TRect& extent) {
  ToxBanner& b = PopupBanner(data, parent);
  // Width is the thickness of the band in both directions. In a popup of 150 by 200 a banner of 20
  // is 20 by 200 when vertical and 150 by 20 when horizontal.
  const TRect band = b.Vertical() ? TRect{0, 0, b.Width(), extent.Height()} : TRect{0, 0, extent.Width(), b.Width()};
  if (band.Width() <= 0 || band.Height() <= 0) return;
  TBackgroundBits& cache = g_bannerCache;
  if (cache.Handle != &parent || cache.Bits.width() != band.Width() || cache.Bits.height() != band.Height()) {
    cache.Handle = &parent;
    cache.Bits = QImage(band.Width(), band.Height(), QImage::Format_RGB32);
    TCanvas c(&cache.Bits);
    PaintBackground(c, band, PainterStyleOf(b.Style()), b.Color(), b.Picture(), &b.GradientPainter());
    // A clear brush keeps the text from filling its box over the background just painted.
    c.Brush.Style = bsClear;
    c.Font = b.Font();
    const std::string text = BannerText(data, parent, b);
    if (b.Vertical()) {
      // Reading upward from the bottom.
      c.Font.Orientation = 900;
      const int h = c.TextHeight(text);
      // The text runs upward from 5 pixels above the bottom edge, so the room for its length is
      // the height less those 5. What does not fit is shortened with an ellipsis.
      const std::string fitted = FitTextEllipsis(c, WithoutPrefix(text), cache.Bits.height() - 5);
      const TColor t = c.Font.Color;
      const int x = (b.Width() - h) / 2, y = extent.Height() - 5;
      // Effect3D calls back for the layers of the relief, each with its offset and colour. The
      // callback overwrites the font colour, which is why it is kept in t and put back afterwards.
      Effect3D(b.Font3D(), t, [&](int k, TColor colour) {
        c.Font.Color = colour;
        c.TextOut(x + k, y + k, fitted);
      });
      c.Font.Color = t;
    } else {
      const int h = c.TextHeight(text);
      const int y = (b.Width() - h) / 2;
      DrawText3D(c, TRect{5, y, cache.Bits.width(), y + h}, text, cache.Bits.width() - 5, dtSingleLine, b.Font3D());
    }
    ++g_paints.Banner;
  }
  p.CopyCache("banner", band, cache.Bits, band);
}

}  // namespace

// ---- the painter on a canvas --------------------------------------------------

int TCanvasMenuPainter::TextWidth(const std::string& line) {
  // Widths depend on the Font member, not on what the canvas last used, so the caller sets Font
  // before it measures.
  canvas_.Font = Font;
  return canvas_.TextWidth(WithoutPrefix(line));
}

int TCanvasMenuPainter::CharHeight() { return Font.PixelSize(); }

// Never less than CharHeight, so the internal leading that MeasureMenuItem derives from the two
// cannot be negative.
int TCanvasMenuPainter::LineHeight() { return std::max(Font.PixelSize(), FontMetrics().TextHeight(Font)); }

void TCanvasMenuPainter::FillRect(const TRect& r, TColor c) {
  canvas_.Brush.Style = bsSolid;
  canvas_.Brush.Color = c;
  canvas_.FillRect(r);
}

void TCanvasMenuPainter::FrameRect(const TRect& r, TColor c) {
  canvas_.Brush.Style = bsSolid;
  canvas_.Brush.Color = c;
  canvas_.FrameRect(r);
}

void TCanvasMenuPainter::Line(int x1, int y1, int x2, int y2, TColor c) {
  canvas_.Pen.Color = c;
  canvas_.Pen.Width = 1;
  canvas_.Pen.Style = psSolid;
  canvas_.MoveTo(x1, y1);
  canvas_.LineTo(x2, y2);
}

void TCanvasMenuPainter::Frame3D(TRect& r, TColor topLeft, int width, TColor bottomRight) {
  DrawFrame3D(canvas_, r, topLeft, width, bottomRight);
}

// Joins the lines with "\n" and draws them in a box 8 wider and 4 higher than the text. Two lines
// of height 16, the wider 50, at 10,20 get the box from 10,20 to 68,56.
void TCanvasMenuPainter::Text3D(int x, int y, const std::string& text, T3DEffect effect) {
  const std::vector<std::string> lines = SplitLines(text);
  std::string joined;
  int width = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines[i];
    width = std::max(width, TextWidth(lines[i]));
  }
  canvas_.Font = Font;
  const int height = static_cast<int>(lines.size()) * LineHeight();
  DrawText3D(canvas_, TRect{x, y, x + width + 8, y + height + 4}, joined, 0, dtLeft, effect);
}

void TCanvasMenuPainter::Picture(int x, int y, const QImage& picture) { canvas_.Draw(x, y, picture); }

void TCanvasMenuPainter::StretchPicture(const TRect& r, const QImage& picture) { canvas_.StretchDraw(r, picture); }

void TCanvasMenuPainter::Mask(int x, int y, const QImage& mask, TColor c) {
  // DrawMask is given no colour; it goes in through the canvas font, which is then restored for
  // later text.
  const TColor saved = canvas_.Font.Color;
  canvas_.Font.Color = c;
  DrawMask(canvas_, x, y, mask);
  canvas_.Font.Color = saved;
}

void TCanvasMenuPainter::Embossed(int x, int y, const QImage& mask, bool shadowOnly) {
  if (shadowOnly)
    DrawShadowEdge(canvas_, x, y, mask);
  else
    DrawEmbossed(canvas_, x, y, mask);
}

void TCanvasMenuPainter::Dither(const TRect& r) {
  // The checkered brush (white where row and column are both even or both
  // odd, button face elsewhere) inverted into the pixels, then all of them
  // inverted: what was the menu colour becomes the pattern.
  const TColor face = ColorToRGB(clBtnFace);
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const TColor d = canvas_.Pixel(x, y);
      if (d == kInvalidColor) continue;
      const TColor pattern = ((x + y) % 2 == 0) ? clWhite : face;
      // With a face of C0C0C0, a pixel of that colour stays C0C0C0 where the pattern is white and
      // turns FFFFFF where the pattern is the face, which gives the checks.
      canvas_.SetPixel(x, y, ~(pattern ^ d) & 0xFFFFFF);
    }
}

void TCanvasMenuPainter::CopyCache(const char*, const TRect& dest, const QImage& source, const TRect& sourceRect) {
  // TCanvas needs an image it may write to and the source is const. The copy shares the pixels
  // until one side changes, so it costs little and leaves the cache untouched.
  QImage copy = source;
  TCanvas from(&copy);
  canvas_.CopyMode = cmSrcCopy;
  canvas_.CopyRect(dest, from, sourceRect);
}

// ---- module state --------------------------------------------------------------

int MenuCheckWidth() { return g_checkWidth; }
int MenuCheckHeight() { return g_checkHeight; }

void SetMenuCheckSize(int width, int height) {
  // The null test lets the first call paint the marks even if it asks for the default size.
  if (width == g_checkWidth && height == g_checkHeight && !g_check.isNull()) return;
  g_checkWidth = width;
  g_checkHeight = height;
  MakeMarks();
}

const QImage& CheckBitmap() {
  if (g_check.isNull()) MakeMarks();
  return g_check;
}

const QImage& BulletBitmap() {
  if (g_bullet.isNull()) MakeMarks();
  return g_bullet;
}

void ForgetMenuCaches() {
  // Dropping the handles is enough: a null handle equals no parent, so the next paint rebuilds the
  // picture, whatever its old size.
  g_backgroundCache.Handle = nullptr;
  g_bannerCache.Handle = nullptr;
}

// The counts rise when a cached picture is rebuilt, not when it is copied, so painting one popup
// twice at the same size counts once.
TMenuCachePaints MenuCachePaints() { return g_paints; }

// ---- predicates -------------------------------------------------------------------

int GlyphWidth(const ToxMenuData& data) {
  const TImageList* images = data.Menu ? data.Menu->Images() : nullptr;
  return images ? images->Width : 16;
}

int GlyphHeight(const ToxMenuData& data) {
  const TImageList* images = data.Menu ? data.Menu->Images() : nullptr;
  return images ? images->Height : 16;
}

// Decides for the whole popup, so that its captions line up. An image list counts even if no item
// uses it; otherwise one sibling with a bitmap, visible or not, is enough.
bool MenuHasGlyphs(const ToxMenuData& data, const TMenuItem& item) {
  if (data.Menu && data.Menu->Images()) return true;
  if (const TMenuItem* parent = item.Parent())
    for (int i = 0; i < parent->Count(); ++i)
      if (!parent->Item(i)->Bitmap.isNull()) return true;
  return false;
}

bool ItemHasGlyph(const ToxMenuData& data, const TMenuItem& item) {
  const TImageList* images = data.Menu ? data.Menu->Images() : nullptr;
  const int index = GlyphIndex(data, item);
  if (images && index >= 0 && index < images->Count()) return true;
  return !item.Bitmap.isNull();
}

// Measuring and drawing both ask here, so room is reserved for exactly the shortcuts that get
// drawn.
bool ShortCutShows(const TMenuItem& item) { return item.Count() == 0 && !item.ShortCut().empty() && !item.InMenuBar(); }

bool AnyItemChecked(const TMenuItem& parent) {
  for (const TMenuItem* i : parent.VisibleItems())
    if (i->Checked()) return true;
  return false;
}

std::string MeasuredText(const ToxMenuData& data, const TMenuItem& item) {
  std::string text = item.Caption();
  // The tab is measured as one space: "&Open" with Ctrl+O takes the width of "Open Ctrl+O".
  if (ShortCutShows(item)) text += "\t" + item.ShortCut();
  if (data.Has(oxmMultiLine)) CaptionToLines(text);
  return text;
}

TFont SystemMenuFont() {
  TFont f;
  GetMenuFont(f);
  return f;
}

// ---- measuring and drawing -----------------------------------------------------------

TMenuItemSize MeasureMenuItem(ToxMenuData& data, TMenuItem& item, TMenuPainter& p) {
  // Gathers the metrics only; MenuItemSize turns them into the size. The painter's font must be
  // set before the first width or height is asked for, as both depend on it.
  data.CurrentItem = &item;
  TMenuItemMetrics m;
  TMenuItem* parent = item.Parent();
  if (parent && BannerShows(data, *parent)) {
    const ToxBanner& b = PopupBanner(data, *parent);
    BannerExtra(b.Vertical(), b.Width(), PositionOf(item), BeforeFirstBreak(item), item.Break, m.ExtraWidth,
                m.ExtraHeight);
  }
  p.Font = data.Has(oxmCustomFont) ? ItemFont(data, item) : SystemMenuFont();
  m.Separator = item.Caption() == "-";
  const std::string text = MeasuredText(data, item);
  const std::vector<std::string> lines = SplitLines(text);
  for (const std::string& line : lines) m.TextWidth = std::max(m.TextWidth, p.TextWidth(line));
  m.TextHeight = static_cast<int>(lines.size()) * p.LineHeight();
  m.FontHeight = p.CharHeight();
  m.InternalLeading = p.LineHeight() - m.FontHeight;
  m.TextEmpty = text.empty();
  m.MenuHasGlyphs = MenuHasGlyphs(data, item);
  m.GlyphWidth = GlyphWidth(data);
  m.GlyphHeight = GlyphHeight(data);
  m.Win97 = data.Style == oxmWin97;
  m.HasParent = parent != nullptr;
  m.AnyItemChecked = parent && AnyItemChecked(*parent);
  m.CheckWidth = MenuCheckWidth();
  return MenuItemSize(m);
}

TMenuItemSize MeasureByItem(ToxMenuData& data, TMenuItem& item, TCanvas& canvas) {
  data.CurrentItem = &item;
  const TFont saved = canvas.Font;
  canvas.Font = SystemMenuFont();
  // What a plain item of one line takes.
  TMenuItemSize size{0, canvas.TextHeight("Ag") + 4};
  // The item starts from width 0 and the height of one text line plus 4, and may change both.
  item.MeasureItem(canvas, size.Width, size.Height);
  canvas.Font = saved;
  return size;
}

void DrawByItem(ToxMenuData& data, TMenuItem& item, TCanvas& canvas, const TRect& rect, bool selected) {
  data.CurrentItem = &item;
  const TFont saved = canvas.Font;
  canvas.Font = SystemMenuFont();
  // Presets the colours of a plain or selected row for the item's handler. The font is put back
  // afterwards, its colour included, but the brush stays as the handler leaves it.
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = selected ? clHighlight : clMenu;
  canvas.Font.Color = selected ? clHighlightText : clMenuText;
  item.DrawItem(canvas, rect, selected);
  canvas.Font = saved;
}

void PaintMenuPopup(ToxMenuData& data, TMenuItem& parent, TMenuPainter& p, const TRect& extent) {
  data.CurrentItem = &parent;
  // An empty popup would need an image without pixels, which no canvas can paint on.
  if (extent.Width() <= 0 || extent.Height() <= 0) return;
  if (data.Has(oxmBackground)) {
    ToxMenuBack& back = PopupBackground(data, parent);
    TBackgroundBits& cache = g_backgroundCache;
    if (cache.Handle != &parent || cache.Bits.width() != extent.Width() || cache.Bits.height() != extent.Height()) {
      cache.Handle = &parent;
      cache.Bits = QImage(extent.Width(), extent.Height(), QImage::Format_RGB32);
      TCanvas c(&cache.Bits);
      const TRect all{0, 0, extent.Width(), extent.Height()};
      PaintBackground(c, all, PainterStyleOf(back.Style()), PopupColor(data, parent), back.Picture(),
                      &back.GradientPainter());
      ++g_paints.Background;
    }
    p.CopyCache("background", extent, cache.Bits, TRect{0, 0, extent.Width(), extent.Height()});
  }
  // Comes after the background, which covers the whole extent and would otherwise wipe out the
  // banner.
  if (BannerShows(data, parent)) DrawBanner(data, parent, p, extent);
}

void DrawMenuItem(ToxMenuData& data, TMenuItem& item, TMenuPainter& p, const TRect&, TRect rc, bool selected) {
  // rc is a copy whose left edge moves right as the banner, the check mark column and the glyph
  // column take their share; what remains is for the caption. The steps below therefore depend on
  // their order.
  data.CurrentItem = &item;
  const bool grayed = !item.Enabled();
  const bool win97 = data.Style == oxmWin97;
  const bool custom = data.Has(oxmCustomFont), background = data.Has(oxmBackground);
  TMenuItem* parent = item.Parent();
  p.Font = SystemMenuFont();
  // The banner lies left of or above the items that touch the popup's edge.
  if (parent && BannerShows(data, *parent)) {
    const ToxBanner& b = PopupBanner(data, *parent);
    if (b.Vertical()) {
      // With a banner 20 wide, a row from 0 to 120 becomes 20 to 120, while a row in a second
      // column starting at 120 is left alone.
      if (rc.Left == 0) rc.Left = b.Width();
    } else if (rc.Top == 0) {
      rc.Top = b.Width();
    }
  }
  if (item.Caption() == "-") {
    // A groove of two lines across the middle: for a row with top 40 and height 6, the dark line
    // is at 42 and the light one at 43.
    const int m = rc.Top + rc.Height() / 2;
    p.Line(rc.Left, m - 1, rc.Right, m - 1, clBtnShadow);
    p.Line(rc.Left, m, rc.Right, m, clBtnHighlight);
    return;
  }
  if (custom) p.Font = ItemFont(data, item);
  const int s = p.LineHeight() + 4;
  const bool glyphs = MenuHasGlyphs(data, item);
  const int gw = GlyphWidth(data), gh = GlyphHeight(data);
  TRect g{rc.Left, rc.Top, rc.Left + s, rc.Top + s};
  if (glyphs) {
    // The square grows with large glyphs. A line height of 16 makes s 20; a glyph 16 wide keeps
    // 20, one 24 wide gives 28.
    g.Right = g.Left + std::max(gw + 4, s);
    g.Bottom = g.Top + std::max(gh + 4, s);
  }
  const bool hasGlyph = ItemHasGlyph(data, item), checked = item.Checked();
  // Keeps the selection bar off the square, which gets a frame of its own further down. Without
  // glyph or mark the bar spans the full row.
  if (win97 && (hasGlyph || checked)) rc.Left = g.Right + 1;

  if (selected && data.SelectionStyle == oxmNormSel) {
    p.FillRect(rc, clHighlight);
    p.Font.Color = clHighlightText;
  } else {
    // A custom font keeps its own colour here, but not under the normal selection bar above.
    if (!custom) p.Font.Color = clMenuText;
    if (!background) p.FillRect(rc, clMenu);
    if (selected && data.SelectionStyle == oxmRaisedSel) p.Frame3D(rc, clBtnHighlight, -1, clBtnShadow);
    if (selected && data.SelectionStyle == oxmInsetSel) p.Frame3D(rc, clBtnShadow, -1, clBtnHighlight);
  }

  const int cw = MenuCheckWidth(), ch = MenuCheckHeight();
  // One checked sibling reserves the column for the whole popup, so captions stay aligned. The
  // glyph square moves along with it, which puts the glyph to the right of the mark.
  if (data.Style == oxmWin95 && parent && AnyItemChecked(*parent)) {
    DrawCheckMark(data, p, rc.Left, rc.Top + (rc.Height() - ch) / 2, selected, item);
    rc.Left += cw;
    g.Left += cw;
    g.Right += cw;
  }
  if ((data.Style == oxmWin95 && glyphs) || win97) rc.Left = g.Right + 1;

  std::string caption = item.Caption();
  if (data.Has(oxmMultiLine)) CaptionToLines(caption);
  if (item.Default())
    p.Font.Style |= fsBold;
  else
    p.Font.Style &= ~static_cast<unsigned>(fsBold);
  const int t = static_cast<int>(SplitLines(caption).size()) * p.LineHeight();
  const T3DEffect effect = grayed ? (selected ? ox3Flat : ox3Disabled) : ItemFont3D(data, item);
  const int y = rc.Top + (rc.Height() - t) / 2;
  p.Text3D(rc.Left + 4, y, caption, effect);
  if (ShortCutShows(item)) {
    const std::string shortCut = item.ShortCut();
    // Ends 4 pixels plus a check width before the right edge. With the edge at 200, a text 40 wide
    // and a check width of 13, it starts at 143.
    p.Text3D(rc.Right - p.TextWidth(shortCut) - 4 - cw, y, shortCut, effect);
  }

  if (win97) {
    // The square lies outside the selection bar, so the highlight text colour set for the caption
    // must not reach the check mark drawn with this font colour.
    p.Font.Color = clMenuText;
    if (!background && (hasGlyph || checked)) p.FillRect(g, clMenu);
    const int gx = g.Left + (g.Width() - gw) / 2, gy = g.Top + (g.Height() - gh) / 2;
    const int cx = g.Left + (g.Width() - cw) / 2, cy = g.Top + (g.Height() - ch) / 2;
    TRect frame = g;
    if (selected) {
      // A checked item looks sunken and its picture moves one pixel right and down; an unchecked
      // one with a glyph looks raised. If an item has both, the frame alone shows the check and
      // the glyph takes the place of the mark.
      if (hasGlyph && checked) {
        p.Frame3D(frame, clBtnShadow, 1, clBtnHighlight);
        DrawGlyph(data, p, gx + 1, gy + 1, true, item);
      } else if (hasGlyph) {
        p.Frame3D(frame, clBtnHighlight, 1, clBtnShadow);
        DrawGlyph(data, p, gx, gy, true, item);
      } else if (checked) {
        p.Frame3D(frame, clBtnShadow, 1, clBtnHighlight);
        DrawCheckMark(data, p, cx + 1, cy + 1, true, item);
      }
    } else if (checked) {
      p.Frame3D(frame, clBtnShadow, 1, clBtnHighlight);
      // Dither recolours the pixels already there, so it follows the fill and precedes the glyph
      // or mark, which it would otherwise invert in part.
      p.Dither(frame);
      if (hasGlyph)
        DrawGlyph(data, p, gx + 1, gy + 1, false, item);
      else
        DrawCheckMark(data, p, cx + 1, cy + 1, false, item);
    } else if (hasGlyph) {
      if (!background) p.FrameRect(g, clMenu);
      DrawGlyph(data, p, gx, gy, false, item);
    }
  } else if (hasGlyph) {
    DrawGlyph(data, p, g.Left + 1, g.Top + (g.Height() - gh) / 2, selected, item);
  }
}

}  // namespace qx::skin
